#include "core/text/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cwctype>
#include <limits>
#include <string>
#include <type_traits>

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
    else
        return "__int64";
}

[[noreturn]] void throwConversion(const String& text, const char* type)
{
    throw BadStringConversion(translate(L"Converting: \"%1\" to type: %2").arg(text).arg(type).str());
}

[[noreturn]] void throwUnknownBase(const String& text, int base)
{
    throw BadStringConversion(translate(L"Unknown base (%1) for conversion of \"%2\"").arg(base).arg(text).str());
}

// One integer in base 8, 10 or 16, read the way a C++ input stream reads it. False when nothing could be read or
// the value does not fit in T.
template <class T> bool readStreamInteger(const String& text, int base, T& out)
{
    const wchar_t* p = text.wc_str();
    const wchar_t* end = p + text.length();
    while (p < end && isStreamBlank(*p))
        ++p;
    bool negative = false;
    if (p < end && (*p == L'+' || *p == L'-')) {
        negative = *p == L'-';
        ++p;
    }
    if (base == 16 && end - p >= 3 && p[0] == L'0' && (p[1] == L'x' || p[1] == L'X') && digitValue(p[2]) < 16)
        p += 2;

    using U = std::make_unsigned_t<T>;
    // The largest magnitude that may be read: for unsigned types the type's maximum (a minus sign then wraps the
    // value, as the stream does), for signed types one more on the negative side.
    const U limit = std::is_signed_v<T> ? static_cast<U>(std::numeric_limits<T>::max()) + (negative ? 1u : 0u)
                                        : std::numeric_limits<U>::max();
    U value = 0;
    bool any = false;
    for (; p < end; ++p) {
        const int digit = digitValue(*p);
        if (digit >= base)
            break;
        any = true;
        if (value > (limit - static_cast<U>(digit)) / static_cast<U>(base))
            return false;
        value = value * static_cast<U>(base) + static_cast<U>(digit);
    }
    if (!any)
        return false;
    out = static_cast<T>(negative ? static_cast<U>(U(0) - value) : value);
    return true;
}

template <class T> T readInteger(const String& original, bool* ok, int base)
{
    if (original.empty())
        return 0;
    String digits;
    const String* text = &original;
    if (base == -1) {
        digits = stripNumberPrefix(original, base);
        if (base == 0) {
            if (!ok)
                throwUnknownBase(original, base);
            *ok = false;
            return 0;
        }
        if (digits.empty())
            return 0;
        text = &digits;
    }

    if (base == 2) {
        using U = std::make_unsigned_t<T>;
        const size_t width = sizeof(T) * 8;
        const size_t count = std::min(text->length(), width);
        U value = 0;
        for (size_t i = 0; i < count; ++i) {
            const wchar_t c = (*text)[i];
            if (std::iswspace(static_cast<wint_t>(c)))
                break;
            if (c == L'1')
                value |= U(1) << (count - 1 - i);
            else if (c != L'0' && !ok)
                throwConversion(original, typeName<T>());
        }
        if (ok)
            *ok = true;
        return static_cast<T>(value);
    }

    if (base != 8 && base != 10 && base != 16) {
        if (!ok)
            throwUnknownBase(original, base);
        *ok = false;
        return 0;
    }

    T value = 0;
    if (!readStreamInteger(*text, base, value)) {
        if (!ok)
            throwConversion(original, typeName<T>());
        *ok = false;
        return 0;
    }
    if (ok)
        *ok = true;
    return value;
}

bool equalsNoCase(const String& text, const wchar_t* word)
{
    return text.CmpNoCase(word) == 0;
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
    word.MakeLower();
    bool result = false;
    bool read = true;
    if (word == L"true" || word == L"t" || word == L"yes" || word == L"y")
        result = true;
    else if (word == L"false" || word == L"f" || word == L"no" || word == L"n")
        result = false;
    else {
        int32_t value = 0;
        read = readStreamInteger(word, 10, value);
        result = value != 0;
    }
    if (!read) {
        if (!ok)
            throwConversion(text, "bool");
        *ok = false;
        return false;
    }
    if (ok)
        *ok = true;
    return result;
}

double stringToDouble(const String& text, bool* ok)
{
    if (text.empty())
        return 0.0;

    // A decimal real as a stream reads it: blanks, an optional sign, then digits with an optional point and
    // exponent. Only ASCII characters can be part of it.
    const wchar_t* p = text.wc_str();
    const wchar_t* end = p + text.length();
    while (p < end && isStreamBlank(*p))
        ++p;
    std::string narrow;
    narrow.reserve(static_cast<size_t>(end - p));
    for (const wchar_t* q = p; q<end&& * q> 0 && *q < 128; ++q)
        narrow.push_back(static_cast<char>(*q));
    size_t start = 0;
    bool negative = false;
    if (start < narrow.size() && (narrow[start] == '+' || narrow[start] == '-')) {
        negative = narrow[start] == '-';
        ++start;
    }
    const bool startsNumber = start < narrow.size() &&
                              (isAsciiDigit(narrow[start]) ||
                               (narrow[start] == '.' && start + 1 < narrow.size() && isAsciiDigit(narrow[start + 1])));
    if (startsNumber) {
        double value = 0.0;
        const char* first = narrow.data() + start;
        const auto result = std::from_chars(first, narrow.data() + narrow.size(), value, std::chars_format::general);
        if (result.ec == std::errc() && result.ptr != first) {
            if (ok)
                *ok = true;
            return negative ? -value : value;
        }
    }

    double special = 0.0;
    bool isSpecial = true;
    if (equalsNoCase(text, L"nan") || equalsNoCase(text, L"nan(ind)"))
        special = std::numeric_limits<double>::quiet_NaN();
    else if (equalsNoCase(text, L"-nan") || equalsNoCase(text, L"-nan(ind)"))
        special = -std::numeric_limits<double>::quiet_NaN();
    else if (equalsNoCase(text, L"inf") || equalsNoCase(text, L"+inf"))
        special = std::numeric_limits<double>::infinity();
    else if (equalsNoCase(text, L"-inf"))
        special = -std::numeric_limits<double>::infinity();
    else
        isSpecial = false;
    if (!isSpecial) {
        if (!ok)
            throwConversion(text, "double");
        *ok = false;
        return 0.0;
    }
    if (ok)
        *ok = true;
    return special;
}

} // namespace quor
