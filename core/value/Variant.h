#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/text/String.h"

class wxBitmap;
class wxFont;

namespace quor {

namespace gui::wx {
class Icon;
}

class Variant;
// Ordered map from text keys to values, and list of values: the container kinds of a Variant.
using VariantMap = std::map<String, Variant>;
using VariantList = std::vector<Variant>;
using ByteVector = std::vector<uint8_t>;

// The one dynamically typed value of the system: a kind code and an eight-byte payload that owns a heap object for
// the kinds that do not fit (texts, toolkit objects, bytes, maps, lists). Settings, properties and models exchange
// their values as Variants. Conversions never throw for a kind mismatch: they report through an optional ok flag
// and give the neutral value; only the integer and real conversions of unreadable texts throw when no ok flag is
// given (BadStringConversion).
class Variant {
public:
    // Kind codes; the numbers are stored and compared, so they never change. 2, 8, 11 and 12 are not used.
    enum class Type : uint32_t {
        Invalid = 0, // no value at all
        Null = 1,    // an explicitly empty value (the default)
        Bool = 3,
        Int = 4,
        UInt = 5,
        Int64 = 6,
        UInt64 = 7,
        Double = 9,
        Float = 10,
        Pointer = 13, // opaque 64-bit value compared by identity
        Colour = 14,  // 0xAARRGGBB
        OpaqueA = 15,
        OpaqueB = 16,
        String = 17,
        StdString = 18, // UTF-8 narrow text
        Bitmap = 19,
        Font = 20,
        Icon = 21,
        Bytes = 22,
        Map = 23,
        List = 24,
        UIntHex = 25, // unsigned 32-bit shown in hexadecimal
    };

    struct Rgba {
        uint8_t red = 0;
        uint8_t green = 0;
        uint8_t blue = 0;
        uint8_t alpha = 0;
        friend bool operator==(const Rgba&, const Rgba&) = default;
    };

    Variant() noexcept {}
    Variant(bool value) noexcept : m_type(Type::Bool) { m_value.b = value; }
    Variant(int value) noexcept : m_type(Type::Int) { m_value.i32 = value; }
    Variant(unsigned value) noexcept : m_type(Type::UInt) { m_value.u32 = value; }
    Variant(long value) noexcept : m_type(Type::Int64) { m_value.i64 = value; }
    Variant(unsigned long value) noexcept : m_type(Type::UInt64) { m_value.u64 = value; }
    Variant(long long value) noexcept : m_type(Type::Int64) { m_value.i64 = value; }
    Variant(unsigned long long value) noexcept : m_type(Type::UInt64) { m_value.u64 = value; }
    Variant(double value) noexcept : m_type(Type::Double) { m_value.d = value; }
    Variant(float value) noexcept : m_type(Type::Float) { m_value.f = value; }
    Variant(const String& value);
    // Takes the text's storage.
    Variant(String&& value);
    Variant(const wxString& value);
    Variant(const wchar_t* value);
    Variant(wchar_t* value) : Variant(static_cast<const wchar_t*>(value)) {}
    // Narrow texts are taken as UTF-8 (kind StdString).
    Variant(const std::string& utf8);
    Variant(std::string&& utf8);
    Variant(const char* utf8);
    Variant(char* utf8) : Variant(static_cast<const char*>(utf8)) {}
    Variant(const wxBitmap& value);
    Variant(const wxFont& value);
    Variant(const ByteVector& value);
    Variant(ByteVector&& value);
    Variant(const VariantMap& value);
    Variant(VariantMap&& value);
    Variant(const VariantList& value);
    Variant(VariantList&& value);
    // Other pointers would silently become a Bool; opaque values go through fromPointer and friends.
    template <class T> Variant(T*) = delete;

    // A colour given in the toolkit's RGBA integer (red in the lowest byte, alpha in the highest).
    static Variant fromColour(uint32_t rgba);
    static Variant fromUIntHex(uint32_t value);
    static Variant fromPointer(const void* value);
    static Variant fromOpaqueA(uint64_t value);
    static Variant fromOpaqueB(uint64_t value);
    static Variant fromIcon(const gui::wx::Icon& icon);

    Variant(const Variant& other);
    Variant(Variant&& other) noexcept : m_type(other.m_type), m_value(other.m_value)
    {
        other.m_type = Type::Null;
        other.m_value.u64 = 0;
    }
    Variant& operator=(const Variant& other);
    Variant& operator=(Variant&& other) noexcept
    {
        if (this != &other) {
            clear();
            m_type = other.m_type;
            m_value = other.m_value;
            other.m_type = Type::Null;
            other.m_value.u64 = 0;
        }
        return *this;
    }
    ~Variant() { clear(); }

    Type type() const { return m_type; }
    bool isNull() const { return m_type == Type::Null; }
    bool isValid() const { return m_type != Type::Invalid; }

    // Each setter frees the old payload, then stores the new kind and value.
    void setBool(bool value);
    void setInt(int32_t value);
    void setUInt(uint32_t value);
    void setInt64(int64_t value);
    void setUInt64(uint64_t value);
    void setDouble(double value);
    // The toolkit's RGBA integer, as fromColour.
    void setColour(uint32_t rgba);
    void setString(const String& value);
    void setMap(const VariantMap& value);
    void setList(const VariantList& value);
    void setNull();
    // Kind Invalid.
    void reset();

    // Read-only views of the stored text (kind String), list (kind List) and map (kind Map) without a copy; null for
    // every other kind (no conversion). Valid until the variant changes.
    const String* stringIf() const { return m_type == Type::String ? m_value.string : nullptr; }
    const VariantList* listIf() const { return m_type == Type::List ? m_value.list : nullptr; }
    const VariantMap* mapIf() const { return m_type == Type::Map ? m_value.map : nullptr; }

    // The payload of the kinds Pointer, OpaqueA and OpaqueB; null for every other kind.
    void* pointer() const;
    // For kind Icon a copy of the icon, else an empty icon; getIcon assigns and answers true only for kind Icon.
    gui::wx::Icon toIcon() const;
    bool getIcon(gui::wx::Icon& icon) const;
    // For kind Bitmap a bitmap sharing the stored image data, else the null bitmap.
    wxBitmap toBitmap() const;
    bool getBitmap(wxBitmap& bitmap) const;
    // For kind Font a font sharing the stored font data, else an invalid font.
    wxFont toFont() const;

    // ---- conversions (ok, when given, receives whether the conversion succeeded) ----

    String toString(bool* ok = nullptr) const;
    bool toBool(bool* ok = nullptr) const;
    Rgba toRgba(bool* ok = nullptr) const;
    uint32_t toUIntHex(bool* ok = nullptr) const;
    int32_t toInt(bool* ok = nullptr) const;
    uint32_t toUInt(bool* ok = nullptr) const;
    int64_t toInt64(bool* ok = nullptr) const;
    uint64_t toUInt64(bool* ok = nullptr) const;
    double toDouble(bool* ok = nullptr) const;
    // Kind List (Map) is copied; a text is read as JSON. The output is emptied first and replaced only by the
    // copied or parsed container; answers whether that happened.
    bool toList(VariantList& out) const;
    VariantList toList(bool* ok = nullptr) const;
    bool toMap(VariantMap& out) const;
    VariantMap toMap(bool* ok = nullptr) const;

    // ---- comparison ----

    // Value equality across kinds (numbers by value, texts by text, containers element by element, otherwise
    // by text form). A Null equals nothing, itself included; Invalid equals Invalid.
    bool equals(const Variant& other) const;
    // False when the kinds differ, else equals.
    bool equalsSameType(const Variant& other) const;

    friend bool operator==(const Variant& a, const Variant& b) { return a.equals(b); }
    // A strict ordering for sorted views and keyed containers: numbers by value (NaN first), texts by code units,
    // containers lexicographically, Invalid before everything; kinds without a common order by kind code.
    friend bool operator<(const Variant& a, const Variant& b);
    // The three-way form of that ordering: -1, 0 (equivalent) or 1. Never throws.
    int orderCompare(const Variant& other) const;
    // The checked three-way comparison: -1, 0 or 1 like orderCompare for values that have an order between them,
    // and a map or list against another kind by their JSON texts. Throws ComparisonException when either side is
    // a bitmap, font or icon, when only one side is a byte vector, and when either side has no text form to fall
    // back on. Containers compare their elements by this comparison.
    int compare(const Variant& other) const;

private:
    friend class VariantJsonAccess;
    friend class VariantTextAccess;

    union Payload {
        bool b;
        int32_t i32;
        uint32_t u32;
        int64_t i64;
        uint64_t u64;
        double d;
        float f;
        void* p;
        String* string;
        std::string* stdString;
        wxBitmap* bitmap;
        wxFont* font;
        gui::wx::Icon* icon;
        ByteVector* bytes;
        VariantMap* map;
        VariantList* list;
    };

    // Frees the heap object of the owning kinds (a null pointer is tolerated); the kind is left for the caller to
    // overwrite, so this is never called on its own from outside. The kinds without one cost only the test.
    void clear() noexcept
    {
        if (isOwning())
            freePayload();
    }
    void freePayload() noexcept;
    // Copies the kind and the payload of other into this (which holds no heap object); the new heap object is
    // complete before it is stored.
    void copyFrom(const Variant& other);
    bool isOwning() const { return m_type >= Type::String && m_type <= Type::List; }
    uint64_t integerBits(bool* ok, int width, bool isSigned) const;

    Type m_type = Type::Null;
    Payload m_value{.u64 = 0};
};

} // namespace quor
