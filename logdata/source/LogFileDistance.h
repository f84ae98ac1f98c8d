// The distance map of a log file: which channel gives distance, the worker's conversions between times and
// distances (with a cache of the distances at lap starts), and the reader other threads convert through.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <utility>

#include "logdata/channels/LogChannel.h"
#include "logdata/source/DistanceSettings.h"
#include "units/units/UnitID.h"

namespace zel {

class ChannelSampleReader;
class LogFileImpl;
class TimedChannelReader;
struct GuardedDistanceReader;
struct LayerAlignment;

class LogFileDistance {
public:
    explicit LogFileDistance(LogFileImpl& file);
    ~LogFileDistance();
    LogFileDistance(const LogFileDistance&) = delete;
    LogFileDistance& operator=(const LogFileDistance&) = delete;

    // ---- GUI thread ----
    void setSettings(const DistanceSettings& settings);
    // The distance channel while the file is loaded; null otherwise.
    LogChannelPtr channel();
    // The range of the distance channel in metres, ordered: its first and last values, or the range its description
    // gives when it holds none; {0, 0} without a distance channel.
    std::pair<double, double> range();
    // A reader over the distance channel delivering metres, blocks of 256 samples; false without one.
    bool reader(ChannelSampleReader& reader);

    // ---- any thread ----
    // Both ends of a time range through the shared distance reader's aligned conversion, (low, high).
    std::pair<int64_t, int64_t> timeRangeWithOffset(std::pair<int64_t, int64_t> range, const LayerAlignment& alignment);

    // ---- worker thread ----
    // Chooses the distance channel by the settings; a new channel (or generation) replaces both readers, drops the
    // worker's channel readers and makes the channel names, cursor and laps due.
    void rebuild();
    double distanceAt(int64_t time);
    double cachedDistanceAt(int64_t time);
    int64_t timeAtDistance(double distance);
    void clearCache() { m_cache.clear(); }
    // Drops the readers and the channel (no thread may run).
    void release();

    // ---- the file's lock held ----
    bool isDirty() const { return m_mapDirty; }
    void markDirty() { m_mapDirty = true; }
    bool hasChannel() const { return bool(m_channel); }
    // A change of the distance channel makes the map due and the distance scale a notice.
    void channelChanged(const LogChannel* channel);
    // Clears the channel-change flag; answers whether it was set.
    bool takeChannelChanged() { return std::exchange(m_channelChanged, false); }
    // A distance channel whose data changed (a new generation) makes the map due.
    void checkGeneration();

private:
    LogFileImpl& m_file;
    DistanceSettings m_settings;
    LogChannelPtr m_channel;
    uint32_t m_generation = 0;
    bool m_mapDirty = true;
    bool m_channelChanged = false;
    std::unique_ptr<TimedChannelReader> m_reader;           // worker thread only
    std::unique_ptr<GuardedDistanceReader> m_guardedReader; // any thread, under its own mutex
    std::map<int64_t, double> m_cache;                      // worker thread only
    quor::units::UnitID m_unit;
};

} // namespace zel
