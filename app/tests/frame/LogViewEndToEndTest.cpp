// The first end-to-end run: the main window opens the demo log as from the command line, lays out a trace and a
// Channel List, two rows dragged from the list onto a lane become two traces, and the view's keys, wheel, zoom bar,
// clicks and a right-drag move the view range and the cursor. Closing the window mid-plot joins every thread.
#include "app/frame/AppMainFrame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/uiaction.h>

#include "app/Registrations.h"
#include "app/project/AppProject.h"
#include "core/io/PathText.h"
#include "core/models/ModelSelection.h"
#include "dock/MainDocumentPanel.h"
#include "gui/grid/GridViewport.h"
#include "gui/grid/ModelGrid.h"
#include "gui/wx/ZoomScrollBar2.h"
#include "tools/demolog/DemoLog.h"
#include "tools/testmain/TestSupport.h"
#include "views/layers/ChannelViewModel.h"
#include "views/layers/ChannelsView.h"
#include "views/logview/LogViewImpl.h"
#include "views/logview/LogViewInput.h"
#include "views/logview/LogViewPanel.h"
#include "views/traces/LogLane.h"
#include "views/traces/LogTracePanel.h"

namespace log_view_end_to_end {

using quor::String;

template <class T> T* findChild(wxWindow* root)
{
    if (auto* found = dynamic_cast<T*>(root))
        return found;
    for (wxWindow* child : root->GetChildren())
        if (T* found = findChild<T>(child))
            return found;
    return nullptr;
}

zel::TimeRange timeOf(const zel::RangeVariant& range)
{
    return std::get<zel::TimeRange>(range);
}

class LogViewEndToEnd : public testing::Test {
protected:
    void SetUp() override
    {
        if (!quor::test::haveGui())
            GTEST_SKIP() << "the main window needs a display";
        registerAppClasses();
        // Other tests of this program replace the main window's tool panel factories.
        AppMainFrame::setToolPanelFactory(ToolPanelKind::Channels, &zel::createChannelsViewDocked);
        frame = new AppMainFrame;
        frame->SetSize(20, 20, 1400, 900);
        frame->Show();
        quor::test::pumpFor(std::chrono::milliseconds(50));
        frame->newProject();
        path = quor::test::makeTempFolder("e2e") / "demo.qlo";
        zel::demo::writeDemoLog(path);
    }
    void TearDown() override
    {
        delete frame;
        quor::test::pumpFor(std::chrono::milliseconds(20));
    }
    // Opens the demo log into the fresh project, and waits for the default layout.
    void openDemoLog()
    {
        ASSERT_TRUE(frame->openLogFile(quor::fromOsPath(path.string().c_str())));
        ASSERT_TRUE(quor::test::pumpUntil(
            [&] {
                trace = findChild<zel::LogView>(frame);
                list = findChild<zel::ChannelsView>(frame);
                return trace && list && trace->impl().laneCount() > 0 &&
                       timeOf(trace->impl().currentViewRange()).end > 0;
            },
            std::chrono::milliseconds(15000)));
        quor::test::pumpFor(std::chrono::milliseconds(100));
    }
    wxPoint screenPointOfRow(int row)
    {
        quor::gui::wx::ModelGrid* grid = list->grid();
        const wxRect rect = grid->cellViewRect(row, 0);
        return grid->viewport()->ClientToScreen(wxPoint(rect.x + 20, rect.y + rect.height / 2));
    }
    int rowOf(const String& name)
    {
        const zel::ChannelViewModel& model = list->model();
        for (int r = 0; r < model.rowCount(quor::ModelIndex::root()); ++r)
            if (model.channelIndexForRow(r) >= 0 && model.channelNameForRow(r).name == name)
                return list->grid()->fromSourceIndex(quor::ModelIndex(r, 0)).row();
        return -1;
    }
    void moveTo(wxUIActionSimulator& input, const wxPoint& point)
    {
        input.MouseMove(point);
        quor::test::pumpUntil([&] { return wxGetMousePosition() == point; }, std::chrono::milliseconds(500));
        quor::test::pumpFor(std::chrono::milliseconds(40));
    }
    zel::LogTracePanel* panel() { return trace->impl().tracePanel(); }
    // A point of the first lane's plot, at fraction f of its width, in screen coordinates.
    wxPoint lanePoint(double f)
    {
        zel::LogLane* lane = trace->impl().laneAt(0);
        const wxRect plot = lane->plotRect();
        return panel()->ClientToScreen(wxPoint(plot.x + int(double(plot.width) * f), plot.y + plot.height / 2));
    }

    AppMainFrame* frame = nullptr;
    std::filesystem::path path;
    zel::LogView* trace = nullptr;
    zel::ChannelsView* list = nullptr;
};

TEST_F(LogViewEndToEnd, DemoLogOpensWithATraceAndAChannelListAndDraggedRowsBecomeTraces)
{
    openDemoLog();
    ASSERT_TRUE(trace);
    ASSERT_TRUE(list);
    // The Channel List stands at the right edge of the trace.
    EXPECT_GE(list->GetScreenRect().GetLeft(), trace->GetScreenRect().GetRight() - 2);
    EXPECT_EQ(trace->impl().laneCount(), 3u);
    EXPECT_EQ(timeOf(trace->impl().currentViewRange()), (zel::TimeRange{0, trace->impl().zoomBar()->total()}));

    const int speed = rowOf(L"Speed");
    const int throttle = rowOf(L"Throttle");
    ASSERT_GE(speed, 0);
    ASSERT_GE(throttle, 0);
    wxUIActionSimulator input;
    // Both rows selected as a click and a Ctrl+click leave them; the press on one of them drags both.
    quor::ModelSelection selection;
    for (int row : {speed, throttle})
        selection.append(quor::ModelIndex(list->grid()->toSourceIndex(quor::ModelIndex(row, 0)).row(), -1));
    list->grid()->setSourceSelection(selection);
    moveTo(input, screenPointOfRow(throttle));
    const wxPoint start = screenPointOfRow(throttle);
    input.MouseDown();
    quor::test::pumpFor(std::chrono::milliseconds(30));
    for (int step = 1; step <= 4; ++step) {
        input.MouseMove(start + wxPoint(-6 * step, 0));
        quor::test::pumpFor(std::chrono::milliseconds(80));
    }
    moveTo(input, lanePoint(0.5));
    moveTo(input, lanePoint(0.5) + wxPoint(4, 0));
    input.MouseUp();
    ASSERT_TRUE(quor::test::pumpUntil([&] { return trace->impl().laneAt(0)->traceCount() == 2; }));
    EXPECT_TRUE(trace->impl().laneAt(0)->hasChannelName(L"Speed"));
    EXPECT_TRUE(trace->impl().laneAt(0)->hasChannelName(L"Throttle"));
    ASSERT_TRUE(quor::test::pumpUntil([&] { return panel()->allPlotsDone(); }, std::chrono::milliseconds(15000)));

    // The picture, for a look.
    wxBitmap bitmap(trace->GetClientSize());
    {
        wxMemoryDC dc(bitmap);
        panel()->render(dc);
    }
    std::filesystem::create_directories("/work/shots");
    bitmap.ConvertToImage().SaveFile("/work/shots/core22-trace-panel.png", wxBITMAP_TYPE_PNG);
    // The whole window as the screen shows it.
    frame->Raise();
    quor::test::pumpFor(std::chrono::milliseconds(200));
    const wxRect area = frame->GetScreenRect();
    wxBitmap screen(area.GetSize());
    {
        wxMemoryDC dc(screen);
        wxScreenDC source;
        dc.Blit(0, 0, area.width, area.height, &source, area.x, area.y);
    }
    screen.ConvertToImage().SaveFile("/work/shots/core22-main-frame.png", wxBITMAP_TYPE_PNG);
}

TEST_F(LogViewEndToEnd, KeysWheelZoomBarClicksAndARightDragMoveTheViewAndTheCursor)
{
    openDemoLog();
    ASSERT_TRUE(trace);
    zel::LogViewImpl& view = trace->impl();
    const zel::TimeRange all = timeOf(view.fullRange());
    wxUIActionSimulator input;

    // A click in a lane moves the cursor to the value under it.
    moveTo(input, lanePoint(0.25));
    input.MouseClick();
    ASSERT_TRUE(quor::test::pumpUntil([&] { return view.cursor().time > 0; }));
    const zel::TimeRange shown = timeOf(view.currentViewRange());
    const double expected = double(shown.start) + 0.25 * double(shown.end - shown.start);
    EXPECT_NEAR(double(view.cursor().time), expected, double(shown.end - shown.start) / view.rulerWidth() * 2);
    const int64_t cursor = view.cursor().time;

    // "+": one zoom-key step about the cursor (factor e^-(0.2 × 0.125)).
    input.Char('+');
    ASSERT_TRUE(quor::test::pumpUntil([&] { return timeOf(view.currentViewRange()) != all; }));
    zel::TimeRange now = timeOf(view.currentViewRange());
    EXPECT_NEAR(double(now.end - now.start), double(all.end - all.start) * std::exp(-0.025), 1e3);

    // The wheel: one notch forward zooms in by e^-0.125.
    const zel::TimeRange before = now;
    wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
    wheel.m_wheelRotation = 120;
    wheel.m_wheelDelta = 120;
    panel()->ProcessWindowEvent(wheel);
    now = timeOf(view.currentViewRange());
    EXPECT_NEAR(double(now.end - now.start), double(before.end - before.start) * std::exp(-0.125), 1e3);
    EXPECT_EQ(view.cursor().time, cursor);

    // Ctrl+Right scrolls by one pixel of the ruler.
    const zel::TimeRange panned = now;
    input.KeyDown(WXK_RIGHT, wxMOD_CONTROL);
    input.KeyUp(WXK_RIGHT, wxMOD_CONTROL);
    ASSERT_TRUE(quor::test::pumpUntil([&] { return timeOf(view.currentViewRange()) != panned; }));
    now = timeOf(view.currentViewRange());
    const double pixel = double(panned.end - panned.start) / double(view.rulerWidth());
    EXPECT_NEAR(double(now.start - panned.start), pixel, 2.0);
    EXPECT_EQ(now.end - now.start, panned.end - panned.start);

    // The zoom bar's position sets the range.
    view.zoomBar()->setValuesAndNotify(10'000'000'000, 20'000'000'000, view.zoomBar()->total());
    EXPECT_EQ(timeOf(view.currentViewRange()), (zel::TimeRange{10'000'000'000, 30'000'000'000}));

    // A right-drag pans: 100 pixels to the left shows what lay 100 pixels to the right; no context menu.
    const zel::TimeRange dragged = timeOf(view.currentViewRange());
    const wxPoint from = lanePoint(0.5);
    moveTo(input, from);
    input.MouseDown(wxMOUSE_BTN_RIGHT);
    quor::test::pumpFor(std::chrono::milliseconds(30));
    for (int step = 1; step <= 10; ++step) {
        input.MouseMove(from - wxPoint(10 * step, 0));
        quor::test::pumpFor(std::chrono::milliseconds(30));
    }
    input.MouseUp(wxMOUSE_BTN_RIGHT);
    quor::test::pumpFor(std::chrono::milliseconds(80));
    now = timeOf(view.currentViewRange());
    EXPECT_NEAR(double(now.start - dragged.start), 100.0 * double(dragged.end - dragged.start) / view.rulerWidth(),
                3.0 * double(dragged.end - dragged.start) / view.rulerWidth());
    EXPECT_FALSE(view.input()->holdsContextMenu());

    // "Zoom to All" as the main window dispatches it to the focused view.
    EXPECT_TRUE(trace->onZoomToAllAction(false));
    EXPECT_EQ(timeOf(view.currentViewRange()), all);
}

TEST_F(LogViewEndToEnd, ClosingTheWindowMidPlotJoinsEveryThread)
{
    openDemoLog();
    ASSERT_TRUE(trace);
    for (const wchar_t* name : {L"Speed", L"Engine Speed", L"GPS Speed", L"Oil Temp"})
        trace->impl().laneAt(0)->addChannel(name);
    trace->impl().redraw();
    // No wait for the plots: the window, its views, their loaders and the project go now.
    delete frame;
    frame = nullptr;
    quor::test::pumpFor(std::chrono::milliseconds(50));
}

} // namespace log_view_end_to_end
