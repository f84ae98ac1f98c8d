// Sums the sizes of all files below a folder in the background, reporting progress every 0.4 s.
#pragma once

#include "core/objects/Signal.h"
#include "core/text/String.h"
#include "core/threads/Thread.h"
#include "core/threads/TickSource.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace quor {

// Progress or result of a folder size computation.
struct FolderSizeInfo {
    String folder;
    uint64_t totalBytes = 0; // sum of the sizes of the files counted so far
    int64_t fileCount = 0;   // files counted so far
};

// A worker that sums the file sizes below the folder last requested. A new request ends the running computation at
// its next progress report. sizeChanged is emitted on this worker thread: its slots hand the values on themselves.
class FolderSizeThread : public Thread {
public:
    explicit FolderSizeThread(TickSource& ticks = TickSource::system());
    ~FolderSizeThread() override;

    // Asks for the size of a folder (replacing a request that has not started yet).
    void request(const String& folder);

    Signal<const FolderSizeInfo&> sizeChanged;

protected:
    void run() override;
    void onStop() override;

private:
    void compute(const String& folder);
    bool newRequestWaiting();

    TickSource* m_ticks;
    std::mutex m_mutex;
    std::condition_variable m_condition;
    String m_folder;
    bool m_requested = false;
};

} // namespace quor
