// A user lookup table of the maths language: one breakpoint axis per argument and a value at every site of the
// grid, read back by multilinear interpolation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/objects/RCObject.h"
#include "core/text/String.h"

namespace zel {

class MathLookupTable : public quor::RCObject {
public:
    // One axis: its breakpoints, the first and last of them and whether they step up or down somewhere.
    struct Axis {
        std::vector<double> breakpoints;
        double first = 0.0;
        double last = 0.0;
        bool increasing = false;
        bool decreasing = false;

        // (first, last) when increasing, else (last, first); (0, 0) without breakpoints.
        double rangeLow() const;
        double rangeHigh() const;
    };

    MathLookupTable() = default;
    MathLookupTable(const MathLookupTable& other);
    // Copies the axes, the values, the minimum and the maximum (nothing when the source is this table).
    MathLookupTable& operator=(const MathLookupTable& other);

    std::vector<Axis> axes;
    std::vector<double> values;
    double minimum = 0.0;
    double maximum = 0.0;

    size_t axisCount() const { return axes.size(); }
    // The product of the axis sizes; 1 without axes.
    size_t elementCount() const;
    // The position of a site in the values: the X index runs fastest; 0 for no indexes.
    size_t flatIndex(const std::vector<size_t>& indexes) const;

    // Sets the number of axes; the values are not touched.
    void setAxisCount(size_t count);
    // Resizes an axis's breakpoints (new ones 0.0), then the values to the new element count (new values 0.0,
    // existing values keep their positions in the vector). Out-of-range axes are ignored.
    void resizeAxis(size_t axis, size_t count);
    // Sets one breakpoint and refreshes its axis; false when out of range.
    bool setBreakpoint(size_t axis, size_t index, double value);
    // Sets the value at a flat index; false when out of range.
    bool setValue(size_t index, double value);
    // The minimum and maximum of the values; both 0 without values.
    void update();
    // Clears the axis's flags, then sets increasing on a step up and decreasing on a step down between neighbours;
    // first and last from the breakpoints.
    static void updateAxis(Axis& axis);

    // The argument list of the table's function: "(x,y,z,w,a4,...)", one name per axis.
    quor::String argumentList() const;

    // The interpolated value at the arguments (one per axis): linear along each axis between the bracketing
    // breakpoints, clamped to the axis ends outside them, constant along an axis of one breakpoint. Without axes the
    // single value (NaN when there is none); NaN for a NaN argument, too few arguments or missing values.
    double evaluate(const double* arguments, size_t count) const;
};

} // namespace zel
