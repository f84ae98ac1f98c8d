#include "logdata/source/LogFileDistance.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "logdata/channels/ChannelSampleReader.h"
#include "logdata/channels/GuardedDistanceReader.h"
#include "logdata/channels/TimedChannelReader.h"
#include "logdata/source/LogDataSource.h"
#include "logdata/source/LogFileChannels.h"
#include "logdata/source/LogFileCursor.h"
#include "logdata/source/LogFileImpl.h"
#include "logdata/source/LogFileMaths.h"
#include "logdata/source/LogFileNotifier.h"
#include "units/units/UnitsModel.h"

namespace zel {

namespace {

// How far from either end of the distance channel a value is looked for (a channel may begin or end without one).
constexpr uint64_t kDistanceEndScan = 256;

std::optional<double> firstDistance(ChannelSampleReader& reader)
{
    if (!reader.rewind())
        return std::nullopt;
    for (uint64_t n = 0; n < kDistanceEndScan && reader.hasSample(); ++n, reader.next()) {
        const double value = reader.doubleValue();
        if (std::isfinite(value))
            return value;
    }
    return std::nullopt;
}

std::optional<double> lastDistance(ChannelSampleReader& reader)
{
    const uint64_t count = reader.sampleCount();
    for (uint64_t n = 0; n < std::min(count, kDistanceEndScan); ++n) {
        if (!reader.loadBlock(count - 1 - n))
            return std::nullopt;
        const double value = reader.doubleValue();
        if (std::isfinite(value))
            return value;
    }
    return std::nullopt;
}

} // namespace

LogFileDistance::LogFileDistance(LogFileImpl& file)
    : m_file(file), m_reader(std::make_unique<TimedChannelReader>()),
      m_guardedReader(std::make_unique<GuardedDistanceReader>()), m_unit(L"m", L"distance")
{
}

LogFileDistance::~LogFileDistance() = default;

// ---------------------------------------------------------------------------------------------------------------
// GUI thread

void LogFileDistance::setSettings(const DistanceSettings& settings)
{
    LogFileLock::Guard lock(m_file.lock());
    m_settings = settings;
    m_mapDirty = true;
    m_file.lock().wakeAll();
}

LogChannelPtr LogFileDistance::channel()
{
    LogFileLock::Guard lock(m_file.lock());
    if (!m_file.attachedAndLoaded())
        return nullptr;
    return m_channel;
}

bool LogFileDistance::reader(ChannelSampleReader& reader)
{
    LogChannelPtr distance = channel();
    if (!distance)
        return false;
    ChannelSampleReader built(std::move(distance), 256);
    built.reset();
    built.setUnits(m_unit);
    reader.swap(built);
    return true;
}

std::pair<int64_t, int64_t> LogFileDistance::timeRangeWithOffset(std::pair<int64_t, int64_t> range,
                                                                 const LayerAlignment& alignment)
{
    return zel::convertRange(*m_guardedReader, range, alignment);
}

std::pair<double, double> LogFileDistance::range()
{
    LogChannelPtr distance;
    {
        LogFileLock::Guard lock(m_file.lock());
        distance = m_channel;
    }
    if (!distance)
        return {0.0, 0.0};
    // The distance grows along the log: its range runs from the first to the last value the channel holds.
    ChannelSampleReader samples;
    if (reader(samples)) {
        const std::optional<double> first = firstDistance(samples);
        const std::optional<double> last = lastDistance(samples);
        if (first && last)
            return {std::min(*first, *last), std::max(*first, *last)};
    }
    // No samples to measure: what the channel's description says, converted to metres.
    const LogChannelInfoPtr info = distance->info();
    double low = info->configuredRange().minimum;
    double high = info->configuredRange().maximum;
    MathInfoPtr mathInfo;
    m_file.maths().getMathInfo(mathInfo);
    const std::shared_ptr<quor::units::UnitsModel> units =
        mathInfo && mathInfo->units ? mathInfo->units : m_file.maths().units();
    double gain = 1.0;
    double offset = 0.0;
    if (units && units->getConversion(info->units(), m_unit, gain, offset) && (gain != 1.0 || offset != 0.0)) {
        low = low * gain + offset;
        high = high * gain + offset;
    }
    return {std::min(low, high), std::max(low, high)};
}

// ---------------------------------------------------------------------------------------------------------------
// The file's lock held

void LogFileDistance::channelChanged(const LogChannel* channel)
{
    if (m_channel && m_channel.get() == channel) {
        m_channelChanged = true;
        m_file.notifier().setDistanceScalePending();
    }
}

void LogFileDistance::checkGeneration()
{
    if (m_channel && m_channel->generation() != m_generation)
        m_mapDirty = true;
}

// ---------------------------------------------------------------------------------------------------------------
// Worker thread

double LogFileDistance::distanceAt(int64_t time)
{
    return m_reader->valueAtTime(time);
}

double LogFileDistance::cachedDistanceAt(int64_t time)
{
    const auto found = m_cache.find(time);
    if (found != m_cache.end())
        return found->second;
    const double distance = distanceAt(time);
    m_cache.emplace(time, distance);
    return distance;
}

int64_t LogFileDistance::timeAtDistance(double distance)
{
    return m_reader->interpolatedTimeAtValue(distance);
}

void LogFileDistance::rebuild()
{
    LogChannelPtr current;
    uint32_t currentGeneration = 0;
    DistanceSettings settings;
    LogDataSourcePtr source;
    {
        LogFileLock::Guard lock(m_file.lock());
        current = m_reader->channel();
        currentGeneration = m_generation;
        settings = m_settings;
        source = m_file.sourceLocked();
    }
    if (!source)
        return;
    LogChannelPtr chosen = source->selectDistanceChannel(settings);
    const uint32_t generation = chosen ? chosen->generation() : 0;
    if (chosen == current && generation == currentGeneration) {
        LogFileLock::Guard lock(m_file.lock());
        m_mapDirty = false;
        return;
    }
    m_cache.clear();
    auto reader = std::make_unique<TimedChannelReader>();
    reader->setChannel(chosen);
    auto copy = std::make_unique<TimedChannelReader>();
    copy->setChannel(chosen);
    LogFileCursor::ReaderMap oldReaders;
    {
        LogFileLock::Guard lock(m_file.lock());
        m_generation = generation;
        m_reader.swap(reader);
        swapConversion(*m_guardedReader, *copy);
        m_channel = chosen;
        m_file.cursor().takeChannelReaders(oldReaders);
        m_mapDirty = false;
        m_file.channels().requestRebuild();
        m_file.cursor().markDirty();
        m_file.cursor().markLapsDirty();
        m_file.notifier().setDistanceScalePending();
    }
    m_file.notifier().post();
}

void LogFileDistance::release()
{
    // What is taken out under the lock is released after it.
    auto reader = std::make_unique<TimedChannelReader>();
    auto guarded = std::make_unique<TimedChannelReader>();
    LogChannelPtr distance;
    LogFileLock::Guard lock(m_file.lock());
    m_reader.swap(reader);
    swapConversion(*m_guardedReader, *guarded);
    distance = std::move(m_channel);
    m_generation = 0;
    m_mapDirty = true;
    m_cache.clear();
}

} // namespace zel
