#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "maths/functions/SignalKernels.h"

namespace zel {

TEST(SignalKernels, CanDecodeIntelAndMotorola)
{
    const uint64_t words[4] = {0x3412, 0x7856, 0xFFFF0000u, 0};
    // Bytes 12 34 56 78 00 00 00 00; the upper bits of a word beyond 16 are not part of the payload.
    EXPECT_EQ(signal::canPayload(words, false), 0x78563412u);
    EXPECT_EQ(signal::canPayload(words, true), 0x56781234u);

    // Intel: bits 8..23 are payload bytes 1 and 2.
    EXPECT_EQ(signal::canDecodeIntel(0x78563412u, 8, 16), 0x5634u);
    // Motorola across a byte: start bit 12, 10 bits: bits 4..0 of byte 1, then bits 7..3 of byte 2.
    const uint64_t crossing = (uint64_t(0x16) << 8) | (uint64_t(0x68) << 16);
    EXPECT_EQ(signal::canDecodeMotorola(crossing, 12, 10), 0b1011001101u);
    // Motorola inside one byte: start bit 7, 8 bits is the byte.
    EXPECT_EQ(signal::canDecodeMotorola(0xA5, 7, 8), 0xA5u);

    // Payload of all ones: what each reads is decided by which positions lie inside the payload.
    struct Case {
        int64_t offset;
        int64_t nbits;
        uint64_t expected;
    };
    const uint64_t all = ~uint64_t(0);
    const int64_t huge = std::numeric_limits<int64_t>::max();
    const int64_t tiny = std::numeric_limits<int64_t>::min();
    const Case intel[] = {{0, 0, 0},  {0, 64, all}, {0, 200, all}, {60, 8, 0x0F},
                          {70, 4, 0}, {-3, 4, 0x8}, {huge, 64, 0}, {tiny, 64, 0}};
    for (const Case& c : intel)
        EXPECT_EQ(signal::canDecodeIntel(all, c.offset, c.nbits), c.expected) << c.offset << "/" << c.nbits;
    const Case motorola[] = {{7, 0, 0},  {7, 64, all}, {7, 200, all}, {60, 8, 0xF8},
                             {70, 4, 0}, {-3, 4, 0},   {huge, 64, 0}, {tiny, 64, 0}};
    for (const Case& c : motorola)
        EXPECT_EQ(signal::canDecodeMotorola(all, c.offset, c.nbits), c.expected) << c.offset << "/" << c.nbits;
}

TEST(SignalKernels, ComplementAndReinterpret)
{
    EXPECT_EQ(signal::complement(0xFF, 8), -1);
    EXPECT_EQ(signal::complement(0x7F, 8), 127);
    EXPECT_EQ(signal::complement(0x180, 8), -128);
    EXPECT_EQ(signal::complement(0x800, 12), -2048);
    EXPECT_EQ(signal::complement(5, 0), 0);
    EXPECT_EQ(signal::complement(5, -4), 0);
    EXPECT_EQ(signal::complement(~uint64_t(0), 64), -1);
    EXPECT_EQ(signal::complement(0x8000000000000000u, 100), std::numeric_limits<int64_t>::min());

    EXPECT_EQ(signal::reinterpretFloat32(0x3FC00000u), 1.5);
    EXPECT_EQ(signal::reinterpretFloat32(0xFFFFFFFF3FC00000u), 1.5); // only the low 32 bits count
    EXPECT_TRUE(std::isnan(signal::reinterpretFloat32(0x7FC00000u)));
    EXPECT_EQ(signal::reinterpretFloat64(0x3FF8000000000000u), 1.5);
    EXPECT_EQ(signal::reinterpretFloat64(0xFFF0000000000000u), -std::numeric_limits<double>::infinity());
}

TEST(SignalKernels, Haversine)
{
    const double degree = 3.141592653589793 / 180.0;
    // One degree of latitude along a meridian.
    EXPECT_NEAR(signal::haversineMetres(0.0, 0.0, 0.0, degree), 6371000.0 * degree, 1e-6);
    EXPECT_EQ(signal::haversineMetres(0.3, 0.7, 0.3, 0.7), 0.0);
    // Antipodes: half the circumference, never NaN.
    EXPECT_NEAR(signal::haversineMetres(0.0, 0.0, 3.141592653589793, 0.0), 6371000.0 * 3.141592653589793, 1e-3);
    EXPECT_TRUE(std::isnan(signal::haversineMetres(std::nan(""), 0.0, 0.0, 0.0)));
}

TEST(SignalKernels, Declick)
{
    struct Case {
        const char* name;
        std::vector<double> x;
        size_t width;
        double threshold;
        std::vector<double> expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"one-sample spike", {1, 1, 9, 1, 1}, 1, 2.0, {1, 1, 1, 1, 1}},
        {"two-sample spike interpolated", {0, 0, 9, 9, 3, 3}, 2, 4.0, {0, 0, 1, 2, 3, 3}},
        {"wider than max width stays", {0, 0, 9, 9, 0, 0}, 1, 2.0, {0, 0, 9, 9, 0, 0}},
        {"a step is no click", {0, 0, 9, 9, 9, 9}, 3, 2.0, {0, 0, 9, 9, 9, 9}},
        {"spike at the end stays", {1, 1, 1, 9}, 2, 2.0, {1, 1, 1, 9}},
        {"spike at the start stays", {9, 1, 1, 1}, 2, 2.0, {9, 1, 1, 1}},
        {"NaN is no click", {1, nan, 1}, 1, 2.0, {1, nan, 1}},
        // Sample 2 lies in the click [1, 2] and in the shorter click [2]; the shorter one decides its value.
        {"shortest run wins", {1, -1, 9, 0, 0}, 2, 1.0, {1, 2.0 / 3.0, -0.5, 0, 0}},
    };
    for (const Case& c : cases) {
        std::vector<double> out(c.x.size());
        std::unique_ptr<bool[]> replaced(new bool[c.x.size()]);
        signal::declick(c.x.data(), c.x.size(), c.threshold, c.width, out.data(), replaced.get());
        for (size_t i = 0; i < c.x.size(); ++i) {
            if (std::isnan(c.expected[i]))
                EXPECT_TRUE(std::isnan(out[i])) << c.name << " " << i;
            else
                EXPECT_DOUBLE_EQ(out[i], c.expected[i]) << c.name << " " << i;
        }
    }
    // Nothing to read: no crash.
    signal::declick(nullptr, 0, 1.0, 3, nullptr, nullptr);
}

} // namespace zel
