#include <memory>
#include <vector>

#include <gtest/gtest.h>
#include <wx/settings.h>

#include "core/tests/support/TreeTestArchive.h"
#include "tools/testmain/TestSupport.h"
#include "units/colour/ColourGroup.h"
#include "units/colour/ColourSource.h"
#include "units/colour/ColourText.h"
#include "units/colour/SmartColour.h"

using namespace quor;
using namespace quor::gui::wx;

namespace quor {
void PrintTo(const Rgba8& c, std::ostream* os)
{
    *os << "(" << int(c.red) << ", " << int(c.green) << ", " << int(c.blue) << ", " << int(c.alpha) << ")";
}
} // namespace quor

namespace {

// A source whose value the test sets; counts registrations and hands its followers over to nothing when it dies.
class TestSource : public SmartColourBase {
public:
    explicit TestSource(Rgba8 value = Rgba8(10, 20, 30, 255)) : m_value(value) {}
    ~TestSource() override { notifySourceReplaced(this, nullptr); }

    void addObserver(IColourObserver* observer) override
    {
        ++adds;
        SmartColourBase::addObserver(observer);
    }
    void removeObserver(IColourObserver* observer) override
    {
        ++removes;
        SmartColourBase::removeObserver(observer);
    }

    void set(Rgba8 value)
    {
        m_value = value;
        notifyColourChanged(this);
    }

    void colour(Rgba8& value) const override { value = m_value; }
    void name(String& text) const override { text = L"test"; }
    void path(String& text) const override { text = L"Test/test"; }
    bool dependsOn(const IColourSource* other) const override { return other == this; }
    IColourSource* source() const override { return nullptr; }

    int adds = 0;
    int removes = 0;

private:
    Rgba8 m_value;
};

struct CountingObserver : IColourObserver {
    void colourChanged(IColourSource* changed) override { heard.push_back(changed); }
    void sourceReplaced(IColourSource* leaving, IColourSource* replacement) override
    {
        replaced.push_back({leaving, replacement});
    }
    std::vector<IColourSource*> heard;
    std::vector<std::pair<IColourSource*, IColourSource*>> replaced;
};

// Observes a colour for the observer's lifetime.
struct ScopedObserver : CountingObserver {
    explicit ScopedObserver(SmartColour& colour) : m_colour(colour) { colour.addObserver(this); }
    ~ScopedObserver() override { m_colour.removeObserver(this); }
    SmartColour& m_colour;
};

constexpr Rgba8 kPlainRed{255, 0, 0, 255};
constexpr Rgba8 kPlainWhite{255, 255, 255, 255};

IColourSource* systemEntry(int n)
{
    return ColourGroupSystem::instance().at(n);
}

IColourSource* namedEntry(const wchar_t* name)
{
    return ColourGroupStatic::instance().find(name);
}

} // namespace

TEST(SmartColour, FollowsItsSourceAndNotifiesOncePerRealChange)
{
    TestSource source;
    SmartColour colour(&source);
    ScopedObserver observer(colour);
    EXPECT_EQ(colour.value(), Rgba8(10, 20, 30, 255));
    EXPECT_EQ(source.observerCount(), 1); // source and default are one registration

    source.set(kPlainRed);
    EXPECT_EQ(colour.value(), kPlainRed);
    ASSERT_EQ(observer.heard.size(), 1u);
    EXPECT_EQ(observer.heard[0], &colour);

    source.set(kPlainRed); // same value: nobody hears
    EXPECT_EQ(observer.heard.size(), 1u);
    source.set(Rgba8(255, 0, 0, 254)); // alpha alone is a change
    EXPECT_EQ(observer.heard.size(), 2u);

    colour.updateValue(Rgba8(255, 0, 0, 254));
    EXPECT_EQ(observer.heard.size(), 2u);

    // A chain passes changes on: third follows colour follows source.
    SmartColour third(&colour);
    ScopedObserver thirdObserver(third);
    source.set(kPlainWhite);
    EXPECT_EQ(third.value(), kPlainWhite);
    EXPECT_EQ(thirdObserver.heard.size(), 1u);
}

TEST(SmartColour, CircularFollowingIsRefusedAndChangesNothing)
{
    SmartColour a(kPlainRed);
    SmartColour b(Rgba8(0, 0, 255, 255));
    b.setSource(&a);
    EXPECT_THROW(a.setSource(&b), CircularReferenceError);
    EXPECT_EQ(a.source(), nullptr);
    EXPECT_EQ(a.value(), kPlainRed);
    EXPECT_TRUE(a.hasObserver(&b)); // b still hears a
    EXPECT_FALSE(b.hasObserver(&a));

    EXPECT_THROW(a.setSource(&a), CircularReferenceError);
    EXPECT_EQ(a.source(), nullptr);

    // Through a longer chain and through a preference source.
    SmartColour c(&b);
    ColourSourcePreference* preference = addPreferenceColour(&c, L"CircularTestColour");
    try {
        a.setSource(preference);
        FAIL() << "expected CircularReferenceError";
    } catch (const CircularReferenceError& error) {
        EXPECT_EQ(error.message(), String(L"SmartColour: Circular reference detected."));
    }
    EXPECT_EQ(a.source(), nullptr);
}

TEST(SmartColour, DestroyedSourceColourHandsItsFollowersOver)
{
    IColourSource* buttonFace = systemEntry(15);
    SmartColour a;
    Rgba8 before;
    {
        SmartColour b(15);
        a.setSource(&b);
        a.makeDefault();
        before = a.value();
    }
    EXPECT_EQ(a.source(), buttonFace);
    EXPECT_EQ(a.defaultSource(), buttonFace);
    EXPECT_EQ(a.value(), before);

    SmartColour follower;
    {
        SmartColour fixed(kPlainRed);
        follower.setSource(&fixed);
        EXPECT_EQ(follower.value(), kPlainRed);
    }
    EXPECT_EQ(follower.source(), nullptr);
    EXPECT_EQ(follower.value(), kPlainRed);

    // A source that is not a colour hands over none.
    SmartColour orphan;
    {
        TestSource source(kPlainWhite);
        orphan.setSource(&source);
    }
    EXPECT_EQ(orphan.source(), nullptr);
    EXPECT_EQ(orphan.value(), kPlainWhite);
}

TEST(SmartColour, DefaultPairAndReset)
{
    SmartColour colour;
    ScopedObserver observer(colour);
    EXPECT_TRUE(colour.isDefault());
    EXPECT_EQ(colour.source(), SmartColour::invalidSource());

    colour.setValue(kPlainRed);
    EXPECT_FALSE(colour.isDefault());
    EXPECT_EQ(observer.heard.size(), 1u);

    colour.resetToDefault();
    EXPECT_EQ(colour.source(), nullptr); // the invalid source counts as none
    EXPECT_EQ(colour.value(), opaqueBlack);
    EXPECT_EQ(observer.heard.size(), 2u);
    EXPECT_TRUE(colour.isDefault());
    colour.resetToDefault(); // notifies even without a change
    EXPECT_EQ(observer.heard.size(), 3u);

    // Reset to a real default source reads it again.
    TestSource source(kPlainWhite);
    SmartColour follower(&source);
    follower.setValue(kPlainRed);
    follower.resetToDefault();
    EXPECT_EQ(follower.source(), &source);
    EXPECT_EQ(follower.value(), kPlainWhite);
    EXPECT_TRUE(follower.isDefault());
}

TEST(SmartColour, MakeDefaultUnregistersTheOldDefaultOnce)
{
    TestSource oldDefault(kPlainRed);
    TestSource current(kPlainWhite);
    SmartColour colour(&oldDefault);
    colour.setSource(&current);
    EXPECT_EQ(oldDefault.observerCount(), 1);
    EXPECT_EQ(current.observerCount(), 1);

    // Changes of the default source alone touch neither value nor default value.
    oldDefault.set(Rgba8(1, 2, 3, 255));
    EXPECT_EQ(colour.value(), kPlainWhite);
    EXPECT_EQ(colour.defaultValue(), kPlainRed);

    const int removesBefore = oldDefault.removes;
    colour.makeDefault();
    EXPECT_EQ(oldDefault.removes - removesBefore, 1);
    EXPECT_EQ(oldDefault.observerCount(), 0);
    EXPECT_EQ(current.observerCount(), 1);
    EXPECT_EQ(colour.defaultSource(), &current);
    EXPECT_TRUE(colour.isDefault());

    current.set(kPlainRed);
    EXPECT_EQ(colour.value(), kPlainRed);
}

TEST(SmartColour, Equality)
{
    TestSource source(kPlainRed);
    SmartColour a(&source);
    SmartColour b(&source);
    b.updateValue(kPlainWhite); // has not heard the source: still equal by source
    SmartColour fixedRed(kPlainRed);
    SmartColour otherFixedRed(kPlainRed);
    SmartColour fixedWhite(kPlainWhite);

    struct Row {
        const char* name;
        const SmartColour& left;
        const SmartColour& right;
        bool equal;
    } rows[] = {
        {"same source", a, b, true},
        {"fixed vs following", fixedRed, a, false},
        {"following vs fixed", a, fixedRed, false},
        {"fixed equal bytes", fixedRed, otherFixedRed, true},
        {"fixed different bytes", fixedRed, fixedWhite, false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.left == row.right, row.equal) << row.name;
}

TEST(SmartColour, ConstructorsAndCopies)
{
    SmartColour fromWx(wxColour(1, 2, 3, 4));
    EXPECT_EQ(fromWx.value(), Rgba8(1, 2, 3, 4));
    EXPECT_EQ(fromWx.source(), nullptr);
    EXPECT_TRUE(fromWx.isDefault());

    SmartColour fromText("#80FF0000");
    EXPECT_EQ(fromText.value(), Rgba8(255, 0, 0, 128));
    EXPECT_EQ(fromText.defaultValue(), Rgba8(255, 0, 0, 128));

    SmartColour system(18);
    EXPECT_EQ(system.source(), systemEntry(18));
    EXPECT_EQ(system.defaultSource(), systemEntry(18));
    SmartColour outOfRange(99);
    EXPECT_EQ(outOfRange.source(), SmartColour::invalidSource());

    TestSource source(kPlainRed);
    TestSource defaultSource(kPlainWhite);
    SmartColour original(&defaultSource);
    original.setSource(&source);
    SmartColour copy(original);
    EXPECT_EQ(copy.source(), &source);
    EXPECT_EQ(copy.defaultSource(), &defaultSource);
    EXPECT_EQ(copy.value(), kPlainRed);
    EXPECT_EQ(copy.defaultValue(), kPlainWhite);

    // Assignment copies source and value, never the default pair.
    SmartColour target(kPlainWhite);
    target = original;
    EXPECT_EQ(target.source(), &source);
    EXPECT_EQ(target.defaultSource(), nullptr);
    target = &target; // assigning itself as source is ignored
    EXPECT_EQ(target.source(), &source);
}

TEST(ColourText, FromStringForms)
{
    ColourSourcePreference* preference = addPreferenceColour(namedEntry(L"Teal"), L"TextTestPreference");
    struct Row {
        const wchar_t* text;
        bool ok;
        IColourSource* source; // followed source, or null for a fixed value
        Rgba8 value;
    } rows[] = {
        {L"Named/black", true, namedEntry(L"Black"), {}},
        {L"NAMED/Black", true, namedEntry(L"Black"), {}},
        {L"Named//Black", true, namedEntry(L"Black"), {}},
        {L"black", true, namedEntry(L"Black"), {}},
        {L"System/ButtonFace", true, systemEntry(15), {}},
        {L"buttontext", true, systemEntry(18), {}},
        {L"Named/QuorCharcoal", true, namedEntry(L"Charcoal"), {}},
        {L"quorcharcoal", false, SmartColour::invalidSource(), opaqueBlack},
        {L"QuorYellow", true, namedEntry(L"GoldenYellow"), {}},
        {L"Preferences/TextTestPreference", true, preference, {}},
        {L"Black/", false, SmartColour::invalidSource(), opaqueBlack},
        {L"Named/Black/Extra", false, SmartColour::invalidSource(), opaqueBlack},
        {L"Nowhere/Black", false, SmartColour::invalidSource(), opaqueBlack},
        {L"", false, SmartColour::invalidSource(), opaqueBlack},
        {L"#FF0000", true, nullptr, kPlainRed},
        {L"#80FF0000", true, nullptr, {255, 0, 0, 128}},
        {L"#ff0000", true, nullptr, kPlainRed},
        {L"#F00", false, SmartColour::invalidSource(), opaqueBlack},
        {L"#FF0000zz", true, nullptr, kPlainRed},
        {L"#FF00001", true, nullptr, kPlainRed},
        {L"#", false, SmartColour::invalidSource(), opaqueBlack},
        {L"255, 0, 0", true, nullptr, kPlainRed},
        {L"255,0", false, SmartColour::invalidSource(), opaqueBlack},
        {L"1,2,3,4,5", true, nullptr, {1, 2, 3, 4}},
        {L"1,,2,,3", true, nullptr, {1, 2, 3, 255}},
        {L"1,x,3", false, SmartColour::invalidSource(), opaqueBlack},
        {L"256,0,0", false, SmartColour::invalidSource(), opaqueBlack},
    };
    for (const Row& row : rows) {
        SmartColour colour(Rgba8(9, 9, 9, 9));
        EXPECT_EQ(SmartColour::fromString(row.text, colour), row.ok) << String(row.text);
        EXPECT_EQ(colour.source(), row.source) << String(row.text);
        if (!row.source || row.source == SmartColour::invalidSource()) {
            EXPECT_EQ(colour.value(), row.value) << String(row.text);
        }
    }
}

TEST(ColourText, PathsAndNames)
{
    struct Row {
        SmartColour colour;
        const wchar_t* path;
        const wchar_t* name;
    } rows[] = {
        {SmartColour(kPlainRed), L"#FF0000", L"#FF0000"},
        {SmartColour(Rgba8(0x12, 0x34, 0x56, 0x80)), L"#80123456", L"#80123456"},
        {SmartColour(namedEntry(L"Aqua")), L"Named/Aqua", L"Aqua"},
        {SmartColour(15), L"System/ButtonFace", L"ButtonFace"},
        {SmartColour(), L"", L""},
    };
    for (const Row& row : rows) {
        String path;
        String name;
        row.colour.path(path);
        row.colour.name(name);
        EXPECT_EQ(path, String(row.path)) << String(row.path);
        EXPECT_EQ(name, String(row.name)) << String(row.path);
    }
    // The first Named member of a value: 00FFFF is "Aqua", not "Cyan".
    EXPECT_EQ(namedColourSourceFor(Rgba8(0, 255, 255, 255)), namedEntry(L"Aqua"));
    EXPECT_EQ(namedColourSourceFor(Rgba8(1, 2, 3, 255)), SmartColour::invalidSource());
    EXPECT_EQ(ColourGroupStatic::instance().count(), 146);
    EXPECT_EQ(ColourGroupStatic::instance().indexOfName(L"YellowGreen"), 145);
}

TEST(ColourText, SetDefaultsFromNamesAndTexts)
{
    SmartColour colour(kPlainWhite);
    setDefaultFromNamed(colour, L"Red");
    EXPECT_EQ(colour.source(), namedEntry(L"Red"));
    EXPECT_TRUE(colour.isDefault());

    setDefaultFromNamed(colour, L"NoSuchColour"); // not found: nothing changes
    EXPECT_EQ(colour.source(), namedEntry(L"Red"));

    setDefaultFromNamed(colour, L"#0000FF");
    EXPECT_EQ(colour.source(), nullptr);
    EXPECT_EQ(colour.value(), Rgba8(0, 0, 255, 255));
    EXPECT_TRUE(colour.isDefault());

    setDefaultFromSystem(colour, L"Highlight");
    EXPECT_EQ(colour.source(), systemEntry(13));
    setDefaultFromSystem(colour, L"Red"); // the System group only
    EXPECT_EQ(colour.source(), systemEntry(13));

    setDefaultRgb(colour, 1, 2, 3);
    EXPECT_EQ(colour.value(), Rgba8(1, 2, 3, 255));
    EXPECT_TRUE(colour.isDefault());

    ColourSourcePreference* preference = addPreferenceColour(namedEntry(L"Plum"), L"WrapTestPreference");
    followPreferenceOf(colour, namedEntry(L"Plum"));
    EXPECT_EQ(colour.source(), preference);
    EXPECT_EQ(SmartColour::fromPreferenceName(L"wraptestpreference").source(), preference);
    EXPECT_EQ(SmartColour::fromPreferenceName(L"NoSuchPreference").source(), SmartColour::invalidSource());
}

TEST(ColourSources, PreferenceColourFollowsWhatItWraps)
{
    TestSource theme(kPlainRed);
    ColourSourcePreference* preference = addPreferenceColour(&theme, L"FollowTestPreference");
    SmartColour colour = SmartColour::parse(L"Preferences/FollowTestPreference");
    ScopedObserver observer(colour);
    EXPECT_EQ(colour.source(), preference);
    EXPECT_EQ(colour.value(), kPlainRed);

    theme.set(kPlainWhite);
    EXPECT_EQ(colour.value(), kPlainWhite);
    EXPECT_EQ(observer.heard.size(), 1u);

    // The wrapped colour can be redirected (a theme switch): followers hear it.
    preference->ownColour().setSource(namedEntry(L"Lime"));
    EXPECT_EQ(colour.value(), Rgba8(0, 255, 0, 255));
    EXPECT_EQ(observer.heard.size(), 2u);
}

TEST(ColourSources, SystemOverrideAndNotification)
{
    ColourSourceSystem* window = ColourGroupSystem::instance().entry(5);
    Rgba8 osValue = opaqueBlack;
    setSystemColourOverride(5, Rgba8(1, 2, 3, 0)); // alpha 0: no override
    window->colour(osValue);
    if (test::haveGui()) {
        const wxColour expected = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
        EXPECT_EQ(osValue, Rgba8(expected.Red(), expected.Green(), expected.Blue(), expected.Alpha()));
    }

    SmartColour colour(5);
    ScopedObserver observer(colour);
    setSystemColourOverride(5, Rgba8(1, 2, 3, 255));
    EXPECT_EQ(colour.value(), osValue); // nobody is told yet
    EXPECT_TRUE(observer.heard.empty());
    ColourGroupSystem::instance().systemColoursChanged();
    EXPECT_EQ(colour.value(), Rgba8(1, 2, 3, 255));
    EXPECT_EQ(observer.heard.size(), 1u);
    EXPECT_EQ(quor::builtinColour(5), wxColour(1, 2, 3, 255));

    setSystemColourOverride(5, Rgba8(0, 0, 0, 0));
    setSystemColourOverride(99, kPlainRed); // out of range: ignored
    ColourGroupSystem::instance().systemColoursChanged();
    EXPECT_EQ(colour.value(), osValue);
}

TEST(ColourSources, TintBlendsFollowsAndLivesWhileObserved)
{
    SmartColour black(opaqueBlack);
    SmartColour white(kPlainWhite);
    SmartColour tinted = SmartColour::tint(&black, &white, 0.5);
    EXPECT_EQ(tinted.value(), Rgba8(127, 127, 127, 255));
    String name;
    tinted.name(name);
    EXPECT_EQ(name, String(L"tint(#000000, #FFFFFF, 0.50)"));
    String path;
    SmartColour namedTint = SmartColour::tint(namedEntry(L"Red"), nullptr, 0.25);
    namedTint.path(path);
    EXPECT_EQ(path, String(L"tint(Named/Red, , 0.25)"));
    EXPECT_EQ(namedTint.value(), Rgba8(191, 0, 0, 255)); // a missing input reads as opaque black

    ScopedObserver observer(tinted);
    black.setValue(Rgba8(100, 0, 0, 255));
    EXPECT_EQ(tinted.value(), Rgba8(177, 127, 127, 255));
    EXPECT_EQ(observer.heard.size(), 1u);

    // Copies share the tint; it stays while any follower remains (leaks and dangling pointers fail the run).
    IColourSource* tint = tinted.source();
    {
        SmartColour copy(tinted);
        EXPECT_EQ(copy.source(), tint);
    }
    EXPECT_TRUE(tint->dependsOn(&black));
    EXPECT_THROW(black.setSource(tint), CircularReferenceError);

    // An input that dies is replaced by what it followed (none for a fixed colour: the tint reads black then).
    {
        SmartColour input(kPlainWhite);
        SmartColour t = SmartColour::tint(&input, &input, 1.0);
        EXPECT_EQ(t.value(), kPlainWhite);
    }
    SmartColour survivor;
    {
        SmartColour input(kPlainWhite);
        survivor = SmartColour::tint(&input, &white, 0.0);
    }
    EXPECT_EQ(survivor.value(), kPlainWhite);
    white.setValue(kPlainRed);
    EXPECT_EQ(survivor.value(), opaqueBlack); // the first input is gone: reads as opaque black, factor 0

    SmartColour highlight = highlightTint(0.5);
    highlight.path(path);
    EXPECT_EQ(path, String(L"tint(System/Window, System/Highlight, 0.50)"));
}

TEST(ColourSources, BlendBuiltinColours)
{
    setSystemColourOverride(0, Rgba8(0, 100, 200, 255));
    setSystemColourOverride(1, Rgba8(255, 0, 100, 255));
    EXPECT_EQ(blendBuiltinColours(0, 1, 0.5), wxColour(127, 50, 150, 255));
    setSystemColourOverride(0, Rgba8(0, 0, 0, 0));
    setSystemColourOverride(1, Rgba8(0, 0, 0, 0));
}

TEST(SmartColour, SerializeWritesThePathAndReadsItBack)
{
    test::TreeNode root;
    {
        test::TreeTestArchive out(root, false);
        SmartColour named(namedEntry(L"Red"));
        SmartColour fixed(Rgba8(0x12, 0x34, 0x56, 0x80));
        out.serializeElement(L"named", named);
        out.serializeElement(L"fixed", fixed);
    }
    ASSERT_NE(root.child(L"named"), nullptr);
    EXPECT_EQ(root.child(L"named")->attributes.at(L"value"), L"Named/Red");
    EXPECT_EQ(root.child(L"fixed")->attributes.at(L"value"), L"#80123456");

    root.add(L"bad")->attributes[L"value"] = L"Named/NoSuchColour";
    root.add(L"missing");
    test::TreeTestArchive in(root, true);
    SmartColour named;
    SmartColour fixed;
    SmartColour bad(kPlainRed);
    SmartColour missing(kPlainRed);
    in.serializeElement(L"named", named);
    in.serializeElement(L"fixed", fixed);
    in.serializeElement(L"bad", bad);
    in.serializeElement(L"missing", missing);
    EXPECT_EQ(named.source(), namedEntry(L"Red"));
    EXPECT_EQ(fixed.value(), Rgba8(0x12, 0x34, 0x56, 0x80));
    EXPECT_EQ(bad.source(), SmartColour::invalidSource());
    EXPECT_EQ(missing.value(), kPlainRed);
}

TEST(SmartColour, WatchAndFollowerLists)
{
    CountingObserver observer;
    TestSource source(kPlainRed);
    SmartColour kept(&source);
    {
        SmartColourWatchList watch(&observer);
        auto shortLived = std::make_unique<SmartColour>(&source);
        watch.add(kept);
        watch.add(*shortLived);
        source.set(kPlainWhite);
        EXPECT_EQ(observer.heard.size(), 2u);
        shortLived.reset(); // leaves the list through its hand-over
        EXPECT_EQ(watch.size(), 1u);
        EXPECT_EQ(observer.replaced.size(), 1u);
    }
    EXPECT_EQ(kept.observerCount(), 0);

    CountingObserver followerObserver;
    SmartColourFollowerList followers(&followerObserver);
    {
        SmartColour gaugeColour(kPlainRed);
        followers.add(gaugeColour);
        EXPECT_EQ(followers.at(0).source(), &gaugeColour);
        gaugeColour.setValue(kPlainWhite);
        EXPECT_EQ(followers.at(0).value(), kPlainWhite);
        EXPECT_EQ(followerObserver.heard.size(), 1u);
    }
    EXPECT_EQ(followers.at(0).source(), nullptr); // the followed colour went: fixed at its last value
    EXPECT_EQ(followers.at(0).value(), kPlainWhite);
    followers.clear();
    EXPECT_EQ(followers.size(), 0u);
}

TEST(SmartColour, ObserversMayLeaveDuringANotification)
{
    // An observer that unregisters itself and another observer while hearing a change.
    struct Leaver : IColourObserver {
        SmartColour* colour = nullptr;
        IColourObserver* other = nullptr;
        int heard = 0;
        void colourChanged(IColourSource*) override
        {
            ++heard;
            colour->removeObserver(this);
            if (other)
                colour->removeObserver(other);
        }
    };
    SmartColour colour(kPlainRed);
    Leaver first;
    Leaver second;
    first.colour = second.colour = &colour;
    colour.addObserver(&first);
    colour.addObserver(&second); // second hears first and removes first
    second.other = &first;
    colour.setValue(kPlainWhite);
    EXPECT_EQ(second.heard, 1);
    EXPECT_EQ(first.heard, 0);
    EXPECT_EQ(colour.observerCount(), 0);
}
