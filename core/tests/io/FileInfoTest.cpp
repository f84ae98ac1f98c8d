#include "core/io/FileInfo.h"

#include "core/diag/Exception.h"
#include "core/tests/support/CapturedLog.h"
#include "core/tests/support/TestFiles.h"
#include "core/tests/support/TestText.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

using quor::String;

using quor::test::pathText;
using quor::test::setAgeHours;
using quor::test::writeFile;

} // namespace

TEST(FileInfo, FileInformationAndTimes)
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
    EXPECT_EQ(116444736000000000ULL + 1577836800ULL * 10000000ULL,
              quor::getFileModifiedTime(pathText(folder / "a.txt")));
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

TEST(FileInfo, IdentityAndEquivalence)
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
    EXPECT_THROW(quor::isEquivalent(pathText(folder / "missing1"), pathText(folder / "missing2")),
                 fs::filesystem_error);
    EXPECT_TRUE(quor::isInsideFolder(pathText(folder / "sub"), pathText(folder / "sub" / "deeper" / "new.txt")));
    EXPECT_TRUE(quor::isInsideFolder(pathText(folder / "sub"), pathText(folder / "sub")));
    EXPECT_FALSE(quor::isInsideFolder(pathText(folder / "sub"), pathText(folder / "a")));
}
