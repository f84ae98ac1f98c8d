// Reading whole channels of a compound log file: a fixed-rate float channel and an irregular 16-bit channel of
// 2,000,000 samples each, in runs of 64 (the data source's step) and of 4096 samples, with and without times.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <vector>

#include "core/text/CodePage.h"
#include "logdata/formats/compound/ZelQloReader.h"
// The file is made with the tests' writer, compiled into this program.
#include "logdata/tests/support/QloTestWriter.cpp"

namespace {

constexpr size_t Samples = 2000000;
constexpr size_t PerBlock = 2000;

const std::filesystem::path& benchFile()
{
    static const std::filesystem::path path = [] {
        zel::test::QloTestChannel fixed;
        fixed.stem = "Speed";
        fixed.valueType = 0x44;
        fixed.offsetWidth = 0;
        zel::test::QloTestChannel irregular;
        irregular.stem = "RPM";
        irregular.valueType = 0x82;
        irregular.offsetWidth = 2;
        for (size_t b = 0; b < Samples / PerBlock; ++b) {
            zel::test::QloTestBlock f{b * PerBlock, {}};
            zel::test::QloTestBlock r{b * PerBlock * 3, {}};
            for (size_t i = 0; i < PerBlock; ++i) {
                f.records.push_back({0, b * 7 + i});
                r.records.push_back({b * PerBlock * 3 + i * 3, i});
            }
            fixed.blocks.push_back(std::move(f));
            irregular.blocks.push_back(std::move(r));
        }
        zel::test::QloTestFile file;
        file.addChannel(fixed);
        file.addChannel(irregular);
        auto p = std::filesystem::temp_directory_path() / "qlo_reader_bench.qlo";
        file.write(p, 4096);
        return p;
    }();
    return path;
}

void readChannel(benchmark::State& state)
{
    zel::ZelQloReader reader;
    if (!reader.open(quor::String::fromMultiByte(quor::CP_UTF8, benchFile().string()))) {
        state.SkipWithError("cannot open");
        return;
    }
    zel::QloReaderStream& stream = reader.stream(static_cast<size_t>(state.range(0)));
    const uint32_t run = static_cast<uint32_t>(state.range(1));
    const bool withTimes = state.range(2) != 0;
    std::vector<uint32_t> values(run);
    std::vector<int64_t> times(run);
    size_t total = 0;
    for (auto _ : state) {
        stream.seekBytePosition(0);
        uint32_t n;
        while ((n = stream.readValues32(values.data(), withTimes ? times.data() : nullptr, run)) > 0)
            total += n;
        benchmark::DoNotOptimize(values.data());
        benchmark::DoNotOptimize(times.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(total));
}

} // namespace

// channel (0 fixed-rate float, 1 irregular 16-bit), run length, times
BENCHMARK(readChannel)
    ->Args({0, 64, 1})
    ->Args({0, 4096, 0})
    ->Args({1, 64, 1})
    ->Args({1, 4096, 1})
    ->Unit(benchmark::kMillisecond);
