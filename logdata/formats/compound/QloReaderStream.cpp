#include "logdata/formats/compound/QloReaderStream.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <numeric>
#include <type_traits>

#include "core/diag/Exception.h"
#include "core/io/CompoundFile.h"
#include "logdata/channels/LogChannel.h"
#include "logdata/channels/Var.h"
#include "logdata/formats/compound/QloVectorRuns.h"

namespace zel {

namespace {

// Read window of a data stream, for seeks and single records (runs are read on their own). Each window fill costs
// the container a read per block it spans and one per block link, so the window is larger than a block; record
// seeks still cost one window.
constexpr uint32_t kDataWindowSize = 65536;

// Read ahead of the runs: from this many bytes, doubling while reads go on where the last one
// ended, up to the largest.
constexpr uint32_t kMinRunBytes = 16 * 1024;
constexpr uint32_t kMaxRunBytes = 256 * 1024;
// The widest record: an 8-byte tick offset and an 8-byte value.
constexpr uint32_t kMaxRecordSize = 16;
constexpr uint64_t kMaxTime = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());

// Little-endian unsigned integer of N bytes.
template <unsigned N> inline uint64_t loadLittleEndian(const uint8_t* p)
{
    if constexpr (std::endian::native == std::endian::little && (N == 1 || N == 2 || N == 4 || N == 8)) {
        if constexpr (N == 1) {
            return p[0];
        } else {
            using Word = std::conditional_t<N == 2, uint16_t, std::conditional_t<N == 4, uint32_t, uint64_t>>;
            Word word;
            std::memcpy(&word, p, N);
            return word;
        }
    } else if constexpr (N == 3) {
        return loadLittleEndian<2>(p) | uint64_t{p[2]} << 16;
    } else {
        uint64_t value = 0;
        for (unsigned i = 0; i < N; ++i)
            value |= static_cast<uint64_t>(p[i]) << (8 * i);
        return value;
    }
}

// The same for a width known only at run time (seeks, single records and the rare paths).
uint64_t loadLittleEndian(const uint8_t* p, unsigned width)
{
    uint64_t value = 0;
    for (unsigned i = 0; i < width; ++i)
        value |= static_cast<uint64_t>(p[i]) << (8 * i);
    return value;
}

// Stores the low width bytes of value, little-endian.
void storeLittleEndian(uint8_t* p, uint64_t value, unsigned width)
{
    for (unsigned i = 0; i < width; ++i)
        p[i] = static_cast<uint8_t>(value >> (8 * i));
}

// The per-run loops. Typed samples with their times, the hot path, take one loop per offset width O (0: a fixed
// rate) and value size S: one pass over the records writes both outputs, with the record size a constant. Values
// alone and elements take one loop per value size, times alone one per offset width. Each record costs a few loads
// and stores, with no choice made per record.
//
// The typed samples, 9 bytes apart, do not vectorise as written: where the processor has the instructions, the
// typed runs of offsets up to 4 bytes take the shuffling loops of QloVectorRuns instead (two to three times as
// fast), and these loops the rest. The optimised build compiles at -O2, where GCC vectorises only loops whose trip
// count is a known multiple of the vector length; the loops below ask for the vectoriser, which takes the fixed-rate
// time loop.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC push_options
#pragma GCC optimize("tree-vectorize")
#endif

template <unsigned O, unsigned S>
void typedRun(const uint8_t* __restrict records, uint32_t n, uint8_t type, uint64_t baseTime, uint64_t perTick,
              TypedSample* __restrict out, int64_t* __restrict times)
{
    constexpr unsigned R = O + S;
    uint64_t time = baseTime;
    for (uint32_t k = 0; k < n; ++k, records += R) {
        // The sample's bytes are the value as the machine holds it, as TypedSample reads them.
        const uint64_t value = loadLittleEndian<S>(records + O);
        out[k].type = type;
        std::memcpy(out[k].bytes, &value, sizeof value);
        if constexpr (O == 0) {
            times[k] = static_cast<int64_t>(time);
            time += perTick;
        } else {
            times[k] = static_cast<int64_t>(baseTime + loadLittleEndian<O>(records) * perTick);
        }
    }
}

template <unsigned S>
void typedValues(const uint8_t* __restrict values, uint32_t stride, uint32_t n, uint8_t type,
                 TypedSample* __restrict out)
{
    for (uint32_t k = 0; k < n; ++k, values += stride) {
        const uint64_t value = loadLittleEndian<S>(values);
        out[k].type = type;
        std::memcpy(out[k].bytes, &value, sizeof value);
    }
}

template <unsigned S, unsigned W>
void copyValues(const uint8_t* __restrict values, uint32_t stride, uint32_t n, uint8_t* __restrict out)
{
    static_assert(W == S || W == 8);
    for (uint32_t k = 0; k < n; ++k, values += stride, out += W) {
        if constexpr (W == S) {
            std::memcpy(out, values, S);
        } else {
            const uint64_t value = loadLittleEndian<S>(values);
            if constexpr (std::endian::native == std::endian::little)
                std::memcpy(out, &value, 8);
            else
                storeLittleEndian(out, value, 8);
        }
    }
}

template <unsigned O>
void offsetTimes(const uint8_t* __restrict records, uint32_t stride, uint32_t n, uint64_t baseTime, uint64_t perTick,
                 int64_t* __restrict times)
{
    for (uint32_t k = 0; k < n; ++k, records += stride)
        times[k] = static_cast<int64_t>(baseTime + loadLittleEndian<O>(records) * perTick);
}

void fixedTimes(uint64_t time, uint64_t step, uint32_t n, int64_t* __restrict times)
{
    for (uint32_t k = 0; k < n; ++k, time += step)
        times[k] = static_cast<int64_t>(time);
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC pop_options
#endif

using TypedRunLoop = void (*)(const uint8_t*, uint32_t, uint8_t, uint64_t, uint64_t, TypedSample*, int64_t*);
using TypedValuesLoop = void (*)(const uint8_t*, uint32_t, uint32_t, uint8_t, TypedSample*);
using CopyValuesLoop = void (*)(const uint8_t*, uint32_t, uint32_t, uint8_t*);
using OffsetTimesLoop = void (*)(const uint8_t*, uint32_t, uint32_t, uint64_t, uint64_t, int64_t*);

struct ValueLoops {
    TypedValuesLoop typed;
    CopyValuesLoop native;
    CopyValuesLoop wide;
};

template <unsigned S> constexpr ValueLoops kValueLoops{&typedValues<S>, &copyValues<S, S>, &copyValues<S, 8>};
constexpr ValueLoops kValueLoopsBySize[5] = {kValueLoops<1>, kValueLoops<2>, kValueLoops<3>, kValueLoops<4>,
                                             kValueLoops<8>};

template <unsigned O>
constexpr TypedRunLoop kTypedRuns[5] = {&typedRun<O, 1>, &typedRun<O, 2>, &typedRun<O, 3>, &typedRun<O, 4>,
                                        &typedRun<O, 8>};

// Index of a value size (1, 2, 3, 4, 8) in the tables.
unsigned sizeIndex(uint32_t size)
{
    return size <= 4 ? size - 1 : 4;
}

TypedRunLoop typedRunFor(uint32_t width, uint32_t size)
{
    const unsigned s = sizeIndex(size);
    switch (width) {
    case 0:
        return kTypedRuns<0>[s];
    case 1:
        return kTypedRuns<1>[s];
    case 2:
        return kTypedRuns<2>[s];
    case 3:
        return kTypedRuns<3>[s];
    case 4:
        return kTypedRuns<4>[s];
    default:
        return kTypedRuns<8>[s];
    }
}

OffsetTimesLoop offsetTimesFor(uint32_t width)
{
    switch (width) {
    case 0:
        return nullptr;
    case 1:
        return &offsetTimes<1>;
    case 2:
        return &offsetTimes<2>;
    case 3:
        return &offsetTimes<3>;
    case 4:
        return &offsetTimes<4>;
    default:
        return &offsetTimes<8>;
    }
}

// Joins the pieces of a stream read from the container's mapping in the run buffer. The pieces are read under a
// guard that may leave the copy by a jump, so the write position is kept in memory.
struct RunCopy {
    uint8_t* to;
    static void take(void* context, const uint8_t* bytes, uint32_t size)
    {
        auto& copy = *static_cast<RunCopy*>(context);
        std::memcpy(copy.to, bytes, size);
        copy.to += size;
    }
};

// a + b, held at the largest value instead of wrapping.
uint64_t saturatingAdd(uint64_t a, uint64_t b)
{
    uint64_t sum;
    return __builtin_add_overflow(a, b, &sum) ? std::numeric_limits<uint64_t>::max() : sum;
}

} // namespace

// ---- QloReaderStream ----------------------------------------------------------------------------------------------

int64_t QloReaderStream::TimeScale::at(uint64_t tick) const
{
    uint64_t result;
    if (denominator == 1) {
        if (__builtin_mul_overflow(tick, numerator, &result))
            return std::numeric_limits<int64_t>::max();
    } else {
        const unsigned __int128 wide = static_cast<unsigned __int128>(tick) * numerator / denominator;
        result = wide > kMaxTime ? kMaxTime : static_cast<uint64_t>(wide);
    }
    return result > kMaxTime ? std::numeric_limits<int64_t>::max() : static_cast<int64_t>(result);
}

QloReaderStream::QloReaderStream(std::unique_ptr<QloChannelHeader> header)
    : m_header(std::move(header)), m_offsetWidth(m_header->offsetWidth()), m_valueSize(m_header->dataSize()),
      m_recordSize(m_header->offsetWidth() + m_header->dataSize()), m_fixedRate(m_header->offsetWidth() == 0)
{
    const uint64_t tickNumerator = m_header->tickNumerator();
    const uint64_t tickDenominator = m_header->tickDenominator();
    // The header only reads successfully when this scale can be formed; keep a sane one regardless. Reduced, so
    // that a whole number of microseconds per tick has the denominator 1 the plain products need.
    if (!qloTimeScale(tickNumerator, tickDenominator, m_micros.numerator, m_micros.denominator))
        m_micros = TimeScale{1000, 1};
    const uint64_t reduce = std::gcd(m_micros.numerator, m_micros.denominator);
    m_micros.numerator /= reduce;
    m_micros.denominator /= reduce;
    if (tickNumerator != 0 && tickDenominator != 0) {
        // tickNumerator / tickDenominator seconds in nanoseconds, reduced; a fraction whose numerator does not fit
        // (a tick of centuries) becomes the whole nanoseconds of the tick, held at the largest value.
        constexpr uint64_t kNanosPerSecond = 1000000000;
        const uint64_t common = std::gcd(tickNumerator, tickDenominator);
        uint64_t denominator = tickDenominator / common;
        const uint64_t scale = std::gcd(kNanosPerSecond, denominator);
        denominator /= scale;
        const unsigned __int128 numerator =
            static_cast<unsigned __int128>(tickNumerator / common) * (kNanosPerSecond / scale);
        if (numerator <= std::numeric_limits<uint64_t>::max()) {
            m_nanos = TimeScale{static_cast<uint64_t>(numerator), denominator};
        } else {
            const unsigned __int128 whole = numerator / denominator;
            m_nanos = TimeScale{whole > std::numeric_limits<uint64_t>::max() ? std::numeric_limits<uint64_t>::max()
                                                                             : static_cast<uint64_t>(whole),
                                1};
        }
    } else {
        m_nanos = TimeScale{1000000, 1};
    }
    const unsigned __int128 length = static_cast<unsigned __int128>(tickNumerator) * 1000000u / tickDenominator;
    m_tickLengthMicros = length > std::numeric_limits<uint64_t>::max() ? std::numeric_limits<uint64_t>::max()
                                                                       : static_cast<uint64_t>(length);
    const auto& positions = m_header->positions();
    for (size_t i = 1; i < positions.size() && m_offsetsSorted; ++i)
        m_offsetsSorted = positions[i].dataOffset >= positions[i - 1].dataOffset;

    m_maxOffset = m_offsetWidth >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * m_offsetWidth)) - 1;
    const ValueLoops& loops = kValueLoopsBySize[sizeIndex(m_valueSize)];
    m_typedRun = typedRunFor(m_offsetWidth, m_valueSize);
    m_vectorRun = qloVectorTypedRun(m_offsetWidth, m_valueSize);
    m_typedValues = loops.typed;
    m_nativeValues = loops.native;
    m_wideValues = loops.wide;
    m_offsetTimes = offsetTimesFor(m_offsetWidth);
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
    m_runLength = 0;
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
    m_run.reset();
    m_runCapacity = 0;
    m_runLength = 0;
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
    if (m_block >= 0 && offset >= m_blockStart && offset - m_blockStart < m_blockLength) {
        // Within the current block (a read going on where the last one ended): only the position moves.
        setPosition(offset);
        return true;
    }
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

int64_t QloReaderStream::endTimeNanos()
{
    if (m_endTick == 0)
        m_endTick = endTick();
    return ticksToNanos(m_endTick);
}

uint64_t QloReaderStream::microsToTicks(uint64_t micros) const
{
    const unsigned __int128 wide = static_cast<unsigned __int128>(micros) * m_micros.denominator / m_micros.numerator;
    return wide > std::numeric_limits<uint64_t>::max() ? std::numeric_limits<uint64_t>::max()
                                                       : static_cast<uint64_t>(wide);
}

uint64_t QloReaderStream::nanosToTicks(uint64_t nanos) const
{
    // The last tick whose time is not after nanos: tick x N < (nanos + 1) x D, that is ((nanos + 1) x D - 1) / N.
    const unsigned __int128 bound = (static_cast<unsigned __int128>(nanos) + 1) * m_nanos.denominator - 1;
    const unsigned __int128 tick = bound / m_nanos.numerator;
    return tick > std::numeric_limits<uint64_t>::max() ? std::numeric_limits<uint64_t>::max()
                                                       : static_cast<uint64_t>(tick);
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
    return read(Target{nullptr, 0, static_cast<uint8_t*>(elements), width, times, &m_micros}, count);
}

uint32_t QloReaderStream::readValuesNanos(void* elements, unsigned width, int64_t* nanos, uint32_t count)
{
    if (width < 1 || width > 8)
        return 0;
    return read(Target{nullptr, 0, static_cast<uint8_t*>(elements), width, nanos, &m_nanos}, count);
}

uint32_t QloReaderStream::readTypedSamples(TypedSample* samples, uint8_t type, int64_t* nanos, uint32_t count)
{
    return read(Target{samples, type, nullptr, 0, nanos, &m_nanos}, count);
}

uint32_t QloReaderStream::read(const Target& target, uint32_t count)
{
    uint32_t done = 0;
    while (done < count) {
        if (!advance())
            break;
        const uint64_t pos = position();
        // The run is bounded by what is asked, the data stream and the block. A record that straddles the block's
        // end is read whole; the next block then starts at its own offset.
        const uint64_t bytes = std::min<uint64_t>(m_dataLength - pos,
                                                  std::max<uint64_t>(m_recordSize, m_blockStart + m_blockLength - pos));
        const auto n = static_cast<uint32_t>(std::min<uint64_t>(count - done, bytes / m_recordSize));
        if (n == 0)
            break;
        const uint32_t got = decodeBuffered(target, done, pos, n);
        setPosition(pos + static_cast<uint64_t>(got) * m_recordSize);
        done += got;
        if (got < n)
            break;
    }
    return done;
}

uint32_t QloReaderStream::decodeBuffered(const Target& target, uint32_t at, uint64_t pos, uint32_t n)
{
    const uint64_t first = m_fixedRate ? saturatingAdd(m_blockKey, (pos - m_blockStart) / m_recordSize) : m_blockKey;
    uint32_t done = 0;
    while (done < n) {
        const uint64_t from = pos + static_cast<uint64_t>(done) * m_recordSize;
        if (from < m_runStart || from - m_runStart + m_recordSize > m_runLength) {
            if (!fillRun(from, static_cast<uint64_t>(n - done) * m_recordSize))
                break;
        }
        const uint64_t offset = from - m_runStart;
        const auto k = static_cast<uint32_t>(std::min<uint64_t>(n - done, (m_runLength - offset) / m_recordSize));
        decodeRecords(target, at + done, m_run.get() + offset, k, m_fixedRate ? saturatingAdd(first, done) : first);
        done += k;
        // A read that went on to the end of the data stream gives the read ahead back.
        if (m_runStart + m_runLength == m_dataLength &&
            from + static_cast<uint64_t>(k) * m_recordSize + m_recordSize > m_dataLength) {
            m_run.reset();
            m_runCapacity = 0;
            m_runLength = 0;
        }
    }
    return done;
}

bool QloReaderStream::fillRun(uint64_t from, uint64_t wanted)
{
    // Reading on where the last fill ended doubles the read ahead; reading elsewhere starts small again.
    const bool continues = m_runLength > 0 && from == m_runStart + m_runLength;
    m_runAhead = continues ? std::min(2 * m_runAhead, kMaxRunBytes) : kMinRunBytes;
    const uint64_t left = m_dataLength > from ? m_dataLength - from : 0;
    uint64_t length = std::min<uint64_t>({std::max<uint64_t>(wanted, m_runAhead), left, kMaxRunBytes});
    // Whole records, so that the next fill starts where this one ends.
    length -= length % m_recordSize;
    if (length == 0)
        return false;
    if (m_runCapacity < length) {
        const auto capacity = static_cast<uint32_t>(std::max<uint64_t>(length, m_runCapacity * 2));
        m_run.reset(new uint8_t[std::min(capacity, kMaxRunBytes)]); // filled before it is read
        m_runCapacity = std::min(capacity, kMaxRunBytes);
    }
    m_runStart = from;
    m_runLength = 0;
    // Reading on where the data stream stands needs no seek, which would enter the next block ahead of the read.
    const auto at = static_cast<int64_t>(from);
    if (m_data->readsInPlace()) {
        // Blocks shorter than a page are copied straight out of the container's mapping, one walk along the chain;
        // where the stream is damaged further on, the records before the damage.
        if (m_data->position() != at && !m_data->seek(at))
            return false;
        RunCopy copy{m_run.get()};
        const uint64_t got = m_data->readPieces(length, &RunCopy::take, &copy);
        m_runLength = static_cast<uint32_t>(got - got % m_recordSize);
        return m_runLength > 0;
    }
    // Reads are all or nothing: where the data stream is damaged further on, ask for less, down to one record.
    for (;;) {
        if ((m_data->position() == at || m_data->seek(at)) && m_data->read(m_run.get(), length)) {
            m_runLength = static_cast<uint32_t>(length);
            return true;
        }
        if (length <= m_recordSize)
            return false;
        length = std::max<uint64_t>(length / 2 / m_recordSize * m_recordSize, m_recordSize);
    }
}

void QloReaderStream::decodeRecords(const Target& target, uint32_t at, const uint8_t* records, uint32_t n,
                                    uint64_t firstTick) const
{
    uint64_t baseTime, perTick;
    if (target.samples && target.times && !target.elements &&
        productTimes(n, firstTick, *target.scale, baseTime, perTick)) {
        // The vectorised loops take offsets times a tick of less than 2^32 units.
        const TypedRun run = m_vectorRun && (m_fixedRate || perTick <= 0xFFFFFFFFu) ? m_vectorRun : m_typedRun;
        run(records, n, target.type, baseTime, perTick, target.samples + at, target.times + at);
        return;
    }
    const uint8_t* values = records + m_offsetWidth;
    if (target.samples)
        m_typedValues(values, m_recordSize, n, target.type, target.samples + at);
    if (target.elements) {
        uint8_t* out = target.elements + static_cast<size_t>(at) * target.width;
        if (target.width == m_valueSize) {
            m_nativeValues(values, m_recordSize, n, out);
        } else if (target.width == 8) {
            m_wideValues(values, m_recordSize, n, out);
        } else {
            // Other widths keep the value's low bytes, or zero-fill above it.
            for (uint32_t k = 0; k < n; ++k)
                storeLittleEndian(out + static_cast<size_t>(k) * target.width,
                                  loadLittleEndian(values + static_cast<size_t>(k) * m_recordSize, m_valueSize),
                                  target.width);
        }
    }
    if (target.times)
        decodeTimes(records, n, firstTick, *target.scale, target.times + at);
}

bool QloReaderStream::productTimes(uint32_t n, uint64_t base, const TimeScale& scale, uint64_t& baseTime,
                                   uint64_t& perTick) const
{
    // The largest tick of the run: the last of a fixed rate, the key with the largest offset the width holds.
    uint64_t last, top;
    if (scale.denominator != 1 || __builtin_add_overflow(base, m_fixedRate ? uint64_t{n} : m_maxOffset, &last) ||
        __builtin_mul_overflow(last, scale.numerator, &top) || top > kMaxTime)
        return false;
    baseTime = base * scale.numerator;
    perTick = scale.numerator;
    return true;
}

void QloReaderStream::decodeTimes(const uint8_t* records, uint32_t n, uint64_t base, const TimeScale& scale,
                                  int64_t* t) const
{
    // When even the largest tick of the run times the scale's numerator stays in range, the times are plain
    // products (a whole number of units per tick) or exact quotients; otherwise each goes through the saturating
    // conversion.
    uint64_t baseTime, perTick;
    if (productTimes(n, base, scale, baseTime, perTick)) {
        if (m_fixedRate)
            fixedTimes(baseTime, perTick, n, t);
        else
            m_offsetTimes(records, m_recordSize, n, baseTime, perTick, t);
        return;
    }
    const uint64_t numerator = scale.numerator;
    const uint64_t denominator = scale.denominator;
    uint64_t last, top;
    if (m_fixedRate) {
        if (!__builtin_add_overflow(base, uint64_t{n}, &last) && !__builtin_mul_overflow(last, numerator, &top) &&
            top <= kMaxTime) {
            // Floors of (base + k) x numerator / denominator without a division per record: the quotient and the
            // remainder step by those of numerator / denominator.
            const uint64_t product = base * numerator;
            uint64_t quotient = product / denominator, remainder = product % denominator;
            const uint64_t stepQuotient = numerator / denominator, stepRemainder = numerator % denominator;
            for (uint32_t k = 0; k < n; ++k) {
                t[k] = static_cast<int64_t>(quotient);
                quotient += stepQuotient;
                remainder += stepRemainder;
                if (remainder >= denominator) {
                    ++quotient;
                    remainder -= denominator;
                }
            }
        } else {
            for (uint32_t k = 0; k < n; ++k)
                t[k] = scale.at(saturatingAdd(base, k));
        }
        return;
    }
    if (!__builtin_add_overflow(base, m_maxOffset, &last) && !__builtin_mul_overflow(last, numerator, &top) &&
        top <= kMaxTime) {
        for (uint32_t k = 0; k < n; ++k, records += m_recordSize)
            t[k] = static_cast<int64_t>((base + loadLittleEndian(records, m_offsetWidth)) * numerator / denominator);
    } else {
        for (uint32_t k = 0; k < n; ++k, records += m_recordSize)
            t[k] = scale.at(saturatingAdd(base, loadLittleEndian(records, m_offsetWidth)));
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

bool QloReaderStream::nextTick(uint64_t& tick)
{
    if (!advance())
        return false;
    const uint64_t pos = position();
    uint8_t record[kMaxRecordSize];
    if (!readBytes(record, m_recordSize))
        return false;
    tick = m_fixedRate ? saturatingAdd(m_blockKey, (pos - m_blockStart) / m_recordSize)
                       : saturatingAdd(m_blockKey, loadLittleEndian(record, m_offsetWidth));
    return true;
}

bool QloReaderStream::nextTime(int64_t& micros)
{
    uint64_t tick;
    if (!nextTick(tick))
        return false;
    micros = ticksToMicros(tick);
    return true;
}

bool QloReaderStream::nextTimeNanos(int64_t& nanos)
{
    uint64_t tick;
    if (!nextTick(tick))
        return false;
    nanos = ticksToNanos(tick);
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
