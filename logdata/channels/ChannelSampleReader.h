// Reads one channel's samples block by block and stands on one current sample: the way views, reports, the limits
// and the log file's conversions walk a channel. Values come out in the channel's engineering units, or in a target
// unit chosen with setUnits (a linear gain and offset applied to every value).
//
// Indices are reader indices: a channel whose first sample lies after time 0 reads as a NaN sample at time 0
// followed by its own samples, so reader index i is channel index i - 1 there, and channel index i elsewhere.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "logdata/channels/LogChannel.h"
#include "logdata/channels/LogChannelInfo.h"
#include "logdata/channels/LogRate.h"
#include "logdata/channels/LogSensorInfo.h"
#include "logdata/channels/Var.h"
#include "units/units/UnitID.h"

namespace zel {

// How a reader interpolates between samples. Default follows the channel's own mode.
enum class LCInterpolation : int32_t {
    Undefined = -1,
    Default = -2,
    MultiSelect = -3,
    Hold = 0,
    Linear = 1,
    Cosine = 2,
    Cubic = 3
};

// A value type used by one thread at a time; several threads read one channel through readers of their own. The
// reader keeps the current block and the one before it (a step back by one block and the return need no read), each
// filled by one readSamples call into buffers it keeps between blocks. Fixed-rate channels with a whole-nanosecond
// period and constant channels store no times: their times are computed from the index.
class ChannelSampleReader {
public:
    static constexpr size_t DefaultBlockSize = 256;

    ChannelSampleReader();
    ChannelSampleReader(LogChannelPtr channel, size_t blockSize);
    ChannelSampleReader(ChannelSampleReader&& other) noexcept;
    ChannelSampleReader& operator=(ChannelSampleReader&& other) noexcept;
    ChannelSampleReader(const ChannelSampleReader&) = delete;
    ChannelSampleReader& operator=(const ChannelSampleReader&) = delete;
    ~ChannelSampleReader();

    void swap(ChannelSampleReader& other) noexcept;

    // ---- binding ----
    // Binds another channel (nothing when it is the one bound): nothing loaded, gain 1, offset 0, no target unit.
    void setChannel(LogChannelPtr channel);
    // Binds channel and loads its first block; answers whether a sample is loaded.
    bool rebind(LogChannelPtr channel);
    // Releases the channel and resets the reader.
    void unbind();
    // Nothing loaded (block start -1, position 0), the target unit becomes metres of quantity "distance" (gain and
    // offset follow when a channel is bound), interpolation becomes linear and no leading NaN sample is put before a
    // late first sample (for this and every later channel of the reader): the preparation of a distance reader,
    // whose distance before the first sample is the first sample's.
    void reset();
    const LogChannelPtr& channel() const { return m_channel; }
    size_t blockSize() const { return m_blockSize; }

    // ---- the loaded block ----
    // The first reader index of the loaded block, -1 when nothing is loaded.
    int64_t blockStart() const { return m_block.start; }
    size_t position() const { return m_position; }
    // The number of samples in the loaded block.
    size_t blockCount() const { return m_block.count; }
    // The first reader index of the block kept from before, -1 when there is none.
    int64_t previousBlockStart() const { return m_previous.start; }
    // True while the reader stands on a sample.
    bool hasSample() const { return m_block.start >= 0 && m_position < m_block.count; }
    // The reader index the reader stands on (meaningful only with hasSample).
    uint64_t index() const { return uint64_t(m_block.start) + m_position; }
    // The number of reader indices: the channel's sample count, plus one for a leading NaN sample; 0 without a
    // channel or with a detached one.
    uint64_t sampleCount();
    // False without a channel, with a detached one, or when the channel has no samples.
    bool hasData();
    // True when the channel's first sample lies after time 0 and the reader puts a NaN sample at time 0 before it.
    bool hasLeadingSample() const { return m_leading; }
    // The time of the channel's own first sample.
    int64_t firstTime() const { return m_firstTime; }
    // One value for all times: a constant rate, or fewer than two samples on a channel that is not variable-rate.
    bool isConstant() const { return m_constant; }
    const LogRate& rate() const { return m_rate; }
    // Nanoseconds between samples of a periodic rate (whole nanoseconds, truncated); 0 for other rates.
    int64_t period() const { return m_period; }

    // ---- positioning ----
    // Stands on reader index (reading the block that starts there unless the loaded or the kept block holds it, or
    // the block just before the loaded one when index falls there); false when the channel has no such sample.
    bool loadBlock(uint64_t index);
    // Loads the block after the loaded one; false at the end.
    bool nextBlock();
    // Loads from the first sample.
    bool rewind();
    // Stands on the last sample; false when the channel has none.
    bool loadLast();
    // Steps to the next sample, loading the next block at the end of this one; false past the last sample.
    bool next()
    {
        if (!hasSample())
            return false;
        if (++m_position < m_block.count)
            return true;
        return nextBlock();
    }
    // Steps n samples forward; reads only the block that holds the target when it lies past the loaded one.
    bool skip(uint64_t n);
    // Within the loaded block only: stands on the sample at or before time and answers true when the block's
    // first and last times enclose time.
    bool seekInBlock(int64_t time);
    // Stands on the sample at or before time, loading the block that holds it; true when there is such a sample.
    // A time before the first sample leaves the reader on the first sample and answers false.
    bool seek(int64_t time);
    // The reader index of the sample at or before time (0 before the first); -1 for constant channels and without
    // a channel. Moves nothing.
    int64_t indexAtTime(int64_t time);
    // The time of reader index i. Moves nothing.
    int64_t timeAtIndex(uint64_t i);
    // Samples per second: 0 for constant channels and rate kind 0, -1 without a channel or a period.
    double sampleRate();

    // ---- the current sample ----
    // The current sample's time; 0 when the reader stands on none.
    int64_t time() const
    {
        if (!hasSample())
            return 0;
        return m_block.hasTimes ? m_block.times[m_position] : m_timeOrigin + int64_t(index()) * m_period;
    }
    // The current sample as stored when gain is 1 and offset 0, else gain * value + offset as a double; a NaN
    // double when the reader stands on no sample.
    quorcom::Var value() const;
    double doubleValue() const
    {
        if (!hasSample())
            return std::numeric_limits<double>::quiet_NaN();
        const double stored = m_block.values[m_position].toDouble();
        return m_gain == 1.0 && m_offset == 0.0 ? stored : m_gain * stored + m_offset;
    }
    // A typed value as a double: doubles as they are, floats widened, integers by their signed or unsigned value.
    static double valueAsDouble(const quorcom::Var& value);
    // The stored sample as the channel's raw storage type decodes it, before any scaling; the null value when the
    // raw type has no decoder (doubles, unknown codes) or the reader stands on no sample.
    quorcom::Var rawValue() const;
    // The value at time, interpolated between the samples around it (hold, linear, cosine or cubic); NaN when the
    // channel has no sample at or before time. Moves the reader.
    quorcom::Var valueAt(int64_t time);
    double doubleValueAt(int64_t time) { return valueAsDouble(valueAt(time)); }

    // ---- units and interpolation ----
    // The unit the channel's values are in: its display units when set, else its stored units.
    quor::units::UnitID units() const;
    // Converts values into unit from now on: gain and offset become the conversion from the channel's units into
    // it, as the units of the channel's data source give it (user and relative units included; the built-in units
    // without a source). They stay as they were when the units model converts nothing: units of two quantities, a
    // unit that names no quantity, a unit it does not know.
    void setUnits(const quor::units::UnitID& unit);
    double gain() const { return m_gain; }
    double offset() const { return m_offset; }
    // The description's own linear sensor scaling (raw -> engineering), which every value read already carries.
    double sensorGain() const { return m_sensorGain; }
    double sensorOffset() const { return m_sensorOffset; }
    LCInterpolation interpolationOverride() const { return m_interpolationOverride; }
    void setInterpolationOverride(LCInterpolation mode) { m_interpolationOverride = mode; }
    // The override unless it is Default, else the channel's own mode.
    int32_t interpolationMode();

private:
    // Collects the linear sensor scaling a description gives (raw -> engineering).
    class ScalingCollector : public SampleReaderScaling {
    public:
        void setScaling(double gain, double offset) override;
        void appendScaling(double gain, double offset) override;
        void noSensorInfo() override;
        double gain = 1.0;
        double offset = 0.0;
    };

    // One block of samples: reader index of its first sample (-1 when absent), the samples, their times (unless
    // computed) and their raw bytes (when the raw type has a decoder).
    struct Block {
        int64_t start = -1;
        size_t count = 0;
        bool hasTimes = false;
        std::vector<int64_t> times;
        std::vector<TypedSample> values;
        std::vector<uint8_t> raw;

        void swap(Block& other) noexcept;
        bool holds(uint64_t index) const
        {
            return start >= 0 && index >= uint64_t(start) && index < uint64_t(start) + count;
        }
    };

    // False without a channel or with a detached one.
    bool usable() const;
    // Re-reads the description when the channel published a new one.
    void ensureCurrent();
    void refresh();
    void applyTargetUnit();
    // Reads the current block at its start; leaves the block absent when nothing was read.
    bool fillBlock();
    void clearBlock();
    // Stands on the last sample of the loaded block whose time is at or before time (the first when none is).
    void positionAt(int64_t time);
    bool isLastBlock() const;
    // The time of the i-th sample of the loaded block.
    int64_t blockTime(size_t i) const
    {
        return m_block.hasTimes ? m_block.times[i] : m_timeOrigin + int64_t(uint64_t(m_block.start) + i) * m_period;
    }
    // Times are computed, not read, for this channel.
    bool computedTimes() const { return m_constant || m_period > 0; }

    LogChannelPtr m_channel;
    LogChannelInfoPtr m_info;
    uint32_t m_version = 0;
    uint32_t m_rawType = quorcom::Var::Double;
    uint32_t m_rawSize = 0;
    uint64_t m_sampleCount = 0;
    int32_t m_channelInterpolation = 0;
    double m_sensorGain = 1.0;
    double m_sensorOffset = 0.0;
    LogRate m_rate{LogRate::Undefined, 1, 1};
    // The whole-nanosecond period of a periodic rate whose times are computed, else 0.
    int64_t m_period = 0;
    // time of reader index i = m_timeOrigin + i * m_period when times are computed.
    int64_t m_timeOrigin = 0;
    int64_t m_firstTime = 0;
    bool m_constant = false;
    bool m_leading = false;
    // Set by reset: a channel starting late reads from its first sample, without the leading NaN sample.
    bool m_holdFirstValue = false;

    Block m_block;
    Block m_previous;
    size_t m_position = 0;
    size_t m_blockSize = DefaultBlockSize;

    double m_gain = 1.0;
    double m_offset = 0.0;
    bool m_hasTargetUnit = false;
    quor::units::UnitID m_targetUnit;
    LCInterpolation m_interpolationOverride = LCInterpolation::Default;
};

} // namespace zel
