#include "views/logview/Axis.h"

#include <algorithm>
#include <stdexcept>

namespace zel {

AxisValue operator+(const AxisValue& a, const AxisValue& b)
{
    if (a.isTime())
        return AxisValue::fromTime(a.time() + b.time());
    return AxisValue::fromDistance(a.distance() + b.distance());
}

AxisValue operator-(const AxisValue& a, const AxisValue& b)
{
    if (a.isTime())
        return AxisValue::fromTime(a.time() - b.time());
    return AxisValue::fromDistance(a.distance() - b.distance());
}

AxisValue rangeStart(const RangeVariant& range)
{
    if (const auto* t = std::get_if<TimeRange>(&range))
        return AxisValue::fromTime(t->start);
    return AxisValue::fromDistance(std::get<DistanceRange>(range).start);
}

AxisValue rangeEnd(const RangeVariant& range)
{
    if (const auto* t = std::get_if<TimeRange>(&range))
        return AxisValue::fromTime(t->end);
    return AxisValue::fromDistance(std::get<DistanceRange>(range).end);
}

bool isEmpty(const RangeVariant& range)
{
    return std::visit([](const auto& r) { return !(r.start < r.end); }, range);
}

RangeVariant makeRange(const AxisValue& a, const AxisValue& b)
{
    if (a.kind() != b.kind())
        throw std::domain_error("RangeVariant incompatible types");
    if (a.isTime())
        return TimeRange{std::min(a.time(), b.time()), std::max(a.time(), b.time())};
    return DistanceRange{std::min(a.distance(), b.distance()), std::max(a.distance(), b.distance())};
}

AxisValue lerp(const RangeVariant& range, double fraction)
{
    if (const auto* t = std::get_if<TimeRange>(&range)) {
        const double step = static_cast<double>(t->end - t->start) * fraction;
        return AxisValue::fromTime(t->start + static_cast<int64_t>(step));
    }
    const auto& d = std::get<DistanceRange>(range);
    return AxisValue::fromDistance(d.start + (d.end - d.start) * fraction);
}

double invLerp(const RangeVariant& range, const AxisValue& value)
{
    if (kindOf(range) != value.kind())
        throw std::domain_error("RangeVariant::invLerp: incompatible types");
    if (const auto* t = std::get_if<TimeRange>(&range)) {
        const int64_t span = t->end - t->start;
        if (span == 0)
            return 0.0;
        return static_cast<double>(value.time() - t->start) / static_cast<double>(span);
    }
    const auto& d = std::get<DistanceRange>(range);
    const double span = d.end - d.start;
    if (span == 0.0)
        return 0.0;
    return (value.distance() - d.start) / span;
}

bool contains(const RangeVariant& range, const AxisValue& value)
{
    if (const auto* t = std::get_if<TimeRange>(&range))
        return t->start <= value.time() && value.time() <= t->end;
    const auto& d = std::get<DistanceRange>(range);
    return d.start <= value.distance() && value.distance() <= d.end;
}

namespace {

// Both ranges as one type; a kind mismatch throws std::bad_variant_access.
template <class R> const R& axisRangeOfKind(const RangeVariant& other)
{
    return std::get<R>(other);
}

} // namespace

bool overlaps(const RangeVariant& a, const RangeVariant& b)
{
    return std::visit(
        [&b](const auto& x) {
            const auto& y = axisRangeOfKind<std::decay_t<decltype(x)>>(b);
            return !(x.end < y.start || y.end < x.start);
        },
        a);
}

RangeVariant intersection(const RangeVariant& a, const RangeVariant& b)
{
    return std::visit(
        [&b](const auto& x) -> RangeVariant {
            using R = std::decay_t<decltype(x)>;
            const R& y = axisRangeOfKind<R>(b);
            R result;
            result.start = std::max(x.start, y.start);
            result.end = std::max(result.start, std::min(x.end, y.end));
            return result;
        },
        a);
}

} // namespace zel
