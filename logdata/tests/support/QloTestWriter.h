// Test support: writes compound log files (the compound container with per-channel format and data streams,
// ECU identity, notes and markers) so that reader tests can build their fixtures in code.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "logdata/channels/Var.h"

namespace zel::test {

using Bytes = std::vector<uint8_t>;

// One record: its tick (ignored by fixed-rate channels, whose record i has tick key + i) and the bits of its value
// (the low value-size bytes are stored).
struct QloTestRecord {
    uint64_t tick = 0;
    uint64_t value = 0;
};

struct QloTestBlock {
    uint64_t key = 0;
    std::vector<QloTestRecord> records;
};

// A channel as written: the format stream's fields (all of them settable, so damaged headers can be made) and its
// blocks of records.
struct QloTestChannel {
    std::string stem;
    std::u16string description;
    uint32_t valueType = quorcom::Var::Int16;
    int64_t dataSize = -1; // -1: the value type's low four bits
    uint32_t offsetWidth = 2;
    uint32_t formatVersion = 2;
    uint32_t structureSize = 36;
    uint32_t ticksPerSecond = 0;
    uint64_t tickNumerator = 1;
    uint64_t tickDenominator = 1000;
    uint32_t positionVersion = 0;
    std::vector<QloTestBlock> blocks;

    uint32_t valueSize() const
    {
        return dataSize >= 0 ? static_cast<uint32_t>(dataSize) : (valueType & quorcom::Var::SizeMask);
    }
    // Only the low byte of the stored offset width counts.
    uint32_t recordOffsetWidth() const { return offsetWidth & 0xFF; }
    uint32_t recordSize() const { return recordOffsetWidth() + valueSize(); }
};

// A sample as a reader should deliver it: time in microseconds, the value bits cut to the value size, and the time
// in nanoseconds.
struct QloTestSample {
    int64_t micros = 0;
    uint64_t bits = 0;
    int64_t nanos = 0;
};

// The time in microseconds (nanoseconds: floored, held at the largest time past the range) of a tick of the channel,
// and every sample of the channel in data-stream order, worked out from the channel as written (independently of
// the readers).
int64_t qloTickMicros(const QloTestChannel& channel, uint64_t tick);
int64_t qloTickNanos(const QloTestChannel& channel, uint64_t tick);
std::vector<QloTestSample> qloExpectedSamples(const QloTestChannel& channel);

// A channel whose records are computed while the file is written, for logs too large to hold in memory: record i
// lies in block i / perBlock, has tick i x tickStep (fixed-rate channels: i) and the value bits value(i). The
// format fields come from format; its blocks are not used.
struct QloGeneratedChannel {
    QloTestChannel format;
    uint64_t records = 0;
    uint64_t perBlock = 4096;
    uint64_t tickStep = 1;
    std::function<uint64_t(uint64_t)> value;

    uint64_t tickOf(uint64_t i) const { return format.recordOffsetWidth() == 0 ? i : i * tickStep; }
    uint64_t blockKey(uint64_t block) const { return tickOf(block * perBlock); }
};

// The bytes of a channel's format stream (".qcf") and data stream (".qcd"); the position records point at the
// blocks as they are laid out one after the other in the data stream.
Bytes qcfBytes(const QloTestChannel& channel);
Bytes qcdBytes(const QloTestChannel& channel);
Bytes qcfBytes(const QloGeneratedChannel& channel);

// One output of a channel's XML description.
struct QloTestOutput {
    std::u16string name;
    std::u16string unit{};  // "unit" of the channel record; empty: not written
    int64_t rawType = -1;   // "raw_type" of the record; -1: not written
    std::u16string extra{}; // further elements written as they are
};

// An XML channel description: "src_name", the given further elements (for example "<units>V</units>") and one
// "output" element per output.
std::u16string qloChannelXml(const std::u16string& sourceName, const std::vector<QloTestOutput>& outputs,
                             const std::u16string& fields = u"");

// A text as stored in the file's streams: 32-bit count of UTF-16 units, then the units (UTF-16LE).
Bytes qloText(const std::u16string& text);

struct QloTestMarker {
    int64_t timeMillis = 0;
    uint32_t type = 0;
    uint32_t second = 0;
    std::u16string text;
};

// The bytes of a "markers.qlm" stream: a 24-byte header, version, then the markers.
Bytes markerBytes(const std::vector<QloTestMarker>& markers, uint32_t version = 0);

// How QloTestFile::write lays the streams' blocks out in the file. The directory comes first, in blocks of
// blockSize.
struct QloTestLayout {
    uint32_t blockSize = 512;
    // Block size of each stream in directory order; streams beyond the list take blockSize.
    std::vector<uint32_t> streamBlockSizes{};
    // Each stream's blocks spread evenly through the file, the streams taking turns (as a logger writes them as the
    // data comes); otherwise every stream's chain lies in one piece, stream after stream.
    bool interleaved = false;
};

// A compound log file under construction: named streams in directory order.
class QloTestFile {
public:
    void addStream(const std::string& name, Bytes bytes);
    // Adds stem.qcf and stem.qcd.
    void addChannel(const QloTestChannel& channel);
    // Adds stem.qcf and a stem.qcd whose records are computed when the file is written.
    void addChannel(const QloGeneratedChannel& channel);
    void setEcuInfo(const std::u16string& type, const std::u16string& version);
    void setNotes(const std::u16string& notes);
    void setMetaNotes(const std::u16string& notes);
    void setMarkers(const std::vector<QloTestMarker>& markers);

    // The stream of that name (for damaging it before writing); throws when there is none.
    Bytes& stream(const std::string& name);
    void removeStream(const std::string& name);

    // Writes the compound file; every stream is a chain of blocks of blockSize bytes. The file is written block by
    // block, so generated streams never exist in memory as a whole.
    void write(const std::filesystem::path& path, uint32_t blockSize = 512) const;
    void write(const std::filesystem::path& path, const QloTestLayout& layout) const;

private:
    // A stream as stored bytes, or as a length and a function that fills any range of it.
    struct Stream {
        std::string name;
        Bytes bytes;
        uint64_t length = 0;
        std::function<void(uint64_t offset, uint8_t* out, size_t n)> fill;
    };
    std::vector<Stream> m_streams;
};

// Value bits of record i of a block, n counting every record of the channel; the block is given by its first key
// (irregular channels) or its index (fixed-rate channels).
using QloValueFunction = std::function<uint64_t(uint64_t block, size_t i, uint64_t n)>;
// A channel with offsets: one block per key, perBlock records at key + i * step + i % 3.
QloTestChannel qloIrregularChannel(std::string stem, uint32_t valueType, uint32_t offsetWidth,
                                   const std::vector<uint64_t>& keys, size_t perBlock, uint64_t step,
                                   std::u16string description, const QloValueFunction& value);
// A fixed-rate channel of blocks * perBlock records.
QloTestChannel qloFixedRateChannel(std::string stem, uint32_t valueType, size_t blocks, size_t perBlock,
                                   std::u16string description, const QloValueFunction& value);

// Value bits of record n of a channel of a value type: real floats and doubles for the float types, a spread of
// integers (negative ones included for the signed types) for the others; seed tells channels apart.
uint64_t qloValueBits(uint32_t valueType, uint64_t seed, uint64_t n);
// The description of a channel with one output named after its stem, in unit "u<stem>", from source "<stem>_SRC".
std::u16string qloDescription(const std::string& stem);
// The same channels with that description and the values of qloValueBits.
QloTestChannel qloIrregularChannel(std::string stem, uint32_t valueType, uint32_t offsetWidth,
                                   const std::vector<uint64_t>& keys, size_t perBlock, uint64_t step, uint64_t seed);
QloTestChannel qloFixedRateChannel(std::string stem, uint32_t valueType, size_t blocks, size_t perBlock, uint64_t seed);

// Eight channels of eight value types, one of each offset width and both time bases: "RPM" (Int16, offsets of 2
// bytes), "Speed" (Float, fixed rate of 10 ms), "Lambda" (Double, 4), "Gear" (UInt8, 1), "Count" (Int64, 8),
// "Press" (Int24, 3), "Temp" (UInt32, fixed rate, short structure of 50 ticks per second) and "Flags" (Int8, 2,
// a single record). Blocks start at odd keys and far apart, so runs cross block boundaries.
std::vector<QloTestChannel> qloEightTypeChannels();

} // namespace zel::test
