#include "maths/MathConstant.h"

#include <bit>

namespace zel {

double MathConstant::realValue() const
{
    switch (kind) {
    case 25:
        return static_cast<double>(static_cast<int64_t>(value));
    case 26:
        return static_cast<double>(value);
    default:
        return std::bit_cast<double>(value);
    }
}

MathConstant makeIntegerConstant(const quor::String& name, int64_t value)
{
    return MathConstant{name, 25, static_cast<uint64_t>(value), quor::String()};
}

MathConstant makeUnsignedConstant(const quor::String& name, uint64_t value)
{
    return MathConstant{name, 26, value, quor::String()};
}

MathConstant makeRealConstant(const quor::String& name, double value)
{
    return MathConstant{name, 27, std::bit_cast<uint64_t>(value), quor::String()};
}

const std::vector<MathConstant>& builtinMathConstants()
{
    static const std::vector<MathConstant> kConstants = {
        makeRealConstant(quor::String("PI"), 3.141592653589793),
        makeRealConstant(quor::String("PHI"), 1.618033988749895),
        makeRealConstant(quor::String("E"), 2.718281828459045),
        makeIntegerConstant(quor::String("true"), 1),
        makeIntegerConstant(quor::String("false"), 0),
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
    return findConstant(builtinMathConstants(), name);
}

quor::String constantText(const MathConstant& constant)
{
    switch (constant.kind) {
    case 25:
        return quor::numberToString(static_cast<long long>(constant.integerValue()), 10);
    case 26:
        return quor::numberToString(static_cast<unsigned long long>(constant.unsignedValue()), 10);
    case 27:
        return quor::toString(constant.realValue());
    default:
        return constant.text;
    }
}

void appendBuiltinConstants(std::vector<MathConstant>& constants)
{
    const std::vector<MathConstant>& builtins = builtinMathConstants();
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
