// Walking, seeking and distance look-ups through the channel readers over a channel of one million samples.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "logdata/channels/ChannelSampleReader.h"
#include "logdata/channels/TimedChannelReader.h"
#include "logdata/tests/support/MemoryChannel.h"

namespace {

constexpr int64_t Count = 1000000;
constexpr int64_t Period = 1000000; // 1 ms

quor::RCPtr<zel::test::MemoryChannel> makeDistance()
{
    std::vector<int64_t> times(Count);
    std::vector<double> values(Count);
    for (int64_t i = 0; i < Count; ++i) {
        times[i] = i * Period;
        values[i] = double(i) * 0.05;
    }
    auto channel = zel::test::MemoryChannel::ofDoubles(times, values);
    channel->info()->setUnits(quor::units::UnitID(L"m", L"distance"));
    std::vector<zel::LogChannel::ValueIndexEntry> index;
    const int64_t stride = Count / 1024;
    for (int64_t i = 0; i < Count; i += stride)
        index.push_back({quorcom::Var::fromDouble(values[i]), uint64_t(i)});
    channel->setValueIndex(index);
    return channel;
}

const quor::RCPtr<zel::test::MemoryChannel>& distance()
{
    static const auto channel = makeDistance();
    return channel;
}

void WalkAllSamples(benchmark::State& state)
{
    zel::ChannelSampleReader reader(distance(), size_t(state.range(0)));
    for (auto _ : state) {
        double sum = 0;
        if (reader.rewind()) {
            do
                sum += reader.doubleValue();
            while (reader.next());
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * Count);
}
BENCHMARK(WalkAllSamples)->Arg(256)->Arg(4096);

void SeekRandomTimes(benchmark::State& state)
{
    zel::ChannelSampleReader reader(distance(), 256);
    std::mt19937_64 random(7);
    std::uniform_int_distribution<int64_t> times(0, Count * Period);
    for (auto _ : state)
        benchmark::DoNotOptimize(reader.seek(times(random)));
}
BENCHMARK(SeekRandomTimes);

void ValueAtNearbyTimes(benchmark::State& state)
{
    zel::TimedChannelReader reader;
    reader.setChannel(distance());
    int64_t t = 0;
    for (auto _ : state) {
        t = (t + Period / 3) % (Count * Period);
        benchmark::DoNotOptimize(reader.valueAtTime(t));
    }
}
BENCHMARK(ValueAtNearbyTimes);

void TimeAtRandomDistances(benchmark::State& state)
{
    zel::TimedChannelReader reader;
    reader.setChannel(distance());
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> distances(0, double(Count) * 0.05);
    for (auto _ : state)
        benchmark::DoNotOptimize(reader.interpolatedTimeAtValue(distances(random)));
}
BENCHMARK(TimeAtRandomDistances);

} // namespace
