#include "views/logview/RangeConversion.h"

#include <algorithm>

#include "core/objects/GuardedPtr.h"
#include "logdata/channels/TimedChannelReader.h"
#include "logdata/source/LogFile.h"
#include "views/layers/Layer.h"
#include "views/logview/Axis.h"
#include "views/traces/LogTraceRequest.h"
#include "views/traces/TracePlotPool.h"

namespace zel {

RangeAsync::~RangeAsync()
{
    m_pending.reset();
    m_converted = nullptr;
}

RangeVariant RangeAsync::range(int kind) const
{
    if (kind == kAxisDistance)
        return m_distance;
    return m_time;
}

bool RangeAsync::requestConversion(const RangeVariant& range, Layer* layer)
{
    LogDataRange input;
    if (const auto* t = std::get_if<TimeRange>(&range)) {
        m_time = *t;
        input = LogTimeRange{t->start, t->end};
    } else {
        const auto& d = std::get<DistanceRange>(range);
        m_distance = d;
        input = LogDistanceRange{d.start, d.end};
    }
    LogFile* log = layer ? layer->logFile() : nullptr;
    if (!log)
        return false;
    const quor::GuardedPtr<RangeAsync> self(this);
    // The new future replaces the pending one before the old holder lets go, so a late answer of the old request
    // can never match.
    LogDataFuturePtr future = log->requestRange(input, layer->lapRange().start, [self](LogDataFuture* done) {
        if (RangeAsync* target = self.get())
            target->onCompleted(done);
    });
    m_pending = std::move(future);
    return true;
}

void RangeAsync::onCompleted(LogDataFuture* future)
{
    if (!future || m_pending.get() != future)
        return;
    LogDataRange given;
    LogDataRange converted;
    const bool ready = future->result(given, converted);
    m_pending.reset();
    if (!ready)
        return;
    RangeVariant result;
    if (const auto* t = std::get_if<LogTimeRange>(&converted)) {
        m_time = TimeRange{t->start, t->end};
        result = m_time;
    } else if (const auto* d = std::get_if<LogDistanceRange>(&converted)) {
        m_distance = DistanceRange{d->start, d->end};
        result = m_distance;
    } else {
        return;
    }
    // The function may replace itself or destroy this object: call a copy.
    if (Converted callback = m_converted)
        callback(*this, result);
}

namespace {

// Binds the reader to the log's distance channel unless it reads that channel's current data already.
bool rangeBindDistance(LogFile& log, TimedChannelReader& reader)
{
    const LogChannelPtr channel = log.distanceChannel();
    if (!channel) {
        if (reader.channel())
            reader.setChannel(nullptr);
        return false;
    }
    const uint64_t generation = uint64_t(channel->generation()) + 1;
    if (reader.channel() != channel || reader.counter() != generation) {
        reader.setChannel(channel);
        reader.setCounter(generation);
    }
    return true;
}

} // namespace

bool fillBoundaryTimes(LogTraceRequest& request, TimedChannelReader& distance)
{
    request.boundaryTimes.clear();
    const int64_t columns = request.pointCount;
    if (columns <= 0 || !request.logFile)
        return false;
    const TraceRange& range = request.range;
    const LayerAlignment& alignment = request.alignment;
    if (range.kind == kAxisDistance) {
        if (!rangeBindDistance(*request.logFile, distance))
            return false;
        request.boundaryTimes = distanceBoundaries(range.distanceStart, range.distanceEnd, columns, [&](double d) {
            return distance.timeAtRelativeValue(d, alignment);
        });
        return !request.boundaryTimes.empty();
    }
    if (alignment.distanceOffset == 0 || !rangeBindDistance(*request.logFile, distance)) {
        request.boundaryTimes =
            timeBoundaries(range.timeStart, range.timeEnd, columns, request.lapStart + alignment.timeOffset);
        return true;
    }
    // A distance offset moves every time to where the distance, shifted by the offset, is reached.
    std::vector<int64_t> times = timeBoundaries(range.timeStart, range.timeEnd, columns, request.lapStart);
    int64_t previous = 0;
    for (size_t i = 0; i < times.size(); ++i) {
        const int64_t t = distance.alignedTime(times[i], alignment);
        times[i] = i == 0 ? t : std::max(t, previous);
        previous = times[i];
    }
    request.boundaryTimes = std::move(times);
    return true;
}

} // namespace zel
