// Converting a block of samples between two units against a plain multiply-add loop over the same block.
#include "units/units/BuiltInUnits.h"
#include "units/units/UnitsModel.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <vector>

namespace {

constexpr std::size_t BlockSize = 1'000'000;

std::vector<double> makeSamples()
{
    std::vector<double> samples(BlockSize);
    for (std::size_t i = 0; i < BlockSize; ++i)
        samples[i] = -40.0 + double(i % 2000) * 0.0625;
    return samples;
}

// Celsius to Fahrenheit through the units layer: the conversion is resolved once per block, then applied to it.
void BM_UnitConvertBlock(benchmark::State& state)
{
    using namespace quor::units;
    const UnitsModel& units = builtInUnits();
    const UnitID from(L"C", L"temperature");
    const UnitID to(L"F", L"temperature");
    const std::vector<double> in = makeSamples();
    std::vector<double> out(BlockSize);
    for (auto _ : state) {
        UnitConversion conversion;
        if (!units.getConversion(from, to, conversion)) {
            state.SkipWithError("no conversion");
            break;
        }
        conversion.apply(in.data(), out.data(), BlockSize);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(BlockSize));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(BlockSize * sizeof(double)));
}

// The same block through a hand-written multiply-add loop with the same gain and offset.
void BM_MulAddBaseline(benchmark::State& state)
{
    const std::vector<double> in = makeSamples();
    std::vector<double> out(BlockSize);
    double gain = 1.8;
    double offset = 32.0;
    // Opaque to the optimiser, then copied into locals so the loop keeps them in registers.
    benchmark::DoNotOptimize(gain);
    benchmark::DoNotOptimize(offset);
    const double g = gain;
    const double o = offset;
    for (auto _ : state) {
        const double* src = in.data();
        double* dst = out.data();
        for (std::size_t i = 0; i < BlockSize; ++i)
            dst[i] = src[i] * g + o;
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(BlockSize));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(BlockSize * sizeof(double)));
}

} // namespace

BENCHMARK(BM_UnitConvertBlock)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MulAddBaseline)->Unit(benchmark::kMicrosecond);
