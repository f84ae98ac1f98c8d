#include "maths/MathConstant.h"

namespace zel {

double MathConstant::realValue() const
{
    switch (kind) {
    case Integer:
        return static_cast<double>(integer);
    case Unsigned:
        return static_cast<double>(unsignedValue);
    case Real:
        return real;
    default:
        return 0.0;
    }
}

MathConstant makeIntegerConstant(const quor::String& name, int64_t value)
{
    MathConstant constant;
    constant.name = name;
    constant.kind = MathConstant::Integer;
    constant.integer = value;
    return constant;
}

MathConstant makeUnsignedConstant(const quor::String& name, uint64_t value)
{
    MathConstant constant;
    constant.name = name;
    constant.kind = MathConstant::Unsigned;
    constant.unsignedValue = value;
    return constant;
}

MathConstant makeRealConstant(const quor::String& name, double value)
{
    MathConstant constant;
    constant.name = name;
    constant.kind = MathConstant::Real;
    constant.real = value;
    return constant;
}

const std::vector<MathConstant>& builtinConstants()
{
    static const std::vector<MathConstant> kConstants = {
        makeRealConstant(L"PI", 3.141592653589793), makeRealConstant(L"PHI", 1.618033988749895),
        makeRealConstant(L"E", 2.718281828459045),  makeIntegerConstant(L"true", 1),
        makeIntegerConstant(L"false", 0),
    };
    return kConstants;
}

const MathConstant* findConstant(const std::vector<MathConstant>& constants, const quor::String& name)
{
    for (const MathConstant& constant : constants)
        if (constant.name == name)
            return &constant;
    return nullptr;
}

const MathConstant* findConstant(const quor::String& name)
{
    return findConstant(builtinConstants(), name);
}

quor::String constantText(const MathConstant& constant)
{
    switch (constant.kind) {
    case MathConstant::Integer:
        return quor::numberToString(static_cast<long long>(constant.integer), 10);
    case MathConstant::Unsigned:
        return quor::numberToString(static_cast<unsigned long long>(constant.unsignedValue), 10);
    case MathConstant::Real:
        return quor::toString(constant.real, 'g', 16);
    default:
        return constant.text;
    }
}

void appendBuiltinConstants(std::vector<MathConstant>& constants)
{
    const std::vector<MathConstant>& builtins = builtinConstants();
    constants.insert(constants.end(), builtins.begin(), builtins.end());
}

quor::String joinConstantNames(const std::vector<MathConstant>& constants)
{
    quor::String names;
    for (const MathConstant& constant : constants) {
        names += constant.name;
        names += L' ';
    }
    return names;
}

} // namespace zel
