#pragma once

#include <cstdint>

#include "core/props/EnumTextTable.h"
#include "core/props/PropertyPolicy.h"

namespace quor {

// Choices of an enumeration E, shown and stored as the texts of E's table and chosen from a combo box listing the
// table in editorOrder. Texts are read without regard to case and never fail: an unknown text gives the table's
// fallback.
template <class E> class EnumPolicy : public PropertyPolicy {
public:
    explicit EnumPolicy(E defaultValue = E(), SerializeMode serializeMode = SerializeMode::Always,
                        int32_t editorStyle = 0)
        : PropertyPolicy(serializeMode, editorStyle), m_default(defaultValue)
    {
    }

    E defaultValue() const { return m_default; }
    void setDefaultValue(E value) { m_default = value; }
    static const EnumTextTable<E>& table() { return EnumTextTable<E>::instance(); }

    String text(E value) const { return table().textOf(value); }
    bool fromText(const String& text, E& value) const
    {
        value = table().valueOfNoCase(text);
        return true;
    }
    Variant toVariant(E value) const { return Variant(text(value)); }
    bool fromVariant(const Variant& variant, E& value) const
    {
        if (isTextVariant(variant))
            return fromText(variant.toString(), value);
        value = static_cast<E>(variant.toInt());
        return true;
    }
    bool isDefaultValue(E value) const { return value == m_default; }

private:
    E m_default;
};

} // namespace quor
