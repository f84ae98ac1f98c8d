// Placing 50 docked windows one by one on a placed page, each moved to the first free area just after it was added
// from code, against setting 50 plain panels of the same parent to the rectangles the placement gave; only the
// placements and the settings are timed. The free list's size at the 50th placement is reported as a counter.
#include "bench/support/BenchToolkit.h"
#include "dock/AppPanel.h"
#include "dock/DockedWindow.h"
#include "dock/MainDockPanelPlaced.h"
#include "dock/RegisterDockClasses.h"
#include "gui/wx/App.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/utils.h>

namespace {

constexpr int kWindows = 50;
const wxSize kPageSize(1600, 1000);

wxEventLoopBase& benchLoop()
{
    static bool s_docking = [] {
        registerDockClasses();
        return true;
    }();
    (void)s_docking;
    return quor::bench::startToolkit("bench_PlaceWindows");
}

void pump()
{
    wxEventLoopBase& loop = benchLoop();
    for (int round = 0; round < 5; ++round) {
        while (loop.Pending())
            loop.Dispatch();
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
        wxMilliSleep(1);
    }
}

class BenchView : public AppPanel {
public:
    explicit BenchView(wxWindow* parent) : AppPanel(parent) {}
    void serialize(quor::Archive& archive) override { serializeBase(archive); }
};

// View sizes that vary, so that the free list has pieces of many shapes; 50 of them fill about half the page.
wxSize windowSize(int index)
{
    return wxSize(100 + (index * 37) % 80, 70 + (index * 53) % 70);
}

// A shown frame holding a panel of the page's size, on which each run creates its windows.
struct ShownFrame {
    ShownFrame()
    {
        benchLoop();
        frame = new wxFrame(nullptr, wxID_ANY, "placed", wxPoint(0, 0), kPageSize + wxSize(40, 60));
        holder = new wxPanel(frame);
        frame->Show();
        pump();
    }
    ~ShownFrame()
    {
        frame->Destroy();
        pump();
    }

    wxFrame* frame;
    wxPanel* holder;
};

// A new page of the page size, with the views for the docked windows created and wrapped but not yet docked.
struct PageRun {
    explicit PageRun(wxWindow* parent)
    {
        page = new MainDockPanelPlaced(parent);
        page->SetSize(wxRect(wxPoint(0, 0), kPageSize));
        for (int i = 0; i < kWindows; ++i) {
            auto* view = new BenchView(page->canvas());
            view->SetInitialSize(windowSize(i));
            windows.emplace_back(new DockedWindow(view, "view", {}, 0));
        }
        pump();
    }
    ~PageRun()
    {
        windows.clear();
        page->Destroy();
        pump();
    }

    MainDockPanelPlaced* page;
    std::vector<DockComponentRef> windows;
};

// The rectangles one placement run gives, for the plain panels.
std::vector<wxRect> placedRects(wxWindow* parent)
{
    PageRun run(parent);
    std::vector<wxRect> rects;
    for (const DockComponentRef& window : run.windows) {
        run.page->add(window, DockPosition::Inside);
        run.page->placeInFreeArea(window.get());
        rects.push_back(window->window()->GetRect());
    }
    return rects;
}

// Only the placements are timed (manual time): adding a window and building a run are not.
void BM_PlaceWindows50(benchmark::State& state)
{
    ShownFrame shown;
    std::size_t freeCount = 0;
    for (auto _ : state) {
        PageRun run(shown.holder);
        std::chrono::steady_clock::duration placing{};
        for (const DockComponentRef& window : run.windows) {
            run.page->add(window, DockPosition::Inside);
            const auto start = std::chrono::steady_clock::now();
            freeCount = run.page->placeInFreeArea(window.get());
            placing += std::chrono::steady_clock::now() - start;
        }
        state.SetIterationTime(std::chrono::duration<double>(placing).count());
    }
    state.counters["free_list_at_50th"] = static_cast<double>(freeCount);
}
BENCHMARK(BM_PlaceWindows50)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SetRect50(benchmark::State& state)
{
    ShownFrame shown;
    const std::vector<wxRect> rects = placedRects(shown.holder);
    for (auto _ : state) {
        auto* parent = new wxPanel(shown.holder, wxID_ANY, wxPoint(0, 0), kPageSize);
        std::vector<wxPanel*> panels;
        for (int i = 0; i < kWindows; ++i)
            panels.push_back(new wxPanel(parent, wxID_ANY, wxPoint(0, 0), windowSize(i)));
        pump();
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kWindows; ++i)
            panels[i]->SetSize(rects[i]);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        parent->Destroy();
        pump();
    }
}
BENCHMARK(BM_SetRect50)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
