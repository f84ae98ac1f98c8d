#include "core/text/NumberText.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <string>
#include <type_traits>

#include "core/text/TextHelpers.h"

namespace quor {

namespace {

bool isAsciiDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

// The white space a narrow C++ input stream skips in the classic locale.
bool isStreamBlank(wchar_t c)
{
    return c == L' ' || (c >= L'\t' && c <= L'\r');
}

// The value of an ASCII digit or letter (a/A = 10 ... z/Z = 35); anything else gives 99.
int digitValue(wchar_t c)
{
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'a' && c <= L'z')
        return c - L'a' + 10;
    if (c >= L'A' && c <= L'Z')
        return c - L'A' + 10;
    return 99;
}

template <class T> const char* typeName()
{
    if constexpr (std::is_same_v<T, uint32_t>)
        return "unsigned int";
    else if constexpr (std::is_same_v<T, int32_t>)
        return "int";
    else if constexpr (std::is_same_v<T, uint64_t>)
        return "unsigned __int64";
    else if constexpr (std::is_same_v<T, int64_t>)
        return "__int64";
    else if constexpr (std::is_same_v<T, float>)
        return "float";
    else
        return "double";
}

[[noreturn]] void throwConversion(const String& text, const char* type)
{
    throw BadStringConversion(translate(L"Converting: \"%1\" to type: %2").arg(text).arg(type).str());
}

[[noreturn]] void throwUnknownBase(const String& text, int base)
{
    throw BadStringConversion(translate(L"Unknown base (%1) for conversion of \"%2\"").arg(base).arg(text).str());
}

enum class ReadResult { Ok, NoDigits, OutOfRange };

// Moves p past leading blanks and one sign, as a stream's number extraction does; answers whether the sign was '-'.
bool skipBlanksAndSign(const wchar_t*& p, const wchar_t* end)
{
    while (p < end && isStreamBlank(*p))
        ++p;
    if (p < end && (*p == L'+' || *p == L'-'))
        return *p++ == L'-';
    return false;
}

// One integer in base 8, 10 or 16, read the way a C++ input stream reads it in the classic locale. On OutOfRange
// out holds the nearest limit of T; on NoDigits it holds 0.
template <class T> ReadResult readStreamInteger(const String& text, int base, T& out)
{
    out = 0;
    const wchar_t* p = text.wc_str();
    const wchar_t* end = p + text.length();
    const bool negative = skipBlanksAndSign(p, end);
    // A "0x" in base 16 is a prefix; it must then be followed by a digit.
    if (base == 16 && end - p >= 2 && p[0] == L'0' && (p[1] == L'x' || p[1] == L'X'))
        p += 2;

    using U = std::make_unsigned_t<T>;
    // The largest magnitude that may be read: for unsigned types the type's maximum (a minus sign then wraps the
    // value, as the stream does), for signed types one more on the negative side.
    const U limit = std::is_signed_v<T> ? static_cast<U>(std::numeric_limits<T>::max()) + (negative ? 1u : 0u)
                                        : std::numeric_limits<U>::max();
    U value = 0;
    bool any = false;
    bool overflow = false;
    for (; p < end; ++p) {
        const int digit = digitValue(*p);
        if (digit >= base)
            break;
        any = true;
        if (overflow || value > (limit - static_cast<U>(digit)) / static_cast<U>(base))
            overflow = true;
        else
            value = value * static_cast<U>(base) + static_cast<U>(digit);
    }
    if (!any)
        return ReadResult::NoDigits;
    if (overflow) {
        if constexpr (std::is_signed_v<T>)
            out = negative ? std::numeric_limits<T>::min() : std::numeric_limits<T>::max();
        else
            out = std::numeric_limits<T>::max();
        return ReadResult::OutOfRange;
    }
    out = static_cast<T>(negative ? static_cast<U>(U(0) - value) : value);
    return ReadResult::Ok;
}

// Binary digits, most significant first: at most the type's value bits are examined, white space ends the digits.
template <class T> bool readBinary(const String& digits, T& out)
{
    using U = std::make_unsigned_t<T>;
    const size_t count = std::min(digits.length(), static_cast<size_t>(std::numeric_limits<T>::digits));
    U value = 0;
    for (size_t i = 0; i < count; ++i) {
        const wchar_t c = digits[i];
        if (isWhiteSpace(c))
            break;
        if (c != L'0' && c != L'1') {
            out = 0;
            return false;
        }
        value = static_cast<U>((value << 1) | (c == L'1' ? 1u : 0u));
    }
    out = static_cast<T>(value);
    return true;
}

template <class T> T readInteger(const String& text, bool* ok, int base)
{
    if (text.empty())
        return 0;
    String stripped;
    const String* digits = &text;
    if (base == -1) {
        stripped = stripNumberPrefix(text, base);
        digits = &stripped;
    }

    T value = 0;
    bool read = false;
    if (base == 2) {
        read = readBinary(*digits, value);
    } else if (base == 8 || base == 10 || base == 16) {
        read = readStreamInteger(*digits, base, value) == ReadResult::Ok;
    } else {
        if (!ok)
            throwUnknownBase(*digits, base);
        *ok = false;
        return 0;
    }
    if (!read && !ok)
        throwConversion(*digits, typeName<T>());
    if (ok)
        *ok = read;
    return value;
}

// Case-insensitive comparison with an ASCII word (only A to Z are folded).
bool equalsAsciiNoCase(const String& text, const char* word)
{
    size_t i = 0;
    for (; word[i]; ++i) {
        if (i >= text.length())
            return false;
        wchar_t c = text[i];
        if (c >= L'A' && c <= L'Z')
            c = static_cast<wchar_t>(c - L'A' + L'a');
        if (c != static_cast<wchar_t>(word[i]))
            return false;
    }
    return i == text.length();
}

// 1 for positive infinity, -1 for negative infinity, 2 for a NaN, -2 for a NaN with the sign bit, 0 otherwise.
int specialKind(const String& text)
{
    if (text.empty() || text.length() > 9)
        return 0;
    if (equalsAsciiNoCase(text, "nan") || equalsAsciiNoCase(text, "nan(ind)"))
        return 2;
    if (equalsAsciiNoCase(text, "-nan") || equalsAsciiNoCase(text, "-nan(ind)"))
        return -2;
    if (equalsAsciiNoCase(text, "inf") || equalsAsciiNoCase(text, "+inf"))
        return 1;
    if (equalsAsciiNoCase(text, "-inf"))
        return -1;
    return 0;
}

template <class R> bool parseSpecial(const String& text, R& value)
{
    switch (specialKind(text)) {
    case 2:
        value = std::numeric_limits<R>::quiet_NaN();
        return true;
    case -2:
        value = -std::numeric_limits<R>::quiet_NaN();
        return true;
    case 1:
        value = std::numeric_limits<R>::infinity();
        return true;
    case -1:
        value = -std::numeric_limits<R>::infinity();
        return true;
    default:
        return false;
    }
}

// The decimal real at the start of the text, read as a C++ stream reads it: leading blanks, an optional sign,
// digits with an optional point (at least one digit), an exponent only when digits follow it. Trailing text is
// ignored. A magnitude beyond the type fails with the nearest finite limit; one below its smallest value gives 0.
template <class R> ReadResult readStreamReal(const String& text, R& out)
{
    out = 0;
    const wchar_t* p = text.wc_str();
    const wchar_t* end = p + text.length();
    const bool negative = skipBlanksAndSign(p, end);
    // Copy the token's ASCII characters; the decimal exponent of its leading digit decides over- or underflow.
    std::string token;
    long long leadExponent = 0;
    bool seenNonZero = false;
    size_t mantissaDigits = 0;
    bool afterPoint = false;
    for (; p < end; ++p) {
        if (isAsciiDigit(*p)) {
            ++mantissaDigits;
            if (!seenNonZero) {
                if (*p != L'0') {
                    seenNonZero = true;
                    if (afterPoint)
                        --leadExponent;
                } else if (afterPoint) {
                    --leadExponent;
                }
            } else if (!afterPoint) {
                ++leadExponent;
            }
        } else if (*p == L'.' && !afterPoint) {
            afterPoint = true;
        } else {
            break;
        }
        token.push_back(static_cast<char>(*p));
    }
    if (mantissaDigits == 0)
        return ReadResult::NoDigits;
    if (p < end && (*p == L'e' || *p == L'E')) {
        const wchar_t* q = p + 1;
        bool negativeExponent = false;
        if (q < end && (*q == L'+' || *q == L'-')) {
            negativeExponent = *q == L'-';
            ++q;
        }
        if (q < end && isAsciiDigit(*q)) {
            token.push_back('e');
            if (negativeExponent)
                token.push_back('-');
            long long exponent = 0;
            for (; q < end && isAsciiDigit(*q); ++q) {
                token.push_back(static_cast<char>(*q));
                if (exponent < 1000000)
                    exponent = exponent * 10 + (*q - L'0');
            }
            leadExponent += negativeExponent ? -exponent : exponent;
        }
    }

    R value = 0;
    const auto result = std::from_chars(token.data(), token.data() + token.size(), value, std::chars_format::general);
    if (result.ec == std::errc()) {
        out = negative ? -value : value;
        return ReadResult::Ok;
    }
    if (result.ec != std::errc::result_out_of_range)
        return ReadResult::NoDigits;
    if (seenNonZero && leadExponent >= 0) {
        out = negative ? std::numeric_limits<R>::lowest() : std::numeric_limits<R>::max();
        return ReadResult::OutOfRange;
    }
    out = negative ? -R(0) : R(0);
    return ReadResult::Ok;
}

template <class R> R readReal(const String& text, bool* ok)
{
    if (text.empty())
        return 0;
    R value = 0;
    bool read = readStreamReal(text, value) == ReadResult::Ok;
    if (!read && parseSpecial(text, value))
        read = true;
    if (!read && !ok)
        throwConversion(text, typeName<R>());
    if (ok)
        *ok = read;
    return value;
}

} // namespace

String stripNumberPrefix(const String& text, int& base)
{
    const size_t length = text.length();
    auto at = [&](size_t i) { return static_cast<wchar_t>(text[i]); };
    auto isBit = [](wchar_t c) { return c == L'0' || c == L'1'; };

    if (length >= 2 && (at(0) == L'b' || at(0) == L'B') && isBit(at(1))) {
        base = 2;
        return text.mid(1);
    }
    if (length >= 3 && at(0) == L'0' && (at(1) == L'b' || at(1) == L'B') && isBit(at(2))) {
        base = 2;
        return text.mid(2);
    }
    if (length >= 1 && at(0) == L'$') {
        base = 16;
        return text.mid(1);
    }
    if (length >= 2 && at(0) == L'0' && (at(1) == L'x' || at(1) == L'X')) {
        base = 16;
        return text.mid(2);
    }
    if (length >= 1 && at(length - 1) == L'h') {
        base = 16;
        return text.mid(0, length - 1);
    }
    if (length >= 1 && (isAsciiDigit(at(0)) || at(0) == L'-')) {
        base = 10;
        return text;
    }
    base = 0;
    return String();
}

int numberBase(const String& text)
{
    int base = 0;
    stripNumberPrefix(text, base);
    return base;
}

uint32_t stringToUInt(const String& text, bool* ok, int base)
{
    return readInteger<uint32_t>(text, ok, base);
}
int32_t stringToInt(const String& text, bool* ok, int base)
{
    return readInteger<int32_t>(text, ok, base);
}
uint64_t stringToUInt64(const String& text, bool* ok, int base)
{
    return readInteger<uint64_t>(text, ok, base);
}
int64_t stringToInt64(const String& text, bool* ok, int base)
{
    return readInteger<int64_t>(text, ok, base);
}

bool stringToBool(const String& text, bool* ok)
{
    String word = text.trimmed();
    for (size_t i = 0; i < word.length(); ++i) {
        const wchar_t c = word[i];
        if (c >= L'A' && c <= L'Z')
            word[i] = static_cast<wchar_t>(c - L'A' + L'a');
    }
    bool result = false;
    bool read = true;
    if (word == L"true" || word == L"t" || word == L"yes" || word == L"y") {
        result = true;
    } else if (word == L"false" || word == L"f" || word == L"no" || word == L"n") {
        result = false;
    } else {
        // The caller's text as a decimal integer, as stringToInt reads it.
        int32_t value = 0;
        read = readStreamInteger(text, 10, value) == ReadResult::Ok;
        result = read && value != 0;
    }
    if (!read && !ok)
        throwConversion(text, "bool");
    if (ok)
        *ok = read;
    return result;
}

double stringToDouble(const String& text, bool* ok)
{
    return readReal<double>(text, ok);
}

float stringToFloat(const String& text, bool* ok)
{
    return readReal<float>(text, ok);
}

bool parseSpecialDouble(const String& text, double& value)
{
    return parseSpecial(text, value);
}

bool parseSpecialFloat(const String& text, float& value)
{
    return parseSpecial(text, value);
}

// ---- the String members that read numbers ----

int32_t String::toInt(bool* ok, int base) const
{
    return readInteger<int32_t>(*this, ok, base);
}
uint32_t String::toUInt(bool* ok, int base) const
{
    return readInteger<uint32_t>(*this, ok, base);
}
int64_t String::toInt64(bool* ok, int base) const
{
    return readInteger<int64_t>(*this, ok, base);
}
uint64_t String::toUInt64(bool* ok, int base) const
{
    return readInteger<uint64_t>(*this, ok, base);
}
float String::toFloat(bool* ok) const
{
    return readReal<float>(*this, ok);
}

} // namespace quor
