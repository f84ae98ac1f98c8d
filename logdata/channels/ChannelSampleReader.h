// Reads one channel's samples block by block and stands on one current sample: the way views, reports, the limits
// and the log file's conversions walk a channel. Values come out in the channel's engineering units, or in a target
// unit chosen with setUnits (a linear gain and offset applied to every value).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "logdata/channels/LogChannel.h"
#include "logdata/channels/LogChannelInfo.h"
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
// reader keeps one block of times and values, filled by one readSamples call into buffers it keeps between blocks.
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
    // offset follow when a channel is bound) and interpolation becomes linear: the preparation of a distance reader.
    void reset();
    const LogChannelPtr& channel() const { return m_channel; }
    size_t blockSize() const { return m_blockSize; }

    // ---- the loaded block ----
    // The first sample index of the loaded block, -1 when nothing is loaded.
    int64_t blockStart() const { return m_blockStart; }
    size_t position() const { return m_position; }
    // The number of samples in the loaded block.
    size_t blockCount() const { return m_count; }
    // True while the reader stands on a sample.
    bool hasSample() const { return m_blockStart >= 0 && m_position < m_count; }
    // The sample index the reader stands on (meaningful only with hasSample).
    uint64_t index() const { return uint64_t(m_blockStart) + m_position; }
    // The channel's total sample count; 0 without a channel or with a detached one.
    uint64_t sampleCount();
    // False without a channel, with a detached one, or when the channel has no samples.
    bool hasData();

    // ---- positioning ----
    // Stands on sample index (reading the block that starts there unless the loaded block holds it); false when the
    // channel has no such sample.
    bool loadBlock(uint64_t index);
    // Loads the block after the loaded one; false at the end.
    bool nextBlock();
    // Loads from the first sample.
    bool rewind();
    // Steps to the next sample, loading the next block at the end of this one; false past the last sample.
    bool next();
    // Within the loaded block only: stands on the sample at or before time and answers true when the block's
    // first and last times enclose time.
    bool seekInBlock(int64_t time);
    // Stands on the sample at or before time, loading the block that holds it; true when there is such a sample.
    // A time before the first sample leaves the reader on the first sample and answers false.
    bool seek(int64_t time);

    // ---- the current sample ----
    // The current sample's time; 0 when the reader stands on none.
    int64_t time() const { return hasSample() ? m_times[m_position] : 0; }
    // The current sample as stored when gain is 1 and offset 0, else gain * value + offset as a double; a NaN
    // double when the reader stands on no sample.
    quorcom::Var value() const;
    double doubleValue() const { return valueAsDouble(value()); }
    // A typed value as a double: doubles as they are, floats widened, integers by their signed or unsigned value.
    static double valueAsDouble(const quorcom::Var& value);
    // The value at time, interpolated between the samples around it (hold, linear or cosine); NaN when the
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

    // False without a channel or with a detached one.
    bool usable() const;
    // Re-reads the description when the channel published a new one.
    void ensureCurrent();
    void refresh();
    void applyTargetUnit();
    // Reads the block that starts at m_blockStart; leaves the block absent when nothing was read.
    bool fillBlock();
    void clearBlock();
    // Stands on the last sample of the loaded block whose time is at or before time (the first when none is).
    void positionAt(int64_t time);
    bool isLastBlock() const;

    LogChannelPtr m_channel;
    LogChannelInfoPtr m_info;
    uint32_t m_version = 0;
    uint32_t m_rawType = quorcom::Var::Double;
    uint64_t m_sampleCount = 0;
    int32_t m_channelInterpolation = 0;
    double m_sensorGain = 1.0;
    double m_sensorOffset = 0.0;

    int64_t m_blockStart = -1;
    size_t m_count = 0;
    size_t m_position = 0;
    size_t m_blockSize = DefaultBlockSize;
    std::vector<int64_t> m_times;
    std::vector<TypedSample> m_values;

    double m_gain = 1.0;
    double m_offset = 0.0;
    bool m_hasTargetUnit = false;
    quor::units::UnitID m_targetUnit;
    LCInterpolation m_interpolationOverride = LCInterpolation::Default;
};

} // namespace zel
