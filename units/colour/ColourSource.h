#pragma once

#include "units/colour/OwnedFollowerSource.h"
#include "units/colour/SmartColour.h"

namespace quor::gui::wx {

// The source of default-constructed colours: opaque black with empty name and path.
class InvalidColourSource : public SmartColourBase {
public:
    InvalidColourSource() = default;
    ~InvalidColourSource() override;

    void colour(Rgba8& value) const override { value = opaqueBlack; }
    void name(String& text) const override { text.clear(); }
    void path(String& text) const override { text.clear(); }
    bool dependsOn(const IColourSource* other) const override { return other == this; }
    IColourSource* source() const override { return nullptr; }
};

// A member of the "Named" group: a constant value under a name.
class ColourSourceStatic : public SmartColourBase {
public:
    ColourSourceStatic(const Rgba8& value, const wchar_t* name) : m_value(value), m_name(name) {}
    ~ColourSourceStatic() override;

    void colour(Rgba8& value) const override { value = m_value; }
    void name(String& text) const override { text = m_name; }
    // "Named/" and the name.
    void path(String& text) const override;
    bool dependsOn(const IColourSource* other) const override { return other == this; }
    IColourSource* source() const override { return nullptr; }

private:
    Rgba8 m_value;
    const wchar_t* m_name;
};

// A member of the "System" group: an operating-system colour, or the theme's override of it.
class ColourSourceSystem : public SmartColourBase {
public:
    ColourSourceSystem(int index, const wchar_t* name) : m_index(index), m_name(name) {}
    ~ColourSourceSystem() override;

    // The override when its alpha is not zero, else the toolkit's system colour (opaque black without a GUI).
    void colour(Rgba8& value) const override;
    void name(String& text) const override { text = m_name; }
    // "System/" and the name.
    void path(String& text) const override;
    bool dependsOn(const IColourSource* other) const override { return other == this; }
    IColourSource* source() const override { return nullptr; }

    int index() const { return m_index; }
    const wchar_t* nameText() const { return m_name; }
    // Alpha 0 means no override. Nobody is told: the next system-colours notification brings it to followers.
    void setOverride(const Rgba8& value) { m_override = value; }
    const Rgba8& overrideValue() const { return m_override; }
    // Tells the observers that the colour may have changed.
    void notifyChanged() { notifyColourChanged(this); }

private:
    int m_index;
    const wchar_t* m_name;
    Rgba8 m_override{0, 0, 0, 0};
};

// A named source that owns a colour following another source and passes that colour's changes on.
class ColourSourceCustomBase : public OwnedFollowerSource<SmartColour> {
public:
    ColourSourceCustomBase(IColourSource* follow, const String& name) : OwnedFollowerSource(follow, name) {}
    ~ColourSourceCustomBase() override;

    void colour(Rgba8& value) const override { m_follower.colour(value); }
    IColourSource* source() const override { return m_follower.source(); }

    void colourChanged(IColourSource* changed) override;

    // The owned colour (theme settings change what it follows).
    SmartColour& ownColour() { return m_follower; }
};

// A theme colour published as "Preferences/" and its name.
class ColourSourcePreference : public ColourSourceCustomBase {
public:
    using ColourSourceCustomBase::ColourSourceCustomBase;

    void path(String& text) const override;
};

// from + (to - from) * factor truncated and kept within a byte (factors outside 0..1 extrapolate).
unsigned char blendChannel(unsigned char from, unsigned char to, double factor);

// A blend of two sources that follows both: first + (second - first) * factor per component, truncated.
// It lives while it is observed: create it on the heap and register at once; the last removal deletes it.
class ColourSourceTint : public SmartColourBase, public IColourObserver {
public:
    ColourSourceTint(IColourSource* first, IColourSource* second, float factor);
    ~ColourSourceTint() override;

    void addObserver(IColourObserver* observer) override;
    void removeObserver(IColourObserver* observer) override;

    void colour(Rgba8& value) const override { value = m_value; }
    // "tint(first, second, factor)" with the inputs' names (paths) and the factor with two decimals.
    void name(String& text) const override;
    void path(String& text) const override;
    bool dependsOn(const IColourSource* other) const override;
    IColourSource* source() const override { return nullptr; }

    void colourChanged(IColourSource* changed) override;
    void sourceReplaced(IColourSource* leaving, IColourSource* replacement) override;

    IColourSource* first() const { return m_first; }
    IColourSource* second() const { return m_second; }
    float factor() const { return m_factor; }

private:
    // False when the tint was deleted while telling its observers.
    bool recompute();
    String text(bool paths) const;

    Rgba8 m_value = opaqueBlack;
    IColourSource* m_first;
    IColourSource* m_second;
    float m_factor;
    int m_observerCount = 0;
};

} // namespace quor::gui::wx
