#pragma once

#include <memory>
#include <vector>

#include <wx/colour.h>

#include "core/text/String.h"
#include "units/colour/ColourRgba.h"
#include "units/colour/ObservedSource.h"
#include "units/colour/SourceFollower.h"

namespace quor {
class Archive;
}

namespace quor::gui::wx {

class IColourObserver;

// Everything a colour can follow: named, operating-system, preference and tint colours, and colours themselves.
class IColourSource {
public:
    virtual ~IColourSource() = default;
    virtual void addObserver(IColourObserver* observer) = 0;
    virtual void removeObserver(IColourObserver* observer) = 0;
    // Writes the current value.
    virtual void colour(Rgba8& value) const = 0;
    // The display name.
    virtual void name(String& text) const = 0;
    // The reference text by which the colour is stored and found again.
    virtual void path(String& text) const = 0;
    // Whether this source is other or follows it, directly or through other sources.
    virtual bool dependsOn(const IColourSource* other) const = 0;
    // The source this one follows, or null.
    virtual IColourSource* source() const = 0;
};

// Hears the sources it registered with.
class IColourObserver {
public:
    virtual ~IColourObserver() = default;
    virtual void colourChanged(IColourSource* changed) = 0;
    // leaving is going away; replacement (or null) is what it followed.
    virtual void sourceReplaced(IColourSource* /*leaving*/, IColourSource* /*replacement*/) {}
};

// The observer list shared by colours and colour sources; the most recent registration hears first.
class SmartColourBase : public ObservedSource<IColourSource, IColourObserver> {
public:
    bool hasObserver(const IColourObserver* observer) const { return observerList().contains(observer); }

protected:
    // colourChanged(changed) on every observer; false when this object was destroyed meanwhile.
    bool notifyColourChanged(IColourSource* changed)
    {
        return notifyEach([changed](IColourObserver* observer) { observer->colourChanged(changed); });
    }
    // Removes the entries and tells how many there were.
    int removeObserverEntries(IColourObserver* observer) { return observerList().remove(observer); }
};

// What a smart colour needs to know of its kind of source (see SourceFollower).
struct SmartColourTraits {
    using Source = IColourSource;
    using Observer = IColourObserver;
    using Base = SmartColourBase;
    using Value = Rgba8;
    // The source's colour (opaque black when it writes nothing).
    static Rgba8 read(const IColourSource* source);
    static IColourSource* invalidSource();
    static String circularMessage();
    static constexpr bool notifiesEveryReset = true;
};

// The colour of the user interface: a fixed RGBA value, or a follower of a colour source (named, system,
// preference, tint or another colour) that takes the source's value whenever it changes and tells its own
// observers. It also carries a default (source and value) for "is default" and "reset to default".
// A colour must not move in memory while anything observes it or it observes anything; copies re-register.
class SmartColour : public SourceFollower<SmartColourTraits> {
public:
    // Follows the invalid source (opaque black), which is also the default.
    SmartColour();
    // The other's value and source, and its default pair.
    SmartColour(const SmartColour& other);
    // Follows System colour n (15 "ButtonFace", the panel background; 18 "ButtonText", the panel text), also as
    // the default. A number outside 0 to 30 follows the invalid source.
    explicit SmartColour(int systemIndex);
    // Fixed colours, default value the same.
    SmartColour(const wxColour& colour);
    SmartColour(const Rgba8& value);
    // A fixed opaque black, then setFromText.
    explicit SmartColour(const char* text);
    explicit SmartColour(const String& text);
    // Follows the source and makes it the default; null means the invalid source.
    explicit SmartColour(IColourSource* source);
    ~SmartColour() override;

    // assign unless other is this colour.
    SmartColour& operator=(const SmartColour& other);
    // setSource unless source is this colour.
    SmartColour& operator=(IColourSource* source);

    // The other's source and value; the default pair stays.
    void assign(const SmartColour& other) { assignFrom(other); }
    // Inherited: setSource (null keeps the last value as a fixed colour; throws CircularReferenceError when the
    // source depends on this colour, and nothing changes then), setSourceAsDefault, setDefaultSource,
    // makeDefault, resetToDefault (back to the default source or default value; tells the observers in every
    // case), isDefault, defaultSource.

    // Becomes a fixed colour of value.
    void setValue(const Rgba8& value) { setFixedValue(value); }
    // Stores value and tells the observers, when it differs from the current value.
    void updateValue(const Rgba8& value) { storeValue(value); }
    void copyDefault(const SmartColour& other) { copyDefaultFrom(other); }

    const Rgba8& value() const { return m_value; }
    const Rgba8& defaultValue() const { return m_defaultValue; }
    wxColour toWxColour() const { return wxColour(m_value.red, m_value.green, m_value.blue, m_value.alpha); }

    // Equal sources, or both fixed with equal values.
    bool operator==(const SmartColour& other) const { return sameAs(other); }

    // The attribute "value" of the current element holds the path text.
    void serialize(Archive& archive);

    // Makes colour follow or take what the text names ("#RRGGBB", "#AARRGGBB", "r, g, b[, a]", "Group/Member",
    // a bare member name); text that names nothing leaves the default colour and gives false.
    static bool fromString(const String& text, SmartColour& colour);
    // A plain form (hex or decimal) is taken as the value and the default value; other text goes to fromString.
    bool setFromText(const String& text);
    // A default colour after fromString.
    static SmartColour parse(const String& text);
    // A colour following the Preferences member of that name, else a default colour.
    static SmartColour fromPreferenceName(const String& name);
    // A colour following a new tint of first and second (either may be null): first + (second - first) * factor.
    static SmartColour tint(IColourSource* first, IColourSource* second, double factor);

    // The one shared invalid source.
    static IColourSource* invalidSource();

    // IColourSource
    void colour(Rgba8& value) const override;
    void name(String& text) const override;
    void path(String& text) const override;
    IColourSource* source() const override { return m_source; }

    // IColourObserver
    void colourChanged(IColourSource* changed) override { followChange(changed); }

protected:
    void notifyValueChanged() override { notifyColourChanged(this); }
};

// Tells one observer of every change of the listed colours. A listed colour that goes away leaves the list.
class SmartColourWatchList {
public:
    explicit SmartColourWatchList(IColourObserver* observer);
    SmartColourWatchList(const SmartColourWatchList&) = delete;
    SmartColourWatchList& operator=(const SmartColourWatchList&) = delete;
    ~SmartColourWatchList();

    void add(SmartColour& colour);
    void clear();
    size_t size() const { return m_colours.size(); }

private:
    // Registered with every listed colour in the observer's place, so that a colour's hand-over can take it off
    // the list before the list would unregister from a colour that no longer exists.
    class Relay : public IColourObserver {
    public:
        explicit Relay(SmartColourWatchList& list) : m_list(list) {}
        void colourChanged(IColourSource* changed) override;
        void sourceReplaced(IColourSource* leaving, IColourSource* replacement) override;

    private:
        SmartColourWatchList& m_list;
    };

    IColourObserver* m_observer;
    Relay m_relay;
    std::vector<SmartColour*> m_colours;
};

// Owns one follower per added colour and tells one observer when any of them changes (gauges repaint this way).
class SmartColourFollowerList {
public:
    explicit SmartColourFollowerList(IColourObserver* observer) : m_observer(observer) {}
    SmartColourFollowerList(const SmartColourFollowerList&) = delete;
    SmartColourFollowerList& operator=(const SmartColourFollowerList&) = delete;
    ~SmartColourFollowerList();

    // Appends a copy of colour that follows colour itself.
    void add(SmartColour& colour);
    void clear();
    size_t size() const { return m_followers.size(); }
    const SmartColour& at(size_t index) const { return *m_followers.at(index); }

private:
    IColourObserver* m_observer;
    std::vector<std::unique_ptr<SmartColour>> m_followers;
};

} // namespace quor::gui::wx

namespace quor {
// The colour of System colour n right now (opaque black outside 0 to 30).
wxColour builtinColour(int systemIndex);
} // namespace quor
