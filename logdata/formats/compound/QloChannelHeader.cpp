#include "logdata/formats/compound/QloChannelHeader.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "core/diag/Exception.h"
#include "core/io/CompoundFile.h"
#include "core/io/WindowedStreamReader.h"
#include "core/text/CodePage.h"
#include "core/value/Rational.h"
#include "logdata/channels/Var.h"

namespace zel {

namespace {

constexpr char kMagic[] = "QUOR v4 LOGGING CHANNEL FORMAT\x1A";
constexpr size_t kMagicSize = 31;
constexpr uint32_t kMaxFormatVersion = 2;
constexpr uint32_t kShortStructureSize = 20;
constexpr uint32_t kMaxStructureSize = 36;

uint32_t le32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

uint64_t le64(const uint8_t* p)
{
    return le32(p) | static_cast<uint64_t>(le32(p + 4)) << 32;
}

bool readU32(WindowedStreamReader& reader, uint32_t& value)
{
    uint8_t bytes[4];
    if (!reader.read(bytes, sizeof bytes))
        return false;
    value = le32(bytes);
    return true;
}

bool readU64(WindowedStreamReader& reader, uint64_t& value)
{
    uint8_t bytes[8];
    if (!reader.read(bytes, sizeof bytes))
        return false;
    value = le64(bytes);
    return true;
}

// Closes the format stream when reading ends, however it ends.
class StreamCloser {
public:
    StreamCloser(quor::CompoundFile& container, quor::CompoundFileStream* stream)
        : m_container(container), m_stream(stream)
    {
    }
    ~StreamCloser() { m_container.closeStream(m_stream); }
    StreamCloser(const StreamCloser&) = delete;
    StreamCloser& operator=(const StreamCloser&) = delete;

private:
    quor::CompoundFile& m_container;
    quor::CompoundFileStream* m_stream;
};

} // namespace

bool qloTimeScale(uint64_t tickNumerator, uint64_t tickDenominator, uint64_t& numerator, uint64_t& denominator)
{
    constexpr uint64_t kMaxTerm = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    if (tickNumerator == 0 || tickDenominator == 0 || tickNumerator > kMaxTerm || tickDenominator > kMaxTerm)
        return false;
    quor::Rational product;
    try {
        product = quor::Rational::multiply(
            quor::Rational(static_cast<int64_t>(tickNumerator), static_cast<int64_t>(tickDenominator)),
            quor::Rational(1000000, 1));
    } catch (const std::exception&) {
        return false;
    }
    // Reduction by halving can end in a zero term; such a scale would divide by zero.
    if (product.numerator() <= 0 || product.denominator() <= 0)
        return false;
    numerator = static_cast<uint64_t>(product.numerator());
    denominator = static_cast<uint64_t>(product.denominator());
    return true;
}

bool readQloText(WindowedStreamReader& reader, int64_t streamLength, quor::String& text)
{
    const int64_t start = reader.position();
    uint32_t count = 0;
    if (!readU32(reader, count))
        return false;
    const uint64_t bytes = static_cast<uint64_t>(count) * 2;
    if (bytes > static_cast<uint64_t>(std::max<int64_t>(0, streamLength - reader.position()))) {
        reader.setPosition(start);
        return false;
    }
    // Grown as the bytes arrive, so a damaged count cannot make it allocate more than the stream really holds.
    constexpr uint64_t kChunkSize = 65536;
    std::vector<uint8_t> units;
    for (uint64_t done = 0; done < bytes;) {
        const uint64_t chunk = std::min(bytes - done, kChunkSize);
        units.resize(static_cast<size_t>(done + chunk));
        if (!reader.read(units.data() + done, chunk)) {
            reader.setPosition(start);
            return false;
        }
        done += chunk;
    }
    text = quor::fromUtf16le(units.data(), units.size());
    return true;
}

bool QloChannelHeader::read(quor::CompoundFile& container, std::string_view name)
{
    quor::CompoundFileStream* stream = container.openStream(name);
    if (!stream)
        return false;
    StreamCloser closer(container, stream);
    WindowedStreamReader reader(*stream);

    uint8_t magic[kMagicSize];
    if (!reader.read(magic, kMagicSize) || std::memcmp(magic, kMagic, kMagicSize) != 0)
        return false;
    return readBody(reader, stream->length());
}

bool QloChannelHeader::readBody(WindowedStreamReader& reader, int64_t streamLength)
{
    uint32_t version = 0;
    if (!readU32(reader, version))
        return false;
    if (version > kMaxFormatVersion)
        throw quor::Exception(
            quor::translate(L"QLO version not supported by this application (version=%1).").arg(version).str());

    if (!readQloText(reader, streamLength, m_description))
        return false;

    // Record format structure: value type, structure size, ticks per second, offset width, data size, and in
    // the long layout the tick fraction.
    uint8_t fields[20];
    if (!reader.read(fields, sizeof fields))
        return false;
    uint32_t valueType = le32(fields);
    const uint32_t structureSize = le32(fields + 4);
    const uint32_t ticksPerSecond = le32(fields + 8);
    const uint32_t offsetWidth = le32(fields + 12);
    const uint32_t dataSize = le32(fields + 16);
    if (structureSize > kMaxStructureSize)
        throw quor::Exception(quor::translate(L"Unsupported record format structure size"));
    uint64_t tickNumerator = 0, tickDenominator = 0;
    if (structureSize > kShortStructureSize) {
        if (!readU64(reader, tickNumerator) || !readU64(reader, tickDenominator))
            return false;
    }

    m_offsetWidth = static_cast<uint8_t>(offsetWidth & 0xFF);
    if (structureSize > kShortStructureSize && tickDenominator != 0) {
        m_tickNumerator = tickNumerator;
        m_tickDenominator = tickDenominator;
    } else {
        m_tickNumerator = 1;
        m_tickDenominator = ticksPerSecond == 0 ? 1000 : ticksPerSecond;
    }
    m_dataSize = dataSize;
    if (valueType == 0)
        valueType = dataSize & quorcom::Var::SizeMask;
    m_valueType = valueType;
    if (dataSize != (valueType & quorcom::Var::SizeMask))
        throw quor::Exception(quor::translate(L"Data field size mismatch with value type size"));

    // A tick of zero length, or one whose microsecond scale cannot be represented, would make every time
    // conversion meaningless (and the reverse conversion divide by zero): the channel cannot be read.
    uint64_t scaleNumerator, scaleDenominator;
    if (!qloTimeScale(m_tickNumerator, m_tickDenominator, scaleNumerator, scaleDenominator))
        return false;

    uint32_t positionVersion = 0;
    if (!readU32(reader, positionVersion))
        return false;
    if (positionVersion != 0)
        throw quor::Exception(quor::translate(L"Unsupported 'Position Record' version: %1").arg(positionVersion).str());

    // Position records up to the end of the stream; a trailing partial record ends the list.
    m_positions.clear();
    const int64_t left = streamLength - reader.position();
    if (left > 0)
        m_positions.reserve(static_cast<size_t>(std::min<int64_t>(left / kPositionRecordSize, 65536)));
    uint8_t record[kPositionRecordSize];
    while (reader.position() < streamLength && reader.read(record, kPositionRecordSize)) {
        QloPositionRecord position;
        position.key = le64(record);
        position.dataOffset = le64(record + 8);
        position.word0 = static_cast<uint32_t>(record[16] | record[17] << 8);
        position.word1 = static_cast<uint32_t>(record[18] | record[19] << 8);
        position.word2 = static_cast<int16_t>(record[20] | record[21] << 8);
        position.word3 = static_cast<int16_t>(record[22] | record[23] << 8);
        m_positions.push_back(position);
    }
    buildIndex();
    return true;
}

void QloChannelHeader::buildIndex()
{
    m_sorted = true;
    for (size_t i = 1; i < m_positions.size(); ++i) {
        if (m_positions[i].key < m_positions[i - 1].key) {
            m_sorted = false;
            break;
        }
    }
    m_firstKey = m_positions.empty() ? 0 : m_positions.front().key;
    m_uniformStep = 0;
    if (m_offsetWidth == 0 && m_positions.size() >= 2) {
        const uint64_t step = m_positions[1].key - m_positions[0].key;
        bool uniform = true;
        for (size_t i = 2; i < m_positions.size() && uniform; ++i)
            uniform = m_positions[i].key - m_positions[i - 1].key == step;
        if (uniform && step <= std::numeric_limits<uint32_t>::max())
            m_uniformStep = static_cast<uint32_t>(step);
    }
}

int64_t QloChannelHeader::findBlock(uint64_t tick) const
{
    const int64_t count = static_cast<int64_t>(m_positions.size());
    if (count == 0)
        return -1;
    if (m_uniformStep != 0) {
        if (tick < m_firstKey)
            return 0;
        const uint64_t index = (tick - m_firstKey) / m_uniformStep;
        return index >= static_cast<uint64_t>(count) ? count - 1 : static_cast<int64_t>(index);
    }
    if (count == 1)
        return 0;
    if (m_sorted) {
        const auto it = std::upper_bound(m_positions.begin(), m_positions.end(), tick,
                                         [](uint64_t t, const QloPositionRecord& p) { return t < p.key; });
        return it == m_positions.begin() ? 0 : static_cast<int64_t>(it - m_positions.begin()) - 1;
    }
    int64_t found = 0;
    for (int64_t i = 0; i < count; ++i) {
        if (m_positions[static_cast<size_t>(i)].key > tick)
            break;
        found = i;
    }
    return found;
}

} // namespace zel
