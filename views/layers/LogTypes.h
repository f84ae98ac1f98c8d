// Value types shared by the layers, the log file model, the ranges and the views: time and distance ranges, the
// global cursor, the plot mode and a layer's user offset. Times are signed 64-bit nanoseconds, distances metres.
#pragma once

#include <cstdint>
#include <variant>

namespace zel {

// {start, end} of times (nanoseconds) or distances (metres).
template <class T> struct TRange {
    T start{};
    T end{};

    friend bool operator==(const TRange& a, const TRange& b) = default;
};
using TimeRange = TRange<int64_t>;
using DistanceRange = TRange<double>;

// The axis the views plot against.
using PlotMode = int32_t;
inline constexpr PlotMode kPlotTime = 0;
inline constexpr PlotMode kPlotDistance = 1;

// A layer's user offset: a time shift and a distance shift.
struct LayerOffset {
    int64_t time = 0;
    double distance = 0;

    friend bool operator==(const LayerOffset& a, const LayerOffset& b) = default;
};

// Bits of LogCursor::valid and RangeCorrelated::valid.
inline constexpr uint32_t kTimeValid = 1u;
inline constexpr uint32_t kDistanceValid = 2u;

// The global cursor: where it stands in the main layer's time and in distance from the main layer's alignment.
struct LogCursor {
    // True when the position was last given as a time.
    bool timeBased = true;
    uint32_t valid = 0;
    int64_t time = 0;
    double distance = 0;
};

// A range on the view axis, in time or in distance.
using RangeVariant = std::variant<TimeRange, DistanceRange>;

// Both forms of one range, with the bits saying which are set.
struct RangeCorrelated {
    uint32_t valid = 0;
    TimeRange time;
    DistanceRange distance;

    // A time range sets the time form, a distance range the distance form. Null throws std::domain_error.
    void add(const RangeVariant* range);
};

} // namespace zel
