// The program's application object where it can be reached without starting the program: the crash callback and
// the settings of the run.
#include "app/App.h"

#include "app/AppSettings.h"
#include "core/diag/FileLoggerPolicy.h"
#include "core/io/PathText.h"
#include "core/text/CodePage.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace {

std::string appTestFileText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(App, CrashCallbackPutsTheBufferedLinesOfTheRunOnDisk)
{
    using quor::logging::Level;
    const std::filesystem::path path = quor::test::makeTempFolder("crash") / "run.log";
    quor::logging::setGlobalLogger(std::make_unique<quor::logging::Logger>(
        std::make_unique<quor::logging::FileLoggerPolicy>(quor::fromOsPath(path.c_str()).wc_str())));
    quor::logging::globalLogger()->log(Level::Error, "error line");
    EXPECT_NE(appTestFileText(path).find("<Error> :error line\r\n"), std::string::npos); // on disk at once
    quor::logging::globalLogger()->log(Level::Info, "info line");
    EXPECT_EQ(appTestFileText(path).find("info line"), std::string::npos); // still in the stream's buffer

    EXPECT_TRUE(App::onCrash());
    EXPECT_NE(appTestFileText(path).find("<Info> :info line\r\n"), std::string::npos);
    quor::logging::setGlobalLogger(nullptr);
    EXPECT_TRUE(App::onCrash()); // no logger: nothing to flush
}

TEST(AppSettings, RunStartsWithTheDefaultsOfTheSettingsItReads)
{
    AppSettings settings;
    const struct {
        const wchar_t* key;
        quor::Variant value;
    } defaults[] = {
        {L"theme/dark", quor::Variant(true)},
        {L"display_index", quor::Variant(0)},
        {L"ui_fps", quor::Variant(24)},
        {L"updates/enabled", quor::Variant(true)},
        {L"quick_mode/enabled", quor::Variant(false)},
        {L"options/playback_rate", quor::Variant(1.0)},
        {L"options/playback_loop", quor::Variant(true)},
        {L"options/playback_range", quor::Variant(-3)},
    };
    for (const auto& entry : defaults)
        EXPECT_EQ(settings.valueForKey(entry.key, quor::Variant()), entry.value) << quor::toUtf8(entry.key);
    EXPECT_TRUE(App::darkThemeChosen(settings));
    settings.setValueForKey(L"theme/dark", quor::Variant(false));
    EXPECT_FALSE(App::darkThemeChosen(settings));
    quor::gui::wx::MemorySettings empty;
    EXPECT_TRUE(App::darkThemeChosen(empty)); // no theme setting at all: dark
}

} // namespace
