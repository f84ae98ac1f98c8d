// One plotted point of a trace and the points of one plot: what the plotting workers produce and the lane draws.
#pragma once

#include <cstdint>
#include <vector>

namespace zel {

// A pixel column and a value in engineering units; NaN marks a gap. Bit 31 of the column marks a column that holds
// exactly one sample time, inside the column.
struct TracePoint {
    static constexpr uint32_t kSingleSampleFlag = 0x80000000u;
    static constexpr uint32_t kColumnMask = 0x7fffffffu;

    uint32_t column = 0;
    double value = 0;

    uint32_t columnIndex() const { return column & kColumnMask; }
    bool isSingleSample() const { return (column & kSingleSampleFlag) != 0; }
};

// The points of one plot and the number of samples the plot read for them (1 for a constant channel, 0 when the
// plot came from peak data or is empty).
struct LogTraceData {
    std::vector<TracePoint> points;
    uint64_t sampleCount = 0;

    void clear()
    {
        points.clear();
        sampleCount = 0;
    }
};

} // namespace zel
