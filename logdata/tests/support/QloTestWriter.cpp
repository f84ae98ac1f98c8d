#include "logdata/tests/support/QloTestWriter.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace zel::test {

namespace {

void putLE(Bytes& out, uint64_t value, unsigned width)
{
    for (unsigned i = 0; i < width; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void setLE(Bytes& out, size_t at, uint64_t value, unsigned width)
{
    for (unsigned i = 0; i < width; ++i)
        out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

} // namespace

Bytes qloText(const std::u16string& text)
{
    Bytes out;
    putLE(out, text.size(), 4);
    for (char16_t unit : text)
        putLE(out, unit, 2);
    return out;
}

Bytes qcfBytes(const QloTestChannel& channel)
{
    static const char magic[] = "QUOR v4 LOGGING CHANNEL FORMAT\x1A";
    Bytes out(magic, magic + 31);
    putLE(out, channel.formatVersion, 4);
    const Bytes description = qloText(channel.description);
    out.insert(out.end(), description.begin(), description.end());
    putLE(out, channel.valueType, 4);
    putLE(out, channel.structureSize, 4);
    putLE(out, channel.ticksPerSecond, 4);
    putLE(out, channel.offsetWidth, 4);
    putLE(out, channel.valueSize(), 4);
    if (channel.structureSize > 20) {
        putLE(out, channel.tickNumerator, 8);
        putLE(out, channel.tickDenominator, 8);
    }
    putLE(out, channel.positionVersion, 4);
    uint64_t offset = 0;
    for (const QloTestBlock& block : channel.blocks) {
        putLE(out, block.key, 8);
        putLE(out, offset, 8);
        putLE(out, 0, 8); // the four trailing words
        offset += block.records.size() * channel.recordSize();
    }
    return out;
}

Bytes qcdBytes(const QloTestChannel& channel)
{
    Bytes out;
    for (const QloTestBlock& block : channel.blocks) {
        for (const QloTestRecord& record : block.records) {
            if (channel.recordOffsetWidth() > 0)
                putLE(out, record.tick - block.key, channel.recordOffsetWidth());
            putLE(out, record.value, channel.valueSize());
        }
    }
    return out;
}

Bytes markerBytes(const std::vector<QloTestMarker>& markers, uint32_t version)
{
    Bytes out(24, 0xEE); // header, ignored by readers
    putLE(out, version, 4);
    for (const QloTestMarker& marker : markers) {
        putLE(out, static_cast<uint64_t>(marker.timeMillis), 8);
        putLE(out, marker.type, 4);
        putLE(out, marker.second, 4);
        const Bytes text = qloText(marker.text);
        out.insert(out.end(), text.begin(), text.end());
    }
    return out;
}

void QloTestFile::addStream(const std::string& name, Bytes bytes)
{
    m_streams.emplace_back(name, std::move(bytes));
}

void QloTestFile::addChannel(const QloTestChannel& channel)
{
    addStream(channel.stem + ".qcf", qcfBytes(channel));
    addStream(channel.stem + ".qcd", qcdBytes(channel));
}

void QloTestFile::setEcuInfo(const std::u16string& type, const std::u16string& version)
{
    Bytes bytes = qloText(type);
    const Bytes second = qloText(version);
    bytes.insert(bytes.end(), second.begin(), second.end());
    addStream("ecu_info", std::move(bytes));
}

void QloTestFile::setNotes(const std::u16string& notes)
{
    addStream("notes", qloText(notes));
}

void QloTestFile::setMetaNotes(const std::u16string& notes)
{
    addStream("meta_notes", qloText(notes));
}

void QloTestFile::setMarkers(const std::vector<QloTestMarker>& markers)
{
    addStream("markers.qlm", markerBytes(markers));
}

Bytes& QloTestFile::stream(const std::string& name)
{
    for (auto& [streamName, bytes] : m_streams) {
        if (streamName == name)
            return bytes;
    }
    throw std::invalid_argument("no stream " + name);
}

void QloTestFile::removeStream(const std::string& name)
{
    std::erase_if(m_streams, [&](const auto& s) { return s.first == name; });
}

void QloTestFile::write(const std::filesystem::path& path, uint32_t blockSize) const
{
    constexpr uint32_t headerSize = 54;
    constexpr uint32_t entryFixed = 44;
    const uint64_t payload = blockSize - 8;
    const auto blocksFor = [&](uint64_t length) { return std::max<uint64_t>(1, (length + payload - 1) / payload); };

    // Directory: header then one entry per stream; its blocks come first, then each stream's blocks in order.
    uint64_t directoryLength = headerSize;
    for (const auto& [name, bytes] : m_streams)
        directoryLength += entryFixed + name.size();
    std::vector<uint64_t> firstBlocks;
    uint64_t next = blocksFor(directoryLength) * blockSize;
    for (const auto& [name, bytes] : m_streams) {
        firstBlocks.push_back(next);
        next += blocksFor(bytes.size()) * blockSize;
    }

    Bytes directory;
    for (int copy = 0; copy < 3; ++copy)
        putLE(directory, directoryLength, 8);
    putLE(directory, blockSize, 4);
    const char magic[26] = "QUOR COMPOUND FILE";
    directory.insert(directory.end(), magic, magic + sizeof magic);
    for (size_t i = 0; i < m_streams.size(); ++i) {
        const auto& [name, bytes] = m_streams[i];
        putLE(directory, firstBlocks[i], 8);
        for (int copy = 0; copy < 3; ++copy)
            putLE(directory, bytes.size(), 8);
        putLE(directory, blockSize, 4);
        putLE(directory, 4 + name.size(), 4);
        putLE(directory, name.size(), 4);
        directory.insert(directory.end(), name.begin(), name.end());
    }

    Bytes image(next, 0);
    const auto writeChain = [&](uint64_t first, const Bytes& bytes) {
        const uint64_t blocks = blocksFor(bytes.size());
        for (uint64_t b = 0; b < blocks; ++b) {
            const uint64_t at = first + b * blockSize;
            setLE(image, at, b + 1 < blocks ? at + blockSize : 0, 8);
            const uint64_t from = b * payload;
            const uint64_t n = std::min<uint64_t>(payload, bytes.size() > from ? bytes.size() - from : 0);
            if (n > 0)
                std::memcpy(image.data() + at + 8, bytes.data() + from, n);
        }
    };
    writeChain(0, directory);
    for (size_t i = 0; i < m_streams.size(); ++i)
        writeChain(firstBlocks[i], m_streams[i].second);

    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

} // namespace zel::test
