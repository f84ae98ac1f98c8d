#include "logdata/channels/ChannelSampleReader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <numbers>
#include <utility>

#include "core/diag/Exception.h"
#include "logdata/channels/FixedRateClock.h"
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

// The stored integer of a raw record of size bytes (little-endian), zero-extended.
uint64_t rawBits(const uint8_t* record, uint32_t size)
{
    uint64_t bits = 0;
    for (uint32_t k = 0; k < size && k < 8; ++k)
        bits |= uint64_t(record[k]) << (8 * k);
    return bits;
}

// The record size of a raw storage code that has a decoder, 0 for codes without one (doubles, bit-fields, unknown
// codes).
uint32_t decodedRawSize(uint32_t code)
{
    switch (code) {
    case 1:
    case 129:
        return 1;
    case 2:
    case 130:
        return 2;
    case 3:
    case 131:
        return 3;
    case 4:
    case 68:
    case 132:
        return 4;
    case 8:
    case 136:
        return 8;
    default:
        return code > 0x8000 && code <= 0x8008 ? code - 0x8000 : 0;
    }
}

// Decodes a raw record of a code that decodedRawSize accepts.
quorcom::Var decodeRaw(uint32_t code, const uint8_t* record)
{
    const uint32_t size = decodedRawSize(code);
    const uint64_t bits = rawBits(record, size);
    TypedSample sample;
    switch (code) {
    case 1:
    case 129: // a one-byte record reads unsigned, also under the signed code
        sample = TypedSample::fromInteger(quorcom::Var::UInt8, int64_t(bits));
        break;
    case 2:
        sample = TypedSample::fromInteger(quorcom::Var::UInt16, int64_t(bits));
        break;
    case 3:
    case 4:
        sample = TypedSample::fromInteger(quorcom::Var::UInt32, int64_t(bits));
        break;
    case 8:
        sample = TypedSample::fromInteger(quorcom::Var::UInt64, int64_t(bits));
        break;
    case 68: {
        sample.type = quorcom::Var::Float;
        std::memcpy(sample.bytes, &bits, 4);
        break;
    }
    case 130:
        sample = TypedSample::fromInteger(quorcom::Var::Int16, int64_t(int16_t(uint16_t(bits))));
        break;
    case 131: // 24 bits, sign-extended from bit 23
        sample = TypedSample::fromInteger(quorcom::Var::Int32, (int64_t(bits << 40)) >> 40);
        break;
    case 132:
        sample = TypedSample::fromInteger(quorcom::Var::Int32, int64_t(int32_t(uint32_t(bits))));
        break;
    case 136:
        sample = TypedSample::fromInteger(quorcom::Var::Int64, int64_t(bits));
        break;
    default:
        sample = TypedSample::fromInteger(quorcom::Var::UInt64, int64_t(bits));
        break;
    }
    return sample.toVar();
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

void ChannelSampleReader::Block::swap(Block& other) noexcept
{
    std::swap(start, other.start);
    std::swap(count, other.count);
    std::swap(hasTimes, other.hasTimes);
    times.swap(other.times);
    values.swap(other.values);
    raw.swap(other.raw);
}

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
    swap(m_rawSize, other.m_rawSize);
    swap(m_sampleCount, other.m_sampleCount);
    swap(m_channelInterpolation, other.m_channelInterpolation);
    swap(m_sensorGain, other.m_sensorGain);
    swap(m_sensorOffset, other.m_sensorOffset);
    swap(m_rate, other.m_rate);
    swap(m_period, other.m_period);
    swap(m_timeOrigin, other.m_timeOrigin);
    swap(m_firstTime, other.m_firstTime);
    swap(m_constant, other.m_constant);
    swap(m_leading, other.m_leading);
    swap(m_holdFirstValue, other.m_holdFirstValue);
    m_block.swap(other.m_block);
    m_previous.swap(other.m_previous);
    swap(m_position, other.m_position);
    swap(m_blockSize, other.m_blockSize);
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
    m_previous.start = -1;
    m_previous.count = 0;
    // A new channel starts unscaled; setUnits or reset choose a target unit for it.
    m_gain = 1.0;
    m_offset = 0.0;
    m_hasTargetUnit = false;
    m_info.reset();
    m_sampleCount = 0;
    m_rate = LogRate{LogRate::Undefined, 1, 1};
    m_period = 0;
    m_timeOrigin = 0;
    m_firstTime = 0;
    m_constant = false;
    m_leading = false;
    m_rawSize = 0;
    if (m_channel) {
        if (m_channel->isStale())
            m_channel->requestUpdate();
        refresh();
    }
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
    m_interpolationOverride = LCInterpolation::Linear;
    if (!m_holdFirstValue) {
        m_holdFirstValue = true;
        if (m_channel)
            refresh();
    }
    if (m_channel)
        applyTargetUnit();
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
    // Loaded blocks stay, but the kept one may be of the old layout: only the current block survives.
    m_previous.start = -1;
    m_previous.count = 0;
    if (!m_info) {
        m_sampleCount = 0;
        return;
    }
    m_rawType = m_info->rawType();
    m_rawSize = decodedRawSize(m_rawType);
    const uint64_t channelCount = uint64_t(std::max<int64_t>(m_info->sampleCount(), 0));
    m_sampleCount = channelCount;
    m_channelInterpolation = m_info->interpolation();
    const LogRate base = m_info->timeBase();
    m_constant = base.kind == LogRate::Constant || (base.kind != LogRate::Variable && channelCount < 2);
    m_rate = m_constant ? LogRate{LogRate::Constant, 1, 1} : base;
    m_period = 0;
    m_firstTime = channelCount > 0 ? m_channel->timeAtIndex(0) : 0;
    m_leading = false;
    if (m_firstTime > 0 && channelCount > 0 && !m_holdFirstValue) {
        // The channel starts late: a NaN sample at time 0 stands for the time before its first sample.
        m_leading = true;
        ++m_sampleCount;
        if (m_constant) {
            m_constant = false;
            m_rate = LogRate{LogRate::Variable, 1, 1};
        }
    }
    if (m_rate.kind == LogRate::Periodic && !m_leading) {
        // Times are computed only where the channel's own clock gives whole nanoseconds per sample; a fractional
        // tick (1/1024 s) would drift from the channel's times, so those channels keep reading their times.
        const FixedRateClock clock = FixedRateClock::fromRate(m_rate, channelCount);
        if (clock.tickDenominator == 1 && clock.tickNumerator > 0)
            m_period = int64_t(clock.tickNumerator);
    }
    m_timeOrigin = m_constant ? m_firstTime : m_firstTime;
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
    m_block.start = -1;
    m_block.count = 0;
    m_position = 0;
}

bool ChannelSampleReader::fillBlock()
{
    Block& block = m_block;
    const int64_t start = block.start;
    block.count = 0;
    m_position = 0;
    if (start < 0 || !usable()) {
        block.start = -1;
        return false;
    }
    ensureCurrent();
    if (m_leading && start == 0) {
        // The leading sample alone: NaN at time 0.
        block.count = 1;
        block.hasTimes = true;
        if (block.values.empty()) {
            block.values.resize(1);
            block.times.resize(1);
        }
        if (block.times.empty())
            block.times.resize(1);
        block.values[0] = TypedSample::fromDouble(std::numeric_limits<double>::quiet_NaN());
        block.times[0] = 0;
        if (m_rawSize && block.raw.size() < m_rawSize)
            block.raw.resize(m_rawSize);
        if (m_rawSize)
            std::fill(block.raw.begin(), block.raw.begin() + m_rawSize, uint8_t(0));
        return true;
    }
    const size_t want = m_constant ? 1 : m_blockSize;
    block.hasTimes = !computedTimes();
    if (block.values.size() < want)
        block.values.resize(want);
    if (block.hasTimes && block.times.size() < want)
        block.times.resize(want);
    if (m_rawSize && block.raw.size() < want * m_rawSize)
        block.raw.resize(want * m_rawSize);
    SampleRequest request;
    request.start = uint64_t(start) - (m_leading ? 1 : 0);
    if (block.hasTimes) {
        request.times = block.times.data();
        request.timesCapacity = want;
    }
    request.samples = block.values.data();
    request.samplesCapacity = want;
    request.maxCount = want;
    request.expectedType = m_rawType;
    if (m_rawSize) {
        request.raw = block.raw.data();
        request.rawLength = want * m_rawSize;
        request.rawSize = m_rawSize;
    }
    uint64_t nextIndex = 0;
    const uint64_t read = std::min<uint64_t>(m_channel->readSamples(request, nextIndex), want);
    if (read == 0) {
        block.start = -1;
        return false;
    }
    block.count = size_t(read);
    // Engineering values: the description's sensor scaling applied to the raw samples, once per block.
    if (m_sensorGain != 1.0 || m_sensorOffset != 0.0) {
        for (size_t i = 0; i < block.count; ++i)
            block.values[i] = TypedSample::fromDouble(block.values[i].toDouble() * m_sensorGain + m_sensorOffset);
    }
    return true;
}

bool ChannelSampleReader::isLastBlock() const
{
    if (m_block.start < 0)
        return true;
    const uint64_t end = uint64_t(m_block.start) + m_block.count;
    if (m_leading && m_block.start == 0)
        return end >= m_sampleCount;
    return m_constant || m_block.count < m_blockSize || end >= m_sampleCount;
}

bool ChannelSampleReader::loadBlock(uint64_t index)
{
    if (!usable()) {
        clearBlock();
        return false;
    }
    if (m_constant) {
        // One value for all indices within the channel: block 0 holds it.
        ensureCurrent();
        if (index >= std::max<uint64_t>(m_sampleCount, 1)) {
            clearBlock();
            return false;
        }
        if (m_block.start == 0 && m_block.count > 0) {
            m_position = 0;
            return true;
        }
        m_block.start = 0;
        return fillBlock();
    }
    if (m_block.holds(index)) {
        m_position = size_t(index - uint64_t(m_block.start));
        return true;
    }
    if (m_previous.holds(index)) {
        m_block.swap(m_previous);
        m_position = size_t(index - uint64_t(m_block.start));
        return true;
    }
    if (index > uint64_t(std::numeric_limits<int64_t>::max())) {
        clearBlock();
        return false;
    }
    int64_t start = int64_t(index);
    if (m_block.start >= 0 && m_block.count > 0) {
        // A step back lands on the block just before the loaded one, which is kept: stepping forward again finds
        // it without a read. Any other jump overwrites the loaded block.
        const uint64_t current = uint64_t(m_block.start);
        const uint64_t preceding = current > m_blockSize ? current - m_blockSize : 0;
        if (index >= preceding && index < current) {
            start = int64_t(preceding);
            m_block.swap(m_previous);
        }
    }
    m_block.start = start;
    if (!fillBlock())
        return false;
    if (index - uint64_t(m_block.start) >= m_block.count) {
        clearBlock();
        return false;
    }
    m_position = size_t(index - uint64_t(m_block.start));
    return true;
}

bool ChannelSampleReader::nextBlock()
{
    if (m_block.start < 0)
        return false;
    if (isLastBlock() && !(m_leading && m_block.start == 0)) {
        // A short block was the channel's last: nothing follows it, no read needed to find out.
        clearBlock();
        return false;
    }
    const uint64_t nextStart = uint64_t(m_block.start) + m_block.count;
    if (m_previous.holds(nextStart)) {
        // The block after this one is the one kept from a step back.
        m_block.swap(m_previous);
        m_position = size_t(nextStart - uint64_t(m_block.start));
        return true;
    }
    m_block.start = int64_t(nextStart);
    return fillBlock();
}

bool ChannelSampleReader::rewind()
{
    if (!usable()) {
        clearBlock();
        return false;
    }
    return loadBlock(0);
}

bool ChannelSampleReader::loadLast()
{
    const uint64_t count = sampleCount();
    if (count == 0) {
        clearBlock();
        return false;
    }
    return loadBlock(count - 1);
}

bool ChannelSampleReader::skip(uint64_t n)
{
    if (!hasSample())
        return false;
    if (n == 0)
        return true;
    if (n < m_block.count - m_position) {
        m_position += size_t(n);
        return true;
    }
    if (m_constant) {
        clearBlock();
        return false;
    }
    return loadBlock(index() + n);
}

// ---- positioning by time ----

void ChannelSampleReader::positionAt(int64_t time)
{
    if (!m_block.hasTimes) {
        const int64_t first = blockTime(0);
        if (m_period <= 0 || time <= first) {
            m_position = 0;
            return;
        }
        m_position = size_t(std::min<uint64_t>(uint64_t((time - first) / m_period), m_block.count - 1));
        return;
    }
    const int64_t* first = m_block.times.data();
    const int64_t* last = first + m_block.count;
    // The first sample after time; the one before it is at or before time.
    const int64_t* after = std::upper_bound(first, last, time);
    m_position = after == first ? 0 : size_t(after - first - 1);
}

bool ChannelSampleReader::seekInBlock(int64_t time)
{
    if (m_block.start < 0 || m_block.count == 0)
        return false;
    if (time < blockTime(0) || time > blockTime(m_block.count - 1))
        return false;
    positionAt(time);
    return true;
}

int64_t ChannelSampleReader::indexAtTime(int64_t time)
{
    if (!usable())
        return -1;
    ensureCurrent();
    if (m_constant || m_rate.kind == LogRate::Undefined || m_sampleCount == 0)
        return -1;
    if (m_leading && time < m_firstTime)
        return 0;
    if (m_period > 0) {
        if (time <= m_timeOrigin)
            return 0;
        return int64_t(std::min<uint64_t>(uint64_t((time - m_timeOrigin) / m_period), m_sampleCount - 1));
    }
    uint64_t index = 0;
    if (!m_channel->indexAtTime(time, index))
        index = time < m_firstTime ? 0 : m_sampleCount - (m_leading ? 2 : 1);
    return int64_t(std::min<uint64_t>(index + (m_leading ? 1 : 0), m_sampleCount - 1));
}

int64_t ChannelSampleReader::timeAtIndex(uint64_t i)
{
    if (!usable())
        return 0;
    ensureCurrent();
    if (m_rate.kind == LogRate::Undefined)
        return 0;
    if (m_constant)
        return m_firstTime;
    if (m_period > 0)
        return m_timeOrigin + int64_t(i) * m_period;
    if (m_leading && i == 0)
        return 0;
    if (m_block.holds(i))
        return blockTime(size_t(i - uint64_t(m_block.start)));
    return m_channel->timeAtIndex(i - (m_leading ? 1 : 0));
}

double ChannelSampleReader::sampleRate()
{
    if (!usable())
        return -1;
    ensureCurrent();
    if (m_rate.kind == LogRate::Undefined)
        return -1;
    if (m_constant)
        return 0;
    const int64_t period = m_rate.periodNanoseconds();
    if (period != 0)
        return 1.0 / (double(period) / 1e9);
    return m_rate.kind == LogRate::Off ? 0 : -1;
}

bool ChannelSampleReader::seek(int64_t time)
{
    if (!usable()) {
        clearBlock();
        return false;
    }
    ensureCurrent();
    if (m_sampleCount == 0) {
        clearBlock();
        return false;
    }
    if (seekInBlock(time))
        return true;
    if (m_block.start >= 0 && m_block.count > 0 && time > blockTime(m_block.count - 1) && isLastBlock()) {
        // Past the end of the data: the last sample is the one at or before time.
        m_position = m_block.count - 1;
        return true;
    }
    const int64_t found = m_constant ? 0 : indexAtTime(time);
    if (!loadBlock(uint64_t(std::max<int64_t>(found, 0))))
        return false;
    if (time < blockTime(m_position) && index() > 0 && m_position == 0) {
        // The channel answered the sample after time: the one before it is at or before time.
        if (!loadBlock(index() - 1))
            return false;
    }
    if (!m_constant)
        positionAt(time);
    return blockTime(m_position) <= time;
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
    const TypedSample& sample = m_block.values[m_position];
    if (m_gain == 1.0 && m_offset == 0.0)
        return sample.toVar();
    return quorcom::Var::fromDouble(m_gain * sample.toDouble() + m_offset);
}

quorcom::Var ChannelSampleReader::rawValue() const
{
    if (!hasSample() || m_rawSize == 0 || m_block.raw.size() < (m_position + 1) * m_rawSize)
        return quorcom::Var::fromInteger(0, 0);
    return decodeRaw(m_rawType, m_block.raw.data() + m_position * m_rawSize);
}

quorcom::Var ChannelSampleReader::valueAt(int64_t time)
{
    if (!seek(time)) {
        if (m_constant && loadLast())
            return value();
        return nanValue();
    }
    const int64_t t0 = this->time();
    const quorcom::Var x0 = value();
    const uint64_t i0 = index();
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
    const double a0 = valueAsDouble(x0);
    const double a1 = valueAsDouble(x1);
    if (mode == int32_t(LCInterpolation::Cosine))
        g = (1.0 - std::cos(g * std::numbers::pi)) * 0.5;
    if (mode != int32_t(LCInterpolation::Cubic))
        return quorcom::Var::fromDouble(a0 + (a1 - a0) * g);

    // Cubic through the samples before x0 and after x1. In the last interval there is no sample after x1: the
    // curve falls back to a straight line there rather than reading a missing sample as NaN.
    const uint64_t i1 = index();
    if (!next())
        return quorcom::Var::fromDouble(a0 + (a1 - a0) * g);
    const double a2 = doubleValue();
    const int64_t t2 = this->time();
    const uint64_t im1 = i0 == 0 ? 0 : i0 - 1;
    double am1 = a0;
    int64_t tm1 = t0;
    if (loadBlock(im1)) {
        am1 = doubleValue();
        tm1 = this->time();
    }
    loadBlock(i1);
    if (m_period > 0 || m_constant) {
        const double c = (a2 - a1) - am1 + a0;
        return quorcom::Var::fromDouble((am1 - a0 - c) * g * g + c * g * g * g + (a1 - am1) * g + a0);
    }
    const double span = double(t1 - t0);
    const double r1 = double(t0 - tm1) / span;
    const double r2 = double(t2 - t1) / span;
    const double m0 = (a1 - am1) / (r1 + 1);
    const double d = (a2 - a0) / (r2 + 1) - m0;
    const double k = 3 * (a1 - a0 - m0) - d;
    return quorcom::Var::fromDouble((d - 2 * k) / 3 * g * g * g + k * g * g + m0 * g + a0);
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
