// One loaded log, or one lap of it, placed in the workspace; it observes its log without owning it and keeps its
// lap range and its alignment to the main layer.
#pragma once

#include <cstdint>
#include <memory>

#include "core/objects/GuardedPtr.h"
#include "core/objects/RefCountedGuardedObject.h"
#include "core/objects/Signal.h"
#include "core/text/String.h"
#include "core/value/Uuid.h"
#include "logdata/source/LayerAlignment.h"
#include "views/layers/LogTypes.h"

namespace zel {

class LogFile;

// [start, end] of a lap of the log (lap -1: [0, duration]); [0, 0] for a lap outside the lap list, a log without
// lap data or no log.
TimeRange logLapTimeRange(LogFile* log, int32_t lap);
// Number of laps of the log; 0 without lap data or without a log.
int32_t logLapCount(LogFile* log);

class Layer : public quor::RefCountedGuardedObject {
public:
    // The log is observed, never owned; lap -1 shows the whole log.
    Layer(LogFile* logFile, int32_t lap);
    // Copies every field; the copy notifies the same destroyed observers (the signal object is shared). A copy is
    // another layer: it gets an identifier of its own.
    Layer(const Layer& other);
    Layer& operator=(const Layer& other);
    ~Layer() override;

    // Null once the log file object is destroyed.
    LogFile* logFile() const { return m_logFile.get(); }
    int32_t lap() const { return m_lap; }
    // "All", "???", "Out", "In" or "Lap n" (see the lap naming rule in Layer.cpp).
    quor::String lapName() const;

    // The cached lap range; [0, 0] until known.
    const TimeRange& lapRange() const { return m_lapRange; }
    // Takes the lap range from the log while it lives; otherwise keeps the last one.
    void refreshLapRange();

    // Refreshes the lap range, then takes the main layer's lap start (zero when main is this layer).
    void alignTo(const Layer& main);
    int64_t mainLapStart() const { return m_mainLapStart; }
    int64_t lapStartToMain() const { return m_lapStartToMain; }
    // {start of the lap as listed in the log (0 for the whole log or no log), user offset}.
    LayerAlignment alignment() const;

    const LayerOffset& offset() const { return m_offset; }
    // Stores a different offset and lets the live log raise OffsetsChanged; equal values do nothing.
    void setOffset(const LayerOffset& offset);

    // Called with the layer's address when it is destroyed.
    quor::Signal<Layer*>& destroyed() { return *m_destroyed; }

    // Position in the current layer set at the last refresh (0 = main layer).
    int32_t setIndex() const { return m_setIndex; }
    void setSetIndex(int32_t index) { m_setIndex = index; }

    bool isShown() const { return m_shown; }
    // Notifies nobody; the owner rebuilds the layer list.
    void setShown(bool shown) { m_shown = shown; }

    // Identifies the layer to the maths of the global layer.
    const quor::Uuid& id() const { return m_id; }

    // Same live log (two dead logs count as the same), same lap, same offset time and distance.
    bool operator==(const Layer& other) const;

private:
    quor::GuardedPtr<LogFile> m_logFile;
    TimeRange m_lapRange;
    int32_t m_lap = -1;
    int64_t m_mainLapStart = 0;
    int64_t m_lapStartToMain = 0;
    bool m_shown = true;
    LayerOffset m_offset;
    std::shared_ptr<quor::Signal<Layer*>> m_destroyed;
    int32_t m_setIndex = 0;
    quor::Uuid m_id;
};

using LayerPtr = quor::RefCountedGuardedPtr<Layer>;

} // namespace zel
