// Rebuilding the project's channel list from the channels of its loaded logs, beside the least such work can cost:
// putting the same names into a hash set.
#include "logdata/channels/LogChannelInfo.h"
#include "views/layers/ChannelsModel.h"

#include <benchmark/benchmark.h>

#include <string_view>
#include <unordered_set>
#include <vector>

namespace {

constexpr int kLogCount = 8;

// kLogCount logs that each record the same names, with identities of their own and a data range.
std::vector<std::vector<zel::ChannelsModel::ChannelEntry>> makeLogs(int channelCount)
{
    std::vector<std::vector<zel::ChannelsModel::ChannelEntry>> logs(kLogCount);
    for (int log = 0; log < kLogCount; ++log) {
        logs[size_t(log)].reserve(size_t(channelCount));
        for (int c = 0; c < channelCount; ++c) {
            zel::LogChannelInfoPtr info = zel::LogChannelInfo::create();
            info->setName(quor::String::Format(L"Group %d/Channel %05d", c % 37, c));
            info->setFlag(zel::ChannelsModel::kFlagListed, true);
            info->setDataRange({double(-c % 17), double(c % 1000) + 0.5 * log});
            logs[size_t(log)].push_back({info, nullptr});
        }
    }
    return logs;
}

void BM_ChannelsModelRebuild(benchmark::State& state)
{
    const int channelCount = int(state.range(0));
    const auto logs = makeLogs(channelCount);
    zel::ChannelsModel model(nullptr);
    model.rebuildFrom(logs); // the records exist from here on, as after the first load
    for (auto _ : state) {
        model.rebuildFrom(logs);
        benchmark::DoNotOptimize(model.rowCount(quor::ModelIndex::root()));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kLogCount * channelCount);
    state.counters["ns_per_channel"] = benchmark::Counter(
        double(kLogCount * channelCount), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

struct NameHash {
    size_t operator()(const quor::String& name) const noexcept
    {
        return std::hash<std::wstring_view>()(std::wstring_view(name.wc_str(), name.length()));
    }
};

void BM_ChannelNameSetBaseline(benchmark::State& state)
{
    const int channelCount = int(state.range(0));
    const auto logs = makeLogs(channelCount);
    for (auto _ : state) {
        std::unordered_set<quor::String, NameHash> names;
        names.reserve(size_t(channelCount));
        for (const auto& log : logs)
            for (const auto& entry : log)
                names.insert(entry.info->name());
        benchmark::DoNotOptimize(names.size());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kLogCount * channelCount);
    state.counters["ns_per_channel"] = benchmark::Counter(
        double(kLogCount * channelCount), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(BM_ChannelsModelRebuild)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChannelNameSetBaseline)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);
