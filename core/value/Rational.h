#pragma once

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <utility>

namespace quor {

// An exact fraction of two signed 64-bit integers (time bases, sample-rate ratios). Multiplication never overflows
// silently: it cancels and reduces first and, as a last resort, approximates by halving terms.
class Rational {
public:
    constexpr Rational() = default;
    constexpr Rational(int64_t numerator, int64_t denominator = 1) : m_numerator(numerator), m_denominator(denominator)
    {
    }

    constexpr int64_t numerator() const { return m_numerator; }
    constexpr int64_t denominator() const { return m_denominator; }

    // Brings the fraction to a positive denominator without common factors. A zero numerator leaves the value as it
    // is. Throws std::runtime_error "gcd: x and y must be positive" for a zero denominator or a term that has no
    // magnitude (the most negative value); the value is unchanged when it throws.
    void normalise();

    // x × y, not normalised; see the rules in the definition.
    static Rational multiply(const Rational& x, const Rational& y);

    // Terms compared as stored (not as values).
    friend constexpr bool operator==(const Rational&, const Rational&) = default;

    // Euclid's greatest common divisor of two positive numbers; zero, negative or the most negative value throws
    // std::runtime_error "gcd: x and y must be positive".
    static int64_t gcd(int64_t x, int64_t y);

private:
    int64_t m_numerator = 0;
    int64_t m_denominator = 1;
};

// ---- inline definitions ----------------------------------------------------------------------------------------

namespace rational_detail {

// |v|, except that the most negative value (which has no magnitude) is returned as it is, so gcd rejects it.
inline int64_t magnitude(int64_t v)
{
    return v < 0 && v != std::numeric_limits<int64_t>::min() ? -v : v;
}

inline bool mulOverflows(int64_t a, int64_t b)
{
    int64_t r;
    return __builtin_mul_overflow(a, b, &r);
}

inline int64_t mul(int64_t a, int64_t b)
{
    return a * b;
} // only after mulOverflows said false

// Division by 2 rounding towards zero.
inline int64_t half(int64_t v)
{
    return v / 2;
}

// Halves the larger (by magnitude) of two terms when it is above 1; false when neither is.
inline bool halveLarger(int64_t& x, int64_t& y)
{
    int64_t& larger = magnitude(x) >= magnitude(y) ? x : y;
    if (magnitude(larger) <= 1)
        return false;
    larger = half(larger);
    return true;
}

} // namespace rational_detail

inline int64_t Rational::gcd(int64_t x, int64_t y)
{
    if (x <= 0 || y <= 0)
        throw std::runtime_error("gcd: x and y must be positive");
    while (y != 0) {
        int64_t t = x % y;
        x = y;
        y = t;
    }
    return x;
}

inline void Rational::normalise()
{
    using namespace rational_detail;
    if (m_numerator == 0)
        return;
    int64_t n = m_numerator;
    int64_t d = m_denominator;
    constexpr int64_t minValue = std::numeric_limits<int64_t>::min();
    // Checked before any change of sign: negating the most negative value is not representable.
    if (n == minValue || d == 0 || d == minValue)
        throw std::runtime_error("gcd: x and y must be positive");
    if (d < 0) {
        n = -n;
        d = -d;
    }
    const int64_t g = gcd(magnitude(n), d);
    m_numerator = n / g;
    m_denominator = d / g;
}

inline Rational Rational::multiply(const Rational& x, const Rational& y)
{
    using namespace rational_detail;
    int64_t a = x.m_numerator, b = x.m_denominator;
    int64_t c = y.m_numerator, d = y.m_denominator;

    // 1. A zero factor.
    if (a == 0 || c == 0)
        return Rational(0, 1);
    // 2. A factor of one.
    if (c == d)
        return x;
    if (a == b)
        return y;
    // 3. Cancellation without arithmetic.
    if (c == b)
        return Rational(a, d);
    if (a == d)
        return Rational(c, b);

    const bool numOverflow = mulOverflows(a, c);
    const bool denOverflow = mulOverflows(b, d);

    // 4. Plain product.
    if (!numOverflow && !denOverflow)
        return Rational(mul(a, c), mul(b, d));

    // 5. Only the denominator product overflows.
    if (!numOverflow) {
        int64_t n = mul(a, c);
        int64_t g = gcd(magnitude(d), magnitude(n));
        n /= g;
        d /= g;
        g = gcd(magnitude(b), magnitude(n));
        n /= g;
        b /= g;
        while (mulOverflows(b, d)) {
            if (magnitude(b) > magnitude(d))
                b = half(b);
            else
                d = half(d);
            n = half(n);
        }
        return Rational(n, mul(b, d));
    }

    // 6. Only the numerator product overflows.
    if (!denOverflow) {
        int64_t den = mul(b, d);
        int64_t g = gcd(magnitude(den), magnitude(c));
        c /= g;
        den /= g;
        g = gcd(magnitude(a), magnitude(den));
        a /= g;
        den /= g;
        while (mulOverflows(a, c)) {
            if (magnitude(a) > magnitude(c))
                a = half(a);
            else
                c = half(c);
            den = half(den);
        }
        return Rational(mul(a, c), den);
    }

    // 7. Both products overflow: cross-reduce the larger and the smaller terms, then halve until both fit.
    int64_t p = magnitude(a) >= magnitude(c) ? a : c;
    int64_t q = magnitude(a) >= magnitude(c) ? c : a;
    int64_t r = magnitude(b) >= magnitude(d) ? b : d;
    int64_t s = magnitude(b) >= magnitude(d) ? d : b;
    int64_t g = gcd(magnitude(p), magnitude(r));
    p /= g;
    r /= g;
    g = gcd(magnitude(q), magnitude(s));
    q /= g;
    s /= g;
    // Each halving of a numerator term is matched by halving the larger denominator term (and the other way
    // round), so the quotient stays close to the exact value.
    while (mulOverflows(p, q)) {
        if (magnitude(q) > magnitude(p))
            std::swap(p, q);
        p = half(p);
        if (!halveLarger(r, s))
            throw std::domain_error("Rational: Can't reduce terms");
    }
    while (mulOverflows(r, s)) {
        if (magnitude(s) > magnitude(r))
            std::swap(r, s);
        r = half(r);
        if (!halveLarger(p, q))
            throw std::domain_error("Rational: Can't reduce terms");
    }
    return Rational(mul(p, q), mul(r, s));
}

} // namespace quor
