// The view range of a log view in both forms, converted between time and distance in the background through a
// layer's log file (only the answer to the latest request counts), and the boundary times of a trace request,
// through the log's distance channel in distance mode.
#pragma once

#include <cstdint>
#include <functional>

#include "core/objects/GuardedObject.h"
#include "logdata/source/LogDataFuture.h"
#include "views/layers/LogTypes.h"

namespace zel {

class Layer;
class TimedChannelReader;
struct LogTraceRequest;

class RangeAsync : public quor::GuardedObject {
public:
    // Called on the GUI thread with the converted range (of the other kind than the request).
    using Converted = std::function<void(RangeAsync& source, const RangeVariant& converted)>;

    RangeAsync() = default;
    // Drops the pending conversion: a completion arriving later does nothing.
    ~RangeAsync() override;
    RangeAsync(const RangeAsync&) = delete;
    RangeAsync& operator=(const RangeAsync&) = delete;

    // Stores the range in its own form and asks the layer's log file to convert it (time ranges from the start of
    // the log, distances from the layer's start). A newer request replaces a pending one, whose answer is then
    // ignored. False, with nothing sent, without a layer or when its log file is gone.
    bool requestConversion(const RangeVariant& range, Layer* layer);
    void setConverted(Converted converted) { m_converted = std::move(converted); }

    const TimeRange& timeRange() const { return m_time; }
    const DistanceRange& distanceRange() const { return m_distance; }
    // The stored range of that kind (kAxisTime or kAxisDistance).
    RangeVariant range(int kind) const;
    bool isPending() const { return bool(m_pending); }

private:
    void onCompleted(LogDataFuture* future);

    TimeRange m_time;
    DistanceRange m_distance;
    LogDataFuturePtr m_pending;
    Converted m_converted;
};

// Fills request.boundaryTimes with the N + 1 boundaries of its N = pointCount columns, in the time of the request's
// log. A time range is divided evenly and shifted by the layer's lap start relative to the main layer and by its
// user offsets. A distance range (metres from the layer's aligned start) goes through the log's distance channel,
// read by distance (bound to that channel here when it is not already), and the times are made non-decreasing: a
// distance channel that runs backwards for a moment never gives a boundary before its predecessor. Answers false,
// with the boundaries empty, for N <= 0, no log file, or a distance range on a log without a distance channel.
// Runs on any one thread at a time per reader (the log view's loader thread).
bool fillBoundaryTimes(LogTraceRequest& request, TimedChannelReader& distance);

} // namespace zel
