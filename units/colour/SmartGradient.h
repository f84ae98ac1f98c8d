#pragma once

#include "units/colour/Gradient.h"
#include "units/colour/ObserverList.h"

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
class SmartGradientBase : public IGradientSource {
public:
    SmartGradientBase() = default;
    SmartGradientBase(const SmartGradientBase&) = delete;
    SmartGradientBase& operator=(const SmartGradientBase&) = delete;

    void addObserver(IGradientObserver* observer) override { m_observers.add(observer); }
    void removeObserver(IGradientObserver* observer) override { m_observers.remove(observer); }

    int observerCount() const { return m_observers.count(); }

protected:
    bool notifyGradientChanged(IGradientSource* changed);
    void notifySourceReplaced(IGradientSource* leaving, IGradientSource* replacement);

private:
    detail::ObserverList<IGradientObserver> m_observers;
};

// What smart colours are to colours: a fixed gradient or a follower of a gradient source (a preference or a
// predefined gradient), with a default source and gradient, telling its observers when its gradient changes.
// Must not move in memory while observed or observing.
class SmartGradient : public SmartGradientBase, public IGradientObserver {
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

    void assign(const SmartGradient& other);
    // Throws CircularReferenceError when source depends on this gradient; nothing changes then.
    void setSource(IGradientSource* source);
    void setSourceAsDefault(IGradientSource* source);
    void setGradient(const Gradient& gradient);
    // Takes gradient and tells the observers, when it differs from the current one.
    void updateGradient(const Gradient& gradient);
    void setDefaultSource(IGradientSource* source);
    void copyDefault(const SmartGradient& other);
    void makeDefault();
    void resetToDefault();
    bool isDefault() const;

    IGradientSource* source() const { return m_source; }
    IGradientSource* defaultSource() const { return m_defaultSource; }
    const Gradient& currentGradient() const { return m_gradient; }
    const Gradient& defaultGradient() const { return m_defaultGradient; }

    bool operator==(const SmartGradient& other) const;

    // Follows "Group/Member" (further parts ignored; names ignore case); otherwise becomes the default gradient
    // and gives false.
    static bool fromString(const String& text, SmartGradient& gradient);
    // The attribute "value" with the path, or the gradient's own elements when it follows nothing.
    void serialize(Archive& archive);

    static IGradientSource* invalidSource();

    // IGradientSource
    Gradient gradient() const override { return m_gradient; }
    // The source's name, or "{Gradient}".
    void name(String& text) const override;
    void path(String& text) const override;
    bool dependsOn(const IGradientSource* other) const override;

    // IGradientObserver
    void gradientChanged(IGradientSource* changed) override;
    void sourceReplaced(IGradientSource* leaving, IGradientSource* replacement) override;

private:
    Gradient m_gradient;
    IGradientSource* m_source = nullptr;
    Gradient m_defaultGradient;
    IGradientSource* m_defaultSource = nullptr;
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
class GradientSourceCustomBase : public SmartGradientBase, public IGradientObserver {
public:
    GradientSourceCustomBase(const SmartGradient& gradient, const String& name);
    GradientSourceCustomBase(IGradientSource* follow, const String& name);
    ~GradientSourceCustomBase() override;

    Gradient gradient() const override { return m_gradient.gradient(); }
    void name(String& text) const override { text = m_name; }
    bool dependsOn(const IGradientSource* other) const override;

    void gradientChanged(IGradientSource* changed) override;
    void sourceReplaced(IGradientSource*, IGradientSource*) override {}

    SmartGradient& ownGradient() { return m_gradient; }
    const String& nameText() const { return m_name; }

private:
    SmartGradient m_gradient;
    String m_name;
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
