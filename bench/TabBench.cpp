// 1,000 tabs inserted one by one into a tab bar (each insertion lays the bar out) and the bar painted, against
// measuring the same 1,000 titles once in the bar's font: what a layout costs beyond measuring text.
#include "bench/support/BenchToolkit.h"
#include "gui/layout/TabBar.h"
#include "gui/wx/App.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/evtloop.h>
#include <wx/frame.h>

namespace {

constexpr int kTabs = 1000;

// The toolkit's application, a frame to hold the bars and the titles, made once for the whole run.
struct TabBenchWorld {
    TabBenchWorld()
    {
        quor::bench::startToolkit("bench_Tab");
        frame = new wxFrame(nullptr, wxID_ANY, "tabs", wxDefaultPosition, wxSize(900, 200));
        for (int i = 0; i < kTabs; ++i)
            titles.push_back(quor::String("Document ") + quor::String(std::to_string(i)));
        pageIds.resize(kTabs);
    }

    wxFrame* frame = nullptr;
    std::vector<quor::String> titles;
    // The bar never looks into its pages: these addresses only give each tab its own identity.
    std::vector<int> pageIds;
};

TabBenchWorld& world()
{
    static TabBenchWorld s_world;
    return s_world;
}

void BM_TabBarInsert1000(benchmark::State& state)
{
    TabBenchWorld& w = world();
    wxBitmap bitmap(900, 40, 24);
    for (auto _ : state) {
        auto* bar = new quor::gui::wx::TabBar(w.frame);
        bar->setFlatStyle(true);
        bar->SetSize(0, 0, 900, bar->GetMinSize().y);
        for (int i = 0; i < kTabs; ++i)
            bar->insertTab(quor::gui::wx::TabPage(false, &w.pageIds[size_t(i)]),
                           quor::gui::wx::TabInfo(w.titles[size_t(i)]));
        {
            wxMemoryDC dc(bitmap);
            bar->draw(dc);
        }
        benchmark::DoNotOptimize(bar->maxFirstVisible());
        bar->Destroy();
    }
    state.SetItemsProcessed(state.iterations() * kTabs);
}
BENCHMARK(BM_TabBarInsert1000)->Unit(benchmark::kMillisecond);

void BM_TextExtent1000(benchmark::State& state)
{
    TabBenchWorld& w = world();
    auto* bar = new quor::gui::wx::TabBar(w.frame);
    for (auto _ : state) {
        int total = 0;
        for (const quor::String& title : w.titles)
            total += bar->GetTextExtent(title).x;
        benchmark::DoNotOptimize(total);
    }
    bar->Destroy();
    state.SetItemsProcessed(state.iterations() * kTabs);
}
BENCHMARK(BM_TextExtent1000)->Unit(benchmark::kMillisecond);

} // namespace
