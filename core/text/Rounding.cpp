#include "core/text/Rounding.h"

#include <cmath>
#include <locale>

namespace quor {

double roundToDecimals(double x, int n)
{
    const double scale = std::pow(10.0, n);
    const double v = scale * x;
    // Adding 0 turns a negative zero into +0.
    if (v < 0)
        return (std::ceil(v - 0.5) + 0.0) / scale;
    return std::floor(v + 0.5) / scale;
}

double roundHalfAwayFromZero(double x)
{
    if (x < 0)
        return std::ceil(x - 0.5) + 0.0;
    return std::floor(x + 0.5);
}

int fractionDigits(double x)
{
    constexpr double tolerance = 1e-7;
    if (x == 0)
        return 0;
    double d = std::fabs(x - roundHalfAwayFromZero(x));
    if (!(d > tolerance))
        return 0;
    int digits = 0;
    // Each step moves one decimal in front of the point. The remainder is measured against the nearest integer:
    // 0.15 * 100 may come out as 14.999999999999998, which needs no further digit.
    do {
        d *= 10;
        ++digits;
    } while (std::fabs(d - std::round(d)) > tolerance && digits < 15);
    return digits;
}

String fixedTrimmed(double x, int decimals)
{
    String text = toString(x, 'f', decimals);
    // The separator of the locale toString's stream writes with.
    const wchar_t point = std::use_facet<std::numpunct<wchar_t>>(std::locale()).decimal_point();
    if (text.find(point) == String::npos)
        return text;
    size_t end = text.length();
    while (end > 0 && text[end - 1] == L'0')
        --end;
    while (end > 0 && text[end - 1] == point)
        --end;
    text.Truncate(end);
    return text;
}

} // namespace quor
