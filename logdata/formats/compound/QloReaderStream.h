#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <string_view>

#include "core/io/WindowedStreamReader.h"
#include "logdata/formats/compound/QloChannelHeader.h"

namespace quor {
class CompoundFile;
class CompoundFileStream;
} // namespace quor

namespace zel {

// Reader of one channel of a compound log file: its format header and its data stream of fixed-size records
// (an optional tick offset from the block's key, then the value). Positions by tick or byte offset, walks the
// blocks, and copies runs of values (and times in microseconds) straight into caller arrays. One read position:
// used by one thread at a time. The record layout (offset width, value size) and the element width of a run are
// run-time lengths; only the small loops that move each record are specialised per width.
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

    // The end tick in microseconds; the end tick is asked once and kept while it is not 0.
    int64_t endTimeMicros();
    // Seeks the tick at a time in microseconds.
    void seekTimeMicros(uint64_t micros);

    // Tick and time conversions with the time scale (microseconds per tick as numerator / denominator); results
    // beyond the range saturate instead of wrapping.
    int64_t ticksToMicros(uint64_t tick) const
    {
        uint64_t result;
        if (m_microsPerTick != 0) {
            if (__builtin_mul_overflow(tick, m_microsPerTick, &result))
                return std::numeric_limits<int64_t>::max();
        } else {
            const unsigned __int128 wide = static_cast<unsigned __int128>(tick) * m_scaleNumerator / m_scaleDenominator;
            result = wide > std::numeric_limits<uint64_t>::max() ? std::numeric_limits<uint64_t>::max()
                                                                 : static_cast<uint64_t>(wide);
        }
        return result > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) ? std::numeric_limits<int64_t>::max()
                                                                                   : static_cast<int64_t>(result);
    }
    uint64_t microsToTicks(uint64_t micros) const;

    const QloChannelHeader& header() const { return *m_header; }
    uint32_t offsetWidth() const { return m_offsetWidth; }
    uint32_t valueSize() const { return m_valueSize; }
    uint32_t recordSize() const { return m_recordSize; }
    bool isFixedRate() const { return m_fixedRate; }
    // Tick length in whole microseconds (truncated).
    uint64_t tickLengthMicros() const { return m_tickLengthMicros; }
    uint64_t scaleNumerator() const { return m_scaleNumerator; }
    uint64_t scaleDenominator() const { return m_scaleDenominator; }
    // Size of the open data stream in bytes (0 when none is open) and the read position in it.
    uint64_t dataLength() const { return m_dataLength; }
    uint64_t position() const { return m_reader ? static_cast<uint64_t>(m_reader->position()) : 0; }
    // Index of the current block, -1 when none.
    int64_t currentBlock() const { return m_block; }

private:
    friend std::unique_ptr<QloReaderStream> createQloReaderStream(quor::CompoundFile& container, uint32_t channelIndex,
                                                                  std::string_view formatName);

    // Moves count values spaced stride bytes apart into elements of one width.
    using CopyValues = void (*)(const uint8_t* values, uint32_t stride, uint8_t* elements, uint32_t count);
    // Times in microseconds of count records spaced stride bytes apart: (key + tick offset) x microsPerTick, for
    // runs where no product can leave the range.
    using OffsetTimes = void (*)(const uint8_t* records, uint32_t stride, uint32_t count, uint64_t key,
                                 uint64_t microsPerTick, int64_t* times);

    // Takes a header whose read succeeded, whose offset width is 0, 1, 2, 3, 4 or 8 and whose value size is 1, 2,
    // 3, 4 or 8, and whose time scale can be formed.
    explicit QloReaderStream(std::unique_ptr<QloChannelHeader> header);

    // Reads n bytes at the read position; false (nothing consumed) when the data stream cannot give them.
    bool readBytes(void* destination, uint64_t n) { return m_reader && m_reader->read(destination, n); }
    void setPosition(uint64_t position) { m_reader->setPosition(static_cast<int64_t>(position)); }
    // The times of n records read at byte position pos of the current block (records holds their bytes).
    void decodeTimes(const uint8_t* records, uint64_t pos, uint32_t n, int64_t* times) const;
    // The tick offset of the record at a byte position; false when the data stream ends first.
    bool offsetAt(uint64_t recordStart, uint64_t& offset);

    std::unique_ptr<QloChannelHeader> m_header;
    quor::CompoundFile* m_container = nullptr;
    quor::CompoundFileStream* m_data = nullptr;
    std::unique_ptr<WindowedStreamReader> m_reader;
    uint64_t m_dataLength = 0;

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
    uint64_t m_scaleNumerator = 1000;
    uint64_t m_scaleDenominator = 1;
    uint64_t m_microsPerTick = 0; // the scale when it is a whole number, else 0
    uint64_t m_tickLengthMicros = 0;
    uint64_t m_endTick = 0;
    uint64_t m_maxOffset;       // the largest tick offset a record can carry
    uint32_t m_chunkRecords;    // records in one bulk read
    const CopyValues* m_copies; // by element width - 1
    OffsetTimes m_offsetTimes;  // null for fixed-rate channels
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
