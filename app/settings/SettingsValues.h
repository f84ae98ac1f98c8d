// The key/value map of the settings store: entries sorted by key in one array, the keys (as UTF-8) and the values'
// JSON texts in one shared byte buffer. Values read from a file stay as their JSON text until first asked for, and a
// value's text is kept until the value changes, so that a save writes unchanged values as bytes. Used from one
// thread (the GUI thread): even reading may decode a value.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/value/Variant.h"

namespace quor {

class SettingsValues {
public:
    // Iterates in key order over (key, value) pairs.
    class const_iterator {
    public:
        using value_type = std::pair<std::wstring, const Variant&>;
        const_iterator(const SettingsValues* map, size_t index) : m_map(map), m_index(index) {}
        value_type operator*() const { return {m_map->keyAt(m_index), m_map->valueAt(m_index)}; }
        const_iterator& operator++()
        {
            ++m_index;
            return *this;
        }
        bool operator==(const const_iterator& other) const { return m_index == other.m_index; }

    private:
        const SettingsValues* m_map;
        size_t m_index;
    };

    SettingsValues() = default;
    SettingsValues(const SettingsValues&) = delete;
    SettingsValues& operator=(const SettingsValues&) = delete;

    size_t size() const { return m_slots.size() - m_first; }
    bool empty() const { return size() == 0; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }
    std::wstring keyAt(size_t index) const;
    // The key's UTF-8 bytes, valid until the map changes or saves.
    std::string_view keyBytesAt(size_t index) const
    {
        const Entry& entry = entryAt(index);
        return {m_bytes.data() + entry.keyAt, entry.keyLength};
    }
    // The key is printable ASCII without quote or backslash: its JSON form is its bytes in quotes.
    bool keyIsPlainAt(size_t index) const { return entryAt(index).keyPlain; }
    // The value, decoded from its text at the first request.
    const Variant& valueAt(size_t index) const;
    // The value's JSON text as the store writes it, when known (empty otherwise); valid until the map changes.
    std::string_view textAt(size_t index) const;
    // Keeps text as the JSON form of the value at index until the value changes.
    void keepTextAt(size_t index, std::string_view text) const;

    // The value stored under the key, or null.
    const Variant* find(std::wstring_view key) const;
    // The same for changing the value in place: its kept text is dropped.
    Variant* find(std::wstring_view key);
    bool contains(std::wstring_view key) const;
    // The value of the key for changing it (its kept text dropped), added as Null when absent (inserted tells
    // which).
    Variant& obtain(std::wstring_view key, bool& inserted);
    // Adds the pair when the key is absent and answers whether it did. Keys arriving in ascending order go at the end
    // without a search.
    bool addIfAbsent(std::wstring_view key, Variant&& value);
    // Removes the key; false when it is absent.
    bool erase(std::wstring_view key);
    void clear();
    // Room for that many more entries and key characters. An empty map also makes room before its first entry, for
    // the few keys that come after a file's sorted ones but sort before them.
    void reserve(size_t entries, size_t keyCharacters);

    // ---- reading a JSON text without decoding its values (for the JSON reader) ----

    // Copies the bytes into the buffer; the offset they start at, for the two calls below.
    size_t adoptText(const char* bytes, size_t length);
    // Adds a key absent from the map with its value still as JSON text: the key is UTF-8 bytes of the adopted text
    // (at keyAt) or given (key, when keyAt is npos); the value's text is adopted too, and canonical when it is
    // exactly what the writer would write for it. Keys arriving in ascending order go at the end without a search.
    // False when the key is present.
    bool addPending(size_t keyAt, std::string_view key, bool keyPlain, size_t textAt, size_t textLength,
                    bool canonical);
    // addPending's usual case, inline: a plain key of the adopted text that sorts after the last key, a value text of
    // a length the map holds, and room for the entry. False, with nothing done, otherwise.
    bool appendPendingInOrder(size_t keyAt, size_t keyLength, size_t textAt, size_t textLength, bool canonical)
    {
        if (m_slots.size() == m_slots.capacity() || size() == 0 || textLength == 0 || textLength > kMaxPendingText)
            return false;
        const std::string_view key(m_bytes.data() + keyAt, keyLength);
        if (!keyLess(keyBytesAt(size() - 1), key))
            return false;
        Entry& entry = m_slots.emplace_back();
        entry.keyAt = static_cast<uint32_t>(keyAt);
        entry.keyLength = static_cast<uint32_t>(keyLength);
        entry.keyPlain = 1;
        entry.textAt = static_cast<uint32_t>(textAt);
        entry.textLength = static_cast<uint32_t>(textLength);
        entry.pending = 1;
        entry.canonical = canonical;
        return true;
    }
    // Bytes of adopted texts that no entry uses (white space, separators, skipped members).
    void noteUnusedBytes(size_t count);

    static constexpr size_t npos = static_cast<size_t>(-1);
    // The longest value text an entry holds.
    static constexpr size_t kMaxPendingText = (size_t(1) << 30) - 1;

private:
    // Byte order of two keys (as std::string_view's), eight bytes at a time: keys of one component share long
    // beginnings.
    static bool keyLess(std::string_view a, std::string_view b)
    {
        const size_t common = a.size() < b.size() ? a.size() : b.size();
        size_t i = 0;
        for (; i + 8 <= common; i += 8) {
            uint64_t x;
            uint64_t y;
            std::memcpy(&x, a.data() + i, 8);
            std::memcpy(&y, b.data() + i, 8);
            if (x != y) {
                if constexpr (std::endian::native == std::endian::little)
                    return __builtin_bswap64(x) < __builtin_bswap64(y);
                else
                    return x < y;
            }
        }
        for (; i < common; ++i)
            if (a[i] != b[i])
                return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]);
        return a.size() < b.size();
    }

    struct Entry {
        uint32_t keyAt = 0;
        uint32_t keyLength : 31 = 0;
        uint32_t keyPlain : 1 = 0;
        // The value's JSON text: the one to decode while pending, the one to write when canonical.
        mutable uint32_t textAt = 0;
        mutable uint32_t textLength : 30 = 0;
        mutable uint32_t pending : 1 = 0;
        mutable uint32_t canonical : 1 = 0;
        mutable Variant value;
    };

    Entry& entryAt(size_t index) { return m_slots[m_first + index]; }
    const Entry& entryAt(size_t index) const { return m_slots[m_first + index]; }
    // Puts the entry at index: in the first half the entries before it move one slot towards the front (free slots
    // are made there when none are left), in the second half those after it move one slot back.
    Entry& placeAt(size_t index, Entry&& entry);
    // Removes the entry at index, moving the entries of the same half as placeAt does.
    void removeAt(size_t index);
    // The index of the first entry whose key is not less than key (UTF-8).
    size_t lowerBound(std::string_view key) const;
    // The entry of the key, or npos.
    size_t indexOf(std::string_view key) const;
    Entry& insertAt(size_t index, std::string_view key);
    void decode(const Entry& entry) const;
    // The entry's value is about to change: its text is no longer its JSON form.
    void dropText(Entry& entry);
    // Appends bytes to the buffer; the offset they start at.
    size_t appendBytes(const char* bytes, size_t length) const;
    // Rebuilds the buffer with only the bytes entries use, when most of it is unused.
    void compactIfSparse();

    // The entries in key order are m_slots[m_first...]: slots before them are free, so that a key sorting near the
    // front goes in by moving the few entries before it instead of all after it.
    std::vector<Entry> m_slots;
    size_t m_first = 0;
    mutable std::vector<char> m_bytes;
    // Bytes in m_bytes that no entry uses.
    mutable size_t m_unusedBytes = 0;
};

// The key as the map holds it: UTF-8, characters that are not Unicode scalar values encoded the same way, so that
// every wide text has one form and byte order is character order.
void appendSettingsKeyUtf8(std::string& out, std::wstring_view key);
std::wstring settingsKeyFromUtf8(std::string_view key);

} // namespace quor
