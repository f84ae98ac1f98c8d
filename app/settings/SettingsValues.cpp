#include "app/settings/SettingsValues.h"

#include "app/settings/SettingsJson.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>

namespace quor {

void appendSettingsKeyUtf8(std::string& out, std::wstring_view key)
{
    for (const wchar_t character : key) {
        auto c = static_cast<uint32_t>(character);
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
            continue;
        }
        // The original UTF-8 scheme, which covers 31 bits, and one more lead byte for the 32nd: order-preserving.
        int tail = c < 0x800 ? 1 : c < 0x10000 ? 2 : c < 0x200000 ? 3 : c < 0x4000000 ? 4 : c < 0x80000000 ? 5 : 6;
        static constexpr unsigned char kLead[] = {0, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC, 0xFE};
        char bytes[7];
        for (int i = tail; i > 0; --i) {
            bytes[i] = static_cast<char>(0x80 | (c & 0x3F));
            c >>= 6;
        }
        bytes[0] = static_cast<char>(kLead[tail] | c);
        out.append(bytes, static_cast<size_t>(tail) + 1);
    }
}

std::wstring settingsKeyFromUtf8(std::string_view key)
{
    std::wstring out;
    out.reserve(key.size());
    for (size_t i = 0; i < key.size();) {
        const auto lead = static_cast<unsigned char>(key[i++]);
        if (lead < 0x80) {
            out.push_back(static_cast<wchar_t>(lead));
            continue;
        }
        const int tail = lead >= 0xFE   ? 6
                         : lead >= 0xFC ? 5
                         : lead >= 0xF8 ? 4
                         : lead >= 0xF0 ? 3
                         : lead >= 0xE0 ? 2
                                        : 1;
        uint32_t c = tail == 6 ? 0 : lead & (0x3Fu >> tail);
        for (int k = 0; k < tail && i < key.size(); ++k)
            c = (c << 6) | (static_cast<unsigned char>(key[i++]) & 0x3F);
        out.push_back(static_cast<wchar_t>(c));
    }
    return out;
}

namespace {

// A wide key as UTF-8, in a buffer that holds short keys without an allocation.
class KeyBytes {
public:
    explicit KeyBytes(std::wstring_view key)
    {
        m_text.reserve(64);
        appendSettingsKeyUtf8(m_text, key);
    }
    std::string_view view() const { return m_text; }

private:
    std::string m_text;
};

bool isPlainKey(std::string_view key)
{
    for (const char c : key) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 32 || u > 126 || u == '"' || u == '\\')
            return false;
    }
    return true;
}

constexpr size_t kMaxTextLength = SettingsValues::kMaxPendingText;

} // namespace

std::wstring SettingsValues::keyAt(size_t index) const
{
    return settingsKeyFromUtf8(keyBytesAt(index));
}

size_t SettingsValues::lowerBound(std::string_view key) const
{
    size_t low = 0;
    size_t high = size();
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        if (keyLess(keyBytesAt(middle), key))
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

size_t SettingsValues::indexOf(std::string_view key) const
{
    const size_t at = lowerBound(key);
    return at < size() && keyBytesAt(at) == key ? at : npos;
}

void SettingsValues::decode(const Entry& entry) const
{
    Variant value;
    // A pending text was checked when it was read, so it decodes.
    decodeSettingsJsonValue(m_bytes.data() + entry.textAt, entry.textLength, value);
    entry.value = std::move(value);
    entry.pending = 0;
    if (!entry.canonical) {
        m_unusedBytes += entry.textLength;
        entry.textLength = 0;
    }
}

const Variant& SettingsValues::valueAt(size_t index) const
{
    const Entry& entry = entryAt(index);
    if (entry.pending)
        decode(entry);
    return entry.value;
}

std::string_view SettingsValues::textAt(size_t index) const
{
    const Entry& entry = entryAt(index);
    if (!entry.canonical)
        return {};
    return {m_bytes.data() + entry.textAt, entry.textLength};
}

void SettingsValues::keepTextAt(size_t index, std::string_view text) const
{
    const Entry& entry = entryAt(index);
    if (entry.pending || text.empty() || text.size() > kMaxTextLength)
        return;
    if (entry.canonical)
        m_unusedBytes += entry.textLength;
    entry.textAt = static_cast<uint32_t>(appendBytes(text.data(), text.size()));
    entry.textLength = static_cast<uint32_t>(text.size());
    entry.canonical = 1;
}

void SettingsValues::dropText(Entry& entry)
{
    if (entry.pending)
        decode(entry);
    if (entry.canonical) {
        m_unusedBytes += entry.textLength;
        entry.textLength = 0;
        entry.canonical = 0;
    }
}

const Variant* SettingsValues::find(std::wstring_view key) const
{
    const size_t at = indexOf(KeyBytes(key).view());
    return at == npos ? nullptr : &valueAt(at);
}

Variant* SettingsValues::find(std::wstring_view key)
{
    const size_t at = indexOf(KeyBytes(key).view());
    if (at == npos)
        return nullptr;
    dropText(entryAt(at));
    compactIfSparse();
    return &entryAt(at).value;
}

bool SettingsValues::contains(std::wstring_view key) const
{
    return indexOf(KeyBytes(key).view()) != npos;
}

size_t SettingsValues::appendBytes(const char* bytes, size_t length) const
{
    const size_t at = m_bytes.size();
    if (at + length > UINT32_MAX)
        throw std::length_error("settings text too long");
    m_bytes.insert(m_bytes.end(), bytes, bytes + length);
    return at;
}

SettingsValues::Entry& SettingsValues::insertAt(size_t index, std::string_view key)
{
    if (key.size() > INT32_MAX)
        throw std::length_error("settings key too long");
    Entry entry;
    entry.keyLength = static_cast<uint32_t>(key.size());
    entry.keyPlain = isPlainKey(key);
    // The key is never a view of this map's own bytes (callers convert wide keys into a buffer of their own).
    entry.keyAt = static_cast<uint32_t>(appendBytes(key.data(), key.size()));
    return placeAt(index, std::move(entry));
}

SettingsValues::Entry& SettingsValues::placeAt(size_t index, Entry&& entry)
{
    const size_t count = size();
    if (index == count) {
        m_slots.push_back(std::move(entry));
        return m_slots.back();
    }
    if (index < count / 2 && m_first == 0 && count >= 64) {
        // Room before the first entry for this key and the next ones that sort near the front: one move of all
        // entries now instead of one at each of them.
        const size_t room = count / 16;
        m_slots.insert(m_slots.begin(), room, Entry());
        m_first = room;
    }
    if (index < count / 2 && m_first > 0) {
        const auto first = m_slots.begin() + static_cast<std::ptrdiff_t>(m_first);
        std::move(first, first + static_cast<std::ptrdiff_t>(index), first - 1);
        --m_first;
        Entry& placed = entryAt(index);
        placed = std::move(entry);
        return placed;
    }
    return *m_slots.insert(m_slots.begin() + static_cast<std::ptrdiff_t>(m_first + index), std::move(entry));
}

void SettingsValues::removeAt(size_t index)
{
    const auto first = m_slots.begin() + static_cast<std::ptrdiff_t>(m_first);
    const auto at = first + static_cast<std::ptrdiff_t>(index);
    if (index < size() / 2) {
        std::move_backward(first, at, at + 1);
        *first = Entry();
        ++m_first;
    } else {
        m_slots.erase(at);
    }
}

Variant& SettingsValues::obtain(std::wstring_view key, bool& inserted)
{
    const KeyBytes bytes(key);
    const size_t at = lowerBound(bytes.view());
    inserted = !(at < size() && keyBytesAt(at) == bytes.view());
    if (inserted)
        return insertAt(at, bytes.view()).value;
    dropText(entryAt(at));
    compactIfSparse();
    return entryAt(at).value;
}

bool SettingsValues::addIfAbsent(std::wstring_view key, Variant&& value)
{
    const KeyBytes bytes(key);
    size_t at = size();
    if (at != 0 && !keyLess(keyBytesAt(at - 1), bytes.view())) {
        at = lowerBound(bytes.view());
        if (keyBytesAt(at) == bytes.view())
            return false;
    }
    insertAt(at, bytes.view()).value = std::move(value);
    return true;
}

size_t SettingsValues::adoptText(const char* bytes, size_t length)
{
    return appendBytes(bytes, length);
}

void SettingsValues::noteUnusedBytes(size_t count)
{
    m_unusedBytes += count;
}

bool SettingsValues::addPending(size_t keyAt, std::string_view key, bool keyPlain, size_t textAt, size_t textLength,
                                bool canonical)
{
    if (textLength == 0 || textLength > kMaxTextLength)
        throw std::length_error("settings value too long");
    const std::string_view view = keyAt == npos ? key : std::string_view(m_bytes.data() + keyAt, key.size());
    const size_t count = size();
    size_t at = count;
    if (count != 0 && !keyLess(keyBytesAt(count - 1), view)) {
        at = lowerBound(view);
        if (keyBytesAt(at) == view)
            return false;
    }
    // The key's bytes go in first: when that fails the map is unchanged.
    const auto keyOffset = static_cast<uint32_t>(keyAt == npos ? appendBytes(key.data(), key.size()) : keyAt);
    const auto fill = [&](Entry& entry) {
        entry.keyAt = keyOffset;
        entry.keyLength = static_cast<uint32_t>(key.size());
        entry.keyPlain = keyPlain;
        entry.textAt = static_cast<uint32_t>(textAt);
        entry.textLength = static_cast<uint32_t>(textLength);
        entry.pending = 1;
        entry.canonical = canonical;
    };
    if (at == count) {
        // Made in place: a copy of an entry built beside it would read back its fields, written in parts, as whole
        // words, which the processor cannot take from its pending writes.
        fill(m_slots.emplace_back());
    } else {
        Entry entry;
        fill(entry);
        placeAt(at, std::move(entry));
    }
    return true;
}

bool SettingsValues::erase(std::wstring_view key)
{
    const size_t at = indexOf(KeyBytes(key).view());
    if (at == npos)
        return false;
    const Entry& entry = entryAt(at);
    m_unusedBytes += entry.keyLength + (entry.pending || entry.canonical ? entry.textLength : 0);
    removeAt(at);
    compactIfSparse();
    return true;
}

void SettingsValues::compactIfSparse()
{
    if (m_unusedBytes <= 4096 || m_unusedBytes * 2 <= m_bytes.size())
        return;
    // Room to spare for the texts of the values that change and are written anew before the next compaction.
    std::vector<char> bytes;
    bytes.reserve((m_bytes.size() - m_unusedBytes) * 2);
    for (size_t i = 0; i < size(); ++i) {
        Entry& entry = entryAt(i);
        const char* key = m_bytes.data() + entry.keyAt;
        entry.keyAt = static_cast<uint32_t>(bytes.size());
        bytes.insert(bytes.end(), key, key + entry.keyLength);
        if (entry.pending || entry.canonical) {
            const char* text = m_bytes.data() + entry.textAt;
            entry.textAt = static_cast<uint32_t>(bytes.size());
            bytes.insert(bytes.end(), text, text + entry.textLength);
        }
    }
    m_bytes = std::move(bytes);
    m_unusedBytes = 0;
}

void SettingsValues::clear()
{
    m_slots.clear();
    m_first = 0;
    m_bytes.clear();
    m_unusedBytes = 0;
}

void SettingsValues::reserve(size_t entries, size_t keyCharacters)
{
    if (m_slots.empty()) {
        // A few free slots before the first entry; a vector of default entries is cheap to make.
        m_first = std::min<size_t>(entries / 64 + 4, 64);
        m_slots.reserve(m_first + entries);
        m_slots.resize(m_first);
    } else {
        m_slots.reserve(m_slots.size() + entries);
    }
    m_bytes.reserve(m_bytes.size() + keyCharacters);
}

} // namespace quor
