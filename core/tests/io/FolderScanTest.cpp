#include "core/io/FolderScan.h"

#include "core/io/PathText.h"
#include "core/tests/support/CapturedLog.h"
#include "core/tests/support/TestFiles.h"
#include "core/tests/support/TestText.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using quor::String;

using quor::test::CapturedLog;
using quor::test::pathText;
using quor::test::setAgeHours;
using quor::test::writeFile;

struct ScanLog {
    std::vector<std::string> errors;
    int progressCalls = 0;
    std::atomic<bool>* stopAfter = nullptr;
    int stopAt = -1;

    static void onError(void* self, const String& message)
    {
        static_cast<ScanLog*>(self)->errors.push_back(message.ToStdString(wxConvUTF8));
    }
    static void onProgress(void* self)
    {
        auto* log = static_cast<ScanLog*>(self);
        if (++log->progressCalls == log->stopAt && log->stopAfter)
            log->stopAfter->store(false);
    }
    quor::ScanErrorCallback errorCallback() { return {&ScanLog::onError, this}; }
    quor::ScanProgressCallback progressCallback() { return {&ScanLog::onProgress, this}; }
};

std::vector<std::string> relative(const std::vector<String>& paths, const fs::path& base)
{
    std::vector<std::string> out;
    for (const String& path : paths)
        out.push_back(fs::path(quor::toOsPath(path)).lexically_relative(base).string());
    return out;
}
} // namespace

TEST(FolderScan, FindFiles)
{
    const fs::path folder = quor::test::makeTempFolder("scan");
    for (const char* name : {"b.txt", "a.log", "c.LOG", "sub/d.log", "sub/deeper/e.log", "sub2/f.txt"}) {
        fs::create_directories((folder / name).parent_path());
        writeFile(folder / name, "");
    }
    fs::create_directory_symlink("..", folder / "sub" / "up");  // a link back to an ancestor
    fs::create_symlink("nowhere.log", folder / "dangling.log"); // a link to nothing
    const String root = pathText(folder);
    const std::atomic<bool> keepGoing{true};

    // Matching ignores case; earlier content of the list stays; trailing blanks of the folder are trimmed.
    std::vector<String> files{L"earlier"};
    ASSERT_TRUE(quor::findFiles(root + L"/  ", L"*.LOG", files));
    ASSERT_EQ(4u, files.size());
    EXPECT_EQ(String(L"earlier"), files[0]);
    files.erase(files.begin());
    EXPECT_EQ((std::vector<std::string>{"a.log", "c.LOG", "dangling.log"}), relative(files, folder));

    files = {L"earlier"};
    ScanLog log;
    ASSERT_TRUE(quor::findFiles(root, L"*.log;;*.txt", files, true, keepGoing, log.errorCallback()));
    EXPECT_EQ(String(L"earlier"), files[0]);
    files.erase(files.begin());
    EXPECT_EQ((std::vector<std::string>{"a.log", "b.txt", "c.LOG", "dangling.log", "sub/d.log", "sub/deeper/e.log",
                                        "sub2/f.txt"}),
              relative(files, folder));
    EXPECT_TRUE(log.errors.empty());

    files.clear();
    EXPECT_TRUE(quor::findFiles(root, L";;", files));
    EXPECT_TRUE(files.empty());
    EXPECT_FALSE(quor::findFiles(L"  ", L"*", files));

    const fs::path empty = quor::test::makeTempFolder("empty");
    EXPECT_TRUE(quor::findFiles(pathText(empty), L"*", files, true, keepGoing, log.errorCallback()));
    EXPECT_TRUE(files.empty());
    EXPECT_TRUE(log.errors.empty());

    std::vector<String> folders;
    ASSERT_TRUE(quor::findSubFolders(root, L"S*", folders, keepGoing));
    EXPECT_EQ((std::vector<std::string>{"sub", "sub2"}), relative(folders, folder));
    folders.clear();
    ASSERT_TRUE(quor::findSubFolders(root, L"*.*", folders, keepGoing));
    EXPECT_EQ(2u, folders.size());
    folders.clear();
    ASSERT_TRUE(quor::findSubFolders(root, L"?ub2", folders, keepGoing));
    EXPECT_EQ((std::vector<std::string>{"sub2"}), relative(folders, folder));
}

TEST(FolderScan, FindFilesErrorsAndCancelling)
{
    const fs::path folder = quor::test::makeTempFolder("scanerr");
    for (const char* name : {"a.log", "locked/b.log", "z/c.log"}) {
        fs::create_directories((folder / name).parent_path());
        writeFile(folder / name, "");
    }
    // Links to each other: reading either fails with an error other than "not found".
    fs::create_symlink("loop2", folder / "loop1");
    fs::create_symlink("loop1", folder / "loop2");
    const std::atomic<bool> keepGoing{true};

    // A missing folder: reported, false, the list untouched.
    ScanLog missing;
    std::vector<String> files{L"kept"};
    EXPECT_FALSE(quor::findFiles(pathText(folder / "missing"), L"*", files, true, keepGoing, missing.errorCallback()));
    EXPECT_EQ(std::vector<String>{L"kept"}, files);
    EXPECT_EQ(std::vector<std::string>{"Folder not found \"" + (folder / "missing").string() + "/\".\n"},
              missing.errors);

    // Folders that cannot be read are reported once each; the scan of the others goes on.
    ASSERT_EQ(0, chmod((folder / "locked").c_str(), 0));
    ScanLog log;
    files.clear();
    EXPECT_TRUE(quor::findFiles(pathText(folder), L"*.log", files, true, keepGoing, log.errorCallback()));
    chmod((folder / "locked").c_str(), 0755);
    auto scanError = [&](const char* name, int error) {
        return "An error occurred whilst attempting to scan \"" + (folder / name).string() + "/\".\nWin32 error (" +
               std::to_string(error) + "): " + strerror(error);
    };
    std::vector<std::string> expected{scanError("loop1", ELOOP), scanError("loop2", ELOOP)};
    if (geteuid() != 0) // the superuser reads folders whatever their permissions say
        expected.insert(expected.begin(), scanError("locked", EACCES));
    EXPECT_EQ(expected, log.errors);
    EXPECT_EQ((std::vector<std::string>{"a.log", "z/c.log"}),
              relative(geteuid() != 0 ? files : std::vector<String>{files[0], files[2]}, folder));

    // Clearing keepGoing from the progress callback: false, list unchanged.
    for (int stopAt : {1, 2, 5}) {
        std::atomic<bool> running{true};
        ScanLog cancel;
        cancel.stopAfter = &running;
        cancel.stopAt = stopAt;
        files = {L"kept"};
        EXPECT_FALSE(quor::findFiles(pathText(folder), L"*", files, true, running, {}, cancel.progressCallback()))
            << stopAt;
        EXPECT_EQ(std::vector<String>{L"kept"}, files) << stopAt;
    }
    const std::atomic<bool> stopped{false};
    EXPECT_FALSE(quor::findFiles(pathText(folder), L"*", files, false, stopped));
}

TEST(FolderScan, WildcardMatch)
{
    const struct {
        const wchar_t* pattern;
        const wchar_t* name;
        bool matches;
    } rows[] = {
        {L"*.LOG", L"a.log", true},
        {L"*.log", L"a.log.txt", false},
        {L"a?c", L"abc", true},
        {L"a?c", L"ac", false},
        {L"*", L"", true},
        {L"*a*b", L"xxaYYb", true},
        {L"*a*b", L"xxaYYbc", false},
        {L"", L"a", false},
        {L"**x", L"x", true},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.matches, quor::wildcardMatchNoCase(row.pattern, row.name))
            << String(row.pattern) << " ~ " << String(row.name);
}

TEST(FolderScan, DeleteFilesOlderThanDays)
{
    const fs::path folder = quor::test::makeTempFolder("old");
    writeFile(folder / "old.dat", "");
    writeFile(folder / "limit.dat", "");
    writeFile(folder / "old.txt", "");
    setAgeHours(folder / "old.dat", 61 * 24 + 1);
    setAgeHours(folder / "limit.dat", 60 * 24 + 1);
    setAgeHours(folder / "old.txt", 90 * 24);

    CapturedLog log;
    DeleteFilesOlderThanDays(pathText(folder), L"*.dat");
    EXPECT_FALSE(fs::exists(folder / "old.dat"));
    EXPECT_TRUE(fs::exists(folder / "limit.dat"));
    EXPECT_TRUE(fs::exists(folder / "old.txt"));
    EXPECT_EQ((std::vector<std::string>{
                  "Deleting files older than 60days, matching pattern *.dat from folder " + folder.string(),
                  "Delete old file: " + (folder / "old.dat").string(), "DeleteFilesOlderThanDays done."}),
              log.texts());

    CapturedLog missing;
    DeleteFilesOlderThanDays(pathText(folder / "missing"), L"*");
    EXPECT_EQ("DeleteFilesOlderThanDays: Failed to get file list", missing.texts().at(1));
    EXPECT_EQ("DeleteFilesOlderThanDays done.", missing.texts().at(2));
}
