// The library's value schema: what a value holds (its storage class and size) follows from its VID alone.
#pragma once

#include <cstdint>

namespace ox5 {

enum class StorageClass : uint8_t {
    Unknown,   // not a VID of the schema: refused
    Fixed,     // fixed width of 1, 2, 3, 4, 5 or 8 bytes
    ShortText, // text of at most 255 stored bytes (1-byte length prefix in the serialised form)
    LongText,  // text of at most 65535 stored bytes (2-byte length prefix)
    DataBlock, // the data block 1063, its size kept in 1066
};

struct VidInfo {
    StorageClass storage = StorageClass::Unknown;
    uint8_t width = 0; // fixed values only
};

VidInfo vidInfo(uint16_t vid);

// Fixed-width values that hold 8-bit text (NUL-padded): 1003 (version, 5 bytes) and 1028 (3 bytes).
bool isFixedTextVid(uint16_t vid);

// True for VIDs whose values are written and read as text (short, long and the fixed text VIDs).
bool isTextVid(uint16_t vid);

inline constexpr uint32_t kShortTextLimit = 255;
inline constexpr uint32_t kLongTextLimit = 65535;
inline constexpr uint64_t kDataBlockLimit = 0xFFFFFFFFull;

} // namespace ox5
