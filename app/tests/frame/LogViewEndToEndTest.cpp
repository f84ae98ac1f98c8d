// The first end-to-end run: the main window opens the demo log as from the command line, lays out a trace and a
// Channel List, two rows dragged from the list onto a lane become two traces drawn where the generated signals put
// them, and the view's keys (typed through the main window), wheel, zoom bar, ruler, clicks and a right-drag move the
// view range and the cursor, whose values the Channel List shows. Closing the window mid-plot joins every thread.
#include "app/frame/AppMainFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <vector>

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
#include "views/logview/Ruler.h"
#include "views/logview/TraceLayerData.h"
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

// The demo log's generated signals (tools/demolog), as functions of the time in seconds.
double demoLapPhase(double t)
{
    return std::fmod(t, 30.0) / 30.0;
}

double demoSpeed(double t)
{
    return 125.0 + 75.0 * std::sin(2 * std::numbers::pi * 3 * demoLapPhase(t)) - 2.0 * std::floor(t / 30.0);
}

double demoThrottle(double t)
{
    return std::clamp(50.0 + 60.0 * std::cos(2 * std::numbers::pi * 3 * demoLapPhase(t) - 0.3), 0.0, 100.0);
}

// How far a pixel lies from the background towards a colour: 1 on the colour, 0 on the background, and below 0.5
// for anything that is not a blend of the two.
double towards(const unsigned char* pixel, const quor::Rgba8& colour, const wxColour& background)
{
    const double d[3] = {double(colour.red) - background.Red(), double(colour.green) - background.Green(),
                         double(colour.blue) - background.Blue()};
    const double p[3] = {double(pixel[0]) - background.Red(), double(pixel[1]) - background.Green(),
                         double(pixel[2]) - background.Blue()};
    const double norm = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    if (norm <= 0)
        return 0;
    const double a = (p[0] * d[0] + p[1] * d[1] + p[2] * d[2]) / norm;
    double off = 0;
    for (int k = 0; k < 3; ++k)
        off = std::max(off, std::abs(p[k] - a * d[k]));
    return off > 40 ? 0 : a;
}

// One trace of a lane as the painted picture must show it: the rows its generated signal covers in each column.
struct ExpectedTrace {
    ExpectedTrace(const wchar_t* channel, double (*generated)(double)) : name(channel), signal(generated) {}
    const wchar_t* name;
    double (*signal)(double);
    zel::LogTrace* trace = nullptr;
    quor::Rgba8 colour{};
    std::vector<int> low, high; // plot rows, per column
};

// Fills the expected rows of each trace over the view range at the lane's plot size: the smallest and largest value
// of the signal's samples (100 per second) in the column's time span, and the one held from before it.
void expectRows(zel::LogLane& lane, const zel::TimeRange& view, std::vector<ExpectedTrace>& traces)
{
    const wxRect plot = lane.plotRect();
    const double h = plot.height - 1;
    for (ExpectedTrace& expected : traces) {
        expected.low.assign(size_t(plot.width), 0);
        expected.high.assign(size_t(plot.width), 0);
        double lo = 0, hi = 1;
        lane.traceRange(*expected.trace, lo, hi);
        expected.colour = expected.trace->colour(size_t(lane.traceIndex(expected.trace)), 0);
        for (int x = 0; x < plot.width; ++x) {
            const double t0 = (double(view.start) + double(view.end - view.start) * x / plot.width) * 1e-9;
            const double t1 = (double(view.start) + double(view.end - view.start) * (x + 1) / plot.width) * 1e-9;
            double vMin = 1e300, vMax = -1e300;
            for (double s = std::floor(t0 * 100.0) / 100.0; s < t1; s += 0.01) {
                const double v = expected.signal(std::max(0.0, s));
                vMin = std::min(vMin, v);
                vMax = std::max(vMax, v);
            }
            const auto row = [&](double v) { return int(std::floor(h - h / (hi - lo) * (v - lo))); };
            expected.low[size_t(x)] = row(vMax);
            expected.high[size_t(x)] = row(vMin);
        }
    }
}

// The columns in which a trace has no pixel of its colour within 2 rows of its expected rows, leaving out columns
// that a later trace of the lane may cover there and those of the lap marker lines.
std::vector<int> columnsWithoutTrace(const wxImage& image, zel::LogLane& lane, const std::vector<ExpectedTrace>& traces,
                                     size_t which, const std::vector<int>& markers, const wxColour& background)
{
    const wxRect plot = lane.plotRect();
    const ExpectedTrace& expected = traces[which];
    std::vector<int> missing;
    // The line's last vertex is the last column's centre, and the outline renderer leaves the end pixel of a
    // segment to the next one: the last column is checked in the points.
    for (int x = 0; x + 1 < plot.width; ++x) {
        const int top = std::max(0, expected.low[size_t(x)] - 2);
        const int bottom = std::min(plot.height - 1, expected.high[size_t(x)] + 2);
        bool found = false;
        for (int y = top; y <= bottom && !found; ++y)
            found = towards(image.GetData() + 3 * ((plot.y + y) * image.GetWidth() + plot.x + x), expected.colour,
                            background) >= 0.5;
        if (found)
            continue;
        bool covered = std::any_of(markers.begin(), markers.end(), [x](int m) { return std::abs(m - x) <= 1; });
        // A later trace drawn through these rows hides this one.
        for (size_t other = which + 1; other < traces.size() && !covered; ++other)
            for (int y = top; y <= bottom && !covered; ++y)
                covered = towards(image.GetData() + 3 * ((plot.y + y) * image.GetWidth() + plot.x + x),
                                  traces[other].colour, background) >= 0.5;
        if (!covered)
            missing.push_back(x);
    }
    return missing;
}

// For a failure message: the expected rows of a column and the rows near them that lean towards the colour.
std::string describeColumn(const wxImage& image, zel::LogLane& lane, const ExpectedTrace& expected, int x,
                           const wxColour& background)
{
    const wxRect plot = lane.plotRect();
    std::string text = "column " + std::to_string(x) + " expects rows " + std::to_string(expected.low[size_t(x)]) +
                       " to " + std::to_string(expected.high[size_t(x)]) + "; leaning rows:";
    for (int y = 0; y < plot.height; ++y) {
        const double a =
            towards(image.GetData() + 3 * ((plot.y + y) * image.GetWidth() + plot.x + x), expected.colour, background);
        if (a >= 0.2)
            text += " " + std::to_string(y) + "(" + std::to_string(int(a * 100)) + "%)";
    }
    return text;
}

// How many pixels of the rectangle lean towards the colour.
int countLeaning(const wxImage& image, const wxRect& rect, const quor::Rgba8& colour, const wxColour& background)
{
    int count = 0;
    for (int y = rect.y; y < rect.GetBottom() + 1; ++y)
        for (int x = rect.x; x < rect.GetRight() + 1; ++x)
            count += towards(image.GetData() + 3 * (y * image.GetWidth() + x), colour, background) >= 0.5;
    return count;
}

// How many pixels of the rectangle have exactly the colour.
int countPixels(const wxImage& image, const wxRect& rect, unsigned char r, unsigned char g, unsigned char b)
{
    int count = 0;
    for (int y = rect.y; y < rect.GetBottom() + 1; ++y)
        for (int x = rect.x; x < rect.GetRight() + 1; ++x) {
            const unsigned char* p = image.GetData() + 3 * (y * image.GetWidth() + x);
            count += p[0] == r && p[1] == g && p[2] == b;
        }
    return count;
}

// The value a Channel List row shows for the main layer, NaN when it shows no number.
double listValue(const zel::ChannelViewModel& model, const String& name)
{
    for (int r = 0; r < model.rowCount(quor::ModelIndex::root()); ++r) {
        if (model.channelIndexForRow(r) < 0 || model.channelNameForRow(r).name != name)
            continue;
        const String text = model.text(quor::ModelIndex(r, 1), quor::ModelRole::Display);
        wchar_t* end = nullptr;
        const double value = std::wcstod(text.wc_str(), &end);
        return end && end != text.wc_str() ? value : std::nan("");
    }
    return std::nan("");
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
    // Paints the panel into a bitmap of its size and answers its base picture (lanes and traces, no overlay).
    wxImage renderBase()
    {
        wxBitmap bitmap(panel()->GetClientSize());
        {
            wxMemoryDC dc(bitmap);
            panel()->render(dc);
        }
        return panel()->baseBitmap().ConvertToImage();
    }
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

    // Every column holds each trace in its colour within 2 rows of where its generated signal lies, and no lane
    // says it is still loading.
    zel::LogLane& lane = *trace->impl().laneAt(0);
    const zel::TimeRange view = timeOf(trace->impl().currentViewRange());
    std::vector<ExpectedTrace> expected{{L"Speed", &demoSpeed}, {L"Throttle", &demoThrottle}};
    for (ExpectedTrace& e : expected)
        for (size_t i = 0; i < lane.traceCount(); ++i)
            if (lane.traceAt(i)->config().channelName == e.name)
                e.trace = lane.traceAt(i);
    ASSERT_TRUE(expected[0].trace && expected[1].trace);
    // Lane order decides which trace lies on top.
    if (lane.traceIndex(expected[0].trace) > lane.traceIndex(expected[1].trace))
        std::swap(expected[0], expected[1]);
    wxImage base = renderBase();
    const wxColour background = panel()->backgroundColour().toWxColour();
    expectRows(lane, view, expected);
    std::vector<int> markers;
    trace->impl().markerColumns(lane.plotRect().width, markers);
    for (size_t i = 0; i < expected.size(); ++i) {
        const std::vector<int> missing = columnsWithoutTrace(base, lane, expected, i, markers, background);
        EXPECT_TRUE(missing.empty()) << String(expected[i].name).ToStdString() << ": " << missing.size()
                                     << " columns of " << lane.plotRect().width << " without the trace, the first "
                                     << (missing.empty()
                                             ? std::string()
                                             : describeColumn(base, lane, expected[i], missing.front(), background));
    }
    for (const ExpectedTrace& e : expected) {
        const std::vector<zel::TracePoint>& points = e.trace->layerPlot(0)->current().points;
        ASSERT_FALSE(points.empty());
        EXPECT_EQ(zel::signedColumn(points.back()), lane.plotRect().width - 1);
    }
    for (size_t i = 0; i < trace->impl().laneCount(); ++i)
        EXPECT_FALSE(trace->impl().laneAt(i)->showedLoadingText()) << "lane " << i;

    // A pure red trace paints (255, 0, 0): the toolkit's pixel order is red, green, blue.
    zel::LogTrace& throttleTrace = *(String(expected[0].name) == L"Throttle" ? expected[0].trace : expected[1].trace);
    zel::LogTraceInfoConfig red = throttleTrace.config();
    red.colourOverride = true;
    red.userColour = quor::gui::wx::SmartColour(wxColour(255, 0, 0));
    lane.setTraceConfig(lane.traceIndex(&throttleTrace), red);
    base = renderBase();
    EXPECT_GT(countPixels(base, lane.plotRect(), 255, 0, 0), lane.plotRect().width / 10);
    EXPECT_EQ(countPixels(base, lane.plotRect(), 0, 0, 255), 0);

    // A trace added now says "Generating Preview..." in its lane until its plot is done, unless it was done already
    // when the lane painted.
    zel::LogLane& second = *trace->impl().laneAt(1);
    ASSERT_TRUE(second.addChannel(L"GPS Speed"));
    trace->impl().redraw();
    renderBase();
    EXPECT_TRUE(second.showedLoadingText() || !second.isPending());
    EXPECT_FALSE(lane.showedLoadingText());
    ASSERT_TRUE(quor::test::pumpUntil([&] { return panel()->allPlotsDone(); }, std::chrono::milliseconds(15000)));
    base = renderBase();
    EXPECT_FALSE(second.showedLoadingText());

    // The GPS trace is drawn in its lane (around its gap as well).
    EXPECT_GT(countLeaning(base, second.plotRect(), second.traceAt(0)->colour(0, 0), background),
              second.plotRect().width / 2);

    // The picture, for a look.
    wxBitmap bitmap(trace->GetClientSize());
    {
        wxMemoryDC dc(bitmap);
        panel()->render(dc);
    }
    std::filesystem::create_directories("/work/shots");
    bitmap.ConvertToImage().SaveFile("/work/shots/e2e22-trace-panel.png", wxBITMAP_TYPE_PNG);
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
    screen.ConvertToImage().SaveFile("/work/shots/e2e22-main-frame.png", wxBITMAP_TYPE_PNG);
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

    // The Channel List shows the values at the cursor: the generated signals there, within a sample's change.
    const double at = double(cursor) * 1e-9;
    ASSERT_TRUE(quor::test::pumpUntil([&] {
        return std::abs(listValue(list->model(), L"Speed") - demoSpeed(at)) < 1.0 &&
               std::abs(listValue(list->model(), L"Throttle") - demoThrottle(at)) < 1.0;
    })) << "at "
        << at << " s the list shows Speed " << listValue(list->model(), L"Speed") << " for " << demoSpeed(at)
        << ", Throttle " << listValue(list->model(), L"Throttle") << " for " << demoThrottle(at);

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

    // A ruler drag 100 pixels down zooms in by e. The pointer is hidden and re-centred on the display while the
    // ruler holds it (X11), and goes back where the drag began.
    zel::Ruler* ruler = view.ruler();
    const zel::TimeRange unzoomed = timeOf(view.currentViewRange());
    const wxPoint grip = ruler->ClientToScreen(wxPoint(ruler->GetClientSize().x / 2, ruler->GetClientSize().y / 2));
    moveTo(input, grip);
    input.MouseDown();
    quor::test::pumpFor(std::chrono::milliseconds(30));
    // The drag starts at the first move. The simulator sends a move again until the pointer stands where it was
    // sent, which would undo the ruler's re-centring: that first move is a warp.
    const wxPoint gripClient = ruler->ScreenToClient(grip + wxPoint(1, 0));
    ruler->WarpPointer(gripClient.x, gripClient.y);
    ASSERT_TRUE(quor::test::pumpUntil([&] { return ruler->isDragging(); }));
    quor::test::pumpFor(std::chrono::milliseconds(40));
    const wxPoint centred = wxGetMousePosition();
    EXPECT_TRUE(ruler->isPointerHidden());
    if (wxGetDisplayInfo().type == wxDisplayX11) {
        EXPECT_NE(centred.y, grip.y);
    }
    for (int step = 1; step <= 10; ++step) {
        input.MouseMove(centred + wxPoint(0, 10 * step));
        quor::test::pumpUntil([&] { return wxGetMousePosition() == centred + wxPoint(0, 10 * step); },
                              std::chrono::milliseconds(500));
    }
    // The pointer stands at its place on the display before the program has read the last move: let it arrive
    // before the release ends the drag.
    quor::test::pumpFor(std::chrono::milliseconds(60));
    input.MouseUp();
    ASSERT_TRUE(quor::test::pumpUntil([&] { return !ruler->isDragging(); }));
    quor::test::pumpFor(std::chrono::milliseconds(40));
    now = timeOf(view.currentViewRange());
    EXPECT_NEAR(double(now.end - now.start) / double(unzoomed.end - unzoomed.start), std::exp(-1.0), 0.01);
    EXPECT_EQ(wxGetMousePosition(), grip + wxPoint(1, 0));
    EXPECT_FALSE(ruler->isPointerHidden());

    // "A" typed on the keyboard reaches the focused view through the main window's accelerator: Zoom to All.
    ASSERT_NE(timeOf(view.currentViewRange()), all);
    input.Char('a');
    ASSERT_TRUE(quor::test::pumpUntil([&] { return timeOf(view.currentViewRange()) == all; }));

    // "Zoom to All" as the main window dispatches it to the focused view.
    EXPECT_TRUE(trace->onZoomToAllAction(false));
    EXPECT_EQ(timeOf(view.currentViewRange()), all);
}

TEST_F(LogViewEndToEnd, OnASmallWindowTheTraceKeepsTwoThirdsOfThePage)
{
    frame->SetSize(20, 20, 800, 600);
    quor::test::pumpFor(std::chrono::milliseconds(50));
    openDemoLog();
    ASSERT_TRUE(trace);
    ASSERT_TRUE(list);
    const int page = list->GetScreenRect().GetRight() - trace->GetScreenRect().GetLeft();
    EXPECT_LE(list->GetSize().x, page / 3 + 8);
    EXPECT_GE(trace->GetSize().x, 2 * page / 3 - 8);
}

// The GPS channels lose their fix from 70 s to 78 s: a NaN value at 70 s, then no samples until 78 s.
TEST_F(LogViewEndToEnd, NothingIsDrawnInTheColumnsOfAGap)
{
    openDemoLog();
    ASSERT_TRUE(trace);
    zel::LogLane& lane = *trace->impl().laneAt(0);
    ASSERT_TRUE(lane.addChannel(L"GPS Speed"));
    trace->impl().redraw();
    ASSERT_TRUE(quor::test::pumpUntil([&] { return panel()->allPlotsDone(); }, std::chrono::milliseconds(15000)));
    const wxImage base = renderBase();
    const zel::TimeRange view = timeOf(trace->impl().currentViewRange());
    const wxRect plot = lane.plotRect();
    const auto column = [&](double seconds) {
        return plot.x +
               int(std::floor((seconds * 1e9 - double(view.start)) / double(view.end - view.start) * plot.width));
    };
    const wxColour background = panel()->backgroundColour().toWxColour();
    const wxRect gap(column(70.0) + 2, plot.y, column(78.0) - column(70.0) - 3, plot.height);
    EXPECT_EQ(countLeaning(base, gap, lane.traceAt(0)->colour(0, 0), background), 0);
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
