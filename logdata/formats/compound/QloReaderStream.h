#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "core/io/WindowedStreamReader.h"
#include "logdata/formats/compound/QloChannelHeader.h"

namespace quor {
class CompoundFile;
class CompoundFileStream;
} // namespace quor

namespace zel {

struct TypedSample;

// Reader of one channel of a compound log file: its format header and its data stream of fixed-size records
// (an optional tick offset from the block's key, then the value). Positions by tick or byte offset, walks the
// blocks, and decodes runs of records (values, and times in microseconds or nanoseconds) straight into caller
// arrays. One read position: used by one thread at a time.
//
// The data stream is read ahead in runs of whole records, and a run is decoded by loops chosen once when the reader
// is made, one per offset width and value size.
class QloReaderStream {
public:
    QloReaderStream(const QloReaderStream&) = delete;
    QloReaderStream& operator=(const QloReaderStream&) = delete;
    // Closes the data stream and deletes the header.
    ~QloReaderStream();

    // Positions so that the next record read is the one at tick, else the last one before it, else the first
    // record of the block the tick falls in. Without position records nothing changes.
    void seekTick(uint64_t tick);
    // The time in microseconds of the next record, moving past it; false when no record is left.
    bool nextTime(int64_t& micros);
    // The last tick of the channel: the sample count for fixed-rate channels, else the tick of the data stream's
    // last record (the last block's key when there is none); 0 without position records. Leaves the read position
    // and the current block as they were.
    uint64_t endTick();
    // Copy up to count records from the read position into elements of width bytes, 1 to 8 (little-endian; a wider
    // element is zero-filled above the value, a narrower one keeps the value's low-order bytes) and, when times is
    // not null, each record's time in microseconds. Answer the number of records copied; fewer than count means the
    // channel ended (a record cut short by the end of the data stream is not delivered).
    uint32_t readValues(void* elements, unsigned width, int64_t* times, uint32_t count);
    uint32_t readValues64(void* elements, int64_t* times, uint32_t count)
    {
        return readValues(elements, 8, times, count);
    }
    uint32_t readValues56(void* elements, int64_t* times, uint32_t count)
    {
        return readValues(elements, 7, times, count);
    }
    uint32_t readValues48(void* elements, int64_t* times, uint32_t count)
    {
        return readValues(elements, 6, times, count);
    }
    uint32_t readValues40(void* elements, int64_t* times, uint32_t count)
    {
        return readValues(elements, 5, times, count);
    }
    uint32_t readValues32(void* elements, int64_t* times, uint32_t count)
    {
        return readValues(elements, 4, times, count);
    }
    uint32_t readValues24(void* elements, int64_t* times, uint32_t count)
    {
        return readValues(elements, 3, times, count);
    }
    uint32_t readValues16(void* elements, int64_t* times, uint32_t count)
    {
        return readValues(elements, 2, times, count);
    }
    uint32_t readValues8(void* elements, int64_t* times, uint32_t count)
    {
        return readValues(elements, 1, times, count);
    }
    // readValues with the times in nanoseconds.
    uint32_t readValuesNanos(void* elements, unsigned width, int64_t* nanos, uint32_t count);
    // Copy up to count records from the read position as typed samples tagged with type (the value's bytes, zero
    // above the value size) and, when nanos is not null, each record's time in nanoseconds. Answers the number
    // copied, as readValues does.
    uint32_t readTypedSamples(TypedSample* samples, uint8_t type, int64_t* nanos, uint32_t count);

    // Opens the named data stream of the container (closing one already open) and sets the header's sample count
    // to the number of whole records in it. False when the stream does not exist.
    bool openData(quor::CompoundFile& container, std::string_view name);
    void closeData();
    bool isDataOpen() const { return m_data != nullptr; }

    // Makes position record index the current block and moves the read position to its first record. A block
    // whose data offset is not inside the data stream is empty (reads pass on to the next block).
    void selectBlock(size_t index);
    // Positions at a byte offset of the data stream (sample i of a channel is at i x recordSize()); false when no
    // block holds the offset, which includes any offset at or beyond the data stream's size.
    bool seekBytePosition(uint64_t offset);
    // Makes sure the read position is on a record of a block, entering the next non-empty block when the current
    // one is used up (seeking tick 0 first when there is no current block). False when no block is left.
    bool advance();

    // The end tick in microseconds (nanoseconds); the end tick is asked once and kept while it is not 0.
    int64_t endTimeMicros();
    int64_t endTimeNanos();
    // Seeks the tick at a time in microseconds.
    void seekTimeMicros(uint64_t micros);
    // The time in nanoseconds of the next record, moving past it; false when no record is left.
    bool nextTimeNanos(int64_t& nanos);

    // Tick and time conversions with the time scale (microseconds per tick as numerator / denominator); results
    // beyond the range saturate instead of wrapping.
    int64_t ticksToMicros(uint64_t tick) const { return m_micros.at(tick); }
    uint64_t microsToTicks(uint64_t micros) const;
    // The same in nanoseconds, exact for any tick fraction: a time of tick x tickNumerator / tickDenominator seconds,
    // floored to whole nanoseconds (saturating), and the last tick whose time is not after nanos.
    int64_t ticksToNanos(uint64_t tick) const { return m_nanos.at(tick); }
    uint64_t nanosToTicks(uint64_t nanos) const;

    const QloChannelHeader& header() const { return *m_header; }
    uint32_t offsetWidth() const { return m_offsetWidth; }
    uint32_t valueSize() const { return m_valueSize; }
    uint32_t recordSize() const { return m_recordSize; }
    bool isFixedRate() const { return m_fixedRate; }
    // Tick length in whole microseconds (truncated).
    uint64_t tickLengthMicros() const { return m_tickLengthMicros; }
    uint64_t scaleNumerator() const { return m_micros.numerator; }
    uint64_t scaleDenominator() const { return m_micros.denominator; }
    // Nanoseconds per tick as a reduced fraction (a tick of 1/1024 s is 1953125/2 ns). A tick whose fraction needs a
    // numerator past 64 bits (a tick of centuries) is held as its whole nanoseconds instead.
    uint64_t nanosNumerator() const { return m_nanos.numerator; }
    uint64_t nanosDenominator() const { return m_nanos.denominator; }
    // Size of the open data stream in bytes (0 when none is open) and the read position in it.
    uint64_t dataLength() const { return m_dataLength; }
    uint64_t position() const { return m_reader ? static_cast<uint64_t>(m_reader->position()) : 0; }
    // Index of the current block, -1 when none.
    int64_t currentBlock() const { return m_block; }

private:
    friend std::unique_ptr<QloReaderStream> createQloReaderStream(quor::CompoundFile& container, uint32_t channelIndex,
                                                                  std::string_view formatName);

    // Ticks to a time unit: tick x numerator / denominator, floored; past the signed 64-bit range it saturates.
    struct TimeScale {
        uint64_t numerator = 1;
        uint64_t denominator = 1;
        int64_t at(uint64_t tick) const;
    };

    // Where the records of a read go: typed samples, elements of width bytes, times in the unit of scale; any of them
    // may be left out (null).
    struct Target {
        TypedSample* samples = nullptr;
        uint8_t type = 0;
        uint8_t* elements = nullptr;
        unsigned width = 0;
        int64_t* times = nullptr;
        const TimeScale* scale = nullptr;
    };

    // The loops of a run of n records. Typed samples with their times, from the first of the reader's records: times
    // baseTime + offset x perTick (fixed rates: baseTime + k x perTick), for runs where no product can leave the
    // range. Values alone, spaced stride bytes apart from the first value's bytes: into typed samples or into
    // elements (of the value's own size, or 8 bytes). Times alone, of records stride bytes apart.
    using TypedRun = void (*)(const uint8_t* records, uint32_t n, uint8_t type, uint64_t baseTime, uint64_t perTick,
                              TypedSample* out, int64_t* times);
    using TypedValues = void (*)(const uint8_t* values, uint32_t stride, uint32_t n, uint8_t type, TypedSample* out);
    using CopyValues = void (*)(const uint8_t* values, uint32_t stride, uint32_t n, uint8_t* elements);
    using OffsetTimes = void (*)(const uint8_t* records, uint32_t stride, uint32_t n, uint64_t baseTime,
                                 uint64_t perTick, int64_t* times);

    // Takes a header whose read succeeded, whose offset width is 0, 1, 2, 3, 4 or 8 and whose value size is 1, 2,
    // 3, 4 or 8, and whose time scale can be formed.
    explicit QloReaderStream(std::unique_ptr<QloChannelHeader> header);

    // Reads n bytes at the read position; false (nothing consumed) when the data stream cannot give them.
    bool readBytes(void* destination, uint64_t n) { return m_reader && m_reader->read(destination, n); }
    void setPosition(uint64_t position) { m_reader->setPosition(static_cast<int64_t>(position)); }
    // Decodes up to count records from the read position into target, run by run; answers the records decoded.
    uint32_t read(const Target& target, uint32_t count);
    // Decodes the n records of a run that starts at the read position pos from the run buffer, reading it ahead as
    // needed; answers how many were decoded (fewer when the data stream cannot give them all).
    uint32_t decodeBuffered(const Target& target, uint32_t at, uint64_t pos, uint32_t n);
    // Reads the data stream from byte from into the run buffer: at least wanted bytes where the stream has them,
    // more when reading goes on sequentially. False when not even one record can be read there.
    bool fillRun(uint64_t from, uint64_t wanted);
    // Decodes n whole records into target from element `at` on; the first has tick firstTick when the channel has a
    // fixed rate.
    void decodeRecords(const Target& target, uint32_t at, const uint8_t* records, uint32_t n, uint64_t firstTick) const;
    void decodeTimes(const uint8_t* records, uint32_t n, uint64_t firstTick, const TimeScale& scale,
                     int64_t* times) const;
    // Whether the times of a run of n records from base (the first tick of a fixed rate, else the block's key) are
    // plain products in range: baseTime + offset x perTick.
    bool productTimes(uint32_t n, uint64_t base, const TimeScale& scale, uint64_t& baseTime, uint64_t& perTick) const;
    // The tick offset of the record at a byte position; false when the data stream ends first.
    bool offsetAt(uint64_t recordStart, uint64_t& offset);
    // The tick of the next record, moving past it.
    bool nextTick(uint64_t& tick);

    std::unique_ptr<QloChannelHeader> m_header;
    quor::CompoundFile* m_container = nullptr;
    quor::CompoundFileStream* m_data = nullptr;
    std::unique_ptr<WindowedStreamReader> m_reader;
    uint64_t m_dataLength = 0;
    // Bytes [m_runStart, m_runStart + m_runLength) of the data stream, read ahead for the runs: made on the first
    // run, and given back when a run reaches the end of the data.
    std::unique_ptr<uint8_t[]> m_run;
    uint32_t m_runCapacity = 0;
    uint64_t m_runStart = 0;
    uint32_t m_runLength = 0;
    uint32_t m_runAhead = 0;

    // Current block.
    int64_t m_block = -1;
    uint64_t m_blockKey = 0;
    uint64_t m_blockStart = 0;
    uint64_t m_blockLength = 0;
    uint64_t m_nextKey = 0;

    uint32_t m_offsetWidth;
    uint32_t m_valueSize;
    uint32_t m_recordSize;
    bool m_fixedRate;
    bool m_offsetsSorted = true;
    TimeScale m_micros; // microseconds per tick
    TimeScale m_nanos;  // nanoseconds per tick
    uint64_t m_tickLengthMicros = 0;
    uint64_t m_endTick = 0;
    uint64_t m_maxOffset; // the largest tick offset a record can carry
    TypedRun m_typedRun;
    TypedRun m_vectorRun; // the vectorised form of m_typedRun where the processor has one, else null
    TypedValues m_typedValues;
    CopyValues m_nativeValues; // elements of the value's size
    CopyValues m_wideValues;   // 8-byte elements
    OffsetTimes m_offsetTimes; // null for fixed-rate channels
};

// Creates the reader of the channel whose format stream is formatName: reads its header with channelIndex as its
// stream index and sets the reader up for its offset width and value size. Null when the
// header cannot be read or its value type is not one of the twelve known codes; throws quor::Exception "Invalid
// offset size" for an offset width other than 0, 1, 2, 3, 4 or 8, and passes on the header's own exceptions.
std::unique_ptr<QloReaderStream> createQloReaderStream(quor::CompoundFile& container, uint32_t channelIndex,
                                                       std::string_view formatName);

// Whether code is one of the twelve value type codes of channel records.
bool isQloValueType(uint32_t code);

} // namespace zel
