#include "logdata/channels/MathConstant.h"

namespace zel {

MathConstant makeIntegerConstant(const quor::String& name, int64_t value)
{
    MathConstant constant;
    constant.name = name;
    constant.kind = MathConstant::Integer;
    constant.integer = value;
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
    static const std::vector<MathConstant> constants{
        makeRealConstant(L"PI", 3.141592653589793), makeRealConstant(L"PHI", 1.618033988749895),
        makeRealConstant(L"E", 2.718281828459045), makeIntegerConstant(L"true", 1), makeIntegerConstant(L"false", 0)};
    return constants;
}

const MathConstant* findConstant(const quor::String& name)
{
    for (const MathConstant& constant : builtinConstants())
        if (constant.name == name)
            return &constant;
    return nullptr;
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
    case MathConstant::Text:
        break;
    }
    return constant.text;
}

void appendBuiltinConstants(std::vector<MathConstant>& list)
{
    const std::vector<MathConstant>& builtins = builtinConstants();
    list.insert(list.end(), builtins.begin(), builtins.end());
}

quor::String joinConstantNames(const std::vector<MathConstant>& list)
{
    quor::String text;
    for (const MathConstant& constant : list) {
        text += constant.name;
        text += L" ";
    }
    return text;
}

} // namespace zel
