#include "core/value/VariantCompare.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <locale.h>

#include "core/text/NumberText.h"

namespace quor {

namespace {

// At most the first 63 bytes of the token, zero-terminated.
struct TokenCopy {
    explicit TokenCopy(StringView<char> token)
    {
        const size_t count = std::min<size_t>(token.size(), sizeof text - 1);
        if (count)
            std::memcpy(text, token.data(), count);
        text[count] = '\0';
    }
    char text[64];
};

locale_t classicLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return locale;
}

int orderOf(const Variant& a, const Variant& b)
{
    if (a < b)
        return -1;
    return b < a ? 1 : 0;
}

} // namespace

ComparisonException::ComparisonException() : Exception(translate(L"Invalid types for comparison"))
{
}

int compareByteVectors(const ByteVector& a, const ByteVector& b)
{
    const size_t common = std::min(a.size(), b.size());
    const int c = common ? std::memcmp(a.data(), b.data(), common) : 0;
    if (c != 0)
        return c < 0 ? -1 : 1;
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

int compareVariantMaps(const VariantMap& a, const VariantMap& b)
{
    auto i = a.begin();
    auto j = b.begin();
    const size_t common = std::min(a.size(), b.size());
    bool allEqual = true;
    for (size_t n = 0; n < common; ++n, ++i, ++j) {
        const int keys = i->first.compare(j->first);
        if (keys < 0)
            return -1;
        if (keys > 0)
            return 1;
        const int values = orderOf(i->second, j->second);
        if (values < 0)
            return -1;
        if (values > 0)
            return 1;
        allEqual = allEqual && i->second.equals(j->second);
    }
    if (a.size() < b.size())
        return -1;
    return a.size() == b.size() && allEqual ? 0 : 1;
}

int compareVariantLists(const VariantList& a, const VariantList& b)
{
    const size_t common = std::min(a.size(), b.size());
    bool allEqual = true;
    for (size_t i = 0; i < common; ++i) {
        const int c = orderOf(a[i], b[i]);
        if (c != 0)
            return c;
        allEqual = allEqual && a[i].equals(b[i]);
    }
    if (a.size() < b.size())
        return -1;
    return a.size() == b.size() && allEqual ? 0 : 1;
}

String escapeVariantText(const String& text)
{
    static const wchar_t digits[] = L"0123456789ABCDEF";
    std::wstring out;
    out.reserve(text.length() + 8);
    auto escapeUnit = [&](uint32_t c) {
        if (c == L'"' || c == L'\\') {
            out.push_back(L'\\');
            out.push_back(static_cast<wchar_t>(c));
        } else if (c < 32 || c > 127) {
            out.push_back(L'\\');
            if (c == 9) {
                out.push_back(L't');
            } else if (c == 10) {
                out.push_back(L'n');
            } else if (c == 13) {
                out.push_back(L'r');
            } else {
                out.push_back(L'x');
                for (int shift = 12; shift >= 0; shift -= 4)
                    out.push_back(digits[(c >> shift) & 0x0F]);
            }
        } else {
            out.push_back(static_cast<wchar_t>(c));
        }
    };
    const wchar_t* p = text.wc_str();
    const wchar_t* end = p + text.length();
    for (; p < end; ++p) {
        const uint32_t c = static_cast<uint32_t>(*p);
        if (c > 0xFFFF && c <= 0x10FFFF) {
            // Code points beyond the basic plane are escaped as their two UTF-16 units.
            const uint32_t v = c - 0x10000;
            escapeUnit(0xD800 + (v >> 10));
            escapeUnit(0xDC00 + (v & 0x3FF));
        } else {
            escapeUnit(c & 0xFFFF);
        }
    }
    return String(out);
}

int64_t toInt64(StringView<char> token, bool* ok)
{
    const TokenCopy copy(token);
    const int base = copy.text[0] == '0' && copy.text[1] == 'x' ? 16 : 10;
    char* end = nullptr;
    const long long value = std::strtoll(copy.text, &end, base);
    if (ok)
        *ok = end != copy.text;
    return value;
}

double toDouble(StringView<char> token, bool* ok)
{
    const TokenCopy copy(token);
    char* end = nullptr;
    // The C locale's decimal point whatever the process locale is.
    const locale_t locale = classicLocale();
    const double value = locale ? strtod_l(copy.text, &end, locale) : std::strtod(copy.text, &end);
    if (ok)
        *ok = end != copy.text;
    return value;
}

float toFloat(const Variant& value, bool* ok)
{
    switch (value.type()) {
    case Variant::Type::String:
    case Variant::Type::StdString:
    case Variant::Type::Bytes:
        // A byte vector's text form is its bytes up to the first zero byte; digits read the same in every 8-bit
        // code page.
        return stringToFloat(value.toString(), ok);
    default:
        return static_cast<float>(value.toDouble(ok));
    }
}

} // namespace quor
