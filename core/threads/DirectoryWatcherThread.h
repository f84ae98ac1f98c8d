// Watches folders (with their whole subtrees) for changes and tells each folder's subscribers on the GUI thread.
//
// One worker waits on the change notifications of every watched folder. A burst of changes in one folder collapses
// into one delivery: while a notification of a folder is queued to the GUI thread and not yet delivered, further
// changes of that folder queue nothing. A folder that disappears is dropped silently.
#pragma once

#include "core/objects/GuardedObject.h"
#include "core/objects/Signal.h"
#include "core/text/String.h"
#include "core/threads/Thread.h"

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace quor {

class DirectoryWatcherThread : public Thread {
public:
    // One watched folder: its change notification (an inotify instance with a watch on every folder of the
    // subtree) and the signal its subscribers connect to. Created, connected, emitted and destroyed on the GUI
    // thread; the worker only reads and re-arms its notification, under the watcher's mutex.
    class Entry : public GuardedObject {
    public:
        explicit Entry(const String& path);
        ~Entry() override;
        Entry(const Entry&) = delete;
        Entry& operator=(const Entry&) = delete;

        const String& path() const noexcept { return m_path; }
        // The notification's descriptor; -1 once it is closed or could not be created.
        int changeHandle() const noexcept { return m_changeHandle; }

        // Emitted on the GUI thread with the folder path.
        Signal<const String&> changed;

    private:
        friend class DirectoryWatcherThread;

        // Creates the notification with a watch on the folder itself; false when the system refuses.
        bool open();
        // Adds watches on every folder below dir (not following links to folders).
        void watchSubtree(const std::string& dir);
        void unwatchSubtree(const std::string& dir);
        // Reads every queued event, following new and moved folders. Answers false when reading failed;
        // sets changed when something in the subtree changed, rootGone when the folder itself went away.
        bool drain(bool& changed, bool& rootGone);
        void close();

        const String m_path;
        const std::string m_nativePath;
        int m_changeHandle = -1;
        int m_rootWatch = -1;
        bool m_subtreePending = false;                  // the folders below are watched by the worker's next pass
        std::unordered_map<int, std::string> m_watches; // watch descriptor -> folder
        std::atomic<bool> m_pending{false};             // a delivery is queued to the GUI thread
        std::atomic<bool> m_dropped{false};             // the folder went away or its notification failed
    };

    DirectoryWatcherThread();
    // Stops the worker and closes every notification.
    ~DirectoryWatcherThread() override;

    // Connects callback (called with the folder path on the GUI thread while receiver lives; receiver may be
    // null) to the folder's changes. Folders are shared by equal paths. Answers an empty connection when the
    // folder cannot be watched. Call on the GUI thread.
    SignalConnection watch(const String& path, std::function<void(const String&)> callback,
                           GuardedObject* receiver = nullptr);

    // Under the mutex clears the running flag and wakes the worker, then joins; swallows every exception.
    void stop();

    // Number of folders watched now (dropped ones not counted; for diagnostics and tests).
    size_t entryCount();
    // Number of folders with a watch now, those of the subtrees included (for diagnostics and tests): the folders
    // below a newly watched one are added by the worker shortly after watch returns.
    size_t watchedFolderCount();

protected:
    void run() override;
    void onStop() override;

private:
    void setWake();
    void resetWake();
    // Removes entries whose signal has no slot left or whose notification is closed (GUI thread).
    void purgeEntries();
    // Drops a folder on the worker: its notification is closed now, the entry itself goes at the next purge.
    void dropEntry(Entry& entry);
    void rebuildHandles();
    void handleChange(int changeHandle);

    std::mutex m_mutex; // guards the entries and the handle array
    int m_wake = -1;    // eventfd: set to rebuild the wait list or notice a stop
    std::list<std::unique_ptr<Entry>> m_entries;
    std::vector<int> m_handles; // wake first, then the change handle of every live entry
};

} // namespace quor
