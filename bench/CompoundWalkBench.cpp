// The compound container's walk along scattered chains of small blocks, without any record decoding: a log of 40
// channels whose streams take turns through the file in blocks of 64 to 512 bytes (as a logger writes them), every
// stream read whole through the container, beside a plain sequential read of the same file through one reused buffer
// (BM_RawFileReadSmallBlocks). BM_CompoundWalkSmallBlocks hands the blocks over in place (readPieces, the channel
// reader's path) in runs of state.range(0) bytes; BM_CompoundCopySmallBlocks copies them with read. The Fresh variant
// opens the file for every pass, so the chains are found anew and the mapping's pages touched for the first time;
// BM_LogOpenSmallBlocks opens the file as a log (the reader finds where every channel ends). Every read makes an
// untimed pass first, so the timed passes measure reading, not page faults. The file (about 420 MB) goes to the
// temporary folder ($TMPDIR) and is removed at exit.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/PlainRead.h"
#include "core/io/CompoundFile.h"
#include "core/text/CodePage.h"
#include "logdata/channels/Var.h"
#include "logdata/formats/compound/ZelQloReader.h"
#include "logdata/tests/support/QloTestWriter.h"

namespace {

constexpr uint64_t kWalkSamples = 2000000;
constexpr uint64_t kWalkPerBlock = 4096;
constexpr size_t kWalkChannels = 40;
constexpr uint32_t kWalkSmallestBlock = 64;
constexpr uint32_t kWalkLargestBlock = 512;
constexpr size_t kWalkRawBuffer = 1 << 20;

struct WalkFile {
    WalkFile();
    ~WalkFile() { std::filesystem::remove(path); }

    std::filesystem::path path;
    quor::String name;
    uint64_t bytes = 0;
};

WalkFile::WalkFile()
{
    using quorcom::Var;
    static const uint32_t types[] = {Var::Int16, Var::Float,  Var::Double, Var::Int32,
                                     Var::UInt8, Var::UInt16, Var::Int64,  Var::Int24};
    zel::test::QloTestFile compound;
    zel::test::QloTestLayout layout;
    layout.blockSize = kWalkLargestBlock;
    layout.interleaved = true;
    for (size_t c = 0; c < kWalkChannels; ++c) {
        zel::test::QloGeneratedChannel channel;
        zel::test::QloTestChannel& format = channel.format;
        format.stem = "Ch" + std::to_string(c);
        format.valueType = types[c % std::size(types)];
        const bool fixed = c % 2 == 0;
        format.offsetWidth = fixed ? 0 : 2;
        format.tickDenominator = fixed ? 1000 : 10000;
        format.description = zel::test::qloDescription(format.stem);
        channel.records = kWalkSamples;
        channel.perBlock = kWalkPerBlock;
        channel.tickStep = 3;
        channel.value = [type = format.valueType, c](uint64_t i) { return zel::test::qloValueBits(type, c, i); };
        compound.addChannel(channel);
        // Both streams of channel c (format, then data) take one size, from 64 bytes for the first channel to 512
        // for the last.
        const auto size = static_cast<uint32_t>(kWalkSmallestBlock +
                                                (kWalkLargestBlock - kWalkSmallestBlock) * c / (kWalkChannels - 1));
        layout.streamBlockSizes.insert(layout.streamBlockSizes.end(), 2, size);
    }
    path = std::filesystem::temp_directory_path() / ("compound_walk_" + std::to_string(::getpid()) + ".qlo");
    compound.write(path, layout);
    bytes = std::filesystem::file_size(path);
    name = quor::String::fromMultiByte(quor::CP_UTF8, path.string());
}

const WalkFile& walkFile()
{
    static const WalkFile file;
    return file;
}

void BM_RawFileReadSmallBlocks(benchmark::State& state)
{
    const WalkFile& file = walkFile();
    std::vector<char> buffer(kWalkRawBuffer);
    std::memset(buffer.data(), 0, buffer.size());
    const auto readOnce = [&] { return quor::bench::readWholeFile(file.path, file.bytes, buffer); };
    if (!readOnce())
        state.SkipWithError("short read");
    for (auto _ : state) {
        if (!readOnce())
            state.SkipWithError("short read");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file.bytes));
}
BENCHMARK(BM_RawFileReadSmallBlocks)->Unit(benchmark::kMillisecond);

// Appends the pieces to a run buffer, as the channel reader's run copy does.
struct WalkRun {
    uint8_t* to;
    static void take(void* context, const uint8_t* bytes, uint32_t size)
    {
        auto& run = *static_cast<WalkRun*>(context);
        std::memcpy(run.to, bytes, size);
        run.to += size;
    }
};

// Every stream of the file read whole, in runs of run bytes, by walk or by copy; the bytes read.
uint64_t readStreams(quor::CompoundFile& compound, std::vector<quor::CompoundFileStream*>& streams, uint64_t run,
                     std::vector<uint8_t>& buffer, bool inPlace)
{
    uint64_t total = 0;
    for (quor::CompoundFileStream* stream : streams) {
        if (!stream->seek(0))
            continue;
        for (uint64_t left = static_cast<uint64_t>(stream->length()); left > 0;) {
            const uint64_t n = std::min(left, run);
            if (inPlace) {
                WalkRun copy{buffer.data()};
                if (stream->readPieces(n, &WalkRun::take, &copy) != n)
                    return total;
            } else if (!stream->read(buffer.data(), n)) {
                return total;
            }
            benchmark::DoNotOptimize(buffer.data());
            left -= n;
            total += n;
        }
    }
    static_cast<void>(compound);
    return total;
}

void walkAll(benchmark::State& state, bool inPlace, bool fresh)
{
    const WalkFile& file = walkFile();
    const uint64_t run = static_cast<uint64_t>(state.range(0));
    std::vector<uint8_t> buffer(run);
    quor::CompoundFile compound;
    std::vector<quor::CompoundFileStream*> streams;
    uint64_t expected = 0;
    const auto openAll = [&] {
        streams.clear();
        expected = 0;
        if (!compound.open(file.name))
            return false;
        for (const quor::CompoundFileEntry& entry : compound.entries()) {
            streams.push_back(compound.openStream(entry.name));
            expected += static_cast<uint64_t>(entry.length);
        }
        return true;
    };
    if (!openAll() || readStreams(compound, streams, run, buffer, inPlace) != expected) {
        state.SkipWithError("cannot read");
        return;
    }
    uint64_t total = 0;
    for (auto _ : state) {
        if (fresh && !openAll()) {
            state.SkipWithError("cannot open");
            break;
        }
        const uint64_t got = readStreams(compound, streams, run, buffer, inPlace);
        if (got != expected)
            state.SkipWithError("short read");
        total += got;
    }
    state.SetBytesProcessed(static_cast<int64_t>(total));
}

void BM_CompoundWalkSmallBlocks(benchmark::State& state)
{
    walkAll(state, true, false);
}
BENCHMARK(BM_CompoundWalkSmallBlocks)->Arg(16 << 10)->Arg(256 << 10)->Unit(benchmark::kMillisecond);

void BM_CompoundWalkSmallBlocksFresh(benchmark::State& state)
{
    walkAll(state, true, true);
}
BENCHMARK(BM_CompoundWalkSmallBlocksFresh)->Arg(256 << 10)->Unit(benchmark::kMillisecond);

void BM_CompoundCopySmallBlocks(benchmark::State& state)
{
    walkAll(state, false, false);
}
BENCHMARK(BM_CompoundCopySmallBlocks)->Arg(256 << 10)->Unit(benchmark::kMillisecond);

void BM_LogOpenSmallBlocks(benchmark::State& state)
{
    const WalkFile& file = walkFile();
    size_t streams = 0;
    for (auto _ : state) {
        zel::ZelQloReader reader;
        if (!reader.open(file.name)) {
            state.SkipWithError("cannot open");
            break;
        }
        streams = reader.streamCount();
        state.PauseTiming();
        reader.close();
        state.ResumeTiming();
    }
    state.counters["streams"] = static_cast<double>(streams);
}
BENCHMARK(BM_LogOpenSmallBlocks)->Unit(benchmark::kMillisecond);

} // namespace
