#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/archive/Archive.h"
#include "core/text/String.h"

namespace quor {

// The untranslated texts of the values of one enumeration E, shared read-only. The one instance per enumeration is
// built on first use by the function fillEnumTextTable(EnumTextTable<E>&), declared beside E (found by
// argument-dependent lookup).
template <class E> class EnumTextTable {
    static_assert(std::is_enum_v<E>);

public:
    static const EnumTextTable& instance()
    {
        static const EnumTextTable table = [] {
            EnumTextTable filled;
            fillEnumTextTable(filled);
            return filled;
        }();
        return table;
    }

    // The first entry added for a text wins its text lookup; the last entry added for a value wins its value
    // lookup.
    void add(E value, const String& text)
    {
        m_textToValue.emplace(text, value);
        m_valueToText[value] = text;
        m_entries.emplace_back(text, value);
    }
    void setFallback(E value) { m_fallback = value; }

    E fallback() const { return m_fallback; }
    // The value of the text; the fallback for a text not in the table.
    E valueOf(const String& text) const
    {
        auto found = m_textToValue.find(text);
        return found == m_textToValue.end() ? m_fallback : found->second;
    }
    // The text of the value; empty for a value not in the table.
    String textOf(E value) const
    {
        auto found = m_valueToText.find(value);
        return found == m_valueToText.end() ? String() : found->second;
    }
    bool hasValue(E value) const { return m_valueToText.count(value) != 0; }
    // The value of the entry whose text equals text without regard to case (the first such entry added); the
    // fallback, with ok cleared, for a text not in the table.
    E valueOfNoCase(const String& text, bool* ok = nullptr) const
    {
        for (const auto& [entryText, value] : m_entries) {
            if (entryText.length() == text.length() && entryText.CmpNoCase(text) == 0) {
                if (ok)
                    *ok = true;
                return value;
            }
        }
        if (ok)
            *ok = false;
        return m_fallback;
    }
    // The entries as a choice list shows them: texts in ascending order without regard to case, then by length.
    std::vector<std::pair<String, E>> editorOrder() const
    {
        std::vector<std::pair<String, E>> entries = m_entries;
        std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
            const int order = a.first.CmpNoCase(b.first);
            return order != 0 ? order < 0 : a.first.length() < b.first.length();
        });
        return entries;
    }

    // In ascending order of the texts, compared character by character.
    const std::map<String, E>& textToValue() const { return m_textToValue; }
    const std::map<E, String>& valueToText() const { return m_valueToText; }
    // All entries in the order added.
    const std::vector<std::pair<String, E>>& entries() const { return m_entries; }

private:
    E m_fallback{};
    std::map<String, E> m_textToValue;
    std::map<E, String> m_valueToText;
    std::vector<std::pair<String, E>> m_entries;
};

// Transfers an enumeration value by its table: raw archives as a 32-bit number; otherwise saving writes the value's
// text (empty for a value not in the table) and loading stores the value of the text read (the fallback for an
// unknown text).
template <class E> void serializeEnum(Archive& archive, E& value)
{
    const EnumTextTable<E>& table = EnumTextTable<E>::instance();
    if (archive.rawValues()) {
        int number = static_cast<int>(value);
        archive.transfer(number);
        if (archive.isLoading())
            value = static_cast<E>(number);
        return;
    }
    String text;
    if (archive.isSaving())
        text = table.textOf(value);
    archive.serializeValue(text);
    if (archive.isLoading())
        value = table.valueOf(text);
}

} // namespace quor
