// The events a log file delivers to its subscribers (quor::EventHandlerList) on the GUI thread. Each carries the
// log file; the channel events carry the channel.
#pragma once

#include "core/text/String.h"

namespace zel {

class LogFile;
class LogChannel;

namespace events {

struct LogLoaded {
    LogFile* logFile = nullptr;
    bool success = false;
    quor::String message;
};

struct DistanceScaleChanged {
    LogFile* logFile = nullptr;
};

struct CursorData {
    LogFile* logFile = nullptr;
};

struct LapDataChanged {
    LogFile* logFile = nullptr;
};

struct ChannelChanged {
    LogFile* logFile = nullptr;
    LogChannel* channel = nullptr;
};

struct PeakDataChanged {
    LogFile* logFile = nullptr;
    LogChannel* channel = nullptr;
};

struct BaseUnitsChanged {
    LogFile* logFile = nullptr;
};

struct ChannelsChanged {
    LogFile* logFile = nullptr;
};

struct LimitsChanged {
    LogFile* logFile = nullptr;
};

struct OffsetsChanged {
    LogFile* logFile = nullptr;
};

struct MarkersChanged {
    LogFile* logFile = nullptr;
};

struct LogFileRenamed {
    LogFile* logFile = nullptr;
    quor::String oldPath;
};

} // namespace events
} // namespace zel
