// Test support: writes compound log files (the compound container with per-channel format and data streams,
// ECU identity, notes and markers) so that reader tests can build their fixtures in code.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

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
    uint32_t valueType = 0x82;
    int64_t dataSize = -1; // -1: the value type's low four bits
    uint32_t offsetWidth = 2;
    uint32_t formatVersion = 2;
    uint32_t structureSize = 36;
    uint32_t ticksPerSecond = 0;
    uint64_t tickNumerator = 1;
    uint64_t tickDenominator = 1000;
    uint32_t positionVersion = 0;
    std::vector<QloTestBlock> blocks;

    uint32_t valueSize() const { return dataSize >= 0 ? static_cast<uint32_t>(dataSize) : (valueType & 0x0F); }
    // Only the low byte of the stored offset width counts.
    uint32_t recordOffsetWidth() const { return offsetWidth & 0xFF; }
    uint32_t recordSize() const { return recordOffsetWidth() + valueSize(); }
};

// The bytes of a channel's format stream (".qcf") and data stream (".qcd"); the position records point at the
// blocks as they are laid out one after the other in the data stream.
Bytes qcfBytes(const QloTestChannel& channel);
Bytes qcdBytes(const QloTestChannel& channel);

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

// A compound log file under construction: named streams in directory order.
class QloTestFile {
public:
    void addStream(const std::string& name, Bytes bytes);
    // Adds stem.qcf and stem.qcd.
    void addChannel(const QloTestChannel& channel);
    void setEcuInfo(const std::u16string& type, const std::u16string& version);
    void setNotes(const std::u16string& notes);
    void setMetaNotes(const std::u16string& notes);
    void setMarkers(const std::vector<QloTestMarker>& markers);

    // The stream of that name (for damaging it before writing); throws when there is none.
    Bytes& stream(const std::string& name);
    void removeStream(const std::string& name);

    // Writes the compound file; every stream is a chain of blocks of blockSize bytes.
    void write(const std::filesystem::path& path, uint32_t blockSize = 512) const;

private:
    std::vector<std::pair<std::string, Bytes>> m_streams;
};

} // namespace zel::test
