#include "core/archive/BomDecoder.h"

#include <istream>
#include <string>

#include "core/archive/Archive.h"
#include "core/io/Stream.h"
#include "core/text/CodePage.h"

namespace quor {

namespace {

struct Mark {
    unsigned char bytes[4];
    int length;
    int32_t codePage;
};

// In the order in which they are tried; among matches the longest wins, then the first.
const Mark s_marks[] = {
    {{0xEF, 0xBB, 0xBF, 0}, 3, 65001}, {{0xFF, 0xFE, 0, 0}, 2, 1200},  {{0xFE, 0xFF, 0, 0}, 2, 1201},
    {{0xFF, 0xFE, 0, 0}, 4, 12000},    {{0, 0, 0xFE, 0xFF}, 4, 12001},
};
constexpr int kMarkCount = static_cast<int>(sizeof s_marks / sizeof s_marks[0]);

// Feeds bytes from readByte (which returns -1 at the end) to every candidate and returns the chosen mark, or null.
template <class ReadByte> const Mark* detect(ReadByte readByte)
{
    int cursor[kMarkCount] = {}; // position in the mark, -1 once failed
    for (;;) {
        const int byte = readByte();
        if (byte < 0)
            break;
        bool open = false;
        for (int m = 0; m < kMarkCount; ++m) {
            if (cursor[m] < 0 || cursor[m] == s_marks[m].length)
                continue;
            if (byte == s_marks[m].bytes[cursor[m]])
                ++cursor[m];
            else
                cursor[m] = -1;
            open |= cursor[m] >= 0 && cursor[m] < s_marks[m].length;
        }
        if (!open)
            break;
    }
    const Mark* chosen = nullptr;
    for (int m = 0; m < kMarkCount; ++m) {
        if (cursor[m] == s_marks[m].length && (!chosen || s_marks[m].length > chosen->length))
            chosen = &s_marks[m];
    }
    return chosen;
}

[[noreturn]] void throwNotAtStart()
{
    throw ArchiveException(translate(L"Byte order mark may only be read when stream is at start position"));
}

// Strict UTF-8 decoding: any malformed, overlong or surrogate sequence gives false (and an unspecified out).
bool decodeUtf8Strict(const unsigned char* p, size_t count, std::wstring& out)
{
    out.clear();
    out.reserve(count);
    const unsigned char* end = p + count;
    while (p < end) {
        const unsigned b = *p;
        if (b < 0x80) {
            out.push_back(static_cast<wchar_t>(b));
            ++p;
            continue;
        }
        int extra;
        uint32_t cp;
        uint32_t min;
        if ((b & 0xE0) == 0xC0) {
            extra = 1;
            cp = b & 0x1F;
            min = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2;
            cp = b & 0x0F;
            min = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3;
            cp = b & 0x07;
            min = 0x10000;
        } else {
            return false;
        }
        if (end - p <= extra)
            return false;
        for (int k = 1; k <= extra; ++k) {
            if ((p[k] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[k] & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        out.push_back(static_cast<wchar_t>(cp));
        p += extra + 1;
    }
    return true;
}

} // namespace

int32_t readByteOrderMark(std::istream& stream)
{
    const std::istream::pos_type remembered = stream.tellg();
    stream.seekg(0);
    if (stream.tellg() != remembered) {
        stream.clear();
        stream.seekg(remembered);
        throwNotAtStart();
    }
    const Mark* chosen = detect([&stream]() {
        const int c = stream.get();
        return c == std::char_traits<char>::eof() ? -1 : c;
    });
    stream.clear();
    stream.seekg(chosen ? chosen->length : 0);
    return chosen ? chosen->codePage : 28591;
}

int32_t readByteOrderMark(TStream& stream)
{
    const int64_t remembered = stream.position();
    stream.seek(0, 0);
    if (stream.position() != remembered) {
        stream.seek(remembered, 0);
        throwNotAtStart();
    }
    const Mark* chosen = detect([&stream]() -> int {
        // Testing the size first keeps the usual end of a short stream from raising (and logging) a read error.
        if (stream.position() >= stream.size())
            return -1;
        try {
            return stream.read8();
        } catch (const std::exception&) {
            return -1;
        }
    });
    stream.seek(chosen ? chosen->length : 0, 0);
    return chosen ? chosen->codePage : 28591;
}

int32_t detectByteOrderMark(const char* bytes, size_t size, size_t& markLength)
{
    size_t at = 0;
    const Mark* chosen = detect([&]() { return at < size ? static_cast<unsigned char>(bytes[at++]) : -1; });
    markLength = chosen ? static_cast<size_t>(chosen->length) : 0;
    return chosen ? chosen->codePage : 28591;
}

bool decodeUtf8Strict(const char* bytes, size_t count, std::wstring& out)
{
    return decodeUtf8Strict(reinterpret_cast<const unsigned char*>(bytes), count, out);
}

void decodeText(const char* bytes, size_t count, String& out, int32_t codePage)
{
    out.clear();
    switch (codePage) {
    case 1200:
        out = fromUtf16le(bytes, count);
        break;
    case 1201: {
        std::u16string units(count / 2, u'\0');
        for (size_t i = 0; i < units.size(); ++i) {
            units[i] = static_cast<char16_t>((static_cast<unsigned char>(bytes[2 * i]) << 8) |
                                             static_cast<unsigned char>(bytes[2 * i + 1]));
        }
        out = fromUtf16(units);
        break;
    }
    case 28591:
        out = String(toWide(bytes, count, CP_1252));
        break;
    case 65001: {
        std::wstring wide;
        if (decodeUtf8Strict(reinterpret_cast<const unsigned char*>(bytes), count, wide))
            out = String(wide);
        break;
    }
    default:
        throw ArchiveException(translate(L"Unhandled codepage"));
    }
    // A text that does not decode as a whole is read as Windows-1252 rather than lost.
    if (out.empty() && count > 0)
        out = String(toWide(bytes, count, CP_1252));
}

void decodeStreamText(std::istream& stream, String& out, int32_t codePage)
{
    std::string bytes;
    char buffer[64 * 1024];
    while (stream.read(buffer, sizeof buffer) || stream.gcount() > 0)
        bytes.append(buffer, static_cast<size_t>(stream.gcount()));
    decodeText(bytes.data(), bytes.size(), out, codePage);
}

} // namespace quor
