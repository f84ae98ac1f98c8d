#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace zel {

// Finds the number of decimal places (0 to 8) that a stream of values needs, by testing the fraction of each new
// value against ever smaller powers of ten. Gives up (-1) on values too small to tell apart.
class DecimalsDetector {
public:
    void feed(double value)
    {
        if (m_divisor < 2 || std::isnan(value) || value == m_last)
            return;
        m_last = value;
        if (!std::isfinite(value))
            return; // no fraction to test
        const double x = std::fabs(value);
        if (x > 1e-12 && x < 1e-8) {
            m_divisor = 0;
            return;
        }
        const int64_t fraction = static_cast<int64_t>((x - std::floor(x)) * 1e8);
        while (fraction % m_divisor != 0) {
            ++m_count;
            m_divisor /= 10;
            if (m_divisor <= 1)
                break;
        }
    }

    // The decimal places found so far, -1 when the detector gave up.
    int32_t decimals() const { return m_divisor < 2 ? -1 : m_count; }

private:
    int32_t m_count = 0;
    double m_last = std::numeric_limits<double>::quiet_NaN();
    int64_t m_divisor = 100000000;
};

} // namespace zel
