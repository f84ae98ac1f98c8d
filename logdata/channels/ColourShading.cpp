#include "logdata/channels/ColourShading.h"

#include "core/text/DateTime.h"

namespace zel {

namespace {

uint32_t channel(uint32_t colour, int shift)
{
    return (colour >> shift) & 0xFF;
}

// Results stay bytes whatever k is: a k outside 0..256 overshoots and is held at the end of the range.
uint32_t toByte(double value)
{
    return value <= 0 ? 0u : value >= 255 ? 255u : static_cast<uint32_t>(value);
}

uint32_t towardZero(uint32_t value, int k)
{
    return toByte(value - value * (k / 256.0));
}

uint32_t towardFull(uint32_t value, int k)
{
    return toByte(value + (255.0 - value) * (k / 256.0));
}

// One round of the integer noise function: multiply, shift-mix and the cubic hash, kept to 31 bits.
uint32_t noiseRound(uint32_t x)
{
    x = 57u * x;
    x = x ^ (x << 13);
    return (x * (x * x * 15731u + 789221u) - 771171059u) & 0x7FFFFFFFu;
}

} // namespace

uint32_t darken(uint32_t colour, int k)
{
    uint32_t result = towardFull(channel(colour, 24), k) << 24;
    for (int shift = 0; shift < 24; shift += 8)
        result |= towardZero(channel(colour, shift), k) << shift;
    return result;
}

uint32_t lighten(uint32_t colour, int k)
{
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8)
        result |= towardFull(channel(colour, shift), k) << shift;
    return result;
}

bool isDark(uint32_t colour)
{
    return 299 * channel(colour, 0) + 587 * channel(colour, 8) + 114 * channel(colour, 16) < 127000;
}

uint32_t randomSeed(uint32_t t)
{
    return noiseRound(noiseRound(t)) % 100000;
}

uint32_t randomSeed()
{
    return randomSeed(static_cast<uint32_t>(quor::nowFileTimeUtc()));
}

} // namespace zel
