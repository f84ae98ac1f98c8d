// The preferences: typed properties bound directly to their storage (a member of the user settings, a store key or a
// process-wide value), one template over an accessor and a value policy. An accepted edit writes the setting at
// once; texts that cannot be read never raise (a bool reads as false, an empty unsigned as 0, anything else leaves
// the value), so a damaged stored value cannot stop the reading of a document.
#pragma once

#include "core/props/EnumPolicy.h"
#include "core/props/IntPolicyBase.h"
#include "core/props/Property2.h"
#include "core/props/PropertyPolicy.h"
#include "core/props/RealPropertyPolicy.h"
#include "core/text/NumberText.h"
#include "dock/PropertyModel.h"

#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

class wxWindow;

namespace quor {

// The editor controls the widget library has for preferences, bound to the property (edits write through it, its
// changes update the control): a check box, a read-only combo box listing an enumeration (each item carrying its
// value), a number field. The window style is the policy's. Null where the library has no control yet (folders).
namespace preference_editors {

wxWindow* makeCheckBox(Property& property, wxWindow* parent, long style);
// entries: the texts in the order shown, with their values.
wxWindow* makeChoice(Property& property, const std::vector<std::pair<String, int>>& entries, wxWindow* parent,
                     long style);
wxWindow* makeNumberField(Property& property, wxWindow* parent, long style);

template <class Policy> wxWindow* make(Property& property, const Policy& policy, wxWindow* parent, long style)
{
    if constexpr (std::is_same_v<Policy, BoolPropertyPolicy>) {
        return makeCheckBox(property, parent, style);
    } else if constexpr (requires { Policy::table(); }) {
        std::vector<std::pair<String, int>> entries;
        for (const auto& [text, value] : Policy::table().editorOrder())
            entries.emplace_back(text, static_cast<int>(value));
        return makeChoice(property, entries, parent, style);
    } else if constexpr (std::is_same_v<Policy, RealPropertyPolicy> || std::is_base_of_v<IntPolicyBase, Policy>) {
        (void)policy;
        return makeNumberField(property, parent, style);
    } else {
        (void)property;
        (void)parent;
        (void)style;
        return nullptr;
    }
}

} // namespace preference_editors

template <class Accessor, class Policy> class PreferenceProperty : public Property2<Accessor, Policy> {
    using Base = Property2<Accessor, Policy>;

public:
    using ValueType = typename Base::ValueType;
    using Base::Base;

    void setValueText(const String& text) override
    {
        if (this->isExpired())
            return;
        if constexpr (std::is_same_v<ValueType, bool> && std::is_same_v<Policy, BoolPropertyPolicy>) {
            bool read = false;
            const bool value = stringToBool(text, &read);
            Base::setValueText(read && value ? String(L"1") : String(L"0"));
        } else if constexpr (std::is_base_of_v<IntPolicyBase, Policy>) {
            if (text.empty()) {
                Base::setValueText(String(L"0"));
                return;
            }
            try {
                Base::setValueText(text);
            } catch (const BadStringConversion&) {
                // An unreadable number leaves the value as it is.
            }
        } else {
            Base::setValueText(text);
        }
    }

    // A text variant is read as a text; any other variant is converted to the value type.
    void setValue(const Variant& value) override
    {
        if (this->isExpired())
            return;
        if (isTextVariant(value)) {
            setValueText(value.toString());
            return;
        }
        Base::setValue(value);
    }

protected:
    wxWindow* createPolicyEditor(wxWindow* parent, long style) override
    {
        return preference_editors::make(*this, this->policy(), parent, style);
    }
};

// Makes a preference (description, policy, accessor), counted, and adds it to the model under the category (at
// the top level when null).
template <class Policy, class Accessor>
RCPtr<PreferenceProperty<Accessor, Policy>> addPreference(PropertyModel& model, PropertyCategory* category,
                                                          std::shared_ptr<PropertyDescription> description,
                                                          Accessor accessor, const Policy& policy)
{
    RCPtr<PreferenceProperty<Accessor, Policy>> property(
        new PreferenceProperty<Accessor, Policy>(std::move(description), std::move(accessor), policy));
    model.addProperty(property, category);
    return property;
}

// The same without a model.
template <class Policy, class Accessor>
RCPtr<PreferenceProperty<Accessor, Policy>> makePreference(std::shared_ptr<PropertyDescription> description,
                                                           Accessor accessor, const Policy& policy)
{
    return RCPtr<PreferenceProperty<Accessor, Policy>>(
        new PreferenceProperty<Accessor, Policy>(std::move(description), std::move(accessor), policy));
}

// The preferences' real policy: flag, default, knob minimum and span (0: a plain number field), decimals (-1: no
// rounding), fewest decimals shown (-1: trailing zeros dropped), whether an empty text means "no value" (NaN).
RealPropertyPolicy preferenceRealPolicy(bool flag, double defaultValue, double minimum, double span, int32_t decimals,
                                        int32_t shownDecimals, bool emptyAllowed);

} // namespace quor
