#include "logdata/channels/LimitsCacheFile.h"

#include "core/io/FileInfo.h"
#include "core/io/FileOperations.h"
#include "core/io/PathText.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using namespace zel;

const std::string Key = "A1B2 C3D4 0 FFFF 12 34 56 78";

struct CacheFileFixture : ::testing::Test {
    quor::String path = quor::String((quor::test::makeTempFolder("limits") / "sub" / "Engine Speed").string());

    static void fillEntries(SampleCache<SampleValue>& entries, uint32_t count)
    {
        entries.resize(count);
        for (uint32_t i = 0; i < count; ++i)
            entries.writeOne(i, SampleValue::fromFloats(float(i) + 0.5f, float(i % 7)));
    }
    static CachedLimits sampleLimits()
    {
        CachedLimits limits;
        limits.dataMinimum = 12.5;
        limits.dataMaximum = -3.25;
        limits.mean = 4.125;
        limits.standardDeviation = 1.5;
        limits.decimals = 2;
        limits.samplesPerEntry = 64;
        return limits;
    }
};

TEST_F(CacheFileFixture, RoundTrip)
{
    for (uint32_t count : {0u, 1024u, 3000u}) {
        SCOPED_TRACE(count);
        SampleCache<SampleValue> written;
        fillEntries(written, count);
        LimitsCacheFile::write(path, 1234567, Key, sampleLimits(), written);
        ASSERT_TRUE(quor::pathExists(path));
        EXPECT_EQ(quor::getFileSize(path), 60 + Key.size() + 8ull * count);

        SampleCache<SampleValue> read;
        read.writeOne(5, SampleValue{1, 1}); // left over from before: replaced
        CachedLimits limits;
        ASSERT_TRUE(LimitsCacheFile::load(path, 1234567, Key, limits, read));
        EXPECT_EQ(limits.dataMinimum, 12.5);
        EXPECT_EQ(limits.dataMaximum, -3.25);
        EXPECT_EQ(limits.mean, 4.125);
        EXPECT_EQ(limits.standardDeviation, 1.5);
        EXPECT_EQ(limits.decimals, 2);
        EXPECT_EQ(limits.samplesPerEntry, 64u);
        EXPECT_EQ(read.available(0), count);
        for (uint32_t i = 0; i < count; ++i) {
            const SampleValue entry = read.readOne(i).value();
            ASSERT_EQ(entry.lowFloat(), float(i) + 0.5f) << i;
            ASSERT_EQ(entry.highFloat(), float(i % 7)) << i;
        }
    }
}

TEST_F(CacheFileFixture, UnusableFilesAreIgnored)
{
    struct Row {
        const char* name;
        void (*damage)(std::vector<uint8_t>& bytes);
        uint64_t stamp;  // stamp given on loading
        std::string key; // key given on loading
        bool deleted;    // the file is gone afterwards
    } rows[] = {
        {"log file modified", nullptr, 999, Key, true},
        {"zero stamp", nullptr, 0, Key, true},
        {"other version", [](std::vector<uint8_t>& b) { b[8] = 7; }, 1234567, Key, true},
        {"other key", nullptr, 1234567, "A1B2 C3D4 0 FFFF 12 34 56 79", false},
        {"truncated entries", [](std::vector<uint8_t>& b) { b.resize(b.size() - 3); }, 1234567, Key, false},
        {"truncated header", [](std::vector<uint8_t>& b) { b.resize(10); }, 1234567, Key, true},
        {"key length too long", [](std::vector<uint8_t>& b) { b[14] = 0x7F; }, 1234567, Key, false},
        {"too many entries",
         [](std::vector<uint8_t>& b) {
             const uint32_t n = 0x800000;
             std::memcpy(b.data() + 52 + Key.size(), &n, 4);
         },
         1234567, Key, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SampleCache<SampleValue> entries;
        fillEntries(entries, 1024);
        LimitsCacheFile::write(path, 1234567, Key, sampleLimits(), entries);
        if (row.damage) {
            std::vector<uint8_t> bytes;
            quor::readFileBytes(path, bytes);
            row.damage(bytes);
            ASSERT_TRUE(quor::writeFileBytes(path, bytes.data(), bytes.size()));
        }
        SampleCache<SampleValue> read;
        read.writeOne(0, SampleValue{7, 7});
        CachedLimits limits;
        limits.mean = -42;
        EXPECT_FALSE(LimitsCacheFile::load(path, row.stamp, row.key, limits, read));
        EXPECT_EQ(limits.mean, -42);      // untouched
        EXPECT_EQ(read.available(0), 1u); // untouched
        EXPECT_EQ(!quor::pathExists(path), row.deleted);
    }
}

TEST_F(CacheFileFixture, NothingWrittenWithoutPathOrStamp)
{
    SampleCache<SampleValue> entries;
    LimitsCacheFile::write(path, 0, Key, sampleLimits(), entries);
    EXPECT_FALSE(quor::pathExists(path));
    CachedLimits limits;
    EXPECT_FALSE(LimitsCacheFile::load(path, 1, Key, limits, entries)); // no file
    EXPECT_FALSE(LimitsCacheFile::load(quor::String(), 1, Key, limits, entries));
}

TEST(LimitsCacheFilePathTest, NamesTheChannelSafely)
{
    const quor::String a = LimitsCacheFile::pathFor(L"/logs/run1.qlo", L"A/B:C*D?\"E<F>G|H\\I");
    EXPECT_EQ(quor::getFileName(a), quor::String(L"A_B_C_D__E_F_G_H_I"));
    EXPECT_TRUE(quor::getFileName(quor::getParentPath(a)).EndsWith(L"-run1.qlo"));
    EXPECT_EQ(quor::getFileName(quor::getParentPath(quor::getParentPath(a))), quor::String(L"cache"));
    // Logs of the same name in other folders get other folders.
    EXPECT_NE(quor::getParentPath(a), quor::getParentPath(LimitsCacheFile::pathFor(L"/other/run1.qlo", L"x")));
    EXPECT_TRUE(LimitsCacheFile::pathFor(quor::String(), L"x").empty());
}

} // namespace
