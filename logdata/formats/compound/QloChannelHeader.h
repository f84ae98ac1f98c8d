#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/text/String.h"

namespace quor {
class CompoundFile;
}

namespace zel {

class WindowedStreamReader;

// One entry of a channel's block index: the first tick of a block and where its records start in the data stream.
struct QloPositionRecord {
    uint64_t key = 0;        // first tick of the block
    uint64_t dataOffset = 0; // byte offset of the block's first record in the data stream
    uint32_t word0 = 0;      // the four trailing words are kept as stored; nothing reads them
    uint32_t word1 = 0;
    int32_t word2 = 0;
    int32_t word3 = 0;
};

// The parsed format stream (".qcf") of one channel of a compound log file: value type, time base, tick-offset width,
// the channel's description text and the block index into its data stream (".qcd").
class QloChannelHeader {
public:
    static constexpr uint32_t kPositionRecordSize = 24;

    explicit QloChannelHeader(uint32_t streamIndex) : m_streamIndex(streamIndex) {}

    // Parses the named format stream of the container. False when the stream is missing, the magic is short or
    // wrong, the header is cut short, the tick fraction gives no usable time scale, or the position-record version
    // is missing. Throws quor::Exception for an unsupported format version, structure size, position-record
    // version, or a data size that does not match the value type.
    bool read(quor::CompoundFile& container, std::string_view name);

    // Index of the block in which tick falls; -1 when there are no position records.
    int64_t findBlock(uint64_t tick) const;

    uint32_t streamIndex() const { return m_streamIndex; }
    uint32_t dataSize() const { return m_dataSize; }
    uint32_t valueType() const { return m_valueType; }
    uint8_t offsetWidth() const { return m_offsetWidth; }
    uint64_t tickNumerator() const { return m_tickNumerator; }
    uint64_t tickDenominator() const { return m_tickDenominator; }
    uint64_t sampleCount() const { return m_sampleCount; }
    void setSampleCount(uint64_t count) { m_sampleCount = count; }
    const quor::String& description() const { return m_description; }
    const quor::String& secondText() const { return m_secondText; }
    const std::vector<QloPositionRecord>& positions() const { return m_positions; }

    // Block index: the step between keys when it is constant (fixed-rate channels only; 0 = none), the first key
    // and whether the keys never decrease.
    uint32_t uniformStep() const { return m_uniformStep; }
    uint64_t firstKey() const { return m_firstKey; }
    bool sorted() const { return m_sorted; }

private:
    bool readBody(WindowedStreamReader& reader, int64_t streamLength);
    void buildIndex();

    uint32_t m_streamIndex;
    uint32_t m_dataSize = 0;
    uint32_t m_valueType = 0;
    uint64_t m_sampleCount = 0;
    quor::String m_description;
    quor::String m_secondText;
    uint64_t m_tickNumerator = 1;
    uint64_t m_tickDenominator = 1000;
    uint8_t m_offsetWidth = 255;
    std::vector<QloPositionRecord> m_positions;
    uint32_t m_uniformStep = 0;
    uint64_t m_firstKey = 0;
    bool m_sorted = true;
};

// The rational number of microseconds per tick for a tick of tickNumerator / tickDenominator seconds, formed with
// quor::Rational::multiply. False when it cannot be formed or is not a positive fraction (a zero tick, terms beyond
// the signed 64-bit range, or a product that cannot be reduced).
bool qloTimeScale(uint64_t tickNumerator, uint64_t tickDenominator, uint64_t& numerator, uint64_t& denominator);

// Reads a text stored as a 32-bit count of UTF-16 code units followed by the units (UTF-16LE). False, with text
// unchanged, when the count or the units cannot be read; a count larger than the stream can hold fails without
// allocating.
bool readQloText(WindowedStreamReader& reader, int64_t streamLength, quor::String& text);

} // namespace zel
