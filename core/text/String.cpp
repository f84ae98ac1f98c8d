#include "core/text/String.h"

#include <algorithm>
#include <cwchar>
#include <iomanip>
#include <locale>
#include <sstream>
#include <stdexcept>
#include <string_view>

#define XXH_STATIC_LINKING_ONLY
#include <xxhash.h>

#include "core/text/CodePage.h"
#include "core/text/TextHelpers.h"
#include "core/threads/CriticalSection.h"

namespace quor {

namespace {

std::wstring_view unitsOf(const wxString& text)
{
    return std::wstring_view(text.wc_str(), text.length());
}

// The unit for a code point: itself up to U+10FFFF (wchar_t holds any code point), else its low 16 bits.
wchar_t unitOfCodePoint(uint32_t codePoint)
{
    return static_cast<wchar_t>(codePoint <= 0x10FFFF ? codePoint : (codePoint & 0xFFFF));
}

} // namespace

// ---- String ----

String::String(const char* text)
{
    if (text)
        wxString::operator=(toWide(text, CP_ACP));
}

String::String(const char* text, size_t count)
{
    if (text && count)
        wxString::operator=(toWide(std::string(text, count), CP_ACP));
}

String::String(const std::string& text) : wxString(toWide(text, CP_ACP))
{
}

String::String(const wchar_t* text)
{
    if (text)
        wxString::assign(text, std::wcslen(text));
}

String::String(const wchar_t* text, size_t count)
{
    if (text && count)
        wxString::assign(text, count);
}

String::String(const wchar_t* first, const wchar_t* last)
{
    if (first && last > first)
        wxString::assign(first, static_cast<size_t>(last - first));
}

String& String::operator=(const char* text)
{
    if (text)
        wxString::operator=(toWide(text, CP_ACP));
    else
        clear();
    return *this;
}

String& String::operator=(const std::string& text)
{
    wxString::operator=(toWide(text, CP_ACP));
    return *this;
}

String& String::operator=(const wchar_t* text)
{
    if (text)
        wxString::assign(text, std::wcslen(text));
    else
        clear();
    return *this;
}

String& String::operator+=(const wchar_t* text)
{
    if (text)
        wxString::append(text, std::wcslen(text));
    return *this;
}

String& String::operator+=(const char* text)
{
    detail::appendAnsi(*this, text);
    return *this;
}

String& String::pad(int width, wchar_t fill)
{
    const int64_t wanted = width < 0 ? -static_cast<int64_t>(width) : width;
    const int64_t length = static_cast<int64_t>(this->length());
    if (wanted == length)
        return *this;
    if (length > wanted) {
        wxString::erase(static_cast<size_t>(wanted));
        return *this;
    }
    const size_t missing = static_cast<size_t>(wanted - length);
    if (width < 0)
        wxString::append(missing, wxUniChar(fill));
    else
        wxString::insert(0, missing, wxUniChar(fill));
    return *this;
}

String String::fixedWidth(const String& text, int width, wchar_t fill)
{
    String copy(text);
    copy.pad(width, fill);
    return copy;
}

String String::trimmed() const
{
    String copy(*this);
    trimLeft(copy);
    trimRight(copy);
    return copy;
}

String& String::replaceAll(const String& from, const String& to)
{
    const std::wstring_view source = unitsOf(*this);
    const std::wstring_view pattern = unitsOf(from);
    if (pattern.empty())
        return *this;
    size_t found = source.find(pattern);
    if (found == std::wstring_view::npos)
        return *this;
    std::wstring result;
    result.reserve(source.size());
    size_t cursor = 0;
    while (found != std::wstring_view::npos) {
        result.append(source.substr(cursor, found - cursor));
        result.append(unitsOf(to));
        cursor = found + pattern.size();
        found = source.find(pattern, cursor);
    }
    result.append(source.substr(cursor));
    wxString::operator=(result);
    return *this;
}

bool String::startsWith(const String& prefix) const
{
    return unitsOf(*this).starts_with(unitsOf(prefix));
}

bool String::endsWith(const String& suffix) const
{
    return unitsOf(*this).ends_with(unitsOf(suffix));
}

String String::substring(size_t position, size_t count) const
{
    if (position > length())
        throw std::out_of_range("invalid string position");
    return mid(position, count);
}

String String::mid(size_t position, size_t count) const
{
    const std::wstring_view units = unitsOf(*this);
    if (position >= units.size())
        return String();
    const std::wstring_view part = units.substr(position, count);
    return String(part.data(), part.size());
}

String& String::prepend(const String& text)
{
    wxString::insert(0, text);
    return *this;
}

std::wstring String::toStdWString() const
{
    const std::wstring_view units = unitsOf(*this);
    return std::wstring(units.substr(0, units.find(L'\0')));
}

String& String::append(size_t count, uint32_t codePoint)
{
    wxString::append(count, wxUniChar(unitOfCodePoint(codePoint)));
    return *this;
}

String String::fromMultiByte(unsigned codePage, const std::string& bytes)
{
    return String(toWide(bytes, codePage));
}

String String::fromMultiByte(unsigned codePage, const char* text)
{
    return String(toWide(text, codePage));
}

String String::fromMultiByte(unsigned codePage, const char* bytes, size_t count)
{
    return String(toWide(bytes, count, codePage));
}

String String::fromUtf8(const std::vector<char>& bytes)
{
    if (bytes.empty())
        return String();
    return String(toWide(std::string(bytes.begin(), bytes.end()), CP_UTF8));
}

// ---- numbers ----

namespace {

template <class Unsigned> String digitsOf(Unsigned value, unsigned base)
{
    wchar_t buffer[72];
    wchar_t* end = buffer + std::size(buffer);
    wchar_t* p = end;
    do {
        *--p = L"0123456789ABCDEF"[value % base];
        value /= base;
    } while (value != 0);
    return String(p, static_cast<size_t>(end - p));
}

template <class T> String integerText(T value, int base)
{
    using Unsigned = std::make_unsigned_t<T>;
    switch (base) {
    case 10:
        if constexpr (std::is_signed_v<T>) {
            if (value < 0)
                return L"-" + digitsOf(static_cast<Unsigned>(Unsigned(0) - static_cast<Unsigned>(value)), 10);
        }
        return digitsOf(static_cast<Unsigned>(value), 10);
    case 16:
    case 2:
    case 8:
        // Negative values as the two's complement of their own width.
        return digitsOf(static_cast<Unsigned>(value), static_cast<unsigned>(base));
    default:
        return L"???" + integerText(value, 10);
    }
}

} // namespace

String numberToString(unsigned short value, int base)
{
    return integerText(value, base);
}
String numberToString(int value, int base)
{
    return integerText(value, base);
}
String numberToString(unsigned int value, int base)
{
    return integerText(value, base);
}
String numberToString(long value, int base)
{
    return integerText(value, base);
}
String numberToString(unsigned long value, int base)
{
    return integerText(value, base);
}
String numberToString(long long value, int base)
{
    return integerText(value, base);
}
String numberToString(unsigned long long value, int base)
{
    return integerText(value, base);
}

String toString(int value)
{
    return integerText(value, 10);
}

String toString(double value, char format, int precision)
{
    std::wostringstream stream;
    switch (format) {
    case 'f':
        stream.setf(std::ios_base::fixed, std::ios_base::floatfield);
        break;
    case 'e':
        stream.setf(std::ios_base::scientific, std::ios_base::floatfield);
        break;
    case 'E':
        stream.setf(std::ios_base::scientific, std::ios_base::floatfield);
        stream.setf(std::ios_base::uppercase);
        break;
    case 'G':
        stream.setf(std::ios_base::uppercase);
        break;
    default:
        break;
    }
    stream.precision(precision < 0 ? 10 : std::min(precision, 128));
    stream << value;
    std::wstring text = stream.str();
    if (precision < 0) {
        const wchar_t point = std::use_facet<std::numpunct<wchar_t>>(stream.getloc()).decimal_point();
        // Trailing zeros belong to the fraction only: an exponent part ("e+20") is kept as it is.
        const size_t exponent = text.find_first_of(L"eE");
        const size_t mantissaEnd = exponent == std::wstring::npos ? text.size() : exponent;
        const size_t pointPosition = text.find(point);
        if (pointPosition != std::wstring::npos && pointPosition < mantissaEnd) {
            size_t cut = mantissaEnd;
            while (cut > pointPosition + 1 && text[cut - 1] == L'0')
                --cut;
            if (cut == pointPosition + 1)
                --cut;
            text.erase(cut, mantissaEnd - cut);
        }
    }
    return String(text);
}

// ---- translation ----

TranslationHook::TranslationHook() : m_lock(std::make_unique<CriticalSection>())
{
}

TranslationHook::~TranslationHook() = default;

TranslationHook& TranslationHook::instance()
{
    static TranslationHook hook;
    return hook;
}

void TranslationHook::install(void* context, Function function)
{
    CriticalSection::Lock lock(*m_lock);
    m_context = context;
    m_function = function;
}

bool TranslationHook::empty() const
{
    CriticalSection::Lock lock(*m_lock);
    return m_context == nullptr && m_function == nullptr;
}

void TranslationHook::translate(String& output, const String& input)
{
    CriticalSection::Lock lock(*m_lock);
    if (m_function)
        m_function(m_context, output, input);
    else
        output = input;
}

String translate(String text)
{
    String output;
    TranslationHook::instance().translate(output, text);
    return output;
}

// ---- argument chain ----

namespace detail {

String argText(const wxString& text)
{
    return String(text);
}

String argText(const wxString& text, int fieldWidth, wchar_t fill)
{
    String result(text);
    if (fieldWidth != 0)
        result.pad(fieldWidth, fill);
    return result;
}

String argText(const wchar_t* text)
{
    return String(text);
}

String argText(const char* ansiText, wchar_t)
{
    return String(ansiText);
}

String argText(const std::string& utf8Text)
{
    return String(toWide(utf8Text, CP_UTF8));
}

namespace {
template <class T> String paddedNumber(T value, int fieldWidth, int base, wchar_t fill)
{
    String result = numberToString(value, base);
    if (fieldWidth != 0)
        result.pad(fieldWidth, fill);
    return result;
}
} // namespace

String argText(unsigned short value, int fieldWidth, int base, wchar_t fill)
{
    return paddedNumber(value, fieldWidth, base, fill);
}
String argText(int value, int fieldWidth, int base, wchar_t fill)
{
    return paddedNumber(value, fieldWidth, base, fill);
}
String argText(unsigned int value, int fieldWidth, int base, wchar_t fill)
{
    return paddedNumber(value, fieldWidth, base, fill);
}
String argText(long value, int fieldWidth, int base, wchar_t fill)
{
    return paddedNumber(value, fieldWidth, base, fill);
}
String argText(unsigned long value, int fieldWidth, int base, wchar_t fill)
{
    return paddedNumber(value, fieldWidth, base, fill);
}
String argText(long long value, int fieldWidth, int base, wchar_t fill)
{
    return paddedNumber(value, fieldWidth, base, fill);
}
String argText(unsigned long long value, int fieldWidth, int base, wchar_t fill)
{
    return paddedNumber(value, fieldWidth, base, fill);
}

String argText(double value, char format, int precision, wchar_t)
{
    return toString(value, format, precision);
}

String argText(const void* address)
{
    const uintptr_t value = reinterpret_cast<uintptr_t>(address);
    int width = 4;
    if (static_cast<uint64_t>(value) >= (uint64_t(1) << 32))
        width = 16;
    else if (value >= (uintptr_t(1) << 16))
        width = 8;
    else if (value < 256)
        width = 2;
    return paddedNumber(static_cast<unsigned long long>(value), width, 16, L'0');
}

namespace {

struct Placeholder {
    size_t begin;
    size_t end;
    int32_t number;
};

// Literal text with every percent sign removed and the character after it kept.
void appendUnescaped(std::wstring& out, std::wstring_view literal)
{
    for (size_t i = 0; i < literal.size(); ++i) {
        if (literal[i] == L'%') {
            if (++i >= literal.size())
                break;
        }
        out.push_back(literal[i]);
    }
}

} // namespace

String substitute(const wxString& patternText, const String* const* arguments, size_t count)
{
    std::wstring_view pattern = unitsOf(patternText);
    pattern = pattern.substr(0, pattern.find(L'\0'));

    std::vector<Placeholder> placeholders;
    for (size_t i = 0; i < pattern.size();) {
        if (pattern[i] != L'%') {
            ++i;
            continue;
        }
        if (i + 1 >= pattern.size())
            break;
        const wchar_t next = pattern[i + 1];
        if (next == L'%') {
            i += 2;
        } else if (next >= L'0' && next <= L'9') {
            placeholders.push_back({i, i + 2, static_cast<int32_t>(next - L'0')});
            i += 2;
        } else if (next == L'{') {
            // The number is accumulated from whatever stands between the braces (wrapping like 32-bit arithmetic).
            uint32_t number = 0;
            size_t j = i + 2;
            while (j < pattern.size() && pattern[j] != L'}') {
                number = number * 10u + static_cast<uint32_t>(static_cast<int32_t>(pattern[j]) - L'0');
                ++j;
            }
            const size_t end = j < pattern.size() ? j + 1 : pattern.size();
            placeholders.push_back({i, end, static_cast<int32_t>(number)});
            i = end;
        } else {
            break;
        }
    }

    // Relative numbering: the smallest number takes the first argument, the next smallest the second, ...
    for (size_t k = 0; k < count; ++k) {
        const auto key = static_cast<int64_t>(k);
        int64_t smallest = -1;
        for (const Placeholder& p : placeholders)
            if (p.number >= key && (smallest < 0 || p.number < smallest))
                smallest = p.number;
        if (smallest < 0)
            break;
        if (smallest != key)
            for (Placeholder& p : placeholders)
                if (p.number == smallest)
                    p.number = static_cast<int32_t>(key);
    }

    size_t total = pattern.size();
    for (size_t k = 0; k < count; ++k)
        total += arguments[k]->length();
    std::wstring out;
    out.reserve(total);

    size_t cursor = 0;
    for (const Placeholder& p : placeholders) {
        if (p.number < 0)
            break;
        if (static_cast<size_t>(p.number) >= count)
            continue;
        appendUnescaped(out, pattern.substr(cursor, p.begin - cursor));
        out.append(unitsOf(*arguments[p.number]));
        cursor = p.end;
    }
    appendUnescaped(out, pattern.substr(cursor));
    return String(out);
}

String StringArgBase::render(int depth) const
{
    std::vector<const String*> texts(static_cast<size_t>(depth));
    const StringArgBase* node = this;
    for (int k = depth - 1; k >= 0; --k) {
        texts[static_cast<size_t>(k)] = &node->m_text;
        node = node->m_previous;
    }
    return substitute(*m_pattern, texts.data(), texts.size());
}

void appendAnsi(String& target, const char* text)
{
    if (text && *text)
        target.wxString::append(toWide(text, CP_ACP));
}

} // namespace detail

// ---- hash ----

uint64_t hashValue(const wxString& text)
{
    // UTF-16LE bytes are produced in chunks and fed to the streaming hash, so long texts need no big buffer.
    constexpr size_t kChunkUnits = 256;
    unsigned char buffer[2 * kChunkUnits + 2];
    XXH64_state_t state;
    XXH64_reset(&state, 0);
    const wchar_t* data = text.wc_str();
    const size_t length = text.length();
    size_t used = 0;
    for (size_t i = 0; i < length; ++i) {
        uint32_t value = static_cast<uint32_t>(data[i]);
        if (value > 0x10FFFF)
            value = 0xFFFD;
        if (value >= 0x10000) {
            const uint32_t v = value - 0x10000;
            const uint32_t high = 0xD800 + (v >> 10), low = 0xDC00 + (v & 0x3FF);
            buffer[used++] = static_cast<unsigned char>(high & 0xFF);
            buffer[used++] = static_cast<unsigned char>(high >> 8);
            buffer[used++] = static_cast<unsigned char>(low & 0xFF);
            buffer[used++] = static_cast<unsigned char>(low >> 8);
        } else {
            buffer[used++] = static_cast<unsigned char>(value & 0xFF);
            buffer[used++] = static_cast<unsigned char>(value >> 8);
        }
        if (used >= 2 * kChunkUnits) {
            XXH64_update(&state, buffer, used);
            used = 0;
        }
    }
    XXH64_update(&state, buffer, used);
    return XXH64_digest(&state);
}

} // namespace quor
