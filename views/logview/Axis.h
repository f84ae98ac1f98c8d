// Positions along a log and intervals of them: an axis value is a time (signed 64-bit nanoseconds, kind 0) or a
// distance (metres, kind 1); a range (RangeVariant, views/layers/LogTypes.h) is an interval of one kind.
#pragma once

#include <cstdint>
#include <variant>

#include "views/layers/LogTypes.h"

namespace zel {

inline constexpr int kAxisTime = 0;
inline constexpr int kAxisDistance = 1;

// One position along a log; the kind numbers are the plot modes. Reading the payload of the other kind throws
// std::bad_variant_access, and so does every operation on two values of different kinds.
class AxisValue {
public:
    // Time 0.
    AxisValue() = default;
    static AxisValue fromTime(int64_t nanoseconds) { return AxisValue(Payload(std::in_place_index<0>, nanoseconds)); }
    static AxisValue fromDistance(double metres) { return AxisValue(Payload(std::in_place_index<1>, metres)); }

    int kind() const { return static_cast<int>(m_value.index()); }
    bool isTime() const { return m_value.index() == 0; }
    int64_t time() const { return std::get<0>(m_value); }
    double distance() const { return std::get<1>(m_value); }
    // The payload as a double: nanoseconds or metres.
    double toDouble() const { return isTime() ? static_cast<double>(time()) : distance(); }

    friend AxisValue operator+(const AxisValue& a, const AxisValue& b);
    friend AxisValue operator-(const AxisValue& a, const AxisValue& b);
    // Times order before distances; within a kind the payloads are compared.
    friend bool operator<(const AxisValue& a, const AxisValue& b) { return a.m_value < b.m_value; }
    friend bool operator<=(const AxisValue& a, const AxisValue& b) { return !(b < a); }
    friend bool operator==(const AxisValue& a, const AxisValue& b) = default;

private:
    using Payload = std::variant<int64_t, double>;
    explicit AxisValue(Payload value) : m_value(value) {}

    Payload m_value{std::in_place_index<0>, int64_t(0)};
};

// The range's kind: kAxisTime or kAxisDistance.
inline int kindOf(const RangeVariant& range)
{
    return static_cast<int>(range.index());
}
AxisValue rangeStart(const RangeVariant& range);
AxisValue rangeEnd(const RangeVariant& range);
// Empty when start >= end; [0, 0] in time means "no selection".
bool isEmpty(const RangeVariant& range);
// The ordered range [min(a, b), max(a, b)]. Values of two kinds throw std::domain_error.
RangeVariant makeRange(const AxisValue& a, const AxisValue& b);
// start + (end - start) × fraction; for time the product is computed in double and truncated toward zero.
AxisValue lerp(const RangeVariant& range, double fraction);
// (value - start) / (end - start) in double; 0 over a range of zero length. A value of the other kind throws
// std::domain_error.
double invLerp(const RangeVariant& range, const AxisValue& value);
// start <= value <= end.
bool contains(const RangeVariant& range, const AxisValue& value);
// Two ranges of one kind share at least one point.
bool overlaps(const RangeVariant& a, const RangeVariant& b);
// [larger start, smaller end], the end raised to the start when smaller (disjoint ranges give an empty range at the
// larger start).
RangeVariant intersection(const RangeVariant& a, const RangeVariant& b);

} // namespace zel
