#include "core/threads/DirectoryWatcherThread.h"

#include "core/diag/Exception.h"
#include "core/objects/MessageDelegate.h"
#include "core/objects/MessageDelegateServer.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <system_error>

namespace quor {
namespace {

// Names, folder names, attributes, sizes and write times of everything below a watched folder.
constexpr uint32_t changeMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY | IN_ATTRIB;
// The watched folder itself going away.
constexpr uint32_t selfMask = IN_DELETE_SELF | IN_MOVE_SELF;

bool isDirectory(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isBelow(const std::string& path, const std::string& dir)
{
    return path.size() > dir.size() && path.compare(0, dir.size(), dir) == 0 && path[dir.size()] == '/';
}

} // namespace

// ---- Entry ----

DirectoryWatcherThread::Entry::Entry(const String& path) : m_path(path), m_nativePath(std::string(path.utf8_str()))
{
}

DirectoryWatcherThread::Entry::~Entry()
{
    close();
}

bool DirectoryWatcherThread::Entry::open()
{
    m_changeHandle = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_changeHandle < 0)
        return false;
    m_rootWatch = inotify_add_watch(m_changeHandle, m_nativePath.c_str(), changeMask | selfMask | IN_ONLYDIR);
    if (m_rootWatch < 0) {
        close();
        return false;
    }
    m_watches.emplace(m_rootWatch, m_nativePath);
    m_subtreePending = true;
    return true;
}

void DirectoryWatcherThread::Entry::close()
{
    if (m_changeHandle >= 0)
        ::close(m_changeHandle);
    m_changeHandle = -1;
    m_rootWatch = -1;
    m_watches.clear();
}

void DirectoryWatcherThread::Entry::watchSubtree(const std::string& dir)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::recursive_directory_iterator it(fs::path(dir), fs::directory_options::skip_permission_denied, ec);
    for (const fs::recursive_directory_iterator end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (!it->is_directory(typeError) || it->is_symlink(typeError))
            continue;
        const std::string sub = it->path().string();
        // A folder that cannot be watched (gone meanwhile, or the system's watch limit reached) is left out.
        const int wd = inotify_add_watch(m_changeHandle, sub.c_str(), changeMask | IN_ONLYDIR | IN_DONT_FOLLOW);
        if (wd >= 0)
            m_watches[wd] = sub;
    }
}

void DirectoryWatcherThread::Entry::unwatchSubtree(const std::string& dir)
{
    for (auto it = m_watches.begin(); it != m_watches.end();) {
        if (it->first != m_rootWatch && (it->second == dir || isBelow(it->second, dir))) {
            inotify_rm_watch(m_changeHandle, it->first);
            it = m_watches.erase(it);
        } else {
            ++it;
        }
    }
}

bool DirectoryWatcherThread::Entry::drain(bool& changed, bool& rootGone)
{
    alignas(inotify_event) char buffer[16 * 1024];
    for (;;) {
        const ssize_t count = ::read(m_changeHandle, buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return errno == EAGAIN;
        }
        if (count == 0)
            return false;
        for (ssize_t offset = 0; offset < count;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
            offset += ssize_t(sizeof(inotify_event) + event->len);

            if (event->mask & IN_Q_OVERFLOW) {
                changed = true;
                continue;
            }
            if (event->wd == m_rootWatch && (event->mask & (selfMask | IN_IGNORED))) {
                changed = true;
                rootGone = true;
                continue;
            }
            if (event->mask & IN_IGNORED) {
                // A watch below ended (its folder was deleted); the parent reports the deletion itself.
                m_watches.erase(event->wd);
                continue;
            }
            const auto folder = m_watches.find(event->wd);
            if (folder == m_watches.end())
                continue; // an event of a watch already removed
            changed = true;
            if (!(event->mask & IN_ISDIR) || event->len == 0)
                continue;
            const std::string child = folder->second + "/" + event->name;
            if (event->mask & IN_MOVED_FROM) {
                // Moved away (or renamed): its old path no longer belongs to the tree.
                unwatchSubtree(child);
            } else if (event->mask & (IN_CREATE | IN_MOVED_TO)) {
                // A new folder: watch it and whatever was created in it before the watch existed.
                const int wd =
                    inotify_add_watch(m_changeHandle, child.c_str(), changeMask | IN_ONLYDIR | IN_DONT_FOLLOW);
                if (wd >= 0) {
                    m_watches[wd] = child;
                    watchSubtree(child);
                }
            }
        }
    }
}

// ---- DirectoryWatcherThread ----

DirectoryWatcherThread::DirectoryWatcherThread()
{
    m_wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_wake < 0)
        throw WinApiException(String(L"DirectoryWatcherThread: cannot create the wake event."), uint32_t(errno));
    m_handles.push_back(m_wake);
}

DirectoryWatcherThread::~DirectoryWatcherThread()
{
    stop();
    m_entries.clear();
    ::close(m_wake);
}

void DirectoryWatcherThread::setWake()
{
    const uint64_t one = 1;
    // The counter cannot overflow in practice; a failed write leaves it set anyway.
    [[maybe_unused]] const ssize_t written = ::write(m_wake, &one, sizeof one);
}

void DirectoryWatcherThread::resetWake()
{
    uint64_t value = 0;
    [[maybe_unused]] const ssize_t count = ::read(m_wake, &value, sizeof value);
}

void DirectoryWatcherThread::onStop()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    setWake();
}

void DirectoryWatcherThread::stop()
{
    try {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            clearRunning();
            setWake();
        }
        join();
    } catch (...) {
    }
}

size_t DirectoryWatcherThread::entryCount()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    size_t count = 0;
    for (const auto& entry : m_entries)
        count += entry->changeHandle() >= 0;
    return count;
}

size_t DirectoryWatcherThread::watchedFolderCount()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    size_t count = 0;
    for (const auto& entry : m_entries)
        if (entry->changeHandle() >= 0)
            count += entry->m_watches.size();
    return count;
}

SignalConnection DirectoryWatcherThread::watch(const String& path, std::function<void(const String&)> callback,
                                               GuardedObject* receiver)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    SignalConnection connection;

    Entry* entry = nullptr;
    for (const auto& existing : m_entries)
        if (existing->path() == path && !existing->m_dropped.load()) {
            entry = existing.get();
            break;
        }
    if (!entry) {
        auto fresh = std::make_unique<Entry>(path);
        if (fresh->open()) {
            entry = fresh.get();
            m_entries.push_back(std::move(fresh));
        }
    }
    if (entry)
        connection = entry->changed.connect(receiver, std::move(callback));

    purgeEntries();
    setWake();
    return connection;
}

void DirectoryWatcherThread::purgeEntries()
{
    m_entries.remove_if([](const std::unique_ptr<Entry>& entry) {
        return entry->changeHandle() < 0 || entry->changed.impl()->nodeCount() == 0;
    });
}

void DirectoryWatcherThread::dropEntry(Entry& entry)
{
    entry.m_dropped.store(true);
    entry.close();
}

void DirectoryWatcherThread::rebuildHandles()
{
    m_handles.assign(1, m_wake);
    for (const auto& entry : m_entries)
        if (entry->changeHandle() >= 0)
            m_handles.push_back(entry->changeHandle());
}

void DirectoryWatcherThread::handleChange(int changeHandle)
{
    Entry* entry = nullptr;
    for (const auto& candidate : m_entries)
        if (candidate->changeHandle() == changeHandle) {
            entry = candidate.get();
            break;
        }
    if (!entry)
        return;

    bool changed = false;
    bool rootGone = false;
    const bool readable = entry->drain(changed, rootGone);

    // A folder that went away (or whose notification failed) is dropped silently: nothing is delivered for it,
    // and the entry itself goes at the next purge on the GUI thread.
    if (!readable || rootGone || !isDirectory(entry->m_nativePath)) {
        dropEntry(*entry);
        rebuildHandles();
        return;
    }
    if (changed && !entry->m_pending.exchange(true)) {
        // The delegate runs on the GUI thread, where entries are destroyed, so its guarded pointer cannot go
        // stale while it runs. Changes until it runs collapse into this one delivery.
        GuardedPtr<Entry> target(entry);
        auto deliver = [target] {
            Entry* e = target.get();
            if (!e)
                return;
            e->m_pending.store(false);
            if (e->m_dropped.load())
                return;
            const String path = e->path(); // slots may end the entry while the signal runs
            e->changed.emit(path);
        };
        MessageDelegateServer::instance().post(new MessageDelegate0<decltype(deliver)>(std::move(deliver)));
    }
}

void DirectoryWatcherThread::run()
{
    Thread::setName(String(L"DirWatcher Thread"));
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        rebuildHandles();
    }
    std::vector<pollfd> fds;
    while (isRunning()) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            fds.clear();
            for (int handle : m_handles)
                fds.push_back(pollfd{handle, POLLIN, 0});
        }
        const int ready = ::poll(fds.data(), fds.size(), -1);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            break; // cannot wait at all: end the worker rather than spin
        }

        std::lock_guard<std::mutex> lock(m_mutex);
        if (fds[0].revents) {
            // Woken: rebuild the wait list and watch the subtrees of new folders.
            resetWake();
            for (const auto& entry : m_entries)
                if (entry->m_subtreePending && entry->changeHandle() >= 0) {
                    entry->m_subtreePending = false;
                    entry->watchSubtree(entry->m_nativePath);
                }
            rebuildHandles();
            continue;
        }
        for (size_t i = 1; i < fds.size(); ++i)
            if (fds[i].revents)
                handleChange(fds[i].fd);
    }

    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& entry : m_entries)
        dropEntry(*entry);
    m_handles.assign(1, m_wake);
}

} // namespace quor
