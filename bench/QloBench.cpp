// Compound log files of 50 channels x 2,000,000 samples (fixed-rate and irregular channels of eight value types):
// opening one into its data source, reading every sample of every channel through the channels' block reads (the
// path the views take), and, for scale, reading the same file into memory with plain sequential reads. The reads of
// single streams show the record decoding alone.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <bit>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/text/CodePage.h"
#include "logdata/channels/BuiltinChannels.h"
#include "logdata/source/LogDataSourceQlo.h"
// The file is made with the tests' writer, compiled into this program.
#include "logdata/tests/support/QloTestWriter.h"

namespace {

constexpr size_t Channels = 50;
constexpr uint64_t Samples = 2000000;
constexpr uint64_t PerBlock = 4096;

// The generated log, written on first use into the temporary folder and removed at exit.
struct BenchFile {
    BenchFile();
    ~BenchFile() { std::filesystem::remove(path); }

    std::filesystem::path path;
    uint64_t bytes = 0;
};

BenchFile::BenchFile()
{
    static const uint32_t types[] = {0x82, 0x44, 0x48, 0x84, 0x01, 0x02, 0x88, 0x83};
    zel::test::QloTestFile compound;
    for (size_t c = 0; c < Channels; ++c) {
        zel::test::QloGeneratedChannel channel;
        zel::test::QloTestChannel& format = channel.format;
        format.stem = "Ch" + std::to_string(c);
        format.valueType = types[c % std::size(types)];
        const bool fixed = c % 2 == 0;
        format.offsetWidth = fixed ? 0 : 2;
        format.tickDenominator = fixed ? 1000 : 10000; // 1 ms, or 0.1 ms ticks with a step of 3
        const std::u16string name(format.stem.begin(), format.stem.end());
        format.description = zel::test::qloChannelXml(name + u"_SRC", {{name, u"V"}});
        channel.records = Samples;
        channel.perBlock = PerBlock;
        channel.tickStep = 3;
        const uint32_t type = format.valueType;
        channel.value = [type, c](uint64_t i) -> uint64_t {
            const double x = static_cast<double>(i % 100000) * 0.01 + static_cast<double>(c);
            if (type == 0x48)
                return std::bit_cast<uint64_t>(x);
            if (type == 0x44)
                return std::bit_cast<uint32_t>(static_cast<float>(x));
            return i * 2654435761u + c;
        };
        compound.addChannel(channel);
    }
    path = std::filesystem::temp_directory_path() / ("qlo_bench_" + std::to_string(::getpid()) + ".qlo");
    compound.write(path, 4096);
    bytes = std::filesystem::file_size(path);
}

const BenchFile& benchFile()
{
    static const BenchFile file;
    return file;
}

quor::String benchPath()
{
    return quor::String::fromMultiByte(quor::CP_UTF8, benchFile().path.string());
}

quor::RCPtr<zel::LogDataSourceQlo> openSource()
{
    quor::RCPtr<zel::LogDataSourceQlo> source(new zel::LogDataSourceQlo(nullptr));
    source->setLimitsQueue(nullptr);
    source->open(benchPath(), nullptr);
    return source;
}

// Peak resident memory in bytes since the last reset (VmHWM), or the process's lifetime peak where the peak cannot
// be reset.
bool resetPeakRss()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    return static_cast<bool>(clear);
}

int64_t peakRss()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stoll(line.substr(6)) * 1024;
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<int64_t>(usage.ru_maxrss) * 1024;
}

int64_t currentRss()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stoll(line.substr(6)) * 1024;
    }
    return 0;
}

// Opening the file into a data source, until its channel list is available.
void BM_QloOpen(benchmark::State& state)
{
    benchFile();
    size_t channels = 0;
    for (auto _ : state) {
        const quor::RCPtr<zel::LogDataSourceQlo> source = openSource();
        channels = source->channelsState()->recordedChannels.size();
        benchmark::DoNotOptimize(channels);
        state.PauseTiming();
        source->close();
        state.ResumeTiming();
    }
    if (channels != Channels)
        state.SkipWithError("the channels did not open");
    state.counters["channels"] = static_cast<double>(channels);
}
BENCHMARK(BM_QloOpen)->Unit(benchmark::kMillisecond);

// The whole file into memory with plain sequential reads.
void BM_RawFileRead(benchmark::State& state)
{
    const BenchFile& file = benchFile();
    std::vector<char> buffer(file.bytes);
    std::memset(buffer.data(), 0, buffer.size());
    for (auto _ : state) {
        const int fd = ::open(file.path.c_str(), O_RDONLY);
        uint64_t done = 0;
        for (ssize_t n; done < file.bytes &&
                        (n = ::read(fd, buffer.data() + done, std::min<uint64_t>(4u << 20, file.bytes - done))) > 0;)
            done += static_cast<uint64_t>(n);
        ::close(fd);
        if (done != file.bytes)
            state.SkipWithError("short read");
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.bytes));
}
BENCHMARK(BM_RawFileRead)->Unit(benchmark::kMillisecond);

// Every sample of every channel, with its time, through the channels' readSamples in blocks of state.range(0)
// samples (256 is the views' block). Each channel is decoded into one buffer of times and typed samples that the
// next channel reuses; the peak resident memory while reading is reported against the bytes of that buffer.
void BM_QloReadAll(benchmark::State& state)
{
    const BenchFile& file = benchFile();
    const uint64_t block = static_cast<uint64_t>(state.range(0));
    const quor::RCPtr<zel::LogDataSourceQlo> source = openSource();
    const std::vector<zel::LogChannelPtr> channels = source->channelsState()->recordedChannels;
    if (channels.size() != Channels) {
        state.SkipWithError("the channels did not open");
        return;
    }
    std::vector<int64_t> times(Samples);
    std::vector<zel::TypedSample> samples(Samples);
    const int64_t held = static_cast<int64_t>(Samples * (sizeof(int64_t) + sizeof(zel::TypedSample)));
    std::memset(times.data(), 0, times.size() * sizeof(int64_t));
    std::memset(static_cast<void*>(samples.data()), 0, samples.size() * sizeof(zel::TypedSample));

    const bool resettable = resetPeakRss();
    const int64_t rssBefore = currentRss();
    uint64_t total = 0;
    for (auto _ : state) {
        for (const zel::LogChannelPtr& channel : channels) {
            const uint32_t type = channel->info()->rawType();
            uint64_t next = 0;
            while (next < Samples) {
                zel::SampleRequest request;
                request.start = next;
                request.times = times.data() + next;
                request.timesCapacity = Samples - next;
                request.samples = samples.data() + next;
                request.samplesCapacity = Samples - next;
                request.maxCount = block;
                request.expectedType = type;
                uint64_t after = next;
                const uint64_t n = channel->readSamples(request, after);
                if (n == 0)
                    break;
                total += n;
                next = after;
            }
            benchmark::DoNotOptimize(samples.data());
        }
    }
    const int64_t peak = peakRss();
    if (total != state.iterations() * Channels * Samples)
        state.SkipWithError("not every sample was read");
    state.SetItemsProcessed(static_cast<int64_t>(total));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.bytes));
    state.counters["decoded_MB_held"] = static_cast<double>(held) / 1e6;
    // Resident before reading (program, libraries, open source and the decode buffer) and the peak while reading;
    // the difference is what reading itself takes.
    state.counters["rss_before_MB"] = static_cast<double>(rssBefore) / 1e6;
    if (resettable) {
        state.counters["peak_rss_MB"] = static_cast<double>(peak) / 1e6;
        state.counters["reading_rss_MB"] = static_cast<double>(peak - rssBefore) / 1e6;
    }
}
BENCHMARK(BM_QloReadAll)->Arg(256)->Arg(4096)->Unit(benchmark::kMillisecond);

// One stream's records decoded straight from the reader in runs of state.range(1), with times: channel 0 is a
// fixed-rate 16-bit channel, channel 1 an irregular float channel.
void BM_QloStreamRead(benchmark::State& state)
{
    zel::ZelQloReader reader;
    if (!reader.open(benchPath())) {
        state.SkipWithError("cannot open");
        return;
    }
    zel::QloReaderStream& stream = reader.stream(static_cast<size_t>(state.range(0)));
    const uint32_t run = static_cast<uint32_t>(state.range(1));
    std::vector<uint64_t> values(run);
    std::vector<int64_t> times(run);
    uint64_t total = 0;
    for (auto _ : state) {
        stream.seekBytePosition(0);
        for (uint32_t n; (n = stream.readValues64(values.data(), times.data(), run)) > 0;)
            total += n;
        benchmark::DoNotOptimize(values.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(total));
}
BENCHMARK(BM_QloStreamRead)->Args({0, 64})->Args({1, 64})->Args({1, 4096})->Unit(benchmark::kMillisecond);

} // namespace
