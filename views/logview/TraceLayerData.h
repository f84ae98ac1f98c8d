// The plot state of one trace on one layer: asks the view's loader for the points of the visible range at the
// lane's pixel width, keeps the current and the previous result, and maps values to pixel rows for the painter.
#pragma once

#include <cstdint>
#include <vector>

#include "core/objects/GuardedPtr.h"
#include "core/text/String.h"
#include "core/value/Uuid.h"
#include "logdata/source/LayerAlignment.h"
#include "views/layers/LogTypes.h"
#include "views/traces/LogTraceRequest.h"
#include "views/traces/TracePoint.h"

namespace zel {

class Layer;
struct ChannelLimits;

// What a trace needs of the view's background loader: queue a plot request, copy the points so far of a running
// one, take the final points of a finished one. The log view's loader implements it; all three run on the GUI
// thread.
class ITraceLoader {
public:
    virtual ~ITraceLoader() = default;
    // Queues a copy of the request and answers the ticket that follows it.
    virtual LogTraceFuturePtr requestTrace(const LogTraceRequest& request) = 0;
    // The points published so far for the ticket; out is left as it is when there are none.
    virtual void partialResults(const LogTraceFuturePtr& future, LogTraceData& out) = 0;
    // The final points of a finished request (exchanged into out). False while the request's final result has not
    // been handed over yet (its ticket may already say done): the caller asks again later.
    virtual bool takeResults(const LogTraceFuturePtr& future, LogTraceData& out) = 0;
};

// A value's pixel row in a plot of height h over [minimum, maximum]: h - h / (maximum - minimum) × (value -
// minimum). NaN stays NaN.
double valueToRow(double value, double height, double minimum, double maximum);

// The column of a point read as a signed 31-bit number (re-projected points may lie left of the plot).
inline int32_t signedColumn(const TracePoint& point)
{
    return int32_t(point.column << 1) >> 1;
}
// A point word with the column in the low 31 bits and the sample flag in bit 31.
inline uint32_t makeColumnWord(int32_t column, bool isSample)
{
    return (uint32_t(column) & TracePoint::kColumnMask) | (isSample ? TracePoint::kSingleSampleFlag : 0u);
}

// The description flag a maths compiler sets on a channel whose program refers to a layer: such a channel is drawn
// for the main layer only.
inline constexpr uint32_t kChannelLayerReferenceFlag = 64;

class TraceLayerData {
public:
    // One request's key and its points.
    struct Snapshot {
        int pixelWidth = 0;
        RangeVariant range = TimeRange{};
        LayerAlignment alignment;
        std::vector<TracePoint> points;
        uint64_t sampleCount = 0;
        double gain = 1.0;
        double offset = 0.0;
        quor::Uuid descriptionId;
        int dataState = 0;
        int computeRevision = 0;
        uint64_t cacheTime = 0;

        // Everything but the points and the sample count, doubles compared bit for bit.
        bool sameKey(const Snapshot& other) const;
        // Back to the state of a layer that draws nothing (alignment and description identifier kept).
        void resetKey();
    };

    // The loader is the view's (not owned); the layer is observed.
    TraceLayerData(ITraceLoader* loader, Layer* layer);
    // Cancels the pending request.
    ~TraceLayerData();
    TraceLayerData(const TraceLayerData&) = delete;
    TraceLayerData& operator=(const TraceLayerData&) = delete;

    // Asks for new points of the channel for width columns over range when any part of the key changed.
    void request(const quor::String& channelName, int width, const RangeVariant& range);
    // Moves the loader's points of the pending request into the current snapshot.
    void collectResults();
    // Requests, collects, then fills out with the current points mapped to rows of a plot of height h over [min,
    // max], followed by the previous picture re-projected onto range and width where the current one has not
    // reached yet. Answers whether the current points are complete.
    bool points(const quor::String& channelName, double height, int width, std::vector<TracePoint>& out, double minimum,
                double maximum, const RangeVariant& range);
    // Widens (or starts, see the algorithm in the source) [minimum, maximum] with the values of the current points;
    // answers whether they are complete.
    bool valueRange(double& minimum, double& maximum);
    // The columns whose values are in alarm by the limits (value 0). Answers true when they come from the current
    // points, false when from the re-projected previous picture (or none).
    bool alarmColumns(const quor::String& channelName, int width, std::vector<TracePoint>& out,
                      const ChannelLimits& limits, const RangeVariant& range);
    // After collecting results: a request is still pending.
    bool isLoading();
    uint64_t sampleCount() const { return m_current.sampleCount; }
    // Counts every change of what the layer draws (its points, the previous picture, its loading state): a lane
    // whose plots' revisions are those of its last paint draws the same again.
    uint64_t revision() const { return m_revision; }

    Layer* layer() const { return m_layer.get(); }
    const Snapshot& current() const { return m_current; }
    const Snapshot& previous() const { return m_previous; }
    const LogTraceFuturePtr& pending() const { return m_pending; }

    // The mapping of the previous snapshot's columns onto range and width: X = column × scale + shift. False when
    // the kinds differ or a span is empty.
    static bool reprojection(const Snapshot& previous, const RangeVariant& range, int width, double& scale,
                             double& shift);

private:
    bool isComplete() const;
    void cancelPending();

    ITraceLoader* m_loader;
    quor::GuardedPtr<Layer> m_layer;
    LogTraceFuturePtr m_pending;
    Snapshot m_current;
    Snapshot m_previous;
    uint64_t m_revision = 0;
};

} // namespace zel
