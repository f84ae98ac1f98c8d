#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/text/String.h"

namespace quor {

// A 16-byte identifier of items, markers and documents in the GUID layout (a 32-bit, two 16-bit and eight 8-bit
// fields, the numbers stored little-endian), so texts and packed forms match files written on Windows.
class Uuid {
public:
    // The null UUID (16 zero bytes).
    Uuid() = default;
    // With create set, a new random UUID; otherwise the null UUID.
    explicit Uuid(bool create);

    // Replaces the value by a new random (version 4) UUID; answers whether the system gave the random bytes.
    bool generate();

    bool isNull() const;

    const uint8_t* data() const { return m_bytes.data(); }
    uint8_t* data() { return m_bytes.data(); }
    static constexpr size_t size() { return 16; }

    // Canonical hyphenated text, 36 lower-case hexadecimal characters with the numeric fields printed as numbers
    // ("xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx").
    String toString() const;
    std::string toStdString() const;

    // Parses the canonical text (either case); throws quor::Exception "Could not create UUID" when it is not one.
    static Uuid fromString(const std::string& text);
    // The same without throwing: answers whether it succeeded (output unchanged otherwise).
    static bool tryFromString(const std::string& text, Uuid& output);

    // Packed text: exactly 32 hexadecimal digits, one pair per byte in memory order (either case; any other
    // character counts as the digit 0). Throws quor::Exception "Invalid packed uuid string" for another length.
    static Uuid fromPackedString(const std::string& text);

    friend bool operator==(const Uuid& a, const Uuid& b) { return a.m_bytes == b.m_bytes; }
    // The bytes compared as unsigned bytes in memory order.
    friend bool operator<(const Uuid& a, const Uuid& b) { return a.m_bytes < b.m_bytes; }

private:
    std::array<uint8_t, 16> m_bytes{};
};

// Writes the 16 bytes in memory order as 32 upper-case hexadecimal digits followed by a zero byte (33 bytes).
void uuidToHex(const Uuid& uuid, char* out);

} // namespace quor
