#pragma once

#include <cstdint>
#include <istream>
#include <string>

// Code-point level helpers of the parser framework: lenient UTF-8 decoding, UTF-8 encoding and the UTF-16/UTF-32
// readers used when source files carry such a byte-order mark.
namespace quor::parsers {

inline constexpr uint32_t kReplacementCharacter = 0xFFFD;

// Decodes one code point at p (p < end) and moves p behind it. Invalid or cut sequences give U+FFFD and consume the
// bytes that belonged to them (a byte that breaks a sequence is left for the next call); never reads at or past end.
uint32_t decodeUtf8(const char*& p, const char* end);

// Appends the UTF-8 form of a code point; throws EncodingException for surrogates and values above U+10FFFF.
void appendUtf8(std::string& out, uint32_t codePoint);

// Reads one code point of UTF-16 from the stream into codePoint. A high surrogate followed by a low surrogate gives
// the combined code point; followed by anything else U+FFFD (the other unit is read again next time). Returns
// false at the end of the stream (a trailing odd byte is ignored).
bool decodeUtf16(std::istream& in, bool bigEndian, uint32_t& codePoint);

// Reads one code point of UTF-32 (four bytes) from the stream; false at the end of the stream.
bool decodeUtf32(std::istream& in, bool bigEndian, uint32_t& codePoint);

} // namespace quor::parsers
