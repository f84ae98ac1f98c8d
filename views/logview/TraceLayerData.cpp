#include "views/logview/TraceLayerData.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "core/diag/Exception.h"
#include "core/props/ISettings.h"
#include "gui/wx/App.h"
#include "logdata/channels/LogChannel.h"
#include "logdata/channels/LogChannelInfo.h"
#include "logdata/channels/LogSensorInfo.h"
#include "logdata/source/LogDataSource.h"
#include "logdata/source/LogFile.h"
#include "views/layers/ChannelProperties.h"
#include "views/layers/Layer.h"
#include "views/traces/TracePanelHost.h"

namespace zel {

namespace {

// Collects the gain and offset that a channel's description gives a sample reader.
class TraceScalingCollector : public SampleReaderScaling {
public:
    void setScaling(double g, double o) override
    {
        gain = g;
        offset = o;
    }
    void appendScaling(double g, double o) override
    {
        gain *= g;
        offset = offset * g + o;
    }
    void noSensorInfo() override {}

    double gain = 1.0;
    double offset = 0.0;
};

bool sameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Point by point, values bit for bit (a gap's NaN equals itself; the padding of a point is not compared).
bool samePoints(const std::vector<TracePoint>& a, const std::vector<TracePoint>& b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](const TracePoint& p, const TracePoint& q) {
               return p.column == q.column && sameBits(p.value, q.value);
           });
}

bool sameRange(const RangeVariant& a, const RangeVariant& b)
{
    if (a.index() != b.index())
        return false;
    if (const TimeRange* t = std::get_if<TimeRange>(&a))
        return *t == std::get<TimeRange>(b);
    const DistanceRange& d = std::get<DistanceRange>(a);
    const DistanceRange& e = std::get<DistanceRange>(b);
    return sameBits(d.start, e.start) && sameBits(d.end, e.end);
}

TraceRange toTraceRange(const RangeVariant& range)
{
    TraceRange out;
    if (const TimeRange* t = std::get_if<TimeRange>(&range)) {
        out.kind = kPlotTime;
        out.timeStart = t->start;
        out.timeEnd = t->end;
    } else {
        const DistanceRange& d = std::get<DistanceRange>(range);
        out.kind = kPlotDistance;
        out.distanceStart = d.start;
        out.distanceEnd = d.end;
    }
    return out;
}

bool readPeakDataSetting()
{
    quor::gui::wx::App* app = quor::gui::wx::App::instance();
    if (!app)
        throw quor::InternalException(L"App pointer invalid");
    return app->settings().valueForKey(L"Logs/enablePeakData", quor::Variant(true)).toBool();
}

double mappedRow(double value, double height, double factor, double minimum)
{
    if (std::isnan(value))
        return value;
    const double y = height - factor * (value - minimum);
    if (std::isinf(y))
        return y > 0 ? 1000000.0 : -1000000.0;
    return y;
}

} // namespace

double valueToRow(double value, double height, double minimum, double maximum)
{
    if (std::isnan(value))
        return value;
    return height - height / (maximum - minimum) * (value - minimum);
}

bool TraceLayerData::Snapshot::sameKey(const Snapshot& other) const
{
    return pixelWidth == other.pixelWidth && sameRange(range, other.range) &&
           alignment.start == other.alignment.start && alignment.timeOffset == other.alignment.timeOffset &&
           sameBits(alignment.distanceOffset, other.alignment.distanceOffset) && sameBits(gain, other.gain) &&
           sameBits(offset, other.offset) && descriptionId == other.descriptionId && dataState == other.dataState &&
           cacheTime == other.cacheTime && computeRevision == other.computeRevision;
}

void TraceLayerData::Snapshot::resetKey()
{
    pixelWidth = 0;
    sampleCount = 0;
    range = TimeRange{};
    points.clear();
    gain = 1.0;
    offset = 0.0;
    dataState = 0;
    computeRevision = 0;
    cacheTime = 0;
}

TraceLayerData::TraceLayerData(ITraceLoader* loader, Layer* layer) : m_loader(loader), m_layer(layer)
{
}

TraceLayerData::~TraceLayerData()
{
    cancelPending();
}

void TraceLayerData::cancelPending()
{
    if (m_pending)
        m_pending->cancel();
    m_pending.reset();
}

void TraceLayerData::request(const quor::String& channelName, int width, const RangeVariant& range)
{
    Layer* layer = m_layer.get();
    if (!layer)
        return;
    LogFile* log = layer->logFile();
    if (!log || !log->isLoaded() || !log->dataSource())
        return;

    Snapshot key;
    key.pixelWidth = width;
    key.range = range;
    key.alignment = layer->alignment();
    LogChannelPtr channel = log->findChannel(channelName);
    if (channel) {
        LogChannelInfoPtr info = channel->info();
        TraceScalingCollector scaling;
        channel->configureReader(scaling);
        key.gain = scaling.gain;
        key.offset = scaling.offset;
        if (info) {
            key.descriptionId = info->identifier();
            key.cacheTime = info->cacheTime();
        }
        // Peak data arriving changes what a plot reads, so its generation is part of the data state.
        key.dataState = (channel->hasData() ? 1 : 0) | int(channel->peakGeneration() << 1);
        key.computeRevision = int(channel->generation());

        if (info && info->hasFlag(kChannelLayerReferenceFlag) && layer->setIndex() != 0) {
            cancelPending();
            const quor::Uuid id = m_current.descriptionId;
            const LayerAlignment alignment = m_current.alignment;
            m_current.resetKey();
            m_current.descriptionId = id;
            m_current.alignment = alignment;
            ++m_revision;
            return;
        }
    }

    if (key.sameKey(m_current))
        return;

    if (!m_pending && !m_current.points.empty())
        std::swap(m_current, m_previous);

    m_current.pixelWidth = key.pixelWidth;
    m_current.range = key.range;
    m_current.alignment = key.alignment;
    m_current.gain = key.gain;
    m_current.offset = key.offset;
    m_current.descriptionId = key.descriptionId;
    m_current.dataState = key.dataState;
    m_current.computeRevision = key.computeRevision;
    m_current.cacheTime = key.cacheTime;
    m_current.points.clear();
    m_current.sampleCount = 0;
    ++m_revision;

    // A request of the old key must never fill the new snapshot.
    cancelPending();
    if (!channel || !m_loader)
        return;

    LogTraceRequest request;
    request.pointCount = width;
    request.range = toTraceRange(range);
    request.lapStart = layer->lapStartToMain();
    request.alignment = key.alignment;
    request.channel = channel;
    request.logFile = LogFilePtr(log);
    request.usePeakData = readPeakDataSetting();
    m_pending = m_loader->requestTrace(request);
}

void TraceLayerData::collectResults()
{
    if (!m_pending || !m_loader)
        return;
    if (!m_pending->isDone()) {
        LogTraceData partial;
        m_loader->partialResults(m_pending, partial);
        // The loader hands out the snapshot it holds at every call: only one that differs is a change.
        if (!partial.points.empty() && !samePoints(partial.points, m_current.points)) {
            m_current.points = std::move(partial.points);
            ++m_revision;
        }
        return;
    }
    LogTraceData result;
    if (!m_loader->takeResults(m_pending, result))
        return;
    m_current.points = std::move(result.points);
    m_current.sampleCount = result.sampleCount;
    m_pending.reset();
    ++m_revision;
}

bool TraceLayerData::isComplete() const
{
    return !m_pending;
}

bool TraceLayerData::isLoading()
{
    collectResults();
    return m_pending != nullptr;
}

bool TraceLayerData::reprojection(const Snapshot& previous, const RangeVariant& range, int width, double& scale,
                                  double& shift)
{
    if (previous.range.index() != range.index() || previous.pixelWidth <= 0)
        return false;
    if (sameRange(previous.range, range)) {
        scale = double(width) / previous.pixelWidth;
        shift = 0;
        return true;
    }
    const double spanR = axisSpan(range);
    const double spanP = axisSpan(previous.range);
    if (!(spanR != 0) || !std::isfinite(spanR) || !std::isfinite(spanP))
        return false;
    scale = spanP / spanR * double(width) / previous.pixelWidth;
    shift = (axisStart(previous.range) - axisStart(range)) / spanR * width;
    return std::isfinite(scale) && std::isfinite(shift);
}

bool TraceLayerData::points(const quor::String& channelName, double height, int width, std::vector<TracePoint>& out,
                            double minimum, double maximum, const RangeVariant& range)
{
    request(channelName, width, range);
    collectResults();

    out.resize(m_current.points.size() + m_previous.points.size());
    const double factor = height / (maximum - minimum);
    size_t written = 0;
    int32_t lastColumn = -1;
    for (const TracePoint& p : m_current.points) {
        out[written++] = TracePoint{p.column, mappedRow(p.value, height, factor, minimum)};
        lastColumn = std::max(lastColumn, signedColumn(p));
    }

    double scale = 0;
    double shift = 0;
    if (lastColumn < width && !m_previous.points.empty() && reprojection(m_previous, range, width, scale, shift)) {
        for (const TracePoint& p : m_previous.points) {
            const double x = signedColumn(p) * scale + shift;
            if (x >= width)
                break;
            const double column = std::trunc(x);
            if (column <= lastColumn)
                continue;
            out[written++] = TracePoint{makeColumnWord(int32_t(column), p.isSingleSample()),
                                        mappedRow(p.value, height, factor, minimum)};
        }
    }
    out.resize(written);
    return isComplete();
}

bool TraceLayerData::valueRange(double& minimum, double& maximum)
{
    collectResults();
    bool freshStart = true;
    for (const TracePoint& p : m_current.points) {
        if (!std::isnan(p.value)) {
            if (freshStart) {
                minimum = p.value;
                maximum = p.value;
                freshStart = false;
            } else {
                minimum = std::min(minimum, p.value);
                maximum = std::max(maximum, p.value);
            }
        }
        if (signedColumn(p) == -1)
            freshStart = true;
    }
    return isComplete();
}

bool TraceLayerData::alarmColumns(const quor::String& channelName, int width, std::vector<TracePoint>& out,
                                  const ChannelLimits& limits, const RangeVariant& range)
{
    request(channelName, width, range);
    collectResults();
    out.clear();

    if (!m_current.points.empty()) {
        int32_t lastAppended = -1;
        bool any = false;
        for (const TracePoint& p : m_current.points) {
            const int32_t column = signedColumn(p);
            if (any && column <= lastAppended)
                continue;
            if (limits.check(p.value) == 0)
                continue;
            out.push_back(TracePoint{p.column, 0.0});
            lastAppended = column;
            any = true;
        }
        return true;
    }

    double scale = 0;
    double shift = 0;
    if (width < 0 || m_previous.points.empty() || !reprojection(m_previous, range, width, scale, shift))
        return false;
    int32_t lastAppended = -1;
    int32_t lastAlarmSource = INT32_MIN;
    for (const TracePoint& p : m_previous.points) {
        const int32_t source = signedColumn(p);
        const int32_t column = int32_t(std::trunc(source * scale + shift));
        if (column <= lastAppended || limits.check(p.value) == 0)
            continue;
        // Neighbouring source columns in alarm cover every column between them once stretched.
        if (lastAlarmSource != INT32_MIN && source == lastAlarmSource + 1) {
            for (int32_t c = lastAppended + 1; c < column; ++c)
                out.push_back(TracePoint{makeColumnWord(c, false), 0.0});
        }
        out.push_back(TracePoint{makeColumnWord(column, false), 0.0});
        lastAppended = column;
        lastAlarmSource = source;
    }
    return false;
}

} // namespace zel
