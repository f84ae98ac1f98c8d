#include "core/value/Uuid.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/diag/Exception.h"
#include "core/value/ByteBuffer.h"
#include "core/value/Rational.h"

namespace quor {
namespace {

Uuid counting()
{
    Uuid u;
    for (int i = 0; i < 16; ++i)
        u.data()[i] = static_cast<uint8_t>(i);
    return u;
}

std::string packed(const Uuid& u)
{
    char text[33];
    text[32] = 'x';
    uuidToHex(u, text);
    EXPECT_EQ(text[32], '\0');
    return text;
}

TEST(UuidTest, NullValue)
{
    const Uuid null;
    EXPECT_TRUE(null.isNull());
    EXPECT_TRUE(Uuid(false).isNull());
    EXPECT_EQ(null.toStdString(), "00000000-0000-0000-0000-000000000000");
    EXPECT_EQ(packed(null), std::string(32, '0'));
}

TEST(UuidTest, TextFormsFollowTheGuidLayout)
{
    const Uuid u = counting();
    // The first three fields are little-endian numbers, printed most significant digit first.
    EXPECT_EQ(u.toStdString(), "03020100-0504-0706-0809-0a0b0c0d0e0f");
    EXPECT_EQ(u.toString().ToStdString(), "03020100-0504-0706-0809-0a0b0c0d0e0f");
    EXPECT_EQ(packed(u), "000102030405060708090A0B0C0D0E0F");

    EXPECT_EQ(Uuid::fromString("03020100-0504-0706-0809-0a0b0c0d0e0f"), u);
    EXPECT_EQ(Uuid::fromString("03020100-0504-0706-0809-0A0B0C0D0E0F"), u);
    EXPECT_EQ(Uuid::fromPackedString("000102030405060708090a0b0c0d0e0f"), u);
    // Any other character in a packed text counts as the digit 0.
    const Uuid loose = Uuid::fromPackedString("zz0102030405060708090A0B0C0D0Eg1");
    EXPECT_EQ(loose.data()[0], 0);
    EXPECT_EQ(loose.data()[15], 0x01);
}

TEST(UuidTest, MalformedTextsAreRejected)
{
    const char* const bad[] = {
        "",
        "03020100-0504-0706-0809-0a0b0c0d0e0",    // 35 characters
        "03020100-0504-0706-0809-0a0b0c0d0e0f0",  // 37
        "{03020100-0504-0706-0809-0a0b0c0d0e0f}", // braces are not part of the form
        "03020100x0504-0706-0809-0a0b0c0d0e0f",
        "0302010005040-706-0809-0a0b0c0d0e0f",
        "0302010g-0504-0706-0809-0a0b0c0d0e0f",
        "03020100-0504-0706-0809-0a0b0c0d0e f",
    };
    for (const char* text : bad) {
        Uuid out = counting();
        EXPECT_FALSE(Uuid::tryFromString(text, out)) << text;
        EXPECT_EQ(out, counting()) << "output changed for " << text;
        try {
            Uuid::fromString(text);
            ADD_FAILURE() << text;
        } catch (const Exception& e) {
            EXPECT_EQ(e.message().ToStdString(), "Could not create UUID");
        }
    }
    for (size_t length : {0u, 31u, 33u}) {
        try {
            Uuid::fromPackedString(std::string(length, '0'));
            ADD_FAILURE() << length;
        } catch (const Exception& e) {
            EXPECT_EQ(e.message().ToStdString(), "Invalid packed uuid string");
        }
    }
}

TEST(UuidTest, GeneratedValuesAreVersion4AndRoundTrip)
{
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
        Uuid u;
        ASSERT_TRUE(u.generate());
        const std::string text = u.toStdString();
        EXPECT_EQ(text[14], '4') << text;
        EXPECT_NE(std::string("89ab").find(text[19]), std::string::npos) << text;
        EXPECT_EQ(Uuid::fromString(text), u);
        EXPECT_EQ(Uuid::fromPackedString(packed(u)), u);
        seen.insert(text);
    }
    EXPECT_EQ(seen.size(), 50u);
    EXPECT_FALSE(Uuid(true).isNull());
}

TEST(UuidTest, OrderingIsByBytesInMemoryOrder)
{
    Uuid a = counting();
    Uuid b = counting();
    b.data()[15] = 0x10;
    EXPECT_TRUE(a < b);
    EXPECT_FALSE(b < a);
    EXPECT_FALSE(a < a);
    b = counting();
    b.data()[0] = 0x80; // the first byte decides, although it is the low byte of the first field
    a.data()[1] = 0xFF;
    EXPECT_TRUE(a < b);
    EXPECT_FALSE(a == b);
}

TEST(RationalTest, Normalise)
{
    const struct {
        int64_t n, d, n2, d2;
    } rows[] = {{6, -4, -3, 2}, {0, -5, 0, -5}, {-6, -4, 3, 2}, {7, 1, 7, 1}, {INT64_MAX, INT64_MAX, 1, 1}};
    for (const auto& row : rows) {
        Rational r(row.n, row.d);
        r.normalise();
        EXPECT_EQ(r, Rational(row.n2, row.d2)) << row.n << "/" << row.d;
    }
    for (const Rational& bad : {Rational(1, 0), Rational(INT64_MIN, 3), Rational(3, INT64_MIN)}) {
        Rational r = bad;
        try {
            r.normalise();
            ADD_FAILURE() << bad.numerator() << "/" << bad.denominator();
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "gcd: x and y must be positive");
        }
        EXPECT_EQ(r, bad); // unchanged
    }
}

TEST(RationalTest, Multiply)
{
    const int64_t p40 = int64_t(1) << 40;
    const struct {
        Rational x, y, product;
    } rows[] = {
        {{2, 3}, {3, 5}, {2, 5}},   // cancellation
        {{2, 3}, {5, 7}, {10, 21}}, // plain product
        {{4, 6}, {1, 1}, {4, 6}},   // one, not reduced
        {{3, 3}, {4, 6}, {4, 6}},
        {{5, 7}, {3, 5}, {3, 7}},
        {{0, 5}, {3, 7}, {0, 1}},
        {{3, 7}, {0, -2}, {0, 1}},
        {{1, p40}, {1, p40}, {0, int64_t(1) << 62}},         // denominator overflow: 18 halvings
        {{p40, 3}, {p40, 5}, {int64_t(1) << 62, 0}},         // numerator overflow: D = 15 halves to 0 in 18 halvings
        {{p40 * 3, 7}, {7 * 11, p40}, {p40 * 231, p40 * 7}}, // products fit: not reduced
    };
    for (const auto& row : rows) {
        const Rational r = Rational::multiply(row.x, row.y);
        EXPECT_EQ(r, row.product) << row.x.numerator() << "/" << row.x.denominator() << " * " << row.y.numerator()
                                  << "/" << row.y.denominator() << " = " << r.numerator() << "/" << r.denominator();
    }

    // Both products overflow: the result approximates the exact value.
    const Rational big =
        Rational::multiply(Rational(INT64_MAX - 1, INT64_MAX - 3), Rational(INT64_MAX - 5, INT64_MAX - 7));
    EXPECT_NEAR(static_cast<double>(big.numerator()) / static_cast<double>(big.denominator()), 1.0, 1e-9);
    const Rational mixed = Rational::multiply(Rational(p40 * 1000 + 1, p40 + 1), Rational(p40 * 3 + 1, p40 * 7 + 1));
    EXPECT_NEAR(static_cast<double>(mixed.numerator()) / static_cast<double>(mixed.denominator()), 1000.0 * 3 / 7,
                1e-3);
    // Terms that cannot be reduced any further.
    const int64_t p62 = int64_t(1) << 62;
    try {
        Rational::multiply(Rational(INT64_MAX - 2, p62 + 1), Rational(INT64_MAX - 2, 3));
        ADD_FAILURE() << "no error";
    } catch (const std::domain_error& e) {
        EXPECT_STREQ(e.what(), "Rational: Can't reduce terms");
    }
    EXPECT_THROW(Rational::multiply(Rational(INT64_MIN, 3), Rational(5, INT64_MAX)), std::runtime_error);
}

TEST(ByteBufferTest, GrowthAndScratchResize)
{
    ByteBuffer buffer;
    buffer.reserve(4);
    EXPECT_EQ(buffer.capacity(), 4u);
    const uint8_t ten[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    buffer.append(ten, ten + 10);
    EXPECT_EQ(buffer.capacity(), 10u);
    EXPECT_EQ(buffer.size(), 10u);
    buffer.append(ten, ten + 1);
    EXPECT_EQ(buffer.capacity(), 20u);
    EXPECT_EQ(buffer.size(), 11u);
    EXPECT_EQ(buffer.data()[9], 10);
    EXPECT_EQ(buffer.data()[10], 1);
    buffer.append(ten + 5, ten + 2); // inverted range: nothing
    buffer.append(ten, ten);
    EXPECT_EQ(buffer.size(), 11u);
    buffer.reserve(15); // below the capacity: nothing
    EXPECT_EQ(buffer.capacity(), 20u);
    buffer.reserve(30); // keeps the bytes in use
    EXPECT_EQ(buffer.capacity(), 30u);
    EXPECT_EQ(buffer.data()[10], 1);
    const ByteBuffer copy = buffer;
    EXPECT_EQ(copy.size(), 11u);
    EXPECT_EQ(copy.data()[3], 4);
    buffer.setSize(0);
    EXPECT_EQ(buffer.size(), 0u);
    EXPECT_EQ(buffer.capacity(), 30u);
    EXPECT_THROW(buffer.setSize(31), std::length_error);

    ScratchBuffer scratch;
    scratch.resize(100);
    EXPECT_EQ(scratch.capacity(), 100u);
    scratch.resize(10); // smaller: keeps the capacity
    EXPECT_EQ(scratch.size(), 10u);
    EXPECT_EQ(scratch.capacity(), 100u);

    ScratchArray array;
    array.resize(8);
    EXPECT_EQ(array.capacity(), 8u);
    array.data()[7] = 1;
    EXPECT_THROW(array.resize(uint64_t(1) << 61), std::bad_alloc);
    EXPECT_EQ(array.size(), 0u); // a failed resize leaves an empty object
    EXPECT_EQ(array.capacity(), 0u);
    EXPECT_EQ(array.data(), nullptr);
    array.resize(3);
    EXPECT_EQ(array.size(), 3u);
}

} // namespace
} // namespace quor
