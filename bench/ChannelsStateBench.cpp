// Rebuilding a data source's channel indexes and reading its published snapshot, for logs of many channels.
#include <benchmark/benchmark.h>

#include "logdata/source/LogDataSource.h"
#include "logdata/tests/support/FakeLogDataSource.h"

namespace {

using namespace zel;
using zel::test::FakeLogDataSource;
using zel::test::makeInfo;
using zel::test::RecordingChannel;

quor::String channelName(int64_t i)
{
    // Mixed case so the case-blind sort has work to do.
    return quor::String::Format(i % 2 ? L"channel %lld" : L"Channel %lld", static_cast<long long>(i));
}

void fillState(LogDataSource& source, LogDataSource::ChannelsStateImpl& state, int64_t count)
{
    for (int64_t i = 0; i < count; ++i)
        state.recordedChannels.push_back(LogChannelPtr(
            new RecordingChannel(makeInfo(channelName(i), {LogRate::Periodic, 1, 10 + i % 500}), &source)));
}

void BM_RebuildIndexes(benchmark::State& bench)
{
    quor::RCPtr<FakeLogDataSource> source(new FakeLogDataSource);
    LogDataSource::ChannelsStateImpl state;
    fillState(*source, state, bench.range(0));
    for (auto _ : bench) {
        LogDataSource::rebuildIndexes(state);
        benchmark::DoNotOptimize(state.names.data());
    }
    bench.SetComplexityN(bench.range(0));
}
BENCHMARK(BM_RebuildIndexes)->RangeMultiplier(10)->Range(100, 10000)->Complexity(benchmark::oNLogN);

// Attaching one channel: copy the snapshot, rebuild, publish (then detach it again).
void BM_AttachDetach(benchmark::State& bench)
{
    quor::RCPtr<FakeLogDataSource> source(new FakeLogDataSource);
    for (int64_t i = 0; i < bench.range(0); ++i)
        source->attachChannel(LogChannelPtr(new RecordingChannel(makeInfo(channelName(i)), source.get())));
    for (auto _ : bench) {
        LogChannelPtr extra(new RecordingChannel(makeInfo(L"Extra"), source.get()));
        source->attachChannel(extra);
        source->detachChannel(extra);
    }
}
BENCHMARK(BM_AttachDetach)->Arg(1000);

// A reader: snapshot and name lookup, no lock.
void BM_ChannelByName(benchmark::State& bench)
{
    quor::RCPtr<FakeLogDataSource> source(new FakeLogDataSource);
    for (int64_t i = 0; i < 1000; ++i)
        source->attachChannel(LogChannelPtr(new RecordingChannel(makeInfo(channelName(i)), source.get())));
    const quor::String wanted = channelName(777);
    for (auto _ : bench)
        benchmark::DoNotOptimize(source->channelByName(wanted));
}
BENCHMARK(BM_ChannelByName)->ThreadRange(1, 4);

} // namespace
