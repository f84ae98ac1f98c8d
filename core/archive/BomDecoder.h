#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>

#include "core/text/String.h"

// Detection of a byte order mark at the start of a stream, and decoding of stream bytes into text.
namespace quor {

class TStream;

// Detects the mark at the start of the stream and leaves the stream just behind it (or at the start when there is
// none): 65001 (EF BB BF), 1200 (FF FE), 1201 (FE FF), 12000 (FF FE 00 00), 12001 (00 00 FE FF), otherwise 28591.
// Throws ArchiveException when the stream is not at its start.
int32_t readByteOrderMark(std::istream& stream);
// The same on the system's seekable byte stream; a read that raises counts as the end of the data.
int32_t readByteOrderMark(TStream& stream);

// The same on bytes in memory; markLength receives the mark's length (0 when there is none).
int32_t detectByteOrderMark(const char* bytes, size_t size, size_t& markLength);

// Decodes bytes of a code page: 1200 / 1201 UTF-16 (little / big endian, an odd last byte dropped), 28591 read as
// Windows-1252, 65001 UTF-8. When the result is empty (invalid UTF-8, for example) the bytes are read as
// Windows-1252 instead. Any other code page throws ArchiveException "Unhandled codepage".
void decodeText(const char* bytes, size_t count, String& out, int32_t codePage);
// Strict UTF-8 decoding into wide text; false for any malformed, overlong or surrogate sequence.
bool decodeUtf8Strict(const char* bytes, size_t count, std::wstring& out);
// Reads everything from the stream's position to its end and decodes it.
void decodeStreamText(std::istream& stream, String& out, int32_t codePage);

} // namespace quor
