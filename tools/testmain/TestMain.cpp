// main() of every test executable.
//
// Each run gets a private folder under the system's temporary folder; HOME, the XDG folders and TMPDIR point
// into it so no test touches the user's files. The toolkit is initialised as a GUI application when a display
// is present (the test command runs under xvfb-run), and as a console one otherwise. The application object and
// whether the run has an X server of its own come from the variant the executable links (TestMainHooks.h): this file
// is compiled once for all of them.
#include "tools/testmain/SanitizerOptions.h"
#include "tools/testmain/TestMainHooks.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/log.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace quor::test {
namespace {

std::filesystem::path s_runFolder;
bool s_haveGui = false;
std::atomic<unsigned> s_tempCounter{0};

void makePrivateFolders()
{
    // A process started again after a refused display keeps the folder its first start made (TMPDIR already
    // points into it).
    if (const char* restarted = std::getenv("TELVIO_TEST_RUN_FOLDER"); restarted && *restarted) {
        s_runFolder = restarted;
    } else {
        std::string tmpl = (std::filesystem::temp_directory_path() / "telvio-test-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) {
            perror("mkdtemp");
            std::exit(2);
        }
        s_runFolder = tmpl;
    }
    const struct {
        const char* var;
        const char* sub;
    } folders[] = {
        {"HOME", "home"},
        {"XDG_CONFIG_HOME", "home/.config"},
        {"XDG_DATA_HOME", "home/.local/share"},
        {"XDG_CACHE_HOME", "home/.cache"},
        {"XDG_RUNTIME_DIR", "run"},
        {"TMPDIR", "tmp"},
    };
    for (const auto& f : folders) {
        auto path = s_runFolder / f.sub;
        std::filesystem::create_directories(path);
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        setenv(f.var, path.c_str(), 1);
    }
    setenv("TZ", "UTC", 0);
    setenv("NO_AT_BRIDGE", "1", 0);
    setenv("GDK_BACKEND", "x11", 0);
}

} // namespace

const std::filesystem::path& runFolder()
{
    return s_runFolder;
}

std::filesystem::path makeTempFolder(const char* tag)
{
    auto path = s_runFolder / "tmp" / (std::string(tag) + "-" + std::to_string(++s_tempCounter));
    std::filesystem::create_directories(path);
    return path;
}

bool haveGui()
{
    return s_haveGui;
}

static void pumpOnce()
{
    wxAppConsole* app = wxAppConsole::GetInstance();
    if (!app)
        return;
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) {
        while (loop->Pending())
            loop->Dispatch();
    }
    app->ProcessPendingEvents();
}

bool pumpUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        pumpOnce();
        if (pred())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void pumpFor(std::chrono::milliseconds duration)
{
    pumpUntil([] { return false; }, duration);
}

DisplayInputLock::DisplayInputLock()
{
    // One lock file per display, outside the private run folders so that every test process finds the same one.
    std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "none";
    for (char& c : display)
        if (c == ':' || c == '.' || c == '/')
            c = '_';
    const std::string path = "/tmp/telvio-test-input-" + display + ".lock";
    m_fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (m_fd >= 0) {
        while (flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
}

DisplayInputLock::~DisplayInputLock()
{
    if (m_fd >= 0)
        close(m_fd); // releases the lock
}

namespace {

pid_t s_privateServer = 0;

// Starts an X server of this process's own and points DISPLAY at it: the GUI tests move the pointer and rely on
// the focus following it, which test processes running side by side on one display would take from each other.
// Nothing changes when the variant does not ask for it, when the server cannot be started (the shared display
// stays) or when TELVIO_TEST_SHARED_DISPLAY is set.
void startPrivateDisplay()
{
    if (!usesPrivateDisplay())
        return;
    const char* shared = std::getenv("TELVIO_TEST_SHARED_DISPLAY");
    const char* display = std::getenv("DISPLAY");
    if ((shared && *shared) || !display || !*display || access("/usr/bin/Xvfb", X_OK) != 0)
        return;
    int ready[2];
    if (pipe(ready) != 0)
        return;
    const std::string fd = std::to_string(ready[1]);
    const char* args[] = {"Xvfb",         "-displayfd", fd.c_str(), "-screen",  "0",
                          "1600x1000x24", "-nolisten",  "tcp",      "-noreset", nullptr};
    // The server ends with this process, also when the process crashes or is killed: a server left behind would
    // hold its display and its memory for ever.
    const pid_t parent = getpid();
    const int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
    const pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            _exit(127);
        close(ready[0]);
        if (quiet >= 0)
            dup2(quiet, 2);
        execv("/usr/bin/Xvfb", const_cast<char* const*>(args));
        _exit(127);
    }
    if (quiet >= 0)
        close(quiet);
    close(ready[1]);
    if (pid < 0) {
        close(ready[0]);
        return;
    }
    // The server writes its display number once it accepts connections.
    std::string number;
    pollfd wait{ready[0], POLLIN, 0};
    char c = 0;
    while (poll(&wait, 1, 20000) == 1 && read(ready[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(ready[0]);
    if (number.empty()) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        return;
    }
    s_privateServer = pid;
    setenv("DISPLAY", (":" + number).c_str(), 1);
}

void stopPrivateDisplay()
{
    if (s_privateServer > 0) {
        kill(s_privateServer, SIGTERM);
        waitpid(s_privateServer, nullptr, 0);
        s_privateServer = 0;
    }
}

} // namespace

} // namespace quor::test

int main(int argc, char** argv)
{
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--gtest_list_tests", 18) == 0)
            listing = true;
    // GoogleTest removes its own flags from argv; a restart needs them all.
    std::vector<char*> originalArgs(argv, argv + argc);
    originalArgs.push_back(nullptr);

    testing::InitGoogleTest(&argc, argv);
    if (listing)
        return RUN_ALL_TESTS();

    quor::test::makePrivateFolders();
    quor::test::startPrivateDisplay();

    int result = 1;
    {
        const char* display = std::getenv("DISPLAY");
        if (display && *display) {
            wxApp::SetInstance(quor::test::createTestApp());
            if (!wxEntryStart(argc, argv)) {
                // A display connection can be refused for a moment while the X server is busy with many short-lived
                // clients; start this process again a few times before giving up.
                const char* tries = std::getenv("TELVIO_TEST_DISPLAY_TRIES");
                const int tried = tries ? std::atoi(tries) : 0;
                fprintf(stderr, "cannot initialise the toolkit on display %s (attempt %d)\n", display, tried + 1);
                if (tried < 10) {
                    setenv("TELVIO_TEST_DISPLAY_TRIES", std::to_string(tried + 1).c_str(), 1);
                    setenv("TELVIO_TEST_RUN_FOLDER", quor::test::s_runFolder.c_str(), 1);
                    std::this_thread::sleep_for(std::chrono::milliseconds(200 * (tried + 1)));
                    quor::test::stopPrivateDisplay();
                    execv("/proc/self/exe", originalArgs.data());
                }
                quor::test::stopPrivateDisplay();
                std::error_code ec;
                std::filesystem::remove_all(quor::test::s_runFolder, ec);
                return 2;
            }
            wxTheApp->CallOnInit();
            // The toolkit's messages go to the error output: its own target would show what is left of them in a
            // dialog when the toolkit closes, which nobody answers.
            delete wxLog::SetActiveTarget(new wxLogStderr);
            quor::test::s_haveGui = true;
            wxGUIEventLoop loop;
            wxEventLoopActivator activate(&loop);
            result = RUN_ALL_TESTS();
            wxTheApp->OnExit();
            wxEntryCleanup();
        } else {
            wxInitializer init(argc, argv);
            result = RUN_ALL_TESTS();
        }
    }

    quor::test::stopPrivateDisplay();
    std::error_code ec;
    std::filesystem::remove_all(quor::test::s_runFolder, ec);
    return result;
}
