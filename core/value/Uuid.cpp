#include "core/value/Uuid.h"

#include "core/text/HexText.h"

#include <sys/random.h>

#include <cerrno>

#include "core/diag/Exception.h"

namespace quor {

namespace {

// Fills buffer with random bytes from the kernel; false when it cannot.
bool randomBytes(uint8_t* buffer, size_t count)
{
    size_t done = 0;
    while (done < count) {
        const ssize_t got = getrandom(buffer + done, count - done, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<size_t>(got);
    }
    return true;
}

// The text positions of the 16 bytes in the canonical form: Data1 (4 bytes, printed as a number, so the last memory
// byte comes first), Data2 and Data3 (2 bytes each, likewise), then the 8 bytes of Data4 in memory order.
constexpr int kTextPosition[16] = {6, 4, 2, 0, 11, 9, 16, 14, 19, 21, 24, 26, 28, 30, 32, 34};

std::string canonicalText(const std::array<uint8_t, 16>& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string text(36, '-');
    for (int i = 0; i < 16; ++i) {
        text[kTextPosition[i]] = digits[bytes[i] >> 4];
        text[kTextPosition[i] + 1] = digits[bytes[i] & 0xF];
    }
    return text;
}

} // namespace

Uuid::Uuid(bool create)
{
    if (create)
        generate();
}

bool Uuid::generate()
{
    std::array<uint8_t, 16> bytes{};
    if (!randomBytes(bytes.data(), bytes.size()))
        return false;
    // Version 4 in the top nibble of Data3 (its high byte is byte 7 in memory), variant 10xx in Data4[0].
    bytes[7] = static_cast<uint8_t>((bytes[7] & 0x0F) | 0x40);
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);
    m_bytes = bytes;
    return true;
}

bool Uuid::isNull() const
{
    for (uint8_t b : m_bytes)
        if (b)
            return false;
    return true;
}

String Uuid::toString() const
{
    const std::string text = canonicalText(m_bytes);
    return String(std::wstring(text.begin(), text.end()));
}

std::string Uuid::toStdString() const
{
    return canonicalText(m_bytes);
}

bool Uuid::tryFromString(const std::string& text, Uuid& output)
{
    if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-')
        return false;
    std::array<uint8_t, 16> bytes{};
    for (int i = 0; i < 16; ++i) {
        const int high = hexDigit(static_cast<unsigned char>(text[kTextPosition[i]]));
        const int low = hexDigit(static_cast<unsigned char>(text[kTextPosition[i] + 1]));
        if (high < 0 || low < 0)
            return false;
        bytes[i] = static_cast<uint8_t>(high << 4 | low);
    }
    output.m_bytes = bytes;
    return true;
}

Uuid Uuid::fromString(const std::string& text)
{
    Uuid result;
    if (!tryFromString(text, result))
        throw Exception(String(L"Could not create UUID"));
    return result;
}

Uuid Uuid::fromPackedString(const std::string& text)
{
    if (text.size() != 32)
        throw Exception(String(L"Invalid packed uuid string"));
    Uuid result;
    for (size_t i = 0; i < 16; ++i) {
        const int high = hexDigit(static_cast<unsigned char>(text[2 * i]));
        const int low = hexDigit(static_cast<unsigned char>(text[2 * i + 1]));
        result.m_bytes[i] = static_cast<uint8_t>((high < 0 ? 0 : high) << 4 | (low < 0 ? 0 : low));
    }
    return result;
}

void uuidToHex(const Uuid& uuid, char* out)
{
    static const char digits[] = "0123456789ABCDEF";
    const uint8_t* bytes = uuid.data();
    for (size_t i = 0; i < 16; ++i) {
        out[2 * i] = digits[bytes[i] >> 4];
        out[2 * i + 1] = digits[bytes[i] & 0xF];
    }
    out[32] = '\0';
}

} // namespace quor
