// The user's key store: values under normalised key paths, kept across stores on the same file, and a damaged file
// set aside with one log line instead of being overwritten.
#include "app/KeyStore.h"

#include "core/io/PathText.h"
#include "core/tests/support/CapturedLog.h"
#include "core/text/CodePage.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string keyStoreFileText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(KeyStore, KeyPathsAreNormalised)
{
    const struct {
        const wchar_t* key;
        const wchar_t* normalised;
    } cases[] = {
        {L"/Software//A\\B/", L"Software\\A\\B"},
        {L"Software\\Quor\\Telvio\\version", L"Software\\Quor\\Telvio\\version"},
        {L"\\\\", L""},
        {L"", L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KeyStore::normaliseKeyPath(c.key), c.normalised) << quor::toUtf8(c.key);
}

TEST(KeyStore, ValuesRoundTripAcrossStoresOnTheSameFile)
{
    const fs::path folder = quor::test::makeTempFolder("keys") / "Quor";
    const quor::String path = quor::fromOsPath((folder / "keystore.xml").c_str());
    KeyStore first(path);
    EXPECT_EQ(first.readString(L"Software\\Quor\\Telvio\\version", L"current"), L""); // no file yet
    EXPECT_FALSE(fs::exists(folder));

    const quor::String awkward(L"a&b<c>\"d\"\nline\tü");
    EXPECT_TRUE(first.writeString(L"Software\\Quor\\Telvio\\version", L"current", L"4.2.55.2062"));
    KeyStore second(path);
    EXPECT_TRUE(second.writeString(L"/Software/Quor/Telvio/other/", L"Text", awkward));
    EXPECT_TRUE(second.writeString(L"software\\quor\\telvio\\VERSION", L"Current", L"4.2.55.2063"));

    KeyStore reader(path);
    EXPECT_EQ(reader.readString(L"Software/Quor/Telvio/version", L"current"), L"4.2.55.2063");
    EXPECT_EQ(reader.readString(L"Software\\Quor\\Telvio\\other", L"text"), awkward);
    EXPECT_EQ(reader.readString(L"Software\\Quor\\Telvio\\other", L"missing"), L"");
    // Nothing is left beside the store but its lock.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"keystore.xml", "keystore.xml.lock"}));
}

TEST(KeyStore, DamagedFileReadsEmptyLogsOnceAndIsKeptAside)
{
    const char* const damaged[] = {
        "not xml at all",
        "<?xml version=\"1.0\"?><keys><key path=\"a\"><value name=\"b\">c</value></key>", // not closed
        "<settings><key path=\"a\"><value name=\"b\">c</value></key></settings>",         // another root
        "<keys>\xff\xfe</keys>",                                                          // not UTF-8
        "",
    };
    for (const char* content : damaged) {
        SCOPED_TRACE(content);
        const fs::path folder = quor::test::makeTempFolder("damaged");
        const fs::path file = folder / "keystore.xml";
        std::ofstream(file, std::ios::binary) << content;
        KeyStore store(quor::fromOsPath(file.c_str()));
        {
            quor::test::CapturedLog log;
            EXPECT_EQ(store.readString(L"a", L"b"), L"");
            EXPECT_EQ(store.readString(L"a", L"b"), L"");
            ASSERT_EQ(log.levelTexts().size(), 1u);
            EXPECT_NE(log.levelTexts()[0].find("set aside as " + (folder / "keystore (damaged 1).xml").string()),
                      std::string::npos)
                << log.levelTexts()[0];
        }
        EXPECT_EQ(keyStoreFileText(folder / "keystore (damaged 1).xml"), content);

        // The next write starts a new store; the damaged file stays as it was.
        EXPECT_TRUE(store.writeString(L"a", L"b", L"new"));
        EXPECT_EQ(store.readString(L"a", L"b"), L"new");
        EXPECT_EQ(keyStoreFileText(folder / "keystore (damaged 1).xml"), content);
    }
}

TEST(KeyStore, DefaultStoreLiesInTheUsersConfigurationFolder)
{
    EXPECT_EQ(quor::toOsPath(KeyStore::defaultPath()),
              (fs::path(std::getenv("XDG_CONFIG_HOME")) / "Quor" / "keystore.xml").string());
}

} // namespace
