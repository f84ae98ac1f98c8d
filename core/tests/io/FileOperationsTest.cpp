#include "core/io/FileOperations.h"

#include "core/diag/Exception.h"
#include "core/io/FileInfo.h"
#include "core/tests/support/TestFiles.h"
#include "core/tests/support/TestText.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using quor::String;

using quor::test::fileContent;
using quor::test::pathText;
using quor::test::writeFile;

} // namespace

TEST(FileOperations, ReadWriteCopyAndCompare)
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
    EXPECT_EQ(quor::getFileModifiedTime(pathText(folder / "raw")),
              quor::getFileModifiedTime(pathText(folder / "copy")));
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

TEST(FileOperations, MoveFileReplacesAndInheritsPermissions)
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

TEST(FileOperations, UniqueNames)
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

TEST(FileOperations, CreateAndDelete)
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
