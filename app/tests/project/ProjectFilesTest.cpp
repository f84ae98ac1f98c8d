// Project files and logs through a real main window: save, open and template round trips, a failed save, the save
// prompt's answers, a damaged project file, a log opened in quick mode (and a damaged one), the dropped-log dialog,
// files dropped on the window, reopening the last project or log, the no-log notice, saving a log under another name
// and the drop-downs of the Open Project and Open Log tools.
#include "app/frame/AppMainFrame.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <typeinfo>

#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/dialog.h>
#include <wx/filedlg.h>
#include <wx/image.h>
#include <wx/imagpng.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include "app/Registrations.h"
#include "app/frame/FileDropTarget.h"
#include "app/frame/MainFrameActions.h"
#include "app/frame/TaskDialog.h"
#include "app/project/AppProject.h"
#include "app/settings/RecentFileList.h"
#include "app/settings/UserSettings.h"
#include "app/tests/support/TestFiles.h"
#include "core/io/PathText.h"
#include "gui/wx/Action.h"
#include "gui/wx/CustomDialog.h"
#include "gui/wx/MessageBox.h"
#include "logdata/source/LogFile.h"
#include "tools/demolog/DemoLog.h"
#include "tools/testmain/TestSupport.h"

namespace fs = std::filesystem;
using quor::String;
namespace msgbox = quor::gui::wx::msgbox;

namespace {

using app_test::fileText;
using app_test::osString;

// Answers the task dialog with a fixed id and records what it offered.
class TaskAnswer : public wxExpectModalBase<TaskDialog, TaskAnswer> {
public:
    TaskAnswer(int answer, std::vector<int>& offered, std::vector<String>* texts = nullptr)
        : m_answer(answer), m_offered(offered), m_texts(texts)
    {
    }

protected:
    int OnInvoked(TaskDialog* dialog) const override
    {
        m_offered.clear();
        for (const TaskDialog::Choice& choice : dialog->choices())
            m_offered.push_back(choice.id);
        if (dialog->hasCancelButton())
            m_offered.push_back(dialog->cancelId());
        if (m_texts)
            *m_texts = {dialog->GetTitle(), dialog->heading(), dialog->text()};
        return m_answer;
    }

private:
    int m_answer;
    std::vector<int>& m_offered;
    std::vector<String>* m_texts;
};

// Answers a custom message box with a button id.
class ButtonAnswer : public wxExpectModalBase<quor::gui::wx::CustomDialog, ButtonAnswer> {
public:
    explicit ButtonAnswer(int id) : m_id(id) {}

protected:
    int OnInvoked(quor::gui::wx::CustomDialog*) const override { return m_id; }

private:
    int m_id;
};

// Fails the test on any dialog that nothing expected and cancels it, instead of waiting for a user.
class UnexpectedDialogs : public wxModalDialogHook {
public:
    UnexpectedDialogs() { Register(); }
    ~UnexpectedDialogs() override { Unregister(); }

protected:
    int Enter(wxDialog* dialog) override
    {
        const auto* box = dynamic_cast<wxMessageDialog*>(dialog);
        ADD_FAILURE() << "unexpected dialog \"" << dialog->GetTitle() << "\": " << typeid(*dialog).name() << " "
                      << (box ? box->GetMessage() : wxString());
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
};

class ProjectFiles : public testing::Test {
protected:
    void SetUp() override
    {
        if (!quor::test::haveGui())
            GTEST_SKIP() << "the main window needs the display";
        m_unexpected = std::make_unique<UnexpectedDialogs>();
        registerAppClasses();
        UserSettings::instance().quickModeEnabled = m_quickMode;
        m_frame = new AppMainFrame;
        m_frame->Show();
        ASSERT_TRUE(m_frame->newProject());
        // The events queued while the fresh project was set up run; changes count from here on.
        quor::test::pumpFor(std::chrono::milliseconds(20));
    }

    void TearDown() override
    {
        if (m_frame) {
            m_frame->setModified(false);
            delete m_frame;
        }
        UserSettings::instance().quickModeEnabled = false;
        m_unexpected.reset();
    }

    AppProject& project() { return *m_frame->project(); }

    quor::RecentFileList& recent(const wchar_t* kind)
    {
        quor::RecentFileList* list = UserSettings::instance().recentFileList(kind);
        EXPECT_NE(list, nullptr);
        return *list;
    }

    // A demo log in this test's folder.
    fs::path demoLog(const char* name = "run.qlo")
    {
        const fs::path path = m_folder / name;
        if (!fs::exists(path))
            zel::demo::writeDemoLog(path);
        return path;
    }

    bool loadedLogs(size_t count)
    {
        return quor::test::pumpUntil([&] {
            if (!m_frame->project() || project().logFileCount() != count)
                return false;
            for (size_t i = 0; i < count; ++i) {
                if (!project().logFileAt(i)->isLoaded())
                    return false;
            }
            return true;
        });
    }

    std::unique_ptr<UnexpectedDialogs> m_unexpected;
    bool m_quickMode = false;
    fs::path m_folder = quor::test::makeTempFolder("projectfiles");
    AppMainFrame* m_frame = nullptr;
};

TEST_F(ProjectFiles, SaveOpenAndTemplateRoundTrips)
{
    const String log = osString(demoLog());
    ASSERT_TRUE(m_frame->openLogFile(log));
    ASSERT_TRUE(loadedLogs(1));
    project().setNotes(L"wet track");
    EXPECT_TRUE(m_frame->isModified());

    const String path = osString(m_folder / "race.zelp");
    ASSERT_TRUE(m_frame->saveProject(path));
    EXPECT_FALSE(m_frame->isModified());
    EXPECT_EQ(project().filePath(), path);
    EXPECT_EQ(recent(L"project").fileAt(0), path);
    const std::string saved = fileText(m_folder / "race.zelp");
    for (const char* element : {"<project", "<workspace", "<data", "<notes", "<files version=\"1\"", "run.qlo"})
        EXPECT_NE(saved.find(element), std::string::npos) << element;
    EXPECT_LT(saved.find("<workspace"), saved.find("<data"));
    EXPECT_LT(saved.find("<data"), saved.rfind("<layout"));

    // A template holds the workspace and the tabs, never the project's data; the project keeps its name.
    const String templatePath = osString(m_folder / "race.zelt");
    ASSERT_TRUE(m_frame->saveProjectTemplateF(templatePath));
    const std::string templateText = fileText(m_folder / "race.zelt");
    EXPECT_EQ(templateText.find("<data"), std::string::npos);
    EXPECT_NE(templateText.find("<workspace"), std::string::npos);
    EXPECT_EQ(project().filePath(), path);
    EXPECT_EQ(recent(L"project").fileAt(0), path);

    // Opening the project file builds a fresh project with the notes and the log, not modified.
    ASSERT_TRUE(m_frame->openProject(path, true, false));
    EXPECT_EQ(project().notes(), L"wet track");
    EXPECT_EQ(project().filePath(), path);
    ASSERT_TRUE(loadedLogs(1));
    EXPECT_EQ(project().logFileAt(0)->filePath(), log);
    quor::test::pumpFor(std::chrono::milliseconds(50));
    EXPECT_FALSE(m_frame->isModified());

    // The full project opened as a template, and the template itself: the logs and notes stay as they are.
    ASSERT_TRUE(m_frame->loadProjectTemplateF(templatePath));
    ASSERT_TRUE(m_frame->openProject(path, false, true));
    EXPECT_EQ(project().logFileCount(), 0u);
    EXPECT_TRUE(project().notes().empty());
    EXPECT_EQ(recent(L"project").fileAt(0), path);
}

TEST_F(ProjectFiles, FailedSaveKeepsTheModifiedMarkAndTheRecentList)
{
    project().setNotes(L"changed");
    ASSERT_TRUE(m_frame->isModified());
    const String before = recent(L"project").fileAt(0);
    const String path = osString(m_folder / "no-such-folder" / "x.zelp");
    msgbox::QuietScope quiet;
    EXPECT_FALSE(m_frame->saveProject(path));
    EXPECT_TRUE(m_frame->isModified());
    EXPECT_TRUE(project().filePath().empty());
    EXPECT_EQ(recent(L"project").fileAt(0), before);
    EXPECT_FALSE(msgbox::lastSuppressedMessage().empty());
    quor::test::pumpFor(std::chrono::milliseconds(20));
    EXPECT_NE(m_frame->GetTitle().Find(L"[Modified]"), wxNOT_FOUND);
}

TEST_F(ProjectFiles, SavePromptAnswers)
{
    // Discard goes on without saving; Cancel stops; Save... saves through the browser and goes on.
    project().setNotes(L"changed");
    bool answer = false;
    wxTEST_DIALOG(answer = m_frame->checkAndPromptSaveProject(), ButtonAnswer(wxID_NO));
    EXPECT_TRUE(answer);
    wxTEST_DIALOG(answer = m_frame->checkAndPromptSaveProject(), ButtonAnswer(wxID_CANCEL));
    EXPECT_FALSE(answer);
    EXPECT_TRUE(m_frame->isModified());

    const fs::path target = m_folder / "prompted.zelp";
    wxTEST_DIALOG(answer = m_frame->checkAndPromptSaveProject(), ButtonAnswer(wxID_YES),
                  wxExpectModal<wxFileDialog>(wxString(osString(target))));
    EXPECT_TRUE(answer);
    EXPECT_TRUE(fs::exists(target));
    EXPECT_FALSE(m_frame->isModified());

    // Closing a modified project whose prompt is cancelled keeps it.
    project().setNotes(L"again");
    AppProject* kept = m_frame->project();
    wxTEST_DIALOG(answer = m_frame->doCloseProject(true), ButtonAnswer(wxID_CANCEL));
    EXPECT_FALSE(answer);
    EXPECT_EQ(m_frame->project(), kept);
    // Not modified: no prompt at all.
    m_frame->setModified(false);
    EXPECT_TRUE(m_frame->doCloseProject(true));
    EXPECT_EQ(m_frame->project(), nullptr);
}

TEST_F(ProjectFiles, DamagedProjectFileIsToldLeftAloneAndLeavesTheProjectUntitled)
{
    const struct {
        const char* name;
        const char* text;
    } files[] = {
        {"garbage.zelp", "this is <not a project"},
        {"unknown-class.zelp", "<?xml version=\"1.0\"?><project><workspace><layout>"
                               "<component class=\"NoSuchComponent\"/></layout></workspace></project>"},
    };
    for (const auto& file : files) {
        const fs::path path = m_folder / file.name;
        std::ofstream(path) << file.text;
        msgbox::QuietScope quiet;
        EXPECT_FALSE(m_frame->openProject(osString(path), true, false)) << file.name;
        EXPECT_NE(msgbox::lastSuppressedMessage().Find(osString(path)), wxNOT_FOUND) << file.name;
        ASSERT_NE(m_frame->project(), nullptr);
        EXPECT_TRUE(project().filePath().empty()) << file.name;
        EXPECT_EQ(fileText(path), file.text) << file.name;
    }
    // A file with only "project" and "data" opens with the default workspace and one tab.
    const fs::path bare = m_folder / "bare.zelp";
    std::ofstream(bare) << "<?xml version=\"1.0\"?><project><data><notes><![CDATA[n]]></notes></data></project>";
    ASSERT_TRUE(m_frame->openProject(osString(bare), true, false));
    EXPECT_EQ(project().notes(), L"n");
    // A path that does not exist changes nothing.
    AppProject* before = m_frame->project();
    msgbox::QuietScope quiet;
    EXPECT_FALSE(m_frame->openProject(osString(m_folder / "missing.zelp"), true, false));
    EXPECT_EQ(msgbox::lastSuppressedMessage(), L"Selected file does not exist");
    EXPECT_EQ(m_frame->project(), before);
}

TEST_F(ProjectFiles, DroppedLogBeforeStartupOffersTheLastProject)
{
    // Before start-up has finished (a file from the command line): the last-project choices.
    std::vector<int> offered;
    std::vector<String> texts;
    const String log = osString(demoLog());
    wxTEST_DIALOG(m_frame->loadDroppedLogFile(log), TaskAnswer(5101, offered, &texts));
    EXPECT_EQ(offered, (std::vector<int>{6002, 6003, 6004, 6005, 5101}));
    EXPECT_EQ(texts,
              (std::vector<String>{L"Open log file - Quor Telvio", L"Choose how the log file should be opened.", log}));
    EXPECT_EQ(project().logFileCount(), 0u) << "cancel opens nothing";

    // After start-up, a project without logs takes the file at once; one with logs offers the current project.
    m_frame->startup();
    m_frame->loadDroppedLogFile(log);
    ASSERT_TRUE(loadedLogs(1));
    const String second = osString(demoLog("second.qlo"));
    wxTEST_DIALOG(m_frame->loadDroppedLogFile(second), TaskAnswer(6000, offered));
    EXPECT_EQ(offered, (std::vector<int>{6000, 6001, 6004, 6005, 5101}));
    ASSERT_TRUE(loadedLogs(2));
    // Dropping an open, loaded log loads it again.
    zel::LogFile* first = project().logFileAt(0).get();
    wxTEST_DIALOG(m_frame->loadDroppedLogFile(log), TaskAnswer(6001, offered));
    ASSERT_TRUE(loadedLogs(1));
    EXPECT_NE(project().logFileAt(0).get(), first);
}

TEST_F(ProjectFiles, DroppedFilesOpenByTheirType)
{
    const fs::path projectFile = m_folder / "dropped.zelp";
    ASSERT_TRUE(m_frame->saveProject(osString(projectFile)));
    const fs::path upper = m_folder / "UPPER.ZELP";
    fs::copy_file(projectFile, upper);
    const fs::path link = m_folder / "shortcut";
    fs::create_symlink(projectFile, link);
    std::ofstream(m_folder / "table.xyz") << "x";
    std::ofstream(m_folder / "noextension") << "no known header";
    std::ofstream(m_folder / "old.lnk") << "shortcut of another system";
    ASSERT_TRUE(m_frame->newProject());

    const auto drop = [&](std::vector<fs::path> paths) {
        wxArrayString files;
        for (const fs::path& path : paths)
            files.push_back(wxString(osString(path)));
        m_frame->onDropFiles(0, 0, files);
    };
    msgbox::QuietScope quiet;
    // Only the first file counts: the project opens, the logs after it do not.
    drop({projectFile, demoLog(), demoLog("other.qlo")});
    EXPECT_EQ(project().filePath(), osString(projectFile));
    EXPECT_EQ(project().logFileCount(), 0u);
    // Capitals, and a symbolic link to the project.
    drop({upper});
    EXPECT_EQ(project().filePath(), osString(upper));
    drop({link});
    EXPECT_EQ(project().filePath(), osString(fs::canonical(projectFile)));

    msgbox::AppWarningBox(L"before", wxOK);
    drop({m_folder / "noextension"});
    EXPECT_EQ(msgbox::lastSuppressedMessage(), L"before") << "no extension, no known type: ignored";
    drop({m_folder / "table.xyz"});
    EXPECT_EQ(msgbox::lastSuppressedMessage(), L"You cannot drop files of type '.xyz' onto Quor Telvio");
    drop({m_folder / "old.lnk"});
    EXPECT_EQ(msgbox::lastSuppressedMessage(), L"You cannot drop files of type '.lnk' onto Quor Telvio");
    drop({});

    // While a modal dialog runs, drag-over refuses and a drop does nothing.
    AppDropTarget target(m_frame);
    EXPECT_EQ(target.OnDragOver(0, 0, wxDragCopy), wxDragLink);
    wxDialog dialog(m_frame, wxID_ANY, L"modal");
    int depth = 0;
    wxDragResult during = wxDragError;
    const String before = project().filePath();
    // A timer fires inside the dialog's modal loop.
    wxTimer timer(&dialog);
    dialog.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        depth = m_frame->windowProcedureDepth();
        during = target.OnDragOver(0, 0, wxDragCopy);
        drop({upper});
        dialog.EndModal(wxID_OK);
    });
    timer.StartOnce(50);
    m_unexpected.reset(); // this dialog runs for real
    dialog.ShowModal();
    m_unexpected = std::make_unique<UnexpectedDialogs>();
    EXPECT_EQ(depth, 2);
    EXPECT_EQ(during, wxDragNone);
    EXPECT_EQ(project().filePath(), before);

    // A drop is handled after the toolkit's call returned.
    wxArrayString files;
    files.push_back(wxString(osString(projectFile)));
    EXPECT_TRUE(target.OnDropFiles(0, 0, files));
    EXPECT_EQ(project().filePath(), before);
    ASSERT_TRUE(
        quor::test::pumpUntil([&] { return m_frame->project() && project().filePath() == osString(projectFile); }));
}

class QuickModeLogs : public ProjectFiles {
protected:
    void SetUp() override
    {
        m_quickMode = true;
        ProjectFiles::SetUp();
    }
};

TEST_F(QuickModeLogs, LogFromTheCommandLineOpensAtOnce)
{
    const fs::path log = demoLog();
    wxArrayString files;
    files.push_back(wxString(osString(log)));
    m_frame->onDropFiles(0, 0, files); // no dialog in quick mode
    ASSERT_TRUE(loadedLogs(1));
    ASSERT_TRUE(quor::test::pumpUntil([&] { return m_frame->GetTitle() == L"run.qlo - Quor Telvio 4.2.55"; }))
        << m_frame->GetTitle();
    EXPECT_EQ(recent(L"log").fileAt(0), osString(log));
    EXPECT_TRUE(fs::exists(quor::toOsPath(recent(L"log").path())));

    // Saving in quick mode writes the quick-mode template without the log list, whatever path was asked.
    const String asked = osString(m_folder / "asked.zelp");
    EXPECT_TRUE(m_frame->saveProject(asked));
    EXPECT_FALSE(fs::exists(m_folder / "asked.zelp"));
    const std::string quickTemplate = fileText(quor::toOsPath(AppMainFrame::quickModeTemplatePath()));
    EXPECT_NE(quickTemplate.find("<model/>"), std::string::npos);
    // No log list: the log is named only where the layers refer to it (a reading without the log drops them).
    EXPECT_EQ(quickTemplate.find("<file "), std::string::npos);
    for (size_t named = quickTemplate.find("run.qlo"); named != std::string::npos;
         named = quickTemplate.find("run.qlo", named + 1))
        EXPECT_EQ(quickTemplate.compare(quickTemplate.rfind('<', named), 7, "<layer "), 0);
}

TEST_F(QuickModeLogs, DamagedLogIsReportedByName)
{
    const fs::path log = m_folder / "run.qlo";
    std::ofstream(log) << "not a compound file";
    msgbox::QuietScope quiet;
    ASSERT_TRUE(m_frame->openLogFile(osString(log)));
    ASSERT_TRUE(quor::test::pumpUntil([&] { return msgbox::lastSuppressedMessage().StartsWith(L"Failed to load"); }));
    const String message = msgbox::lastSuppressedMessage();
    EXPECT_TRUE(message.StartsWith(L"Failed to load run.qlo:\n\n")) << message;
    EXPECT_GT(message.length(), wxStrlen(L"Failed to load run.qlo:\n\n"));
}

// Opening the last project blanks the recent list's last-opened entry on disk while the project is read, so that a
// crash during the reopen is not repeated at the next start; a reopen that fails leaves it blank.
TEST_F(ProjectFiles, OpenLastProjectBlanksTheEntryWhileReopening)
{
    const String path = osString(m_folder / "last.zelp");
    ASSERT_TRUE(m_frame->saveProject(path));
    quor::RecentFileList& projects = recent(L"project");
    ASSERT_EQ(projects.lastFile(), path);

    std::vector<String> onDiskWhileOpening;
    m_frame->projectChanged.connect([&](AppProject* opened) {
        if (!opened)
            return;
        quor::RecentFileList disk;
        disk.load(projects.path());
        onDiskWhileOpening.push_back(disk.lastFile());
    });
    EXPECT_TRUE(m_frame->openLastProject(true));
    EXPECT_EQ(project().filePath(), path);
    EXPECT_EQ(onDiskWhileOpening, std::vector<String>{String()});
    quor::RecentFileList reread;
    reread.load(projects.path());
    EXPECT_EQ(reread.lastFile(), path);

    // A last project that is gone: nothing opens and the entry stays blank; the list keeps its entries.
    const String gone = osString(m_folder / "gone.zelp");
    projects.add(gone);
    EXPECT_FALSE(m_frame->openLastProject(true));
    EXPECT_EQ(project().filePath(), path);
    reread.load(projects.path());
    EXPECT_EQ(reread.lastFile(), L"");
    EXPECT_EQ(reread.fileAt(0), gone);
    EXPECT_EQ(reread.fileAt(1), path);
    EXPECT_FALSE(m_frame->openLastProject(true)) << "a blank entry opens nothing";
}

// The "No log data loaded" notice is up while the project has no log and goes once it has one; closing the project
// leaves a blank project behind, which brings it back.
TEST_F(ProjectFiles, NoLogNoticeFollowsTheProjectsLogs)
{
    EXPECT_TRUE(quor::test::pumpUntil([&] { return m_frame->isNoLogNotificationShown(); }));
    ASSERT_TRUE(m_frame->openLogFile(osString(demoLog())));
    EXPECT_TRUE(quor::test::pumpUntil([&] { return !m_frame->isNoLogNotificationShown(); }));
    ASSERT_TRUE(loadedLogs(1));
    m_frame->setModified(false);
    m_frame->closeProject();
    ASSERT_NE(m_frame->project(), nullptr);
    EXPECT_EQ(project().logFileCount(), 0u);
    EXPECT_TRUE(quor::test::pumpUntil([&] { return m_frame->isNoLogNotificationShown(); }));
}

// Answers the file dialog with a path (or cancels it when the path is empty) and records what it showed.
class FileDialogAnswer : public wxExpectModalBase<wxFileDialog, FileDialogAnswer> {
public:
    FileDialogAnswer(String path, std::vector<String>& shown) : m_path(std::move(path)), m_shown(shown) {}

protected:
    int OnInvoked(wxFileDialog* dialog) const override
    {
        const String name = dialog->HasFlag(wxFD_MULTIPLE) ? String() : String(dialog->GetFilename());
        m_shown = {dialog->GetMessage(), dialog->GetDirectory(), name, dialog->GetWildcard()};
        if (m_path.empty())
            return wxID_CANCEL;
        dialog->SetPath(m_path);
        return wxID_OK;
    }

private:
    String m_path;
    std::vector<String>& m_shown;
};

// Answers a message box with OK and records its text.
class MessageAnswer : public wxExpectModalBase<wxMessageDialog, MessageAnswer> {
public:
    explicit MessageAnswer(String& text) : m_text(text) {}

protected:
    int OnInvoked(wxMessageDialog* dialog) const override
    {
        m_text = dialog->GetMessage();
        return wxID_OK;
    }

private:
    String& m_text;
};

// "Save Log As" starts in the log's folder with its name and a filter of its kind; a cancelled dialog saves nothing
// and says nothing; a failure is shown with the log's own text and answers false.
TEST_F(ProjectFiles, SaveLogAsOffersTheLogsPlaceAndShowsAFailure)
{
    const String path = osString(demoLog());
    ASSERT_TRUE(m_frame->openLogFile(path));
    ASSERT_TRUE(loadedLogs(1));
    zel::LogFile& log = *project().logFileAt(0);
    std::vector<String> shown;

    wxTEST_DIALOG(EXPECT_FALSE(AppMainFrame::saveLogFileAs(log, nullptr)), FileDialogAnswer(String(), shown));
    EXPECT_EQ(shown,
              (std::vector<String>{L"Save Log File", osString(m_folder), L"run.qlo", L"Log File (*.qlo)|*.qlo"}));

    // The compound format cannot write itself yet: its answer is shown and the log keeps its name.
    const String copy = osString(m_folder / "copy.qlo");
    String told;
    wxTEST_DIALOG(EXPECT_FALSE(AppMainFrame::saveLogFileAs(log, m_frame)), FileDialogAnswer(copy, shown),
                  MessageAnswer(told));
    EXPECT_FALSE(told.empty());
    EXPECT_EQ(log.filePath(), path);

    // A log that was never loaded has no kind of its own and says that it is not loaded.
    const zel::LogFilePtr idle(new zel::LogFile(nullptr, zel::LogFilePtr()));
    idle->setFileName(path);
    wxTEST_DIALOG(EXPECT_FALSE(AppMainFrame::saveLogFileAs(*idle, nullptr)), FileDialogAnswer(copy, shown),
                  MessageAnswer(told));
    EXPECT_EQ(shown.at(3), L"Log File (*)|*");
    EXPECT_EQ(told, L"Log file is not loaded");
    EXPECT_FALSE(fs::exists(m_folder / "copy.qlo"));
}

// The Open Project drop-down lists the recent projects by file name, newest first, with the full path as help; its
// item opens that project. Without recent projects it holds only its title.
TEST_F(ProjectFiles, OpenProjectDropDownListsTheRecentProjects)
{
    quor::RecentFileList& projects = recent(L"project");
    const fs::path empty = m_folder / "empty_recent.xml";
    std::ofstream(empty) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<recent_files last_file=\"\"><files/>"
                            "</recent_files>\n";
    projects.load(osString(empty));
    std::unique_ptr<wxMenu> menu = m_frame->openProjectMenu();
    EXPECT_EQ(menu->GetTitle(), L"Open Project");
    // The toolkit shows the title as items of its own (a disabled label and a separator on GTK).
    const size_t titleItems = menu->GetMenuItemCount();
    for (const wxMenuItem* item : menu->GetMenuItems())
        EXPECT_TRUE(item->GetHelp().empty()) << item->GetItemLabel();

    const String first = osString(m_folder / "first.zelp");
    const String second = osString(m_folder / "second.zelp");
    ASSERT_TRUE(m_frame->saveProject(first));
    ASSERT_TRUE(m_frame->saveProject(second));
    menu = m_frame->openProjectMenu();
    ASSERT_EQ(menu->GetMenuItemCount(), titleItems + 2);
    const wxMenuItem* top = menu->FindItemByPosition(titleItems);
    const wxMenuItem* older = menu->FindItemByPosition(titleItems + 1);
    EXPECT_EQ(top->GetItemLabel(), L"&1: second.zelp");
    EXPECT_EQ(top->GetHelp(), second);
    EXPECT_EQ(older->GetItemLabel(), L"&2: first.zelp");
    EXPECT_EQ(older->GetHelp(), first);

    m_frame->runOpenProjectMenuItem(*menu, wxID_NONE); // the popup was dismissed
    EXPECT_EQ(project().filePath(), second);
    m_frame->runOpenProjectMenuItem(*menu, older->GetId());
    EXPECT_EQ(project().filePath(), first);
}

// A command chosen from the Open Log drop-down runs, and the tool stands for it from then on: a plain click runs it
// again, the choice is saved, and a new main window (the next start) restores it. Other names are ignored.
TEST_F(ProjectFiles, OpenLogDropDownRemembersTheChosenCommand)
{
    MainFrameActions& table = *m_frame->actions();
    std::unique_ptr<wxMenu> menu = m_frame->openLogMenu();
    std::vector<String> labels;
    for (const wxMenuItem* item : menu->GetMenuItems())
        labels.push_back(item->GetItemLabel().BeforeFirst(L'\t'));
    EXPECT_EQ(labels, (std::vector<String>{L"Open Log (&Add To Project)...", L"Open Log (&Replace In Project)...",
                                           L"&Open Log In Blank Project...", L"&Open Log In New Project..."}));
    EXPECT_EQ(table.openLogTool.tag(), table.fileOpenLogAdd.id());

    std::vector<String> shown;
    wxTEST_DIALOG(m_frame->runOpenLogMenuItem(table.fileOpenLogInBlank.id()), FileDialogAnswer(String(), shown));
    EXPECT_EQ(shown.at(0), L"Open Logs In Blank Project");
    EXPECT_EQ(table.openLogTool.tag(), table.fileOpenLogInBlank.id());
    const String name = table.fileOpenLogInBlank.name();
    EXPECT_EQ(UserSettings::instance().openLogDropdownAction, name);
    EXPECT_NE(fileText(quor::toOsPath(UserSettings::instance().documentPath())).find(std::string(name.utf8_str())),
              std::string::npos);

    shown.clear();
    quor::gui::wx::ActionEventArgs click(&table.openLogTool);
    wxTEST_DIALOG(m_frame->onOpenLogDropDown(false, click), FileDialogAnswer(String(), shown));
    EXPECT_EQ(shown.at(0), L"Open Logs In Blank Project");

    EXPECT_FALSE(m_frame->applyOpenLogDropdownAction(table.fileExit.name()));
    EXPECT_EQ(table.openLogTool.tag(), table.fileOpenLogInBlank.id());

    m_frame->setModified(false);
    delete m_frame;
    m_frame = new AppMainFrame;
    MainFrameActions& restarted = *m_frame->actions();
    EXPECT_EQ(restarted.openLogTool.tag(), restarted.fileOpenLogInBlank.id());
    UserSettings::instance().openLogDropdownAction.clear();
}

// In quick mode start-up reopens the last log: opened at once, and its entry is back in the list's file afterwards.
TEST_F(QuickModeLogs, LastLogReopensAndKeepsItsEntry)
{
    const String log = osString(demoLog());
    quor::RecentFileList& logs = recent(L"log");
    logs.add(log);
    EXPECT_FALSE(m_frame->openLastProject(false)) << "nothing opens without the logs";
    EXPECT_EQ(project().logFileCount(), 0u);
    EXPECT_FALSE(m_frame->openLastProject(true));
    ASSERT_TRUE(loadedLogs(1));
    EXPECT_EQ(project().logFileAt(0)->filePath(), log);
    quor::RecentFileList reread;
    reread.load(logs.path());
    EXPECT_EQ(reread.lastFile(), log);
}

// With TELVIO_SHOTS set, the Open Project drop-down as the display shows it goes to that folder.
TEST_F(ProjectFiles, PictureOfTheOpenProjectDropDown)
{
    const char* shots = std::getenv("TELVIO_SHOTS");
    if (!shots)
        GTEST_SKIP() << "TELVIO_SHOTS names the folder for the picture";
    ASSERT_TRUE(m_frame->saveProject(osString(m_folder / "first race.zelp")));
    ASSERT_TRUE(m_frame->saveProject(osString(m_folder / "second.zelp")));
    quor::test::pumpFor(std::chrono::milliseconds(300));
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    const std::unique_ptr<wxMenu> menu = m_frame->openProjectMenu();
    bool captured = false;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        const wxSize size = wxGetDisplaySize();
        wxBitmap bitmap(size);
        {
            wxScreenDC screen;
            wxMemoryDC dc(bitmap);
            dc.Blit(0, 0, size.x, size.y, &screen, 0, 0);
        }
        captured =
            bitmap.ConvertToImage().SaveFile(wxString(shots) + L"/p19b-open-project-dropdown.png", wxBITMAP_TYPE_PNG);
        wxUIActionSimulator().Char(WXK_ESCAPE);
    });
    timer.StartOnce(700);
    m_frame->PopupMenu(menu.get(), wxPoint(60, 60));
    EXPECT_TRUE(captured);
}

} // namespace
