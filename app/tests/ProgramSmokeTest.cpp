// The program itself: started with a private HOME under the test display, it shows its main window, and SIGTERM
// ends it cleanly with a complete log file, no line left in the crash marker, and the version record written.
#include "app/KeyStore.h"
#include "core/io/PathText.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/image.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// The environment of this process with the home and XDG folders moved into home.
std::vector<std::string> privateEnvironment(const std::filesystem::path& home)
{
    const std::vector<std::pair<std::string, std::filesystem::path>> moved = {
        {"HOME", home},
        {"XDG_CONFIG_HOME", home / ".config"},
        {"XDG_DATA_HOME", home / ".local/share"},
        {"XDG_CACHE_HOME", home / ".cache"},
    };
    std::vector<std::string> result;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text(*entry);
        bool replaced = false;
        for (const auto& [name, value] : moved)
            replaced = replaced || text.rfind(name + "=", 0) == 0;
        if (!replaced)
            result.push_back(text);
    }
    for (const auto& [name, value] : moved)
        result.push_back(name + "=" + value.string());
    return result;
}

std::string readLogFile(const std::filesystem::path& folder)
{
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (entry.path().extension() == ".log") {
            std::ifstream in(entry.path());
            return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
    return {};
}

// With TELVIO_SHOTS set to a folder, the whole test display goes into "<folder>/a1-program.png".
void saveDisplayShot()
{
    const char* folder = std::getenv("TELVIO_SHOTS");
    if (!folder || !*folder)
        return;
    quor::test::pumpFor(std::chrono::milliseconds(1500)); // the program paints its first frame meanwhile
    wxScreenDC screen;
    const wxSize size = screen.GetSize();
    wxBitmap shot(size, 24);
    wxMemoryDC memory(shot);
    memory.Blit(0, 0, size.x, size.y, &screen, 0, 0);
    memory.SelectObject(wxNullBitmap);
    shot.ConvertToImage().SaveFile(std::string(folder) + "/a1-program.png", wxBITMAP_TYPE_PNG);
}

size_t countOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// Starts the program with home as its HOME, waits for its main window, optionally saves the display, and ends it
// with SIGTERM; fails unless it then exits with status 0.
void runProgramUntilShownThenTerminate(const std::filesystem::path& home, bool shot)
{
    ASSERT_TRUE(quor::test::haveGui());
    const std::filesystem::path logFolder = home / ".config/Quor/Telvio/log";
    std::vector<std::string> environment = privateEnvironment(home);
    std::vector<char*> envp;
    for (std::string& text : environment)
        envp.push_back(text.data());
    envp.push_back(nullptr);
    std::string program = TELVIO_PROGRAM_PATH;
    char* argv[] = {program.data(), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()), 0);

    int status = 0;
    bool exited = false;
    auto reap = [&] {
        exited = exited || waitpid(pid, &status, WNOHANG) == pid;
        return exited;
    };
    const bool shown = quor::test::pumpUntil(
        [&] { return reap() || readLogFile(logFolder).find("Main window shown.") != std::string::npos; },
        std::chrono::seconds(90));
    ASSERT_FALSE(exited) << "the program ended by itself, status " << status;
    if (!shown) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        FAIL() << "no main window within the time limit";
    }

    if (shot)
        saveDisplayShot();
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    if (!quor::test::pumpUntil(reap, std::chrono::seconds(60))) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        FAIL() << "the program did not end after SIGTERM";
    }
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(Program, StartsAndEndsCleanlyOnSigterm)
{
    const std::filesystem::path home = quor::test::makeTempFolder("program-home");
    const std::filesystem::path logFolder = home / ".config/Quor/Telvio/log";
    const std::filesystem::path marker = home / ".config/Quor/Telvio/shutdown_check.txt";
    runProgramUntilShownThenTerminate(home, true);
    ASSERT_FALSE(HasFatalFailure());

    const std::string log = readLogFile(logFolder);
    EXPECT_EQ(countOf(log, "<Info> :Quor Telvio Version: 4.2.55.2062 (64 Bit)\r\n"), 1u) << log;
    EXPECT_EQ(countOf(log, "<Info> :SSE2 Supported: "), 1u);
    EXPECT_EQ(countOf(log, "Main window shown."), 1u);
    EXPECT_EQ(countOf(log, "SIGTERM received: closing the main window."), 1u);
    // The user settings are kept between runs: closing the main window wrote them.
    EXPECT_GE(countOf(log, "UserSettings::save"), 1u);
    EXPECT_TRUE(std::filesystem::exists(home / ".config/Quor/Telvio/user_settings.xml"));
    EXPECT_EQ(countOf(log, "<Error>"), 0u) << log;
    // The exit lines come last, in this order: nothing ran after the application object finished.
    const size_t exitLine = log.find("<Info> :App::OnExit\r\n");
    const size_t destroyedLine = log.find("<Info> :App::~App\r\n");
    const size_t lastLine = log.find("<Info> :UninstallCrashHandler\r\n");
    ASSERT_NE(exitLine, std::string::npos) << log;
    ASSERT_NE(destroyedLine, std::string::npos) << log;
    EXPECT_LT(exitLine, destroyedLine);
    EXPECT_LT(destroyedLine, log.find("<Info> :SetShutdownOK\r\n"));
    ASSERT_NE(lastLine, std::string::npos) << log;
    EXPECT_EQ(log.find('\n', lastLine), log.size() - 1);

    // The run left the crash marker as it found it (empty), and recorded its version.
    ASSERT_TRUE(std::filesystem::exists(marker));
    EXPECT_EQ(std::filesystem::file_size(marker), 0u);
    const KeyStore store(quor::fromOsPath((home / ".config/Quor/keystore.xml").c_str()));
    EXPECT_EQ(store.readString(L"Software\\Quor\\Telvio\\version", L"current"), L"4.2.55.2062");
}

TEST(Program, DamagedKeyStoreIsSetAsideWithOneLogLineAndTheVersionIsRecordedAfresh)
{
    const std::filesystem::path home = quor::test::makeTempFolder("program-damaged-keys");
    const std::filesystem::path keys = home / ".config/Quor";
    std::filesystem::create_directories(keys);
    std::ofstream(keys / "keystore.xml") << "<keys><key path=";
    runProgramUntilShownThenTerminate(home, false);
    ASSERT_FALSE(HasFatalFailure());

    const std::string log = readLogFile(home / ".config/Quor/Telvio/log");
    EXPECT_EQ(countOf(log, "<Warning> :The key store "), 1u) << log;
    EXPECT_EQ(countOf(log, "<Error>"), 0u) << log;
    std::ifstream aside(keys / "keystore (damaged 1).xml");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(aside), std::istreambuf_iterator<char>()), "<keys><key path=");
    const KeyStore store(quor::fromOsPath((keys / "keystore.xml").c_str()));
    EXPECT_EQ(store.readString(L"Software\\Quor\\Telvio\\version", L"current"), L"4.2.55.2062");
}

} // namespace
