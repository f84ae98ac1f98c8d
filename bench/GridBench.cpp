// Repainting the virtual grid after a scroll, against drawing the same visible texts and grid lines straight into a
// memory DC. The viewport is 1,000 x 800 pixels over 8 columns of 125 pixels and rows of 16 pixels.
#include "bench/support/BenchToolkit.h"
#include "core/models/Model.h"
#include "gui/grid/AbstractGrid.h"
#include "gui/grid/GridAxis.h"
#include "gui/grid/GridViewport.h"
#include "gui/grid/ModelGrid.h"
#include "gui/wx/App.h"

#include <benchmark/benchmark.h>


#include <wx/dcmemory.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/settings.h>

namespace {

constexpr int kWidth = 1000;
constexpr int kHeight = 800;
constexpr int kColumns = 8;
constexpr int kColumnWidth = kWidth / kColumns;
constexpr int kRowHeight = 16;
constexpr int kRows = 1'000'000;

void startToolkit()
{
    quor::bench::startToolkit("bench_Grid");
}

quor::String cellTextOf(int row, int column)
{
    return quor::String::Format("%d.%d", row, column);
}

// The baseline: every visible text and grid line of one page drawn straight into a memory DC.
void BM_GridDrawBaseline(benchmark::State& state)
{
    startToolkit();
    wxBitmap bitmap(kWidth, kHeight, 24);
    wxMemoryDC dc(bitmap);
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    const wxColour line(230, 230, 230);
    int first = 0;
    for (auto _ : state) {
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        dc.SetBrush(wxBrush(line));
        dc.SetPen(*wxTRANSPARENT_PEN);
        for (int c = 1; c <= kColumns; ++c)
            dc.DrawRectangle(c * kColumnWidth - 1, 0, 1, kHeight);
        for (int r = 1; r <= kHeight / kRowHeight; ++r)
            dc.DrawRectangle(0, r * kRowHeight - 1, kWidth, 1);
        dc.SetTextForeground(*wxBLACK);
        for (int r = 0; r < kHeight / kRowHeight; ++r)
            for (int c = 0; c < kColumns; ++c)
                dc.DrawText(cellTextOf(first + r, c), c * kColumnWidth + 2, r * kRowHeight + 2);
        ++first;
        benchmark::DoNotOptimize(dc.GetPixel(5, 5, nullptr));
    }
}
BENCHMARK(BM_GridDrawBaseline)->Unit(benchmark::kMicrosecond);

class BenchGrid : public quor::gui::wx::AbstractGrid {
public:
    explicit BenchGrid(wxWindow* parent) : AbstractGrid(parent) {}
    quor::String cellText(int row, int column) const override { return cellTextOf(row, column); }
};

struct GridScene {
    wxFrame* frame = nullptr;
    BenchGrid* grid = nullptr;
    wxBitmap screen{kWidth + 1, kHeight + 1, 24};

    GridScene()
    {
        startToolkit();
        frame = new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxSize(1200, 1000));
        auto* panel = new wxPanel(frame);
        grid = new BenchGrid(panel);
        grid->setRowHeight(kRowHeight);
        grid->setSeparatorWidth(1);
        grid->setDefaultColumnWidth(kColumnWidth);
        grid->setColumnCount(kColumns);
        grid->setRowCount(kRows);
        frame->Show();
        // Size the grid so that the viewport between the bars is exactly 1,000 x 800.
        grid->SetSize(0, 0, kWidth + 40, kHeight + 40);
        const wxSize view = grid->viewport()->GetClientSize();
        grid->SetSize(0, 0, kWidth + 40 - (view.x - kWidth), kHeight + 40 - (view.y - kHeight));
        paint();
    }
    ~GridScene() { frame->Destroy(); }

    // One paint as the viewport's handler runs it, with the copy into a memory DC standing for the screen.
    void paint()
    {
        wxMemoryDC buffer;
        grid->updateBuffer(buffer);
        wxMemoryDC target(screen);
        grid->blitBuffer(buffer, target);
    }
};

void scrollRepaint(benchmark::State& state, int rowsPerStep)
{
    GridScene scene;
    const wxSize view = scene.grid->viewport()->GetClientSize();
    state.counters["viewport_w"] = view.x;
    state.counters["viewport_h"] = view.y;
    int position = 0;
    for (auto _ : state) {
        position += rowsPerStep;
        if (position > kRows - 100)
            position = 0;
        scene.grid->Scroll(-1, position);
        scene.paint();
    }
}

void BM_AbstractGridScrollRow(benchmark::State& state)
{
    scrollRepaint(state, 1);
}
BENCHMARK(BM_AbstractGridScrollRow)->Unit(benchmark::kMicrosecond);

void BM_AbstractGridScrollPage(benchmark::State& state)
{
    scrollRepaint(state, kHeight / kRowHeight);
}
BENCHMARK(BM_AbstractGridScrollPage)->Unit(benchmark::kMicrosecond);

// ---- The model-bound grid

// Rows generated on the fly with the baseline's texts, 8 columns.
class GeneratedModel : public quor::Model {
public:
    explicit GeneratedModel(int rows) : m_rows(rows) {}
    int rowCount(const quor::ModelIndex&) const override { return m_rows; }
    int columnCount(const quor::ModelIndex&) const override { return kColumns; }
    quor::String text(const quor::ModelIndex& index, int role) const override
    {
        if (role != quor::ModelRole::Display)
            return quor::String();
        return cellTextOf(index.row(), index.column());
    }

private:
    int m_rows;
};

// A ModelGrid sized like the abstract grid's scene, bound to a generated model unless told otherwise.
struct ModelGridScene {
    wxFrame* frame = nullptr;
    quor::gui::wx::ModelGrid* grid = nullptr;
    GeneratedModel model;
    wxBitmap screen{kWidth + 1, kHeight + 1, 24};

    explicit ModelGridScene(int rows, bool bind = true) : model(rows)
    {
        startToolkit();
        frame = new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxSize(1200, 1000));
        auto* panel = new wxPanel(frame);
        grid = new quor::gui::wx::ModelGrid(panel, 0);
        grid->setRowHeight(kRowHeight);
        grid->setSeparatorWidth(1);
        grid->setDefaultColumnWidth(kColumnWidth);
        frame->Show();
        grid->SetSize(0, 0, kWidth + 40, kHeight + 40);
        grid->setModel(&model);
        const wxSize view = grid->viewport()->GetClientSize();
        grid->SetSize(0, 0, kWidth + 40 - (view.x - kWidth), kHeight + 40 - (view.y - kHeight));
        if (!bind)
            grid->setModel(nullptr);
        paint();
    }
    ~ModelGridScene()
    {
        grid->setModel(nullptr);
        frame->Destroy();
    }

    void paint()
    {
        wxMemoryDC buffer;
        grid->updateBuffer(buffer);
        wxMemoryDC target(screen);
        grid->blitBuffer(buffer, target);
    }
};

// Scrolls a ModelGrid over 1,000,000 x 8 rows by the argument's rows per step, with the paint.
void BM_GridScrollRepaint(benchmark::State& state)
{
    ModelGridScene scene(kRows);
    const int rowsPerStep = int(state.range(0));
    const wxSize view = scene.grid->viewport()->GetClientSize();
    state.counters["viewport_w"] = view.x;
    state.counters["viewport_h"] = view.y;
    int position = 0;
    for (auto _ : state) {
        position += rowsPerStep;
        if (position > kRows - 100)
            position = 0;
        scene.grid->Scroll(-1, position);
        scene.paint();
    }
}
BENCHMARK(BM_GridScrollRepaint)->Arg(1)->Arg(kHeight / kRowHeight)->Unit(benchmark::kMicrosecond);

// Binding a model of the argument's rows and the first paint; unbinding is not timed.
void BM_GridBind(benchmark::State& state)
{
    ModelGridScene scene(int(state.range(0)), false);
    for (auto _ : state) {
        scene.grid->setModel(&scene.model);
        scene.grid->refreshCells();
        scene.paint();
        state.PauseTiming();
        scene.grid->setModel(nullptr);
        scene.paint();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_GridBind)->Arg(1'000)->Arg(kRows)->Unit(benchmark::kMicrosecond);

// Shift+End from the first row over the million rows, selecting whole rows.
void BM_GridSelectRange(benchmark::State& state)
{
    ModelGridScene scene(kRows);
    scene.grid->setSelectionMode(4);
    scene.grid->setSelectionUnit(1);
    std::size_t selected = 0;
    for (auto _ : state) {
        state.PauseTiming();
        scene.grid->setSelection(quor::ModelSelection(quor::ModelIndex(0, -1)));
        wxKeyEvent end(wxEVT_KEY_DOWN);
        end.m_keyCode = WXK_END;
        end.SetShiftDown(true);
        state.ResumeTiming();
        scene.grid->onKeyDown(end);
        selected = std::size_t(scene.grid->selection().count());
    }
    state.counters["selected_rows"] = double(selected);
}
BENCHMARK(BM_GridSelectRange)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
