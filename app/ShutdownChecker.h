// The crash marker of the runs: every running instance keeps one line, its run identifier, in a marker file and
// holds a lock file of that name; a clean shutdown removes the line again. A line whose lock is no longer held
// belongs to a run that died without shutting down, which the next start reports.
#pragma once

#include "core/text/String.h"

#include <string>

class ShutdownChecker {
public:
    ShutdownChecker() = default;
    // Releases the run's lock as the end of the process would, and leaves its line in the marker.
    ~ShutdownChecker();
    ShutdownChecker(const ShutdownChecker&) = delete;
    ShutdownChecker& operator=(const ShutdownChecker&) = delete;

    // The checker of this process.
    static ShutdownChecker& instance();

    void setPath(const quor::String& path);
    // The marker file; throws std::runtime_error "ShutdownChecker file path not initialized" while it is not set.
    const quor::String& path() const;
    // The folder of the runs' lock files: $XDG_RUNTIME_DIR when set, else the marker's folder.
    void setLockFolder(const quor::String& folder);
    quor::String lockFolder() const;

    // false registers this run in the marker; true ends the registration, then removes the lines of runs that
    // died meanwhile and keeps the answer of wasLastShutdownClean(). Failures to lock the marker (another process
    // holds it for more than about two seconds) or to create the run's lock leave the marker as it is.
    void setShutdownState(bool clean);
    // Whether every run listed in the marker, other than live ones, ended cleanly; found once per checker (lines of
    // dead runs are removed on the way) and kept. True when the marker cannot be opened.
    bool wasLastShutdownClean();

    // The identifier of the current registration; empty while not registered.
    const std::string& runId() const { return m_runId; }

private:
    class Marker;
    bool registerLock();
    void releaseLock();
    bool scanForDeadRuns(Marker& marker);
    bool isRunAlive(const std::string& id) const;
    std::string lockFilePath(const std::string& id) const;

    quor::String m_path;
    quor::String m_lockFolder;
    std::string m_runId;
    int m_lockFd = -1;
    int m_cleanResult = -1;
};
