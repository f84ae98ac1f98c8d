// Converts between time and the value of one monotonic channel, in practice a log's distance channel: the distance
// at a time, the time a distance was reached, and both relative to a layer's alignment.
#pragma once

#include <cstdint>

#include "logdata/channels/ChannelSampleReader.h"
#include "logdata/channels/LogChannel.h"
#include "logdata/source/LogDataSource.h"

namespace zel {

// Reads through two sample readers delivering metres: the search reader finds times for values, the value reader
// values for times. The channel's value index brings a search close to the sought value before the forward scan.
// Used by one thread at a time.
class TimedChannelReader {
public:
    TimedChannelReader();
    ~TimedChannelReader();
    TimedChannelReader(const TimedChannelReader&) = delete;
    TimedChannelReader& operator=(const TimedChannelReader&) = delete;

    // Binds both readers to channel (null unbinds them), prepares them to read metres and forgets every cached
    // answer.
    void setChannel(LogChannelPtr channel);
    const LogChannelPtr& channel() const { return m_channel; }
    void swap(TimedChannelReader& other) noexcept;

    ChannelSampleReader& searchReader() { return m_searchReader; }
    ChannelSampleReader& valueReader() { return m_valueReader; }
    // A word the owner keys the binding with (the channel's data version); 0 after every setChannel.
    uint64_t counter() const { return m_counter; }
    void setCounter(uint64_t counter) { m_counter = counter; }

    // The channel's value at time t, interpolated linearly; 0 without a channel or with a detached one.
    double valueAtTime(int64_t t);
    // A sample index at or before the one where the channel reaches value (metres).
    uint64_t rawIndexFor(double value);
    // The time of the last sample below value (the sample's own time on an exact hit).
    int64_t timeAtValue(double value);
    // The time at which value is reached, interpolated between the samples around it.
    int64_t interpolatedTimeAtValue(double value);
    // The value at the aligned start (start + time offset) plus the distance offset; the last answer is cached.
    double referenceValue(const LayerAlignment& alignment);
    // The distance travelled from the aligned start to t.
    double relativeValueAtTime(int64_t t, const LayerAlignment& alignment);
    // The time at which distance d past the aligned start is reached.
    int64_t timeAtRelativeValue(double d, const LayerAlignment& alignment);
    // Maps time t of the log onto the aligned time: with a distance offset, the time at which the distance at
    // (t + time offset) plus the distance offset is reached; without one, t + time offset.
    int64_t alignedTime(int64_t t, const LayerAlignment& alignment);

private:
    int64_t findTime(double value, bool interpolate);
    static LayerAlignment noAlignment();

    ChannelSampleReader m_searchReader;
    ChannelSampleReader m_valueReader;
    LogChannelPtr m_channel;
    uint64_t m_counter = 0;
    double m_fallbackValue = 0;
    LayerAlignment m_cachedAlignment;
    double m_cachedReference = 0;
};

// One entry of a pool of distance readers: a timed reader, a spare sample reader prepared to read metres, and a
// word its owner keys the entry with.
struct TimedReaderEntry {
    TimedReaderEntry() { distanceReader.reset(); }

    TimedChannelReader reader;
    ChannelSampleReader distanceReader;
    uint64_t key = 0;
};

} // namespace zel
