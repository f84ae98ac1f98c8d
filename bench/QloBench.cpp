// Compound log files of 2,000,000 samples per channel (fixed-rate and irregular channels of eight value types):
// opening one into its data source, reading every sample of every channel through the channels' block reads (the
// path the views take), and, as peers in the same run, reading the same file with plain sequential reads through
// one reused buffer (BM_QloReadAll beside BM_RawFileReadReused, BM_QloReadAllSmallBlocks beside
// BM_RawFileReadSmallBlocks) and writing the decoded output alone (BM_WriteDecodedOutput a sample at a time,
// BM_WriteDecodedOutputWide in whole cache lines as the AVX-512 decoding writes it); the ReusedBlock variants
// decode every block into one reused block, as the views' sample reader does, which leaves the output in the cache. The
// reads of whole files make an untimed pass first, so the timed passes measure reading, not page faults. One log keeps
// each stream in one run of large blocks, the other has its streams take turns in blocks of 64 to 512 bytes, as a
// logger writes them. The reads of single streams show the record decoding alone. The files (about 500 and 420 MB) go
// to the temporary folder ($TMPDIR) and are removed at exit.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/PlainRead.h"
#include "core/io/CompoundFile.h"
#include "core/text/CodePage.h"
#include "logdata/channels/BuiltinChannels.h"
#include "logdata/channels/Var.h"
#include "logdata/source/LogDataSourceQlo.h"
// The file is made with the tests' writer, compiled into this program.
#include "logdata/tests/support/QloTestWriter.h"

namespace {

constexpr uint64_t kSamples = 2000000;
constexpr uint64_t kPerBlock = 4096;
// The log of long runs: 50 channels whose streams are chains of 4096-byte blocks, each chain in one piece.
constexpr size_t kChannels = 50;
// The log as a logger writes it: 40 channels whose streams have blocks of 64 to 512 bytes, taking turns through the
// file.
constexpr size_t kSmallBlockChannels = 40;
constexpr uint32_t kSmallestBlock = 64;
constexpr uint32_t kLargestBlock = 512;
// The plain reads go through one buffer of this size, reused: they measure reading the file, not faulting in fresh
// memory for it. The peer of the channel reads takes a larger one, as a reader would for a whole file.
constexpr size_t kRawReadBuffer = 1 << 20;
constexpr size_t kReusedReadBuffer = 4 << 20;
// The container's streams are read in pieces of this size, as the channel reader's window does.
constexpr size_t kStreamReadBuffer = 64 * 1024;

// A generated log, written on first use into the temporary folder and removed at exit.
struct BenchFile {
    BenchFile(const char* name, size_t channels, const zel::test::QloTestLayout& layout);
    ~BenchFile() { std::filesystem::remove(path); }

    std::filesystem::path path;
    size_t channels = 0;
    uint64_t bytes = 0;
};

BenchFile::BenchFile(const char* name, size_t channelCount, const zel::test::QloTestLayout& layout)
    : channels(channelCount)
{
    using quorcom::Var;
    static const uint32_t types[] = {Var::Int16, Var::Float,  Var::Double, Var::Int32,
                                     Var::UInt8, Var::UInt16, Var::Int64,  Var::Int24};
    zel::test::QloTestFile compound;
    for (size_t c = 0; c < channels; ++c) {
        zel::test::QloGeneratedChannel channel;
        zel::test::QloTestChannel& format = channel.format;
        format.stem = "Ch" + std::to_string(c);
        format.valueType = types[c % std::size(types)];
        const bool fixed = c % 2 == 0;
        format.offsetWidth = fixed ? 0 : 2;
        format.tickDenominator = fixed ? 1000 : 10000; // 1 ms, or 0.1 ms ticks with a step of 3
        format.description = zel::test::qloDescription(format.stem);
        channel.records = kSamples;
        channel.perBlock = kPerBlock;
        channel.tickStep = 3;
        channel.value = [type = format.valueType, c](uint64_t i) { return zel::test::qloValueBits(type, c, i); };
        compound.addChannel(channel);
    }
    path = std::filesystem::temp_directory_path() /
           ("qlo_bench_" + std::string(name) + "_" + std::to_string(::getpid()) + ".qlo");
    compound.write(path, layout);
    bytes = std::filesystem::file_size(path);
}

const BenchFile& benchFile()
{
    static const BenchFile file("runs", kChannels, zel::test::QloTestLayout{4096});
    return file;
}

const BenchFile& smallBlockFile()
{
    static const BenchFile file("small", kSmallBlockChannels, [] {
        // Both streams of channel c (format, then data) take one size, from 64 bytes for the first channel to 512
        // for the last.
        zel::test::QloTestLayout layout;
        layout.blockSize = kLargestBlock;
        layout.interleaved = true;
        for (size_t c = 0; c < kSmallBlockChannels; ++c) {
            const auto size = static_cast<uint32_t>(kSmallestBlock +
                                                    (kLargestBlock - kSmallestBlock) * c / (kSmallBlockChannels - 1));
            layout.streamBlockSizes.insert(layout.streamBlockSizes.end(), 2, size);
        }
        return layout;
    }());
    return file;
}

quor::String pathOf(const BenchFile& file)
{
    return quor::String::fromMultiByte(quor::CP_UTF8, file.path.string());
}

quor::RCPtr<zel::LogDataSourceQlo> openSource(const BenchFile& file)
{
    quor::RCPtr<zel::LogDataSourceQlo> source(new zel::LogDataSourceQlo(nullptr));
    source->setLimitsQueue(nullptr);
    source->open(pathOf(file), nullptr);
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
    const BenchFile& file = benchFile();
    size_t channels = 0;
    for (auto _ : state) {
        const quor::RCPtr<zel::LogDataSourceQlo> source = openSource(file);
        channels = source->channelsState()->recordedChannels.size();
        benchmark::DoNotOptimize(channels);
        state.PauseTiming();
        source->close();
        state.ResumeTiming();
    }
    if (channels != file.channels)
        state.SkipWithError("the channels did not open");
    state.counters["channels"] = static_cast<double>(channels);
}
BENCHMARK(BM_QloOpen)->Unit(benchmark::kMillisecond);

// The whole file with plain sequential reads through one reused buffer of bufferSize bytes. An untimed pass first
// brings the file into the system's cache and the buffer's pages into the process, so the timed passes measure
// reading, not faulting.
void readRaw(benchmark::State& state, const BenchFile& file, size_t bufferSize)
{
    std::vector<char> buffer(bufferSize);
    std::memset(buffer.data(), 0, buffer.size());
    const auto readOnce = [&] { return quor::bench::readWholeFile(file.path, file.bytes, buffer); };
    if (!readOnce()) {
        state.SkipWithError("short read");
        return;
    }
    for (auto _ : state) {
        if (!readOnce())
            state.SkipWithError("short read");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.bytes));
    state.counters["file_MB"] = static_cast<double>(file.bytes) / 1e6;
}

// Every sample of every channel, with its time, through the channels' readSamples in blocks of state.range(0)
// samples (256 is the views' block). Each channel is decoded into one buffer of times and typed samples that the
// next channel reuses; the peak resident memory while reading is reported against the bytes of that buffer. With
// reusedBlock, every block goes to the start of that buffer instead, as the views' sample reader decodes each block
// into one block it reuses: the output then stays in the cache, and the figure is the reading and decoding alone.
void readAllChannels(benchmark::State& state, const BenchFile& file, bool reusedBlock = false)
{
    const uint64_t block = static_cast<uint64_t>(state.range(0));
    const quor::RCPtr<zel::LogDataSourceQlo> source = openSource(file);
    const std::vector<zel::LogChannelPtr> channels = source->channelsState()->recordedChannels;
    if (channels.size() != file.channels) {
        state.SkipWithError("the channels did not open");
        return;
    }
    std::vector<int64_t> times(kSamples);
    std::vector<zel::TypedSample> samples(kSamples);
    const int64_t held = static_cast<int64_t>(kSamples * (sizeof(int64_t) + sizeof(zel::TypedSample)));
    std::memset(times.data(), 0, times.size() * sizeof(int64_t));
    std::memset(static_cast<void*>(samples.data()), 0, samples.size() * sizeof(zel::TypedSample));

    uint64_t total = 0;
    const auto readAll = [&] {
        for (const zel::LogChannelPtr& channel : channels) {
            const uint32_t type = channel->info()->rawType();
            uint64_t next = 0;
            while (next < kSamples) {
                zel::SampleRequest request;
                const uint64_t at = reusedBlock ? 0 : next;
                request.start = next;
                request.times = times.data() + at;
                request.timesCapacity = kSamples - at;
                request.samples = samples.data() + at;
                request.samplesCapacity = kSamples - at;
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
    };
    // An untimed pass first, as the plain reads have: the timed passes measure decoding, not faulting the file's
    // pages into the process.
    const bool resettable = resetPeakRss();
    const int64_t rssBefore = currentRss();
    readAll();
    const int64_t rssWarm = currentRss();
    total = 0;
    for (auto _ : state)
        readAll();
    const int64_t peak = peakRss();
    if (total != state.iterations() * file.channels * kSamples)
        state.SkipWithError("not every sample was read");
    state.SetItemsProcessed(static_cast<int64_t>(total));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.bytes));
    state.counters["decoded_MB_held"] = static_cast<double>(held) / 1e6;
    // Resident before reading (program, libraries, open source and the decode buffer) and the peak while reading;
    // the difference is what reading itself takes. Pages of the file that the source read through its mapping count
    // as resident too (shared with the system's file cache): opening a log in small scattered blocks touches most of
    // it.
    state.counters["rss_before_MB"] = static_cast<double>(rssBefore) / 1e6;
    state.counters["rss_warm_MB"] = static_cast<double>(rssWarm) / 1e6;
    if (resettable) {
        state.counters["peak_rss_MB"] = static_cast<double>(peak) / 1e6;
        state.counters["reading_rss_MB"] = static_cast<double>(peak - rssBefore) / 1e6;
    }
}

void BM_RawFileRead(benchmark::State& state)
{
    readRaw(state, benchFile(), kRawReadBuffer);
}
BENCHMARK(BM_RawFileRead)->Unit(benchmark::kMillisecond);

// The peer of BM_QloReadAll: the same file through one reused buffer of 4 MiB.
void BM_RawFileReadReused(benchmark::State& state)
{
    readRaw(state, benchFile(), kReusedReadBuffer);
}
BENCHMARK(BM_RawFileReadReused)->Unit(benchmark::kMillisecond);

void BM_QloReadAll(benchmark::State& state)
{
    readAllChannels(state, benchFile());
}
BENCHMARK(BM_QloReadAll)->Arg(256)->Arg(4096)->Unit(benchmark::kMillisecond);

// BM_QloReadAll with each block decoded into one reused block.
void BM_QloReadAllReusedBlock(benchmark::State& state)
{
    readAllChannels(state, benchFile(), true);
}
BENCHMARK(BM_QloReadAllReusedBlock)->Arg(256)->Arg(4096)->Unit(benchmark::kMillisecond);

// The floor under BM_QloReadAll: the same output written without reading anything, each channel's times and typed
// samples into the same reused buffers in blocks of state.range(0) samples. The output is 17 bytes a sample,
// about three and a half times the bytes of the file, into buffers too large to stay in the cache.
void BM_WriteDecodedOutput(benchmark::State& state)
{
    const uint64_t block = static_cast<uint64_t>(state.range(0));
    std::vector<int64_t> times(kSamples);
    std::vector<zel::TypedSample> samples(kSamples);
    std::memset(times.data(), 0, times.size() * sizeof(int64_t));
    std::memset(static_cast<void*>(samples.data()), 0, samples.size() * sizeof(zel::TypedSample));
    uint64_t total = 0;
    for (auto _ : state) {
        for (size_t c = 0; c < kChannels; ++c) {
            const auto type = static_cast<uint8_t>(quorcom::Var::Int16);
            for (uint64_t next = 0; next < kSamples; next += block) {
                const uint64_t n = std::min(block, kSamples - next);
                int64_t* t = times.data() + next;
                zel::TypedSample* out = samples.data() + next;
                for (uint64_t k = 0; k < n; ++k) {
                    const uint64_t value = (next + k) ^ c;
                    t[k] = static_cast<int64_t>((next + k) * 1000000);
                    out[k].type = type;
                    std::memcpy(out[k].bytes, &value, sizeof value);
                }
                benchmark::DoNotOptimize(out);
                total += n;
            }
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(total));
}
BENCHMARK(BM_WriteDecodedOutput)->Arg(256)->Arg(4096)->Unit(benchmark::kMillisecond);

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// The same bytes of each block stored as the AVX-512 decoding stores them: whole aligned 64-byte lines from the
// first aligned one, the ends of the block as unaligned lines overlapping them. The values are not decoded from
// anything (each line is the block's pattern), so this is the cost of the stores alone.
[[gnu::target("avx512f,avx512bw")]] void writeLines(uint8_t* at, size_t bytes, __m512i line)
{
    if (bytes < 64) {
        _mm512_mask_storeu_epi8(at, (uint64_t{1} << bytes) - 1, line);
        return;
    }
    _mm512_storeu_si512(at, line);
    for (uint8_t* p = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(at) + 63) & ~uintptr_t{63});
         p + 64 <= at + bytes; p += 64)
        _mm512_store_si512(p, line);
    _mm512_storeu_si512(at + bytes - 64, line);
}

[[gnu::target("avx512f,avx512bw")]] void writeDecodedBlockWide(uint8_t* samples, int64_t* times, uint64_t n,
                                                               uint64_t pattern)
{
    const __m512i line = _mm512_set1_epi64(static_cast<int64_t>(pattern));
    writeLines(samples, n * sizeof(zel::TypedSample), line);
    writeLines(reinterpret_cast<uint8_t*>(times), n * sizeof(int64_t), line);
}

// BM_WriteDecodedOutput with whole-line stores: the floor of the output alone for the AVX-512 decoding.
void BM_WriteDecodedOutputWide(benchmark::State& state)
{
    __builtin_cpu_init();
    if (!__builtin_cpu_supports("avx512f") || !__builtin_cpu_supports("avx512bw")) {
        state.SkipWithError("no AVX-512 on this processor");
        return;
    }
    const uint64_t block = static_cast<uint64_t>(state.range(0));
    std::vector<int64_t> times(kSamples);
    std::vector<zel::TypedSample> samples(kSamples);
    std::memset(times.data(), 0, times.size() * sizeof(int64_t));
    std::memset(static_cast<void*>(samples.data()), 0, samples.size() * sizeof(zel::TypedSample));
    uint64_t total = 0;
    for (auto _ : state) {
        for (size_t c = 0; c < kChannels; ++c) {
            for (uint64_t next = 0; next < kSamples; next += block) {
                const uint64_t n = std::min(block, kSamples - next);
                writeDecodedBlockWide(reinterpret_cast<uint8_t*>(samples.data() + next), times.data() + next, n,
                                      next ^ c);
                benchmark::DoNotOptimize(samples.data());
                total += n;
            }
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(total));
}
BENCHMARK(BM_WriteDecodedOutputWide)->Arg(256)->Arg(4096)->Unit(benchmark::kMillisecond);
#endif

// The same reads of the log whose streams take turns in small blocks.
void BM_RawFileReadSmallBlocks(benchmark::State& state)
{
    readRaw(state, smallBlockFile(), kRawReadBuffer);
}
BENCHMARK(BM_RawFileReadSmallBlocks)->Unit(benchmark::kMillisecond);

void BM_QloReadAllSmallBlocks(benchmark::State& state)
{
    readAllChannels(state, smallBlockFile());
}
BENCHMARK(BM_QloReadAllSmallBlocks)->Arg(256)->Arg(4096)->Unit(benchmark::kMillisecond);

void BM_QloReadAllSmallBlocksReusedBlock(benchmark::State& state)
{
    readAllChannels(state, smallBlockFile(), true);
}
BENCHMARK(BM_QloReadAllSmallBlocksReusedBlock)->Arg(256)->Arg(4096)->Unit(benchmark::kMillisecond);

// Every stream of the same log read through the container into one reused buffer, without decoding: the cost of
// walking the scattered blocks, beside the plain read of the file.
void BM_CompoundReadSmallBlocks(benchmark::State& state)
{
    const BenchFile& file = smallBlockFile();
    quor::CompoundFile compound;
    if (!compound.open(pathOf(file))) {
        state.SkipWithError("cannot open");
        return;
    }
    std::vector<char> buffer(kStreamReadBuffer);
    uint64_t total = 0;
    for (auto _ : state) {
        for (const quor::CompoundFileEntry& entry : compound.entries()) {
            quor::CompoundFileStream* stream = compound.openStream(entry.name);
            for (uint64_t left = static_cast<uint64_t>(stream->length()); left > 0;) {
                const uint64_t n = std::min<uint64_t>(left, buffer.size());
                if (!stream->read(buffer.data(), n)) {
                    state.SkipWithError("short read");
                    break;
                }
                benchmark::DoNotOptimize(buffer.data());
                left -= n;
                total += n;
            }
            compound.closeStream(stream);
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(total));
}
BENCHMARK(BM_CompoundReadSmallBlocks)->Unit(benchmark::kMillisecond);

// One stream's records decoded straight from the reader in runs of state.range(1), with times: channel 0 is a
// fixed-rate 16-bit channel, channel 1 an irregular float channel.
void BM_QloStreamRead(benchmark::State& state)
{
    zel::ZelQloReader reader;
    if (!reader.open(pathOf(benchFile()))) {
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
