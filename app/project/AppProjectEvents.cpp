// The project's reactions to the events of its log file model and its ranges, and to the signals of its channels
// model: the project's own work first, then its signal, then the dispatch to the subscribers of the log context.
#include "app/project/AppProject.h"

#include <wx/app.h>
#include <wx/window.h>

#include "app/frame/AppMainFrame.h"
#include "app/settings/UserSettings.h"
#include "views/layers/ChannelsModel.h"
#include "views/layers/Layer.h"
#include "views/layers/Layers.h"

using quor::String;

namespace {

constexpr int64_t kOneSecond = 1'000'000'000;

} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Helpers

void AppProject::emitViewChanged()
{
    viewChanged.emit();
    dispatch(zel::events::ViewChanged{});
}

void AppProject::emitChannelProperties()
{
    channelPropertiesChanged.emit();
    dispatch(zel::events::ChannelPropertiesChanged{});
}

void AppProject::repaintTopWindow(bool now)
{
    wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    if (!top)
        return;
    if (now)
        top->Update();
    else
        top->Refresh(true);
}

void AppProject::postNoLogCheck()
{
    if (g_appMainFrame)
        g_appMainFrame->scheduleNoLogCheck();
}

void AppProject::refreshChannels()
{
    m_channelsModel->rebuild();
    emitChannelProperties();
    emitViewChanged();
}

// ---------------------------------------------------------------------------------------------------------------
// Channels model and maths information

void AppProject::onChannelsRefreshed()
{
    mathInfoChanged.emit();
}

void AppProject::onChannelPropertiesChanged()
{
    emitChannelProperties();
}

void AppProject::onAlarmsChanged()
{
    channelPropertiesChanged.emit();
    dispatch(zel::events::AlarmsChanged{});
}

void AppProject::onUnitsChanged()
{
    emitViewChanged();
}

void AppProject::onChannelRenamed(const zel::ChannelName& oldName, const zel::ChannelName& newName)
{
    channelRenamed.emit(oldName.name, newName.name);
    dispatch(zel::events::ChannelRenamed{&oldName.name, &newName.name});
}

void AppProject::onLogFileModelMathsChanged()
{
    refreshChannels();
    mathInfoChanged.emit();
}

// ---------------------------------------------------------------------------------------------------------------
// Log files

void AppProject::handle(const zel::events::LogLoaded& event)
{
    const quor::GuardedPtr<zel::LogFile> log(event.logFile);
    const zel::LogFilePtr counted(event.logFile);
    updateStatus();
    m_projectModel->onLogLoaded(event);
    logLoaded.emit(event.success, event.message, counted);
    dispatch(event);
    if (event.success)
        m_ranges->restartSelections();
    postNoLogCheck();
    // The log last opened by the user shows whole once loaded, whether or not the load succeeded.
    if (zel::LogFile* loaded = log.get();
        loaded && !m_fullViewLogPath.empty() && loaded->filePath() == m_fullViewLogPath) {
        zel::TimeRange whole{0, kOneSecond};
        if (isFullyLoaded(*loaded))
            whole.end = zel::logLapTimeRange(loaded, -1).end;
        setViewTime(whole);
    }
}

void AppProject::handle(const zel::events::LogClosed& event)
{
    m_projectModel->onLogClosed(event.logFile);
    logClosed.emit(event.logFile);
    dispatch(event);
    updateStatus();
    postNoLogCheck();
}

void AppProject::handle(const zel::events::DistanceScaleChanged& event)
{
    m_channelsModel->updateUnits();
    distanceScaleChanged.emit(event.logFile);
    dispatch(event);
}

void AppProject::handle(const zel::events::CursorChanged& event)
{
    // An empty selection follows the cursor as a point; a selection of some length stays.
    if (event.cursor) {
        const zel::RangeVariant selection = m_ranges->selectionRange(plotMode());
        const bool empty = std::visit([](const auto& range) { return !(range.start < range.end); }, selection);
        if (empty)
            m_ranges->setSelectionPoint(event.cursor->valid, event.cursor->time, event.cursor->distance);
    }
    dispatch(event);
    if (event.cursor)
        cursorChanged.emit(*event.cursor, event.userMove);
}

void AppProject::handle(const zel::events::CursorData& event)
{
    repaintTopWindow(false);
    cursorData.emit(event.logFile);
    dispatch(event);
}

void AppProject::handle(const zel::events::CursorDataAll& event)
{
    cursorDataAll.emit();
    dispatch(event);
}

void AppProject::handle(const zel::events::LapDataChanged& event)
{
    lapDataChanged.emit(event.logFile);
    dispatch(event);
}

void AppProject::handle(const zel::events::ChannelChanged& event)
{
    dispatch(event);
}

void AppProject::handle(const zel::events::ChannelsChanged& event)
{
    refreshChannels();
    channelsChanged.emit(event.logFile);
    dispatch(event);
}

void AppProject::handle(const zel::events::PeakDataChanged& event)
{
    peakDataChanged.emit(event.channel);
    dispatch(event);
}

void AppProject::handle(const zel::events::BaseUnitsChanged& event)
{
    m_channelsModel->updateUnits();
    emitChannelProperties();
    emitViewChanged();
    dispatch(event);
}

void AppProject::handle(const zel::events::LimitsChanged& event)
{
    m_channelsModel->recomputeAllRanges();
    limitsChanged.emit();
    dispatch(event);
}

void AppProject::handle(const zel::events::OffsetsChanged& event)
{
    m_ranges->restartSelections();
    offsetsChanged.emit(event.logFile);
    dispatch(event);
}

void AppProject::handle(const zel::events::MarkersChanged& event)
{
    markersChanged.emit(event.logFile);
    dispatch(event);
}

void AppProject::handle(const zel::events::LogFileRenamed& event)
{
    m_projectModel->refreshLogItems();
    if (g_appMainFrame)
        g_appMainFrame->updateLogFileMenus();
    setModified();
    logFileRenamed.emit(event.logFile);
    dispatch(event);
}

void AppProject::handle(const zel::events::TrackChanged& event)
{
    trackChanged.emit();
    dispatch(event);
    setModified();
}

void AppProject::handle(const zel::events::GpsLapBeaconsChanged& event)
{
    gpsLapBeaconsChanged.emit();
    dispatch(event);
    setModified();
}

// ---------------------------------------------------------------------------------------------------------------
// Layers and plot mode

void AppProject::handle(const zel::events::LayersChanged& event)
{
    if (event.mainLayerChanged && layers().mainLayer() && UserSettings::instance().autoZoomToMainLayer)
        setViewTime(mainLayerTimeRange());
    viewChanged.emit();
    // The tree's lap rows show which laps are layers.
    m_projectModel->notifyChanged();
    dispatch(event);
    dispatch(zel::events::ViewChanged{});
}

void AppProject::handle(const zel::events::LayerConfigChanged& event)
{
    layerConfigChanged.emit();
    dispatch(event);
    emitChannelProperties();
    setModified();
}

void AppProject::handle(const zel::events::PlotModeChanged& event)
{
    setModified();
    plotModeChanged.emit(event.mode);
    dispatch(event);
}

void AppProject::handle(const zel::events::ChannelSelected& event)
{
    channelSelected.emit(event.channelName ? *event.channelName : String());
    dispatch(event);
}

// ---------------------------------------------------------------------------------------------------------------
// Ranges

void AppProject::handle(const zel::events::SelectionTime& event)
{
    if (event.range)
        selectionTimeChanged.emit(*event.range);
    dispatch(event);
    repaintTopWindow(true);
}

void AppProject::handle(const zel::events::SelectionDistance& event)
{
    if (event.range)
        selectionDistanceChanged.emit(*event.range);
    dispatch(event);
    repaintTopWindow(true);
}

void AppProject::handle(const zel::events::SelectionCorrelated& event)
{
    if (event.range) {
        selectionTimeChanged.emit(event.range->time);
        selectionDistanceChanged.emit(event.range->distance);
    }
    dispatch(event);
}

void AppProject::handle(const zel::events::ViewTime& event)
{
    if (event.range)
        viewTimeChanged.emit(*event.range);
    dispatch(event);
    repaintTopWindow(true);
}

void AppProject::handle(const zel::events::ViewDistance& event)
{
    if (event.range)
        viewDistanceChanged.emit(*event.range);
    dispatch(event);
    repaintTopWindow(true);
}

void AppProject::handle(const zel::events::ViewCorrelated& event)
{
    if (event.range) {
        viewTimeChanged.emit(event.range->time);
        viewDistanceChanged.emit(event.range->distance);
    }
    dispatch(event);
}

void AppProject::handle(const zel::events::LayerSelectionCorrelatedAll& event)
{
    layerSelectionCorrelatedAll.emit();
    dispatch(event);
}
