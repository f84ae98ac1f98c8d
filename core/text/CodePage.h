#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/text/String.h"

// Conversions between wide text and byte texts in a code page. The "ANSI" code page is Windows-1252 and the "OEM"
// code page is CP437 on every machine (fixed tables), so files written on Windows read the same here.
// Invalid input is replaced, never reported: undecodable UTF-8 becomes U+FFFD, unmappable characters become '?'.

namespace quor {

inline constexpr unsigned CP_ACP = 0;   // ANSI code page: Windows-1252
inline constexpr unsigned CP_OEMCP = 1; // OEM code page: CP437
inline constexpr unsigned CP_437 = 437;
inline constexpr unsigned CP_1252 = 1252;
inline constexpr unsigned CP_UTF16LE = 1200; // UTF-16 little-endian, two bytes per unit
inline constexpr unsigned CP_ISO_8859_1 = 28591;
inline constexpr unsigned CP_UTF8 = 65001;

// Narrow text up to its NUL decoded in a code page; null or empty gives the empty text.
std::wstring toWide(const char* text, unsigned codePage = CP_ACP);
// Exactly count bytes decoded; a NUL produced as the last unit is dropped.
// (count is a size_t so that toWide(text, 65001) cannot silently pick this form: it does not compile.)
std::wstring toWide(const char* bytes, size_t count, unsigned codePage = CP_ACP);
std::wstring toWide(const std::string& bytes, unsigned codePage = CP_ACP);

// count units encoded in a code page; a NUL produced as the last byte is dropped.
std::string toNarrow(const wchar_t* text, size_t count, unsigned codePage = CP_ACP);
// Units up to the NUL; null gives the empty text.
std::string toNarrow(const wchar_t* text, unsigned codePage = CP_ACP);
std::string toNarrow(const wxString& text, unsigned codePage = CP_ACP);

// UTF-8 of all units of a text.
std::string toUtf8(const wxString& text);

// A reusable byte buffer for repeated UTF-8 conversions; after toUtf8 its length includes the terminating NUL.
class Utf8Buffer {
public:
    const char* data() const { return m_data.get(); }
    size_t length() const { return m_length; }
    size_t capacity() const { return m_capacity; }

private:
    friend void toUtf8(const wchar_t* text, Utf8Buffer& buffer);

    std::unique_ptr<char[]> m_data;
    size_t m_length = 0;
    size_t m_capacity = 0;
};

// UTF-8 of the text up to its NUL into buffer, which grows to the larger of twice its capacity and the size
// needed; a null text gives a length of 1 (one NUL byte).
void toUtf8(const wchar_t* text, Utf8Buffer& buffer);

// Encodes text for a stored document: 1200 gives the UTF-16LE units followed by a NUL unit; 28591 and 65001 the
// converted bytes followed by one NUL byte. An empty text empties out. Other code pages throw quor::Exception.
void EncodeString(const wxString& text, std::vector<char>& out, unsigned codePage);
// Decodes count bytes of a stored document: 1200 gives count / 2 UTF-16LE units (NUL units kept); 28591 and 65001
// the converted bytes. Other code pages throw quor::Exception.
void DecodeString(String& out, const char* bytes, size_t count, unsigned codePage);

// ---- UTF-16 at file and device boundaries ----

// The text as UTF-16 units (code points above U+FFFF as surrogate pairs).
std::u16string toUtf16(const wxString& text);
// The number of UTF-16 units of the text.
size_t utf16Length(const wxString& text);
// UTF-16 units to text: surrogate pairs are joined, a lone surrogate is kept as its unit.
String fromUtf16(const char16_t* units, size_t count);
String fromUtf16(const std::u16string& units);

// The text as UTF-16LE bytes (2 per unit, no terminating NUL).
std::vector<char> toUtf16le(const wxString& text);
// Appends the UTF-16LE bytes of the text to out.
void appendUtf16le(const wxString& text, std::vector<char>& out);
// byteCount / 2 UTF-16LE units to text (an odd last byte is ignored; NUL units are kept).
String fromUtf16le(const void* bytes, size_t byteCount);

} // namespace quor
