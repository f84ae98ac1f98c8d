#include "core/xml/XmlNames.h"

#include <climits>
#include <string>

namespace quor {

namespace {

wchar_t upperAscii(wchar_t c)
{
    return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - L'a' + L'A') : c;
}

} // namespace

void collapseSpaces(String& text)
{
    const size_t first = text.find(L"  ");
    if (first == String::npos)
        return;
    std::wstring out(text.wx_str(), first + 1);
    out.reserve(text.length());
    bool lastSpace = true;
    const wchar_t* p = text.wx_str() + first + 1;
    const wchar_t* end = text.wx_str() + text.length();
    for (; p < end; ++p) {
        if (*p == L' ') {
            if (lastSpace)
                continue;
            lastSpace = true;
        } else {
            lastSpace = false;
        }
        out.push_back(*p);
    }
    text = out;
}

void removeAllNoCase(String& text, String& piece)
{
    for (size_t i = 0; i < piece.length(); ++i)
        piece[i] = upperAscii(piece[i]);
    if (piece.empty())
        return;
    std::wstring upper(text.wx_str(), text.length());
    for (wchar_t& c : upper)
        c = upperAscii(c);
    const std::wstring wanted(piece.wx_str(), piece.length());
    std::wstring original(text.wx_str(), text.length());
    // The search goes on at the removal point, so text that closes up behind a removal is searched again.
    size_t from = 0;
    for (;;) {
        const size_t at = upper.find(wanted, from);
        if (at == std::wstring::npos)
            break;
        upper.erase(at, wanted.length());
        original.erase(at, wanted.length());
        from = at;
    }
    text = original;
}

bool splitNumberSuffix(String& text, int& number)
{
    size_t digits = text.length();
    while (digits > 0 && text[digits - 1] >= L'0' && text[digits - 1] <= L'9')
        --digits;
    if (digits == text.length() || digits == 0)
        return false;
    long long value = 0;
    for (size_t i = digits; i < text.length(); ++i) {
        value = value * 10 + (text[i] - L'0');
        if (value > INT_MAX)
            value = INT_MAX; // saturate instead of overflowing on very long digit runs
    }
    number = static_cast<int>(value);
    text.Truncate(digits);
    return true;
}

void appendNumber(String& out, const String& base, int number)
{
    out = base;
    if (number >= 0 && number < 10)
        out += L'0';
    out += toString(number);
}

} // namespace quor
