#include "views/layers/LogContext.h"

#include <algorithm>

#include "views/layers/Layer.h"
#include "views/layers/Layers.h"

namespace zel {

namespace {

ProjectContextResolver& projectContextResolver()
{
    static ProjectContextResolver s_resolver;
    return s_resolver;
}

} // namespace

void setProjectContextResolver(ProjectContextResolver resolver)
{
    projectContextResolver() = std::move(resolver);
}

LogContext* projectLogContext(AppProject* project)
{
    const ProjectContextResolver& resolver = projectContextResolver();
    return project && resolver ? resolver(project) : nullptr;
}

LogFilePtr LogContext::findLogFile(const quor::String& name)
{
    LogFileModel* model = logFileModel();
    return model ? model->findLogFile(name) : LogFilePtr();
}

quor::String LogContext::logFileDisplayName(const quor::String& path)
{
    LogFileModel* model = logFileModel();
    return model ? model->logFileDisplayName(path) : path;
}

size_t LogContext::logFileCount()
{
    LogFileModel* model = logFileModel();
    return model ? model->logFileCount() : 0;
}

LogFilePtr LogContext::logFileAt(size_t index)
{
    LogFileModel* model = logFileModel();
    return model ? model->logFileAt(index) : LogFilePtr();
}

bool LogContext::canEditChannel(const quor::String& /*channelName*/)
{
    return false;
}

void LogContext::editMathChannel(const quor::String& /*channelName*/, wxWindow* /*parent*/)
{
}

RangeVariant LogContext::viewRange(PlotMode mode)
{
    return ranges()->viewRange(mode);
}

RangeVariant LogContext::selectionRange(PlotMode mode)
{
    return ranges()->selectionRange(mode);
}

TimeRange LogContext::layerRange(size_t position)
{
    const RangeCorrelated* selection = ranges()->selectionCorrelated(position);
    return selection ? selection->time : TimeRange{};
}

void LogContext::setViewRange(const RangeVariant& range)
{
    ranges()->setViewRange(range);
}

void LogContext::setSelection(const RangeVariant& range)
{
    ranges()->setSelection(range);
}

void LogContext::setSelectionTime(const TimeRange& range)
{
    ranges()->setSelection(range);
}

TimeRange LogContext::viewCorrelatedTime()
{
    return ranges()->viewCorrelated().time;
}

DistanceRange LogContext::viewCorrelatedDistance()
{
    return ranges()->viewCorrelated().distance;
}

DistanceRange LogContext::selectionCorrelatedDistance()
{
    const RangeCorrelated* selection = ranges()->selectionCorrelated(0);
    return selection ? selection->distance : DistanceRange{};
}

Layers& LogContext::layers()
{
    return logFileModel()->layers();
}

LayerAlignment LogContext::mainLayerAlignment()
{
    Layer* main = layers().mainLayer();
    return main ? main->alignment() : LayerAlignment();
}

TimeRange LogContext::mainLayerLapRange()
{
    Layer* main = layers().mainLayer();
    return main ? main->lapRange() : TimeRange{};
}

Layer* LogContext::offsetLayer()
{
    return layers().offsetLayer();
}

void LogContext::setOffsetLayer(Layer* layer)
{
    layers().setOffsetLayer(layer);
}

LogFile* LogContext::mainLogFile()
{
    return mainLayerLogFile(layers());
}

TimeRange LogContext::mainLogTimeRange()
{
    return {0, logFileModel()->mainLogDuration()};
}

const LogCursor& LogContext::cursor()
{
    return logFileModel()->globalCursor();
}

const CursorData& LogContext::cursorData()
{
    return logFileModel()->globalCursorData();
}

bool LogContext::setCursor(const LogCursor& cursor, bool userMove, bool force)
{
    return logFileModel()->setCursor(cursor, userMove, force);
}

PlotMode LogContext::plotMode()
{
    return logFileModel()->plotMode();
}

void LogContext::setPlotMode(PlotMode mode)
{
    logFileModel()->setPlotMode(mode);
}

DistanceRange LogContext::mainDistanceRange()
{
    return logFileModel()->distanceRange();
}

double LogContext::distanceAtTime(int64_t time)
{
    return logFileModel()->distanceAtTime(time);
}

double LogContext::timeToDistance(int64_t time)
{
    LogFileModel* model = logFileModel();
    return model->timeToDistance(time, model->mainLayerAlignment());
}

int64_t LogContext::distanceToTime(double distance)
{
    LogFileModel* model = logFileModel();
    return model->distanceToTime(distance, model->mainLayerAlignment());
}

LogChannelPtr LogContext::findChannel(const quor::String& name)
{
    return logFileModel()->findChannel(name);
}

std::shared_ptr<quor::units::UnitsModel> LogContext::unitSystem()
{
    return logFileModel()->unitSystem();
}

void LogContext::selectChannel(const quor::String& channelName)
{
    logFileModel()->selectChannel(channelName);
}

TrackPtr LogContext::track()
{
    return logFileModel()->track();
}

void LogContext::setTrack(const Track& track)
{
    logFileModel()->setTrack(track);
}

} // namespace zel
