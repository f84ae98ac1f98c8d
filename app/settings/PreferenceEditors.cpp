// The preference editors: widget-library controls that write through their property and follow its changes.
#include "app/settings/PreferenceProperty.h"

#include "core/objects/GuardedPtr.h"
#include "core/props/HandlePropertyException.h"
#include "gui/wx/CheckBox.h"
#include "gui/wx/TextEdit.h"

#include <functional>

#include <wx/combobox.h>

namespace quor::preference_editors {

namespace {

// Keeps a control in step with its property: a listener of the property while both live. Edits go through run,
// which reports an exception rather than letting it reach the toolkit.
class PropertyLink : public PropertyListener {
public:
    PropertyLink(Property& property, std::function<void()> refresh) : m_property(&property), m_refresh(refresh)
    {
        property.addListener(this);
    }
    ~PropertyLink() override
    {
        if (Property* property = m_property.get())
            property->removeListener(this);
    }
    PropertyLink(const PropertyLink&) = delete;
    PropertyLink& operator=(const PropertyLink&) = delete;

    void propertyChanged(Property&) override { m_refresh(); }

    // Calls edit with the property while it lives and has not expired.
    template <class F> void run(F edit)
    {
        Property* property = m_property.get();
        if (!property || property->isExpired())
            return;
        try {
            edit(*property);
        } catch (const std::exception& e) {
            HandlePropertyException(e);
        }
    }
    String valueText()
    {
        String text;
        run([&text](Property& property) { text = property.valueText(); });
        return text;
    }

private:
    GuardedPtr<Property> m_property;
    std::function<void()> m_refresh;
};

class PreferenceCheckBox : public gui::wx::CheckBox {
public:
    PreferenceCheckBox(Property& property, wxWindow* parent, long style)
        : CheckBox(parent, property.label(), style), m_link(property, [this] { refresh(); })
    {
        refresh();
        toggled.connect(this, [this](bool checked) {
            m_link.run([checked](Property& target) { target.setValue(Variant(checked)); });
        });
    }

private:
    void refresh() { SetValue(m_link.valueText() == L"1"); }

    PropertyLink m_link;
};

class PreferenceChoice : public wxComboBox, public GuardedObject {
public:
    PreferenceChoice(Property& property, const std::vector<std::pair<String, int>>& entries, wxWindow* parent,
                     long style)
        : wxComboBox(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                     style | wxCB_READONLY),
          m_entries(entries), m_link(property, [this] { refresh(); })
    {
        for (const auto& [text, value] : m_entries)
            Append(translate(text));
        refresh();
        Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) {
            const int chosen = GetSelection();
            if (chosen < 0 || static_cast<size_t>(chosen) >= m_entries.size())
                return;
            const String text = m_entries[static_cast<size_t>(chosen)].first;
            m_link.run([&text](Property& target) { target.setValueText(text); });
        });
    }

    // The value each item carries, in the order shown.
    int valueAt(size_t index) const { return m_entries.at(index).second; }

private:
    void refresh()
    {
        const String text = m_link.valueText();
        for (size_t i = 0; i < m_entries.size(); ++i) {
            if (m_entries[i].first.CmpNoCase(text) == 0) {
                SetSelection(static_cast<int>(i));
                return;
            }
        }
        SetSelection(wxNOT_FOUND);
    }

    std::vector<std::pair<String, int>> m_entries;
    PropertyLink m_link;
};

// Writes when Enter is pressed or the field loses the focus; a text that does not read leaves the value, and the
// field shows the stored value again.
class PreferenceNumberField : public gui::wx::TextEdit {
public:
    PreferenceNumberField(Property& property, wxWindow* parent, long style)
        : TextEdit(parent, String(), style | wxTE_PROCESS_ENTER), m_link(property, [this] { refresh(); })
    {
        refresh();
        enterPressed.connect(this, [this] { commit(); });
        Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
            commit();
            event.Skip();
        });
    }

private:
    void commit()
    {
        const String typed = text();
        m_link.run([&typed](Property& target) { target.setValueText(typed); });
        refresh();
    }
    void refresh() { setText(m_link.valueText()); }

    PropertyLink m_link;
};

} // namespace

wxWindow* makeCheckBox(Property& property, wxWindow* parent, long style)
{
    return new PreferenceCheckBox(property, parent, style);
}

wxWindow* makeChoice(Property& property, const std::vector<std::pair<String, int>>& entries, wxWindow* parent,
                     long style)
{
    return new PreferenceChoice(property, entries, parent, style);
}

wxWindow* makeNumberField(Property& property, wxWindow* parent, long style)
{
    return new PreferenceNumberField(property, parent, style);
}

} // namespace quor::preference_editors

namespace quor {

RealPropertyPolicy preferenceRealPolicy(bool flag, double defaultValue, double minimum, double span, int32_t decimals,
                                        int32_t shownDecimals, bool emptyAllowed)
{
    RealPropertyPolicy policy(defaultValue, decimals, shownDecimals, emptyAllowed);
    policy.setFlag(flag);
    policy.setKnob(minimum, span);
    return policy;
}

} // namespace quor
