// The project as the main window uses it: its "data" record (own children written, others kept as read and
// written back in place), log names relative to the logs folder, missing logs, and the main layer of a read log
// list; the numbered versions of project files.
#include "app/project/AppProject.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/frame/AppMainFrame.h"
#include "core/archive/ArchiveXml.h"
#include "core/io/PathText.h"
#include "tools/demolog/DemoLog.h"
#include "tools/testmain/TestSupport.h"

namespace fs = std::filesystem;
using quor::String;

namespace {

// The "data" element of a project file as another program version wrote it: children this project does not know
// are kept as they are.
const wchar_t* const kForeignData = L"<project><data>"
                                    L"<images><item><key>a.png</key><value>00</value></item></images>"
                                    L"<snap enabled=\"false\" mode=\"2\" divisor=\"4\"/>"
                                    L"<notes><![CDATA[first line\nsecond <line>]]></notes>"
                                    L"<settings><folders><project>/p</project><logs>/p/logs</logs></folders></settings>"
                                    L"<distance_config source=\"speed\"/>"
                                    L"<model><files version=\"1\"/></model>"
                                    L"<channels><channel name=\"Speed\" colour=\"#ff0000\"/></channels>"
                                    L"<layers count=\"0\"/>"
                                    L"<future_thing z=\"1\"><deep>text</deep></future_thing>"
                                    L"</data></project>";

String writeData(AppProject& project, bool withFiles)
{
    quor::ArchiveXml out(quor::Archive::Saving);
    out.beginElement(L"data");
    project.serialize(out, withFiles);
    out.endElement();
    String text;
    out.toString(text);
    return text.AfterFirst(L'>'); // without the declaration
}

void readData(AppProject& project, const String& text, bool withFiles, std::vector<String>* warnings = nullptr)
{
    quor::ArchiveXml in(quor::Archive::Loading);
    in.fromString(text);
    if (warnings)
        in.warningSignal().connect([warnings](String& w) { warnings->push_back(w); });
    ASSERT_TRUE(in.beginElement(L"project"));
    ASSERT_TRUE(in.beginElement(L"data"));
    project.serialize(in, withFiles);
    in.endElement();
    in.endElement();
}

class ProjectData : public testing::Test {
protected:
    void SetUp() override
    {
        if (!quor::test::haveGui())
            GTEST_SKIP() << "log files publish through the GUI thread's event loop";
    }
};

TEST_F(ProjectData, OwnChildrenAreReadAndUnknownOnesWrittenBackInTheirPlaces)
{
    AppProject project;
    int modified = 0;
    project.modifiedSignal().connect([&] { ++modified; });
    readData(project, kForeignData, true);
    EXPECT_EQ(project.notes(), L"first line\nsecond <line>");
    EXPECT_EQ(project.projectFolder(), L"/p");
    EXPECT_EQ(project.logsFolder(), L"/p/logs");
    EXPECT_FALSE(project.snapEnabled());
    EXPECT_EQ(project.logFileCount(), 0u);
    EXPECT_EQ(modified, 0) << "reading is no change";

    project.setNotes(L"new notes");
    EXPECT_EQ(modified, 1);
    const String written = writeData(project, true);
    EXPECT_EQ(written, L"<data>"
                       L"<images><item><key>a.png</key><value>00</value></item></images>"
                       L"<snap enabled=\"false\" mode=\"2\" divisor=\"4\"/>"
                       L"<notes><![CDATA[new notes]]></notes>"
                       L"<settings><folders><project>/p</project><logs>/p/logs</logs></folders></settings>"
                       L"<distance_config source=\"speed\"/>"
                       L"<model><files version=\"1\"/></model>"
                       L"<channels><channel name=\"Speed\" colour=\"#ff0000\"/></channels>"
                       L"<layers count=\"0\"/>"
                       L"<future_thing z=\"1\"><deep>text</deep></future_thing>"
                       L"</data>");
    // The kept children survive a second write, and a write without the log list leaves "model" empty.
    const String again = writeData(project, false);
    EXPECT_NE(again.find(L"<future_thing z=\"1\"><deep>text</deep></future_thing>"), String::npos);
    EXPECT_NE(again.find(L"<model/>"), String::npos);
    EXPECT_EQ(again.find(L"<files"), String::npos);

    // Reading another file replaces what was kept.
    readData(project, L"<project><data><notes><![CDATA[x]]></notes></data></project>", true);
    EXPECT_EQ(writeData(project, true).find(L"future_thing"), String::npos);
}

TEST_F(ProjectData, LogListIsStoredRelativeToTheLogsFolderAndReadBack)
{
    const fs::path folder = quor::test::makeTempFolder("projectlogs");
    fs::create_directories(folder / "logs" / "day1");
    const fs::path first = folder / "logs" / "day1" / "a.qlo";
    const fs::path second = folder / "elsewhere.qlo";
    zel::demo::writeDemoLog(first);
    zel::demo::writeDemoLog(second);
    const String logs = quor::fromOsPath((folder / "logs").string().c_str());

    String written;
    {
        AppProject project;
        project.setLogsFolder(logs);
        ASSERT_TRUE(project.openLogFile(quor::fromOsPath(first.string().c_str())));
        ASSERT_TRUE(project.openLogFile(quor::fromOsPath(second.string().c_str())));
        EXPECT_FALSE(project.openLogFile(String()));
        ASSERT_TRUE(quor::test::pumpUntil([&] {
            return project.logFileCount() == 2 && project.logFileAt(0)->isLoaded() &&
                   project.logFileAt(1)->isLoaded() && project.mainLayerLogFile();
        }));
        // The first log opened became the main layer; making the second one primary moves it there.
        EXPECT_EQ(project.mainLayerLogFile(), project.logFileAt(0));
        project.setPrimaryViewDeferred(quor::fromOsPath(second.string().c_str()));
        ASSERT_TRUE(quor::test::pumpUntil([&] { return project.mainLayerLogFile() == project.logFileAt(1); }));
        written = writeData(project, true);
    }
    const String expectedFiles = L"<files version=\"1\"><file name=\"day1/a.qlo\"/><file name=\"" +
                                 quor::fromOsPath(second.string().c_str()) + L"\" is_primary=\"true\"/></files>";
    EXPECT_NE(written.find(expectedFiles), String::npos) << written;

    // Read back, with a log that has gone meanwhile: it is reported and left out.
    const String withMissing = L"<project>" + written.Left(written.find(L"</files>")) +
                               L"<file name=\"gone.qlo\"/></files></model></data></project>";
    AppProject reread;
    std::vector<String> warnings;
    readData(reread, withMissing, true, &warnings);
    EXPECT_EQ(warnings, std::vector<String>{L"File not found: gone.qlo"});
    ASSERT_EQ(reread.logFileCount(), 2u);
    EXPECT_EQ(reread.logFileAt(0)->filePath(), quor::fromOsPath(first.string().c_str()));
    // The log marked primary becomes the main layer once loaded.
    ASSERT_TRUE(quor::test::pumpUntil([&] { return reread.mainLayerLogFile() == reread.logFileAt(1); }));

    // Without the log list nothing is opened.
    AppProject noLogs;
    readData(noLogs, withMissing, false);
    EXPECT_EQ(noLogs.logFileCount(), 0u);
}

TEST(ProjectVersionPath, NextFreeNumberAfterTheDigitsOfTheName)
{
    const fs::path folder = quor::test::makeTempFolder("versions");
    const auto at = [&](const char* name) { return quor::fromOsPath((folder / name).string().c_str()); };
    std::ofstream(folder / "taken013.zelp") << "x";
    std::ofstream(folder / "taken014.zelp") << "x";
    const struct {
        const char* from;
        const char* to;
    } cases[] = {
        {"race.zelp", "race000.zelp"}, {"race007.zelp", "race008.zelp"},           {"race099.zelp", "race100.zelp"},
        {"run12.zelp", "run013.zelp"}, {"race100.zelp", "race101.zelp"},           {"taken12.zelp", "taken015.zelp"},
        {"123.zelp", "123000.zelp"},   {"lap9.backup.zelp", "lap010.backup.zelp"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AppMainFrame::nextVersionPath(at(c.from)), at(c.to)) << c.from;
}

} // namespace
