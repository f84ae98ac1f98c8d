#include "app/TempFolder.h"

#include "core/diag/Exception.h"
#include "core/io/KnownFolders.h"
#include "core/io/PathText.h"
#include "gui/wx/MemorySettings.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/richmsgdlg.h>
#include <wx/testing.h>
#include <wx/timer.h>
#include <wx/toplevel.h>

namespace fs = std::filesystem;
using quor::String;

namespace {

// A temporary-folder set-up over a private system folder: a mount table file, the free space the checks see and
// the answers the dialog gives.
struct TempFolderBench {
    TempFolderBench()
    {
        root = quor::test::makeTempFolder("tmpf");
        systemTmp = root / "systmp";
        fs::create_directories(systemTmp);
        mountTable = (root / "mountinfo").string();
        setMounts("ext4 /dev/sda1");
    }

    // A mount table with the root file system and, on the bench's folder, a file system of the kind given as
    // "<type> <source>".
    void setMounts(const std::string& benchMount)
    {
        std::ofstream table(mountTable, std::ios::trunc);
        table << "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
              << "40 22 0:50 / " << root.string() << " rw,relatime - " << benchMount << " rw\n";
    }

    TempFolder::System system()
    {
        TempFolder::System result;
        result.mountTable = mountTable;
        result.temporaryPath = [this] { return quor::fromOsPath(systemTmp.c_str()); };
        result.freeSpace = [this](const String&, uint64_t& bytes) {
            bytes = freeBytes;
            return freeKnown;
        };
        result.problemDialog = [this](wxWindow*, const String& message, bool& hide) {
            messages.push_back(message);
            hide = tickHide;
            const int answer = answers.empty() ? TempFolder::kContinue : answers.front();
            if (!answers.empty())
                answers.erase(answers.begin());
            return answer;
        };
        result.chooseFolder = [this](wxWindow*, const String&) { return chosenFolder; };
        return result;
    }

    String subFolder() const { return quor::fromOsPath((systemTmp / TempFolder::kSubFolderName).c_str()); }

    fs::path root;
    fs::path systemTmp;
    std::string mountTable;
    uint64_t freeBytes = 5000000000;
    bool freeKnown = true;
    bool tickHide = false;
    std::vector<int> answers;
    std::vector<String> messages;
    String chosenFolder;
    quor::gui::wx::MemorySettings settings;
};

const char* const kFreeSpaceText = "Temporary folder has less than the recommended 2GB of free space.";
const char* const kFixedDiskText =
    "Temporary folder does not appear to be on a fixed disk.\nIt is recommended that you use a fast, fixed local disk.";

} // namespace

TEST(TempFolder, DriveTypeComesFromTheMountTable)
{
    TempFolderBench bench;
    const String path = quor::fromOsPath((bench.root / "a/b").c_str());
    struct Case {
        const char* mount;
        unsigned type;
    };
    const Case cases[] = {
        {"tmpfs tmpfs", quor::DriveType::Fixed},      {"ext4 /dev/sdb1", quor::DriveType::Fixed},
        {"nfs4 srv:/x", quor::DriveType::Remote},     {"cifs //srv/x", quor::DriveType::Remote},
        {"fuse.sshfs u@h:", quor::DriveType::Remote}, {"iso9660 /dev/sr0", quor::DriveType::CdRom},
    };
    for (const Case& c : cases) {
        bench.setMounts(c.mount);
        EXPECT_EQ(driveTypeOfPath(path, bench.mountTable), c.type) << c.mount;
        EXPECT_EQ(isOnFixedDisk(path, bench.mountTable), c.type == quor::DriveType::Fixed) << c.mount;
    }
    // Outside the bench's mount the root file system answers; a table without "/" holds nothing.
    EXPECT_EQ(driveTypeOfPath(L"/somewhere/else", bench.mountTable), quor::DriveType::Fixed);
    std::ofstream(bench.mountTable, std::ios::trunc) << "40 22 0:50 / /only rw - ext4 /dev/sda1 rw\n";
    EXPECT_EQ(driveTypeOfPath(L"/elsewhere", bench.mountTable), quor::DriveType::NoRootDir);
    EXPECT_EQ(driveTypeOfPath(L"/elsewhere", (bench.root / "no-table").string()), quor::DriveType::Unknown);
}

TEST(TempFolder, ChecksReportEachProblemOnce)
{
    struct Case {
        const char* name;
        uint64_t freeBytes;
        bool freeKnown;
        const char* mount;
        std::string expected;
    };
    const Case cases[] = {
        {"fine", 2000000000, true, "ext4 /dev/sda1", ""},
        {"tmpfs is a fixed disk", 5000000000, true, "tmpfs tmpfs", ""},
        {"1.9 GB free", 1900000000, true, "ext4 /dev/sda1", kFreeSpaceText},
        {"free space unknown", 0, false, "ext4 /dev/sda1",
         std::string("Could not query free space in folder.\n\n") + kFreeSpaceText},
        {"network drive", 5000000000, true, "nfs srv:/tmp", kFixedDiskText},
        {"both", 1, true, "smb3 //srv/tmp", std::string(kFreeSpaceText) + "\n\n" + kFixedDiskText},
    };
    for (const Case& c : cases) {
        TempFolderBench bench;
        bench.freeBytes = c.freeBytes;
        bench.freeKnown = c.freeKnown;
        bench.setMounts(c.mount);
        TempFolder folder(bench.settings, bench.system());
        EXPECT_EQ(folder.checkErrors().ToStdString(), c.expected) << c.name;
        EXPECT_TRUE(fs::is_directory(quor::toOsPath(bench.subFolder()))) << c.name;
    }

    // A base that cannot be created is reported, and the other checks run on the system's folder.
    TempFolderBench bench;
    std::ofstream(bench.root / "a-file") << "x";
    const String badBase = quor::fromOsPath((bench.root / "a-file/sub").c_str());
    bench.settings.setValueForKey(TempFolder::kBaseKey, quor::Variant(badBase));
    TempFolder folder(bench.settings, bench.system());
    EXPECT_EQ(folder.checkErrors(), L"Base temporary folder path is invalid or inaccessible:\n" + badBase);
    EXPECT_EQ(folder.folder(), bench.subFolder());

    // A base that is missing is created with its parents.
    const fs::path newBase = bench.root / "new/base";
    bench.settings.setValueForKey(TempFolder::kBaseKey, quor::Variant(quor::fromOsPath(newBase.c_str())));
    EXPECT_EQ(folder.checkErrors(), String());
    EXPECT_TRUE(fs::is_directory(newBase / TempFolder::kSubFolderName));

    // Without any usable folder every test fails and no file name can be made.
    bench.settings.setValueForKey(TempFolder::kBaseKey, quor::Variant(badBase));
    TempFolder::System broken = bench.system();
    broken.temporaryPath = [&bench] { return quor::fromOsPath((bench.root / "a-file/tmp").c_str()); };
    TempFolder unusable(bench.settings, broken);
    EXPECT_EQ(unusable.folder(), String());
    const String errors = unusable.checkErrors();
    for (const char* text : {"Base temporary folder path is invalid", "Could not create temporary sub folder.",
                             "Temporary folder is not writable.", "Could not query free space", kFixedDiskText})
        EXPECT_NE(errors.ToStdString().find(text), std::string::npos) << text;
    EXPECT_THROW(unusable.makeTempFileName(L"x"), quor::Exception);
}

TEST(TempFolder, TempFileNamesAreUniqueInTheFolder)
{
    TempFolderBench bench;
    TempFolder folder(bench.settings, bench.system());
    std::set<std::string> names;
    for (int i = 0; i < 50; ++i) {
        const String name = folder.makeTempFileName(L"pre");
        const fs::path path = quor::toOsPath(name);
        EXPECT_EQ(path.parent_path().string(), quor::toOsPath(bench.subFolder()));
        const std::string file = path.filename().string();
        // "pre-" + 36 characters of the lower-case canonical UUID + ".tmp"
        ASSERT_EQ(file.size(), 4u + 36u + 4u) << file;
        EXPECT_EQ(file.substr(0, 4), "pre-");
        EXPECT_EQ(file.substr(40), ".tmp");
        EXPECT_EQ(file.find_first_of("ABCDEF{}"), std::string::npos) << file;
        EXPECT_FALSE(fs::exists(path));
        names.insert(file);
    }
    EXPECT_EQ(names.size(), 50u);
}

TEST(TempFolder, FilesAreDeletedOnlyByTheLastInstanceUsingTheFolder)
{
    TempFolderBench bench;
    const fs::path sub = quor::toOsPath(bench.subFolder());
    fs::create_directories(sub / "old-dir");
    std::ofstream(sub / "old-dir/left.tmp") << "crashed run";
    std::ofstream(sub / "left.tmp") << "crashed run";

    // The first instance finds no other user: the files of earlier runs go.
    auto first = std::make_unique<TempFolder>(bench.settings, bench.system());
    first->deleteTempFiles();
    EXPECT_FALSE(fs::exists(sub / "left.tmp"));
    EXPECT_FALSE(fs::exists(sub / "old-dir"));
    const fs::path firstFile = quor::toOsPath(first->makeTempFileName(L"one"));
    std::ofstream(firstFile) << "in use";

    // A second instance (its own lock, as another process would have) keeps the first one's files, at its start
    // and at its end.
    auto second = std::make_unique<TempFolder>(bench.settings, bench.system());
    second->deleteTempFiles();
    EXPECT_TRUE(fs::exists(firstFile));
    const fs::path secondFile = quor::toOsPath(second->makeTempFileName(L"two"));
    std::ofstream(secondFile) << "in use";
    first->deleteTempFiles();
    EXPECT_TRUE(fs::exists(secondFile));
    first.reset();

    // The last one deletes them all at its end.
    second->deleteTempFiles();
    EXPECT_FALSE(fs::exists(firstFile));
    EXPECT_FALSE(fs::exists(secondFile));
    EXPECT_TRUE(fs::is_directory(sub));
}

TEST(TempFolder, ProblemDialogAnswers)
{
    struct Case {
        const char* name;
        int answer;
        bool tick;
        bool again;
        const char* base; // the base setting afterwards; "=sys" for the system folder
        bool hidden;
    };
    const Case cases[] = {
        {"continue", TempFolder::kContinue, false, false, "", false},
        {"continue, not again", TempFolder::kContinue, true, false, "", true},
        {"select a folder", TempFolder::kSelectFolder, true, true, "/chosen", false},
        {"use the system's folder", TempFolder::kUseDefault, false, true, "=sys", false},
        {"closed", wxID_CANCEL, true, true, "", false},
    };
    for (const Case& c : cases) {
        TempFolderBench bench;
        bench.answers = {c.answer};
        bench.tickHide = c.tick;
        bench.chosenFolder = L"/chosen";
        TempFolder folder(bench.settings, bench.system());
        EXPECT_EQ(folder.showProblem(nullptr, L"/base", L"Error one."), c.again) << c.name;
        const String base = bench.settings.valueForKey(TempFolder::kBaseKey, quor::Variant(String())).toString();
        const String expected =
            std::string(c.base) == "=sys" ? quor::fromOsPath(bench.systemTmp.c_str()) : String::FromUTF8(c.base);
        EXPECT_EQ(base, expected) << c.name;
        EXPECT_EQ(bench.settings.valueForKey(TempFolder::kHideProblemsKey, quor::Variant(false)).toBool(), c.hidden)
            << c.name;
    }
    EXPECT_EQ(TempFolder::problemMessage(L"/base", L"Error one."),
              L"ZEL requires a working temporary folder with sufficient free space\nfor correct operation.\n\n"
              L"Temporary folder path:\n/base\n\nSpecific error(s):\nError one.");
}

TEST(TempFolder, CheckAsksUntilFixedContinuedOrSuppressed)
{
    if (!quor::test::haveGui())
        GTEST_SKIP();
    TempFolderBench bench;
    bench.freeBytes = 1000;
    auto* parent = new wxFrame(nullptr, wxID_ANY, L"parent");
    {
        // Closed twice, then "Continue anyway": three dialogs, each after a new check.
        TempFolder folder(bench.settings, bench.system());
        bench.answers = {wxID_CANCEL, wxID_CANCEL, TempFolder::kContinue};
        folder.checkTemporaryFolder(parent);
        EXPECT_EQ(bench.messages.size(), 3u);
        EXPECT_NE(bench.messages.back().ToStdString().find(kFreeSpaceText), std::string::npos);

        // A new folder chosen that is fine ends the checks.
        bench.messages.clear();
        bench.answers = {TempFolder::kSelectFolder};
        TempFolder::System choosing = bench.system();
        choosing.chooseFolder = [&bench](wxWindow*, const String&) {
            bench.freeBytes = 5000000000;
            return quor::fromOsPath((bench.root / "chosen").c_str());
        };
        TempFolder chooser(bench.settings, choosing);
        chooser.checkTemporaryFolder(parent);
        EXPECT_EQ(bench.messages.size(), 1u);
        EXPECT_TRUE(fs::is_directory(bench.root / "chosen" / TempFolder::kSubFolderName));

        // Suppressed: logged, never shown, even though the folder is faulty.
        bench.messages.clear();
        bench.freeBytes = 1000;
        bench.settings.setValueForKey(TempFolder::kHideProblemsKey, quor::Variant(true));
        folder.checkTemporaryFolder(parent);
        EXPECT_TRUE(bench.messages.empty());
        bench.settings.setValueForKey(TempFolder::kHideProblemsKey, quor::Variant(false));

        // Without a parent window nothing is asked.
        folder.checkTemporaryFolder(nullptr);
        EXPECT_TRUE(bench.messages.empty());
    }
    {
        // The real dialog: "Continue anyway" with the check box ticked.
        TempFolder::System real = bench.system();
        real.problemDialog = nullptr;
        TempFolder folder(bench.settings, real);
        class ContinueTicked : public wxExpectModalBase<wxRichMessageDialog> {
        protected:
            int OnInvoked(wxRichMessageDialog* dialog) const override
            {
                EXPECT_EQ(dialog->GetTitle(), L"Temporary Folder Problem");
                EXPECT_NE(dialog->GetExtendedMessage().Find(kFreeSpaceText), wxNOT_FOUND);
                dialog->ShowCheckBox(dialog->GetCheckBoxText(), true);
                return wxID_HELP;
            }
        };
        wxTEST_DIALOG(folder.checkTemporaryFolder(parent), ContinueTicked());
        EXPECT_TRUE(bench.settings.valueForKey(TempFolder::kHideProblemsKey, quor::Variant(false)).toBool());
    }
    parent->Destroy();
}

// TELVIO_SHOTS names a folder for a picture of the problem dialog as the user sees it.
TEST(TempFolder, PictureOfTheProblemDialog)
{
    const char* shots = std::getenv("TELVIO_SHOTS");
    if (!shots || !quor::test::haveGui())
        GTEST_SKIP();
    TempFolderBench bench;
    TempFolder::System real = bench.system();
    real.problemDialog = nullptr;
    TempFolder folder(bench.settings, real);
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [shots](wxTimerEvent&) {
        wxDialog* dialog = nullptr;
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* candidate = wxDynamicCast(window, wxDialog); candidate && candidate->IsModal())
                dialog = candidate;
        if (!dialog)
            return;
        const wxRect rect = dialog->GetScreenRect();
        wxScreenDC screen;
        wxBitmap shot(rect.width, rect.height, 24);
        wxMemoryDC target(shot);
        target.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y);
        target.SelectObject(wxNullBitmap);
        // The screen is read back only while nothing else covers the display: a picture of one colour is no picture
        // of the dialog and is not kept.
        const wxImage image = shot.ConvertToImage();
        bool oneColour = true;
        for (int x = 0; x < image.GetWidth() && oneColour; x += 3)
            for (int y = 0; y < image.GetHeight() && oneColour; y += 3)
                oneColour = image.GetRed(x, y) == image.GetRed(0, 0) && image.GetGreen(x, y) == image.GetGreen(0, 0);
        if (!oneColour)
            image.SaveFile(std::string(shots) + "/a2-tempfolder-dialog.png", wxBITMAP_TYPE_PNG);
        dialog->EndModal(wxID_HELP);
    });
    timer.StartOnce(1500);
    EXPECT_FALSE(folder.showProblem(nullptr, L"/tmp/base",
                                    L"Temporary folder has less than the recommended 2GB of "
                                    L"free space.\n\nCould not query free space in folder."));
}
