// The main window and its project: the status bar follows the open project, the docked project explorer shows the
// project's tree and stays single through a workspace read, a project file naming a missing log asks the three
// answers, tells "File not found" once after the read and keeps the entry at the next save, and the answer of the
// mode question switches quick mode through the window, each mode reopening its last file.
#include "app/frame/AppMainFrame.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/image.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>

#include "app/Registrations.h"
#include "app/StatusBar.h"
#include "app/frame/MainFrameActions.h"
#include "app/project/AppProject.h"
#include "app/project/ProjectExplorer.h"
#include "app/project/ProjectModel.h"
#include "app/project/ProjectTreeGrid.h"
#include "app/settings/RecentFileList.h"
#include "app/settings/UserSettings.h"
#include "app/tests/support/TestFiles.h"
#include "core/io/PathText.h"
#include "dock/DockComponent.h"
#include "dock/MainDockPanelDocking.h"
#include "gui/wx/CustomDialog.h"
#include "gui/wx/Label.h"
#include "gui/wx/MessageBox.h"
#include "tools/demolog/DemoLog.h"
#include "tools/testmain/TestSupport.h"

namespace frameproject_test {

namespace fs = std::filesystem;
using quor::String;

using app_test::fileText;
using app_test::osString;

// Every window of that type under the window, the window included.
template <class T> int countWindows(wxWindow* window)
{
    int count = dynamic_cast<T*>(window) ? 1 : 0;
    for (wxWindow* child : window->GetChildren())
        count += countWindows<T>(child);
    return count;
}

// Answers the missing-log question with a button and records the buttons it offered.
class MissingLogAnswer : public wxExpectModalBase<quor::gui::wx::CustomDialog, MissingLogAnswer> {
public:
    MissingLogAnswer(int answer, std::vector<String>& offered) : m_answer(answer), m_offered(offered) {}

protected:
    int OnInvoked(quor::gui::wx::CustomDialog* dialog) const override
    {
        m_offered.clear();
        for (int id : {wxID_YES, wxID_NO, wxID_CANCEL}) {
            wxWindow* button = dialog->FindWindow(id);
            m_offered.push_back(button ? String(button->GetLabel()) : String());
        }
        return m_answer;
    }

private:
    int m_answer;
    std::vector<String>& m_offered;
};

// Answers a message box with OK and records its text.
class ReadWarning : public wxExpectModalBase<wxMessageDialog, ReadWarning> {
public:
    explicit ReadWarning(std::vector<String>& texts) : m_texts(texts) {}

protected:
    int OnInvoked(wxMessageDialog* dialog) const override
    {
        m_texts.push_back(String(dialog->GetMessage()));
        return wxID_OK;
    }

private:
    std::vector<String>& m_texts;
};

// Answers every dialog without showing it, so that none can stop a test: a message box with OK, a question with
// "No" where it offers one, any other dialog with Cancel. Records each dialog's text (a message box's message, a
// question's message, else its title).
class AnswerEveryDialog : public wxModalDialogHook {
public:
    AnswerEveryDialog() { Register(); }
    ~AnswerEveryDialog() override { Unregister(); }
    AnswerEveryDialog(const AnswerEveryDialog&) = delete;
    AnswerEveryDialog& operator=(const AnswerEveryDialog&) = delete;

    std::vector<String> texts;

protected:
    int Enter(wxDialog* dialog) override
    {
        if (auto* box = dynamic_cast<wxMessageDialog*>(dialog)) {
            texts.push_back(String(box->GetMessage()));
            return wxID_OK;
        }
        if (auto* question = dynamic_cast<quor::gui::wx::CustomDialog*>(dialog); question && question->messageLabel())
            texts.push_back(String(question->messageLabel()->GetLabel()));
        else
            texts.push_back(String(dialog->GetTitle()));
        return dialog->FindWindow(wxID_NO) ? wxID_NO : wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};

class MainFrameProject : public testing::Test {
protected:
    void SetUp() override
    {
        if (!quor::test::haveGui())
            GTEST_SKIP() << "the main window needs the display";
        registerAppClasses();
        UserSettings::instance().quickModeEnabled = false;
        m_frame = new AppMainFrame;
        m_frame->SetSize(1000, 700);
        m_frame->Show();
        ASSERT_TRUE(m_frame->newProject());
        quor::test::pumpFor(std::chrono::milliseconds(20));
    }
    void TearDown() override
    {
        if (m_frame) {
            m_frame->setModified(false);
            delete m_frame;
        }
        UserSettings::instance().quickModeEnabled = false;
    }

    fs::path m_folder = quor::test::makeTempFolder("frameproject");
    AppMainFrame* m_frame = nullptr;
};

TEST_F(MainFrameProject, StatusBarFollowsTheOpenProject)
{
    StatusBar* bar = m_frame->statusBar();
    ASSERT_NE(bar, nullptr);
    AppProject* first = m_frame->project();
    EXPECT_EQ(bar->project(), first);
    ASSERT_TRUE(m_frame->doCloseProject(false));
    EXPECT_EQ(bar->project(), nullptr);
    ASSERT_TRUE(m_frame->newProject());
    EXPECT_NE(bar->project(), nullptr);
    EXPECT_EQ(bar->project(), m_frame->project());
}

TEST_F(MainFrameProject, ExplorerShowsTheProjectsTreeAndStaysSingleThroughAWorkspaceRead)
{
    // The default workspace holds the explorer, bound to the project's tree.
    ProjectExplorer* explorer = ProjectExplorer::instance();
    ASSERT_NE(explorer, nullptr);
    EXPECT_EQ(explorer->projectModel(), m_frame->project()->projectModel());
    EXPECT_EQ(displayProjectExplorer(*m_frame), explorer);

    const fs::path log = m_folder / "run.qlo";
    zel::demo::writeDemoLog(log);
    ASSERT_TRUE(m_frame->openLogFile(osString(log)));
    ASSERT_TRUE(quor::test::pumpUntil(
        [&] { return m_frame->project()->logFileCount() == 1 && m_frame->project()->logFileAt(0)->isLoaded(); }));
    EXPECT_EQ(explorer->projectModel()->rowCount(quor::ModelIndex()), 1);
    // The grid shows the log's row, expanded, with "All" and the laps.
    ASSERT_TRUE(quor::test::pumpUntil([&] { return explorer->treeGrid()->rowCount() > 2; }))
        << explorer->treeGrid()->rowCount();
    // TELVIO_SHOTS names a folder for a picture of the window with the explorer and the status bar.
    if (const char* shots = std::getenv("TELVIO_SHOTS")) {
        m_frame->Refresh();
        m_frame->Update();
        quor::test::pumpFor(std::chrono::milliseconds(1000));
        wxScreenDC screen;
        const wxRect rect(m_frame->ClientToScreen(wxPoint(0, 0)), m_frame->GetClientSize());
        wxBitmap shot(rect.GetSize(), 24);
        {
            wxMemoryDC memory(shot);
            memory.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y);
        }
        shot.ConvertToImage().SaveFile(std::string(shots) + "/p20-frame-explorer.png", wxBITMAP_TYPE_PNG);
        wxBitmap panel;
        explorer->renderToBitmap(panel);
        if (panel.IsOk())
            panel.ConvertToImage().SaveFile(std::string(shots) + "/p20-explorer-panel.png", wxBITMAP_TYPE_PNG);
    }

    const String path = osString(m_folder / "explorer.zelp");
    ASSERT_TRUE(m_frame->saveProject(path));
    ASSERT_TRUE(m_frame->openProject(path, true, false));
    ASSERT_TRUE(quor::test::pumpUntil([&] { return m_frame->project()->logFileCount() == 1; }));
    // One explorer after the read, docked once, on the new project's tree.
    EXPECT_EQ(countWindows<ProjectExplorer>(m_frame), 1);
    explorer = ProjectExplorer::instance();
    ASSERT_NE(explorer, nullptr);
    EXPECT_EQ(explorer->projectModel(), m_frame->project()->projectModel());
    EXPECT_EQ(displayProjectExplorer(*m_frame), explorer);
    EXPECT_EQ(countWindows<ProjectExplorer>(m_frame), 1);
    ASSERT_NE(explorer->dockComponent(), nullptr);
    EXPECT_EQ(explorer->dockComponent()->mainDockPanel(), m_frame->dockingLayout());

    // A new project hands the explorer its tree.
    ASSERT_TRUE(m_frame->newProject());
    EXPECT_EQ(ProjectExplorer::instance()->projectModel(), m_frame->project()->projectModel());
    EXPECT_EQ(ProjectExplorer::instance()->projectModel()->rowCount(quor::ModelIndex()), 0);
}

TEST_F(MainFrameProject, MissingLogIsAskedAboutToldOnceAndKeptAtTheNextSave)
{
    const fs::path log = m_folder / "kept.qlo";
    zel::demo::writeDemoLog(log);
    const String project = osString(m_folder / "missing.zelp");
    {
        std::ofstream out(m_folder / "missing.zelp");
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<project><data><model><files version=\"1\">"
            << "<file name=\"" << (m_folder / "kept.qlo").string() << "\"/>"
            << "<file name=\"gone/away.qlo\" expanded=\"false\"/>"
            << "</files></model></data></project>\n";
    }
    std::vector<String> offered;
    std::vector<String> warnings;
    bool opened = false;
    wxTEST_DIALOG(opened = m_frame->openProject(project, true, false), MissingLogAnswer(wxID_NO, offered),
                  ReadWarning(warnings));
    EXPECT_TRUE(opened);
    EXPECT_EQ(offered, (std::vector<String>{L"&Yes", L"&No", L"&Skip All"}));
    EXPECT_EQ(warnings, std::vector<String>{L"File not found: gone/away.qlo"});
    ASSERT_EQ(m_frame->project()->logFileCount(), 1u);
    ASSERT_TRUE(quor::test::pumpUntil([&] { return m_frame->project()->logFileAt(0)->isLoaded(); }));

    const fs::path saved = m_folder / "saved.zelp";
    ASSERT_TRUE(m_frame->saveProject(osString(saved)));
    const std::string text = fileText(saved);
    EXPECT_NE(text.find("<file name=\"gone/away.qlo\" expanded=\"false\"/>"), std::string::npos) << text;
    EXPECT_NE(text.find("kept.qlo"), std::string::npos);
}

TEST_F(MainFrameProject, ProjectCopiedWithItsLogsBesideItOpensThemAndIsMarkedModified)
{
    // Written on Windows: the path is not absolute here and the log is found beside the project file.
    zel::demo::writeDemoLog(m_folder / "run.qlo");
    const fs::path path = m_folder / "copied.zelp";
    std::ofstream(path) << "<?xml version=\"1.0\"?><project><data><model><files version=\"1\">"
                        << "<file name=\"C:\\Data\\logs\\run.qlo\"/></files></model></data></project>";
    ASSERT_TRUE(m_frame->openProject(osString(path), true, false));
    ASSERT_EQ(m_frame->project()->logFileCount(), 1u);
    EXPECT_EQ(m_frame->project()->logFileAt(0)->filePath(), osString(m_folder / "run.qlo"));
    EXPECT_TRUE(quor::test::pumpUntil([&] { return m_frame->isModified(); }));
}

TEST_F(MainFrameProject, DamagedDataElementsAreRefusedOrSkippedAndTheFileStaysAsItWas)
{
    // Unreadable values refuse the whole file with the archive's error; damaged log entries are told and skipped.
    const struct {
        const char* name;
        const char* data;
        bool opens;
        const wchar_t* told;
    } files[] = {
        {"layers.zelp",
         "<layers><layer_sets><layer_set name=\"a\" selected=\"maybe\"><layer file=\"x.qlo\" "
         "lap=\"one\"><user_offset t=\"5qs\" d=\"far\"/></layer></layer_set></layer_sets></layers>",
         false, L"Failed to open project"},
        {"channels.zelp",
         "<channels><is_global_colour_on_all>perhaps</is_global_colour_on_all><properties><item>"
         "<key>Speed</key><value><decimals>many</decimals></value></item></properties></channels>",
         false, L"Failed to open project"},
        {"model.zelp",
         "<model><files version=\"x\"><file name=\"\"/><file><markers lap_start_beacon=\"junk\"/>"
         "</file></files></model>",
         true, L"File not found: "},
        {"range.zelp", "<view_range min=\"0\" max=\"12qs\"/>", false, L"Timestamp: unknown suffix 'qs'"},
        {"snap.zelp", "<snap enabled=\"sometimes\" mode=\"x\" divisor=\"-3\"/>", false, L"Failed to open project"},
    };
    for (const auto& file : files) {
        const fs::path path = m_folder / file.name;
        const std::string text =
            std::string("<?xml version=\"1.0\"?><project><data>") + file.data + "</data></project>";
        std::ofstream(path) << text;
        quor::gui::wx::msgbox::QuietScope quiet;
        const bool opened = m_frame->openProject(osString(path), true, false);
        ASSERT_NE(m_frame->project(), nullptr) << file.name;
        // A refused file leaves the project untitled, so that no save can overwrite it.
        if (!opened)
            EXPECT_TRUE(m_frame->project()->filePath().empty()) << file.name;
        EXPECT_EQ(fileText(path), text) << file.name;
        EXPECT_EQ(opened, file.opens) << file.name;
        EXPECT_NE(quor::gui::wx::msgbox::lastSuppressedMessage().find(file.told), String::npos)
            << file.name << ": " << quor::gui::wx::msgbox::lastSuppressedMessage();
        m_frame->setModified(false);
    }
}

TEST_F(MainFrameProject, ModeChoiceSwitchesQuickModeAndIsNotOfferedAgain)
{
    UserSettings& settings = UserSettings::instance();
    quor::RecentFileList* projects = settings.recentFileList(L"project");
    quor::RecentFileList* logs = settings.recentFileList(L"log");
    ASSERT_TRUE(projects && logs);
    const String lastProject = projects->lastFile();
    const String lastLog = logs->lastFile();
    const bool offered = settings.quickModeWhoeSelectDialog;
    // Each mode reopens its own last file: project mode a saved project with one log, quick mode another log.
    const fs::path projectLog = m_folder / "project.qlo";
    const fs::path quickLog = m_folder / "quick.qlo";
    zel::demo::writeDemoLog(projectLog);
    zel::demo::writeDemoLog(quickLog);
    ASSERT_TRUE(m_frame->openLogFile(osString(projectLog)));
    ASSERT_TRUE(quor::test::pumpUntil([&] { return m_frame->project()->logFileAt(0)->isLoaded(); }));
    const String projectPath = osString(m_folder / "mode.zelp");
    ASSERT_TRUE(m_frame->saveProject(projectPath));
    logs->add(osString(quickLog));
    const auto openLog = [&] {
        AppProject* project = m_frame->project();
        return project && project->logFileCount() == 1 && project->logFileAt(0)->isLoaded()
                   ? String(project->logFileAt(0)->filePath())
                   : String();
    };

    AnswerEveryDialog answers;
    // Quick mode: an untitled project with the last log, the switch checked, the answer saved.
    applyModeChoice(false);
    EXPECT_TRUE(AppMainFrame::isQuickMode());
    ASSERT_NE(m_frame->project(), nullptr);
    EXPECT_TRUE(m_frame->project()->filePath().empty());
    EXPECT_TRUE(quor::test::pumpUntil([&] { return openLog() == osString(quickLog); })) << openLog();
    ASSERT_NE(m_frame->actions(), nullptr);
    EXPECT_TRUE(m_frame->actions()->quickModeEnable.isChecked());
    EXPECT_FALSE(settings.quickModeWhoeSelectDialog);
    {
        UserSettings stored(settings.folder());
        stored.load(settings.documentPath());
        EXPECT_FALSE(stored.quickModeWhoeSelectDialog) << "the next start asks again";
        EXPECT_TRUE(stored.quickModeEnabled);
    }
    // Project mode: the last project again, with its log.
    applyModeChoice(true);
    EXPECT_FALSE(AppMainFrame::isQuickMode());
    ASSERT_NE(m_frame->project(), nullptr);
    EXPECT_EQ(m_frame->project()->filePath(), projectPath);
    EXPECT_TRUE(quor::test::pumpUntil([&] { return openLog() == osString(projectLog); })) << openLog();
    EXPECT_FALSE(m_frame->actions()->quickModeEnable.isChecked());
    EXPECT_FALSE(settings.quickModeWhoeSelectDialog);
    // Neither switch asks or tells anything.
    EXPECT_TRUE(answers.texts.empty()) << answers.texts.front();

    settings.quickModeWhoeSelectDialog = offered;
    settings.save();
    projects->setLastFile(lastProject);
    projects->save(projects->path());
    logs->setLastFile(lastLog);
    logs->save(logs->path());
}

} // namespace frameproject_test
