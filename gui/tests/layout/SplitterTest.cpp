#include "gui/layout/Splitter.h"

#include "core/archive/Archive.h"
#include "core/props/SettingsProperty.h"
#include "gui/layout/SplitterSash.h"
#include "gui/tests/support/GuiTestWindows.h"
#include "gui/tests/support/ThemeScope.h"
#include "gui/wx/MemorySettings.h"
#include "tools/testmain/TestSupport.h"
#include "units/colour/SmartColour.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <sstream>
#include <vector>

#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/settings.h>
#include <wx/sizer.h>

using quor::gui::wx::Splitter;
using quor::gui::wx::SplitterSash;

namespace {

// A shown frame with a splitter of two plain panes, its size given directly and its size event delivered.
struct SplitterFixture {
    explicit SplitterFixture(wxSize size = wxSize(300, 400), int sideBySide = 0)
    {
        splitter = new Splitter(&frame);
        first = new wxWindow(&frame, wxID_ANY);
        second = new wxWindow(&frame, wxID_ANY);
        splitter->split(first, second, sideBySide);
        resize(size);
    }

    void resize(wxSize size)
    {
        splitter->SetSize(size);
        wxSizeEvent event(size, splitter->GetId());
        event.SetEventObject(splitter);
        splitter->ProcessWindowEvent(event);
    }

    // The first pane's length along the split direction.
    int firstLength() const { return splitter->sideBySide() ? first->GetSize().x : first->GetSize().y; }
    int secondLength() const { return splitter->sideBySide() ? second->GetSize().x : second->GetSize().y; }

    wxFrame frame{nullptr, wxID_ANY, "splitter", wxPoint(40, 40), wxSize(600, 600)};
    Splitter* splitter = nullptr;
    wxWindow* first = nullptr;
    wxWindow* second = nullptr;
};

void sendSashMouse(SplitterSash* sash, wxEventType type, wxPoint point)
{
    wxMouseEvent event(type);
    event.SetPosition(point);
    event.SetEventObject(sash);
    if (type != wxEVT_LEFT_UP)
        event.SetLeftDown(true);
    sash->ProcessWindowEvent(event);
}

TEST(Splitter, PaneSizesFollowTheStoredSizesAndMinimums)
{
    // Stacked splitters 300 wide, sash 5: the stored sizes, the pane minimum, the height, and the pane lengths
    // expected at that height and after growing to 800.
    struct Case {
        const char* name;
        int firstSize, secondSize, minimumPane, height;
        int first, second, firstGrown, secondGrown;
    };
    const Case cases[] = {
        {"free split halves", -1, -1, 24, 400, 197, 198, 397, 398},
        {"first fixed", 250, -1, 24, 400, 250, 145, 250, 545},
        {"second fixed", -1, 100, 24, 400, 295, 100, 695, 100},
        {"proportional quarter", 1, 3, 24, 400, 98, 297, 198, 597},
        {"zero and zero split in half", 0, 0, 24, 400, 197, 198, 397, 398},
        {"huge and huge", INT_MAX, INT_MAX, 24, 400, 197, 198, 397, 398},
        {"huge first stops at the second's minimum", INT_MAX, -1, 24, 400, 371, 24, 771, 24},
        {"huge second stops at the first's minimum", -1, INT_MAX, 24, 400, 24, 371, 24, 771},
        {"minimums overflow the space", -1, -1, 300, 400, 300, 300, 397, 398},
        {"a huge minimum is capped", -1, -1, INT_MAX, 400, 32767, 32767, 32767, 32767},
        {"a negative minimum is none", -1, -1, -50, 400, 197, 198, 397, 398},
    };
    for (const Case& c : cases) {
        SplitterFixture f;
        f.splitter->setPositions(c.firstSize, c.secondSize);
        f.splitter->setMinimumPaneSize(c.minimumPane);
        f.resize(wxSize(300, c.height));
        EXPECT_EQ(f.splitter->available(), c.height - 5) << c.name;
        EXPECT_EQ(f.firstLength(), c.first) << c.name;
        EXPECT_EQ(f.secondLength(), c.second) << c.name;
        EXPECT_EQ(f.second->GetPosition().y, c.first + 5) << c.name;
        EXPECT_EQ(f.splitter->sash()->GetRect(), wxRect(0, c.first, 300, 5)) << c.name;
        EXPECT_EQ(f.first->GetSize().x, 300) << c.name;
        f.resize(wxSize(300, 800));
        EXPECT_EQ(f.firstLength(), c.firstGrown) << c.name;
        EXPECT_EQ(f.secondLength(), c.secondGrown) << c.name;
    }
}

TEST(Splitter, SideBySideAndPaneMinimums)
{
    SplitterFixture f(wxSize(600, 200), 1);
    EXPECT_EQ(f.first->GetRect(), wxRect(0, 0, 297, 200));
    EXPECT_EQ(f.splitter->sash()->GetRect(), wxRect(297, 0, 5, 200));
    EXPECT_EQ(f.second->GetRect(), wxRect(302, 0, 298, 200));

    // A pane's own minimum counts when larger than the splitter's.
    f.second->SetMinSize(wxSize(400, 10));
    f.splitter->Layout();
    EXPECT_EQ(f.secondLength(), 400);
    EXPECT_EQ(f.firstLength(), 195);
    // The splitter's minimum: both pane minimums and the sash along the split, the larger across it.
    f.first->SetMinSize(wxSize(50, 30));
    f.splitter->updateMinimumSize();
    EXPECT_EQ(f.splitter->GetMinSize(), wxSize(455, 30));
}

TEST(Splitter, OnePaneFillsAndMaximizeHidesTheOther)
{
    SplitterFixture f;
    f.splitter->split(f.first, nullptr, 0);
    EXPECT_FALSE(f.splitter->sash()->IsShown());
    EXPECT_EQ(f.first->GetRect(), wxRect(0, 0, 300, 400));

    f.splitter->split(f.first, f.second, 0);
    EXPECT_TRUE(f.splitter->sash()->IsShown());
    f.splitter->maximize(f.second);
    EXPECT_FALSE(f.first->IsShown());
    EXPECT_FALSE(f.splitter->sash()->IsShown());
    EXPECT_EQ(f.second->GetRect(), wxRect(0, 0, 300, 400));
    EXPECT_EQ(f.splitter->firstRect(), wxRect(0, 0, 300, 400));

    auto* stranger = new wxWindow(&f.frame, wxID_ANY);
    f.splitter->maximize(stranger); // not a pane: the second stays alone
    EXPECT_EQ(f.splitter->solo(), f.second);

    f.splitter->restore();
    EXPECT_TRUE(f.first->IsShown());
    EXPECT_TRUE(f.second->IsShown());
    EXPECT_TRUE(f.splitter->sash()->IsShown());
    EXPECT_EQ(f.firstLength(), 197);

    f.splitter->collapse(f.first);
    EXPECT_EQ(f.splitter->solo(), f.second);

    // The same window twice is one pane.
    f.splitter->split(f.first, f.first, 0);
    EXPECT_EQ(f.splitter->second(), nullptr);
    EXPECT_FALSE(f.splitter->sash()->IsShown());
    EXPECT_EQ(f.first->GetRect(), wxRect(0, 0, 300, 400));
}

TEST(Splitter, PanesComeOutOfTheirSizerAndLeaveWhenDestroyed)
{
    wxFrame frame(nullptr, wxID_ANY, "splitter");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* pane = new wxWindow(&frame, wxID_ANY);
    auto* other = new wxWindow(&frame, wxID_ANY);
    sizer->Add(pane);
    frame.SetSizer(sizer);
    auto* splitter = new Splitter(&frame);
    splitter->split(pane, other, 0);
    EXPECT_EQ(pane->GetParent(), splitter);
    EXPECT_EQ(pane->GetContainingSizer(), nullptr);
    splitter->maximize(other);
    other->Destroy();
    EXPECT_EQ(splitter->second(), nullptr);
    EXPECT_EQ(splitter->solo(), nullptr);
    EXPECT_FALSE(splitter->sash()->IsShown());
    splitter->SetSize(200, 200);
    splitter->Layout(); // lays out the remaining pane only
    EXPECT_EQ(pane->GetSize(), wxSize(200, 200));
}

TEST(Splitter, PanesHearOfTheirRectanglesOnceAfterAResize)
{
    // A pane that records the sizing notices the splitter sends after the size event.
    struct SizingLog {
        std::vector<wxRect> rects;
        wxObject* source = nullptr;
    };
    SplitterFixture f(wxSize(300, 400), 1);
    SizingLog firstLog, secondLog;
    auto record = [](wxWindow* pane, SizingLog& log) {
        pane->Bind(wxEVT_SIZING, [&log](wxSizeEvent& event) {
            log.rects.push_back(event.GetRect());
            log.source = event.GetEventObject();
        });
    };
    record(f.first, firstLog);
    record(f.second, secondLog);
    f.resize(wxSize(500, 300));
    f.resize(wxSize(500, 300));
    ASSERT_TRUE(quor::test::pumpUntil([&] { return !secondLog.rects.empty(); }));
    quor::test::pumpFor(std::chrono::milliseconds(20));
    ASSERT_EQ(firstLog.rects.size(), 1u); // both posted passes ran; the second found the same client size
    EXPECT_EQ(firstLog.rects[0], wxRect(0, 0, 247, 300));
    EXPECT_EQ(secondLog.rects[0], wxRect(252, 0, 248, 300));
    EXPECT_EQ(firstLog.source, f.splitter);

    // With a solo pane only that pane hears, with the whole area.
    f.splitter->maximize(f.second);
    f.resize(wxSize(400, 300));
    ASSERT_TRUE(quor::test::pumpUntil([&] { return secondLog.rects.size() == 2; }));
    quor::test::pumpFor(std::chrono::milliseconds(20));
    EXPECT_EQ(secondLog.rects[1], wxRect(0, 0, 400, 300));
    EXPECT_EQ(firstLog.rects.size(), 1u);

    // A splitter destroyed before its posted pass runs is skipped.
    f.resize(wxSize(350, 300));
    delete f.splitter;
    quor::test::pumpFor(std::chrono::milliseconds(30));
}

TEST(Splitter, PositionChangedOnlyWhenThePairChanges)
{
    wxFrame frame(nullptr, wxID_ANY, "splitter");
    auto* splitter = new Splitter(&frame);
    int emitted = 0;
    splitter->positionChanged.connect([&] { ++emitted; });
    splitter->relayout();
    EXPECT_EQ(emitted, 1); // (0, 0) to (-1, -1)
    splitter->setPositions(-1, -1);
    splitter->relayout();
    EXPECT_EQ(emitted, 1);
    splitter->setPositions(120, -1);
    EXPECT_EQ(emitted, 2);
    splitter->setState(L"120,-1");
    EXPECT_EQ(emitted, 2);
    splitter->setState(L"1,3");
    EXPECT_EQ(emitted, 3);
}

TEST(Splitter, StateTextIsReadOrIgnored)
{
    struct Case {
        const wchar_t* text;
        int first, second;
    };
    // Every case starts from 10 and 20.
    const Case cases[] = {
        {L"250,-1", 250, -1},
        {L"-1,100", -1, 100},
        {L" 7 , 9 ", 7, 9},
        {L"0x10,3", 16, 3},
        {L"250", 250, -1},
        {L"250,", 250, -1},
        {L"1,2,3", 1, 2},
        {L"2147483647,0", INT_MAX, 0},
        {L"", 10, 20},
        {L"-1,-1", 10, 20},
        {L",,", 10, 20},
        {L"abc", 10, 20},
        {L"250,x", 10, 20},
        {L"-5,3", 10, 20},
        {L"99999999999,1", 10, 20},
        {L"nan,1", 10, 20},
        {L"1.5,2", 10, 20},
    };
    for (const Case& c : cases) {
        SplitterFixture f;
        f.splitter->setPositions(10, 20);
        f.splitter->setState(c.text);
        EXPECT_EQ(f.splitter->firstSize(), c.first) << quor::String(c.text);
        EXPECT_EQ(f.splitter->secondSize(), c.second) << quor::String(c.text);
        EXPECT_GE(f.firstLength(), 24);
        EXPECT_GE(f.secondLength(), 24);
    }
    SplitterFixture f;
    f.splitter->setPositions(250, -1);
    EXPECT_EQ(f.splitter->state(), L"250,-1");
    f.splitter->setPositions(-30, 7);
    EXPECT_EQ(f.splitter->state(), L"-1,7");
}

TEST(Splitter, StatePersistsThroughTheSettingsProperty)
{
    quor::gui::wx::MemorySettings settings;
    const quor::String key = L"MathEditor/splitter/main";
    {
        SplitterFixture f;
        auto property = f.splitter->stateSetting(key);
        EXPECT_EQ(property->key(), key);
        f.splitter->setPositions(250, -1);
        property->save(settings);
        EXPECT_EQ(settings.valueForKey(key, quor::Variant()).toString(), L"250,-1");
    }
    {
        SplitterFixture f;
        auto property = f.splitter->stateSetting(key);
        property->load(settings);
        EXPECT_EQ(f.firstLength(), 250);

        // Malformed stored text is ignored.
        settings.setValueForKey(key, quor::Variant(quor::String(L"garbage,1")));
        property->load(settings);
        EXPECT_EQ(f.splitter->state(), L"250,-1");

        // Values of the wrong kind: a NaN and an empty value change nothing.
        property->set(quor::Variant(std::nan("")));
        property->set(quor::Variant(quor::String()));
        EXPECT_EQ(f.splitter->state(), L"250,-1");

        // A property that outlives its splitter keeps the last state and applies nothing.
        f.splitter->setPositions(40, 60);
        property->save(settings);
        delete f.splitter;
        property->load(settings);
        property->save(settings);
        EXPECT_EQ(settings.valueForKey(key, quor::Variant()).toString(), L"40,60");
    }
}

TEST(Splitter, SerializeWritesAndReadsTheState)
{
    std::stringstream stream;
    {
        SplitterFixture f;
        f.splitter->setPositions(-1, 120);
        quor::Archive out(static_cast<std::ostream&>(stream), quor::Archive::Saving);
        f.splitter->serialize(out);
    }
    SplitterFixture f;
    quor::Archive in(static_cast<std::istream&>(stream), quor::Archive::Loading);
    f.splitter->serialize(in);
    EXPECT_EQ(f.splitter->firstSize(), -1);
    EXPECT_EQ(f.splitter->secondSize(), 120);
    EXPECT_EQ(f.secondLength(), 120);
}

TEST(Splitter, SashDragClampsAndKeepsTheMode)
{
    // Drags of the sash of a 400-high stacked splitter (available 395, minimum 24): the stored sizes before, the
    // drag distance, the first pane's length after the release and the sizes then stored.
    struct Case {
        const char* name;
        int firstSize, secondSize, delta;
        int first, storedFirst, storedSecond;
    };
    const Case cases[] = {
        {"free split turns proportional", -1, -1, 50, 247, 247, 148},
        {"first fixed stays first fixed", 100, -1, 30, 130, 130, -1},
        {"second fixed stays second fixed", -1, 100, -45, 250, -1, 145},
        {"proportional stays proportional", 1, 1, 10, 207, 207, 188},
        {"beyond the end stops at the second's minimum", -1, -1, 1000, 371, 371, 24},
        {"before the start stops at the first's minimum", -1, -1, -1000, 24, 24, 371},
    };
    for (const Case& c : cases) {
        SplitterFixture f;
        f.frame.Show();
        ASSERT_TRUE(quor::test::pumpUntil([&] { return f.splitter->sash()->IsShownOnScreen(); }));
        f.resize(wxSize(300, 400));
        f.splitter->setPositions(c.firstSize, c.secondSize);
        SplitterSash* sash = f.splitter->sash();
        const int before = f.firstLength();
        int movedCount = 0;
        sash->moved.connect([&](int&) { ++movedCount; });

        sendSashMouse(sash, wxEVT_LEFT_DOWN, wxPoint(10, 2));
        ASSERT_TRUE(sash->HasCapture()) << c.name;
        ASSERT_NE(sash->hint(), nullptr) << c.name;
        sendSashMouse(sash, wxEVT_MOTION, wxPoint(10, 2 + c.delta));
        EXPECT_EQ(movedCount, 1);
        // The hint shows the corrected place; the panes wait for the release.
        EXPECT_EQ(sash->position(), c.first) << c.name;
        EXPECT_EQ(sash->hint()->GetScreenRect(), sash->hintRect()) << c.name;
        EXPECT_EQ(sash->hintRect().y, sash->GetScreenRect().y + c.first - before) << c.name;
        EXPECT_EQ(f.firstLength(), before) << c.name;

        sendSashMouse(sash, wxEVT_LEFT_UP, wxPoint(10, 2 + c.delta));
        EXPECT_FALSE(sash->HasCapture());
        EXPECT_EQ(sash->hint(), nullptr);
        EXPECT_EQ(f.firstLength(), c.first) << c.name;
        EXPECT_EQ(f.splitter->firstSize(), c.storedFirst) << c.name;
        EXPECT_EQ(f.splitter->secondSize(), c.storedSecond) << c.name;
    }
}

TEST(Splitter, LiveUpdateMovesThePanesDuringTheDrag)
{
    SplitterFixture f;
    f.frame.Show();
    ASSERT_TRUE(quor::test::pumpUntil([&] { return f.splitter->sash()->IsShownOnScreen(); }));
    f.resize(wxSize(300, 400));
    f.splitter->setLiveUpdate(true);
    SplitterSash* sash = f.splitter->sash();
    sendSashMouse(sash, wxEVT_LEFT_DOWN, wxPoint(10, 2));
    sendSashMouse(sash, wxEVT_MOTION, wxPoint(10, 32));
    EXPECT_EQ(f.firstLength(), 227);
    sendSashMouse(sash, wxEVT_LEFT_UP, wxPoint(10, 32));
}

TEST(Splitter, LostCaptureEndsTheDragLikeARelease)
{
    SplitterFixture f;
    f.frame.Show();
    ASSERT_TRUE(quor::test::pumpUntil([&] { return f.splitter->sash()->IsShownOnScreen(); }));
    f.resize(wxSize(300, 400));
    SplitterSash* sash = f.splitter->sash();
    int released = 0;
    sash->released.connect([&] { ++released; });
    sendSashMouse(sash, wxEVT_LEFT_DOWN, wxPoint(10, 2));
    sendSashMouse(sash, wxEVT_MOTION, wxPoint(10, 62));
    ASSERT_NE(sash->hint(), nullptr);

    // The toolkit takes the capture back before it tells the window.
    sash->ReleaseMouse();
    wxMouseCaptureLostEvent lost(sash->GetId());
    lost.SetEventObject(sash);
    sash->ProcessWindowEvent(lost);
    EXPECT_EQ(sash->hint(), nullptr);
    EXPECT_EQ(released, 1);
    EXPECT_EQ(f.firstLength(), 257);
    // Later motion without the capture moves nothing.
    sendSashMouse(sash, wxEVT_MOTION, wxPoint(10, 162));
    EXPECT_EQ(f.firstLength(), 257);
}

TEST(Splitter, RealDragThroughTheHint)
{
    quor::test::DisplayInputLock inputTurn;
    SplitterFixture f;
    ASSERT_TRUE(quor::test::showWithPointerOn(f.frame));
    f.resize(wxSize(300, 400));
    SplitterSash* sash = f.splitter->sash();
    const wxPoint start = sash->GetScreenRect().GetLeftTop() + wxPoint(50, 2);
    wxUIActionSimulator input;
    input.MouseMove(start);
    quor::test::pumpFor(std::chrono::milliseconds(30));
    input.MouseDown();
    ASSERT_TRUE(quor::test::pumpUntil([&] { return sash->hint() != nullptr; }));
    input.MouseMove(start + wxPoint(0, 80));
    ASSERT_TRUE(quor::test::pumpUntil([&] { return sash->position() == 277; }));
    EXPECT_TRUE(sash->hint()->IsShown());
    EXPECT_EQ(sash->hint()->GetScreenRect().y, sash->GetScreenRect().y + 80);
    EXPECT_EQ(f.firstLength(), 197);
    input.MouseUp();
    ASSERT_TRUE(quor::test::pumpUntil([&] { return sash->hint() == nullptr; }));
    EXPECT_EQ(f.firstLength(), 277);
    EXPECT_EQ(f.splitter->state(), L"277,118");
}

TEST(SplitterSash, OutlineIsOnePixelInsideAlongTheBar)
{
    for (int theme : {0, 1}) {
        quor::test::ThemeScope scope(theme);
        for (int sideBySide : {0, 1}) {
            SplitterFixture f(wxSize(300, 400), sideBySide);
            SplitterSash* sash = f.splitter->sash();
            const wxSize size = sash->GetClientSize();
            const wxColour background = sash->effectiveBackgroundColour();
            const wxColour outline = quor::builtinColour(wxSYS_COLOUR_BTNSHADOW);
            wxBitmap bitmap(size.x, size.y, 24);
            {
                wxMemoryDC dc(bitmap);
                sash->drawSash(dc);
            }
            EXPECT_EQ(quor::test::pixel(bitmap, 0, 0), background) << theme << sideBySide;
            sash->setDrawOutline(true);
            {
                wxMemoryDC dc(bitmap);
                sash->drawSash(dc);
            }
            // Deflated along the bar: a vertical bar leaves its top row, a horizontal one its left column.
            const wxPoint outside = sideBySide ? wxPoint(2, 0) : wxPoint(0, 2);
            const wxPoint end = sideBySide ? wxPoint(2, 1) : wxPoint(1, 2);
            const wxPoint side = sideBySide ? wxPoint(0, size.y / 2) : wxPoint(size.x / 2, 0);
            const wxPoint middle = sideBySide ? wxPoint(2, size.y / 2) : wxPoint(size.x / 2, 2);
            EXPECT_EQ(quor::test::pixel(bitmap, outside.x, outside.y), background) << theme << sideBySide;
            EXPECT_EQ(quor::test::pixel(bitmap, end.x, end.y), outline) << theme << sideBySide;
            EXPECT_EQ(quor::test::pixel(bitmap, side.x, side.y), outline) << theme << sideBySide;
            EXPECT_EQ(quor::test::pixel(bitmap, middle.x, middle.y), background) << theme << sideBySide;
        }
    }
}

TEST(Splitter, BestSizeAddsThePanesAlongTheSplit)
{
    SplitterFixture f;
    f.first->SetInitialSize(wxSize(40, 60));
    f.second->SetInitialSize(wxSize(10, 30));
    f.splitter->InvalidateBestSize();
    EXPECT_EQ(f.splitter->GetBestSize(), wxSize(40, 95));
    f.splitter->split(f.first, nullptr, 1);
    f.splitter->InvalidateBestSize();
    EXPECT_EQ(f.splitter->GetBestSize(), wxSize(40, 60));
}

} // namespace
