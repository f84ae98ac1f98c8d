#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include "core/tests/support/TreeTestArchive.h"
#include "tools/testmain/TestSupport.h"
#include "units/colour/ColourGroup.h"
#include "units/colour/Gradient.h"
#include "units/colour/GradientGroup.h"
#include "units/colour/SmartGradient.h"

using namespace quor;
using namespace quor::gui::wx;

namespace quor {
void PrintTo(const Rgba8& c, std::ostream* os);
} // namespace quor

namespace {

constexpr Rgba8 kBlack{0, 0, 0, 255};
constexpr Rgba8 kWhite{255, 255, 255, 255};
constexpr Rgba8 kRed{255, 0, 0, 255};
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

Gradient::Stop stop(Rgba8 value, double bias = 0.5)
{
    return Gradient::Stop(SmartColour(value), bias);
}

Gradient gradientOf(const std::vector<Gradient::Stop>& stops)
{
    Gradient gradient;
    gradient.setStops(stops);
    return gradient;
}

GradientGroup& predefined()
{
    registerPredefinedGradients();
    GradientGroups& groups = GradientGroups::instance();
    return *groups.at(groups.indexOfGroup(L"Predefined"));
}

IGradientSource* predefinedMember(const wchar_t* name)
{
    GradientGroup& group = predefined();
    return group.at(group.indexOfName(name));
}

struct GradientObserver : IGradientObserver {
    void gradientChanged(IGradientSource*) override { ++heard; }
    int heard = 0;
};

} // namespace

TEST(Gradient, ColourAtPositions)
{
    Gradient threeStops = gradientOf({stop(kBlack), stop(kWhite), stop(kRed)});
    threeStops.setInvalidColour(SmartColour(Rgba8(0xFF, 0xEE, 0x99, 255)));
    Gradient yellowToRed =
        gradientOf({Gradient::Stop(SmartColour::parse(L"Yellow"), 0.2), Gradient::Stop(SmartColour::parse(L"Red"))});
    Gradient yellowToRedStraight = gradientOf({stop(Rgba8(255, 255, 0, 255)), stop(kRed)});
    Gradient single = gradientOf({stop(kRed)});
    Gradient translucent = gradientOf({stop(Rgba8(0, 0, 0, 0)), stop(Rgba8(0, 0, 0, 255))});

    struct Row {
        const char* name;
        const Gradient& gradient;
        double x;
        Rgba8 expected;
    } rows[] = {
        {"below the start", threeStops, -0.5, kBlack},
        {"start", threeStops, 0.0, kBlack},
        {"first segment half way (127.5 truncates)", threeStops, 0.25, {127, 127, 127, 255}},
        {"middle stop exactly", threeStops, 0.5, kWhite},
        {"second segment half way", threeStops, 0.75, {255, 127, 127, 255}},
        {"end", threeStops, 1.0, kRed},
        {"above the end", threeStops, 1.5, kRed},
        {"infinity", threeStops, std::numeric_limits<double>::infinity(), kRed},
        {"minus infinity", threeStops, -std::numeric_limits<double>::infinity(), kBlack},
        {"not a number gives the invalid colour", threeStops, kNaN, {0xFF, 0xEE, 0x99, 255}},
        {"bias 0.2 reaches half way at 0.8", yellowToRed, 0.8, {255, 127, 0, 255}},
        {"bias 0.5 reaches half way at 0.5", yellowToRedStraight, 0.5, {255, 127, 0, 255}},
        {"single stop at 0", single, 0.0, kRed},
        {"single stop at 0.5", single, 0.5, kRed},
        {"single stop at 1", single, 1.0, kRed},
        {"alpha blends too", translucent, 0.5, {0, 0, 0, 127}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.gradient.colourAt(row.x), row.expected) << row.name;

    // The default gradient is opaque black throughout and its invalid colour is opaque black.
    EXPECT_EQ(Gradient().colourAt(0.3), kBlack);
    EXPECT_EQ(Gradient().colourAt(kNaN), kBlack);
}

TEST(Gradient, BiasesOutsideTheUsualRangeStayWithinBytes)
{
    for (double bias : {0.0, -1.0, 1.0, 2.0, 1e-300}) {
        Gradient gradient = gradientOf({stop(Rgba8(10, 20, 30, 40), bias), stop(Rgba8(200, 100, 50, 255))});
        for (double x = 0.0; x <= 1.0; x += 0.125) {
            const Rgba8 value = gradient.colourAt(x);
            EXPECT_GE(value.red, 10) << bias << " at " << x;
            EXPECT_LE(value.red, 200) << bias << " at " << x;
        }
        EXPECT_EQ(gradient.colourAt(1.0), Rgba8(200, 100, 50, 255)) << bias;
    }
}

TEST(Gradient, EditingStops)
{
    Gradient gradient = gradientOf({stop(kBlack), stop(kWhite), stop(kRed)});
    ASSERT_EQ(gradient.stopCount(), 3);
    EXPECT_DOUBLE_EQ(gradient.stopPosition(1), 0.5);

    Gradient unchanged = gradient;
    gradient.removeStop(0);
    gradient.removeStop(2);
    gradient.removeStop(7);
    EXPECT_EQ(gradient.stopCount(), 3);

    // A stop added at an existing position goes after it; positions are clamped.
    const int added = gradient.addStop(stop(Rgba8(1, 2, 3, 255)), 0.5);
    EXPECT_EQ(added, 2);
    EXPECT_EQ(gradient.stopAt(2).colour.value(), Rgba8(1, 2, 3, 255));
    EXPECT_EQ(gradient.addStop(stop(kRed), 7.0), 4);
    EXPECT_DOUBLE_EQ(gradient.stopPosition(4), 1.0);
    EXPECT_EQ(gradient.addStop(stop(kRed), kNaN), 1); // not a number: the start, after the first stop
    EXPECT_EQ(gradient.stopCount(), 6);

    // Removing a middle stop keeps the others' positions.
    gradient.removeStop(1);
    ASSERT_EQ(gradient.stopCount(), 5);
    EXPECT_DOUBLE_EQ(gradient.stopPosition(0), 0.0);
    EXPECT_DOUBLE_EQ(gradient.stopPosition(1), 0.5);
    EXPECT_DOUBLE_EQ(gradient.stopPosition(2), 0.5);
    EXPECT_DOUBLE_EQ(gradient.stopPosition(3), 1.0);

    // Moving the first stop inward; normalise brings whichever stop is first back to 0.
    const Gradient::Stop* first = &gradient.stopAt(0);
    EXPECT_EQ(gradient.setStopPosition(0, 0.75), 2);
    EXPECT_EQ(gradient.indexOfStop(first), 2);
    EXPECT_DOUBLE_EQ(gradient.stopPosition(0), 0.5);
    gradient.normalise();
    EXPECT_DOUBLE_EQ(gradient.stopPosition(0), 0.0);
    EXPECT_DOUBLE_EQ(gradient.stopPosition(gradient.stopCount() - 1), 1.0);

    EXPECT_THROW(gradient.stopAt(99), InternalException);
    EXPECT_EQ(unchanged.stopCount(), 3); // the earlier copy kept its own data
}

TEST(Gradient, CopiesShareUntilOneChanges)
{
    Gradient original = gradientOf({stop(kBlack), stop(kWhite)});
    original.setInvalidColour(SmartColour(kRed));
    Gradient copy = original;
    EXPECT_EQ(copy.data(), original.data());
    EXPECT_TRUE(copy == original);

    copy.addStop(stop(kRed), 0.5);
    EXPECT_NE(copy.data(), original.data());
    EXPECT_EQ(original.stopCount(), 2);
    EXPECT_FALSE(copy == original);

    // Data handed out for writing is never shared: copies made afterwards get their own data.
    Gradient edited = gradientOf({stop(kBlack), stop(kWhite)});
    edited.setInvalidColour(SmartColour(kRed));
    SmartColour& colour = edited.stopColour(0);
    Gradient later = edited;
    EXPECT_NE(later.data(), edited.data());
    EXPECT_EQ(later.invalidColour().value(), kRed);
    colour.setValue(Rgba8(5, 5, 5, 255));
    EXPECT_EQ(edited.colourAt(0.0), Rgba8(5, 5, 5, 255));
    EXPECT_EQ(later.colourAt(0.0), kBlack);

    // Equal content in separate data is equal; a different bias is not.
    Gradient a = gradientOf({stop(kBlack), stop(kWhite)});
    Gradient b = gradientOf({stop(kBlack), stop(kWhite)});
    Gradient c = gradientOf({stop(kBlack, 0.3), stop(kWhite)});
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a == c);
}

TEST(Gradient, SerializeWritesNodesAndReadsThemBack)
{
    Gradient gradient =
        gradientOf({stop(kBlack, 0.25), Gradient::Stop(SmartColour::parse(L"Named/Red")), stop(kWhite)});
    gradient.setInvalidColour(SmartColour(Rgba8(0x88, 0x88, 0x88, 255)));
    test::TreeNode root;
    {
        test::TreeTestArchive out(root, false);
        EXPECT_TRUE(gradient.serialize(out));
    }
    ASSERT_EQ(root.count(L"node"), 3u);
    EXPECT_EQ(root.child(L"invalid")->attributes.at(L"value"), L"#888888");
    EXPECT_EQ(root.child(L"node", 0)->attributes.at(L"x"), L"0");
    EXPECT_EQ(root.child(L"node", 0)->attributes.at(L"t"), L"0.25");
    EXPECT_EQ(root.child(L"node", 1)->attributes.at(L"x"), L"0.5");
    EXPECT_EQ(root.child(L"node", 1)->attributes.at(L"colour"), L"Named/Red");

    Gradient read;
    {
        test::TreeTestArchive in(root, true);
        EXPECT_TRUE(read.serialize(in));
    }
    EXPECT_TRUE(read == gradient);
    EXPECT_EQ(read.invalidColour().value(), Rgba8(0x88, 0x88, 0x88, 255));

    // Older and damaged forms: the invalid colour as attribute "value", a node without "t" (bias 0) or "x"
    // (the previous position stands), an unknown colour (reported, default colour), nodes out of order.
    test::TreeNode old;
    old.attributes[L"value"] = L"#123456";
    auto node = [&](const wchar_t* x, const wchar_t* colour, const wchar_t* t) {
        test::TreeNode* n = old.add(L"node");
        if (x)
            n->attributes[L"x"] = x;
        n->attributes[L"colour"] = colour;
        if (t)
            n->attributes[L"t"] = t;
    };
    node(L"0.7", L"#FF0000", L"0.5");
    node(L"0.2", L"Named/Blue", nullptr);
    node(nullptr, L"Named/NoSuchColour", L"0.5");
    Gradient damaged;
    {
        test::TreeTestArchive in(old, true);
        EXPECT_FALSE(damaged.serialize(in));
    }
    ASSERT_EQ(damaged.stopCount(), 3);
    EXPECT_EQ(damaged.invalidColour().value(), Rgba8(0x12, 0x34, 0x56, 255));
    EXPECT_EQ(damaged.stopAt(0).colour.source(), ColourGroupStatic::instance().find(L"Blue"));
    EXPECT_EQ(damaged.stopAt(0).bias, 0.0);
    EXPECT_DOUBLE_EQ(damaged.stopPosition(0), 0.0); // normalised
    EXPECT_DOUBLE_EQ(damaged.stopPosition(1), 0.2); // the third node took the second's position
    EXPECT_EQ(damaged.stopAt(1).colour.source(), SmartColour::invalidSource());
    EXPECT_DOUBLE_EQ(damaged.stopPosition(2), 1.0);
    for (double x : {0.0, 0.1, 0.2, 0.5, 1.0})
        (void)damaged.colourAt(x); // bias 0 segments stay defined (the sanitizers watch)
}

TEST(Gradient, FillImageAndPaint)
{
    Gradient gradient = gradientOf({stop(kBlack), stop(kWhite)});
    wxImage image(4, 2);
    fillGradientImage(gradient, image);
    const unsigned char expected[] = {0, 63, 127, 191};
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 2; ++y)
            EXPECT_EQ(image.GetRed(x, y), expected[x]) << x << "," << y;

    if (!test::haveGui())
        return;
    struct Row {
        int direction;
        wxPoint positionZero;
        wxPoint positionLast;
    } rows[] = {
        {1, {0, 0}, {3, 0}},
        {3, {3, 0}, {0, 0}},
        {2, {0, 0}, {0, 3}},
        {0, {0, 3}, {0, 0}},
    };
    for (const Row& row : rows) {
        wxBitmap bitmap(4, 4, 24);
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxGREEN_BRUSH);
        dc.Clear();
        drawGradient(dc, wxRect(0, 0, 4, 4), gradient, row.direction);
        dc.SelectObject(wxNullBitmap);
        const wxImage painted = bitmap.ConvertToImage();
        EXPECT_EQ(painted.GetRed(row.positionZero.x, row.positionZero.y), 0) << row.direction;
        EXPECT_EQ(painted.GetGreen(row.positionZero.x, row.positionZero.y), 0) << row.direction;
        EXPECT_EQ(painted.GetRed(row.positionLast.x, row.positionLast.y), 191) << row.direction;
    }
    // An unknown direction paints nothing.
    wxBitmap bitmap(4, 4, 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxGREEN_BRUSH);
    dc.Clear();
    drawGradient(dc, wxRect(0, 0, 4, 4), gradient, 4);
    dc.SelectObject(wxNullBitmap);
    EXPECT_EQ(bitmap.ConvertToImage().GetGreen(1, 1), 255);
}

TEST(SmartGradient, TextFormsFollowPredefinedGradients)
{
    IGradientSource* sunset = predefinedMember(L"Sunset");
    ASSERT_NE(sunset, nullptr);
    struct Row {
        const wchar_t* text;
        bool ok;
    } rows[] = {
        {L"Predefined/Sunset", true},
        {L"predefined/SUNSET", true},
        {L"Predefined//Sunset", true},
        {L"Predefined/Sunset/More", true},
        {L"Sunset", false},
        {L"Predefined/NoSuch", false},
        {L"", false},
    };
    for (const Row& row : rows) {
        SmartGradient gradient(Gradient(stop(kRed), stop(kWhite)));
        EXPECT_EQ(SmartGradient::fromString(row.text, gradient), row.ok) << String(row.text);
        EXPECT_EQ(gradient.source(), row.ok ? sunset : SmartGradient::invalidSource()) << String(row.text);
    }
    String path;
    SmartGradient(sunset).path(path);
    EXPECT_EQ(path, String(L"Predefined/Sunset"));
    String name;
    SmartGradient(Gradient()).name(name);
    EXPECT_EQ(name, String(L"{Gradient}"));
}

TEST(SmartGradient, SerializeByNameOrByStops)
{
    IGradientSource* sunset = predefinedMember(L"Sunset");
    SmartGradient following(sunset);
    SmartGradient edited(sunset->gradient()); // a fixed copy
    test::TreeNode root;
    {
        test::TreeTestArchive out(root, false);
        out.serializeElement(L"following", following);
        out.serializeElement(L"edited", edited);
    }
    const test::TreeNode* followingNode = root.child(L"following");
    EXPECT_EQ(followingNode->attributes.at(L"value"), L"Predefined/Sunset");
    EXPECT_TRUE(followingNode->children.empty());
    const test::TreeNode* editedNode = root.child(L"edited");
    EXPECT_EQ(editedNode->attributes.count(L"value"), 0u);
    EXPECT_EQ(editedNode->count(L"invalid"), 1u);
    EXPECT_EQ(editedNode->count(L"node"), 11u);

    root.add(L"unknown")->attributes[L"value"] = L"Predefined/NoSuch";
    test::TreeTestArchive in(root, true);
    SmartGradient readFollowing;
    SmartGradient readEdited;
    SmartGradient unknown(Gradient(stop(kRed), stop(kWhite)));
    in.serializeElement(L"following", readFollowing);
    in.serializeElement(L"edited", readEdited);
    in.serializeElement(L"unknown", unknown);
    EXPECT_EQ(readFollowing.source(), sunset);
    EXPECT_EQ(readEdited.source(), nullptr);
    EXPECT_TRUE(readEdited.currentGradient() == sunset->gradient());
    EXPECT_EQ(readEdited.currentGradient().invalidColour().value(), kWhite);
    EXPECT_EQ(unknown.source(), nullptr); // unchanged
    EXPECT_EQ(unknown.currentGradient().colourAt(0.0), kRed);
}

TEST(SmartGradient, PredefinedTable)
{
    registerPredefinedGradients();
    GradientGroup& group = predefined(); // registers a second time: nothing added
    ASSERT_EQ(group.count(), 35);
    // Names in registration order with their stop counts (a single colour fills both ends).
    const std::pair<const wchar_t*, int> members[] = {{L"Black", 2},
                                                      {L"White", 2},
                                                      {L"CharcoalDark", 2},
                                                      {L"CharcoalBlend", 2},
                                                      {L"WhiteToCharcoal", 2},
                                                      {L"YellowToRed", 2},
                                                      {L"RedYellowGreen", 3},
                                                      {L"GreenOrangeRed", 3},
                                                      {L"BlackWhite", 2},
                                                      {L"FadedBlue", 2},
                                                      {L"WhiteToRed", 2},
                                                      {L"WhiteToDarkSeaGreen", 2},
                                                      {L"HueShift", 5},
                                                      {L"LightHueShift", 5},
                                                      {L"BlueWhiteRed", 3},
                                                      {L"Temperature", 5},
                                                      {L"TemperatureDark", 5},
                                                      {L"TemperatureLight", 4},
                                                      {L"BlueGreenOrange", 3},
                                                      {L"DefaultActiveCaption", 2},
                                                      {L"DefaultInactiveCaption", 2},
                                                      {L"OSActiveCaption", 2},
                                                      {L"OSInactiveCaption", 2},
                                                      {L"WindowActiveCaption", 2},
                                                      {L"WindowInactiveCaption", 2},
                                                      {L"ButtonFace", 2},
                                                      {L"AppWorkspace", 2},
                                                      {L"ControlLight", 2},
                                                      {L"Margin", 2},
                                                      {L"Sunset", 11},
                                                      {L"BuRd", 9},
                                                      {L"PRGn", 9},
                                                      {L"YlOrBr", 9},
                                                      {L"Iridescent", 23},
                                                      {L"Incandescent", 11}};
    for (int i = 0; i < 35; ++i) {
        String name;
        group.at(i)->name(name);
        EXPECT_EQ(name, String(members[i].first)) << i;
        EXPECT_EQ(group.at(i)->gradient().stopCount(), members[i].second) << String(members[i].first);
    }

    struct Row {
        const wchar_t* name;
        int stops;
        const wchar_t* firstColourPath;
        double firstBias;
        const wchar_t* lastColourPath;
        Rgba8 invalid;
    } rows[] = {
        {L"Black", 2, L"Named/Black", 0.5, L"Named/Black", kBlack},
        {L"CharcoalBlend", 2, L"Named/Charcoal", 0.6, L"Named/CharcoalDark", kBlack},
        {L"YellowToRed", 2, L"Named/Yellow", 0.2, L"Named/Red", kBlack},
        {L"HueShift", 5, L"Named/Blue", 0.5, L"Named/Red", kBlack},
        {L"LightHueShift", 5, L"Named/DodgerBlue", 0.5, L"Named/Tomato", kBlack},
        {L"DefaultInactiveCaption", 2, L"System/ButtonFace", 0.5, L"System/ButtonFace", kBlack},
        {L"OSActiveCaption", 2, L"System/ActiveCaption", 0.8, L"System/ActiveCaptionGradient", kBlack},
        {L"WindowInactiveCaption", 2, L"System/InactiveCaption", 0.8, L"System/Window", kBlack},
        {L"ControlLight", 2, L"System/ControlLight", 0.5, L"System/ControlLight", kBlack},
        {L"Margin", 2, L"tint(System/ButtonFace, #FFFFFF, 0.50)", 0.6, L"System/ButtonFace", kBlack},
        {L"Sunset", 11, L"#364B9A", 0.5, L"#A50026", kWhite},
        {L"BuRd", 9, L"#2166AC", 0.5, L"#B2182B", {0xFF, 0xEE, 0x99, 255}},
        {L"PRGn", 9, L"#762A83", 0.5, L"#1B7837", {0xFF, 0xEE, 0x99, 255}},
        {L"YlOrBr", 9, L"#FFFFE5", 0.5, L"#662506", {0x88, 0x88, 0x88, 255}},
        {L"Iridescent", 23, L"#FEFBE9", 0.5, L"#46353A", {0x99, 0x99, 0x99, 255}},
        {L"Incandescent", 11, L"#CEFFFF", 0.5, L"#A80003", {0x99, 0x99, 0x99, 255}},
    };
    for (const Row& row : rows) {
        IGradientSource* member = predefinedMember(row.name);
        ASSERT_NE(member, nullptr) << String(row.name);
        const Gradient gradient = member->gradient();
        EXPECT_EQ(gradient.stopCount(), row.stops) << String(row.name);
        String path;
        gradient.stopAt(0).colour.path(path);
        EXPECT_EQ(path, String(row.firstColourPath)) << String(row.name);
        EXPECT_DOUBLE_EQ(gradient.stopAt(0).bias, row.firstBias) << String(row.name);
        gradient.stopAt(row.stops - 1).colour.path(path);
        EXPECT_EQ(path, String(row.lastColourPath)) << String(row.name);
        EXPECT_EQ(gradient.invalidColour().value(), row.invalid) << String(row.name);
    }
    // Evenly spaced stops, and the blend the table's bias gives.
    const Gradient hue = predefinedMember(L"HueShift")->gradient();
    EXPECT_DOUBLE_EQ(hue.stopPosition(1), 0.25);
    EXPECT_DOUBLE_EQ(hue.stopPosition(3), 0.75);
    EXPECT_EQ(predefinedMember(L"YellowToRed")->gradient().colourAt(0.8), Rgba8(255, 127, 0, 255));

    // indexOfGradient finds a member from a copy of its gradient.
    EXPECT_EQ(group.indexOfGradient(predefinedMember(L"BuRd")->gradient()), 30);
    EXPECT_EQ(group.indexOfGradient(gradientOf({stop(Rgba8(1, 2, 3, 255))})), -1);
}

TEST(SmartGradient, SystemColourChangesReachPredefinedStops)
{
    IGradientSource* caption = predefinedMember(L"OSActiveCaption");
    setSystemColourOverride(2, Rgba8(10, 20, 30, 255));
    setSystemColourOverride(27, Rgba8(110, 120, 130, 255));
    ColourGroupSystem::instance().systemColoursChanged();
    Gradient gradient = caption->gradient();
    EXPECT_EQ(gradient.colourAt(0.0), Rgba8(10, 20, 30, 255));
    EXPECT_EQ(gradient.colourAt(1.0), Rgba8(110, 120, 130, 255));

    setSystemColourOverride(2, Rgba8(0, 0, 0, 0));
    setSystemColourOverride(27, Rgba8(0, 0, 0, 0));
    ColourGroupSystem::instance().systemColoursChanged();
    Rgba8 os = opaqueBlack;
    ColourGroupSystem::instance().at(2)->colour(os);
    EXPECT_EQ(caption->gradient().colourAt(0.0), os);
}

TEST(SmartGradient, FollowsPreferencesDefaultsAndHandOver)
{
    SmartGradient settingsGradient(gradientOf({stop(kBlack), stop(kWhite)}));
    GradientSourcePreference* preference = addPreferenceGradient(settingsGradient, L"GradientTestPreference");
    SmartGradient view;
    view.setSourceAsDefault(preference);
    GradientObserver observer;
    view.addObserver(&observer);
    EXPECT_TRUE(view.isDefault());
    EXPECT_EQ(view.currentGradient().colourAt(1.0), kWhite);

    settingsGradient.setGradient(gradientOf({stop(kBlack), stop(kRed)}));
    EXPECT_EQ(view.currentGradient().colourAt(1.0), kRed);
    EXPECT_EQ(observer.heard, 1);
    settingsGradient.setGradient(gradientOf({stop(kBlack), stop(kRed)})); // equal: nobody hears
    EXPECT_EQ(observer.heard, 1);

    EXPECT_THROW(settingsGradient.setSource(preference), CircularReferenceError);
    try {
        settingsGradient.setSource(&view);
    } catch (const CircularReferenceError& error) {
        EXPECT_EQ(error.message(), String(L"SmartGradient: Circular reference detected."));
    }

    view.setGradient(gradientOf({stop(kRed)}));
    EXPECT_FALSE(view.isDefault());
    EXPECT_EQ(observer.heard, 2);
    view.resetToDefault();
    EXPECT_EQ(view.source(), preference);
    EXPECT_EQ(view.currentGradient().colourAt(1.0), kRed);
    EXPECT_EQ(observer.heard, 3);

    // A default-constructed gradient reset after an edit is at its default again.
    SmartGradient plain;
    EXPECT_TRUE(plain.isDefault());
    plain.setGradient(gradientOf({stop(kRed)}));
    EXPECT_FALSE(plain.isDefault());
    plain.resetToDefault();
    EXPECT_TRUE(plain.isDefault());
    EXPECT_EQ(plain.currentGradient().colourAt(0.5), kBlack);

    // Destroying a followed smart gradient hands its followers over.
    SmartGradient follower;
    {
        SmartGradient middle(preference);
        follower.setSource(&middle);
    }
    EXPECT_EQ(follower.source(), preference);
    view.removeObserver(&observer);
}
