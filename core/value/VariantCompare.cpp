#include "core/value/VariantCompare.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <locale.h>

#include "core/parsers/JsonCharReader.h"
#include "core/text/CodePage.h"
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

int orderVariantMaps(const VariantMap& a, const VariantMap& b)
{
    for (auto i = a.begin(), j = b.begin(); i != a.end() && j != b.end(); ++i, ++j) {
        const int keys = i->first.compare(j->first);
        if (keys != 0)
            return keys < 0 ? -1 : 1;
        if (const int values = i->second.orderCompare(j->second))
            return values;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

int orderVariantLists(const VariantList& a, const VariantList& b)
{
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i) {
        if (const int c = a[i].orderCompare(b[i]))
            return c;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Equivalent containers compare 0 only when their values are also equal (a Null value equals nothing), else 1.
int compareVariantMaps(const VariantMap& a, const VariantMap& b)
{
    if (const int order = orderVariantMaps(a, b))
        return order;
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
        if (!i->second.equals(j->second))
            return 1;
    }
    return 0;
}

int compareVariantLists(const VariantList& a, const VariantList& b)
{
    if (const int order = orderVariantLists(a, b))
        return order;
    for (size_t i = 0; i < a.size(); ++i) {
        if (!a[i].equals(b[i]))
            return 1;
    }
    return 0;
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

// Mutable access to the containers of a Variant, for building them in place.
class VariantTextAccess {
public:
    static VariantMap* map(Variant& value) { return value.m_type == Variant::Type::Map ? value.m_value.map : nullptr; }
    static VariantList* list(Variant& value)
    {
        return value.m_type == Variant::Type::List ? value.m_value.list : nullptr;
    }
};

namespace {

// Codes of the variant builder besides those of the reader.
constexpr int kUnexpectedEvent = 4; // an event with no place to fill, or a key outside a map
constexpr int kBadNumber = 5;       // a number token that is not a whole number text

// A number token as a Variant: hexadecimal ("0x") and other integers without a sign as UInt64, negative integers as
// Int (Int64 when they do not fit), texts with ".", "e" or "E" as Double. False unless the whole token reads.
bool numberValue(const std::string& token, Variant& out)
{
    const char* text = token.c_str();
    char* end = nullptr;
    errno = 0;
    const bool hex = token.size() > 2 && token[0] == '0' && (token[1] == 'x' || token[1] == 'X');
    if (!hex && token.find_first_of(".eE") != std::string::npos) {
        const locale_t locale = classicLocale();
        const double value = locale ? strtod_l(text, &end, locale) : std::strtod(text, &end);
        if (end == text || *end != '\0')
            return false;
        out = value;
        return true;
    }
    if (token[0] == '-') {
        const long long value = std::strtoll(text, &end, 10);
        if (end == text || *end != '\0' || errno == ERANGE)
            return false;
        if (value >= INT32_MIN && value <= INT32_MAX)
            out = static_cast<int>(value);
        else
            out = static_cast<int64_t>(value);
        return true;
    }
    if (token[0] == '+')
        ++text;
    if (*text == '-' || *text == '+')
        return false;
    const unsigned long long value = std::strtoull(text, &end, hex ? 16 : 10);
    if (end == text || *end != '\0' || errno == ERANGE)
        return false;
    out = static_cast<uint64_t>(value);
    return true;
}

// The place that a value event fills: a new element when the top of the stack is a list, else the top itself.
Variant* valuePlace(std::vector<Variant*>& stack)
{
    Variant* top = stack.back();
    if (VariantList* list = VariantTextAccess::list(*top)) {
        list->emplace_back();
        // Elements are appended only while their list is on top, so this pointer stays valid while it is stacked.
        stack.push_back(&list->back());
        return stack.back();
    }
    return top;
}

int buildVariant(void* context, int event, JsonCharReader& reader)
{
    auto& stack = *static_cast<std::vector<Variant*>*>(context);
    if (stack.empty())
        return kUnexpectedEvent;
    switch (event) {
    case JsonCharReader::BeginObject:
        *valuePlace(stack) = VariantMap();
        return 0;
    case JsonCharReader::BeginArray:
        *valuePlace(stack) = VariantList();
        return 0;
    case JsonCharReader::EndObject:
    case JsonCharReader::EndArray:
        stack.pop_back();
        return 0;
    case JsonCharReader::Key: {
        VariantMap* map = VariantTextAccess::map(*stack.back());
        if (!map)
            return kUnexpectedEvent;
        // A repeated key overwrites the earlier value.
        Variant& place = (*map)[String(reader.text())];
        place = Variant();
        stack.push_back(&place);
        return 0;
    }
    default:
        break;
    }
    Variant* place = valuePlace(stack);
    switch (event) {
    case JsonCharReader::String:
        *place = String(reader.text());
        break;
    case JsonCharReader::Number:
        if (!numberValue(reader.token(), *place))
            return kBadNumber;
        break;
    case JsonCharReader::True:
        *place = true;
        break;
    case JsonCharReader::False:
        *place = false;
        break;
    case JsonCharReader::Null:
        place->reset();
        break;
    default:
        return kUnexpectedEvent;
    }
    stack.pop_back();
    return 0;
}

template <class Char, class ToByte>
VariantTextResult readText(std::vector<Variant*>& stack, StringView<Char> text, Variant& destination,
                           JsonCharReader::StringBytes stringBytes, ToByte toByte)
{
    // The destination is filled afresh: a list it held before would otherwise take the values as new elements.
    destination.reset();
    stack.push_back(&destination);
    JsonCharReader reader(&buildVariant, &stack, stringBytes);
    VariantTextResult result;
    result.code = 1;
    result.line = 1;
    result.column = 0;
    int code = 0;
    const Char* p = text.data();
    for (size_t i = 0; i < text.size(); ++i) {
        reader.index = i;
        reader.line = result.line;
        reader.column = result.column;
        code = reader.feed(toByte(p[i]));
        if (code != 0)
            break;
        if (p[i] == Char('\n')) {
            ++result.line;
            result.column = 0;
        } else if (p[i] != Char('\r')) {
            ++result.column;
        }
    }
    // The end of the input: a pending number or word completes, an unfinished value fails.
    result.code = reader.feed('\0');
    if (result.code == 0 && reader.depth() > 0)
        result.code = 1;
    stack.clear();
    return result;
}

} // namespace

VariantTextResult readVariantText(std::vector<Variant*>& stack, StringView<wchar_t> text, Variant& destination)
{
    return readText(stack, text, destination, JsonCharReader::StringBytes::Windows1252, [](wchar_t c) -> char {
        if (static_cast<uint32_t>(c) < 128)
            return static_cast<char>(c);
        const std::string bytes = toNarrow(&c, 1, CP_1252);
        return bytes.size() == 1 ? bytes[0] : '?';
    });
}

VariantTextResult readVariantText(std::vector<Variant*>& stack, StringView<char> text, Variant& destination)
{
    return readText(stack, text, destination, JsonCharReader::StringBytes::Utf8, [](char c) { return c; });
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
