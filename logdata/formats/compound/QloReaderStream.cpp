#include "logdata/formats/compound/QloReaderStream.h"

#include <algorithm>
#include <cstring>

#include "core/diag/Exception.h"
#include "core/io/CompoundFile.h"

namespace zel {

namespace {

// Read window of a data stream. Whole channels are read front to back, and each window fill costs the container
// a read per block it spans and one per block link, so the window is larger than a block; record seeks still cost
// one window.
constexpr uint32_t DataWindowSize = 65536;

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
    m_reader = std::make_unique<WindowedStreamReader>(*stream, DataWindowSize);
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

// ---- the record stream family -------------------------------------------------------------------------------------

namespace {

// Width in bytes of the tick offset each record carries.
template <unsigned N> struct OffsetTraits {
    static constexpr unsigned width = N;

    static uint64_t load(const uint8_t* p)
    {
        uint64_t value = 0;
        for (unsigned i = 0; i < N; ++i)
            value |= static_cast<uint64_t>(p[i]) << (8 * i);
        return value;
    }
};

// Size in bytes of a record's value; value types of one size move the same bytes.
template <unsigned S> struct ValueTraits {
    static constexpr unsigned size = S;
};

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

// Record buffer of one bulk read: the records of a run are fetched with one copy and then decoded.
constexpr uint32_t ChunkBytes = 4096;

template <class Offset, class Value> class TQloReaderStream final : public QloReaderStream {
    static constexpr unsigned N = Offset::width;
    static constexpr unsigned S = Value::size;
    static constexpr unsigned R = N + S;
    static constexpr uint32_t ChunkRecords = ChunkBytes / R;

public:
    explicit TQloReaderStream(std::unique_ptr<QloChannelHeader> header) : QloReaderStream(std::move(header)) {}

    void seekTick(uint64_t tick) override;
    bool nextTime(int64_t& micros) override;
    uint64_t endTick() override;

    uint32_t readValues64(void* e, int64_t* t, uint32_t n) override { return readRun<8>(e, t, n); }
    uint32_t readValues56(void* e, int64_t* t, uint32_t n) override { return readRun<7>(e, t, n); }
    uint32_t readValues48(void* e, int64_t* t, uint32_t n) override { return readRun<6>(e, t, n); }
    uint32_t readValues40(void* e, int64_t* t, uint32_t n) override { return readRun<5>(e, t, n); }
    uint32_t readValues32(void* e, int64_t* t, uint32_t n) override { return readRun<4>(e, t, n); }
    uint32_t readValues24(void* e, int64_t* t, uint32_t n) override { return readRun<3>(e, t, n); }
    uint32_t readValues16(void* e, int64_t* t, uint32_t n) override { return readRun<2>(e, t, n); }
    uint32_t readValues8(void* e, int64_t* t, uint32_t n) override { return readRun<1>(e, t, n); }

private:
    template <unsigned W> uint32_t readRun(void* elements, int64_t* times, uint32_t count);
    // The tick offset of the record at a byte position; false when the data stream ends first.
    bool offsetAt(uint64_t recordStart, uint64_t& offset);
};

template <class Offset, class Value>
template <unsigned W>
uint32_t TQloReaderStream<Offset, Value>::readRun(void* elements, int64_t* times, uint32_t count)
{
    uint8_t buffer[ChunkRecords * R];
    auto* out = static_cast<uint8_t*>(elements);
    uint32_t done = 0;
    while (done < count) {
        if (!advance())
            break;
        const uint64_t pos = position();
        const uint64_t inStream = (m_dataLength - pos) / R;
        // A record that straddles the block's end is read whole; the next block then starts at its own offset.
        const uint64_t inBlock = std::max<uint64_t>(1, (m_blockStart + m_blockLength - pos) / R);
        const uint32_t n = static_cast<uint32_t>(std::min<uint64_t>({count - done, ChunkRecords, inStream, inBlock}));
        if (n == 0)
            break;
        uint8_t* element = out + static_cast<size_t>(done) * W;
        // Records that are bare values of the element's width are copied straight into the caller's array.
        constexpr bool direct = N == 0 && W == S;
        if (!readBytes(direct ? element : buffer, static_cast<uint64_t>(n) * R))
            break;
        const uint8_t* record = buffer;
        if (times) {
            int64_t* t = times + done;
            // When a whole number of microseconds per tick brings even the largest tick the run can hold into
            // range, the times are plain products; otherwise each goes through the saturating conversion.
            const uint64_t microsPerTick = m_microsPerTick;
            if constexpr (N == 0) {
                const uint64_t first = m_blockKey + (pos - m_blockStart) / R;
                uint64_t top;
                if (microsPerTick != 0 && !__builtin_mul_overflow(first + n, microsPerTick, &top) &&
                    top <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) && first + n >= first) {
                    for (uint32_t k = 0; k < n; ++k)
                        t[k] = static_cast<int64_t>((first + k) * microsPerTick);
                } else {
                    for (uint32_t k = 0; k < n; ++k)
                        t[k] = ticksToMicros(first + k);
                }
            } else {
                const uint64_t key = m_blockKey;
                constexpr uint64_t maxOffset = N >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * N)) - 1;
                uint64_t last, top;
                if (microsPerTick != 0 && !__builtin_add_overflow(key, maxOffset, &last) &&
                    !__builtin_mul_overflow(last, microsPerTick, &top) &&
                    top <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
                    for (uint32_t k = 0; k < n; ++k)
                        t[k] = static_cast<int64_t>((key + Offset::load(buffer + static_cast<size_t>(k) * R)) *
                                                    microsPerTick);
                } else {
                    for (uint32_t k = 0; k < n; ++k)
                        t[k] = ticksToMicros(key + Offset::load(buffer + static_cast<size_t>(k) * R));
                }
            }
        }
        if constexpr (!direct) {
            for (uint32_t k = 0; k < n; ++k, record += R, element += W)
                storeElement<W, S>(element, record + N);
        }
        done += n;
    }
    return done;
}

template <class Offset, class Value>
bool TQloReaderStream<Offset, Value>::offsetAt(uint64_t recordStart, uint64_t& offset)
{
    uint8_t bytes[N > 0 ? N : 1];
    if (recordStart > m_dataLength || m_dataLength - recordStart < R)
        return false;
    setPosition(recordStart);
    if (!readBytes(bytes, N))
        return false;
    offset = Offset::load(bytes);
    return true;
}

template <class Offset, class Value> void TQloReaderStream<Offset, Value>::seekTick(uint64_t tick)
{
    const int64_t block = m_header->findBlock(tick);
    if (block < 0)
        return;
    selectBlock(static_cast<size_t>(block));
    if (m_blockLength == 0)
        return;
    if constexpr (N == 0) {
        uint64_t target = m_blockStart;
        uint64_t skip;
        if (tick >= m_blockKey && !__builtin_mul_overflow(tick - m_blockKey, uint64_t{R}, &skip) &&
            skip < m_dataLength - m_blockStart)
            target = m_blockStart + skip;
        setPosition(target);
    } else {
        // Scan whole records: stop on the tick, or keep the last record before it.
        uint64_t found = m_blockStart;
        const uint64_t end = m_blockStart + m_blockLength;
        for (uint64_t at = m_blockStart; at < end; at += R) {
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

template <class Offset, class Value> bool TQloReaderStream<Offset, Value>::nextTime(int64_t& micros)
{
    if (!advance())
        return false;
    const uint64_t pos = position();
    uint8_t record[R];
    if (!readBytes(record, R))
        return false;
    if constexpr (N == 0)
        micros = ticksToMicros(m_blockKey + (pos - m_blockStart) / R);
    else
        micros = ticksToMicros(m_blockKey + Offset::load(record));
    return true;
}

template <class Offset, class Value> uint64_t TQloReaderStream<Offset, Value>::endTick()
{
    const auto& positions = m_header->positions();
    if (positions.empty())
        return 0;
    if constexpr (N == 0) {
        return m_header->sampleCount();
    } else {
        const uint64_t lastKey = positions.back().key;
        const uint64_t records = m_dataLength / R;
        if (!m_reader || records == 0)
            return lastKey;
        const uint64_t saved = position();
        uint64_t offset = 0;
        const bool ok = offsetAt((records - 1) * R, offset);
        setPosition(saved);
        return ok ? lastKey + offset : lastKey;
    }
}

template <unsigned N>
std::unique_ptr<QloReaderStream> makeForSize(uint32_t valueSize, std::unique_ptr<QloChannelHeader>& header)
{
    switch (valueSize) {
    case 1:
        return std::make_unique<TQloReaderStream<OffsetTraits<N>, ValueTraits<1>>>(std::move(header));
    case 2:
        return std::make_unique<TQloReaderStream<OffsetTraits<N>, ValueTraits<2>>>(std::move(header));
    case 3:
        return std::make_unique<TQloReaderStream<OffsetTraits<N>, ValueTraits<3>>>(std::move(header));
    case 4:
        return std::make_unique<TQloReaderStream<OffsetTraits<N>, ValueTraits<4>>>(std::move(header));
    case 8:
        return std::make_unique<TQloReaderStream<OffsetTraits<N>, ValueTraits<8>>>(std::move(header));
    default:
        return nullptr;
    }
}

} // namespace

bool isQloValueType(uint32_t code)
{
    switch (code) {
    case 0x01:
    case 0x02:
    case 0x03:
    case 0x04:
    case 0x08:
    case 0x44:
    case 0x48:
    case 0x81:
    case 0x82:
    case 0x83:
    case 0x84:
    case 0x88:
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
    switch (width) {
    case 0:
        return makeForSize<0>(size, header);
    case 1:
        return makeForSize<1>(size, header);
    case 2:
        return makeForSize<2>(size, header);
    case 3:
        return makeForSize<3>(size, header);
    case 4:
        return makeForSize<4>(size, header);
    default:
        return makeForSize<8>(size, header);
    }
}

} // namespace zel
