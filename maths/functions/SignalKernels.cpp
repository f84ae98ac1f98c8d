#include "maths/functions/SignalKernels.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace zel::signal {

uint64_t canPayload(const uint64_t words[4], bool wordsBigEndian)
{
    uint64_t payload = 0;
    for (int k = 0; k < 4; ++k) {
        uint64_t word = words[k] & 0xFFFFu;
        if (wordsBigEndian)
            word = ((word & 0xFFu) << 8) | (word >> 8);
        payload |= word << (16 * k);
    }
    return payload;
}

namespace {

uint64_t payloadBit(uint64_t payload, int64_t position)
{
    if (position < 0 || position > 63)
        return 0;
    return (payload >> position) & 1u;
}

int64_t clampedBitCount(int64_t nbits)
{
    return nbits < 0 ? 0 : (nbits > 64 ? 64 : nbits);
}

} // namespace

uint64_t canDecodeIntel(uint64_t payload, int64_t offset, int64_t nbits)
{
    const int64_t count = clampedBitCount(nbits);
    uint64_t value = 0;
    for (int64_t j = 0; j < count; ++j) {
        // Positions beyond the payload read 0; a huge offset must not overflow the sum.
        if (offset > 63 || offset + j > 63)
            break;
        value |= payloadBit(payload, offset + j) << j;
    }
    return value;
}

uint64_t canDecodeMotorola(uint64_t payload, int64_t offset, int64_t nbits)
{
    const int64_t count = clampedBitCount(nbits);
    uint64_t value = 0;
    int64_t position = offset;
    for (int64_t j = 0; j < count; ++j) {
        value = (value << 1) | payloadBit(payload, position);
        // Far outside the payload every further bit reads 0 as well; keep the position from overflowing.
        if (position < -64 || position > 127)
            continue;
        position = (((position % 8) + 8) % 8 == 0) ? position + 15 : position - 1;
    }
    return value;
}

int64_t complement(uint64_t value, int64_t nbits)
{
    if (nbits <= 0)
        return 0;
    if (nbits >= 64)
        return static_cast<int64_t>(value);
    const uint64_t mask = (uint64_t(1) << nbits) - 1;
    uint64_t low = value & mask;
    if ((low >> (nbits - 1)) & 1u)
        low |= ~mask;
    return static_cast<int64_t>(low);
}

double reinterpretFloat32(uint64_t bits)
{
    const uint32_t low = static_cast<uint32_t>(bits);
    float value;
    std::memcpy(&value, &low, sizeof value);
    return double(value);
}

double reinterpretFloat64(uint64_t bits)
{
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

double haversineMetres(double lon1, double lat1, double lon2, double lat2)
{
    constexpr double kEarthRadius = 6371000.0;
    const double sinLat = std::sin((lat2 - lat1) * 0.5);
    const double sinLon = std::sin((lon2 - lon1) * 0.5);
    double h = sinLat * sinLat + std::cos(lat1) * std::cos(lat2) * sinLon * sinLon;
    // Rounding can carry h just above 1 for antipodal points, where asin has no value.
    if (h > 1.0)
        h = 1.0;
    return 2.0 * kEarthRadius * std::asin(std::sqrt(h));
}

void declick(const double* x, size_t n, double threshold, size_t maxWidth, double* out, bool* replaced)
{
    std::vector<size_t> best(n, 0); // width of the shortest click covering each sample, 0 for none
    std::vector<size_t> bestStart(n, 0);
    for (size_t i = 0; i < n; ++i) {
        out[i] = x[i];
        replaced[i] = false;
    }
    for (size_t start = 1; start + 1 < n; ++start) {
        const double before = x[start - 1];
        // The run grows while its samples stay far from the sample before it; the first near sample ends it.
        size_t end = start;
        while (end < n && end - start <= maxWidth && std::fabs(x[end] - before) > threshold)
            ++end;
        const size_t width = end - start;
        if (width == 0 || width > maxWidth || end >= n || !(std::fabs(x[end] - before) <= threshold))
            continue;
        for (size_t i = start; i < end; ++i) {
            if (best[i] == 0 || width < best[i]) {
                best[i] = width;
                bestStart[i] = start;
            }
        }
    }
    for (size_t i = 0; i < n; ++i) {
        if (best[i] == 0)
            continue;
        const size_t start = bestStart[i];
        const size_t width = best[i];
        const double before = x[start - 1];
        const double after = x[start + width];
        out[i] = before + (after - before) * double(i - start + 1) / double(width + 1);
        replaced[i] = true;
    }
}

} // namespace zel::signal
