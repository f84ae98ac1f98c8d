#include "maths/MathLookupTable.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace zel {

namespace {

constexpr double kTableNaN = std::numeric_limits<double>::quiet_NaN();

// Where x lies along an axis: the lower breakpoint of its segment and the fraction towards the next one.
struct TableAxisPosition {
    size_t index = 0;
    double fraction = 0.0;
};

TableAxisPosition locateOnAxis(const std::vector<double>& points, double x)
{
    const size_t n = points.size();
    if (n < 2)
        return {};
    // The first segment, walking from the first breakpoint, whose ends bracket x: this works for increasing and
    // decreasing axes alike.
    for (size_t k = 0; k + 1 < n; ++k) {
        const double a = points[k];
        const double b = points[k + 1];
        if ((a <= x && x <= b) || (b <= x && x <= a))
            return {k, a == b ? 0.0 : (x - a) / (b - a)};
    }
    // Outside: clamped to the end on x's side of the axis.
    const double first = points.front();
    const double last = points.back();
    const bool beforeFirst = (last >= first) ? x < first : x > first;
    return beforeFirst ? TableAxisPosition{0, 0.0} : TableAxisPosition{n - 2, 1.0};
}

} // namespace

double MathLookupTable::Axis::rangeLow() const
{
    if (breakpoints.empty())
        return 0.0;
    return increasing ? first : last;
}

double MathLookupTable::Axis::rangeHigh() const
{
    if (breakpoints.empty())
        return 0.0;
    return increasing ? last : first;
}

MathLookupTable::MathLookupTable(const MathLookupTable& other)
    : quor::RCObject(), axes(other.axes), values(other.values), minimum(other.minimum), maximum(other.maximum)
{
}

MathLookupTable& MathLookupTable::operator=(const MathLookupTable& other)
{
    if (this != &other) {
        axes = other.axes;
        values = other.values;
        minimum = other.minimum;
        maximum = other.maximum;
    }
    return *this;
}

size_t MathLookupTable::elementCount() const
{
    size_t count = 1;
    for (const Axis& axis : axes)
        count *= axis.breakpoints.size();
    return count;
}

size_t MathLookupTable::flatIndex(const std::vector<size_t>& indexes) const
{
    size_t index = 0;
    size_t stride = 1;
    for (size_t i = 0; i < indexes.size() && i < axes.size(); ++i) {
        index += indexes[i] * stride;
        stride *= axes[i].breakpoints.size();
    }
    return index;
}

void MathLookupTable::setAxisCount(size_t count)
{
    if (count > axes.capacity())
        axes.reserve(std::max(count, axes.capacity() * 2));
    axes.resize(count);
}

void MathLookupTable::resizeAxis(size_t axis, size_t count)
{
    if (axis >= axes.size())
        return;
    axes[axis].breakpoints.resize(count, 0.0);
    updateAxis(axes[axis]);
    values.resize(elementCount(), 0.0);
}

bool MathLookupTable::setBreakpoint(size_t axis, size_t index, double value)
{
    if (axis >= axes.size() || index >= axes[axis].breakpoints.size())
        return false;
    axes[axis].breakpoints[index] = value;
    updateAxis(axes[axis]);
    return true;
}

bool MathLookupTable::setValue(size_t index, double value)
{
    if (index >= values.size())
        return false;
    values[index] = value;
    return true;
}

void MathLookupTable::update()
{
    if (values.empty()) {
        minimum = maximum = 0.0;
        return;
    }
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    minimum = *low;
    maximum = *high;
}

void MathLookupTable::updateAxis(Axis& axis)
{
    axis.increasing = false;
    axis.decreasing = false;
    const std::vector<double>& points = axis.breakpoints;
    for (size_t k = 1; k < points.size() && !(axis.increasing && axis.decreasing); ++k) {
        if (points[k] > points[k - 1])
            axis.increasing = true;
        else if (points[k] < points[k - 1])
            axis.decreasing = true;
    }
    axis.first = points.empty() ? 0.0 : points.front();
    axis.last = points.empty() ? 0.0 : points.back();
}

quor::String MathLookupTable::argumentList() const
{
    static const char* const kNames[] = {"x", "y", "z", "w"};
    std::string text = "(";
    for (size_t i = 0; i < axes.size(); ++i) {
        if (i > 0)
            text += ',';
        text += i < 4 ? std::string(kNames[i]) : "a" + std::to_string(i);
    }
    text += ')';
    return quor::String(text);
}

double MathLookupTable::evaluate(const double* arguments, size_t count) const
{
    if (axes.empty())
        return values.empty() ? kTableNaN : values.front();
    if (count < axes.size())
        return kTableNaN;

    // Per axis its segment and fraction; only the axes with a fraction strictly between 0 and 1 mix two sites, so
    // the corners visited are bounded by the number of values, whatever the number of axes.
    std::vector<TableAxisPosition> positions(axes.size());
    std::vector<size_t> strides(axes.size());
    std::vector<size_t> mixing;
    size_t stride = 1;
    size_t base = 0;
    for (size_t i = 0; i < axes.size(); ++i) {
        const std::vector<double>& points = axes[i].breakpoints;
        if (points.empty() || std::isnan(arguments[i]))
            return kTableNaN;
        TableAxisPosition position = locateOnAxis(points, arguments[i]);
        if (position.fraction >= 1.0) {
            // The upper site alone.
            position.index += 1;
            position.fraction = 0.0;
        }
        positions[i] = position;
        strides[i] = stride;
        base += position.index * stride;
        if (position.fraction > 0.0)
            mixing.push_back(i);
        stride *= points.size();
    }
    if (mixing.size() >= 63)
        return kTableNaN;

    double sum = 0.0;
    const uint64_t corners = uint64_t(1) << mixing.size();
    for (uint64_t corner = 0; corner < corners; ++corner) {
        double weight = 1.0;
        size_t index = base;
        for (size_t m = 0; m < mixing.size(); ++m) {
            const size_t axis = mixing[m];
            if (corner & (uint64_t(1) << m)) {
                weight *= positions[axis].fraction;
                index += strides[axis];
            } else {
                weight *= 1.0 - positions[axis].fraction;
            }
        }
        if (index >= values.size())
            return kTableNaN;
        sum += weight * values[index];
    }
    return sum;
}

} // namespace zel
