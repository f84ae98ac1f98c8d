#include "logdata/channels/ChannelSampleReader.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <utility>

#include "core/diag/Exception.h"
#include "logdata/source/LogDataSource.h"
#include "units/units/BuiltInUnits.h"
#include "units/units/UnitsModel.h"

namespace zel {

namespace {

quorcom::Var nanValue()
{
    return quorcom::Var::fromDouble(std::numeric_limits<double>::quiet_NaN());
}

// The units a channel's values convert with: those of its data source (the log's maths information, with the
// user's units merged in), the built-in units when the channel has no source.
std::shared_ptr<const quor::units::UnitsModel> unitsModelOf(const LogChannel& channel)
{
    if (LogDataSource* source = channel.dataSource())
        return source->unitSystem();
    // The built-in table lives for the whole process.
    return std::shared_ptr<const quor::units::UnitsModel>(&quor::units::builtInUnits(),
                                                          [](const quor::units::UnitsModel*) {});
}

} // namespace

// ---- sensor scaling ----

void ChannelSampleReader::ScalingCollector::setScaling(double g, double o)
{
    gain = g;
    offset = o;
}

void ChannelSampleReader::ScalingCollector::appendScaling(double g, double o)
{
    // (x * gain + offset) * g + o
    gain *= g;
    offset = offset * g + o;
}

void ChannelSampleReader::ScalingCollector::noSensorInfo()
{
    gain = 1.0;
    offset = 0.0;
}

// ---- construction and binding ----

ChannelSampleReader::ChannelSampleReader() = default;

ChannelSampleReader::ChannelSampleReader(LogChannelPtr channel, size_t blockSize)
    : m_blockSize(std::max<size_t>(blockSize, 1))
{
    setChannel(std::move(channel));
}

ChannelSampleReader::ChannelSampleReader(ChannelSampleReader&& other) noexcept
{
    swap(other);
}

ChannelSampleReader& ChannelSampleReader::operator=(ChannelSampleReader&& other) noexcept
{
    ChannelSampleReader(std::move(other)).swap(*this);
    return *this;
}

ChannelSampleReader::~ChannelSampleReader() = default;

void ChannelSampleReader::swap(ChannelSampleReader& other) noexcept
{
    using std::swap;
    swap(m_channel, other.m_channel);
    swap(m_info, other.m_info);
    swap(m_version, other.m_version);
    swap(m_rawType, other.m_rawType);
    swap(m_sampleCount, other.m_sampleCount);
    swap(m_channelInterpolation, other.m_channelInterpolation);
    swap(m_sensorGain, other.m_sensorGain);
    swap(m_sensorOffset, other.m_sensorOffset);
    swap(m_blockStart, other.m_blockStart);
    swap(m_count, other.m_count);
    swap(m_position, other.m_position);
    swap(m_blockSize, other.m_blockSize);
    m_times.swap(other.m_times);
    m_values.swap(other.m_values);
    swap(m_gain, other.m_gain);
    swap(m_offset, other.m_offset);
    swap(m_hasTargetUnit, other.m_hasTargetUnit);
    swap(m_targetUnit, other.m_targetUnit);
    swap(m_interpolationOverride, other.m_interpolationOverride);
}

void ChannelSampleReader::setChannel(LogChannelPtr channel)
{
    if (channel == m_channel)
        return;
    m_channel = std::move(channel);
    clearBlock();
    // A new channel starts unscaled; setUnits or reset choose a target unit for it.
    m_gain = 1.0;
    m_offset = 0.0;
    m_hasTargetUnit = false;
    m_info.reset();
    m_sampleCount = 0;
    if (m_channel)
        refresh();
}

bool ChannelSampleReader::rebind(LogChannelPtr channel)
{
    setChannel(std::move(channel));
    clearBlock();
    return rewind();
}

void ChannelSampleReader::unbind()
{
    setChannel(nullptr);
    reset();
}

void ChannelSampleReader::reset()
{
    clearBlock();
    m_hasTargetUnit = true;
    m_targetUnit = quor::units::UnitID(L"m", L"distance");
    if (m_channel)
        applyTargetUnit();
    m_interpolationOverride = LCInterpolation::Linear;
}

bool ChannelSampleReader::usable() const
{
    return m_channel && !m_channel->isDetached();
}

void ChannelSampleReader::ensureCurrent()
{
    if (m_channel && (!m_info || m_channel->descriptionVersion() != m_version))
        refresh();
}

void ChannelSampleReader::refresh()
{
    // The version is read before the description: a description published in between is read again next time.
    m_version = m_channel->descriptionVersion();
    m_info = m_channel->info();
    if (!m_info) {
        m_sampleCount = 0;
        return;
    }
    m_rawType = m_info->rawType();
    m_sampleCount = uint64_t(std::max<int64_t>(m_info->sampleCount(), 0));
    m_channelInterpolation = m_info->interpolation();
    ScalingCollector scaling;
    m_info->configureReader(scaling);
    m_sensorGain = scaling.gain;
    m_sensorOffset = scaling.offset;
    if (m_hasTargetUnit)
        applyTargetUnit();
}

uint64_t ChannelSampleReader::sampleCount()
{
    if (!usable())
        return 0;
    ensureCurrent();
    return m_sampleCount;
}

bool ChannelSampleReader::hasData()
{
    if (!usable())
        return false;
    return hasSample() || m_channel->hasData();
}

// ---- blocks ----

void ChannelSampleReader::clearBlock()
{
    m_blockStart = -1;
    m_count = 0;
    m_position = 0;
}

bool ChannelSampleReader::fillBlock()
{
    const int64_t start = m_blockStart;
    m_count = 0;
    m_position = 0;
    if (start < 0 || !usable()) {
        m_blockStart = -1;
        return false;
    }
    ensureCurrent();
    if (m_values.size() != m_blockSize) {
        m_values.resize(m_blockSize);
        m_times.resize(m_blockSize);
    }
    SampleRequest request;
    request.start = uint64_t(start);
    request.times = m_times.data();
    request.timesCapacity = m_blockSize;
    request.samples = m_values.data();
    request.samplesCapacity = m_blockSize;
    request.maxCount = m_blockSize;
    request.expectedType = m_rawType;
    uint64_t nextIndex = 0;
    const uint64_t read = std::min<uint64_t>(m_channel->readSamples(request, nextIndex), m_blockSize);
    if (read == 0) {
        m_blockStart = -1;
        return false;
    }
    m_count = size_t(read);
    // Engineering values: the description's sensor scaling applied to the raw samples, once per block.
    if (m_sensorGain != 1.0 || m_sensorOffset != 0.0) {
        for (size_t i = 0; i < m_count; ++i)
            m_values[i] = TypedSample::fromDouble(m_values[i].toDouble() * m_sensorGain + m_sensorOffset);
    }
    return true;
}

bool ChannelSampleReader::isLastBlock() const
{
    return m_count < m_blockSize || uint64_t(m_blockStart) + m_count >= m_sampleCount;
}

bool ChannelSampleReader::loadBlock(uint64_t index)
{
    if (!usable()) {
        clearBlock();
        return false;
    }
    if (m_blockStart >= 0 && index >= uint64_t(m_blockStart) && index < uint64_t(m_blockStart) + m_count) {
        m_position = size_t(index - uint64_t(m_blockStart));
        return true;
    }
    if (index > uint64_t(std::numeric_limits<int64_t>::max())) {
        clearBlock();
        return false;
    }
    m_blockStart = int64_t(index);
    return fillBlock();
}

bool ChannelSampleReader::nextBlock()
{
    if (m_blockStart < 0)
        return false;
    if (m_count < m_blockSize) {
        // A short block was the channel's last: nothing follows it, no read needed to find out.
        clearBlock();
        return false;
    }
    m_blockStart += int64_t(m_count);
    return fillBlock();
}

bool ChannelSampleReader::rewind()
{
    if (!usable()) {
        clearBlock();
        return false;
    }
    if (m_blockStart == 0 && m_count > 0) {
        m_position = 0;
        return true;
    }
    m_blockStart = 0;
    return fillBlock();
}

bool ChannelSampleReader::next()
{
    if (!hasSample())
        return false;
    if (++m_position < m_count)
        return true;
    return nextBlock();
}

// ---- positioning by time ----

void ChannelSampleReader::positionAt(int64_t time)
{
    const int64_t* first = m_times.data();
    const int64_t* last = first + m_count;
    // The first sample after time; the one before it is at or before time.
    const int64_t* after = std::upper_bound(first, last, time);
    m_position = after == first ? 0 : size_t(after - first - 1);
}

bool ChannelSampleReader::seekInBlock(int64_t time)
{
    if (m_blockStart < 0 || m_count == 0)
        return false;
    if (time < m_times[0] || time > m_times[m_count - 1])
        return false;
    positionAt(time);
    return true;
}

bool ChannelSampleReader::seek(int64_t time)
{
    if (!usable()) {
        clearBlock();
        return false;
    }
    ensureCurrent();
    if (seekInBlock(time))
        return true;
    if (m_blockStart >= 0 && m_count > 0 && time > m_times[m_count - 1] && isLastBlock()) {
        // Past the end of the data: the last sample is the one at or before time.
        m_position = m_count - 1;
        return true;
    }
    uint64_t index = 0;
    if (!m_channel->indexAtTime(time, index))
        index = m_sampleCount > 0 ? m_sampleCount - 1 : 0;
    if (m_sampleCount > 0 && index >= m_sampleCount)
        index = m_sampleCount - 1;
    if (!loadBlock(index))
        return false;
    if (m_times[m_position] > time && index > 0 && m_position == 0) {
        // The channel answered the sample after time: the one before it starts the block instead.
        if (!loadBlock(index - 1))
            return false;
    }
    positionAt(time);
    return m_times[m_position] <= time;
}

// ---- values ----

double ChannelSampleReader::valueAsDouble(const quorcom::Var& value)
{
    return value.toDouble();
}

quorcom::Var ChannelSampleReader::value() const
{
    if (!hasSample())
        return nanValue();
    const TypedSample& sample = m_values[m_position];
    if (m_gain == 1.0 && m_offset == 0.0)
        return sample.toVar();
    return quorcom::Var::fromDouble(m_gain * sample.toDouble() + m_offset);
}

quorcom::Var ChannelSampleReader::valueAt(int64_t time)
{
    if (!seek(time))
        return nanValue();
    const int64_t t0 = this->time();
    const quorcom::Var x0 = value();
    if (t0 == time)
        return x0;
    // The first later sample; samples that share t0 are stepped over.
    int64_t t1 = t0;
    while (t1 <= t0) {
        if (!next())
            return x0;
        t1 = this->time();
    }
    const quorcom::Var x1 = value();
    if (t1 == time)
        return x1;
    const int32_t mode = interpolationMode();
    if (mode == int32_t(LCInterpolation::Hold))
        return t1 <= time ? x1 : x0;
    if (mode != int32_t(LCInterpolation::Linear) && mode != int32_t(LCInterpolation::Cosine) &&
        mode != int32_t(LCInterpolation::Cubic))
        return x0;
    double g = double(time - t0) / double(t1 - t0);
    if (mode == int32_t(LCInterpolation::Cosine))
        g = (1.0 - std::cos(g * std::numbers::pi)) * 0.5;
    const double a = valueAsDouble(x0);
    const double b = valueAsDouble(x1);
    return quorcom::Var::fromDouble(a + (b - a) * g);
}

// ---- units and interpolation ----

quor::units::UnitID ChannelSampleReader::units() const
{
    if (!m_channel)
        return {};
    LogChannelInfoPtr info = m_info ? m_info : m_channel->info();
    if (!info)
        return {};
    const quor::units::UnitID& display = info->displayUnits();
    if (!display.unit.empty() || !display.quantity.empty())
        return display;
    return info->units();
}

void ChannelSampleReader::setUnits(const quor::units::UnitID& unit)
{
    m_hasTargetUnit = true;
    m_targetUnit = unit;
    if (m_channel)
        applyTargetUnit();
}

void ChannelSampleReader::applyTargetUnit()
{
    // The units model's own rule decides: units of two quantities, a unit without its quantity or a unit the model
    // does not know convert nothing, and the reader keeps its gain and offset.
    double gain = m_gain;
    double offset = m_offset;
    try {
        if (!unitsModelOf(*m_channel)->getConversion(units(), m_targetUnit, gain, offset))
            return;
    } catch (const quor::Exception&) {
        // A broken unit tree converts nothing either.
        return;
    }
    m_gain = gain;
    m_offset = offset;
}

int32_t ChannelSampleReader::interpolationMode()
{
    if (m_interpolationOverride != LCInterpolation::Default)
        return int32_t(m_interpolationOverride);
    ensureCurrent();
    return m_channelInterpolation;
}

} // namespace zel
