#include "app/settings/SettingsStartup.h"
#include "app/settings/SettingsFiles.h"
#include "app/settings/UserSettings.h"

#include "core/io/FileInfo.h"
#include "core/io/FileOperations.h"
#include "core/io/KnownFolders.h"
#include "core/io/PathText.h"
#include "gui/wx/App.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

using quor::String;

namespace {

void writeText(const String& path, const std::string& text)
{
    ASSERT_TRUE(quor::writeFileBytes(path, text.data(), text.size()));
}

} // namespace

TEST(SettingsFiles, DamagedFilesAreSetAsideUnderNewNames)
{
    const String folder = String(quor::test::makeTempFolder("aside").wstring());
    const String path = quor::joinPath(folder, L"theme.xml");
    writeText(path, "first");
    EXPECT_EQ(quor::setAsideDamagedFile(path), quor::joinPath(folder, L"theme (damaged 1).xml"));
    writeText(path, "second");
    EXPECT_EQ(quor::setAsideDamagedFile(path), quor::joinPath(folder, L"theme (damaged 2).xml"));
    EXPECT_FALSE(quor::pathExists(path));
    EXPECT_EQ(quor::readWholeFile(quor::joinPath(folder, L"theme (damaged 1).xml")), "first");
    EXPECT_EQ(quor::setAsideDamagedFile(path), L"") << "nothing to rename";
}

// The one test that makes the process's user settings: start-up over damaged files in the user's folder.
TEST(SettingsStartup, DamagedFilesGiveMessagesDefaultsAndAreNeverOverwritten)
{
    const int modeBefore = quor::gui::wx::App::currentThemeMode();
    const String folder = quor::getAppFolder(quor::PathConstant::AppData, true);
    const String document = quor::joinPath(folder, L"user_settings.xml");
    const std::string damaged = "<?xml version=\"1.0\"?><user_settings><options show_start_page=";
    writeText(document, damaged);
    writeText(quor::joinPath(folder, L"theme.xml"), "not xml at all <<<");
    writeText(quor::joinPath(folder, L"recent_log_files.xml"), "<recent_files><files><item>");

    const SettingsStartupReport report = loadSettingsAtStartup();
    ASSERT_EQ(report.problems.size(), 3u);
    for (const String& problem : report.problems)
        EXPECT_NE(problem.find(L"could not be read. The default settings are used"), String::npos) << problem;
    EXPECT_TRUE(report.dark) << "a damaged theme store means the default appearance";
    EXPECT_EQ(quor::gui::wx::App::currentThemeMode(), 1);
    EXPECT_FALSE(report.migrated);

    UserSettings& settings = UserSettings::instance();
    EXPECT_EQ(settings.documentPath(), document);
    EXPECT_TRUE(settings.showStartPage);
    EXPECT_EQ(settings.recentFile(L"log", 0), L"");
    const String aside = quor::joinPath(folder, L"user_settings (damaged 1).xml");
    EXPECT_EQ(quor::readWholeFile(aside), damaged);
    EXPECT_TRUE(quor::pathExists(quor::joinPath(folder, L"theme (damaged 1).xml")));
    EXPECT_TRUE(quor::pathExists(quor::joinPath(folder, L"recent_log_files (damaged 1).xml")));

    // The next flush writes a fresh file and leaves the damaged one alone.
    int flushes = 0;
    settings.flushed.connect([&flushes] { ++flushes; });
    settings.showStartPage = false;
    settings.markModified();
    ASSERT_TRUE(quor::test::pumpUntil([&] { return flushes == 1; }));
    EXPECT_EQ(quor::readWholeFile(aside), damaged);
    EXPECT_NE(quor::readWholeFile(document).find("show_start_page=\"0\""), std::string::npos)
        << quor::readWholeFile(document);

    applyTheme(modeBefore == 1);
}
