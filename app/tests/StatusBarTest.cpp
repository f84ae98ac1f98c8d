#include "app/StatusBar.h"

#include "app/project/AppProject.h"
#include "views/layers/Layers.h"
#include "views/tests/layers/LayersTestLogs.h"

#include "gui/tests/support/ThemeScope.h"
#include "gui/wx/Label.h"
#include "tools/testmain/TestSupport.h"
#include "units/colour/SmartColour.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/image.h>
#include <wx/renderer.h>
#include <wx/settings.h>
#include <wx/toplevel.h>

using quor::String;

namespace {

std::string barText(const String& text)
{
    return std::string(text.ToUTF8());
}

// A frame with the status bar, shown at a fixed size.
struct StatusBarFrame {
    // Frames of successive cases stand apart: a destroyed frame leaves the screen only later.
    explicit StatusBarFrame(int top)
    {
        frame = new wxFrame(nullptr, wxID_ANY, L"status", wxPoint(20, top), wxSize(1200, 200));
        bar = new StatusBar(frame);
        frame->SetStatusBar(bar);
        frame->Show();
        quor::test::pumpUntil([this] { return frame->IsShownOnScreen(); });
    }
    ~StatusBarFrame()
    {
        frame->Destroy();
        quor::test::pumpUntil([this] { return !wxTopLevelWindows.Find(frame); });
    }

    wxFrame* frame;
    StatusBar* bar;
};

} // namespace

TEST(StatusBar, TextFormats)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct DistanceCase {
        double distance;
        const char* delta;
        const char* plain;
    };
    const DistanceCase distances[] = {
        {5.0, "ΔD 5.00 [km]", "5.0 [km]"},     {9.0, "ΔD 9.00 [km]", "9.0 [km]"},
        {9.01, "ΔD 9.0 [km]", "9.0 [km]"},     {50.0, "ΔD 50.0 [km]", "50.0 [km]"},
        {99.0, "ΔD 99.0 [km]", "99.0 [km]"},   {500.0, "ΔD 500 [km]", "500.0 [km]"},
        {-3.25, "ΔD -3.25 [km]", "-3.2 [km]"}, {12.345, "ΔD 12.3 [km]", "12.3 [km]"},
    };
    for (const DistanceCase& c : distances) {
        EXPECT_EQ(barText(StatusBar::formatDeltaDistance(c.distance, L"km")), c.delta) << c.distance;
        EXPECT_EQ(barText(StatusBar::formatDistance(c.distance, L"km")), c.plain) << c.distance;
    }
    // A distance that is not a number takes the finest form: it is no more than 9.
    const String notANumber = StatusBar::formatDeltaDistance(nan, L"m");
    EXPECT_TRUE(notANumber.StartsWith(L"ΔD ") && notANumber.EndsWith(L"nan [m]")) << barText(notANumber);

    EXPECT_EQ(barText(StatusBar::formatCursorTime(0)), "0:00:00.000");
    EXPECT_EQ(barText(StatusBar::formatCursorTime(61234567891)), "0:01:01.234567891");
    // The duration is cut to whole milliseconds toward zero, then written with automatic decimals.
    EXPECT_EQ(barText(StatusBar::formatDeltaTime(61234567891)), "ΔT 0:01:01.234");
    EXPECT_EQ(barText(StatusBar::formatDeltaTime(-1999999)), "ΔT -0:00:00.001");
    EXPECT_EQ(barText(StatusBar::formatDeltaTime(999999)), "ΔT 0:00:00.000");
    EXPECT_EQ(barText(StatusBar::modeText(true)), "Quick Mode");
    EXPECT_EQ(barText(StatusBar::modeText(false)), "Project Mode");
}

TEST(StatusBar, CursorPanesFollowPlotModeSelectionAndUnit)
{
    StatusBar::CursorState state;
    state.cursorTime = 5123456789;
    state.cursorDistance = 0.04999;
    state.viewTimeStart = 1000000000;
    state.viewTimeEnd = 3500000000;
    state.viewDistanceStart = 100.0;
    state.viewDistanceEnd = 150.0;

    // Time plot mode: the cursor time keeps its nanoseconds, the distance is rounded to 3 decimals first.
    auto texts = StatusBar::cursorPaneTexts(state);
    EXPECT_EQ(barText(texts[StatusBar::CursorTime]), "0:00:05.123456789");
    EXPECT_EQ(barText(texts[StatusBar::CursorDistance]), "0.1 [m]");
    // The selection is empty: the deltas show the view.
    EXPECT_EQ(barText(texts[StatusBar::DeltaTime]), "ΔT 0:00:02.500");
    EXPECT_EQ(barText(texts[StatusBar::DeltaDistance]), "ΔD 50.0 [m]");
    EXPECT_EQ(barText(texts[StatusBar::Mode]), "Project Mode");
    EXPECT_TRUE(texts[StatusBar::Text].empty());

    // Distance plot mode: whole milliseconds, the distance as it is; a selection, a unit with scale and offset.
    state.plotMode = 1;
    state.unit = L"ft";
    state.distanceScale = 2.0;
    state.distanceOffset = 1.0;
    state.selectionTimeStart = 2000000000;
    state.selectionTimeEnd = 2000500000;
    state.selectionDistanceStart = 10.0;
    state.selectionDistanceEnd = 12.0;
    state.quickMode = true;
    texts = StatusBar::cursorPaneTexts(state);
    EXPECT_EQ(barText(texts[StatusBar::CursorTime]), "0:00:05.123");
    EXPECT_EQ(barText(texts[StatusBar::CursorDistance]), "1.1 [ft]");
    EXPECT_EQ(barText(texts[StatusBar::DeltaTime]), "ΔT 0:00:00.000");
    EXPECT_EQ(barText(texts[StatusBar::DeltaDistance]), "ΔD 5.00 [ft]");
    EXPECT_EQ(barText(texts[StatusBar::Mode]), "Quick Mode");
}

TEST(StatusBar, PanesGaugeStatusTextAndBackground)
{
    if (!quor::test::haveGui())
        GTEST_SKIP();
    for (int theme : {0, 1}) {
        quor::test::ThemeScope scope(theme);
        StatusBarFrame window(20 + 300 * theme);
        StatusBar& bar = *window.bar;
        EXPECT_EQ(bar.GetName(), L"statusBar");
        ASSERT_EQ(bar.GetFieldsCount(), StatusBar::kPaneCount);
        EXPECT_EQ(bar.GetStatusWidth(StatusBar::Text), -1);
        EXPECT_EQ(bar.GetStatusWidth(StatusBar::Tasks), 30);
        EXPECT_EQ(bar.GetStatusWidth(StatusBar::Gauge), bar.GetStatusWidth(StatusBar::DeltaTime));
        EXPECT_EQ(barText(bar.paneLabel(StatusBar::Mode)->GetLabel()), "Project Mode");

        // Each control sits in its field, 3 px in from the left and 1 px down.
        for (int pane : {StatusBar::Text, StatusBar::DeltaTime, StatusBar::Mode}) {
            wxRect field;
            ASSERT_TRUE(bar.GetFieldRect(pane, field));
            EXPECT_EQ(bar.paneLabel(pane)->GetPosition(), wxPoint(field.x + 3, field.y + 1)) << pane;
        }

        // The status text shows through the pane's label.
        bar.SetStatusText(L"Loading...", 0);
        EXPECT_EQ(barText(bar.paneLabel(StatusBar::Text)->GetLabel()), "Loading...");
        wxWindow* top = wxTheApp->GetTopWindow();
        wxTheApp->SetTopWindow(window.frame);
        setMainStatusText(L"X = 1, Y = 2");
        wxTheApp->SetTopWindow(top);
        EXPECT_EQ(barText(bar.paneLabel(StatusBar::Text)->GetLabel()), "X = 1, Y = 2");

        EXPECT_FALSE(bar.gauge()->IsShown());
        bar.setProgress(0.5);
        EXPECT_TRUE(bar.gauge()->IsShown());
        EXPECT_EQ(bar.gauge()->GetValue(), 50);
        bar.setProgress(0.999);
        EXPECT_EQ(bar.gauge()->GetValue(), 99);
        for (double hidden : {1.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
            bar.setProgress(0.25);
            bar.setProgress(hidden);
            EXPECT_FALSE(bar.gauge()->IsShown()) << hidden;
        }
        bar.setProgress(0.0);
        EXPECT_TRUE(bar.gauge()->IsShown());
        bar.hideProgress();
        EXPECT_FALSE(bar.gauge()->IsShown());

        // The bar fills itself with its background colour, the button face in the dark theme.
        const wxSize size = bar.GetClientSize();
        wxBitmap bitmap(size.x, size.y, 24);
        {
            wxMemoryDC dc(bitmap);
            bar.draw(dc);
        }
        const wxImage image = bitmap.ConvertToImage();
        const wxColour painted(image.GetRed(5, 5), image.GetGreen(5, 5), image.GetBlue(5, 5));
        EXPECT_EQ(painted, bar.GetBackgroundColour()) << theme;
        if (theme == 1)
            EXPECT_EQ(bar.GetBackgroundColour(), quor::builtinColour(wxSYS_COLOUR_BTNFACE));

        // TELVIO_SHOTS names a folder for pictures of the bar to look at.
        if (const char* shots = std::getenv("TELVIO_SHOTS")) {
            StatusBar::CursorState state;
            state.cursorTime = 83456789000;
            state.cursorDistance = 1234.5;
            state.selectionTimeEnd = 12345000000;
            state.selectionDistanceEnd = 250.25;
            state.unit = L"m";
            bar.showCursorState(state);
            bar.SetStatusText(L"X = 12.5, Y = 3.25", 0);
            bar.setProgress(0.4);
            // The picture is made by the draw routines of the bar and its labels, and the toolkit's gauge drawing.
            wxBitmap shot(size.x, size.y, 24);
            wxMemoryDC target(shot);
            bar.draw(target);
            for (int pane : {StatusBar::Text, StatusBar::DeltaTime, StatusBar::DeltaDistance, StatusBar::CursorTime,
                             StatusBar::CursorDistance, StatusBar::Mode}) {
                quor::gui::wx::Label* label = bar.paneLabel(pane);
                target.SetDeviceOrigin(label->GetPosition().x, label->GetPosition().y);
                target.SetFont(label->GetFont());
                target.SetTextForeground(label->GetForegroundColour());
                label->draw(target);
            }
            target.SetDeviceOrigin(0, 0);
            wxRendererNative::Get().DrawGauge(&bar, target, bar.gauge()->GetRect(), bar.gauge()->GetValue(),
                                              bar.gauge()->GetRange());
            target.SelectObject(wxNullBitmap);
            shot.ConvertToImage().SaveFile(std::string(shots) + "/a2-statusbar-" + (theme ? "dark" : "light") + ".png",
                                           wxBITMAP_TYPE_PNG);
        }
    }
}

TEST(StatusBar, FollowsTheProjectsCursorSelectionAndViewUntilUnbound)
{
    if (!quor::test::haveGui())
        GTEST_SKIP() << "the status bar and the logs need the display";
    StatusBarFrame window(300);
    StatusBar& bar = *window.bar;
    const auto pane = [&bar](int index) { return barText(bar.paneLabel(index)->GetLabel()); };

    // A 10-second log without laps: the distance channel runs 0.5 m per 10 ms record.
    const std::filesystem::path folder = quor::test::makeTempFolder("statusbar");
    auto project = std::make_unique<AppProject>();
    bar.setProject(project.get());
    EXPECT_EQ(bar.project(), project.get());
    ASSERT_TRUE(project->openLogFile(zel::test::layers::writeLapLog(folder / "run.qlo", false)));
    ASSERT_TRUE(quor::test::pumpUntil([&] { return project->mainLayerLogFile() != nullptr; }));

    // The cursor data of the main layer's log refreshes the cursor panes.
    project->setCursor(zel::LogCursor{true, zel::kTimeValid, 3'250'000'000, 0});
    ASSERT_TRUE(quor::test::pumpUntil([&] { return pane(StatusBar::CursorTime) == "0:00:03.250"; }))
        << pane(StatusBar::CursorTime);
    EXPECT_EQ(pane(StatusBar::CursorDistance), "162.5 [m]");
    EXPECT_EQ(pane(StatusBar::Mode), "Project Mode");

    // A selection: its length in time at once, in distance once converted.
    project->setSelectionTime({1'000'000'000, 3'000'000'000});
    EXPECT_EQ(pane(StatusBar::DeltaTime), "ΔT 0:00:02.000");
    ASSERT_TRUE(quor::test::pumpUntil([&] { return pane(StatusBar::DeltaDistance) == "ΔD 100 [m]"; }))
        << pane(StatusBar::DeltaDistance);
    // TELVIO_SHOTS names a folder for a picture of the bar bound to the project.
    if (const char* shots = std::getenv("TELVIO_SHOTS")) {
        const wxSize size = bar.GetClientSize();
        wxBitmap shot(size.x, size.y, 24);
        wxMemoryDC target(shot);
        bar.draw(target);
        for (int index = StatusBar::Text; index <= StatusBar::Mode; ++index) {
            quor::gui::wx::Label* label = bar.paneLabel(index);
            if (!label)
                continue;
            target.SetDeviceOrigin(label->GetPosition().x, label->GetPosition().y);
            target.SetFont(label->GetFont());
            target.SetTextForeground(label->GetForegroundColour());
            label->draw(target);
        }
        target.SelectObject(wxNullBitmap);
        shot.ConvertToImage().SaveFile(std::string(shots) + "/p20-statusbar-project.png", wxBITMAP_TYPE_PNG);
    }

    // An empty selection shows the view's extent; the view-changed signal refreshes as well.
    project->setSelectionTime({0, 0});
    project->setViewTime({0, 4'000'000'000});
    project->viewChanged.emit();
    EXPECT_EQ(pane(StatusBar::DeltaTime), "ΔT 0:00:04.000");

    // Unbound: the panes keep their last texts.
    bar.setProject(nullptr);
    project->setViewTime({0, 6'000'000'000});
    project->viewChanged.emit();
    EXPECT_EQ(pane(StatusBar::DeltaTime), "ΔT 0:00:04.000");
    bar.updateCursorPanes();
    EXPECT_EQ(pane(StatusBar::DeltaTime), "ΔT 0:00:04.000");

    // Bound to another project, the old one no longer reaches the bar; a deleted project leaves it unbound.
    auto other = std::make_unique<AppProject>();
    bar.setProject(project.get());
    bar.setProject(other.get());
    other->viewChanged.emit();
    EXPECT_EQ(pane(StatusBar::DeltaTime), "ΔT 0:00:00.000") << "the other project's empty view";
    project->setViewTime({0, 8'000'000'000});
    project->viewChanged.emit();
    EXPECT_EQ(pane(StatusBar::DeltaTime), "ΔT 0:00:00.000");
    other.reset();
    EXPECT_EQ(bar.project(), nullptr);
    project.reset();
}
