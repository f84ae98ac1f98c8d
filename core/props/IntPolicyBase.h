#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "core/props/PropertyPolicy.h"
#include "core/text/NumberText.h"

namespace quor {

// Integer values shown in a number base: base 2 as "0b" and one digit per bit of the value type, base 16 as "0x"
// and one upper-case digit per four bits, any other base as the plain number text.
class IntPolicyBase : public PropertyPolicy {
public:
    explicit IntPolicyBase(int base = 10, SerializeMode serializeMode = SerializeMode::Always, int32_t editorStyle = 0)
        : PropertyPolicy(serializeMode, editorStyle), m_base(base)
    {
    }

    int base() const { return m_base; }
    void setBase(int base) { m_base = base; }

    template <class V> String text(V value) const
    {
        static_assert(std::is_integral_v<V> && !std::is_same_v<V, bool>);
        constexpr int bits = int(sizeof(V) * 8);
        if (m_base == 2)
            return String(L"0b") + String::fixedWidth(numberToString(value, 2), bits, L'0');
        if (m_base == 16)
            return String(L"0x") + String::fixedWidth(numberToString(value, 16), bits / 4, L'0');
        return numberToString(value, m_base);
    }

protected:
    // The text without the "0b" that text() puts before binary digits (the binary reader takes digits only);
    // "0x" needs no care, the hexadecimal reader accepts it.
    String digitsOf(const String& text) const;

private:
    int m_base;
};

// Signed integers with an optional default (value properties over int).
class SignedIntPolicy : public IntPolicyBase {
public:
    explicit SignedIntPolicy(int base = 10, int32_t defaultValue = 0, bool hasDefault = false,
                             SerializeMode serializeMode = SerializeMode::Always, int32_t editorStyle = 0)
        : IntPolicyBase(base, serializeMode, editorStyle), m_default(defaultValue), m_hasDefault(hasDefault)
    {
    }

    int32_t defaultValue() const { return m_default; }
    bool hasDefault() const { return m_hasDefault; }

    // Bases 2 and 16 hold the two's complement that text() writes for negative values: read unsigned, then
    // reinterpreted.
    template <class V> bool fromText(const String& text, V& value) const
    {
        static_assert(std::is_signed_v<V>);
        const bool twosComplement = base() == 2 || base() == 16;
        if constexpr (sizeof(V) > 4)
            value = twosComplement ? V(stringToUInt64(digitsOf(text), nullptr, base()))
                                   : V(stringToInt64(digitsOf(text), nullptr, base()));
        else
            value = twosComplement ? V(int32_t(stringToUInt(digitsOf(text), nullptr, base())))
                                   : V(stringToInt(digitsOf(text), nullptr, base()));
        return true;
    }
    template <class V> Variant toVariant(V value) const
    {
        if constexpr (sizeof(V) > 4)
            return Variant(static_cast<long long>(value));
        else
            return Variant(static_cast<int>(value));
    }
    template <class V> bool fromVariant(const Variant& variant, V& value) const
    {
        if (isTextVariant(variant))
            return fromText(variant.toString(), value);
        value = sizeof(V) > 4 ? V(variant.toInt64()) : V(variant.toInt());
        return true;
    }
    template <class V> bool isDefaultValue(V value) const { return m_hasDefault && int64_t(value) == m_default; }

private:
    int32_t m_default;
    bool m_hasDefault;
};

// Unsigned integers (16, 32 or 64 bits) with an optional 32-bit default; the editor may offer a decimal/hexadecimal
// switch. Texts are read in the policy's base; an unreadable text throws BadStringConversion.
class UnsignedIntPolicy : public IntPolicyBase {
public:
    explicit UnsignedIntPolicy(int base = 10, uint32_t defaultValue = 0, bool hasDefault = false,
                               bool hexOption = false, SerializeMode serializeMode = SerializeMode::Always,
                               int32_t editorStyle = 0)
        : IntPolicyBase(base, serializeMode, editorStyle), m_default(defaultValue), m_hasDefault(hasDefault),
          m_hexOption(hexOption)
    {
    }

    uint32_t defaultValue() const { return m_default; }
    bool hasDefault() const { return m_hasDefault; }
    bool hexOption() const { return m_hexOption; }

    // 16- and 32-bit values are read as 32-bit numbers and cut to their width.
    template <class V> bool fromText(const String& text, V& value) const
    {
        static_assert(std::is_unsigned_v<V> && !std::is_same_v<V, bool>);
        if constexpr (sizeof(V) > 4)
            value = V(stringToUInt64(digitsOf(text), nullptr, base()));
        else
            value = V(stringToUInt(digitsOf(text), nullptr, base()));
        return true;
    }
    template <class V> Variant toVariant(V value) const
    {
        if constexpr (sizeof(V) > 4)
            return Variant(static_cast<unsigned long long>(value));
        else
            return Variant(static_cast<unsigned>(value));
    }
    template <class V> bool fromVariant(const Variant& variant, V& value) const
    {
        if (isTextVariant(variant))
            return fromText(variant.toString(), value);
        value = sizeof(V) > 4 ? V(variant.toUInt64()) : V(variant.toUInt());
        return true;
    }
    // The narrower of value and default is widened before they are compared.
    template <class V> bool isDefaultValue(V value) const
    {
        return m_hasDefault && uint64_t(value) == uint64_t(m_default);
    }

private:
    uint32_t m_default;
    bool m_hasDefault;
    bool m_hexOption;
};

// Unsigned values kept within [minimum, maximum]: texts in any base its prefix names, shown in decimal; values out
// of range are clamped, never refused. Edited with a spin box (or an integer edit for ranges a double cannot hold).
class BoundedIntPolicy : public PropertyPolicy {
public:
    BoundedIntPolicy(int64_t minimum, int64_t maximum, SerializeMode serializeMode = SerializeMode::Always,
                     int32_t editorStyle = 0)
        : PropertyPolicy(serializeMode, editorStyle), m_minimum(minimum), m_maximum(maximum)
    {
    }

    int64_t minimum() const { return m_minimum; }
    int64_t maximum() const { return m_maximum; }

    // The value cut to the width of V and compared, as an unsigned number, with minimum and maximum cut the same
    // way: above maximum gives maximum, otherwise the larger of the value and minimum.
    template <class V> V clamp(uint64_t value) const
    {
        static_assert(std::is_unsigned_v<V> && !std::is_same_v<V, bool>);
        const V cut = V(value);
        const V low = V(uint64_t(m_minimum));
        const V high = V(uint64_t(m_maximum));
        if (cut > high)
            return high;
        return std::max(cut, low);
    }

    template <class V> String text(V value) const { return numberToString(value, 10); }
    // The base is taken from the text (an empty text reads as 0 and is clamped).
    template <class V> bool fromText(const String& text, V& value) const
    {
        if constexpr (sizeof(V) > 4)
            value = clamp<V>(stringToUInt64(text, nullptr, -1));
        else
            value = clamp<V>(stringToUInt(text, nullptr, -1));
        return true;
    }
    template <class V> Variant toVariant(V value) const { return Variant(static_cast<int>(value)); }
    template <class V> bool fromVariant(const Variant& variant, V& value) const
    {
        value = sizeof(V) > 4 ? clamp<V>(variant.toUInt64()) : clamp<V>(variant.toUInt());
        return true;
    }
    template <class V> bool isDefaultValue(V) const { return false; }

private:
    int64_t m_minimum;
    int64_t m_maximum;
};

} // namespace quor
