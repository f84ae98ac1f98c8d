#include "core/io/MemoryMappedFile.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include "core/diag/Exception.h"

namespace quor {

namespace {

constexpr uint32_t SharedReadMode = FileHandle::Read | FileHandle::ShareAll | FileHandle::ReadMode; // 0x15

uint32_t systemGranularity()
{
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    return pageSize > 0 ? static_cast<uint32_t>(pageSize) : 4096u;
}

} // namespace

MemoryMappedFile::MemoryMappedFile() : m_granularity(systemGranularity())
{
}

MemoryMappedFile::MemoryMappedFile(const String& path)
    : m_path(path), m_stream(path, SharedReadMode), m_openMode(SharedReadMode), m_granularity(systemGranularity())
{
    init(m_openMode);
}

MemoryMappedFile::~MemoryMappedFile()
{
    close();
}

void MemoryMappedFile::open(const String& path)
{
    close();
    m_stream.handle().open(path, SharedReadMode);
    m_path = path;
    m_openMode = SharedReadMode;
    init(m_openMode);
}

void MemoryMappedFile::init(uint32_t mode)
{
    if (!m_stream.isOpen())
        throw InternalException(L"MemoryMappedFile::init: File is not open");
    m_fileSize = static_cast<uint64_t>(m_stream.size());
    if (m_fileSize == 0)
        return;
    if (m_mappingFile >= 0)
        throw InternalException(L"MemoryMappedFile::init: Mapping already open");
    m_writable = mode & (FileHandle::Write | FileHandle::Create);

    const int duplicate = ::fcntl(m_stream.handle().nativeHandle(), F_DUPFD_CLOEXEC, 0);
    if (duplicate < 0) {
        const int error = errno;
        m_fileSize = 0;
        throw WinApiException(translate(L"Could not duplicate file handle:"), static_cast<uint32_t>(error));
    }
    m_mappingFile = duplicate;
}

void* MemoryMappedFile::map(uint64_t offset, uint64_t length, uint32_t flags)
{
    if (!m_stream.isOpen())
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
    if (!m_stream.isOpen())
        return;
    for (const View& view : m_views)
        releaseView(view);
    m_views.clear();
    if (m_mappingFile >= 0) {
        ::close(m_mappingFile);
        m_mappingFile = -1;
    }
    m_stream.close();
    m_writable = false;
    m_fileSize = 0;
}

} // namespace quor
