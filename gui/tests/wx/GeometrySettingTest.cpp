#include "gui/wx/GeometrySetting.h"

#include "core/props/SettingsProperty.h"
#include "core/tests/support/CapturedLog.h"
#include "gui/wx/GeometryHost.h"
#include "gui/wx/MemorySettings.h"
#include "gui/wx/SettingsProperties.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/panel.h>

using namespace quor::gui::wx;

namespace {

// Displays and window states kept in tables: display 0 at 96 DPI, display 1 at 144 DPI to its right.
class FakeGeometryHost : public IGeometryHost {
public:
    struct Display {
        wxRect area;
        int dpiPercent;
    };
    struct State {
        wxRect rect;
        bool iconised = false;
        bool maximised = false;
        bool hasNormal = false;
        wxRect normal;
    };

    FakeGeometryHost() { setGeometryHost(this); }
    ~FakeGeometryHost() override { setGeometryHost(nullptr); }

    int displayCount() const override { return static_cast<int>(displays.size()); }
    int displayOf(const wxWindow& window) const override
    {
        const wxPoint centre = rect(window).GetPosition() + wxPoint(rect(window).width / 2, rect(window).height / 2);
        for (size_t i = 0; i < displays.size(); ++i)
            if (displays[i].area.Contains(centre))
                return static_cast<int>(i);
        return -1;
    }
    wxRect clientArea(int display) const override
    {
        return display >= 0 && display < displayCount() ? displays[display].area : wxRect();
    }
    int dpiPercent(const wxWindow& window) const override
    {
        const int display = displayOf(window);
        return display >= 0 ? displays[display].dpiPercent : 100;
    }
    bool isIconised(const wxWindow& window) const override { return state(window).iconised; }
    bool isMaximised(const wxWindow& window) const override { return state(window).maximised; }
    wxRect rect(const wxWindow& window) const override { return state(window).rect; }
    bool normalRect(const wxWindow& window, wxRect& rect) const override
    {
        rect = state(window).normal;
        return state(window).hasNormal;
    }
    void setRect(wxWindow& window, const wxRect& rect) override
    {
        states[&window].rect = rect;
        moves.push_back(rect);
    }
    void maximise(wxWindow& window) override { states[&window].maximised = true; }

    const State& state(const wxWindow& window) const
    {
        static const State none;
        const auto it = states.find(&window);
        return it == states.end() ? none : it->second;
    }

    std::vector<Display> displays{{wxRect(0, 0, 1600, 1000), 100}, {wxRect(1600, 0, 1920, 1080), 150}};
    std::map<const wxWindow*, State> states;
    std::vector<wxRect> moves;
};

TEST(GeometrySetting, SaveWritesNineFieldsWithTheRestoredRectangleOfMaximisedWindows)
{
    FakeGeometryHost host;
    wxFrame frame(nullptr, wxID_ANY, "frame");
    wxDialog dialog(&frame, wxID_ANY, "dialog");
    wxPanel child(&frame);
    struct Case {
        const char* what;
        wxWindow* window;
        FakeGeometryHost::State state;
        const wchar_t* text;
    } const cases[] = {
        {"normal",
         &frame,
         {wxRect(100, 120, 300, 200), false, false, false, wxRect()},
         L"100,120,300,200,0,0,0,-1,100"},
        {"on the second display",
         &frame,
         {wxRect(1700, 10, 300, 200), false, false, false, wxRect()},
         L"1700,10,300,200,1,0,0,-1,150"},
        {"maximised",
         &frame,
         {wxRect(0, 0, 1600, 1000), false, true, true, wxRect(50, 60, 400, 300)},
         L"50,60,400,300,0,0,1,-1,100"},
        {"iconised, normal rectangle unknown",
         &frame,
         {wxRect(5, 5, 10, 10), true, false, false, wxRect()},
         L"0,0,-1,-1,0,1,0,-1,100"},
        {"dialog with its parent",
         &dialog,
         {wxRect(200, 200, 100, 80), false, false, false, wxRect()},
         L"200,200,100,80,0,0,0,0,100"},
        {"child window is never maximised",
         &child,
         {wxRect(3, 4, 50, 60), true, true, false, wxRect()},
         L"3,4,50,60,0,0,0,0,100"},
    };
    host.states[&frame].rect = wxRect(100, 100, 800, 600);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FakeGeometryHost::State frameState = host.states[&frame];
        host.states[c.window] = c.state;
        EXPECT_EQ(SaveGeometry(c.window), c.text);
        if (c.window != &frame)
            host.states[&frame] = frameState;
    }
    EXPECT_EQ(SaveGeometry(nullptr), L"");
}

TEST(GeometrySetting, RestoreTable)
{
    struct Case {
        const char* what;
        const wchar_t* text;
        wxRect before;
        wxRect after;
        bool maximised;
        bool logs;
    } const cases[] = {
        {"same display", L"100,120,300,200,0,0,0,-1,100", wxRect(0, 0, 10, 10), wxRect(100, 120, 300, 200), false,
         false},
        {"saved at 96 DPI on a 144 DPI display", L"1700,100,300,200,1,0,0,-1,100", wxRect(0, 0, 10, 10),
         wxRect(1700, 100, 450, 300), false, false},
        {"saved at 144 DPI on a 96 DPI display", L"100,100,450,300,0,0,0,-1,150", wxRect(0, 0, 10, 10),
         wxRect(100, 100, 300, 200), false, false},
        {"no DPI field: no rescaling", L"1700,100,300,200,1,0,0,-1", wxRect(0, 0, 10, 10), wxRect(1700, 100, 300, 200),
         false, false},
        {"display 2 is gone: the window's own display, moved to its corner", L"100,100,300,200,2,0,0,-1,150",
         wxRect(1700, 50, 10, 10), wxRect(1600, 0, 300, 200), false, false},
        {"display gone, rectangle fits the window's display", L"1650,10,300,200,5,0,0,-1,150", wxRect(1700, 50, 10, 10),
         wxRect(1650, 10, 300, 200), false, false},
        {"negative display index", L"100,100,300,200,-1,0,0,-1,100", wxRect(10, 10, 10, 10), wxRect(100, 100, 300, 200),
         false, false},
        {"maximised: restored rectangle, then maximised", L"50,60,400,300,0,0,1,-1,100", wxRect(0, 0, 10, 10),
         wxRect(50, 60, 400, 300), true, false},
        {"iconised field is not applied", L"50,60,400,300,0,1,0,-1,100", wxRect(0, 0, 10, 10), wxRect(50, 60, 400, 300),
         false, false},
        {"too large for the display: moved to its corner", L"900,800,1000,500,0,0,0,-1,100", wxRect(0, 0, 10, 10),
         wxRect(0, 0, 1000, 500), false, false},
        {"only x and y: nothing changes", L"10,20", wxRect(7, 8, 9, 10), wxRect(7, 8, 9, 10), false, false},
        {"negative width: nothing changes", L"10,20,-5,100,0,0,0,-1,100", wxRect(7, 8, 9, 10), wxRect(7, 8, 9, 10),
         false, false},
        {"letters read as 0", L"abc,20,300,200,0,0,0,-1,100", wxRect(0, 0, 10, 10), wxRect(0, 20, 300, 200), false,
         true},
        {"digits before letters count", L"12abc,20,300,200,0,0,0,-1,100", wxRect(0, 0, 10, 10),
         wxRect(12, 20, 300, 200), false, false},
        {"huge size is clamped", L"0,0,99999999,200,0,0,0,-1,100", wxRect(0, 0, 10, 10), wxRect(0, 0, 32767, 200),
         false, true},
        {"absurd DPI: no rescaling", L"1700,100,300,200,1,0,0,-1,-7", wxRect(0, 0, 10, 10), wxRect(1700, 100, 300, 200),
         false, true},
        {"empty fields keep their defaults", L",,,,,,,,", wxRect(0, 0, 10, 10), wxRect(0, 0, 10, 10), false, true},
        {"an empty height keeps its default", L"1,2,300,,0,0,0,-1,100", wxRect(0, 0, 10, 10), wxRect(0, 0, 10, 10),
         false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeGeometryHost host;
        quor::test::CapturedLog log;
        wxFrame frame(nullptr, wxID_ANY, "frame");
        host.states[&frame].rect = c.before;
        EXPECT_TRUE(RestoreGeometry(&frame, c.text));
        EXPECT_EQ(host.rect(frame), c.after);
        EXPECT_EQ(host.isMaximised(frame), c.maximised);
        EXPECT_EQ(log.lines().size(), c.logs ? 1u : 0u);
    }
}

TEST(GeometrySetting, EmptyTextChangesNothingAndNonTopLevelWindowsKeepTheirPlace)
{
    FakeGeometryHost host;
    wxFrame frame(nullptr, wxID_ANY, "frame");
    wxPanel child(&frame);
    host.states[&frame].rect = wxRect(1, 2, 3, 4);
    host.states[&child].rect = wxRect(5, 6, 7, 8);
    EXPECT_FALSE(RestoreGeometry(&frame, L""));
    EXPECT_TRUE(RestoreGeometry(&child, L"100,120,300,200,0,0,0,0,100"));
    EXPECT_EQ(host.rect(frame), wxRect(1, 2, 3, 4));
    EXPECT_EQ(host.rect(child), wxRect(5, 6, 7, 8));
    EXPECT_TRUE(host.moves.empty());
}

TEST(GeometrySetting, DialogCentredOnItsParentFollowsTheParentToAnotherDisplay)
{
    FakeGeometryHost host;
    wxFrame frame(nullptr, wxID_ANY, "frame");
    wxDialog dialog(&frame, wxID_ANY, "dialog");
    // Saved on display 0 with the parent there; the parent now lives on display 1 and the dialog was centred on it.
    const wxRect parent(1700, 100, 800, 600);
    host.states[&frame].rect = parent;
    host.states[&dialog].rect = wxRect(1700 + (800 - 200) / 2, 100 + (600 - 100) / 2, 200, 100);
    EXPECT_TRUE(RestoreGeometry(&dialog, L"300,250,200,100,0,0,0,0,100"));
    // Rescaled to the 150 % display and centred on the parent again.
    EXPECT_EQ(host.rect(dialog), wxRect(1700 + (800 - 300) / 2, 100 + (600 - 150) / 2, 300, 150));
}

TEST(GeometrySetting, SettingsPropertyRoundTripsThroughAStore)
{
    FakeGeometryHost host;
    quor::gui::wx::MemorySettings store;
    wxFrame frame(nullptr, wxID_ANY, "frame");
    host.states[&frame].rect = wxRect(100, 120, 300, 200);
    quor::SettingsProperties properties;
    properties.add(GeometrySetting(L"TestFrame/geometry", &frame));
    properties.save(store);
    EXPECT_EQ(store.valueForKey(L"TestFrame/geometry", quor::Variant()).toString(), L"100,120,300,200,0,0,0,-1,100");

    host.states[&frame].rect = wxRect(0, 0, 10, 10);
    properties.load(store);
    EXPECT_EQ(host.rect(frame), wxRect(100, 120, 300, 200));
}

} // namespace
