#include "maths/MathProgramResolver.h"

#include <algorithm>
#include <vector>

#include "maths/MathConstant.h"
#include "maths/MathFunction.h"
#include "maths/MathInfo.h"
#include "units/units/UnitConversion.h"
#include "units/units/UnitID.h"
#include "units/units/UnitsModel.h"

namespace zel {

namespace {

quor::String resolverText(std::string_view text)
{
    return quor::String::fromMultiByte(65001, text.data(), text.size());
}

// True when an enabled function of the list has the name (with whatever argument count).
template <class List> bool hasEnabledFunction(const List& functions, std::string_view name)
{
    const quor::String wanted = resolverText(name);
    for (const MathFunctionPtr& function : functions) {
        if (function && function->enabled && function->name == wanted)
            return true;
    }
    return false;
}

} // namespace

MathInfoResolver::MathInfoResolver(quor::RCPtr<MathInfo> info) : m_info(std::move(info))
{
}

MathInfoResolver::~MathInfoResolver() = default;

MathResolver::Function MathInfoResolver::resolveFunction(std::string_view name, int32_t argumentCount)
{
    Function result;
    MathFunctionPtr function;
    if (m_info && m_info->functions) {
        function = findMathFunction(*m_info->functions, name, argumentCount);
        result.nameKnown = function || hasEnabledFunction(m_info->functions->items(), name);
    } else {
        function = findMathFunction(name, argumentCount);
        result.nameKnown = function || hasEnabledFunction(builtinMathFunctions(), name);
    }
    result.found = static_cast<bool>(function);
    result.handle = reinterpret_cast<uint64_t>(function.get());
    return result;
}

bool MathInfoResolver::resolveConstant(std::string_view name, MathOp& kind, uint64_t& bits)
{
    const quor::String wanted = resolverText(name);
    const MathConstant* constant = m_info ? findConstant(m_info->constants, wanted) : findConstant(wanted);
    if (!constant || !isConstantKind(mathOpFromCode(constant->kind)))
        return false;
    kind = mathOpFromCode(constant->kind);
    bits = constant->bits();
    return true;
}

bool MathInfoResolver::findUnit(std::string_view unit)
{
    if (!m_info || !m_info->units)
        return false;
    return m_info->units->findUnit(quor::units::UnitID(resolverText(unit))) != nullptr;
}

void MathInfoResolver::unitConversion(std::string_view from, std::string_view to, double& gain, double& offset)
{
    gain = 1.0;
    offset = 0.0;
    if (!m_info || !m_info->units)
        return;
    const quor::units::UnitsModel& units = *m_info->units;
    const quor::units::UnitID source(resolverText(from));
    const quor::units::UnitID target(resolverText(to));
    // Unit texts of scripts seldom name their quantity: convert in the first quantity that holds both units.
    std::vector<quor::String> sourceQuantities;
    std::vector<quor::String> targetQuantities;
    units.quantitiesOf(source, sourceQuantities);
    units.quantitiesOf(target, targetQuantities);
    for (const quor::String& quantity : sourceQuantities) {
        if (std::find(targetQuantities.begin(), targetQuantities.end(), quantity) == targetQuantities.end())
            continue;
        quor::units::UnitConversion conversion{1.0, 0.0};
        if (units.getConversionInQuantity(quantity, source, target, conversion)) {
            gain = conversion.gain;
            offset = conversion.offset;
        }
        return;
    }
}

} // namespace zel
