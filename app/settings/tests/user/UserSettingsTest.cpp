#include "app/settings/UserSettings.h"

#include "core/diag/Exception.h"
#include "core/io/FileInfo.h"
#include "core/io/FileOperations.h"
#include "core/io/KnownFolders.h"
#include "core/io/PathText.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

using quor::String;
using quor::Variant;

namespace {

struct UserFolder {
    String folder = String(quor::test::makeTempFolder("user").wstring());
    std::unique_ptr<UserSettings> settings = std::make_unique<UserSettings>(folder);

    void writeDocument(const std::string& body) const
    {
        const std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + body + "\n";
        ASSERT_TRUE(quor::writeFileBytes(settings->documentPath(), text.data(), text.size()));
    }
};

String backupFile(const String& folder, const wchar_t* name)
{
    return quor::joinPath(quor::joinPath(folder, L"backup"), name);
}

} // namespace

TEST(UserSettings, OlderLayoutIsBackedUpOncePerRun)
{
    UserSettings::resetMigrationState();
    UserFolder user;
    user.writeDocument("<user_settings><options show_start_page=\"0\"/></user_settings>");
    user.settings->load();
    user.settings->load();
    EXPECT_TRUE(UserSettings::settingsMigrated());
    const String first = backupFile(user.folder, L"user_settings (1).xml");
    EXPECT_EQ(UserSettings::backupPath(), first);
    EXPECT_TRUE(quor::pathExists(first));
    EXPECT_FALSE(quor::pathExists(backupFile(user.folder, L"user_settings (2).xml"))) << "one backup per run";
    EXPECT_TRUE(quor::filesHaveSameContent(first, user.settings->documentPath()));

    // A later run finds the first backup and numbers on.
    UserSettings::resetMigrationState();
    user.settings->load();
    EXPECT_EQ(UserSettings::backupPath(), backupFile(user.folder, L"user_settings (2).xml"));
    EXPECT_TRUE(quor::pathExists(backupFile(user.folder, L"user_settings (2).xml")));

    // A current layout makes none.
    UserSettings::resetMigrationState();
    user.writeDocument("<user_settings><theme/></user_settings>");
    user.settings->load();
    EXPECT_TRUE(UserSettings::backupPath().empty());
    UserSettings::resetMigrationState();
}

TEST(UserSettings, RestoredMementoReturnsPreferencesButKeepsNewerKeys)
{
    UserFolder user;
    user.settings->setValueForKey(L"Logs/enablePeakData", Variant(true));
    user.settings->setValueForKey(L"dialog/geometry", Variant(L"old"));
    user.settings->save();
    const String saved = String::FromUTF8(quor::readWholeFile(user.settings->documentPath()));
    const auto memento = user.settings->createMemento();

    user.settings->playbackRate = 4.0;
    user.settings->rangeMode = RangeMode::Fixed;
    user.settings->setFolder(UserSettings::Folder::LastCsv, L"/changed");
    user.settings->themeSets().print.colours.baseText.setValue(quor::Rgba8(9, 9, 9, 255));
    user.settings->setValueForKey(L"dialog/geometry", Variant(L"new"));
    user.settings->setValueForKey(L"Logs/enablePeakData", Variant(false));
    user.settings->save();
    const String afterChanges = String::FromUTF8(quor::readWholeFile(user.settings->documentPath()));
    ASSERT_NE(afterChanges, saved);

    user.settings->restoreMemento(*memento);
    EXPECT_EQ(user.settings->playbackRate, 1.0);
    EXPECT_EQ(user.settings->rangeMode, RangeMode::Default);
    EXPECT_EQ(user.settings->storedFolder(UserSettings::Folder::LastCsv), L"");
    EXPECT_TRUE(user.settings->themeSets().print.colours.baseText.isDefault());
    EXPECT_EQ(user.settings->valueForKey(L"dialog/geometry", Variant()).toString(), L"new");
    EXPECT_TRUE(user.settings->valueForKey(L"Logs/enablePeakData", Variant()).toBool())
        << "the document's attribute writes the key back";
    EXPECT_FALSE(user.settings->isModified());
    EXPECT_EQ(String::FromUTF8(quor::readWholeFile(user.settings->documentPath())), afterChanges) << "not saved";
}

TEST(UserSettings, LastFolders)
{
    UserFolder user;
    const String maths = quor::getDocumentsPath(L"maths", false);
    std::filesystem::remove_all(maths.ToStdWstring());
    ASSERT_FALSE(user.settings->isModified());
    EXPECT_EQ(user.settings->lastMathFolder(), maths);
    EXPECT_TRUE(quor::pathExists(maths));
    EXPECT_TRUE(user.settings->isModified()) << "the default is written at the next flush";

    EXPECT_EQ(user.settings->getLastFolder(L"loggers"), quor::getDocumentsPath(L"loggers", false));
    EXPECT_EQ(user.settings->getLastFolder(L"generated_raw"), quor::getDocumentsPath(L"setups/generated", false));
    user.settings->setLastFolder(L"generated_raw", L"/raw");
    EXPECT_EQ(user.settings->valueForKey(L"folders/generated_raw", Variant()).toString(), L"/raw");
    EXPECT_EQ(user.settings->getLastFolder(L"generated_raw"), L"/raw");
    EXPECT_EQ(user.settings->getLastFolder(L"qin"), L"") << "no default";
    user.settings->setLastFolder(L"palette", L"/palettes");
    EXPECT_EQ(user.settings->getLastFolder(L"palette"), L"/palettes");

    for (const wchar_t* kind : {L"tracks", L"Loggers", L""}) {
        try {
            user.settings->getLastFolder(kind);
            ADD_FAILURE() << "no exception for " << kind;
        } catch (const quor::Exception& e) {
            EXPECT_EQ(e.message(), L"UserSettings::getLastFolder: unhandled key");
        }
        EXPECT_THROW(user.settings->setLastFolder(kind, L"/x"), quor::Exception);
    }
}

TEST(UserSettings, HexCanIdsReplacesTheTwoLowestBits)
{
    UserFolder user;
    uint8_t format = 0xFF;
    user.settings->hexCanIds(format);
    EXPECT_EQ(format, 0xFC);
    EXPECT_TRUE(user.settings->valueForKey(L"app/hex_can_ids", Variant()).toBool());
    user.settings->setHexCanIds(false);
    format = 0xFF;
    EXPECT_EQ(user.settings->hexCanIds(format), 0xFE);
    format = 0x01;
    EXPECT_EQ(user.settings->hexCanIds(format), 0x02);
}

TEST(UserSettings, TempFolderReachesWorkerThreads)
{
    UserFolder user;
    int checks = 0;
    UserSettings::setTempFolderCheck([&checks] { ++checks; });
    user.settings->dontShowTempdirProblems = true;
    user.settings->setTempFolder(L"/scratch/new");
    UserSettings::setTempFolderCheck(nullptr);
    String seen;
    std::thread worker([&] { seen = user.settings->lockedTempFolder(); });
    worker.join();
    EXPECT_EQ(seen, L"/scratch/new");
    EXPECT_FALSE(user.settings->dontShowTempdirProblems);
    EXPECT_EQ(checks, 1);
    EXPECT_TRUE(user.settings->isModified());
}

TEST(UserSettings, RecentListsAreRegisteredSavedAndReloaded)
{
    UserFolder user;
    for (const wchar_t* kind : {L"project", L"log", L"setup", L"can_transmit"})
        ASSERT_NE(user.settings->recentFileList(kind), nullptr) << kind;
    user.settings->recentFileList(L"log")->add(L"/logs/run.qlo");
    EXPECT_TRUE(quor::pathExists(quor::joinPath(user.folder, L"recent_log_files.xml")));
    EXPECT_EQ(user.settings->recentFile(L"log", 0), L"/logs/run.qlo");

    auto again = std::make_unique<UserSettings>(user.folder);
    EXPECT_EQ(again->recentFile(L"log", 0), L"/logs/run.qlo");
    EXPECT_EQ(again->recentFile(L"project", 0), L"");
    EXPECT_TRUE(again->loadProblems().empty());
}
