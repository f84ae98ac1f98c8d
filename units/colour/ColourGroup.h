#pragma once

#include <memory>
#include <vector>

#include <wx/colour.h>

#include "core/objects/GuardedObject.h"
#include "units/colour/ColourSource.h"

namespace quor::gui::wx {

// A named list of colour sources that pickers show and colour texts name ("Group/Member").
class ColourGroup : public GuardedObject {
public:
    explicit ColourGroup(const String& name) : m_name(name) {}
    ColourGroup(const ColourGroup&) = delete;
    ColourGroup& operator=(const ColourGroup&) = delete;
    ~ColourGroup() override = default;

    // The group name, "/" and the member's name.
    virtual void path(const IColourSource* member, String& text) const;
    virtual int count() const = 0;
    // The member at index, or null outside 0 .. count - 1.
    virtual IColourSource* at(int index) const = 0;
    // The first member whose value equals value in all four bytes; -1 when none.
    virtual int indexOfColour(const Rgba8& value) const;
    // The first member whose name equals text ignoring case, then the legacy "Quor..." names; -1 when none.
    virtual int indexOfName(const String& text) const;

    IColourSource* find(const String& text) const;
    const String& name() const { return m_name; }

private:
    String m_name;
};

// "Named": the 146 constant named colours.
class ColourGroupStatic : public ColourGroup {
public:
    static constexpr int memberCount = 146;
    static ColourGroupStatic& instance();
    ~ColourGroupStatic() override;

    int count() const override { return memberCount; }
    IColourSource* at(int index) const override;

private:
    ColourGroupStatic();

    std::vector<std::unique_ptr<ColourSourceStatic>> m_members;
};

// "System": the 31 operating-system colours, numbered as the toolkit's system colours.
class ColourGroupSystem : public ColourGroup {
public:
    static constexpr int memberCount = 31;
    static ColourGroupSystem& instance();
    ~ColourGroupSystem() override;

    int count() const override { return memberCount; }
    IColourSource* at(int index) const override;
    ColourSourceSystem* entry(int index) const;

    // The operating system's colours changed: tells the observers of every entry, in index order. The
    // application connects its system-colours-changed notification here at start-up.
    void systemColoursChanged();

private:
    ColourGroupSystem();

    std::vector<std::unique_ptr<ColourSourceSystem>> m_members;
};

// A group that owns a list of sources.
class ColourGroupCustomBase : public ColourGroup {
public:
    using ColourGroup::ColourGroup;
    ~ColourGroupCustomBase() override;

    int count() const override { return static_cast<int>(m_members.size()); }
    IColourSource* at(int index) const override;
    // Appends an owned source.
    void add(std::unique_ptr<IColourSource> source);
    // Takes the members among sources out of the group (the others keep their order); sources that are not members
    // are ignored. A source handed out earlier keeps working: the group keeps the retired ones alive with it.
    void retire(const std::vector<IColourSource*>& sources);

protected:
    std::vector<std::unique_ptr<IColourSource>> m_members;
    // Members taken out by retire, destroyed with the group.
    std::vector<std::unique_ptr<IColourSource>> m_retired;
};

// "Preferences": the theme colours, each published under its entry name.
class ColourGroupPreferences : public ColourGroupCustomBase {
public:
    static ColourGroupPreferences& instance();

    // The first member whose followed source is source, or null.
    IColourSource* findWrapping(const IColourSource* source) const;

private:
    ColourGroupPreferences() : ColourGroupCustomBase(L"Preferences") {}
};

// The registry of colour groups: 0 System, 1 Named, 2 Preferences, then further groups.
class ColourGroups {
public:
    static ColourGroups& instance();

    int count() const { return 3 + static_cast<int>(m_further.size()); }
    // The group at index, or null outside 0 .. count - 1.
    ColourGroup* at(int index) const;
    // The first group whose name equals name ignoring case; -1 when none.
    int indexOfGroup(const String& name) const;
    // Appends a further group.
    void addGroup(std::unique_ptr<ColourGroup> group);

private:
    ColourGroups() = default;

    std::vector<std::unique_ptr<ColourGroup>> m_further;
};

// Creates a preference source following source under name and adds it to the Preferences group.
ColourSourcePreference* addPreferenceColour(IColourSource* source, const String& name);
// Stores the override of System colour n (ignored outside 0 to 30); alpha 0 means none. Nobody is told.
void setSystemColourOverride(int systemIndex, const Rgba8& value);

// Makes target follow a new tint of first and second.
void assignTint(SmartColour& target, IColourSource* first, IColourSource* second, double factor);
// The same, then the tint becomes the default.
void setTintAsDefault(SmartColour& target, IColourSource* first, IColourSource* second, double factor);
// A tint from System colour 5 "Window" towards System colour 13 "Highlight".
SmartColour highlightTint(double factor);
// System colours a and b blended now (nothing follows later changes); alpha 255.
wxColour blendBuiltinColours(int first, int second, double factor);

// Defaults from texts and names: "#..." as a fixed value, else a Named member (a name not found changes nothing).
void setDefaultFromNamed(SmartColour& colour, const String& text);
// The System member of that name (a name not found changes nothing).
void setDefaultFromSystem(SmartColour& colour, const String& name);
void setDefaultRgb(SmartColour& colour, unsigned char red, unsigned char green, unsigned char blue);
// Follows the Preferences member wrapping source (or source itself when none wraps it) as the default.
void followPreferenceOf(SmartColour& colour, IColourSource* source);
// The first Named member of that value, else the invalid source.
IColourSource* namedColourSourceFor(const Rgba8& value);

} // namespace quor::gui::wx
