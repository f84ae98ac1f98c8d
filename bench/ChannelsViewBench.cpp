// The channels view with many channels: its rows rebuilt in name order against a plain stable sort of the same
// names with the same comparison, and its share of a cursor move (the change notification and the repaint of the
// visible cells) at 1,000 and 100,000 channels. The values sit in two layers, in the channels model's arrival order.
#include "bench/support/BenchToolkit.h"
#include "gui/grid/GridViewport.h"
#include "gui/grid/ModelGrid.h"
#include "logdata/channels/LogChannelInfo.h"
#include "views/layers/ChannelsModel.h"
#include "views/layers/ChannelsView.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include <wx/dcmemory.h>
#include <wx/evtloop.h>
#include <wx/frame.h>

namespace {

constexpr int kSortChannels = 100'000;

// Channel-like names in a shuffled order: a few prefixes in mixed case and a number.
std::vector<quor::String> benchChannelNames(int count)
{
    static const wchar_t* const kStems[] = {L"Engine", L"engine", L"Brake", L"Wheel", L"SUSP", L"gear", L"Lambda"};
    std::vector<quor::String> names;
    names.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        names.push_back(quor::String::Format(L"%ls %d Sensor", kStems[i % 7], i * 7919 % count));
    std::mt19937 random(7);
    std::shuffle(names.begin(), names.end(), random);
    return names;
}

std::vector<std::vector<zel::ChannelsModel::ChannelEntry>> benchLog(const std::vector<quor::String>& names)
{
    std::vector<zel::ChannelsModel::ChannelEntry> log;
    log.reserve(names.size());
    for (const quor::String& name : names) {
        zel::LogChannelInfoPtr info = zel::LogChannelInfo::create();
        info->setName(name);
        info->setFlag(zel::ChannelsModel::kFlagListed, true);
        log.push_back({info, nullptr});
    }
    return {log};
}

// The baseline: std::stable_sort of the names with the order the view uses.
void BM_StableSortNames(benchmark::State& state)
{
    const std::vector<quor::String> names = benchChannelNames(kSortChannels);
    std::vector<quor::String> work;
    for (auto _ : state) {
        state.PauseTiming();
        work = names;
        state.ResumeTiming();
        std::stable_sort(work.begin(), work.end(), [](const quor::String& a, const quor::String& b) {
            return zel::ChannelsModel::compareNames(a, b) < 0;
        });
        benchmark::DoNotOptimize(work.data());
    }
    state.SetItemsProcessed(state.iterations() * kSortChannels);
}
BENCHMARK(BM_StableSortNames)->Unit(benchmark::kMillisecond);

// The view's model rebuilding its rows in ascending name order.
void BM_ChannelsViewSort(benchmark::State& state)
{
    zel::ChannelsModel channels(nullptr);
    channels.rebuildFrom(benchLog(benchChannelNames(kSortChannels)));
    zel::ChannelViewModel model;
    model.setSort(0);
    model.setChannelsModel(&channels);
    model.setSort(1);
    for (auto _ : state) {
        model.rebuildRows();
        benchmark::DoNotOptimize(model.rowMap().data());
    }
    state.SetItemsProcessed(state.iterations() * kSortChannels);
}
BENCHMARK(BM_ChannelsViewSort)->Unit(benchmark::kMillisecond);

// A shown view over N channels with values in two layers; each iteration is one cursor move as the view sees it.
void BM_ChannelsViewCursorMove(benchmark::State& state)
{
    const int count = int(state.range(0));
    wxEventLoopBase& loop = quor::bench::startToolkit("bench_ChannelsView");
    zel::ChannelsModel channels(nullptr);
    const std::vector<quor::String> names = benchChannelNames(count);
    channels.rebuildFrom(benchLog(names));
    auto& layers = channels.layerValues();
    layers.assign(2, {});
    for (auto& values : layers) {
        values.reserve(names.size());
        for (const quor::String& name : names) {
            zel::CursorValue& value = values.emplace_back();
            value.name = name;
            value.hasEngineering = true;
            value.rawSize = 8;
            value.engineering = quorcom::Var::fromDouble(1.5);
            value.raw = value.engineering;
        }
    }

    auto* frame = new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxSize(500, 900));
    auto* view = new zel::ChannelsView(frame);
    view->SetSize(0, 0, 480, 880);
    view->model().setChannelsModel(&channels);
    frame->Show();
    quor::bench::pumpEvents(loop, 20);
    quor::gui::wx::ModelGrid* grid = view->grid();
    const wxSize client = grid->viewport()->GetClientSize();
    wxBitmap screen(client.x + 1, client.y + 1, 24);
    int first = 0;
    int last = 0;
    grid->visibleRowRange(first, last);
    state.counters["visible_rows"] = double(last - first + 1);
    state.counters["columns"] = double(grid->columnCount());

    double step = 0;
    for (auto _ : state) {
        step += 1;
        for (auto& values : layers)
            for (size_t k = 0; k < values.size(); k += std::max<size_t>(1, values.size() / 64))
                values[k].engineering = quorcom::Var::fromDouble(step);
        channels.cursorValuesChanged.emit();
        // The notification's refresh, then one paint as the viewport's handler runs it.
        quor::bench::pumpEvents(loop, 1);
        wxMemoryDC buffer;
        grid->updateBuffer(buffer);
        wxMemoryDC target(screen);
        grid->blitBuffer(buffer, target);
    }
    frame->Destroy();
    quor::bench::pumpEvents(loop, 5);
}
BENCHMARK(BM_ChannelsViewCursorMove)->Arg(1000)->Arg(100'000)->Unit(benchmark::kMicrosecond);

} // namespace
