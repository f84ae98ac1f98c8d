#include "core/text/TextHelpers.h"

#include "core/diag/Exception.h"

namespace quor {

bool isWhiteSpace(wchar_t unit)
{
    // Unicode white space (the classification the Windows runtime's iswspace gives, independent of the process
    // locale here) and the zero width space.
    switch (static_cast<uint32_t>(unit)) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x20:
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
    case 0x200B:
        return true;
    default:
        return unit >= 0x2000 && unit <= 0x200A;
    }
}

namespace {

bool isNarrowWhiteSpaceOrNul(char byte)
{
    // A byte is tested as a character sign-extended to 16 bits: bytes from 0x80 on are never white space.
    return byte == '\0' || byte == ' ' || (byte >= '\t' && byte <= '\r');
}

} // namespace

void trimLeft(String& text)
{
    const wchar_t* data = text.wc_str();
    const size_t length = text.length();
    size_t first = 0;
    while (first < length && isWhiteSpace(data[first]))
        ++first;
    if (first > 0)
        text.wxString::erase(0, first);
}

void trimRight(String& text)
{
    const wchar_t* data = text.wc_str();
    size_t end = text.length();
    while (end > 0 && (data[end - 1] == L'\0' || isWhiteSpace(data[end - 1])))
        --end;
    if (end < text.length())
        text.wxString::erase(end);
}

void trimLeft(std::string& text)
{
    size_t first = 0;
    while (first < text.size() && isNarrowWhiteSpaceOrNul(text[first]))
        ++first;
    text.erase(0, first);
}

void trimRight(std::string& text)
{
    size_t end = text.size();
    while (end > 0 && isNarrowWhiteSpaceOrNul(text[end - 1]))
        --end;
    text.erase(end);
}

std::vector<String> split(const String& text, wchar_t separator, bool keepEmpty)
{
    std::vector<String> fields;
    const wchar_t* data = text.wc_str();
    const size_t length = text.length();
    size_t fieldStart = 0;
    for (size_t i = 0; i < length; ++i) {
        if (data[i] != separator)
            continue;
        if (keepEmpty || i > fieldStart)
            fields.emplace_back(data + fieldStart, i - fieldStart);
        fieldStart = i + 1;
        if (keepEmpty && i + 1 == length) {
            fields.emplace_back();
            return fields;
        }
    }
    if (fieldStart < length)
        fields.emplace_back(data + fieldStart, length - fieldStart);
    return fields;
}

String joinWithSemicolon(const std::vector<String>& items)
{
    String result;
    size_t total = items.size();
    for (const String& item : items)
        total += item.length();
    result.reserve(total);
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            result.wxString::append(1, L';');
        result.wxString::append(items[i]);
    }
    return result;
}

bool isIntegerText(const String& text, bool allowSign)
{
    size_t i = 0;
    if (allowSign && !text.empty() && text[0] == L'-')
        i = 1;
    if (i == text.length())
        return false;
    for (; i < text.length(); ++i)
        if (text[i] < L'0' || text[i] > L'9')
            return false;
    return true;
}

void appendCodePoint(String& text, uint32_t codePoint)
{
    text.append(1, codePoint);
}

namespace detail {

void throwInvalidStringView(const void* begin, const void* end)
{
    throw InternalException(translate(L"StringView: invalid range: 0x%0...0x%1").arg(begin).arg(end).str());
}

} // namespace detail

} // namespace quor
