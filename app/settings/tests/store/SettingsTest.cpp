#include "app/settings/Settings.h"
#include "app/settings/SettingsJson.h"

#include "core/archive/ArchiveXml.h"
#include "core/diag/Exception.h"
#include "core/io/FileInfo.h"
#include "core/io/FileOperations.h"
#include "tools/testmain/GuiTestApp.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <stdexcept>
#include <utility>
#include <vector>

using quor::Settings;
using quor::String;
using quor::Variant;

namespace {

String storeFile(const char* tag)
{
    return String((quor::test::makeTempFolder(tag) / "store.xml").wstring());
}

String fileText(const String& path)
{
    return String::FromUTF8(quor::readWholeFile(path));
}

// The JSON text between the CDATA markers of a saved store.
String kvpText(const String& path)
{
    const String text = fileText(path);
    const size_t begin = text.find(L"<![CDATA[");
    const size_t end = text.find(L"]]>");
    if (begin == String::npos || end == String::npos)
        return String();
    return text.substr(begin + 9, end - begin - 9);
}

void writeStore(const String& path, const std::string& kvp)
{
    const std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<settings><kvp><![CDATA[" + kvp + "]]></kvp></settings>\n";
    ASSERT_TRUE(quor::writeFileBytes(path, text.data(), text.size()));
}

// A store whose writing fails half way, as a full disk would.
class FailingSettings : public Settings {
public:
    using Settings::Settings;
    bool fail = false;
    void serialize(quor::Archive& archive) override
    {
        Settings::serialize(archive);
        if (fail)
            throw quor::Exception(L"disk full");
    }
};

} // namespace

TEST(Settings, SetValueForKeyReportsOnlyRealChanges)
{
    Settings store;
    EXPECT_FALSE(store.setValueForKey(L"absent", Variant())) << "null on an absent key";
    EXPECT_FALSE(store.isModified());

    EXPECT_TRUE(store.setValueForKey(L"a", Variant(1)));
    EXPECT_TRUE(store.isModified());
    store.save(storeFile("set"));
    EXPECT_FALSE(store.isModified());

    EXPECT_FALSE(store.setValueForKey(L"a", Variant(1))) << "the value already stored";
    EXPECT_FALSE(store.isModified());
    EXPECT_TRUE(store.setValueForKey(L"a", Variant(1u))) << "another kind of the same number is a change";
    EXPECT_TRUE(store.setValueForKey(L"a", Variant())) << "null on a present key removes it";
    EXPECT_FALSE(store.hasValue(L"a"));
    EXPECT_EQ(store.valueForKey(L"a", Variant(L"default")).toString(), L"default");
}

TEST(Settings, TenChangesInOneEventSaveOnceAfterIt)
{
    const String path = storeFile("burst");
    Settings store(path);
    int flushes = 0;
    store.flushed.connect([&flushes] { ++flushes; });

    for (int i = 0; i < 10; ++i)
        store.setValueForKey(String::Format(L"key/%d", i), Variant(i));
    EXPECT_FALSE(quor::pathExists(path)) << "nothing is written inside the event";

    ASSERT_TRUE(quor::test::pumpUntil([&] { return flushes > 0; }));
    quor::test::pumpFor(std::chrono::milliseconds(50));
    EXPECT_EQ(flushes, 1);
    EXPECT_FALSE(store.isModified());

    Settings reread(path);
    EXPECT_EQ(reread.values().size(), 10u);
    EXPECT_EQ(reread.valueForKey(L"key/9", Variant()).toInt(), 9);
}

TEST(Settings, SavedTextKeepsKeyOrderEscapesAndNumberForms)
{
    const String path = storeFile("text");
    Settings store;
    store.setValueForKey(L"b", Variant(true));
    store.setValueForKey(L"a", Variant(L"tab\there \"q\" back\\slash"));
    store.setValueForKey(L"C", Variant(2.0));
    store.setValueForKey(L"quote\"key", Variant(0.1234567));
    store.setValueForKey(L"caf\u00e9", Variant(L"\u00e9t\u00e9\n"));
    store.setValueForKey(L"list", Variant(quor::VariantList{Variant(1), Variant(L"x")}));
    store.setValueForKey(L"pointer", Variant::fromPointer(&store));
    store.save(path);

    EXPECT_EQ(kvpText(path), String(L"{\"C\":2,\"a\":\"tab\\there \\\"q\\\" back\\\\slash\",\"b\":true,"
                                    L"\"caf\\x00E9\":\"\\x00E9t\\x00E9\\n\",\"list\":[1,\"x\"],"
                                    L"\"quote\\\"key\":0.123457}"))
        << "a value without a text form is left out, the others are written";

    Settings reread(path);
    EXPECT_EQ(reread.valueForKey(L"quote\"key", Variant()).toDouble(), 0.123457);
    EXPECT_EQ(reread.valueForKey(L"caf\u00e9", Variant()).toString(), String(L"\u00e9t\u00e9\n"));
    EXPECT_EQ(reread.valueForKey(L"a", Variant()).toString(), String(L"tab\there \"q\" back\\slash"));
    EXPECT_EQ(reread.valueForKey(L"C", Variant()).type(), Variant::Type::UInt64) << "2.0 comes back as an integer";
    EXPECT_TRUE(reread.valueForKey(L"b", Variant()).toBool());
    EXPECT_FALSE(reread.hasValue(L"pointer"));
}

TEST(Settings, NumbersAreWrittenInTheVariantsOwnTextForm)
{
    // The writer formats numbers itself; the stored text must stay what Variant::toString gives, so that files
    // written before and after read and write back alike.
    const Variant cases[] = {Variant(0),
                             Variant(-2147483647 - 1),
                             Variant(4294967295u),
                             Variant(2.0),
                             Variant(-0.5),
                             Variant(0.1234567),
                             Variant(1e20),
                             Variant(-1e300),
                             Variant(1.5e-7),
                             Variant(123456.5),
                             Variant(9223372036854775807.0),
                             Variant(0.1f),
                             Variant(-3.0f),
                             Variant(-0.0)};
    for (const Variant& value : cases) {
        String text;
        ASSERT_TRUE(quor::settingsValueToJson(value, text));
        EXPECT_EQ(text, value.toString()) << value.toString();
    }
    String text;
    EXPECT_FALSE(quor::settingsValueToJson(Variant(std::numeric_limits<double>::infinity()), text));
}

TEST(Settings, LoadAndSaveGiveTheFileBackByteForByte)
{
    // A file as the store has always written it: nested lists and maps, escapes, numbers of every form.
    const String path = storeFile("bytes");
    // (Non-negative integers read back as 64-bit integers, which are written quoted: they are quoted here.)
    const std::string kvp = "{\"a/b\":[-1,\"x\",[2.5,{\"k\":null}]],\"big\":\"18446744073709551615\","
                            "\"caf\\x00E9\":\"\\x00E9\\t\\\"\",\"m\":{\"y\":-7,\"z\":true},\"n\":-2147483648,"
                            "\"r\":0.333333,\"w\":1e+20}";
    writeStore(path, kvp);
    Settings(path).save(path);
    const std::string saved = quor::readWholeFile(path);
    EXPECT_EQ(kvpText(path).ToStdString(), kvp);
    Settings(path).save(path);
    EXPECT_EQ(quor::readWholeFile(path), saved);
}

TEST(Settings, DamagedKvpLoadsWhatCameBeforeTheDamage)
{
    struct Case {
        const char* name;
        std::string kvp;
        std::vector<std::wstring> keys;
    };
    const Case cases[] = {
        {"empty text", "", {}},
        {"a list, not an object", "[1,2]", {}},
        {"closing brace missing", "{\"a\":\"1\",\"b\":\"2\"", {L"a", L"b"}},
        {"value cut off", "{\"a\":\"1\",\"b\":", {L"a"}},
        {"bad escape in the second member", "{\"a\":1,\"b\":\"\\q\"}", {L"a"}},
        {"null values are not stored", "{\"a\":null,\"b\":[]}", {L"b"}},
        {"\\u escapes and bare keys read", "{k_1:\"\\u00e9\"}", {L"k_1"}},
        {"raw UTF-8 text and a comment",
         "{/* hand-edited */ \"caf\xc3\xa9\":\"\xc3\xa9t\xc3\xa9\\n\"}",
         {L"caf\u00e9"}},
        {"keys out of order, the first of two equal keys wins",
         "{\"b\":1,\"a\":2,\"c\":3,\"a\":4}",
         {L"a", L"b", L"c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const String path = storeFile("kvp");
        writeStore(path, c.kvp);
        Settings store;
        store.setValueForKey(L"old", Variant(1));
        ASSERT_NO_THROW(store.load(path));
        std::vector<std::wstring> keys;
        for (const auto& [key, value] : store.values())
            keys.push_back(std::wstring(key));
        EXPECT_EQ(keys, c.keys);
    }

    // Raw UTF-8 and escapes side by side in one text.
    {
        const String path = storeFile("utf8");
        writeStore(path, "{\"k\":\"\xc3\xa9t\xc3\xa9 \\x00E9 \xe2\x82\xac\\t!\"}");
        Settings store(path);
        EXPECT_EQ(store.valueForKey(L"k", Variant()).toString(), String(L"\u00e9t\u00e9 \u00e9 \u20ac\t!"));
    }

    // A file without the element "settings" leaves the values in memory alone.
    const String path = storeFile("nosettings");
    const std::string other = "<?xml version=\"1.0\"?><other/>";
    ASSERT_TRUE(quor::writeFileBytes(path, other.data(), other.size()));
    Settings store;
    store.setValueForKey(L"kept", Variant(1));
    store.load(path);
    EXPECT_TRUE(store.hasValue(L"kept"));
}

TEST(Settings, SerializeValuesKeepsKeysAlreadyInMemory)
{
    Settings store;
    store.setValueForKey(L"a", Variant(L"memory"));
    quor::ArchiveXml archive(quor::Archive::Loading);
    archive.fromString(L"<kvp><![CDATA[{\"a\":\"file\",\"b\":\"x\"}]]></kvp>");
    store.serializeValues(archive);
    EXPECT_EQ(store.valueForKey(L"a", Variant()).toString(), L"memory");
    EXPECT_EQ(store.valueForKey(L"b", Variant()).toString(), L"x");
}

TEST(Settings, SavedValuesAreTheStoreJsonWithAndWithoutKeptTexts)
{
    // Key and value pieces of every length class the copy treats apart (under 8, 8 to 16, 17 to 32, longer), keys
    // that are not plain (quote, non-ASCII), and an empty store: the first save writes fresh texts, the second the
    // kept ones.
    using Pairs = std::vector<std::pair<std::wstring, Variant>>;
    const std::vector<Pairs> cases = {
        {},
        {{L"a", Variant(1)}, {L"b", Variant(L"x")}, {L"c", Variant(true)}},
        {{L"eight_ch", Variant(L"sixteen bytes!")},
         {L"a_key_of_twenty_bytes", Variant(L"a value text longer than thirty-two bytes in all")},
         {L"k", Variant(L"0123456789abcdefghijklmnopqrstu")}},
        {{L"plain", Variant(2)}, {L"quote\"key", Variant(3)}, {L"z", Variant(4)}},
        {{L"caf\u00e9", Variant(L"\u00e9t\u00e9")}, {L"x", Variant(5)}},
    };
    for (size_t c = 0; c < cases.size(); ++c) {
        Settings store;
        for (const auto& [key, value] : cases[c])
            store.setValueForKey(String(key), value);
        for (int round = 0; round < 2; ++round) {
            quor::ArchiveXml archive(quor::Archive::Saving);
            store.serializeValues(archive);
            String text;
            archive.toString(text, false);
            const std::string json = quor::settingsMapToJsonAscii(store.values());
            const String section = String(std::wstring(json.begin(), json.end()));
            EXPECT_NE(text.find(L"<![CDATA[" + section + L"]]>"), String::npos)
                << "case " << c << ", round " << round << ": " << text;
        }
    }
}

TEST(Settings, PlainStoreHasNoLastFolders)
{
    Settings store;
    try {
        store.getLastFolder(L"logs");
        FAIL() << "no exception";
    } catch (const quor::Exception& e) {
        EXPECT_EQ(e.message(), L"Settings::getLastFolder not implemented");
    }
    EXPECT_THROW(store.setLastFolder(L"logs", L"/tmp"), quor::Exception);
}

TEST(Settings, FailedSaveKeepsThePreviousFileAndIsReported)
{
    const String path = storeFile("fail");
    FailingSettings store;
    store.setValueForKey(L"a", Variant(1));
    store.save(path);
    const String before = fileText(path);

    store.fail = true;
    EXPECT_THROW(store.save(path), quor::Exception);
    EXPECT_EQ(fileText(path), before);

    // Through the posted flush: the failure is reported, never thrown into the event loop.
    auto* app = quor::test::guiTestApp();
    ASSERT_NE(app, nullptr);
    const size_t reported = app->reportedExceptions.size();
    store.setValueForKey(L"b", Variant(2));
    ASSERT_TRUE(quor::test::pumpUntil([&] { return app->reportedExceptions.size() > reported; }));
    EXPECT_EQ(fileText(path), before);
    const auto files =
        std::distance(std::filesystem::directory_iterator(std::filesystem::path(path.ToStdWstring()).parent_path()),
                      std::filesystem::directory_iterator());
    EXPECT_EQ(files, 1) << "no temporary file is left behind";
}
