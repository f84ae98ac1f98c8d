#include "maths/MathInfo.h"

#include "maths/MathFunction.h"

namespace zel {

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
