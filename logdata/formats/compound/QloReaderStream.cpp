#include "logdata/formats/compound/QloReaderStream.h"

#include <algorithm>
#include <cstring>

#include "core/diag/Exception.h"
#include "core/io/CompoundFile.h"
#include "logdata/channels/Var.h"

namespace zel {

namespace {

// Read window of a data stream. Whole channels are read front to back, and each window fill costs the container
// a read per block it spans and one per block link, so the window is larger than a block; record seeks still cost
// one window.
constexpr uint32_t kDataWindowSize = 65536;

// Record buffer of one bulk read: the records of a run are fetched with one copy and then decoded.
constexpr uint32_t kChunkBytes = 4096;
// The widest record: an 8-byte tick offset and an 8-byte value.
constexpr uint32_t kMaxRecordSize = 16;

// Little-endian unsigned integer of N bytes.
template <unsigned N> inline uint64_t loadLittleEndian(const uint8_t* p)
{
    uint64_t value = 0;
    for (unsigned i = 0; i < N; ++i)
        value |= static_cast<uint64_t>(p[i]) << (8 * i);
    return value;
}

// The same for a width known only at run time (seeks and single records).
uint64_t loadLittleEndian(const uint8_t* p, unsigned width)
{
    uint64_t value = 0;
    for (unsigned i = 0; i < width; ++i)
        value |= static_cast<uint64_t>(p[i]) << (8 * i);
    return value;
}

// Stores a value of S bytes into an element of W bytes, both little-endian.
template <unsigned W, unsigned S> inline void storeElement(uint8_t* element, const uint8_t* value)
{
    if constexpr (W <= S) {
        std::memcpy(element, value, W);
    } else {
        std::memcpy(element, value, S);
        std::memset(element + S, 0, W - S);
    }
}

// Moves values of S bytes into elements of W bytes. Values spaced by their own size (records without tick offsets)
// take the loop with the stride fixed, which the compiler turns into wide moves; others take the stride given.
template <unsigned S, unsigned W, bool Packed>
void copyValues(const uint8_t* values, uint32_t stride, uint8_t* elements, uint32_t count)
{
    if constexpr (Packed)
        stride = S;
    for (uint32_t k = 0; k < count; ++k, values += stride, elements += W)
        storeElement<W, S>(elements, values);
}

// Times of records with tick offsets of N bytes (see QloReaderStream::OffsetTimes).
template <unsigned N>
void offsetTimes(const uint8_t* records, uint32_t stride, uint32_t count, uint64_t key, uint64_t microsPerTick,
                 int64_t* times)
{
    for (uint32_t k = 0; k < count; ++k, records += stride)
        times[k] = static_cast<int64_t>((key + loadLittleEndian<N>(records)) * microsPerTick);
}

// The value movers of one value size, by element width - 1.
using CopyFunction = void (*)(const uint8_t* values, uint32_t stride, uint8_t* elements, uint32_t count);

template <unsigned S, bool Packed>
constexpr CopyFunction kCopies[8] = {&copyValues<S, 1, Packed>, &copyValues<S, 2, Packed>, &copyValues<S, 3, Packed>,
                                     &copyValues<S, 4, Packed>, &copyValues<S, 5, Packed>, &copyValues<S, 6, Packed>,
                                     &copyValues<S, 7, Packed>, &copyValues<S, 8, Packed>};

template <bool Packed> const CopyFunction* copiesFor(uint32_t size)
{
    switch (size) {
    case 1:
        return kCopies<1, Packed>;
    case 2:
        return kCopies<2, Packed>;
    case 3:
        return kCopies<3, Packed>;
    case 4:
        return kCopies<4, Packed>;
    default:
        return kCopies<8, Packed>;
    }
}

} // namespace

// ---- QloReaderStream ----------------------------------------------------------------------------------------------

QloReaderStream::QloReaderStream(std::unique_ptr<QloChannelHeader> header)
    : m_header(std::move(header)), m_offsetWidth(m_header->offsetWidth()), m_valueSize(m_header->dataSize()),
      m_recordSize(m_header->offsetWidth() + m_header->dataSize()), m_fixedRate(m_header->offsetWidth() == 0)
{
    // The header only reads successfully when this scale can be formed; keep a sane one regardless.
    if (!qloTimeScale(m_header->tickNumerator(), m_header->tickDenominator(), m_scaleNumerator, m_scaleDenominator)) {
        m_scaleNumerator = 1000;
        m_scaleDenominator = 1;
    }
    m_microsPerTick = m_scaleNumerator % m_scaleDenominator == 0 ? m_scaleNumerator / m_scaleDenominator : 0;
    const unsigned __int128 length =
        static_cast<unsigned __int128>(m_header->tickNumerator()) * 1000000u / m_header->tickDenominator();
    m_tickLengthMicros = length > std::numeric_limits<uint64_t>::max() ? std::numeric_limits<uint64_t>::max()
                                                                       : static_cast<uint64_t>(length);
    const auto& positions = m_header->positions();
    for (size_t i = 1; i < positions.size() && m_offsetsSorted; ++i)
        m_offsetsSorted = positions[i].dataOffset >= positions[i - 1].dataOffset;

    m_maxOffset = m_offsetWidth >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * m_offsetWidth)) - 1;
    m_chunkRecords = kChunkBytes / m_recordSize;
    m_copies = m_fixedRate ? copiesFor<true>(m_valueSize) : copiesFor<false>(m_valueSize);
    switch (m_offsetWidth) {
    case 0:
        m_offsetTimes = nullptr;
        break;
    case 1:
        m_offsetTimes = &offsetTimes<1>;
        break;
    case 2:
        m_offsetTimes = &offsetTimes<2>;
        break;
    case 3:
        m_offsetTimes = &offsetTimes<3>;
        break;
    case 4:
        m_offsetTimes = &offsetTimes<4>;
        break;
    default:
        m_offsetTimes = &offsetTimes<8>;
        break;
    }
}

QloReaderStream::~QloReaderStream()
{
    closeData();
}

bool QloReaderStream::openData(quor::CompoundFile& container, std::string_view name)
{
    closeData();
    quor::CompoundFileStream* stream = container.openStream(name);
    if (!stream)
        return false;
    m_container = &container;
    m_data = stream;
    m_reader = std::make_unique<WindowedStreamReader>(*stream, kDataWindowSize);
    m_dataLength = static_cast<uint64_t>(std::max<int64_t>(0, stream->length()));
    m_header->setSampleCount(m_dataLength / m_recordSize);
    m_block = -1;
    m_endTick = 0;
    return true;
}

void QloReaderStream::closeData()
{
    m_reader.reset();
    if (m_data && m_container)
        m_container->closeStream(m_data);
    m_data = nullptr;
    m_container = nullptr;
    m_dataLength = 0;
    m_block = -1;
}

void QloReaderStream::selectBlock(size_t index)
{
    const auto& positions = m_header->positions();
    const QloPositionRecord& record = positions[index];
    m_block = static_cast<int64_t>(index);
    m_blockKey = record.key;
    m_blockStart = record.dataOffset;
    m_nextKey = index + 1 < positions.size() ? positions[index + 1].key : 0;
    if (!m_reader || record.dataOffset >= m_dataLength) {
        m_blockLength = 0;
        return;
    }
    setPosition(record.dataOffset);
    const uint64_t end =
        index + 1 < positions.size() ? std::min(positions[index + 1].dataOffset, m_dataLength) : m_dataLength;
    m_blockLength = end > record.dataOffset ? end - record.dataOffset : 0;
}

bool QloReaderStream::seekBytePosition(uint64_t offset)
{
    const auto& positions = m_header->positions();
    if (!m_reader || positions.empty() || offset >= m_dataLength)
        return false;
    const auto contains = [&](size_t i) {
        const uint64_t start = positions[i].dataOffset;
        const uint64_t end = i + 1 < positions.size() ? positions[i + 1].dataOffset : m_dataLength;
        return start <= offset && offset < end;
    };
    const auto select = [&](size_t i) {
        selectBlock(i);
        setPosition(offset);
        return true;
    };
    if (m_block >= 0 && offset >= m_blockStart && offset - m_blockStart < m_blockLength)
        return select(static_cast<size_t>(m_block));
    if (m_offsetsSorted) {
        // With blocks in data order only the last block starting at or before the offset can hold it.
        const auto it = std::upper_bound(positions.begin(), positions.end(), offset,
                                         [](uint64_t o, const QloPositionRecord& p) { return o < p.dataOffset; });
        if (it == positions.begin())
            return false;
        const size_t i = static_cast<size_t>(it - positions.begin()) - 1;
        return contains(i) && select(i);
    }
    const size_t from = m_block >= 0 && offset >= m_blockStart ? static_cast<size_t>(m_block) : 0;
    for (size_t i = from; i < positions.size(); ++i) {
        if (contains(i))
            return select(i);
    }
    return false;
}

bool QloReaderStream::advance()
{
    if (m_block < 0) {
        seekTick(0);
        if (m_block < 0)
            return false;
    }
    const size_t count = m_header->positions().size();
    for (;;) {
        const uint64_t pos = position();
        if (m_blockLength > 0 && pos >= m_blockStart && pos - m_blockStart < m_blockLength)
            return true;
        if (static_cast<size_t>(m_block) + 1 >= count)
            return false;
        selectBlock(static_cast<size_t>(m_block) + 1);
    }
}

int64_t QloReaderStream::endTimeMicros()
{
    if (m_endTick == 0)
        m_endTick = endTick();
    return ticksToMicros(m_endTick);
}

uint64_t QloReaderStream::microsToTicks(uint64_t micros) const
{
    const unsigned __int128 wide = static_cast<unsigned __int128>(micros) * m_scaleDenominator / m_scaleNumerator;
    return wide > std::numeric_limits<uint64_t>::max() ? std::numeric_limits<uint64_t>::max()
                                                       : static_cast<uint64_t>(wide);
}

void QloReaderStream::seekTimeMicros(uint64_t micros)
{
    seekTick(microsToTicks(micros));
}

// ---- reading records ---------------------------------------------------------------------------------------------

uint32_t QloReaderStream::readValues(void* elements, unsigned width, int64_t* times, uint32_t count)
{
    if (width < 1 || width > 8)
        return 0;
    // Records that are bare values of the element's width are copied straight into the caller's array.
    const bool direct = m_offsetWidth == 0 && width == m_valueSize;
    const CopyValues copy = m_copies[width - 1];
    uint8_t buffer[kChunkBytes];
    auto* out = static_cast<uint8_t*>(elements);
    uint32_t done = 0;
    while (done < count) {
        if (!advance())
            break;
        const uint64_t pos = position();
        // The run is bounded by what is asked (a chunk at most), the data stream and the block. A record that
        // straddles the block's end is read whole; the next block then starts at its own offset.
        const uint32_t asked = std::min(count - done, m_chunkRecords);
        const uint64_t askedBytes = static_cast<uint64_t>(asked) * m_recordSize;
        const uint64_t bytes = std::min<uint64_t>(
            {askedBytes, m_dataLength - pos, std::max<uint64_t>(m_recordSize, m_blockStart + m_blockLength - pos)});
        const uint32_t n = bytes == askedBytes ? asked : static_cast<uint32_t>(bytes / m_recordSize);
        if (n == 0)
            break;
        uint8_t* element = out + static_cast<size_t>(done) * width;
        if (!readBytes(direct ? element : buffer, static_cast<uint64_t>(n) * m_recordSize))
            break;
        if (times)
            decodeTimes(buffer, pos, n, times + done);
        if (!direct)
            copy(buffer + m_offsetWidth, m_recordSize, element, n);
        done += n;
    }
    return done;
}

void QloReaderStream::decodeTimes(const uint8_t* records, uint64_t pos, uint32_t n, int64_t* t) const
{
    // When a whole number of microseconds per tick brings even the largest tick the run can hold into range, the
    // times are plain products; otherwise each goes through the saturating conversion.
    const uint64_t microsPerTick = m_microsPerTick;
    constexpr uint64_t kMaxTime = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    if (m_fixedRate) {
        const uint64_t first = m_blockKey + (pos - m_blockStart) / m_recordSize;
        uint64_t top;
        if (microsPerTick != 0 && !__builtin_mul_overflow(first + n, microsPerTick, &top) && top <= kMaxTime &&
            first + n >= first) {
            for (uint32_t k = 0; k < n; ++k)
                t[k] = static_cast<int64_t>((first + k) * microsPerTick);
        } else {
            for (uint32_t k = 0; k < n; ++k)
                t[k] = ticksToMicros(first + k);
        }
        return;
    }
    const uint64_t key = m_blockKey;
    uint64_t last, top;
    if (microsPerTick != 0 && !__builtin_add_overflow(key, m_maxOffset, &last) &&
        !__builtin_mul_overflow(last, microsPerTick, &top) && top <= kMaxTime) {
        m_offsetTimes(records, m_recordSize, n, key, microsPerTick, t);
    } else {
        for (uint32_t k = 0; k < n; ++k)
            t[k] =
                ticksToMicros(key + loadLittleEndian(records + static_cast<size_t>(k) * m_recordSize, m_offsetWidth));
    }
}

bool QloReaderStream::offsetAt(uint64_t recordStart, uint64_t& offset)
{
    uint8_t bytes[8];
    if (recordStart > m_dataLength || m_dataLength - recordStart < m_recordSize)
        return false;
    setPosition(recordStart);
    if (!readBytes(bytes, m_offsetWidth))
        return false;
    offset = loadLittleEndian(bytes, m_offsetWidth);
    return true;
}

void QloReaderStream::seekTick(uint64_t tick)
{
    const int64_t block = m_header->findBlock(tick);
    if (block < 0)
        return;
    selectBlock(static_cast<size_t>(block));
    if (m_blockLength == 0)
        return;
    if (m_fixedRate) {
        uint64_t target = m_blockStart;
        uint64_t skip;
        if (tick >= m_blockKey && !__builtin_mul_overflow(tick - m_blockKey, uint64_t{m_recordSize}, &skip) &&
            skip < m_dataLength - m_blockStart)
            target = m_blockStart + skip;
        setPosition(target);
    } else {
        // Scan whole records: stop on the tick, or keep the last record before it.
        uint64_t found = m_blockStart;
        const uint64_t end = m_blockStart + m_blockLength;
        for (uint64_t at = m_blockStart; at < end; at += m_recordSize) {
            uint64_t offset;
            if (!offsetAt(at, offset))
                break;
            const uint64_t recordTick = m_blockKey + offset;
            if (recordTick > tick)
                break;
            found = at;
            if (recordTick == tick)
                break;
        }
        setPosition(found);
    }
}

bool QloReaderStream::nextTime(int64_t& micros)
{
    if (!advance())
        return false;
    const uint64_t pos = position();
    uint8_t record[kMaxRecordSize];
    if (!readBytes(record, m_recordSize))
        return false;
    if (m_fixedRate)
        micros = ticksToMicros(m_blockKey + (pos - m_blockStart) / m_recordSize);
    else
        micros = ticksToMicros(m_blockKey + loadLittleEndian(record, m_offsetWidth));
    return true;
}

uint64_t QloReaderStream::endTick()
{
    const auto& positions = m_header->positions();
    if (positions.empty())
        return 0;
    if (m_fixedRate)
        return m_header->sampleCount();
    const uint64_t lastKey = positions.back().key;
    const uint64_t records = m_dataLength / m_recordSize;
    if (!m_reader || records == 0)
        return lastKey;
    const uint64_t saved = position();
    uint64_t offset = 0;
    const bool ok = offsetAt((records - 1) * m_recordSize, offset);
    setPosition(saved);
    return ok ? lastKey + offset : lastKey;
}

bool isQloValueType(uint32_t code)
{
    switch (code) {
    case quorcom::Var::UInt8:
    case quorcom::Var::UInt16:
    case quorcom::Var::UInt24:
    case quorcom::Var::UInt32:
    case quorcom::Var::UInt64:
    case quorcom::Var::Float:
    case quorcom::Var::Double:
    case quorcom::Var::Int8:
    case quorcom::Var::Int16:
    case quorcom::Var::Int24:
    case quorcom::Var::Int32:
    case quorcom::Var::Int64:
        return true;
    default:
        return false;
    }
}

std::unique_ptr<QloReaderStream> createQloReaderStream(quor::CompoundFile& container, uint32_t channelIndex,
                                                       std::string_view formatName)
{
    auto header = std::make_unique<QloChannelHeader>(channelIndex);
    if (!header->read(container, formatName))
        return nullptr;
    const uint8_t width = header->offsetWidth();
    if (width != 0 && width != 1 && width != 2 && width != 3 && width != 4 && width != 8)
        throw quor::Exception(quor::translate(L"Invalid offset size"));
    if (!isQloValueType(header->valueType()))
        return nullptr;
    const uint32_t size = header->dataSize();
    if (size != 1 && size != 2 && size != 3 && size != 4 && size != 8)
        return nullptr;
    return std::unique_ptr<QloReaderStream>(new QloReaderStream(std::move(header)));
}

} // namespace zel
