#include "logdata/channels/GostHash.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

std::string hex(const quor::GostHash::Digest& digest)
{
    std::string text;
    char pair[3];
    for (uint8_t byte : digest) {
        std::snprintf(pair, sizeof pair, "%02x", byte);
        text += pair;
    }
    return text;
}

} // namespace

TEST(GostHashTest, KnownDigests)
{
    const struct {
        std::string message;
        const char* digest;
    } rows[] = {
        {"", "ce85b99cc46752fffee35cab9a7b0278abb4c2d2055cff685af4912c49490f8d"},
        {"abc", "f3134348c44fb1b2a277729e2285ebb5cb5e0f29c975bc753b70497c06a4d51d"},
        {"message digest", "ad4434ecb18f2c99b60cbe59ec3d2469582b65273f48de72db2fde16a4889a4d"},
        {"The quick brown fox jumps over the lazy dog",
         "77b7fa410c9ac58a25f49bca7d0468c9296529315eaca76bd1a10f376d1f4294"},
    };
    for (const auto& row : rows) {
        quor::GostHash hash;
        hash.add(row.message.data(), row.message.size());
        EXPECT_EQ(hex(hash.finish()), row.digest) << row.message;

        // Byte by byte gives the same digest, also across the 32-byte block boundary.
        quor::GostHash pieces;
        for (char c : row.message)
            pieces.add(&c, 1);
        EXPECT_EQ(hex(pieces.finish()), row.digest) << row.message;
    }
    // Exactly one block and one block and a byte differ from each other and from the padded forms.
    const std::string block(32, 'x');
    quor::GostHash one;
    one.add(block.data(), 32);
    quor::GostHash padded;
    padded.add(block.data(), 31);
    padded.add("x\0", 2);
    EXPECT_NE(hex(one.finish()), hex(padded.finish()));
}
