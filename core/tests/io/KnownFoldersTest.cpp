#include "core/io/KnownFolders.h"

#include "core/diag/Exception.h"
#include "core/io/PathText.h"
#include "core/tests/support/TestText.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using quor::PathConstant;
using quor::String;

using quor::test::pathText;

// Sets (or, with no value, removes) an environment variable for the life of the guard.
class EnvGuard {
public:
    EnvGuard(const char* name, std::optional<std::string> value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~EnvGuard()
    {
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

} // namespace

TEST(KnownFolders, CsidlNumbers)
{
    const std::pair<PathConstant, int> rows[] = {
        {PathConstant::ProgramFiles, 38},  {PathConstant::AppData, 26},  {PathConstant::LocalAppData, 28},
        {PathConstant::CommonAppData, 35}, {PathConstant::Documents, 5}, {PathConstant::CommonDocuments, 46},
        {PathConstant::Windows, 36},
    };
    for (const auto& [kind, csidl] : rows)
        EXPECT_EQ(csidl, GetCSIDL(kind)) << static_cast<int>(kind);
    for (int invalid : {7, 8, 99, -1}) {
        try {
            GetCSIDL(static_cast<PathConstant>(invalid));
            ADD_FAILURE() << invalid;
        } catch (const quor::Exception& e) {
            EXPECT_EQ(L"GetCSIDL(): Invalid path constant " + quor::toString(invalid), e.message());
        }
    }
}

TEST(KnownFolders, SystemFoldersFollowTheXdgFolders)
{
    const fs::path home = quor::test::makeTempFolder("home");
    EnvGuard homeGuard("HOME", home.string());
    {
        EnvGuard config("XDG_CONFIG_HOME", std::nullopt);
        EnvGuard data("XDG_DATA_HOME", "relative/ignored");
        EnvGuard dirs("XDG_DATA_DIRS", std::nullopt);
        EXPECT_EQ(pathText(home / ".config"), quor::getSystemFolder(PathConstant::AppData));
        EXPECT_EQ(pathText(home / ".local/share"), quor::getSystemFolder(PathConstant::LocalAppData));
        EXPECT_EQ(String(L"/var/lib"), quor::getSystemFolder(PathConstant::CommonAppData));
        EXPECT_EQ(pathText(home / "Documents"), quor::getSystemFolder(PathConstant::Documents));
        EXPECT_EQ(pathText(home / "Downloads"), quor::getSystemFolder(PathConstant::Downloads));
    }
    {
        EnvGuard config("XDG_CONFIG_HOME", (home / "cfg").string());
        EnvGuard data("XDG_DATA_HOME", (home / "data").string());
        EnvGuard dirs("XDG_DATA_DIRS", "/usr/local/share:/usr/share");
        fs::create_directories(home / "cfg");
        std::ofstream(home / "cfg" / "user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                                       << "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n"
                                                       << "XDG_DOWNLOAD_DIR=\"/srv/downloads\"\n";
        EXPECT_EQ(pathText(home / "cfg"), quor::getSystemFolder(PathConstant::AppData));
        EXPECT_EQ(pathText(home / "data"), quor::getSystemFolder(PathConstant::LocalAppData));
        EXPECT_EQ(String(L"/usr/local/share"), quor::getSystemFolder(PathConstant::CommonAppData));
        EXPECT_EQ(pathText(home / "Docs"), quor::getSystemFolder(PathConstant::Documents));
        EXPECT_EQ(String(L"/srv/downloads"), quor::getSystemFolder(PathConstant::Downloads));
    }
    EXPECT_EQ(String(L"/opt"), quor::getSystemFolder(PathConstant::ProgramFiles));
    EXPECT_EQ(String(L"/opt"), quor::getSystemFolder(PathConstant::ProgramFilesX86));
    EXPECT_TRUE(quor::getSystemFolder(PathConstant::Windows).empty());
    EXPECT_TRUE(quor::getSystemFolder(static_cast<PathConstant>(42)).empty());
}

TEST(KnownFolders, ProgramFolders)
{
    const fs::path config = quor::test::makeTempFolder("config");
    EnvGuard guard("XDG_CONFIG_HOME", config.string());
    const fs::path program = config / "Quor" / "Telvio";

    EXPECT_EQ(pathText(program), quor::getAppFolder(PathConstant::AppData, false));
    EXPECT_FALSE(fs::exists(program));
    EXPECT_EQ(pathText(program / "settings.xml"), quor::getAppDataFile(L"settings.xml"));
    EXPECT_TRUE(fs::is_directory(program));
    EXPECT_FALSE(fs::exists(program / "settings.xml"));
    EXPECT_EQ(pathText(program / "log"), quor::getAppDataPath(L"log"));
    EXPECT_TRUE(fs::is_directory(program / "log"));

    const fs::path home = quor::test::makeTempFolder("docs");
    EnvGuard homeGuard("HOME", home.string());
    EXPECT_EQ(pathText(home / "Documents/Quor/Telvio/projects"), quor::getDocumentsPath(L"projects", false));
    EXPECT_FALSE(fs::exists(home / "Documents"));
    quor::getDocumentsPath(L"templates", true);
    EXPECT_TRUE(fs::is_directory(home / "Documents/Quor/Telvio/templates"));

    // Without a special folder the program folder lies below the executable's folder.
    const String module = quor::getModuleFileName();
    EXPECT_EQ(String(L"core_tests"), quor::getFileName(module));
    quor::initFallbackFolder();
    EXPECT_EQ(quor::getParentPath(module), quor::getFallbackFolder());
    EXPECT_EQ(quor::getParentPath(module) + L"/Quor/Telvio", quor::getAppFolder(PathConstant::Windows, false));
}

TEST(KnownFolders, TemporaryFiles)
{
    const fs::path tmp = quor::test::makeTempFolder("tmpdir");
    {
        EnvGuard guard("TMPDIR", tmp.string());
        EXPECT_EQ(pathText(tmp) + L"/", quor::getTempPath());

        // Unique, empty, in the temporary folder, named after the first three characters of the prefix.
        const String first = GenerateTemporaryFileName(L"abcdef", L"");
        const String second = GenerateTemporaryFileName(L"abcdef", L"");
        EXPECT_NE(first, second);
        for (const String& path : {first, second}) {
            EXPECT_EQ(pathText(tmp), quor::getParentPath(path));
            // "abc", six characters chosen by the system, ".tmp".
            EXPECT_TRUE(quor::getFileName(path).StartsWith(L"abc"));
            EXPECT_TRUE(quor::getFileName(path).EndsWith(L".tmp"));
            EXPECT_EQ(13u, quor::getFileName(path).length());
            EXPECT_TRUE(fs::is_regular_file(quor::toOsPath(path)));
            EXPECT_EQ(0u, fs::file_size(quor::toOsPath(path)));
        }
        const fs::path other = quor::test::makeTempFolder("other");
        EXPECT_EQ(pathText(other), quor::getParentPath(GenerateTemporaryFileName(L"x", pathText(other))));

        fs::create_directory(tmp / "comms");
        EXPECT_EQ(pathText(tmp / "comms"), quor::getParentPath(GenerateTemporaryFileNameSubDir(L"qcm", L"comms")));

        try {
            GenerateTemporaryFileName(L"abc", pathText(tmp / "missing"));
            ADD_FAILURE() << "no exception";
        } catch (const quor::WinApiException& e) {
            EXPECT_EQ(uint32_t(ENOENT), e.errorCode());
            EXPECT_TRUE(e.message().StartsWith(L"GenerateTemporaryFileName()\r\n\r\n"));
        }
        try {
            GenerateTemporaryFileNameSubDir(L"abc", L"missing");
            ADD_FAILURE() << "no exception";
        } catch (const quor::WinApiException& e) {
            EXPECT_EQ(uint32_t(ENOENT), e.errorCode());
            EXPECT_TRUE(e.message().StartsWith(L"GenerateTemporaryFileNameSubDir()\r\n\r\n"));
        }
    }
    {
        EnvGuard guard("TMPDIR", std::nullopt);
        EXPECT_EQ(String(L"/tmp/"), quor::getTempPath());
    }
}

TEST(KnownFolders, FolderWritable)
{
    const fs::path folder = quor::test::makeTempFolder("writable");
    EXPECT_TRUE(quor::isFolderWritable(pathText(folder)));
    EXPECT_TRUE(fs::is_empty(folder)); // the test file is gone again
    EXPECT_FALSE(quor::isFolderWritable(pathText(folder / "missing")));
    fs::create_directory(folder / "readonly");
    chmod((folder / "readonly").c_str(), 0555);
    EXPECT_EQ(geteuid() == 0, quor::isFolderWritable(pathText(folder / "readonly")));
    chmod((folder / "readonly").c_str(), 0755);
}

TEST(KnownFolders, DriveTypesFromTheMountTable)
{
    const std::string mounts = "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sdz1 rw\n"
                               "23 22 0:21 / /tmp rw,nosuid - tmpfs tmpfs rw\n"
                               "24 22 0:45 / /mnt/nfs rw - nfs4 server:/export rw\n"
                               "25 22 11:0 / /media/cd ro - iso9660 /dev/sr0 ro\n"
                               "26 22 0:46 / /mnt/with\\040space rw master:3 - cifs //srv/share rw\n"
                               "27 22 0:47 / /mnt/stacked rw - cifs //srv/a rw\n"
                               "28 22 8:2 / /mnt/stacked rw - ext4 /dev/sdz2 rw\n"
                               "garbage line\n";
    const struct {
        const char* path;
        unsigned type;
    } rows[] = {
        {"/", quor::DriveType::Fixed},
        {"/home/u/file", quor::DriveType::Fixed},
        {"/tmp/x", quor::DriveType::Fixed},
        {"/mnt/nfs/a/b", quor::DriveType::Remote},
        {"/mnt/nfsx", quor::DriveType::Fixed},
        {"/media/cd", quor::DriveType::CdRom},
        {"/mnt/with space/f", quor::DriveType::Remote},
        {"/mnt/stacked/f", quor::DriveType::Fixed},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.type, quor::driveTypeFromMountInfo(mounts, row.path)) << row.path;
    EXPECT_EQ(quor::DriveType::NoRootDir, quor::driveTypeFromMountInfo("", "/x"));

    EXPECT_EQ(quor::DriveType::Unknown, quor::getDriveType(L"relative/path"));
    EXPECT_EQ(quor::DriveType::Fixed, quor::getDriveType(quor::getTempPath()));
}

TEST(KnownFolders, DiskSpaceAndMegabytes)
{
    quor::DiskSpace space;
    ASSERT_TRUE(quor::getDiskSpace(quor::getTempPath(), space));
    EXPECT_GT(space.totalBytes, 0u);
    EXPECT_LE(space.totalFreeBytes, space.totalBytes);
    EXPECT_LE(space.freeBytesAvailable, space.totalFreeBytes);
    uint64_t freeBytes = 0;
    EXPECT_TRUE(quor::getFreeDiskSpace(quor::getTempPath(), &freeBytes));
    EXPECT_TRUE(quor::getFreeDiskSpace(quor::getTempPath(), nullptr));
    EXPECT_FALSE(quor::getDiskSpace(L"/no/such/folder", space));

    const struct {
        uint64_t bytes;
        const wchar_t* text;
    } rows[] = {
        {1048576, L"1.00 MB"},      {1572864, L"1.50 MB"}, {1048576000, L"1.00 GB"},
        {1047527424, L"999.00 MB"}, {0, L"0.00 MB"},       {1073741824, L"1.02 GB"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(String(row.text), quor::formatMegabytes(row.bytes)) << row.bytes;
    EXPECT_TRUE(quor::IsWindowsVersionOrLater(3));
}
