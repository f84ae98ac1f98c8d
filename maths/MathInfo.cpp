#include "maths/MathInfo.h"

#include "maths/MathFunction.h"

namespace zel {

// Out of line, like the copy and the destructor, so that users of the header need not see the function model.
MathInfo::MathInfo() = default;

MathInfo::MathInfo(const MathInfo& other)
    : quor::RCObject(), constants(other.constants), functions(other.functions), units(other.units)
{
}

MathInfo& MathInfo::operator=(const MathInfo& other)
{
    if (this != &other) {
        constants = other.constants;
        functions = other.functions;
        units = other.units;
    }
    return *this;
}

MathInfo::~MathInfo() = default;

} // namespace zel
