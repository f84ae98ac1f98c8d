#include "core/io/MemoryMappedFile.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csetjmp>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/mman.h>
#include <unistd.h>

#include "core/diag/Exception.h"

namespace quor {

namespace {

constexpr uint32_t kSharedReadMode = FileHandle::Read | FileHandle::ShareAll | FileHandle::ReadMode; // 0x15

uint32_t systemGranularity()
{
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    return pageSize > 0 ? static_cast<uint32_t>(pageSize) : 4096u;
}

const uint32_t s_pageSize = systemGranularity();

// A copy out of a view in progress on one thread: the bytes it reads, and where a bus error inside them returns to.
struct PendingCopy {
    sigjmp_buf* recovery;
    uintptr_t begin; // the start of the first page read
    uintptr_t end;
};

// The copy running on this thread, if any. Read by the bus-error handler, which runs on the faulting thread.
thread_local PendingCopy* t_pendingCopy = nullptr;
struct sigaction s_previousBusAction;

// A bus error inside a copy out of a view (its file was cut short under the mapping) ends the copy; any other one
// goes where it would have gone without this handler.
void onBusError(int signal, siginfo_t* info, void* context)
{
    const PendingCopy* copy = t_pendingCopy;
    const auto address = reinterpret_cast<uintptr_t>(info->si_addr);
    if (copy && address >= copy->begin && address < copy->end) {
        t_pendingCopy = nullptr;
        siglongjmp(*copy->recovery, 1);
    }
    if (s_previousBusAction.sa_flags & SA_SIGINFO) {
        s_previousBusAction.sa_sigaction(signal, info, context);
        return;
    }
    if (s_previousBusAction.sa_handler != SIG_DFL && s_previousBusAction.sa_handler != SIG_IGN) {
        s_previousBusAction.sa_handler(signal);
        return;
    }
    // The default action: a faulting access runs again and ends the process; a signal sent by someone is raised
    // again.
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(SIGBUS, &fallback, nullptr);
    if (info->si_code <= 0)
        ::raise(SIGBUS);
}

// Installed when the first view is mapped. SA_NODEFER leaves the signal unblocked while the handler runs, so
// leaving it by a jump (which keeps the signal mask) does not leave bus errors blocked on that thread.
void installBusErrorHandler()
{
    static std::once_flag installed;
    std::call_once(installed, [] {
        struct sigaction action {};
        action.sa_sigaction = &onBusError;
        action.sa_flags = SA_SIGINFO | SA_NODEFER;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGBUS, &action, &s_previousBusAction);
    });
}

} // namespace

MemoryMappedFile::MemoryMappedFile() : m_granularity(systemGranularity())
{
}

MemoryMappedFile::MemoryMappedFile(const String& path)
    : m_path(path), m_stream(path, kSharedReadMode), m_granularity(systemGranularity())
{
    attach(m_stream.handle().nativeHandle(), static_cast<uint64_t>(m_stream.size()), kSharedReadMode);
}

MemoryMappedFile::~MemoryMappedFile()
{
    close();
}

void MemoryMappedFile::open(const String& path)
{
    close();
    m_stream.handle().open(path, kSharedReadMode);
    m_path = path;
    attach(m_stream.handle().nativeHandle(), static_cast<uint64_t>(m_stream.size()), kSharedReadMode);
}

void MemoryMappedFile::open(const FileHandle& file)
{
    if (!file.isOpen())
        throw InternalException(L"MemoryMappedFile::open: File is not open");
    close();
    const uint64_t size = file.size();
    m_path = file.wideName();
    attach(file.nativeHandle(), size, file.mode());
}

void MemoryMappedFile::attach(int descriptor, uint64_t size, uint32_t mode)
{
    m_open = true;
    m_fileSize = size;
    m_writable = mode & (FileHandle::Write | FileHandle::Create);
    if (m_fileSize == 0)
        return;
    const int duplicate = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
    if (duplicate < 0) {
        const int error = errno;
        close();
        throw WinApiException(translate(L"Could not duplicate file handle:"), static_cast<uint32_t>(error));
    }
    m_mappingFile = duplicate;
}

void* MemoryMappedFile::map(uint64_t offset, uint64_t length, uint32_t flags)
{
    if (!m_open)
        throw InternalException(L"MemoryMappedFile::map: File is not open");
    if (m_fileSize == 0)
        throw Exception(L"MemoryMappedFile::map: File is zero size");
    if (offset % m_granularity != 0)
        throw InternalException(L"MemoryMappedFile::map: Invalid offset alignment");

    // A view past the end of the file would fault on access instead of failing here.
    if (offset >= m_fileSize)
        return nullptr;
    if (length == 0)
        length = m_fileSize - offset;
    if (length > m_fileSize - offset || length > SIZE_MAX)
        return nullptr;

    const bool copyOnWrite = flags & CopyOnWrite;
    const bool written = !copyOnWrite && m_writable;
    const int protection = copyOnWrite || written ? PROT_READ | PROT_WRITE : PROT_READ;
    void* address = ::mmap(nullptr, static_cast<size_t>(length), protection, copyOnWrite ? MAP_PRIVATE : MAP_SHARED,
                           m_mappingFile, static_cast<off_t>(offset));
    if (address == MAP_FAILED)
        return nullptr;
    installBusErrorHandler();
    if (std::none_of(m_views.begin(), m_views.end(), [&](const View& v) { return v.address == address; }))
        m_views.push_back(View{address, static_cast<size_t>(length), written});
    return address;
}

void MemoryMappedFile::releaseView(const View& view)
{
    if (view.written)
        ::msync(view.address, view.length, MS_SYNC);
    ::munmap(view.address, view.length);
}

void MemoryMappedFile::unmap(void* address)
{
    const auto it = std::find_if(m_views.begin(), m_views.end(), [&](const View& v) { return v.address == address; });
    if (it == m_views.end())
        throw InternalException(L"Address is not mapped");
    const View view = *it;
    m_views.erase(it);
    releaseView(view);
}

void MemoryMappedFile::close()
{
    if (!m_open)
        return;
    for (const View& view : m_views)
        releaseView(view);
    m_views.clear();
    if (m_mappingFile >= 0) {
        ::close(m_mappingFile);
        m_mappingFile = -1;
    }
    m_stream.close();
    m_open = false;
    m_writable = false;
    m_fileSize = 0;
}

bool MemoryMappedFile::copyOut(void* destination, const void* view, size_t n)
{
    struct Copy {
        void* destination;
        const void* view;
        size_t n;
    } copy{destination, view, n};
    return readGuarded(
        view, n,
        [](void* context) {
            const auto* c = static_cast<const Copy*>(context);
            std::memcpy(c->destination, c->view, c->n);
        },
        &copy);
}

bool MemoryMappedFile::readGuarded(const void* begin, size_t n, void (*work)(void*), void* context)
{
    const auto start = reinterpret_cast<uintptr_t>(begin);
    const uintptr_t page = s_pageSize;
    PendingCopy* const outer = t_pendingCopy;
    sigjmp_buf recovery;
    PendingCopy guard{&recovery, start - start % page, start + n};
    if (sigsetjmp(recovery, 0) != 0) {
        t_pendingCopy = outer;
        return false;
    }
    t_pendingCopy = &guard;
    // The fences keep the work's reads between setting and clearing the pending guard, as the handler sees them.
    std::atomic_signal_fence(std::memory_order_seq_cst);
    work(context);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    t_pendingCopy = outer;
    return true;
}

} // namespace quor
