#include "core/props/RealPropertyPolicy.h"

#include "core/text/NumberText.h"
#include "core/text/Rounding.h"

namespace quor {

String RealPropertyPolicy::formatValue(double x) const
{
    if (m_emptyIsNaN && std::isnan(x))
        return String();
    if (m_minDecimals >= 0 && fractionDigits(x) < m_minDecimals)
        return toString(x, 'f', m_minDecimals);
    if (m_decimals < 0)
        // A wide stream's default: general notation with 6 significant digits.
        return toString(x, 'g', 6);
    return fixedTrimmed(x, m_decimals);
}

bool RealPropertyPolicy::parseValue(const String& text, double& value) const
{
    if (m_emptyIsNaN && text.empty()) {
        value = std::numeric_limits<double>::quiet_NaN();
        return true;
    }
    // The empty text reads as 0 and leaves the flag set.
    bool ok = true;
    const double read = stringToDouble(text, &ok);
    if (!ok)
        return false;
    value = rounded(read);
    return true;
}

double RealPropertyPolicy::rounded(double value) const
{
    return m_decimals >= 0 ? roundToDecimals(value, m_decimals) : value;
}

} // namespace quor
