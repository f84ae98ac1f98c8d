// The view range and the selections of a log context. Each is given in time or in distance and converted into
// the other form through a layer's log on that log's loading thread; the results arrive on the GUI thread.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/objects/GuardedObject.h"
#include "core/threads/EventHandlerList.h"
#include "logdata/source/LogDataFuture.h"
#include "views/layers/LogContextEvents.h"
#include "views/layers/LogTypes.h"

namespace zel {

class LogFileModel;
class RangesImpl;

class Ranges {
public:
    // One stored range: both forms, the form last given, the conversion in progress and the layer converting it.
    struct Range {
        RangeCorrelated correlated;
        RangeVariant value = TimeRange{};
        LogDataFuturePtr conversion;
        uint64_t layerIndex = 0;

        // The given form for that mode when it is that form, else the correlated part. Modes other than time and
        // distance throw std::domain_error.
        RangeVariant get(PlotMode mode) const;
    };

    explicit Ranges(LogFileModel* model);
    ~Ranges();
    Ranges(const Ranges&) = delete;
    Ranges& operator=(const Ranges&) = delete;

    RangeVariant viewRange(PlotMode mode) const;
    RangeVariant selectionRange(PlotMode mode) const;
    TimeRange viewTime() const;
    DistanceRange viewDistance() const;
    const RangeCorrelated& viewCorrelated() const;
    DistanceRange selectionDistance() const;
    // The selection of that layer index in time; {0, 0} out of range.
    TimeRange selectionTime(size_t index) const;
    const RangeCorrelated* selectionCorrelated(size_t index) const;
    size_t selectionCount() const;
    // True while a conversion of the view or of a selection is under way.
    bool isConverting() const;

    void setViewRange(const RangeVariant& range);
    void setSelection(const RangeVariant& range);
    void setSelectionCorrelated(const RangeCorrelated& range);
    // The range from the position to itself; bits 0 and 1 of valid say which forms are set.
    void setSelectionPoint(uint32_t valid, int64_t time, double distance);
    // Converts the selections again (the layer offsets changed).
    void restartSelections();

    void addEventHandler(quor::GuardedObject* handler);
    void removeEventHandler(quor::GuardedObject* handler);

    RangesImpl& impl() { return *m_impl; }

private:
    std::unique_ptr<RangesImpl> m_impl;
};

} // namespace zel
