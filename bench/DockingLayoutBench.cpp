// 100 resizes of a docking layout of 50 docked windows split by splitters, against the same 100 resizes of 50 plain
// panels nested in plain box sizers in the same arrangement.
#include "bench/support/BenchToolkit.h"
#include "dock/AppPanel.h"
#include "dock/DockedWindow.h"
#include "dock/MainDockPanelDocking.h"

#include <benchmark/benchmark.h>

#include <vector>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>

namespace {

constexpr int kWindows = 50;
constexpr int kResizes = 100;

wxEventLoopBase& benchLoop()
{
    return quor::bench::startToolkit("bench_DockingLayout");
}

void pump()
{
    quor::bench::pumpEvents(benchLoop(), 20);
}

class LayoutBenchView : public AppPanel {
public:
    explicit LayoutBenchView(wxWindow* parent) : AppPanel(parent) {}
    void serialize(quor::Archive& archive) override { serializeBase(archive); }
};

// The size of resize number i: the frame grows and shrinks between 700 x 500 and 1100 x 800.
wxSize resizeStep(int i)
{
    const int phase = i % 20 < 10 ? i % 10 : 10 - i % 10;
    return wxSize(700 + 40 * phase, 500 + 30 * phase);
}

// Window i is docked beside window (i - 1) / 2, alternately right of it and below it: a balanced tree of splitters.
DockPosition sideOf(int i)
{
    return i % 2 ? DockPosition::Right : DockPosition::Bottom;
}

size_t itemIndex(wxSizer* sizer, wxWindow* window)
{
    size_t index = 0;
    for (wxSizerItem* item : sizer->GetChildren()) {
        if (item->GetWindow() == window)
            return index;
        ++index;
    }
    return index;
}

struct BenchFrame {
    BenchFrame()
    {
        benchLoop();
        frame = new wxFrame(nullptr, wxID_ANY, "layout", wxPoint(20, 20), resizeStep(0));
        wxTheApp->SetTopWindow(frame);
    }
    ~BenchFrame()
    {
        frame->Destroy();
        pump();
    }
    void show(wxWindow* content)
    {
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(content, 1, wxEXPAND);
        frame->SetSizer(sizer);
        frame->Show();
        frame->Layout();
        pump();
    }
    // The timed part: every resize lays the whole content out again.
    void resizes()
    {
        for (int i = 1; i <= kResizes; ++i) {
            frame->SetSize(resizeStep(i));
            frame->Layout();
        }
    }
    wxFrame* frame;
};

void BM_DockingLayout50(benchmark::State& state)
{
    BenchFrame bench;
    auto* panel = new MainDockPanelDocking(bench.frame);
    std::vector<DockedWindow*> windows;
    for (int i = 0; i < kWindows; ++i) {
        auto* view = new LayoutBenchView(panel->hostWindow());
        view->SetMinSize(wxSize(4, 4));
        auto* window = new DockedWindow(view, quor::String::Format(L"View %d", i), {}, 0);
        DockComponent* target = i == 0 ? nullptr : windows[size_t((i - 1) / 2)];
        panel->add(DockComponentRef(window), sideOf(i), target);
        windows.push_back(window);
    }
    bench.show(panel);
    for (auto _ : state)
        bench.resizes();
    state.counters["windows"] = double(windows.size());
}

// The same tree of 50 plain panels: each split is a box sizer with two stretching items.
void BM_PlainPanels50(benchmark::State& state)
{
    BenchFrame bench;
    auto* host = new wxPanel(bench.frame);
    // Each leaf sits in a slot (a sizer item); splitting a leaf replaces its slot by a sizer holding both.
    std::vector<wxPanel*> leaves;
    std::vector<wxSizer*> slots;
    auto* root = new wxBoxSizer(wxVERTICAL);
    host->SetSizer(root);
    for (int i = 0; i < kWindows; ++i) {
        auto* leaf = new wxPanel(host);
        leaf->SetMinSize(wxSize(4, 4));
        if (i == 0) {
            root->Add(leaf, 1, wxEXPAND);
            leaves.push_back(leaf);
            slots.push_back(root);
            continue;
        }
        const size_t target = size_t((i - 1) / 2);
        wxPanel* present = leaves[target];
        wxSizer* slot = slots[target];
        auto* split = new wxBoxSizer(sideOf(i) == DockPosition::Right ? wxHORIZONTAL : wxVERTICAL);
        const size_t index = itemIndex(slot, present);
        slot->Detach(present);
        slot->Insert(index, split, 1, wxEXPAND);
        split->Add(present, 1, wxEXPAND);
        split->AddSpacer(4);
        split->Add(leaf, 1, wxEXPAND);
        slots[target] = split;
        leaves.push_back(leaf);
        slots.push_back(split);
    }
    bench.show(host);
    for (auto _ : state)
        bench.resizes();
    state.counters["windows"] = double(leaves.size());
}

} // namespace

BENCHMARK(BM_DockingLayout50)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainPanels50)->Unit(benchmark::kMillisecond);
