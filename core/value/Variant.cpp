#include "core/value/Variant.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include <wx/bitmap.h>
#include <wx/font.h>

#include "core/gui/Icon.h"
#include "core/text/CodePage.h"
#include "core/text/NumberText.h"
#include "core/value/VariantCompare.h"
#include "core/value/VariantJson.h"

namespace quor {

namespace {

using T = Variant::Type;

constexpr uint32_t code(T type)
{
    return static_cast<uint32_t>(type);
}

// Bool and the number kinds (codes 3 to 11).
bool isScalarNumber(T type)
{
    return code(type) >= 3 && code(type) <= 11;
}
bool isReal(T type)
{
    return type == T::Double || type == T::Float;
}
bool isText(T type)
{
    return type == T::String || type == T::StdString;
}

// Exchanges the red and blue bytes: the toolkit's RGBA integer <-> 0xAARRGGBB.
uint32_t swapRedBlue(uint32_t value)
{
    return (value & 0xFF00FF00u) | ((value & 0xFFu) << 16) | ((value >> 16) & 0xFFu);
}

String asciiString(const char* text)
{
    String result;
    result.reserve(std::strlen(text));
    for (; *text; ++text)
        result += static_cast<wchar_t>(*text);
    return result;
}

String hexText(uint64_t value)
{
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%llX", static_cast<unsigned long long>(value));
    return asciiString(buffer);
}

// A real as text: an integral value that survives the round trip through a 64-bit integer in decimal, otherwise
// the wide stream's default form (six significant digits).
String realText(double value)
{
    char buffer[64];
    if (value >= -9223372036854775808.0 && value < 9223372036854775808.0) {
        const auto integer = static_cast<int64_t>(value);
        if (static_cast<double>(integer) == value) {
            std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(integer));
            return asciiString(buffer);
        }
    }
    std::snprintf(buffer, sizeof buffer, "%g", value);
    return asciiString(buffer);
}

String utf8Text(const std::string& text)
{
    return String::fromMultiByte(CP_UTF8, text.data(), text.size());
}

// The bytes up to the first zero byte (or all of them).
size_t textLength(const ByteVector& bytes)
{
    const void* zero = bytes.empty() ? nullptr : std::memchr(bytes.data(), 0, bytes.size());
    return zero ? static_cast<size_t>(static_cast<const uint8_t*>(zero) - bytes.data()) : bytes.size();
}

String bytesAsUtf8(const ByteVector& bytes)
{
    return String::fromMultiByte(CP_UTF8, reinterpret_cast<const char*>(bytes.data()), textLength(bytes));
}

String bytesAsAnsi(const ByteVector& bytes)
{
    return String::fromMultiByte(CP_ACP, reinterpret_cast<const char*>(bytes.data()), textLength(bytes));
}

void setOk(bool* ok, bool value)
{
    if (ok)
        *ok = value;
}

// A real truncated towards zero into 64 bits; values from 2^63 on go through the unsigned range. False for NaN and
// values beyond both ranges.
bool truncateReal(double value, uint64_t& bits)
{
    if (value >= -9223372036854775808.0 && value < 9223372036854775808.0) {
        bits = static_cast<uint64_t>(static_cast<int64_t>(value));
        return true;
    }
    if (value >= 9223372036854775808.0 && value < 18446744073709551616.0) {
        bits = static_cast<uint64_t>(value);
        return true;
    }
    return false;
}

template <class C> int threeWay(const C& a, const C& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

// ---- construction ----

Variant::Variant(const String& value) : m_type(T::String)
{
    m_value.string = new String(value);
}
Variant::Variant(String&& value) : m_type(T::String)
{
    m_value.string = new String(std::move(value));
}
Variant::Variant(const wxString& value) : m_type(T::String)
{
    m_value.string = new String(value);
}
Variant::Variant(const wchar_t* value) : m_type(T::String)
{
    m_value.string = new String(value);
}
Variant::Variant(const std::string& utf8) : m_type(T::StdString)
{
    m_value.stdString = new std::string(utf8);
}
Variant::Variant(std::string&& utf8) : m_type(T::StdString)
{
    m_value.stdString = new std::string(std::move(utf8));
}
Variant::Variant(const char* utf8) : m_type(T::StdString)
{
    m_value.stdString = new std::string(utf8 ? utf8 : "");
}
Variant::Variant(const wxBitmap& value) : m_type(T::Bitmap)
{
    m_value.bitmap = new wxBitmap(value);
}
Variant::Variant(const wxFont& value) : m_type(T::Font)
{
    m_value.font = new wxFont(value);
}
Variant::Variant(const ByteVector& value) : m_type(T::Bytes)
{
    m_value.bytes = new ByteVector(value);
}
Variant::Variant(ByteVector&& value) : m_type(T::Bytes)
{
    m_value.bytes = new ByteVector(std::move(value));
}
Variant::Variant(const VariantMap& value) : m_type(T::Map)
{
    m_value.map = new VariantMap(value);
}
Variant::Variant(VariantMap&& value) : m_type(T::Map)
{
    m_value.map = new VariantMap(std::move(value));
}
Variant::Variant(const VariantList& value) : m_type(T::List)
{
    m_value.list = new VariantList(value);
}
Variant::Variant(VariantList&& value) : m_type(T::List)
{
    m_value.list = new VariantList(std::move(value));
}

Variant Variant::fromColour(uint32_t rgba)
{
    Variant v;
    v.setColour(rgba);
    return v;
}

Variant Variant::fromUIntHex(uint32_t value)
{
    Variant v;
    v.m_type = T::UIntHex;
    v.m_value.u32 = value;
    return v;
}

Variant Variant::fromPointer(const void* value)
{
    Variant v;
    v.m_type = T::Pointer;
    v.m_value.u64 = reinterpret_cast<uintptr_t>(value);
    return v;
}

Variant Variant::fromOpaqueA(uint64_t value)
{
    Variant v;
    v.m_type = T::OpaqueA;
    v.m_value.u64 = value;
    return v;
}

Variant Variant::fromOpaqueB(uint64_t value)
{
    Variant v;
    v.m_type = T::OpaqueB;
    v.m_value.u64 = value;
    return v;
}

Variant Variant::fromIcon(const gui::wx::Icon& icon)
{
    Variant v;
    v.m_value.icon = new gui::wx::Icon(icon);
    v.m_type = T::Icon;
    return v;
}

// ---- copy and lifetime ----

Variant::Variant(const Variant& other)
{
    copyFrom(other);
}

Variant& Variant::operator=(const Variant& other)
{
    if (this != &other) {
        // Copied first, so that a failed copy leaves this value as it was.
        Variant copy(other);
        *this = std::move(copy);
    }
    return *this;
}

void Variant::copyFrom(const Variant& other)
{
    Payload value{.u64 = 0};
    switch (other.m_type) {
    case T::String:
        value.string = other.m_value.string ? new String(*other.m_value.string) : nullptr;
        break;
    case T::StdString:
        value.stdString = other.m_value.stdString ? new std::string(*other.m_value.stdString) : nullptr;
        break;
    case T::Bitmap:
        value.bitmap = other.m_value.bitmap ? new wxBitmap(*other.m_value.bitmap) : nullptr;
        break;
    case T::Font:
        value.font = other.m_value.font ? new wxFont(*other.m_value.font) : nullptr;
        break;
    case T::Icon:
        value.icon = other.m_value.icon ? new gui::wx::Icon(*other.m_value.icon) : nullptr;
        break;
    case T::Bytes:
        value.bytes = other.m_value.bytes ? new ByteVector(*other.m_value.bytes) : nullptr;
        break;
    case T::Map:
        value.map = other.m_value.map ? new VariantMap(*other.m_value.map) : nullptr;
        break;
    case T::List:
        value.list = other.m_value.list ? new VariantList(*other.m_value.list) : nullptr;
        break;
    default:
        value = other.m_value;
        break;
    }
    m_type = other.m_type;
    m_value = value;
}

void Variant::freePayload() noexcept
{
    switch (m_type) {
    case T::String:
        delete m_value.string;
        break;
    case T::StdString:
        delete m_value.stdString;
        break;
    case T::Bitmap:
        delete m_value.bitmap;
        break;
    case T::Font:
        delete m_value.font;
        break;
    case T::Icon:
        delete m_value.icon;
        break;
    case T::Bytes:
        delete m_value.bytes;
        break;
    case T::Map:
        delete m_value.map;
        break;
    case T::List:
        delete m_value.list;
        break;
    default:
        break;
    }
    m_value.u64 = 0;
}

// ---- setters ----

void Variant::setBool(bool value)
{
    clear();
    m_type = T::Bool;
    m_value.b = value;
}

void Variant::setInt(int32_t value)
{
    clear();
    m_type = T::Int;
    m_value.i32 = value;
}

void Variant::setUInt(uint32_t value)
{
    clear();
    m_type = T::UInt;
    m_value.u32 = value;
}

void Variant::setInt64(int64_t value)
{
    clear();
    m_type = T::Int64;
    m_value.i64 = value;
}

void Variant::setUInt64(uint64_t value)
{
    clear();
    m_type = T::UInt64;
    m_value.u64 = value;
}

void Variant::setDouble(double value)
{
    clear();
    m_type = T::Double;
    m_value.d = value;
}

void Variant::setColour(uint32_t rgba)
{
    clear();
    m_type = T::Colour;
    m_value.u32 = swapRedBlue(rgba);
}

void Variant::setString(const String& value)
{
    *this = Variant(value);
}
void Variant::setMap(const VariantMap& value)
{
    *this = Variant(value);
}
void Variant::setList(const VariantList& value)
{
    *this = Variant(value);
}

void Variant::setNull()
{
    clear();
    m_type = T::Null;
}

void Variant::reset()
{
    clear();
    m_type = T::Invalid;
}

// ---- accessors ----

void* Variant::pointer() const
{
    if (m_type == T::Pointer || m_type == T::OpaqueA || m_type == T::OpaqueB)
        return reinterpret_cast<void*>(static_cast<uintptr_t>(m_value.u64));
    return nullptr;
}

gui::wx::Icon Variant::toIcon() const
{
    if (m_type == T::Icon && m_value.icon)
        return *m_value.icon;
    return gui::wx::Icon();
}

bool Variant::getIcon(gui::wx::Icon& icon) const
{
    if (m_type != T::Icon || !m_value.icon)
        return false;
    if (&icon != m_value.icon)
        icon = *m_value.icon;
    return true;
}

wxBitmap Variant::toBitmap() const
{
    if (m_type == T::Bitmap && m_value.bitmap)
        return *m_value.bitmap;
    return wxNullBitmap;
}

bool Variant::getBitmap(wxBitmap& bitmap) const
{
    if (m_type != T::Bitmap || !m_value.bitmap)
        return false;
    if (&bitmap != m_value.bitmap)
        bitmap = *m_value.bitmap;
    return true;
}

wxFont Variant::toFont() const
{
    if (m_type == T::Font && m_value.font)
        return *m_value.font;
    return wxFont();
}

// ---- conversions ----

String Variant::toString(bool* ok) const
{
    setOk(ok, true);
    switch (m_type) {
    case T::Bool:
        return m_value.b ? String(L"1") : String(L"0");
    case T::Int:
        return numberToString(m_value.i32, 10);
    case T::UInt:
        return numberToString(m_value.u32, 10);
    case T::Int64:
        return numberToString(static_cast<long long>(m_value.i64), 10);
    case T::UInt64:
        return numberToString(static_cast<unsigned long long>(m_value.u64), 10);
    case T::Double:
        return realText(m_value.d);
    case T::Float:
        return realText(m_value.f);
    case T::Pointer:
    case T::OpaqueA:
    case T::OpaqueB:
        return hexText(m_value.u64);
    case T::Colour: {
        // "#AARRGGBB" followed by a double quote: the stored text form of colours.
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "#%08X\"", m_value.u32);
        return asciiString(buffer);
    }
    case T::String:
        return m_value.string ? *m_value.string : String();
    case T::StdString:
        return m_value.stdString ? utf8Text(*m_value.stdString) : String();
    case T::Bytes:
        return m_value.bytes ? bytesAsUtf8(*m_value.bytes) : String();
    case T::Map:
    case T::List: {
        bool written = false;
        String text = variantToJson(*this, &written);
        setOk(ok, written);
        return written ? text : String();
    }
    case T::UIntHex:
        return String(L"0x") + hexText(m_value.u32);
    default:
        setOk(ok, false);
        return String();
    }
}

bool Variant::toBool(bool* ok) const
{
    switch (m_type) {
    case T::Bool:
        setOk(ok, true);
        return m_value.b;
    case T::Int:
    case T::UInt:
    case T::UIntHex:
        setOk(ok, true);
        return m_value.u32 != 0;
    case T::Int64:
    case T::UInt64:
        setOk(ok, true);
        return m_value.u64 != 0;
    case T::Double:
        setOk(ok, true);
        return m_value.d != 0.0;
    case T::Float:
        setOk(ok, true);
        return m_value.f != 0.0f;
    case T::String:
    case T::StdString:
    case T::Bytes: {
        // Bytes are read as ANSI text, the texts as they are.
        const String text = m_type != T::Bytes ? toString() : (m_value.bytes ? bytesAsAnsi(*m_value.bytes) : String());
        // Read with a flag of our own: a word the boolean reader does not know is a failed conversion, not an error.
        bool read = false;
        const bool value = stringToBool(text, &read);
        setOk(ok, read);
        return read && value;
    }
    default:
        setOk(ok, false);
        return false;
    }
}

Variant::Rgba Variant::toRgba(bool* ok) const
{
    uint32_t argb = 0;
    bool read = true;
    if (isText(m_type)) {
        const String text = toString();
        if (text.startsWith(L"#"))
            argb = stringToUInt(text.mid(1), &read, 16);
    } else {
        argb = toUInt(&read);
    }
    setOk(ok, read);
    if (!read)
        argb = 0;
    Rgba result;
    result.red = static_cast<uint8_t>(argb >> 16);
    result.green = static_cast<uint8_t>(argb >> 8);
    result.blue = static_cast<uint8_t>(argb);
    result.alpha = static_cast<uint8_t>(argb >> 24);
    return result;
}

uint32_t Variant::toUIntHex(bool* ok) const
{
    switch (m_type) {
    case T::UIntHex:
    case T::UInt:
        setOk(ok, true);
        return m_value.u32;
    case T::Double: {
        uint64_t bits = 0;
        const bool fits = truncateReal(m_value.d, bits);
        setOk(ok, fits);
        return fits ? static_cast<uint32_t>(bits) : 0;
    }
    default: {
        bool read = false;
        const String text = toString(&read);
        int32_t value = 0;
        if (read && !text.empty())
            value = stringToInt(text, &read, -1);
        setOk(ok, read);
        return read ? static_cast<uint32_t>(value) : 0;
    }
    }
}

// The integer value of the kind as 64 bits (narrowed by the callers to their width). Texts are read by the integer
// reader of the target width and signedness with base detection; without an ok flag an unreadable text throws.
uint64_t Variant::integerBits(bool* ok, int width, bool isSigned) const
{
    auto readText = [&](const String& text) -> uint64_t {
        if (width == 64)
            return isSigned ? static_cast<uint64_t>(stringToInt64(text, ok, -1)) : stringToUInt64(text, ok, -1);
        return isSigned ? static_cast<uint64_t>(static_cast<int64_t>(stringToInt(text, ok, -1)))
                        : stringToUInt(text, ok, -1);
    };
    switch (m_type) {
    case T::Bool:
        setOk(ok, true);
        return m_value.b ? 1 : 0;
    case T::Int:
        setOk(ok, true);
        return static_cast<uint64_t>(static_cast<int64_t>(m_value.i32));
    case T::UInt:
    case T::Colour:
    case T::UIntHex:
        setOk(ok, true);
        return m_value.u32;
    case T::Int64:
    case T::UInt64:
        setOk(ok, true);
        return m_value.u64;
    case T::Double:
    case T::Float: {
        uint64_t bits = 0;
        const bool fits = truncateReal(m_type == T::Double ? m_value.d : m_value.f, bits);
        setOk(ok, fits);
        return fits ? bits : 0;
    }
    case T::String:
    case T::StdString:
        return readText(toString());
    case T::Bytes:
        return m_value.bytes ? readText(bytesAsAnsi(*m_value.bytes)) : 0;
    case T::Map:
    case T::List:
        return 0;
    default:
        setOk(ok, false);
        return 0;
    }
}

int32_t Variant::toInt(bool* ok) const
{
    return static_cast<int32_t>(integerBits(ok, 32, true));
}
uint32_t Variant::toUInt(bool* ok) const
{
    return static_cast<uint32_t>(integerBits(ok, 32, false));
}
int64_t Variant::toInt64(bool* ok) const
{
    return static_cast<int64_t>(integerBits(ok, 64, true));
}
uint64_t Variant::toUInt64(bool* ok) const
{
    return integerBits(ok, 64, false);
}

double Variant::toDouble(bool* ok) const
{
    switch (m_type) {
    case T::Bool:
        setOk(ok, true);
        return m_value.b ? 1.0 : 0.0;
    case T::Int:
        setOk(ok, true);
        return m_value.i32;
    case T::UInt:
    case T::Colour:
    case T::UIntHex:
        setOk(ok, true);
        return m_value.u32;
    case T::Int64:
        setOk(ok, true);
        return static_cast<double>(m_value.i64);
    case T::UInt64:
        setOk(ok, true);
        return static_cast<double>(m_value.u64);
    case T::Double:
        setOk(ok, true);
        return m_value.d;
    case T::Float:
        setOk(ok, true);
        return m_value.f;
    case T::String:
    case T::StdString:
        return stringToDouble(toString(), ok);
    case T::Bytes:
        return m_value.bytes ? stringToDouble(bytesAsAnsi(*m_value.bytes), ok) : 0.0;
    case T::Map:
    case T::List:
        return 0.0;
    default:
        setOk(ok, false);
        return 0.0;
    }
}

bool Variant::toList(VariantList& out) const
{
    out.clear();
    if (m_type == T::List) {
        if (m_value.list)
            out = *m_value.list;
        return true;
    }
    if (!isText(m_type))
        return false;
    bool read = false;
    if (m_type == T::String)
        variantFromJson(m_value.string ? *m_value.string : String(), out, &read);
    else
        variantFromJson(m_value.stdString ? *m_value.stdString : std::string(), out, &read);
    return read;
}

VariantList Variant::toList(bool* ok) const
{
    VariantList list;
    setOk(ok, toList(list));
    return list;
}

bool Variant::toMap(VariantMap& out) const
{
    out.clear();
    if (m_type == T::Map) {
        if (m_value.map)
            out = *m_value.map;
        return true;
    }
    if (!isText(m_type))
        return false;
    bool read = false;
    if (m_type == T::String)
        variantFromJson(m_value.string ? *m_value.string : String(), out, &read);
    else
        variantFromJson(m_value.stdString ? *m_value.stdString : std::string(), out, &read);
    return read;
}

VariantMap Variant::toMap(bool* ok) const
{
    VariantMap map;
    setOk(ok, toMap(map));
    return map;
}

// ---- comparison ----

bool Variant::equals(const Variant& other) const
{
    const T a = m_type;
    const T b = other.m_type;
    // 1. Bool and numbers: as unsigned 64-bit, or as reals when one of them is a real (NaN equals nothing).
    if (isScalarNumber(a) && isScalarNumber(b)) {
        if (isReal(a) || isReal(b))
            return toDouble() == other.toDouble();
        return toUInt64() == other.toUInt64();
    }
    // 2. Texts by their decoded text.
    if (isText(a) && isText(b))
        return toString() == other.toString();
    // 3. Colours by their bytes; 4. pointers by identity.
    if (a == T::Colour && b == T::Colour)
        return m_value.u32 == other.m_value.u32;
    if (a == T::Pointer && b == T::Pointer)
        return m_value.u64 == other.m_value.u64;
    // 5. and 6. Invalid equals only Invalid; bitmaps and icons equal nothing.
    if (a == T::Invalid)
        return b == T::Invalid;
    if (b == T::Invalid || a == T::Bitmap || b == T::Bitmap || a == T::Icon || b == T::Icon)
        return false;
    // 7. Fonts as the toolkit compares them.
    if (a == T::Font || b == T::Font) {
        if (a != b || !m_value.font || !other.m_value.font)
            return false;
        return *m_value.font == *other.m_value.font;
    }
    // 8. Bytes: same count and bytes.
    if (a == T::Bytes || b == T::Bytes) {
        if (a != b)
            return false;
        static const ByteVector none;
        return (m_value.bytes ? *m_value.bytes : none) == (other.m_value.bytes ? *other.m_value.bytes : none);
    }
    // 9. Maps: same keys in order and equal values.
    if (a == T::Map && b == T::Map) {
        static const VariantMap none;
        const VariantMap& x = m_value.map ? *m_value.map : none;
        const VariantMap& y = other.m_value.map ? *other.m_value.map : none;
        if (x.size() != y.size())
            return false;
        for (auto i = x.begin(), j = y.begin(); i != x.end(); ++i, ++j)
            if (i->first != j->first || !i->second.equals(j->second))
                return false;
        return true;
    }
    // 10. Lists: same length and pairwise equal elements.
    if (a == T::List && b == T::List) {
        static const VariantList none;
        const VariantList& x = m_value.list ? *m_value.list : none;
        const VariantList& y = other.m_value.list ? *other.m_value.list : none;
        if (x.size() != y.size())
            return false;
        for (size_t i = 0; i < x.size(); ++i)
            if (!x[i].equals(y[i]))
                return false;
        return true;
    }
    // 11. Hexadecimal values by value.
    if (a == T::UIntHex && b == T::UIntHex)
        return m_value.u32 == other.m_value.u32;
    // 12. Everything else by text form; both must have one.
    bool okA = false;
    bool okB = false;
    const String textA = toString(&okA);
    if (!okA)
        return false;
    const String textB = other.toString(&okB);
    return okB && textA == textB;
}

bool Variant::equalsSameType(const Variant& other) const
{
    return m_type == other.m_type && equals(other);
}

namespace {

// The colour as red + 256 × green + 65536 × blue: the number colours are ordered by (alpha does not count).
uint32_t colourOrderKey(uint32_t argb)
{
    return ((argb >> 16) & 0xFFu) | (argb & 0xFF00u) | ((argb & 0xFFu) << 16);
}

int compareTexts(const String& x, const String& y)
{
    const int c = x.compare(y);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Numbers by value: reals when one side is a real (NaN first and equivalent to NaN, so the order stays strict and
// weak), otherwise the exact integer values with signed and unsigned kinds mixed correctly.
int compareScalars(const Variant& a, const Variant& b)
{
    if (isReal(a.type()) || isReal(b.type())) {
        const double x = a.toDouble();
        const double y = b.toDouble();
        if (std::isnan(x) || std::isnan(y))
            return std::isnan(x) && std::isnan(y) ? 0 : (std::isnan(x) ? -1 : 1);
        return threeWay(x, y);
    }
    auto value = [](const Variant& v) -> __int128 {
        if (v.type() == T::Bool || v.type() == T::Int || v.type() == T::Int64)
            return v.toInt64();
        return static_cast<__int128>(v.toUInt64());
    };
    return threeWay(value(a), value(b));
}

// Kinds that order only against their own kind (or not at all): references, bytes and containers.
bool ownOrderOnly(T t)
{
    return t == T::Bitmap || t == T::Font || t == T::Icon || t == T::Bytes || t == T::Map || t == T::List;
}

} // namespace

int Variant::orderCompare(const Variant& other) const
{
    const T ta = m_type;
    const T tb = other.m_type;
    if (isScalarNumber(ta) && isScalarNumber(tb))
        return compareScalars(*this, other);
    if (isText(ta) && isText(tb))
        return compareTexts(toString(), other.toString());
    if (ta == T::Colour && tb == T::Colour)
        return threeWay(colourOrderKey(m_value.u32), colourOrderKey(other.m_value.u32));
    if (ta == tb && (ta == T::Pointer || ta == T::OpaqueA || ta == T::OpaqueB))
        return threeWay(m_value.u64, other.m_value.u64);
    if (ta == T::UIntHex && tb == T::UIntHex)
        return threeWay(m_value.u32, other.m_value.u32);
    if (ta == T::Invalid || tb == T::Invalid)
        return ta == tb ? 0 : (ta == T::Invalid ? -1 : 1);
    // Bytes, maps and lists order only against their own kind, by the same orders as compareByteVectors,
    // compareVariantMaps and compareVariantLists.
    if (ta == tb && ta == T::Bytes) {
        static const ByteVector none;
        return compareByteVectors(m_value.bytes ? *m_value.bytes : none,
                                  other.m_value.bytes ? *other.m_value.bytes : none);
    }
    if (ta == tb && ta == T::Map) {
        static const VariantMap none;
        return orderVariantMaps(m_value.map ? *m_value.map : none, other.m_value.map ? *other.m_value.map : none);
    }
    if (ta == tb && ta == T::List) {
        static const VariantList none;
        return orderVariantLists(m_value.list ? *m_value.list : none, other.m_value.list ? *other.m_value.list : none);
    }
    if (!ownOrderOnly(ta) && !ownOrderOnly(tb)) {
        // Mixed kinds with a text form (a number and a text, a colour and a text, ...) by their texts.
        bool okA = false;
        bool okB = false;
        const String textA = toString(&okA);
        const String textB = other.toString(&okB);
        if (okA && okB)
            return compareTexts(textA, textB);
    }
    // No common order: by kind code (a Null among Nulls is equivalent to the others).
    return threeWay(code(ta), code(tb));
}

int Variant::compare(const Variant& other) const
{
    const T ta = m_type;
    const T tb = other.m_type;
    if (isScalarNumber(ta) && isScalarNumber(tb))
        return compareScalars(*this, other);
    if (isText(ta) && isText(tb))
        return compareTexts(toString(), other.toString());
    if (ta == T::Colour && tb == T::Colour)
        return threeWay(colourOrderKey(m_value.u32), colourOrderKey(other.m_value.u32));
    if (ta == T::Pointer && tb == T::Pointer)
        return threeWay(m_value.u64, other.m_value.u64);
    if (ta == T::Invalid || tb == T::Invalid)
        return ta == tb ? 0 : (ta == T::Invalid ? -1 : 1);
    auto isReference = [](T t) { return t == T::Bitmap || t == T::Font || t == T::Icon; };
    if (isReference(ta) || isReference(tb))
        throw ComparisonException();
    if (ta == T::Bytes || tb == T::Bytes) {
        if (ta != tb)
            throw ComparisonException();
        static const ByteVector none;
        return compareByteVectors(m_value.bytes ? *m_value.bytes : none,
                                  other.m_value.bytes ? *other.m_value.bytes : none);
    }
    if (ta == T::Map && tb == T::Map) {
        static const VariantMap none;
        const VariantMap& a = m_value.map ? *m_value.map : none;
        const VariantMap& b = other.m_value.map ? *other.m_value.map : none;
        auto x = a.begin();
        auto y = b.begin();
        for (; x != a.end() && y != b.end(); ++x, ++y) {
            if (const int keys = compareTexts(x->first, y->first))
                return keys;
            if (const int values = x->second.compare(y->second))
                return values;
        }
        return x == a.end() ? (y == b.end() ? 0 : -1) : 1;
    }
    if (ta == T::List && tb == T::List) {
        static const VariantList none;
        const VariantList& a = m_value.list ? *m_value.list : none;
        const VariantList& b = other.m_value.list ? *other.m_value.list : none;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
            if (const int c = a[i].compare(b[i]))
                return c;
        }
        return threeWay(a.size(), b.size());
    }
    if (ta == T::UIntHex && tb == T::UIntHex)
        return threeWay(m_value.u32, other.m_value.u32);
    bool okA = false;
    bool okB = false;
    const String textA = toString(&okA);
    const String textB = other.toString(&okB);
    if (!okA || !okB)
        throw ComparisonException();
    return compareTexts(textA, textB);
}

bool operator<(const Variant& a, const Variant& b)
{
    return a.orderCompare(b) < 0;
}

} // namespace quor
