#include "logdata/tests/support/QloTestWriter.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <fstream>
#include <queue>
#include <stdexcept>
#include <utility>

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

namespace {

// The format stream up to and including the position-record version.
Bytes qcfHeader(const QloTestChannel& channel)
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
    return out;
}

void putPosition(Bytes& out, uint64_t key, uint64_t offset)
{
    putLE(out, key, 8);
    putLE(out, offset, 8);
    putLE(out, 0, 8); // the four trailing words
}

void escapeInto(std::u16string& out, const std::u16string& text)
{
    for (char16_t c : text) {
        switch (c) {
        case u'<':
            out += u"&lt;";
            break;
        case u'>':
            out += u"&gt;";
            break;
        case u'&':
            out += u"&amp;";
            break;
        default:
            out += c;
        }
    }
}

std::u16string decimal(int64_t value)
{
    const std::string text = std::to_string(value);
    return std::u16string(text.begin(), text.end());
}

} // namespace

namespace {

// The channel's tick as numerator / denominator seconds.
std::pair<uint64_t, uint64_t> tickFraction(const QloTestChannel& c)
{
    if (c.structureSize <= 20 || c.tickDenominator == 0)
        return {1, c.ticksPerSecond == 0 ? 1000 : c.ticksPerSecond};
    return {c.tickNumerator, c.tickDenominator};
}

} // namespace

int64_t qloTickMicros(const QloTestChannel& c, uint64_t tick)
{
    const auto [num, den] = tickFraction(c);
    return static_cast<int64_t>(static_cast<unsigned __int128>(tick) * num * 1000000 / den);
}

int64_t qloTickNanos(const QloTestChannel& c, uint64_t tick)
{
    const auto [num, den] = tickFraction(c);
    // tick x num x 10^9 / den, in two steps so that no product leaves 128 bits: the whole seconds, then the rest.
    const unsigned __int128 ticks = static_cast<unsigned __int128>(tick) * num;
    const unsigned __int128 seconds = ticks / den;
    const unsigned __int128 rest = ticks % den * 1000000000 / den;
    constexpr unsigned __int128 kMax = static_cast<unsigned __int128>(INT64_MAX);
    if (seconds > kMax / 1000000000)
        return INT64_MAX;
    const unsigned __int128 nanos = seconds * 1000000000 + rest;
    return nanos > kMax ? INT64_MAX : static_cast<int64_t>(nanos);
}

std::vector<QloTestSample> qloExpectedSamples(const QloTestChannel& c)
{
    std::vector<QloTestSample> out;
    const uint64_t mask = c.valueSize() >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * c.valueSize())) - 1;
    for (const QloTestBlock& block : c.blocks) {
        for (size_t i = 0; i < block.records.size(); ++i) {
            const uint64_t tick = c.recordOffsetWidth() == 0 ? block.key + i : block.records[i].tick;
            out.push_back({qloTickMicros(c, tick), block.records[i].value & mask, qloTickNanos(c, tick)});
        }
    }
    return out;
}

Bytes qcfBytes(const QloTestChannel& channel)
{
    Bytes out = qcfHeader(channel);
    uint64_t offset = 0;
    for (const QloTestBlock& block : channel.blocks) {
        putPosition(out, block.key, offset);
        offset += block.records.size() * channel.recordSize();
    }
    return out;
}

Bytes qcfBytes(const QloGeneratedChannel& channel)
{
    Bytes out = qcfHeader(channel.format);
    const uint64_t blocks = (channel.records + channel.perBlock - 1) / channel.perBlock;
    for (uint64_t b = 0; b < blocks; ++b)
        putPosition(out, channel.blockKey(b), b * channel.perBlock * channel.format.recordSize());
    return out;
}

std::u16string qloChannelXml(const std::u16string& sourceName, const std::vector<QloTestOutput>& outputs,
                             const std::u16string& fields)
{
    std::u16string xml = u"<channel><src_name>";
    escapeInto(xml, sourceName);
    xml += u"</src_name>";
    xml += fields;
    for (const QloTestOutput& output : outputs) {
        xml += u"<output><name>";
        escapeInto(xml, output.name);
        xml += u"</name>";
        if (!output.unit.empty()) {
            xml += u"<unit>";
            escapeInto(xml, output.unit);
            xml += u"</unit>";
        }
        if (output.rawType >= 0)
            xml += u"<raw_type>" + decimal(output.rawType) + u"</raw_type>";
        xml += output.extra;
        xml += u"</output>";
    }
    xml += u"</channel>";
    return xml;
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
    Stream stream;
    stream.name = name;
    stream.bytes = std::move(bytes);
    m_streams.push_back(std::move(stream));
}

void QloTestFile::addChannel(const QloTestChannel& channel)
{
    addStream(channel.stem + ".qcf", qcfBytes(channel));
    addStream(channel.stem + ".qcd", qcdBytes(channel));
}

void QloTestFile::addChannel(const QloGeneratedChannel& channel)
{
    addStream(channel.format.stem + ".qcf", qcfBytes(channel));
    Stream data;
    data.name = channel.format.stem + ".qcd";
    const uint32_t width = channel.format.recordOffsetWidth();
    const uint32_t size = channel.format.valueSize();
    const uint32_t recordSize = width + size;
    data.length = channel.records * recordSize;
    data.fill = [channel, width, size, recordSize](uint64_t offset, uint8_t* out, size_t n) {
        uint8_t record[24];
        uint64_t i = offset / recordSize;
        uint32_t skip = static_cast<uint32_t>(offset % recordSize);
        while (n > 0) {
            const uint64_t block = i / channel.perBlock;
            const uint64_t tickOffset = channel.tickOf(i) - channel.blockKey(block);
            const uint64_t value = channel.value(i);
            for (uint32_t k = 0; k < width; ++k)
                record[k] = static_cast<uint8_t>(tickOffset >> (8 * k));
            for (uint32_t k = 0; k < size; ++k)
                record[width + k] = static_cast<uint8_t>(value >> (8 * k));
            const size_t take = std::min<size_t>(n, recordSize - skip);
            std::memcpy(out, record + skip, take);
            out += take;
            n -= take;
            skip = 0;
            ++i;
        }
    };
    m_streams.push_back(std::move(data));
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
    for (Stream& stream : m_streams) {
        if (stream.name == name && !stream.fill)
            return stream.bytes;
    }
    throw std::invalid_argument("no stored stream " + name);
}

void QloTestFile::removeStream(const std::string& name)
{
    std::erase_if(m_streams, [&](const Stream& s) { return s.name == name; });
}

void QloTestFile::write(const std::filesystem::path& path, uint32_t blockSize) const
{
    write(path, QloTestLayout{blockSize});
}

void QloTestFile::write(const std::filesystem::path& path, const QloTestLayout& layout) const
{
    constexpr uint32_t kHeaderSize = 54;
    constexpr uint32_t kEntryFixed = 44;
    const auto blocksFor = [](uint64_t length, uint32_t blockSize) {
        const uint64_t payload = blockSize - 8;
        return std::max<uint64_t>(1, (length + payload - 1) / payload);
    };
    const auto lengthOf = [](const Stream& s) { return s.fill ? s.length : static_cast<uint64_t>(s.bytes.size()); };
    const size_t count = m_streams.size();
    std::vector<uint32_t> blockSizes(count, layout.blockSize);
    std::copy_n(layout.streamBlockSizes.begin(), std::min(count, layout.streamBlockSizes.size()), blockSizes.begin());
    std::vector<uint64_t> blockCounts(count);
    for (size_t i = 0; i < count; ++i)
        blockCounts[i] = blocksFor(lengthOf(m_streams[i]), blockSizes[i]);

    // Directory: header then one entry per stream, in blocks at the start of the file.
    uint64_t directoryLength = kHeaderSize;
    for (const Stream& stream : m_streams)
        directoryLength += kEntryFixed + stream.name.size();
    const uint64_t directoryBlocks = blocksFor(directoryLength, layout.blockSize);

    // The order of the streams' blocks in the file, and so each block's offset.
    std::vector<uint32_t> order;
    if (layout.interleaved) {
        // Block b of a stream of n blocks comes at (b + 1/2) / n of the way through; ties go by stream.
        using Next = std::pair<double, uint32_t>;
        std::priority_queue<Next, std::vector<Next>, std::greater<>> queue;
        std::vector<uint64_t> taken(count, 0);
        for (uint32_t i = 0; i < count; ++i)
            queue.push({0.5 / static_cast<double>(blockCounts[i]), i});
        while (!queue.empty()) {
            const uint32_t i = queue.top().second;
            queue.pop();
            order.push_back(i);
            if (++taken[i] < blockCounts[i])
                queue.push({(static_cast<double>(taken[i]) + 0.5) / static_cast<double>(blockCounts[i]), i});
        }
    } else {
        for (uint32_t i = 0; i < count; ++i)
            order.insert(order.end(), blockCounts[i], i);
    }
    std::vector<std::vector<uint64_t>> offsets(count);
    uint64_t next = directoryBlocks * layout.blockSize;
    for (uint32_t i : order) {
        offsets[i].push_back(next);
        next += blockSizes[i];
    }

    Bytes directory;
    for (int copy = 0; copy < 3; ++copy)
        putLE(directory, directoryLength, 8);
    putLE(directory, layout.blockSize, 4);
    const char magic[26] = "QUOR COMPOUND FILE";
    directory.insert(directory.end(), magic, magic + sizeof magic);
    for (size_t i = 0; i < count; ++i) {
        const Stream& stream = m_streams[i];
        putLE(directory, offsets[i].front(), 8);
        for (int copy = 0; copy < 3; ++copy)
            putLE(directory, lengthOf(stream), 8);
        putLE(directory, blockSizes[i], 4);
        putLE(directory, 4 + stream.name.size(), 4);
        putLE(directory, stream.name.size(), 4);
        directory.insert(directory.end(), stream.name.begin(), stream.name.end());
    }

    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    Bytes buffer;
    const auto flush = [&] {
        out.write(reinterpret_cast<const char*>(buffer.data()), static_cast<std::streamsize>(buffer.size()));
        buffer.clear();
    };
    // Block b of a chain: the link to the chain's next block (0 after the last), then its share of the bytes.
    const auto writeBlock = [&](uint64_t b, uint32_t blockSize, uint64_t link, uint64_t length, const auto& fill) {
        const uint64_t payload = blockSize - 8;
        const size_t start = buffer.size();
        buffer.resize(start + blockSize, 0);
        setLE(buffer, start, link, 8);
        const uint64_t from = b * payload;
        const uint64_t n = std::min<uint64_t>(payload, length > from ? length - from : 0);
        if (n > 0)
            fill(from, buffer.data() + start + 8, static_cast<size_t>(n));
        if (buffer.size() >= (1u << 20))
            flush();
    };
    const auto copyFrom = [](const Bytes& bytes) {
        return [&bytes](uint64_t from, uint8_t* to, size_t n) { std::memcpy(to, bytes.data() + from, n); };
    };
    for (uint64_t b = 0; b < directoryBlocks; ++b)
        writeBlock(b, layout.blockSize, b + 1 < directoryBlocks ? (b + 1) * layout.blockSize : 0, directory.size(),
                   copyFrom(directory));
    std::vector<uint64_t> written(count, 0);
    for (uint32_t i : order) {
        const Stream& stream = m_streams[i];
        const uint64_t b = written[i]++;
        const uint64_t link = b + 1 < blockCounts[i] ? offsets[i][b + 1] : 0;
        if (stream.fill)
            writeBlock(b, blockSizes[i], link, stream.length, stream.fill);
        else
            writeBlock(b, blockSizes[i], link, stream.bytes.size(), copyFrom(stream.bytes));
    }
    flush();
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

QloTestChannel qloIrregularChannel(std::string stem, uint32_t valueType, uint32_t offsetWidth,
                                   const std::vector<uint64_t>& keys, size_t perBlock, uint64_t step,
                                   std::u16string description, const QloValueFunction& value)
{
    QloTestChannel c;
    c.stem = std::move(stem);
    c.valueType = valueType;
    c.offsetWidth = offsetWidth;
    c.description = std::move(description);
    uint64_t n = 0;
    for (uint64_t key : keys) {
        QloTestBlock block{key, {}};
        for (size_t i = 0; i < perBlock; ++i)
            block.records.push_back({key + i * step + (i % 3), value(key, i, n++)});
        c.blocks.push_back(std::move(block));
    }
    return c;
}

QloTestChannel qloFixedRateChannel(std::string stem, uint32_t valueType, size_t blocks, size_t perBlock,
                                   std::u16string description, const QloValueFunction& value)
{
    QloTestChannel c;
    c.stem = std::move(stem);
    c.valueType = valueType;
    c.offsetWidth = 0;
    c.description = std::move(description);
    uint64_t n = 0;
    for (size_t b = 0; b < blocks; ++b) {
        QloTestBlock block{b * perBlock, {}};
        for (size_t i = 0; i < perBlock; ++i)
            block.records.push_back({0, value(b, i, n++)});
        c.blocks.push_back(std::move(block));
    }
    return c;
}

uint64_t qloValueBits(uint32_t valueType, uint64_t seed, uint64_t n)
{
    const double x = static_cast<double>(seed * 1000 + n) * 0.37 - 250.0;
    if (valueType == quorcom::Var::Double)
        return std::bit_cast<uint64_t>(x);
    if (valueType == quorcom::Var::Float)
        return std::bit_cast<uint32_t>(static_cast<float>(x));
    return static_cast<uint64_t>(static_cast<int64_t>(x * 977.0)) ^ (seed << 40);
}

std::u16string qloDescription(const std::string& stem)
{
    const std::u16string name(stem.begin(), stem.end());
    return qloChannelXml(name + u"_SRC", {{name, u"u" + name}});
}

QloTestChannel qloIrregularChannel(std::string stem, uint32_t valueType, uint32_t offsetWidth,
                                   const std::vector<uint64_t>& keys, size_t perBlock, uint64_t step, uint64_t seed)
{
    std::u16string description = qloDescription(stem);
    return qloIrregularChannel(
        std::move(stem), valueType, offsetWidth, keys, perBlock, step, std::move(description),
        [valueType, seed](uint64_t, size_t, uint64_t n) { return qloValueBits(valueType, seed, n); });
}

QloTestChannel qloFixedRateChannel(std::string stem, uint32_t valueType, size_t blocks, size_t perBlock, uint64_t seed)
{
    std::u16string description = qloDescription(stem);
    return qloFixedRateChannel(
        std::move(stem), valueType, blocks, perBlock, std::move(description),
        [valueType, seed](uint64_t, size_t, uint64_t n) { return qloValueBits(valueType, seed, n); });
}

std::vector<QloTestChannel> qloEightTypeChannels()
{
    using quorcom::Var;
    std::vector<QloTestChannel> channels;
    channels.push_back(qloIrregularChannel("RPM", Var::Int16, 2, {1000, 5000, 9000}, 300, 10, 1));
    QloTestChannel speed = qloFixedRateChannel("Speed", Var::Float, 3, 400, 2);
    speed.tickDenominator = 100;
    channels.push_back(speed);
    channels.push_back(qloIrregularChannel("Lambda", Var::Double, 4, {0, 70000, 140000}, 500, 100, 3));
    channels.push_back(qloIrregularChannel("Gear", Var::UInt8, 1, {10, 400, 800, 1200}, 50, 5, 4));
    channels.push_back(qloIrregularChannel("Count", Var::Int64, 8, {0, 1ull << 40}, 100, 1000000, 5));
    channels.push_back(qloIrregularChannel("Press", Var::Int24, 3, {50, 100000}, 700, 100, 6));
    QloTestChannel temp = qloFixedRateChannel("Temp", Var::UInt32, 2, 333, 7);
    temp.structureSize = 20;
    temp.ticksPerSecond = 50;
    channels.push_back(temp);
    channels.push_back(qloIrregularChannel("Flags", Var::Int8, 2, {0}, 1, 1, 8));
    return channels;
}

} // namespace zel::test
