// Text conversions of the store: UTF-8 <-> UTF-16 (lenient, U+FFFD for invalid input), Windows-1252 reads and
// writes, and the stored text forms (ASCII as bytes + NUL, other text as UTF-8 bytes + NUL + 0x03).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ox5 {

inline constexpr uint8_t kUtf8Marker = 0x03;

// Well-formed UTF-8: invalid sequences become U+FFFD.
std::string sanitizeUtf8(std::string_view text);
std::string utf16ToUtf8(std::u16string_view text);
std::u16string utf8ToUtf16(std::string_view text);
std::string cp1252ToUtf8(std::string_view bytes);
// Windows-1252 bytes of well-formed UTF-8 text; characters outside the code page become '?'.
std::string utf8ToCp1252(std::string_view text);

// The longest prefix of well-formed UTF-8 text that fits maxBytes without splitting a code point.
size_t utf8CutLength(std::string_view text, size_t maxBytes);
// The same for UTF-16 (a surrogate pair is never split).
size_t utf16CutLength(std::u16string_view text, size_t maxUnits);

// The stored form (bytes) of well-formed UTF-8 text, cut at a code point so that the whole value fits limit bytes.
std::string encodeStoredText(std::string_view utf8, size_t limit);
// The stored form (bytes) of a fixed-width text value: Windows-1252, NUL-padded or cut to width.
std::string encodeFixedText(std::string_view utf8, size_t width);
// True when the stored bytes are marked UTF-8 (a NUL followed by 0x03).
bool isMarkedUtf8(const uint8_t* bytes, size_t size);
// UTF-8 text of a stored text value: marked values as UTF-8, others as Windows-1252 up to the first NUL.
std::string decodeStoredText(const uint8_t* bytes, size_t size);

} // namespace ox5
