// The project model over real demo logs: rows per log with "All" and lap rows, finding logs by file identity,
// closing, the "files" element with its kept parts, the search for missing logs, and renaming through the model.
#include "app/project/ProjectModel.h"

#include <gtest/gtest.h>

#include <wx/defs.h>

#include "app/project/ProjectItemLap.h"
#include "app/project/ProjectItemLog.h"
#include "app/tests/project/explorer/ProjectFixture.h"

namespace fs = std::filesystem;
using explorertest::DemoLogFolder;
using explorertest::FixtureProject;
using explorertest::osString;
using quor::String;

namespace {

class ProjectModelLogs : public testing::Test {
protected:
    void SetUp() override
    {
        if (!quor::test::haveGui())
            GTEST_SKIP() << "log files publish through the GUI thread's event loop";
    }
    DemoLogFolder m_folder;
};

std::vector<String> childTexts(ProjectModel& model, const quor::ModelIndex& parent, int column)
{
    std::vector<String> texts;
    for (int row = 0; row < model.rowCount(parent); ++row)
        texts.push_back(model.text(model.index(row, column, parent), quor::ModelRole::Display));
    return texts;
}

} // namespace

TEST_F(ProjectModelLogs, TwoLogsGiveTwoRowsWithAllAndLapRowsOnceLoaded)
{
    const fs::path first = m_folder.writeLog("first.qlo");
    const fs::path second = m_folder.writeLog("second.qlo");
    FixtureProject project;
    ProjectModel& model = project.model();
    std::vector<std::pair<int, int>> inserted;
    model.rowsInserted.connect([&](const quor::ModelIndex& parent, int a, int b) {
        EXPECT_FALSE(parent.isValid());
        inserted.emplace_back(a, b);
    });

    model.openLogFile(osString(first));
    model.openLogFile(osString(second));
    EXPECT_EQ(inserted, (std::vector<std::pair<int, int>>{{0, 0}, {1, 1}}));
    ASSERT_EQ(model.rowCount(quor::ModelIndex()), 2);
    EXPECT_EQ(model.columnCount(quor::ModelIndex()), 2);
    EXPECT_EQ(model.columnHeaderText(0, {}), L"Lap");
    EXPECT_EQ(model.columnHeaderText(1, {}), L"Time");
    EXPECT_EQ(model.columnHeaderText(2, {}), L"");

    ASSERT_TRUE(project.waitLoaded(2));
    const quor::ModelIndex firstRow = model.index(0, 0, {});
    EXPECT_EQ(model.text(firstRow, quor::ModelRole::Display), L"first.qlo");
    EXPECT_EQ(model.text(firstRow, quor::ModelRole::ToolTip), osString(first));
    EXPECT_EQ(model.columnSpan(firstRow), 2);
    EXPECT_FALSE(model.parent(firstRow).isValid());

    zel::LogFile* log = model.logFileAt(0).get();
    const int32_t laps = zel::logLapCount(log);
    ASSERT_GE(laps, 3);
    const std::vector<String> names = childTexts(model, firstRow, 0);
    ASSERT_EQ(int(names.size()), laps + 1);
    EXPECT_EQ(names[0], L"All");
    EXPECT_EQ(names[1], L"Out");
    EXPECT_EQ(names[2], L"Lap 1");
    EXPECT_EQ(names.back(), L"In");
    for (const String& time : childTexts(model, firstRow, 1))
        EXPECT_FALSE(time.empty());

    const quor::ModelIndex lapRow = model.index(2, 0, firstRow);
    EXPECT_EQ(model.parent(lapRow), firstRow);
    EXPECT_EQ(model.columnSpan(lapRow), 1);
    EXPECT_EQ(model.itemAt(lapRow), model.lapItem(log, 1));
    EXPECT_EQ(model.lapItem(log, -1)->name(), L"All");
    EXPECT_EQ(model.lapItem(log, laps), nullptr);
    EXPECT_EQ(model.indexOf(model.lapItem(log, 1)), lapRow);
    EXPECT_EQ(model.lapItem(log, 1)->timeSegment(), zel::logLapTimeRange(log, 1));
    EXPECT_EQ(model.flags(lapRow).bits(), 7u);
    EXPECT_FALSE(model.hasChildren(lapRow));
    EXPECT_TRUE(model.hasChildren(firstRow));
    EXPECT_TRUE(model.hasChildren({}));
}

TEST_F(ProjectModelLogs, LookupFindsTheSameFileByAnotherPathAndCloseRemovesTheRowOnTheEvent)
{
    const fs::path first = m_folder.writeLog("first.qlo");
    const fs::path second = m_folder.writeLog("second.qlo");
    const fs::path link = m_folder.path() / "link.qlo";
    fs::create_symlink(first, link);
    FixtureProject project;
    ProjectModel& model = project.model();
    const zel::LogFilePtr a = model.openLogFile(osString(first));
    const zel::LogFilePtr b = model.openLogFile(osString(second));
    ASSERT_TRUE(project.waitLoaded(2));

    EXPECT_EQ(model.lookupLogFile(osString(link)), a);
    EXPECT_EQ(model.lookupLogFile(osString(m_folder.path() / "sub" / ".." / "second.qlo")), zel::LogFilePtr());
    fs::create_directories(m_folder.path() / "sub");
    EXPECT_EQ(model.lookupLogFile(osString(m_folder.path() / "sub" / ".." / "second.qlo")), b);
    EXPECT_EQ(model.lookupLogFile(osString(m_folder.path() / "missing.qlo")), zel::LogFilePtr());

    std::vector<std::pair<int, int>> removed;
    model.rowsRemoved.connect([&](const quor::ModelIndex&, int x, int y) { removed.emplace_back(x, y); });
    model.closeLogFile(a.get());
    ASSERT_TRUE(quor::test::pumpUntil([&] { return model.logEntryCount() == 1; }));
    EXPECT_EQ(removed, (std::vector<std::pair<int, int>>{{0, 0}}));
    EXPECT_EQ(model.rowCount({}), 1);
    EXPECT_EQ(model.logFileAt(0), b);
    EXPECT_EQ(model.logItem(a.get()), nullptr);
    // A late event for a log the model no longer holds changes nothing.
    model.onLogClosed(a.get());
    EXPECT_EQ(model.rowCount({}), 1);
}

TEST_F(ProjectModelLogs, FilesElementKeepsExpandedPrimaryMarkersAndMathsAcrossWriteAndRead)
{
    const fs::path first = m_folder.writeLog("first.qlo");
    const fs::path second = m_folder.writeLog("second.qlo");
    const String stored = L"<model><files version=\"1\">"
                          L"<file name=\"first.qlo\" expanded=\"false\">"
                          L"<markers lap_start_beacon=\"2\"><items length=\"1\"><item t=\"5\"/></items></markers>"
                          L"<local_maths><channel name=\"x\"/></local_maths></file>"
                          L"<file name=\"second.qlo\"><markers/><local_maths/></file>"
                          L"</files></model>";
    String written;
    {
        FixtureProject project;
        project.m_logsFolder = osString(m_folder.path());
        std::vector<String> warnings;
        project.readFiles(stored, &warnings);
        EXPECT_TRUE(warnings.empty());
        ProjectModel& model = project.model();
        ASSERT_EQ(model.logEntryCount(), 2u);
        EXPECT_FALSE(model.logEntry(0).expanded);
        EXPECT_FALSE(model.logEntry(0).item->isExpanded());
        EXPECT_TRUE(model.logEntry(1).item->isExpanded()); // "expanded" defaults to true
        EXPECT_EQ(model.logEntry(0).lapStartBeacon, 2);
        EXPECT_TRUE(model.logEntry(0).hasMarkers);
        EXPECT_FALSE(model.logEntry(1).hasMarkers);
        EXPECT_EQ(project.modified, 0);
        ASSERT_TRUE(project.waitLoaded(2));
        // The second log becomes the main layer: only its entry is written "is_primary".
        project.layers().setMainLayer(model.logFileAt(1).get(), -1);
        written = project.writeFiles();
    }
    EXPECT_NE(written.find(L"<files version=\"1\">"), String::npos) << written;
    EXPECT_NE(written.find(L"<file name=\"first.qlo\" expanded=\"false\"><markers lap_start_beacon=\"2\">"
                           L"<items length=\"1\"><item t=\"5\"/></items></markers>"
                           L"<local_maths><channel name=\"x\"/></local_maths></file>"),
              String::npos)
        << written;
    EXPECT_NE(written.find(L"<file name=\"second.qlo\" expanded=\"true\" is_primary=\"true\"><markers/>"), String::npos)
        << written;

    FixtureProject reread;
    reread.m_logsFolder = osString(m_folder.path());
    reread.readFiles(written);
    ASSERT_EQ(reread.model().logEntryCount(), 2u);
    EXPECT_FALSE(reread.model().logEntry(0).isPrimary);
    EXPECT_TRUE(reread.model().logEntry(1).isPrimary);
    EXPECT_EQ(reread.writeFiles().find(L"is_primary"), String::npos); // no main layer yet
}

TEST_F(ProjectModelLogs, MissingLogsAreAskedAboutUntilSkipAllAndReportedOnce)
{
    FixtureProject project;
    std::vector<String> asked;
    std::vector<int> answers{wxID_NO, wxID_CANCEL};
    project.model().setMissingLogQuestion([&](const String& path) {
        asked.push_back(path);
        ProjectModel::MissingLogAnswer answer;
        answer.button = answers.at(asked.size() - 1);
        return answer;
    });
    std::vector<String> warnings;
    const String missing = osString(m_folder.path() / "gone");
    project.readFiles(L"<model><files version=\"1\">"
                      L"<file name=\"" +
                          missing +
                          L"/a.qlo\"/>"
                          L"<file name=\"" +
                          missing +
                          L"/b.qlo\"/>"
                          L"<file name=\"" +
                          missing +
                          L"/c.qlo\"/>"
                          L"<file name=\"C:\\Data\\logs\\d.qlo\"/>"
                          L"</files></model>",
                      &warnings);
    EXPECT_EQ(asked, (std::vector<String>{missing + L"/a.qlo", missing + L"/b.qlo"}));
    EXPECT_EQ(warnings, (std::vector<String>{
                            L"File not found: " + missing + L"/a.qlo", L"File not found: " + missing + L"/b.qlo",
                            L"File not found: " + missing + L"/c.qlo", L"File not found: C:\\Data\\logs\\d.qlo"}));
    EXPECT_EQ(project.model().logEntryCount(), 0u);
    EXPECT_EQ(project.modified, 0);
    // The entries stay in the project file for the next reading.
    EXPECT_EQ(project.writeFiles(), L"<model><files version=\"1\"><file name=\"" + missing +
                                        L"/a.qlo\"/><file name=\"" + missing + L"/b.qlo\"/><file name=\"" + missing +
                                        L"/c.qlo\"/><file name=\"C:\\Data\\logs\\d.qlo\"/></files></model>");
}

TEST_F(ProjectModelLogs, MissingLogFoundBesideTheProjectOrInTheLogRootOpensAndMarksModified)
{
    m_folder.writeLog("run1.qlo", "root");
    m_folder.writeLog("run2.qlo", "project");
    FixtureProject project;
    int questions = 0;
    project.model().setMissingLogQuestion([&](const String&) {
        ++questions;
        return ProjectModel::MissingLogAnswer{wxID_NO, {}};
    });
    project.m_logRoot = osString(m_folder.path() / "root");
    std::vector<String> warnings;
    const String windowsPath = L"<model><files><file name=\"C:\\Data\\logs\\run1.qlo\"/>"
                               L"<file name=\"C:\\Data\\logs\\run2.qlo\"/></files></model>";
    // Unsaved project: the project folder is not searched, so the second log is asked about.
    project.readFiles(windowsPath, &warnings);
    EXPECT_EQ(questions, 1);
    ASSERT_EQ(project.model().logEntryCount(), 1u);
    EXPECT_TRUE(project.model().logEntry(0).relocated);
    EXPECT_EQ(project.model().logFileAt(0)->filePath(), osString(m_folder.path() / "root" / "run1.qlo"));
    EXPECT_EQ(project.modified, 1);
    EXPECT_EQ(warnings.size(), 1u);

    FixtureProject saved;
    saved.model().setMissingLogQuestion([&](const String&) {
        ++questions;
        return ProjectModel::MissingLogAnswer{wxID_NO, {}};
    });
    saved.m_logRoot = osString(m_folder.path() / "root");
    saved.m_projectFile = osString(m_folder.path() / "project" / "p.qpj");
    saved.readFiles(windowsPath);
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(saved.model().logEntryCount(), 2u);
    EXPECT_EQ(saved.modified, 2);
    ASSERT_TRUE(project.waitLoaded(1));
    ASSERT_TRUE(saved.waitLoaded(2));
}

TEST(ProjectModel, ReadingWithoutFilesOrWithoutWithFilesOpensNothingAndStillNotifies)
{
    FixtureProject project;
    int changes = 0;
    project.model().changed.connect([&](const quor::ModelSelection&, quor::Model*) { ++changes; });
    project.readFiles(L"<model/>");
    EXPECT_EQ(changes, 1);
    project.readFiles(L"<model><files><file name=\"/nowhere/x.qlo\"/></files></model>", nullptr, false);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(project.model().logEntryCount(), 0u);
    EXPECT_EQ(project.writeFiles(), L"<model><files version=\"1\"/></model>");
}

TEST(ProjectModel, NamesAreEditedOnlyInColumnZeroOfRenamableItems)
{
    FixtureProject project;
    ProjectModel& model = project.model();
    ProjectItemPtr fixed(new ProjectItem(L"fixed"));
    ProjectItemPtr renamable(new ProjectItem(L"old"));
    renamable->setFlags(ProjectItemFlags::CanRename);
    model.rootItem().addChild(fixed);
    model.rootItem().addChild(renamable);
    int changes = 0;
    model.changed.connect([&](const quor::ModelSelection&, quor::Model*) { ++changes; });

    EXPECT_FALSE(model.setData(model.index(0, 0, {}), quor::ModelRole::Display, quor::Variant(String(L"x"))));
    EXPECT_FALSE(model.setData(model.index(1, 1, {}), quor::ModelRole::Display, quor::Variant(String(L"x"))));
    EXPECT_FALSE(model.setData(model.index(1, 0, {}), quor::ModelRole::Edit, quor::Variant(String(L"x"))));
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(model.setData(model.index(1, 0, {}), quor::ModelRole::Display, quor::Variant(String(L"new"))));
    EXPECT_EQ(renamable->name(), L"new");
    EXPECT_EQ(fixed->name(), L"fixed");
    EXPECT_EQ(changes, 2); // the item's own notice, then the edited cell
    EXPECT_EQ(renamable->root(), &model);
    EXPECT_EQ(model.itemAt(model.index(5, 0, {})), nullptr);
    EXPECT_FALSE(model.index(-1, -1, {}).isValid());
}

TEST_F(ProjectModelLogs, DamagedFileEntriesAreReportedAndOnlyThemLeftOut)
{
    m_folder.writeLog("good.qlo");
    fs::create_directories(m_folder.path() / "root" / "folder.qlo");
    FixtureProject project;
    project.m_logsFolder = osString(m_folder.path());
    project.m_logRoot = osString(m_folder.path() / "root");
    int questions = 0;
    project.model().setMissingLogQuestion([&](const String&) {
        ++questions;
        return ProjectModel::MissingLogAnswer{wxID_NO, {}};
    });
    std::vector<String> warnings;
    project.readFiles(L"<model><files version=\"x1\">"
                      L"<file name=\"good.qlo\"><markers lap_start_beacon=\"junk\"/></file>"
                      L"<file/>"
                      L"<file name=\"folder.qlo\"/>"
                      L"<file name=\"good.qlo\" expanded=\"maybe\"/>"
                      L"</files></model>",
                      &warnings);
    // The unreadable beacon drops its entry; a file without a name is not searched for; a folder of the log's
    // name in the log root is no log.
    ASSERT_EQ(warnings.size(), 3u);
    EXPECT_FALSE(warnings[0].StartsWith(L"File not found")) << warnings[0];
    EXPECT_EQ(warnings[1], L"File not found: ");
    EXPECT_EQ(warnings[2], L"File not found: folder.qlo");
    EXPECT_EQ(questions, 1);
    ASSERT_EQ(project.model().logEntryCount(), 1u);
    EXPECT_TRUE(project.model().logEntry(0).expanded); // an unreadable flag keeps its default
    EXPECT_FALSE(project.model().logEntry(0).relocated);
    ASSERT_TRUE(project.waitLoaded(1));

    // The next save keeps the missing log that has a name; the entry without one names nothing that could come
    // back, so it is not written (it would be told as a file not found at every reading).
    const String written = project.writeFiles();
    EXPECT_NE(written.find(L"<file name=\"folder.qlo\"/>"), String::npos) << written;
    EXPECT_EQ(written.find(L"<file/>"), String::npos) << written;
    EXPECT_EQ(written.find(L"name=\"\""), String::npos) << written;
    std::vector<String> again;
    FixtureProject reread;
    reread.m_logsFolder = project.m_logsFolder;
    reread.model().setMissingLogQuestion([](const String&) { return ProjectModel::MissingLogAnswer{wxID_NO, {}}; });
    reread.readFiles(written, &again);
    EXPECT_EQ(again, std::vector<String>{L"File not found: folder.qlo"});
}
