#include "app/ShutdownChecker.h"

#include "core/io/PathText.h"
#include "core/text/CodePage.h"
#include "core/value/Uuid.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kMarkerAttempts = 100;
constexpr auto kMarkerRetryDelay = std::chrono::milliseconds(20);

std::string lowerAscii(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Only names a run could have written become lock file names: anything else in the marker (a damaged line, a path)
// never reaches the file system.
bool isPlausibleRunId(const std::string& id)
{
    if (id.empty() || id.size() > 64)
        return false;
    for (char c : id) {
        if (!std::isxdigit(static_cast<unsigned char>(c)) && c != '-')
            return false;
    }
    return true;
}

} // namespace

// The marker file, opened for reading and writing and locked against the other instances for as long as it lives.
class ShutdownChecker::Marker {
public:
    explicit Marker(const quor::String& path)
    {
        const std::string osPath = quor::toOsPath(path);
        for (int attempt = 0; attempt < kMarkerAttempts; ++attempt) {
            if (attempt > 0)
                std::this_thread::sleep_for(kMarkerRetryDelay);
            m_fd = ::open(osPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
            if (m_fd < 0)
                return; // a folder that is missing or not writable does not change by waiting
            if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0)
                return;
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~Marker()
    {
        if (m_fd >= 0)
            ::close(m_fd); // releases the lock
    }
    Marker(const Marker&) = delete;
    Marker& operator=(const Marker&) = delete;

    bool isOpen() const { return m_fd >= 0; }

    std::string read() const
    {
        std::string text;
        char buffer[4096];
        for (off_t offset = 0;;) {
            const ssize_t got = ::pread(m_fd, buffer, sizeof buffer, offset);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            text.append(buffer, static_cast<size_t>(got));
            offset += got;
        }
        return text;
    }

    void rewrite(const std::string& text) const
    {
        if (::ftruncate(m_fd, 0) != 0)
            return;
        writeAt(text, 0);
    }

    void append(const std::string& text) const
    {
        struct stat status;
        if (::fstat(m_fd, &status) == 0)
            writeAt(text, status.st_size);
    }

    // Removes every occurrence of each identifier followed by a line feed, whatever the letter case.
    void removeIds(const std::vector<std::string>& ids) const
    {
        std::string text = read();
        for (const std::string& id : ids) {
            const std::string needle = lowerAscii(id) + "\n";
            std::string lower = lowerAscii(text);
            for (size_t at = lower.find(needle); at != std::string::npos; at = lower.find(needle, at)) {
                text.erase(at, needle.size());
                lower.erase(at, needle.size());
            }
        }
        rewrite(text);
    }

private:
    void writeAt(const std::string& text, off_t offset) const
    {
        size_t done = 0;
        while (done < text.size()) {
            const ssize_t put = ::pwrite(m_fd, text.data() + done, text.size() - done, offset + off_t(done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0)
                return;
            done += static_cast<size_t>(put);
        }
    }

    int m_fd = -1;
};

ShutdownChecker::~ShutdownChecker()
{
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

ShutdownChecker& ShutdownChecker::instance()
{
    static ShutdownChecker s_checker;
    return s_checker;
}

void ShutdownChecker::setPath(const quor::String& path)
{
    m_path = path;
}

const quor::String& ShutdownChecker::path() const
{
    if (m_path.empty())
        throw std::runtime_error("ShutdownChecker file path not initialized");
    return m_path;
}

void ShutdownChecker::setLockFolder(const quor::String& folder)
{
    m_lockFolder = folder;
}

quor::String ShutdownChecker::lockFolder() const
{
    if (!m_lockFolder.empty())
        return m_lockFolder;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        struct stat status;
        if (::stat(runtime, &status) == 0 && S_ISDIR(status.st_mode))
            return quor::fromOsPath(runtime);
    }
    return quor::getParentPath(path());
}

std::string ShutdownChecker::lockFilePath(const std::string& id) const
{
    return quor::toOsPath(quor::joinPath(lockFolder(), quor::String::FromUTF8("quor-" + id + ".lock")));
}

bool ShutdownChecker::registerLock()
{
    if (m_lockFd >= 0)
        return true;
    const std::string id = quor::toUtf8(quor::Uuid(true).toString());
    const std::string lockPath = lockFilePath(id);
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    m_lockFd = fd;
    m_runId = id;
    return true;
}

void ShutdownChecker::releaseLock()
{
    if (m_lockFd < 0)
        return;
    // Removed while still held, so that no other instance can take the file for a dead run's in between.
    ::unlink(lockFilePath(m_runId).c_str());
    ::close(m_lockFd);
    m_lockFd = -1;
    m_runId.clear();
}

bool ShutdownChecker::isRunAlive(const std::string& id) const
{
    if (!isPlausibleRunId(id))
        return false;
    const std::string lockPath = lockFilePath(id);
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return errno != ENOENT; // no lock file: the run is gone; any other failure counts as alive
    // A lock nobody holds belongs to a run that died; its file goes while this process holds it. A lock that cannot
    // be taken for any reason counts as a live run.
    bool alive = true;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        alive = false;
        ::unlink(lockPath.c_str());
    }
    ::close(fd);
    return alive;
}

bool ShutdownChecker::scanForDeadRuns(Marker& marker)
{
    const std::string text = marker.read();
    std::vector<std::string> dead;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        if (!line.empty() && !isRunAlive(line))
            dead.push_back(line);
        start = end + 1;
    }
    if (!dead.empty())
        marker.removeIds(dead);
    m_cleanResult = dead.empty() ? 1 : 0;
    return dead.empty();
}

void ShutdownChecker::setShutdownState(bool clean)
{
    const quor::String& markerPath = path();
    if (!clean && !registerLock())
        return;
    Marker marker(markerPath);
    if (!marker.isOpen())
        return;
    if (!clean) {
        marker.append(m_runId + "\n");
        return;
    }
    if (!m_runId.empty())
        marker.removeIds({m_runId});
    releaseLock();
    scanForDeadRuns(marker);
}

bool ShutdownChecker::wasLastShutdownClean()
{
    if (m_cleanResult >= 0)
        return m_cleanResult == 1;
    Marker marker(path());
    if (!marker.isOpen())
        return true;
    return scanForDeadRuns(marker);
}
