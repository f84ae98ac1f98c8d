#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/io/FileStream.h"
#include "core/text/String.h"

namespace quor {

// A file mapped into memory in views. The file is opened for shared reading (or taken from an open file handle);
// views start at multiples of the system's granularity (the page size) and stay valid until unmap or close.
class MemoryMappedFile {
public:
    // map() flag: a private copy-on-write view; writing to it never reaches the file.
    static constexpr uint32_t CopyOnWrite = 0x1;

    MemoryMappedFile();
    // Opens path for shared reading and prepares the mapping; raises as open() does.
    explicit MemoryMappedFile(const String& path);
    MemoryMappedFile(const MemoryMappedFile&) = delete;
    MemoryMappedFile& operator=(const MemoryMappedFile&) = delete;
    ~MemoryMappedFile();

    // Closes, then opens path for shared reading (WinApiException "Failed to open file '%0'" on failure) and
    // prepares the mapping. An empty file stays open with nothing mapped.
    void open(const String& path);
    // Closes, then prepares the mapping of the file that file has open, with its access: the same file whatever
    // its name leads to now. file may close afterwards; the mapping keeps its own descriptor. Raises
    // InternalException "MemoryMappedFile::open: File is not open" when file is closed, and as FileHandle::size
    // when its size cannot be read.
    void open(const FileHandle& file);
    bool isOpen() const { return m_open; }

    // Maps length bytes (0: to the end of the file) at offset, a multiple of granularity(). Null when the system
    // refuses or the range lies outside the file. Raises InternalException when no file is open or the offset is
    // misaligned, and quor::Exception "MemoryMappedFile::map: File is zero size" for an empty file.
    void* map(uint64_t offset, uint64_t length, uint32_t flags = 0);
    void* mapAll(uint32_t flags = 0) { return map(0, 0, flags); }
    // Releases one view returned by map (written views are flushed to the file first); raises InternalException
    // "Address is not mapped" for any other address.
    void unmap(void* address);
    // The nearest valid view offset not above offset.
    uint64_t alignDown(uint64_t offset) const { return offset - offset % m_granularity; }
    // Releases every view and closes the file.
    void close();

    // Copies n bytes out of a view as memcpy does, but answers false, instead of the process being killed, when the
    // file behind the view was cut short meanwhile and the bytes are gone (pages of a mapping past the end of its
    // file fault). The destination may then hold part of the bytes. Other threads and other faults are unaffected.
    static bool copyOut(void* destination, const void* view, size_t n);
    // Runs work(context), which reads views within the n bytes at begin, and answers true; answers false when the
    // file behind them was cut short meanwhile and a read found its bytes gone: work then ends at that read, by a
    // jump. So work holds nothing that needs cleaning up, and keeps the progress it reports in memory, separated
    // from its reads by std::atomic_signal_fence. Reads of views outside the n bytes are not covered.
    static bool readGuarded(const void* begin, size_t n, void (*work)(void*), void* context);

    const String& path() const { return m_path; }
    // The file's size when the mapping was made; 0 when nothing is mapped.
    uint64_t fileSize() const { return m_fileSize; }
    uint32_t granularity() const { return m_granularity; }
    // Number of views currently mapped.
    size_t viewCount() const { return m_views.size(); }

private:
    struct View {
        void* address;
        size_t length;
        bool written; // mapped shared for writing: flushed before it is released
    };

    // Takes a duplicate of descriptor for the mapping of a file of size bytes opened with mode.
    void attach(int descriptor, uint64_t size, uint32_t mode);
    void releaseView(const View& view);

    String m_path;
    TFileStream m_stream; // the file when opened by path
    bool m_open = false;
    int m_mappingFile = -1; // a duplicate of the stream's descriptor owned by the mapping
    bool m_writable = false;
    std::vector<View> m_views;
    uint64_t m_fileSize = 0;
    uint32_t m_granularity;
};

} // namespace quor
