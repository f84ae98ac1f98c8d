// The events of a log context: what the log files raise (logdata/source/LogFileEvents.h), what the log file model,
// the layers and the ranges raise, and what the project raises for its views. Subscribers derive from
// quor::GuardedObject and from quor::EventHandler<E> for each event E they want; lists are
// quor::EventHandlerList (core/threads/EventHandlerList.h). Pointers in events are borrowed for the call.
#pragma once

#include "core/text/String.h"
#include "core/threads/EventHandlerList.h"
#include "logdata/source/LogFileEvents.h"
#include "views/layers/LogTypes.h"

namespace zel {

class LogChannel;
class LogFile;

namespace events {

// A log file left the log file model (it is closed).
struct LogClosed {
    LogFile* logFile = nullptr;
};

// Every log file that was loading values at the cursor has reported.
struct CursorDataAll {
    bool unused = false;
};

// The layer list changed; mainLayerChanged when its first layer is another one (or is gone).
struct LayersChanged {
    bool mainLayerChanged = false;
};

// An appearance value of a layer position changed.
struct LayerConfigChanged {};

// The project's track changed or its calculation started.
struct TrackChanged {
    bool unused = false;
};

struct GpsLapBeaconsChanged {
    bool unused = false;
};

struct PlotModeChanged {
    PlotMode mode = kPlotTime;
};

// The global cursor moved; userMove is false for moves of the playback clock.
struct CursorChanged {
    const LogCursor* cursor = nullptr;
    bool userMove = true;
};

// A view selected a channel (a channel list row, a legend entry).
struct ChannelSelected {
    const quor::String* channelName = nullptr;
    LogChannel* channel = nullptr;
};

// A maths function of the project library was added, removed or renamed.
struct MathFunctionChanged {
    quor::String name;
};

struct ViewTime {
    const TimeRange* range = nullptr;
};

struct ViewDistance {
    const DistanceRange* range = nullptr;
};

struct SelectionTime {
    const TimeRange* range = nullptr;
};

struct SelectionDistance {
    const DistanceRange* range = nullptr;
};

// The first selection has both forms after a conversion (or was given both).
struct SelectionCorrelated {
    const RangeCorrelated* range = nullptr;
};

// The view range has both forms after a conversion.
struct ViewCorrelated {
    const RangeCorrelated* range = nullptr;
};

// The selection of every layer has been converted into that layer's time.
struct LayerSelectionCorrelatedAll {
    bool unused = false;
};

struct AlarmsChanged {
    bool unused = false;
};

struct ChannelRenamed {
    const quor::String* oldName = nullptr;
    const quor::String* newName = nullptr;
};

struct ChannelPropertiesChanged {
    bool unused = false;
};

struct ViewChanged {
    bool unused = false;
};

// The log context is being destroyed: unbind from it now.
struct ContextDestroyed {};

} // namespace events
} // namespace zel
