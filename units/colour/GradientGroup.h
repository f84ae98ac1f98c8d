#pragma once

#include <memory>
#include <vector>

#include "units/colour/SmartGradient.h"

namespace quor::gui::wx {

// A named list of gradient sources that pickers show and gradient texts name ("Group/Member").
class GradientGroup {
public:
    explicit GradientGroup(const String& name) : m_name(name) {}
    GradientGroup(const GradientGroup&) = delete;
    GradientGroup& operator=(const GradientGroup&) = delete;
    virtual ~GradientGroup() = default;

    // The group name, "/" and the member's name.
    virtual void path(const IGradientSource* member, String& text) const;
    virtual int count() const = 0;
    // The member at index, or null outside 0 .. count - 1.
    virtual IGradientSource* at(int index) const = 0;
    // The first member whose gradient equals gradient; -1 when none.
    virtual int indexOfGradient(const Gradient& gradient) const;
    // The first member whose name equals text ignoring case; -1 when none.
    virtual int indexOfName(const String& text) const;

    const String& name() const { return m_name; }

private:
    String m_name;
};

// A group owning its sources.
class GradientGroupCustomBase : public GradientGroup {
public:
    using GradientGroup::GradientGroup;
    ~GradientGroupCustomBase() override;

    int count() const override { return static_cast<int>(m_members.size()); }
    IGradientSource* at(int index) const override;
    void add(std::unique_ptr<IGradientSource> source) { m_members.push_back(std::move(source)); }

private:
    std::vector<std::unique_ptr<IGradientSource>> m_members;
};

// The further groups of the registry ("Predefined").
class GradientGroupCustom : public GradientGroupCustomBase {
public:
    using GradientGroupCustomBase::GradientGroupCustomBase;
};

// "Preferences": the gradients of the theme settings.
class GradientGroupPreferences : public GradientGroupCustomBase {
public:
    static GradientGroupPreferences& instance();

private:
    GradientGroupPreferences() : GradientGroupCustomBase(L"Preferences") {}
};

// The registry of gradient groups: 0 Preferences, then the further groups in the order they were added.
class GradientGroups {
public:
    static GradientGroups& instance();

    int count() const { return 1 + static_cast<int>(m_further.size()); }
    GradientGroup* at(int index) const;
    // The first group whose name equals name ignoring case; -1 when none.
    int indexOfGroup(const String& name) const;
    // Adds a further group; its position among the further groups, or -1 (nothing added) when a group of that
    // name exists.
    int addGroup(const String& name);
    GradientGroupCustom* further(int position) const;

private:
    GradientGroups() = default;

    std::vector<std::unique_ptr<GradientGroupCustom>> m_further;
};

// Adds a fixed gradient of those stops and invalid colour to a further group.
GradientSourceCustom* addGradient(GradientGroupCustom& group, const String& name,
                                  const std::vector<Gradient::Stop>& stops, const SmartColour& invalidColour);
// Publishes a settings gradient as "Preferences/" and name.
GradientSourcePreference* addPreferenceGradient(SmartGradient& gradient, const String& name);
// Adds the group "Predefined" with the built-in gradients; does nothing when the group exists.
void registerPredefinedGradients();

} // namespace quor::gui::wx
