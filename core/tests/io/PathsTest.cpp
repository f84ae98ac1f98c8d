#include "core/io/Paths.h"

#include "core/diag/Exception.h"
#include "core/diag/Logger.h"
#include "core/tests/support/CapturedLog.h"
#include "tools/testmain/TestSupport.h"
#include "core/tests/support/TestText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using quor::test::CapturedLog;
using quor::test::setAgeHours;

using quor::String;

using quor::test::pathText;

void writeFile(const fs::path& path, const std::string& content)
{
    std::ofstream(path, std::ios::binary) << content;
}

std::string fileContent(const fs::path& path)
{
    std::ifstream stream(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
}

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

TEST(PathsTest, DecompositionAndPathTests)
{
    using Fn = std::function<String(const String&)>;
    auto b = [](bool v) { return String(v ? L"true" : L"false"); };
    const struct {
        const char* function;
        Fn fn;
        const wchar_t* input;
        const wchar_t* expected;
    } rows[] = {
        {"getFileExtension", quor::getFileExtension, L"/a/b.tar.gz", L".gz"},
        {"getFileExtension", quor::getFileExtension, L".profile", L""},
        {"getFileExtension", quor::getFileExtension, L"..", L""},
        {"getFileExtension", quor::getFileExtension, L"/x/a.", L"."},
        {"getFileExtension", quor::getFileExtension, L"dir.x/file", L""},
        {"getFileExtension", quor::getFileExtension, L"C:\\logs\\run.QLO", L".QLO"},
        {"getFileExtension", quor::getFileExtension, L"run 12:30.csv", L".csv"},
        {"getFileExtensionNoDot", quor::getFileExtensionNoDot, L"a.b.c", L"c"},
        {"getFileExtensionLower", quor::getFileExtensionLower, L"A.LoG", L"log"},
        {"getBareName", quor::getBareName, L"/a/b.tar.gz", L"b"},
        {"getBareName", quor::getBareName, L"..", L".."},
        {"getFileStem", quor::getFileStem, L".profile", L".profile"},
        {"getFileStem", quor::getFileStem, L"a.b.c", L"a.b"},
        {"getFileName", [](const String& p) { return quor::getFileName(p); }, L"/a/b", L"b"},
        {"getFileName", [](const String& p) { return quor::getFileName(p); }, L"/a/b/", L""},
        {"getFileName", [](const String& p) { return quor::getFileName(p); }, L"C:\\x\\y.txt", L"y.txt"},
        {"getParentPath", quor::getParentPath, L"/a/b", L"/a"},
        {"getParentPath", quor::getParentPath, L"/a", L"/"},
        {"getParentPath", quor::getParentPath, L"/", L"/"},
        {"getParentPath", quor::getParentPath, L"a", L""},
        {"getParentPath", quor::getParentPath, L"a/b/", L"a/b"},
        {"getParentPath", quor::getParentPath, L"//a//b", L"//a"},
        {"getPathWithoutExtension", quor::getPathWithoutExtension, L"/d/x.txt", L"/d/x"},
        {"getPathWithoutExtension", quor::getPathWithoutExtension, L"x.txt", L"x"},
        {"getRootPath", quor::getRootPath, L"/a/b", L"/"},
        {"getRootPath", quor::getRootPath, L"//server/x", L"//"},
        {"getRootPath", quor::getRootPath, L"a/b", L""},
        {"toBackslashes", quor::toBackslashes, L"C:\\x\\y", L"C:/x/y"},
        {"normalisePath", quor::normalisePath, L"  file:///home/a%20b.txt \n", L"/home/a b.txt"},
        {"normalisePath", quor::normalisePath, L"FILE://localhost/x/%C3%A9", L"/x/\u00e9"},
        {"normalisePath", quor::normalisePath, L"file://server/share/x", L""},
        {"normalisePath", quor::normalisePath, L"file:///bad%2", L""},
        {"normalisePath", quor::normalisePath, L" logs\\run1.qlo", L"logs/run1.qlo"},
        {"isAbsolutePath", [&](const String& p) { return b(quor::isAbsolutePath(p)); }, L"/x", L"true"},
        {"isAbsolutePath", [&](const String& p) { return b(quor::isAbsolutePath(p)); }, L"x/y", L"false"},
        {"isAbsolutePath", [&](const String& p) { return b(quor::isAbsolutePath(p)); }, L"//server/share", L"true"},
        {"isAbsolutePath", [&](const String& p) { return b(quor::isAbsolutePath(p)); }, L"", L"false"},
        {"isRootPath", [&](const String& p) { return b(quor::isRootPath(p)); }, L"/", L"true"},
        {"isRootPath", [&](const String& p) { return b(quor::isRootPath(p)); }, L"//", L"true"},
        {"isRootPath", [&](const String& p) { return b(quor::isRootPath(p)); }, L"/a", L"false"},
        {"isUncServerPath", [&](const String& p) { return b(quor::isUncServerPath(p)); }, L"//server", L"true"},
        {"isUncServerPath", [&](const String& p) { return b(quor::isUncServerPath(p)); }, L"//server/share", L"false"},
        {"isFileUrl", [&](const String& p) { return b(quor::isFileUrl(p)); }, L"File:///x", L"true"},
        {"isFileUrl", [&](const String& p) { return b(quor::isFileUrl(p)); }, L"http://x", L"false"},
        {"isFileUrl", [&](const String& p) { return b(quor::isFileUrl(p)); }, L"file:notes.txt", L"false"},
        {"hasFileExtension(.., LOG)", [&](const String& p) { return b(quor::hasFileExtension(p, L"LOG")); }, L"a.log",
         L"true"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(String(row.expected), row.fn(row.input)) << row.function << "(" << String(row.input) << ")";

    const struct {
        const wchar_t* a;
        const wchar_t* b;
        const wchar_t* expected;
    } joins[] = {
        {L"/a", L"b", L"/a/b"}, {L"/a/", L"b", L"/a/b"}, {L"/a", L"/b", L"/b"},
        {L"", L"b", L"b"},      {L"a", L"", L"a/"},      {L"C:\\a\\", L"b", L"C:\\a\\b"},
    };
    for (const auto& row : joins)
        EXPECT_EQ(String(row.expected), quor::joinPath(row.a, row.b)) << String(row.a) << " + " << String(row.b);
}

TEST(PathsTest, AbsolutePathResolvesAgainstTheCurrentFolder)
{
    const fs::path folder = quor::test::makeTempFolder("abs");
    const fs::path previous = fs::current_path();
    fs::current_path(folder);
    EXPECT_EQ(pathText(folder / "x" / "z.txt"), quor::getAbsolutePath(L"x/./y/../z.txt"));
    EXPECT_EQ(pathText(folder / "x") + L"/", quor::getAbsolutePath(L"x\\"));
    EXPECT_EQ(String(L"/a"), quor::getAbsolutePath(L"/a/b/.."));
    EXPECT_EQ(String(L"/"), quor::getAbsolutePath(L"/../.."));
    fs::current_path(previous);
    EXPECT_THROW(quor::getAbsolutePath(L""), fs::filesystem_error);
}

TEST(PathsTest, FileInformationAndTimes)
{
    const fs::path folder = quor::test::makeTempFolder("info");
    writeFile(folder / "a.txt", "hello");
    fs::create_directory(folder / "sub");
    writeFile(folder / ".hidden", "");

    quor::FileInfo info;
    ASSERT_TRUE(quor::getFileInfo(pathText(folder / "a.txt"), info));
    EXPECT_EQ(5u, info.size);
    EXPECT_EQ(quor::FileAttributes::Normal, info.attributes);
    ASSERT_TRUE(quor::getFileInfo(pathText(folder / "sub") + L"/", info)); // one trailing separator is removed
    EXPECT_EQ(quor::FileAttributes::Directory, info.attributes);
    EXPECT_EQ(0u, info.size);
    ASSERT_TRUE(quor::getFileInfo(pathText(folder / ".hidden"), info));
    EXPECT_TRUE(info.attributes & quor::FileAttributes::Hidden);

    quor::FileInfo untouched;
    untouched.size = 77;
    EXPECT_FALSE(quor::getFileInfo(pathText(folder / "missing"), untouched));
    EXPECT_EQ(77u, untouched.size);

    EXPECT_TRUE(quor::setReadOnly(pathText(folder / "a.txt"), true));
    EXPECT_TRUE(quor::isReadOnlyFile(pathText(folder / "a.txt")));
    ASSERT_TRUE(quor::getFileInfo(pathText(folder / "a.txt"), info));
    EXPECT_EQ(quor::FileAttributes::ReadOnly, info.attributes);
    EXPECT_TRUE(quor::setReadOnly(pathText(folder / "a.txt"), false));
    EXPECT_FALSE(quor::isReadOnlyFile(pathText(folder / "a.txt")));
    EXPECT_FALSE(quor::setReadOnly(pathText(folder / "missing"), true));

    // Existence: roots through their status, one trailing separator accepted, files are not folders.
    EXPECT_TRUE(quor::pathExists(L"/"));
    EXPECT_TRUE(quor::folderExists(L"/"));
    EXPECT_TRUE(quor::folderExists(pathText(folder / "sub") + L"/"));
    EXPECT_FALSE(quor::folderExists(pathText(folder / "a.txt")));
    EXPECT_FALSE(quor::pathExists(pathText(folder / "missing")));
    EXPECT_TRUE(quor::rootExists(pathText(folder)));
    EXPECT_FALSE(quor::rootExists(L"relative"));
    EXPECT_TRUE(quor::isDirectory(pathText(folder / "sub")));
    EXPECT_FALSE(quor::isDirectory(pathText(folder / "missing")));
    EXPECT_TRUE(quor::isRegularFile(pathText(folder / "a.txt")));
    EXPECT_FALSE(quor::isRegularFile(pathText(folder / "a.txt" / "below")));
    EXPECT_EQ(pathText(folder / "sub"), quor::getFolderOf(pathText(folder / "sub")));
    EXPECT_EQ(pathText(folder), quor::getFolderOf(pathText(folder / "a.txt")));

    // Times: 1 January 2020 UTC as a file time, ages in whole days, the future counts as age 0.
    struct timespec times[2] = {{1577836800, 0}, {1577836800, 0}};
    ASSERT_EQ(0, utimensat(AT_FDCWD, (folder / "a.txt").c_str(), times, 0));
    EXPECT_EQ(116444736000000000ULL + 1577836800ULL * 10000000ULL, quor::getFileModifiedTime(pathText(folder / "a.txt")));
    setAgeHours(folder / "a.txt", 15 * 24 + 1);
    EXPECT_EQ(15u, quor::getFileAgeDays(pathText(folder / "a.txt")));
    setAgeHours(folder / "a.txt", -48);
    EXPECT_EQ(0u, quor::getFileAge(pathText(folder / "a.txt")));
    quor::touchFile(pathText(folder / "a.txt"));
    EXPECT_LT(quor::getFileAge(pathText(folder / "a.txt")), 600000000u); // within a minute of now
    EXPECT_EQ(2u, quor::fileTimeToDays(2 * 864000000000ULL + 1));
    EXPECT_EQ(3u, quor::fileTimeToHours(3 * 36000000000ULL));
    EXPECT_EQ(0x0000000100000002ULL, quor::makeUInt64(1, 2));

    // A missing file: size and time 0, or the error for the caller who needs the time.
    const String missing = pathText(folder / "missing.txt");
    EXPECT_EQ(0u, quor::getFileSize(missing));
    EXPECT_EQ(0u, quor::getFileModifiedTimeOrZero(missing));
    try {
        quor::getFileModifiedTime(missing);
        ADD_FAILURE() << "no exception";
    } catch (const quor::Exception& e) {
        EXPECT_EQ(L"Cannot read file time of '" + missing + L"'.", e.message());
    }
}

TEST(PathsTest, IdentityAndEquivalence)
{
    const fs::path folder = quor::test::makeTempFolder("ident");
    writeFile(folder / "a", "x");
    writeFile(folder / "b", "x");
    fs::create_hard_link(folder / "a", folder / "link");
    fs::create_directories(folder / "sub" / "deeper");

    EXPECT_TRUE(quor::isSameFile(pathText(folder / "a"), pathText(folder / "link")));
    EXPECT_FALSE(quor::isSameFile(pathText(folder / "a"), pathText(folder / "b")));
    EXPECT_FALSE(quor::isSameFile(pathText(folder / "a"), pathText(folder / "missing")));
    EXPECT_TRUE(quor::isEquivalent(pathText(folder / "sub"), pathText(folder / "sub" / "deeper" / "..")));
    EXPECT_FALSE(quor::isEquivalent(pathText(folder / "a"), pathText(folder / "missing")));
    EXPECT_THROW(quor::isEquivalent(pathText(folder / "missing1"), pathText(folder / "missing2")), fs::filesystem_error);
    EXPECT_TRUE(quor::isInsideFolder(pathText(folder / "sub"), pathText(folder / "sub" / "deeper" / "new.txt")));
    EXPECT_TRUE(quor::isInsideFolder(pathText(folder / "sub"), pathText(folder / "sub")));
    EXPECT_FALSE(quor::isInsideFolder(pathText(folder / "sub"), pathText(folder / "a")));
    EXPECT_TRUE(quor::startsWithText(L"abc", L"ab"));
    EXPECT_FALSE(quor::startsWithText(L"abc", L"AB"));
}

TEST(PathsTest, ReadWriteCopyAndCompare)
{
    const fs::path folder = quor::test::makeTempFolder("rw");
    const String text = pathText(folder / "text.txt");
    ASSERT_TRUE(quor::writeFileText(text, "a\nb\n"));
    EXPECT_EQ("a\r\nb\r\n", fileContent(folder / "text.txt"));
    EXPECT_EQ("a\nb\n", quor::readWholeFile(text));
    std::vector<uint8_t> bytes;
    quor::readFileBytes(text, bytes);
    EXPECT_EQ(std::string("a\r\nb\r\n"), std::string(bytes.begin(), bytes.end()));

    const char raw[] = {'x', '\n', '\0', 'y'};
    ASSERT_TRUE(quor::writeFileBytes(pathText(folder / "raw"), raw, sizeof raw));
    EXPECT_EQ(std::string(raw, sizeof raw), fileContent(folder / "raw"));
    EXPECT_FALSE(quor::writeFileBytes(pathText(folder / "missing" / "raw"), raw, sizeof raw));
    writeFile(folder / "empty", "");
    quor::readFileBytes(pathText(folder / "empty"), bytes);
    EXPECT_TRUE(bytes.empty());
    EXPECT_THROW(quor::readFileBytes(pathText(folder / "missing"), bytes), quor::Exception);

    // Copies: content and last-write time; no overwrite unless asked; never onto the source itself.
    struct timespec times[2] = {{1577836800, 0}, {1577836800, 0}};
    ASSERT_EQ(0, utimensat(AT_FDCWD, (folder / "raw").c_str(), times, 0));
    EXPECT_TRUE(quor::copyFile(pathText(folder / "raw"), pathText(folder / "copy"), false));
    EXPECT_EQ(std::string(raw, sizeof raw), fileContent(folder / "copy"));
    EXPECT_EQ(quor::getFileModifiedTime(pathText(folder / "raw")), quor::getFileModifiedTime(pathText(folder / "copy")));
    EXPECT_FALSE(quor::copyFile(text, pathText(folder / "copy"), false));
    EXPECT_EQ(std::string(raw, sizeof raw), fileContent(folder / "copy"));
    EXPECT_TRUE(quor::copyFile(text, pathText(folder / "copy"), true));
    EXPECT_EQ("a\r\nb\r\n", fileContent(folder / "copy"));
    EXPECT_FALSE(quor::copyFile(text, text, true));
    EXPECT_EQ("a\r\nb\r\n", fileContent(folder / "text.txt"));
    EXPECT_FALSE(quor::copyFile(pathText(folder / "missing"), pathText(folder / "x"), true));
    EXPECT_FALSE(fs::exists(folder / "x"));

    // Content comparison: equal, same size but different, different sizes, two empty files, a file with itself.
    writeFile(folder / "c1", std::string(1500, 'q'));
    writeFile(folder / "c2", std::string(1500, 'q'));
    writeFile(folder / "c3", std::string(1499, 'q') + "r");
    writeFile(folder / "empty2", "");
    EXPECT_TRUE(quor::filesHaveSameContent(pathText(folder / "c1"), pathText(folder / "c2")));
    EXPECT_FALSE(quor::filesHaveSameContent(pathText(folder / "c1"), pathText(folder / "c3")));
    EXPECT_FALSE(quor::filesHaveSameContent(pathText(folder / "c1"), text));
    EXPECT_TRUE(quor::filesHaveSameContent(pathText(folder / "empty"), pathText(folder / "empty2")));
    EXPECT_TRUE(quor::filesHaveSameContent(pathText(folder / "c1"), pathText(folder / "c1")));
    EXPECT_THROW(quor::filesHaveSameContent(pathText(folder / "c1"), pathText(folder / "missing")), quor::Exception);
}

TEST(PathsTest, MoveFileReplacesAndInheritsPermissions)
{
    const fs::path folder = quor::test::makeTempFolder("move");
    writeFile(folder / "from", "new");
    writeFile(folder / "to", "old");
    ASSERT_EQ(0, chmod((folder / "from").c_str(), 0600));
    EXPECT_TRUE(quor::moveFile(pathText(folder / "from"), pathText(folder / "to"), quor::MoveFileInheritPermissions));
    EXPECT_FALSE(fs::exists(folder / "from"));
    EXPECT_EQ("new", fileContent(folder / "to"));
    const mode_t mask = umask(0);
    umask(mask);
    struct stat st;
    ASSERT_EQ(0, stat((folder / "to").c_str(), &st));
    EXPECT_EQ(0666 & ~mask, st.st_mode & 07777);

    writeFile(folder / "plain", "p");
    ASSERT_EQ(0, chmod((folder / "plain").c_str(), 0600));
    EXPECT_TRUE(quor::moveFile(pathText(folder / "plain"), pathText(folder / "moved"), 0));
    ASSERT_EQ(0, stat((folder / "moved").c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 07777);
    EXPECT_FALSE(quor::moveFile(pathText(folder / "missing"), pathText(folder / "other"), 0));

    // Across file systems the file is copied; the shared-memory file system is another one on most machines.
    struct stat tmpSt, shmSt;
    if (stat("/dev/shm", &shmSt) != 0 || stat(folder.c_str(), &tmpSt) != 0 || shmSt.st_dev == tmpSt.st_dev)
        GTEST_SKIP() << "no second file system to move across";
    const fs::path other = fs::path("/dev/shm") / ("telvio-move-" + std::to_string(getpid()));
    writeFile(other, "old");
    EXPECT_TRUE(quor::moveFile(pathText(folder / "moved"), pathText(other), 0));
    EXPECT_EQ("p", fileContent(other));
    EXPECT_FALSE(fs::exists(folder / "moved"));
    fs::remove(other);
}

TEST(PathsTest, UniqueNames)
{
    const fs::path folder = quor::test::makeTempFolder("names");
    const String d = pathText(folder) + L"/";
    writeFile(folder / "taken000.txt", "");
    writeFile(folder / "report (1).txt", "");
    const struct {
        const char* function;
        String (*fn)(const String&);
        String input;
        String expected;
    } rows[] = {
        {"numbered", quor::makeNumberedName, d + L"log.txt", d + L"log000.txt"},
        {"numbered", quor::makeNumberedName, d + L"taken.txt", d + L"taken001.txt"},
        {"numbered", quor::makeNumberedName, d + L"run7.csv", d + L"run008.csv"},
        {"numbered", quor::makeNumberedName, d + L"x999.txt", d + L"x1000.txt"},
        {"numbered", quor::makeNumberedName, d + L"a.tar.gz", d + L"a000.tar.gz"},
        {"numbered", quor::makeNumberedName, d + L"123.txt", d + L"124.txt"},
        {"numbered", quor::makeNumberedName, L"123.txt", L"123000.txt"},
        {"copy", quor::makeCopyName, d + L"report.txt", d + L"report (2).txt"},
        {"copy", quor::makeCopyName, d + L"data.csv", d + L"data (1).csv"},
        {"copy", quor::makeCopyName, d + L"report (3).txt", d + L"report (4).txt"},
        {"copy", quor::makeCopyName, d + L"x (2)", d + L"x (3)"},
        {"copy", quor::makeCopyName, d + L"x (a)", d + L"x (a) (1)"},
        {"copy", quor::makeCopyName, d + L"x(7).txt", d + L"x (8).txt"},
        {"copy", quor::makeCopyName, d + L"y ().txt", d + L"y (1).txt"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.expected, row.fn(row.input)) << row.function << "(" << row.input << ")";
}

TEST(PathsTest, FindFiles)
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

TEST(PathsTest, FindFilesErrorsAndCancelling)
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
        EXPECT_FALSE(quor::findFiles(pathText(folder), L"*", files, true, running, {}, cancel.progressCallback())) << stopAt;
        EXPECT_EQ(std::vector<String>{L"kept"}, files) << stopAt;
    }
    const std::atomic<bool> stopped{false};
    EXPECT_FALSE(quor::findFiles(pathText(folder), L"*", files, false, stopped));
}

TEST(PathsTest, WildcardMatch)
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

TEST(PathsTest, CreateAndDelete)
{
    const fs::path folder = quor::test::makeTempFolder("create");
    EXPECT_TRUE(quor::createDirectories(pathText(folder / "a" / "b" / "c")));
    EXPECT_TRUE(quor::createDirectories(pathText(folder / "a" / "b" / "c"))); // existing already
    writeFile(folder / "file", "");
    EXPECT_FALSE(quor::createDirectories(pathText(folder / "file" / "x")));
    EXPECT_FALSE(quor::createDirectories(L""));
    EXPECT_TRUE(quor::deleteFile(pathText(folder / "file")));
    EXPECT_FALSE(quor::deleteFile(pathText(folder / "file")));
    EXPECT_FALSE(quor::deleteFile(pathText(folder / "a"))); // folders are not files
}

TEST(PathsTest, DeleteFilesOlderThanDays)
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
