#include "core/threads/FolderSizeThread.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace quor {
namespace {

constexpr uint32_t reportIntervalMs = 400;

} // namespace

FolderSizeThread::FolderSizeThread(TickSource& ticks) : m_ticks(&ticks)
{
}

FolderSizeThread::~FolderSizeThread()
{
    stop();
}

void FolderSizeThread::request(const String& folder)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_folder = folder;
        m_requested = true;
    }
    m_condition.notify_all();
}

void FolderSizeThread::onStop()
{
    // Taking the mutex orders the wake-up after a body that is about to wait.
    {
        std::lock_guard<std::mutex> lock(m_mutex);
    }
    m_condition.notify_all();
}

bool FolderSizeThread::newRequestWaiting()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requested;
}

void FolderSizeThread::run()
{
    Thread::setName(String(L"FolderSize Thread"));
    while (isRunning()) {
        bool taken = false;
        String folder;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (!m_requested && isRunning())
                m_condition.wait(lock);
            taken = m_requested;
            if (taken)
                folder = m_folder;
            m_requested = false;
        }
        if (taken)
            compute(folder);
    }
}

void FolderSizeThread::compute(const String& folder)
{
    namespace fs = std::filesystem;

    // List every file first, recursing into subfolders (not into links to folders, which could loop).
    std::vector<fs::path> files;
    std::error_code ec;
    fs::recursive_directory_iterator it(fs::path(std::string(folder.utf8_str())),
                                        fs::directory_options::skip_permission_denied, ec);
    for (const fs::recursive_directory_iterator end; !ec && it != end; it.increment(ec)) {
        if (!isRunning())
            return;
        std::error_code typeError;
        if (it->is_regular_file(typeError))
            files.push_back(it->path());
    }
    if (!isRunning())
        return;

    FolderSizeInfo info;
    info.folder = folder;
    uint32_t lastReport = m_ticks->tickMs();
    for (const fs::path& file : files) {
        if (!isRunning())
            return;
        std::error_code sizeError;
        const auto size = fs::file_size(file, sizeError);
        if (!sizeError)
            info.totalBytes += size;
        ++info.fileCount;

        const uint32_t now = m_ticks->tickMs();
        if (now - lastReport >= reportIntervalMs) {
            lastReport = now;
            sizeChanged.emit(info);
            if (newRequestWaiting())
                return;
        }
    }
    sizeChanged.emit(info);
}

} // namespace quor
