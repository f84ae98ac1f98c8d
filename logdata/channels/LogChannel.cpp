#include "logdata/channels/LogChannel.h"

#include "core/diag/Exception.h"
#include "core/io/FileInfo.h"
#include "logdata/channels/DecimalsDetector.h"
#include "logdata/channels/LimitsCacheFile.h"
#include "logdata/source/LogDataSource.h"
#include "logdata/source/MathInfo.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace zel {

namespace {

// Both NaN counts as equal, so that a NaN statistic does not republish the same limits again and again.
bool sameValue(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

bool sameRange(const ChannelRange& a, double minimum, double maximum)
{
    return sameValue(a.minimum, minimum) && sameValue(a.maximum, maximum);
}

// The order of typed values: integers of the same signedness by their integer value, everything else as doubles.
bool varLess(const quorcom::Var& a, const quorcom::Var& b)
{
    if (!a.isFloat() && !b.isFloat() && a.isSigned() == b.isSigned()) {
        if (a.isSigned())
            return TypedSample::signedValue(a.type(), a.bits()) < TypedSample::signedValue(b.type(), b.bits());
        return TypedSample::unsignedValue(a.type(), a.bits()) < TypedSample::unsignedValue(b.type(), b.bits());
    }
    return a.toDouble() < b.toDouble();
}

bool varEqual(const quorcom::Var& a, const quorcom::Var& b)
{
    return !varLess(a, b) && !varLess(b, a);
}

// The gain and offset that a description sets up: value -> value * gain + offset.
class ReaderScaling : public SampleReaderScaling {
public:
    void setScaling(double gain, double offset) override
    {
        m_gain = gain;
        m_offset = offset;
    }
    void appendScaling(double gain, double offset) override
    {
        m_offset = m_offset * gain + offset;
        m_gain *= gain;
    }
    void noSensorInfo() override
    {
        m_gain = 1.0;
        m_offset = 0.0;
    }
    double gain() const { return m_gain; }
    double offset() const { return m_offset; }

private:
    double m_gain = 1.0;
    double m_offset = 0.0;
};

// Reads a channel block by block through readSamples for the limits computation.
class ChannelLimitsReader : public LimitsBlockReader {
public:
    ChannelLimitsReader(LogChannel& channel, size_t blockSize)
        : m_channel(&channel), m_blockSize(std::max<size_t>(blockSize, 1)), m_samples(m_blockSize)
    {
        const LogChannelInfoPtr info = channel.info();
        m_count = static_cast<uint64_t>(std::max<int64_t>(info->sampleCount(), 0));
        m_expectedType = info->rawType();
        ReaderScaling scaling;
        info->configureReader(scaling);
        m_gain = scaling.gain();
        m_offset = scaling.offset();
    }

    uint64_t sampleCount() const override { return m_count; }
    double gain() const override { return m_gain; }
    double offset() const override { return m_offset; }

    size_t nextBlock(std::vector<double>& values) override
    {
        values.clear();
        if (m_finished || m_channel->isDetached())
            return 0;
        SampleRequest request;
        request.start = m_next;
        request.samples = m_samples.data();
        request.samplesCapacity = m_samples.size();
        request.maxCount = m_blockSize;
        request.expectedType = m_expectedType;
        uint64_t next = m_next;
        const uint64_t produced = std::min<uint64_t>(m_channel->readSamples(request, next), m_blockSize);
        if (produced == 0 || next <= m_next) {
            m_finished = true;
            return 0;
        }
        m_next = next;
        values.resize(produced);
        for (uint64_t k = 0; k < produced; ++k)
            values[k] = m_samples[k].toDouble();
        return produced;
    }

private:
    quor::RCPtr<LogChannel> m_channel;
    size_t m_blockSize;
    std::vector<TypedSample> m_samples;
    uint64_t m_count = 0;
    uint32_t m_expectedType = 0;
    double m_gain = 1.0;
    double m_offset = 0.0;
    uint64_t m_next = 0;
    bool m_finished = false;
};

} // namespace

// ---- TypedSample ----

TypedSample TypedSample::fromDouble(double value)
{
    TypedSample sample;
    sample.type = quorcom::Var::Double;
    std::memcpy(sample.bytes, &value, sizeof value);
    return sample;
}

TypedSample TypedSample::fromVar(const quorcom::Var& value)
{
    TypedSample sample;
    sample.type = value.type();
    const uint64_t bits = value.bits();
    std::memcpy(sample.bytes, &bits, sizeof bits);
    return sample;
}

TypedSample TypedSample::fromInteger(uint8_t type, int64_t value)
{
    TypedSample sample;
    sample.type = type;
    const uint64_t bits = (type & quorcom::Var::SignedFlag)
                              ? static_cast<uint64_t>(signedValue(type, static_cast<uint64_t>(value)))
                              : unsignedValue(type, static_cast<uint64_t>(value));
    std::memcpy(sample.bytes, &bits, sizeof bits);
    return sample;
}

quorcom::Var TypedSample::toVar() const
{
    uint64_t bits;
    std::memcpy(&bits, bytes, sizeof bits);
    if (type == quorcom::Var::Double) {
        double value;
        std::memcpy(&value, &bits, sizeof value);
        return quorcom::Var::fromDouble(value);
    }
    // Floats keep their bits in the low word, which is what an integer of the float's size carries.
    return quorcom::Var::fromInteger(type, static_cast<int64_t>(bits));
}

// ---- LogChannelBase ----

LogChannelBase::LogChannelBase(LogChannelInfoPtr info, LogDataSource* lockPartner)
    : m_lockPartner(lockPartner), m_identity(info ? info->identifier() : quor::Uuid()), m_info(std::move(info))
{
    if (!m_info)
        throw quor::Exception(quor::translate(L"A channel needs a description."));
}

LogChannelBase::~LogChannelBase() = default;

LogChannelInfoPtr LogChannelBase::info() const
{
    quor::CriticalSection::Lock lock(m_infoLock);
    return m_info;
}

void LogChannelBase::lockChannel() const
{
    if (m_lockPartner && m_lockPartner->lock().writers().isHeldByCurrentThread())
        throw quor::Exception(quor::translate(L"Lock ordering violation"));
    m_channelLock.enter();
}

void LogChannelBase::unlockChannel() const
{
    m_channelLock.leave();
}

LogChannelInfoPtr LogChannelBase::exchangeInfo(LogChannelInfoPtr info)
{
    quor::CriticalSection::Lock lock(m_infoLock);
    std::swap(m_info, info);
    return info;
}

// ---- LogChannel ----

LogChannel::LogChannel(LogChannelInfoPtr info, LogDataSource* source)
    : LogChannelBase(std::move(info), source), m_source(source), m_peak(std::make_unique<PeakData>())
{
}

LogChannel::~LogChannel() = default;

uint64_t LogChannel::requestLimit(const SampleRequest& request, uint64_t available)
{
    uint64_t n = std::min(request.maxCount, available);
    if (request.times && request.timesCapacity)
        n = std::min<uint64_t>(n, request.timesCapacity);
    if (request.samples && request.samplesCapacity)
        n = std::min<uint64_t>(n, request.samplesCapacity);
    return n;
}

uint64_t LogChannel::indexForValue(const quorcom::Var& value)
{
    ChannelLock lock(*this);
    if (m_valueIndex.empty())
        return 0;
    const auto found = std::lower_bound(m_valueIndex.begin(), m_valueIndex.end(), value,
                                        [](const ValueIndexEntry& entry, const quorcom::Var& key) {
                                            return varLess(entry.value, key);
                                        });
    if (found == m_valueIndex.end())
        return m_valueIndex.back().sampleIndex;
    if (found == m_valueIndex.begin() || varEqual(found->value, value))
        return found->sampleIndex;
    return std::prev(found)->sampleIndex;
}

LogChannel::Status LogChannel::prepare()
{
    return Status{};
}

bool LogChannel::isStale()
{
    return false;
}

void LogChannel::requestUpdate()
{
}

bool LogChannel::onMathFunctionChanged(const quor::String&)
{
    return false;
}

bool LogChannel::onLapsChanged()
{
    return false;
}

void LogChannel::calculateLimitsNow()
{
    // Leaving the queue may drop the queue's reference: keep the channel alive meanwhile (a counted channel only).
    const quor::RCPtr<LogChannel> self(refCount() > 0 ? this : nullptr);
    if (m_source)
        dequeueLimits();

    const LogChannelInfoPtr description = info();
    if (!description->hasFlag(FlagAutoRange) || description->dataRange().minimum < description->dataRange().maximum)
        return;

    constexpr uint64_t BlockSize = 4096;
    std::vector<TypedSample> samples(BlockSize);
    uint64_t count = 0;
    double mean = 0;
    double squaredDeviations = 0;
    double minimum = std::numeric_limits<double>::infinity();
    double maximum = -std::numeric_limits<double>::infinity();
    DecimalsDetector decimals;

    uint64_t next = 0;
    for (;;) {
        SampleRequest request;
        request.start = next;
        request.samples = samples.data();
        request.samplesCapacity = samples.size();
        request.maxCount = BlockSize;
        request.expectedType = description->rawType();
        uint64_t after = next;
        const uint64_t produced = std::min(readSamples(request, after), BlockSize);
        if (produced == 0 || after <= next)
            break;
        next = after;
        for (uint64_t k = 0; k < produced; ++k) {
            const double x = samples[k].toDouble();
            if (std::isnan(x))
                continue;
            ++count;
            const double delta = x - mean;
            mean += delta / double(count);
            squaredDeviations += delta * (x - mean);
            minimum = std::min(minimum, x);
            maximum = std::max(maximum, x);
            decimals.feed(x);
        }
        if (isDetached())
            return; // the channel left its log: nothing is published
    }
    if (count == 0)
        return; // no value to take limits from

    ReaderScaling scaling;
    description->configureReader(scaling);
    double range[2] = {minimum * scaling.gain() + scaling.offset(), maximum * scaling.gain() + scaling.offset()};
    if (range[1] < range[0])
        std::swap(range[0], range[1]);
    const double deviation = std::sqrt(squaredDeviations / double(count));
    setLimits(range, mean, deviation, decimals.decimals(), true);
}

void LogChannel::refreshProgram()
{
}

void LogChannel::setProgram(const std::shared_ptr<MathProgram>&)
{
}

void LogChannel::sourceText(quor::String& text, quor::String& resolvedText, Status& status)
{
    const LogChannelInfoPtr description = info();
    text = description->sourceText();
    if (text.empty()) {
        if (const LogChannelInfoPtr root = description->root())
            text = root->sourceText();
    }
    resolvedText = text;
    status.success = text.empty();
}

void LogChannel::clearCache()
{
}

void LogChannel::setLayerRefs(const std::vector<LayerReference>&, int32_t)
{
}

void LogChannel::resetEvaluation()
{
}

void LogChannel::notifyUnitsChanged()
{
    if (m_source)
        m_source->channelUnitsChanged(*this);
}

void LogChannel::notifyDataChanged()
{
    if (m_source)
        m_source->channelChanged(*this);
    std::vector<ValueIndexEntry> dropped;
    {
        ChannelLock lock(*this);
        dropped.swap(m_valueIndex);
    }
}

void LogChannel::notifyLimitsChanged()
{
    if (m_source)
        m_source->limitsChanged(*this);
}

void LogChannel::notifyPeakDataChanged()
{
    if (m_source)
        m_source->peakDataChanged(*this);
}

uint32_t LogChannel::generation()
{
    return 0;
}

bool LogChannel::loadLimitsCache()
{
    const LogChannelInfoPtr description = info();
    if (!m_source || description->isMaths())
        return false;
    const quor::String logPath = m_source->filePath();
    const quor::String path = LimitsCacheFile::pathFor(logPath, description->name());
    if (path.empty())
        return false;
    const quor::FileTime stamp = quor::getFileModifiedTimeOrZero(logPath);
    const std::string key = description->limitsKey().ToStdString();

    CachedLimits limits;
    {
        ChannelLock lock(*this);
        if (!LimitsCacheFile::load(path, stamp, key, limits, m_peak->entries))
            return false;
        m_peak->samplesPerEntry = limits.samplesPerEntry;
    }
    const double range[2] = {std::min(limits.dataMinimum, limits.dataMaximum),
                             std::max(limits.dataMinimum, limits.dataMaximum)};
    setLimits(range, limits.mean, limits.standardDeviation, limits.decimals, false);
    return true;
}

void LogChannel::collectDependencies(std::vector<LogChannelPtr>&)
{
}

// ---- description ----

quor::String LogChannel::name() const
{
    return info()->name();
}

quor::String LogChannel::expression() const
{
    return info()->script();
}

quor::String LogChannel::aliasName() const
{
    return aliasNameOf(identity());
}

quor::String LogChannel::aliasNameOf(const quor::Uuid& identifier)
{
    if (identifier.isNull())
        return quor::String();
    char hex[33];
    quor::uuidToHex(identifier, hex);
    return quor::String(L"~{") + quor::String(hex);
}

LogRate LogChannel::timeBase() const
{
    return info()->timeBase();
}

bool LogChannel::isScalar() const
{
    return info()->isScalar();
}

double LogChannel::sampleRate() const
{
    const LogRate rate = timeBase();
    switch (rate.kind) {
    case LogRate::Off:
        return 0.0;
    case LogRate::Periodic:
    case LogRate::Burst:
    case LogRate::PeriodicVariant: {
        const double period = rate.denominator != 0 ? double(rate.numerator) / double(rate.denominator) : 0.0;
        if (!(period > 0))
            throw std::domain_error("Invalid rational for fixed rate type");
        return 1.0 / period;
    }
    default:
        return -1.0;
    }
}

void LogChannel::configureReader(SampleReaderScaling& reader) const
{
    info()->configureReader(reader);
}

std::shared_ptr<quor::units::UnitsModel> LogChannel::mathUnits() const
{
    if (!m_source)
        return nullptr;
    const MathInfoPtr mathInfo = m_source->mathInfo();
    return mathInfo ? mathInfo->units : nullptr;
}

void LogChannel::publishInfo(LogChannelInfoPtr info, bool bumpVersion)
{
    LogChannelInfoPtr previous = exchangeInfo(std::move(info));
    if (bumpVersion)
        m_descriptionVersion.fetch_add(1, std::memory_order_acq_rel);
    // previous is released here, after the description lock was left
}

bool LogChannel::setUnits(const quor::units::UnitID& units)
{
    const bool changed = changeInfo([&](LogChannelInfo& copy) {
        if (copy.units() == units)
            return false;
        return copy.setUnits(units);
    });
    if (changed)
        notifyUnitsChanged();
    return changed;
}

bool LogChannel::setDisplayUnits(const quor::units::UnitID& units)
{
    const bool changed = changeInfo([&](LogChannelInfo& copy) { return copy.setDisplayUnits(units); });
    if (changed)
        notifyUnitsChanged();
    return changed;
}

bool LogChannel::setDisplayUnitsIfNone(const quor::units::UnitID& units)
{
    const bool changed = changeInfo([&](LogChannelInfo& copy) {
        const quor::units::UnitID none;
        if (!(copy.displayUnits() == none) || !(copy.units() == none))
            return false;
        return copy.setDisplayUnits(units);
    });
    if (changed)
        notifyUnitsChanged();
    return changed;
}

bool LogChannel::setUserUnits(const quor::units::UnitID& units, const UserScale& scale)
{
    const bool changed = changeInfo([&](LogChannelInfo& copy) { return copy.setUserUnits(units, scale); });
    if (changed)
        notifyUnitsChanged();
    return changed;
}

bool LogChannel::resetInterpolation()
{
    const bool changed = changeInfo([](LogChannelInfo& copy) {
        if (copy.interpolation() == copy.declaredInterpolation())
            return false;
        copy.setInterpolation(copy.declaredInterpolation());
        return true;
    });
    if (changed)
        notifyDataChanged();
    return changed;
}

bool LogChannel::setInterpolation(int32_t mode)
{
    const bool changed = changeInfo([mode](LogChannelInfo& copy) {
        if (copy.interpolation() == mode)
            return false;
        copy.setInterpolation(mode);
        return true;
    });
    if (changed)
        notifyDataChanged();
    return changed;
}

bool LogChannel::setZeroFlags(bool useZero, bool zeroValid)
{
    const bool changed = changeInfo([=](LogChannelInfo& copy) {
        if (copy.hasFlag(FlagZeroOffsetA) == useZero && copy.hasFlag(FlagZeroOffsetB) == zeroValid)
            return false;
        copy.setFlag(FlagZeroOffsetA, useZero);
        copy.setFlag(FlagZeroOffsetB, zeroValid);
        return true;
    });
    if (changed)
        notifyDataChanged();
    return changed;
}

void LogChannel::markUnitsConfigured()
{
    if (info()->hasFlag(FlagUnitsConfigured))
        return; // the usual case: no copy to make
    changeInfo(
        [](LogChannelInfo& copy) {
            if (copy.hasFlag(FlagUnitsConfigured))
                return false;
            copy.setFlag(FlagUnitsConfigured, true);
            return true;
        },
        false);
}

void LogChannel::rederiveFrom(LogChannel& other)
{
    ChannelLock lock(*this);
    LogChannelInfoPtr copy = info()->clone();
    copy->attachChannel(&other);
    publishInfo(std::move(copy));
}

// ---- limits ----

void LogChannel::requestLimitsSoon()
{
    if (!info()->hasFlag(FlagLimitsPriority)) {
        changeInfo([](LogChannelInfo& copy) {
            if (copy.hasFlag(FlagLimitsPriority))
                return false;
            copy.setFlag(FlagLimitsPriority, true);
            return true;
        });
    }
    if (m_source)
        m_source->prioritizeLimits(*this);
}

void LogChannel::queueLimits()
{
    if (m_source)
        m_source->queueLimits(*this);
}

void LogChannel::dequeueLimits()
{
    if (m_source)
        m_source->cancelLimits(*this);
}

bool LogChannel::setLimits(const double range[2], double mean, double stdDev, int32_t decimals, bool withDataRange)
{
    bool changed = false;
    {
        ChannelLock lock(*this);
        const LogChannelInfoPtr current = info();
        const bool same = sameRange(current->displayRange(), range[0], range[1]) &&
                          sameValue(current->mean(), mean) && sameValue(current->standardDeviation(), stdDev) &&
                          current->decimals() == decimals &&
                          (!withDataRange || sameRange(current->dataRange(), range[0], range[1]));
        if (!same) {
            LogChannelInfoPtr copy = current->clone();
            copy->setDisplayRange(ChannelRange{range[0], range[1]});
            copy->setDataRange(withDataRange ? ChannelRange{range[0], range[1]} : ChannelRange{});
            copy->setMean(mean);
            copy->setStandardDeviation(stdDev);
            copy->setDecimals(decimals);
            copy->invalidateDecimals();
            publishInfo(std::move(copy));
            changed = true;
        }
    }
    if (changed)
        notifyLimitsChanged();
    return changed;
}

// ---- value index and peak data ----

void LogChannel::setValueIndex(std::vector<ValueIndexEntry>& index)
{
    ChannelLock lock(*this);
    m_valueIndex.swap(index);
}

uint64_t LogChannel::peakDataSize() const
{
    ChannelLock lock(*this);
    return m_peak->entries.ranges().empty() ? 0 : m_peak->samplesPerEntry;
}

uint32_t LogChannel::peakGeneration() const
{
    ChannelLock lock(*this);
    return m_peak->generation;
}

void LogChannel::swapPeakData(std::unique_ptr<PeakData>& peak)
{
    if (!peak)
        peak = std::make_unique<PeakData>();
    {
        ChannelLock lock(*this);
        const uint32_t generation = m_peak->generation;
        std::swap(m_peak, peak);
        m_peak->generation = generation + 1;
    }
    notifyPeakDataChanged();
}

size_t LogChannel::readPeakEntries(uint64_t start, SampleValue* out, size_t count) const
{
    ChannelLock lock(*this);
    return static_cast<size_t>(m_peak->entries.readRange(start, out, count));
}

void LogChannel::clearPeakData()
{
    ChannelLock lock(*this);
    m_peak->entries.clear();
    m_peak->samplesPerEntry = 0;
}

void LogChannel::writeLimitsCache()
{
    if (!m_source)
        return;
    // The file path comes from the log file: asked before the channel lock is taken, so that the channel lock is
    // never held while the log file's lock is taken.
    const quor::String logPath = m_source->filePath();
    const LogChannelInfoPtr description = info();
    if (description->isMaths())
        return;
    const quor::String path = LimitsCacheFile::pathFor(logPath, description->name());
    if (path.empty())
        return;
    const quor::FileTime stamp = quor::getFileModifiedTimeOrZero(logPath);
    if (stamp == 0)
        return;

    ChannelLock lock(*this);
    const LogChannelInfoPtr current = info();
    CachedLimits limits;
    limits.dataMinimum = current->dataRange().minimum;
    limits.dataMaximum = current->dataRange().maximum;
    limits.mean = current->mean();
    limits.standardDeviation = current->standardDeviation();
    limits.decimals = current->decimals();
    limits.samplesPerEntry = static_cast<uint32_t>(m_peak->samplesPerEntry);
    LimitsCacheFile::write(path, stamp, current->limitsKey().ToStdString(), limits, m_peak->entries);
}

// ---- what the limits computation asks ----

quor::String LogChannel::limitsChannelName() const
{
    return name();
}

uint32_t LogChannel::limitsFlags() const
{
    return info()->flags();
}

void LogChannel::configuredRange(double& minimum, double& maximum) const
{
    const ChannelRange range = info()->configuredRange();
    minimum = range.minimum;
    maximum = range.maximum;
}

bool LogChannel::prepareForLimits()
{
    return prepare().success;
}

std::unique_ptr<LimitsBlockReader> LogChannel::openLimitsReader(size_t blockSize)
{
    if (isDetached())
        return nullptr;
    return std::make_unique<ChannelLimitsReader>(*this, blockSize);
}

} // namespace zel
