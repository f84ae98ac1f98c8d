#include "logdata/channels/TimedChannelReader.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace zel {

LayerAlignment TimedChannelReader::noAlignment()
{
    // A start no query uses, so that the first referenceValue always computes.
    LayerAlignment alignment;
    alignment.start = std::numeric_limits<int64_t>::max();
    return alignment;
}

TimedChannelReader::TimedChannelReader() : m_cachedAlignment(noAlignment())
{
    m_searchReader.reset();
    m_valueReader.reset();
}

TimedChannelReader::~TimedChannelReader()
{
    m_channel.reset();
}

void TimedChannelReader::setChannel(LogChannelPtr channel)
{
    m_searchReader.setChannel(channel);
    m_valueReader.setChannel(channel);
    m_searchReader.reset();
    m_valueReader.reset();
    m_channel = std::move(channel);
    m_counter = 0;
    m_fallbackValue = 0;
    m_cachedAlignment = noAlignment();
    m_cachedReference = 0;
}

void TimedChannelReader::swap(TimedChannelReader& other) noexcept
{
    using std::swap;
    m_searchReader.swap(other.m_searchReader);
    m_valueReader.swap(other.m_valueReader);
    swap(m_channel, other.m_channel);
    swap(m_counter, other.m_counter);
    swap(m_fallbackValue, other.m_fallbackValue);
    swap(m_cachedAlignment, other.m_cachedAlignment);
    swap(m_cachedReference, other.m_cachedReference);
}

double TimedChannelReader::valueAtTime(int64_t t)
{
    const LogChannelPtr& channel = m_valueReader.channel();
    if (!channel || channel->isDetached())
        return 0;
    if (m_valueReader.seek(t))
        return m_valueReader.doubleValueAt(t);
    if (m_valueReader.blockStart() < 0 && m_valueReader.rewind())
        return m_valueReader.doubleValue();
    return m_fallbackValue;
}

uint64_t TimedChannelReader::rawIndexFor(double value)
{
    if (!m_channel)
        return 0;
    // Back into the channel's own units, in which its value index is kept.
    const double gain = m_searchReader.gain();
    const double offset = m_searchReader.offset();
    double raw = value;
    if (gain != 1.0 || offset != 0.0)
        raw = (value - offset) / (gain == 0.0 ? 1.0 : gain);
    return m_channel->indexForValue(quorcom::Var::fromDouble(raw));
}

int64_t TimedChannelReader::timeAtValue(double value)
{
    return findTime(value, false);
}

int64_t TimedChannelReader::interpolatedTimeAtValue(double value)
{
    return findTime(value, true);
}

int64_t TimedChannelReader::findTime(double value, bool interpolate)
{
    ChannelSampleReader& reader = m_searchReader;
    const LogChannelPtr& channel = reader.channel();
    if (!channel || channel->isDetached())
        return 0;
    if (reader.hasSample() && reader.doubleValue() == value)
        return reader.time();

    uint64_t start = rawIndexFor(value);
    // Never scan backwards for a value ahead of where the reader stands.
    if (reader.hasSample() && !(value < reader.doubleValue()))
        start = std::max(start, reader.index());
    if (!reader.loadBlock(start))
        return 0;

    int64_t kept = reader.time();
    bool first = true;
    double previousValue = 0;
    int64_t previousTime = 0;
    int64_t lastTime = kept;
    do {
        const double x = reader.doubleValue();
        const int64_t t = reader.time();
        lastTime = t;
        if (std::isnan(x))
            continue; // no value here (a channel not yet valid): neither below nor above
        if (x == value)
            return t;
        if (x > value) {
            if (!interpolate)
                return kept;
            if (first)
                return t;
            // previousValue < value < x
            const double fraction = (value - previousValue) / (x - previousValue);
            return previousTime + int64_t(fraction * double(t - previousTime));
        }
        kept = t;
        previousValue = x;
        previousTime = t;
        first = false;
    } while (reader.next());
    // The data end before value is reached.
    return lastTime;
}

double TimedChannelReader::referenceValue(const LayerAlignment& alignment)
{
    if (alignment == m_cachedAlignment)
        return m_cachedReference;
    const double reference = valueAtTime(alignment.start + alignment.timeOffset) + alignment.distanceOffset;
    m_cachedAlignment = alignment;
    m_cachedReference = reference;
    return reference;
}

double TimedChannelReader::relativeValueAtTime(int64_t t, const LayerAlignment& alignment)
{
    const double reference = referenceValue(alignment);
    return valueAtTime(t) - reference;
}

int64_t TimedChannelReader::timeAtRelativeValue(double d, const LayerAlignment& alignment)
{
    return interpolatedTimeAtValue(d + referenceValue(alignment));
}

int64_t TimedChannelReader::alignedTime(int64_t t, const LayerAlignment& alignment)
{
    if (alignment.distanceOffset == 0)
        return t + alignment.timeOffset;
    return interpolatedTimeAtValue(valueAtTime(t + alignment.timeOffset) + alignment.distanceOffset);
}

} // namespace zel
