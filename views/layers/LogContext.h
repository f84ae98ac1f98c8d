// The interface through which every view reaches its data: logs, layers, cursor, ranges, channels and track. The
// project implements it; the one-line accessors below read one object through one virtual accessor.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>

#include "core/objects/GuardedObject.h"
#include "core/objects/RCPtr.h"
#include "core/text/String.h"
#include "logdata/source/CursorData.h"
#include "logdata/source/LayerAlignment.h"
#include "views/layers/LogFileModel.h"
#include "views/layers/LogTypes.h"
#include "views/layers/Ranges.h"

class AppProject;
class wxWindow;

namespace quor::units {
class UnitsModel;
class UnitID;
} // namespace quor::units

namespace zel {

class ChannelsModel;
class Layer;
class Palette;
class Track;
struct SnapSettings;

class LogContext : public LogFileSource {
public:
    ~LogContext() override = default;

    // ---- the log file source: the defaults forward to the log file model ----
    LogFilePtr findLogFile(const quor::String& name) override;
    quor::String logFileDisplayName(const quor::String& path) override;
    size_t logFileCount() override;
    LogFilePtr logFileAt(size_t index) override;
    LogFilePtr lookupLogFile(const quor::String& name) { return findLogFile(name); }

    // ---- what the project provides ----
    virtual void addEventHandler(quor::GuardedObject* handler) = 0;
    virtual void removeEventHandler(quor::GuardedObject* handler) = 0;
    virtual Ranges* ranges() = 0;
    virtual LogFileModel* logFileModel() = 0;
    virtual ChannelsModel* channelsModel() = 0;
    virtual Palette* palette() = 0;
    virtual SnapSettings* snapSettings() = 0;
    virtual void editPalette() = 0;
    virtual void setModified() = 0;
    // Whether the context offers editing of that channel; false here.
    virtual bool canEditChannel(const quor::String& channelName);
    virtual void editMathChannel(const quor::String& channelName, wxWindow* parent);

    // ---- ranges ----
    RangeVariant viewRange(PlotMode mode);
    RangeVariant selectionRange(PlotMode mode);
    // The selection converted into that layer position's time; [0, 0] without a selection for it.
    TimeRange layerRange(size_t position);
    void setViewRange(const RangeVariant& range);
    void setSelection(const RangeVariant& range);
    void setSelectionTime(const TimeRange& range);
    TimeRange viewCorrelatedTime();
    DistanceRange viewCorrelatedDistance();
    DistanceRange selectionCorrelatedDistance();

    // ---- layers ----
    Layers& layers();
    LayerAlignment mainLayerAlignment();
    TimeRange mainLayerLapRange();
    Layer* offsetLayer();
    void setOffsetLayer(Layer* layer);
    LogFile* mainLogFile();
    TimeRange mainLogTimeRange();

    // ---- cursor, plot mode, distance ----
    const LogCursor& cursor();
    const CursorData& cursorData();
    // force hands the cursor to the logs even when it did not move.
    bool setCursor(const LogCursor& cursor, bool userMove = true, bool force = false);
    PlotMode plotMode();
    void setPlotMode(PlotMode mode);
    DistanceRange mainDistanceRange();
    double distanceAtTime(int64_t time);
    double timeToDistance(int64_t time);
    int64_t distanceToTime(double distance);

    // ---- channels and track ----
    LogChannelPtr findChannel(const quor::String& name);
    // The name with " [units]" when the channels model knows units for it; the bare name otherwise.
    quor::String channelDisplayName(const quor::String& name);
    // [min, max] of the channel's view range in the channels model, the smaller first; {0, 0} without a model.
    std::pair<double, double> channelValueRange(const quor::String& name);
    // Chooses the base units of the channel's name for the channel's native units (the channels model's
    // setUserBaseUnits); nothing without a channels model.
    void setChannelBaseUnits(LogChannel* channel, const quor::units::UnitID& unit);
    // The unit system of the log file model.
    std::shared_ptr<quor::units::UnitsModel> unitSystem();
    void selectChannel(const quor::String& channelName);
    TrackPtr track();
    void setTrack(const Track& track);
};

// The log context of the project a view is bound to: views know the project by name only, so the application
// installs the lookup once at start-up. Null without a project or before the lookup is installed.
using ProjectContextResolver = std::function<LogContext*(AppProject*)>;
void setProjectContextResolver(ProjectContextResolver resolver);
LogContext* projectLogContext(AppProject* project);

} // namespace zel
