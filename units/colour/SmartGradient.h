#pragma once

#include "units/colour/Gradient.h"
#include "units/colour/ObservedSource.h"
#include "units/colour/OwnedFollowerSource.h"
#include "units/colour/SourceFollower.h"

namespace quor {
class Archive;
}

namespace quor::gui::wx {

class IGradientObserver;
class GradientGroup;

// Everything a smart gradient can follow.
class IGradientSource {
public:
    virtual ~IGradientSource() = default;
    virtual void addObserver(IGradientObserver* observer) = 0;
    virtual void removeObserver(IGradientObserver* observer) = 0;
    virtual Gradient gradient() const = 0;
    virtual void name(String& text) const = 0;
    virtual void path(String& text) const = 0;
    virtual bool dependsOn(const IGradientSource* other) const = 0;
};

// Hears the gradient sources it registered with.
class IGradientObserver {
public:
    virtual ~IGradientObserver() = default;
    virtual void gradientChanged(IGradientSource* changed) = 0;
    virtual void sourceReplaced(IGradientSource* /*leaving*/, IGradientSource* /*replacement*/) {}
};

// The observer list of gradient sources; the most recent registration hears first.
class SmartGradientBase : public ObservedSource<IGradientSource, IGradientObserver> {
protected:
    // gradientChanged(changed) on every observer; false when this object was destroyed meanwhile.
    bool notifyGradientChanged(IGradientSource* changed)
    {
        return notifyEach([changed](IGradientObserver* observer) { observer->gradientChanged(changed); });
    }
};

// What a smart gradient needs to know of its kind of source (see SourceFollower).
struct SmartGradientTraits {
    using Source = IGradientSource;
    using Observer = IGradientObserver;
    using Base = SmartGradientBase;
    using Value = Gradient;
    static Gradient read(const IGradientSource* source) { return source->gradient(); }
    static IGradientSource* invalidSource();
    static String circularMessage();
    static constexpr bool notifiesEveryReset = false;
};

// What smart colours are to colours: a fixed gradient or a follower of a gradient source (a preference or a
// predefined gradient), with a default source and gradient, telling its observers when its gradient changes.
// Must not move in memory while observed or observing.
class SmartGradient : public SourceFollower<SmartGradientTraits> {
public:
    // Follows the invalid source, which is also the default.
    SmartGradient();
    SmartGradient(const SmartGradient& other);
    // A fixed gradient sharing gradient; default the same.
    SmartGradient(const Gradient& gradient);
    // Follows the source and makes it the default; null means the invalid source.
    explicit SmartGradient(IGradientSource* source);
    ~SmartGradient() override;

    SmartGradient& operator=(const SmartGradient& other);
    SmartGradient& operator=(IGradientSource* source);

    void assign(const SmartGradient& other) { assignFrom(other); }
    // Inherited: setSource (throws CircularReferenceError when source depends on this gradient; nothing changes
    // then), setSourceAsDefault, setDefaultSource, makeDefault, resetToDefault (tells the observers only when
    // the gradient changes), isDefault, defaultSource.

    void setGradient(const Gradient& gradient) { setFixedValue(gradient); }
    // Takes gradient and tells the observers, when it differs from the current one.
    void updateGradient(const Gradient& gradient) { storeValue(gradient); }
    void copyDefault(const SmartGradient& other) { copyDefaultFrom(other); }

    IGradientSource* source() const { return m_source; }
    const Gradient& currentGradient() const { return m_value; }
    const Gradient& defaultGradient() const { return m_defaultValue; }

    bool operator==(const SmartGradient& other) const { return sameAs(other); }

    // Follows "Group/Member" (further parts ignored; names ignore case); otherwise becomes the default gradient
    // and gives false.
    static bool fromString(const String& text, SmartGradient& gradient);
    // The attribute "value" with the path, or the gradient's own elements when it follows nothing.
    void serialize(Archive& archive);

    static IGradientSource* invalidSource();

    // IGradientSource
    Gradient gradient() const override { return m_value; }
    // The source's name, or "{Gradient}".
    void name(String& text) const override;
    void path(String& text) const override;

    // IGradientObserver
    void gradientChanged(IGradientSource* changed) override { followChange(changed); }

protected:
    void notifyValueChanged() override { notifyGradientChanged(this); }
};

// The source of default-constructed smart gradients: one process-wide default gradient, empty name and path.
class InvalidGradientSource : public SmartGradientBase {
public:
    InvalidGradientSource() = default;
    ~InvalidGradientSource() override;

    Gradient gradient() const override;
    void name(String& text) const override { text.clear(); }
    void path(String& text) const override { text.clear(); }
    bool dependsOn(const IGradientSource* other) const override { return other == this; }
};

// A named source that owns a smart gradient and passes its changes on.
class GradientSourceCustomBase : public OwnedFollowerSource<SmartGradient> {
public:
    GradientSourceCustomBase(const SmartGradient& gradient, const String& name) : OwnedFollowerSource(gradient, name) {}
    GradientSourceCustomBase(IGradientSource* follow, const String& name) : OwnedFollowerSource(follow, name) {}
    ~GradientSourceCustomBase() override;

    Gradient gradient() const override { return m_follower.gradient(); }

    void gradientChanged(IGradientSource* changed) override;

    SmartGradient& ownGradient() { return m_follower; }
};

// A fixed gradient of a group, stored as the group's name, "/" and its name.
class GradientSourceCustom : public GradientSourceCustomBase {
public:
    GradientSourceCustom(GradientGroup* owner, const Gradient& gradient, const String& name)
        : GradientSourceCustomBase(SmartGradient(gradient), name), m_owner(owner)
    {
    }

    void path(String& text) const override;

private:
    GradientGroup* m_owner;
};

// A settings gradient published as "Preferences/" and its name.
class GradientSourcePreference : public GradientSourceCustomBase {
public:
    GradientSourcePreference(SmartGradient& follow, const String& name) : GradientSourceCustomBase(&follow, name) {}

    void path(String& text) const override;
};

} // namespace quor::gui::wx
