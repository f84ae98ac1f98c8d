#include "platform/store/StoreData.h"

#include "platform/store/StoreDocument.h"

#include <xxhash.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace ox5 {

namespace {

constexpr uint64_t kPage = 4096;
constexpr uint64_t kCopyChunk = uint64_t(1) << 20;
constexpr uint64_t kLoadChunk = uint64_t(4) << 20;
constexpr uint64_t kStreamReadAhead = uint64_t(256) << 10;
constexpr uint64_t kDirectRead = uint64_t(32) << 10;

std::mutex s_tempFolderMutex;
std::string s_tempFolder;

std::string reason()
{
    return std::strerror(errno);
}

// Copies size bytes between files inside the kernel where it can, through a buffer where it cannot.
void copyRange(const FileRef& from, uint64_t fromOffset, FileRef& to, uint64_t toOffset, uint64_t size)
{
    auto in = static_cast<off64_t>(fromOffset);
    auto out = static_cast<off64_t>(toOffset);
    uint64_t left = size;
    while (left) {
        ssize_t done = ::copy_file_range(from.fd(), &in, to.fd(), &out, std::min<uint64_t>(left, 1u << 30), 0);
        if (done > 0) {
            left -= static_cast<uint64_t>(done);
            continue;
        }
        if (done < 0 && errno == EINTR)
            continue;
        if (done == 0)
            fail(OX5_E_IO, "Cannot read " + from.name() + ": the file ends early");
        if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP)
            fail(OX5_E_IO, "Cannot copy data into " + to.name() + ": " + reason());
        break; // no in-kernel copy between these files: copy through memory
    }
    std::vector<uint8_t> buffer(std::min(left, kCopyChunk));
    while (left) {
        uint64_t piece = std::min<uint64_t>(left, buffer.size());
        from.read(static_cast<uint64_t>(in), buffer.data(), piece);
        to.write(static_cast<uint64_t>(out), buffer.data(), piece);
        in += static_cast<off64_t>(piece);
        out += static_cast<off64_t>(piece);
        left -= piece;
    }
}

FileRef& spillOf(OX5_Session& doc)
{
    if (doc.m_spill)
        return *doc.m_spill;
    std::string folder = tempFolder();
    // An anonymous file: nothing is left behind however the process ends.
    int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {
        std::string path = folder + "/.ox5spill.XXXXXX";
        fd = ::mkostemp(path.data(), O_CLOEXEC);
        if (fd >= 0)
            ::unlink(path.c_str());
    }
    if (fd < 0)
        fail(OX5_E_IO, "Cannot create a spill file in '" + folder + "': " + reason());
    doc.m_spill = std::make_shared<FileRef>(fd, true, "the spill file");
    return *doc.m_spill;
}

// A spill extent of item's document holding a copy of size bytes of from at offset.
uint64_t spillCopy(OX5_Session& doc, const FileRef& from, uint64_t offset, uint64_t size)
{
    FileRef& spill = spillOf(doc);
    uint64_t at = spill.allocate(size);
    try {
        copyRange(from, offset, spill, at, size);
    } catch (...) {
        spill.discard(at, size);
        throw;
    }
    return at;
}

} // namespace

// ---- BodyHash ----

BodyHash::BodyHash() : m_state(XXH3_createState())
{
    if (!m_state)
        throw std::bad_alloc();
    XXH3_64bits_reset(static_cast<XXH3_state_t*>(m_state));
}

BodyHash::~BodyHash()
{
    XXH3_freeState(static_cast<XXH3_state_t*>(m_state));
}

void BodyHash::add(const void* data, uint64_t size)
{
    XXH3_64bits_update(static_cast<XXH3_state_t*>(m_state), data, size);
}

uint64_t BodyHash::digest() const
{
    return XXH3_64bits_digest(static_cast<const XXH3_state_t*>(m_state));
}

// ---- FileRef ----

FileRef::FileRef(int fd, bool writable, std::string name) : m_fd(fd), m_writable(writable), m_name(std::move(name)) {}

FileRef::~FileRef()
{
    ::close(m_fd);
}

void FileRef::read(uint64_t offset, void* out, uint64_t length) const
{
    auto bytes = static_cast<uint8_t*>(out);
    while (length) {
        ssize_t done = ::pread(m_fd, bytes, std::min<uint64_t>(length, 1u << 30), static_cast<off_t>(offset));
        if (done < 0) {
            if (errno == EINTR)
                continue;
            fail(OX5_E_IO, "Cannot read " + m_name + ": " + reason());
        }
        if (done == 0)
            fail(OX5_E_IO, "Cannot read " + m_name + ": the file ends early");
        bytes += done;
        offset += static_cast<uint64_t>(done);
        length -= static_cast<uint64_t>(done);
    }
}

void FileRef::write(uint64_t offset, const void* data, uint64_t length)
{
    auto bytes = static_cast<const uint8_t*>(data);
    while (length) {
        ssize_t done = ::pwrite(m_fd, bytes, std::min<uint64_t>(length, 1u << 30), static_cast<off_t>(offset));
        if (done < 0) {
            if (errno == EINTR)
                continue;
            fail(OX5_E_IO, "Cannot write " + m_name + ": " + reason());
        }
        bytes += done;
        offset += static_cast<uint64_t>(done);
        length -= static_cast<uint64_t>(done);
    }
}

bool FileRef::bodyMatches(const std::function<void(uint64_t, const uint8_t*, uint64_t)>& visit) const
{
    BodyHash hash;
    std::vector<uint8_t> chunk(std::min(kLoadChunk, std::max<uint64_t>(m_bodyEnd, 1)));
    for (uint64_t at = 0; at < m_bodyEnd; at += chunk.size()) {
        uint64_t piece = std::min<uint64_t>(chunk.size(), m_bodyEnd - at);
        read(at, chunk.data(), piece);
        hash.add(chunk.data(), piece);
        if (visit)
            visit(at, chunk.data(), piece);
    }
    return hash.digest() == m_bodyHash;
}

uint64_t FileRef::allocate(uint64_t size)
{
    uint64_t at = (m_end + kPage - 1) / kPage * kPage;
    // Growing the file reads back as zeros without writing them.
    if (::ftruncate(m_fd, static_cast<off_t>(at + size)) != 0)
        fail(OX5_E_IO, "Cannot extend " + m_name + ": " + reason());
    m_end = at + size;
    return at;
}

void FileRef::discard(uint64_t offset, uint64_t size)
{
    if (size)
        ::fallocate(m_fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, static_cast<off_t>(offset),
                    static_cast<off_t>(size));
}

// ---- temporary folder ----

void setTempFolder(std::string folder)
{
    std::lock_guard lock(s_tempFolderMutex);
    s_tempFolder = std::move(folder);
}

std::string tempFolder()
{
    {
        std::lock_guard lock(s_tempFolderMutex);
        if (!s_tempFolder.empty())
            return s_tempFolder;
    }
    const char* tmp = std::getenv("TMPDIR");
    return tmp && *tmp ? tmp : "/tmp";
}

// ---- values in files ----

void readValueBytes(const OX5_Value& value, uint64_t offset, void* out, uint64_t length)
{
    if (!length)
        return;
    if (value.inFile())
        value.m_file->read(value.m_fileOffset + offset, out, length);
    else
        std::memcpy(out, value.data() + offset, length);
}

OX5_Value& storeCopy(OX5_Item& item, const OX5_Value& from)
{
    if (!from.inFile())
        return storeRaw(item, from.m_vid, from.data(), from.m_size);
    if (!from.m_file->writable())
        return storeExtent(item, from.m_vid, from.m_file, from.m_fileOffset, from.m_size);
    // A spill extent may be written later through either value: the copy gets its own bytes.
    uint64_t at = spillCopy(*item.m_doc, *from.m_file, from.m_fileOffset, from.m_size);
    return storeExtent(item, from.m_vid, item.m_doc->m_spill, at, from.m_size);
}

void allocSpillBlock(OX5_Item& item, uint64_t size)
{
    FileRef& spill = spillOf(*item.m_doc);
    uint64_t at = spill.allocate(size);
    setDataBlockFile(item, item.m_doc->m_spill, at, size);
}

void insertFile(OX5_Item& item, const char* path, uint64_t count)
{
    if (!path || !*path)
        fail(OX5_E_ARG, "insertData: no path given");
    std::string name = std::string("'").append(path).append("'");
    int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            fail(OX5_E_NOFILE, "File not found: " + name);
        fail(OX5_E_IO, "Cannot open " + name + ": " + reason());
    }
    FileRef file(fd, false, name);
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        fail(OX5_E_IO, "Cannot open " + name + ": " + reason());
    if (!S_ISREG(info.st_mode))
        fail(OX5_E_IO, "Cannot open " + name + ": not a regular file");
    auto size = static_cast<uint64_t>(info.st_size);
    if (count > size)
        fail(OX5_E_RANGE, "insertData: " + name + " holds " + std::to_string(size) + " bytes, not " +
                              std::to_string(count));
    if (count)
        size = count;
    if (size > kDataBlockLimit)
        fail(OX5_E_SIZE, "Data block of " + std::to_string(size) + " bytes is larger than 4 GiB - 1");
    if (size < kExtentThreshold) {
        uint8_t bytes[kExtentThreshold];
        file.read(0, bytes, size);
        setDataBlock(item, bytes, size);
        return;
    }
    uint64_t at = spillCopy(*item.m_doc, file, 0, size);
    setDataBlockFile(item, item.m_doc->m_spill, at, size);
}

void makeWritable(OX5_Value& value)
{
    if (!value.inFile() || value.m_file->writable())
        return;
    OX5_Session& doc = *value.m_item->m_doc;
    if (value.m_size >= kSpillThreshold) {
        uint64_t at = spillCopy(doc, *value.m_file, value.m_fileOffset, value.m_size);
        value.assignFile(doc.m_spill, at, value.m_size);
        return;
    }
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[value.m_size]);
    value.m_file->read(value.m_fileOffset, bytes.get(), value.m_size);
    value.adoptHeap(std::move(bytes));
}

void writeValueBytes(OX5_Value& value, uint64_t offset, const void* data, uint64_t length)
{
    makeWritable(value);
    if (value.inFile())
        value.m_file->write(value.m_fileOffset + offset, data, length);
    else
        std::memcpy(value.data() + offset, data, length);
    ++value.m_item->m_doc->m_dataGeneration;
}

bool sameBytes(const OX5_Value& a, const OX5_Value& b)
{
    if (a.m_size != b.m_size)
        return false;
    if (a.m_size == 0)
        return true;
    if (!a.inFile() && !b.inFile())
        return std::memcmp(a.data(), b.data(), a.m_size) == 0;
    if (a.m_file == b.m_file && a.m_fileOffset == b.m_fileOffset)
        return true;
    constexpr uint64_t kPiece = uint64_t(64) << 10;
    std::vector<uint8_t> left(kPiece), right(kPiece);
    for (uint64_t at = 0; at < a.m_size; at += kPiece) {
        uint64_t piece = std::min(kPiece, a.m_size - at);
        readValueBytes(a, at, left.data(), piece);
        readValueBytes(b, at, right.data(), piece);
        if (std::memcmp(left.data(), right.data(), piece) != 0)
            return false;
    }
    return true;
}

// ---- moving into memory ----

namespace {

struct Load {
    OX5_Value* value;
    std::unique_ptr<uint8_t[]> bytes;
    uint64_t start() const { return value->m_fileOffset; }
    uint64_t end() const { return value->m_fileOffset + value->m_size; }
};

// Reads a document file's body once from the start, hashing it and handing each extent its bytes on the way.
void loadVerified(const FileRef& file, std::vector<Load*>& loads)
{
    std::sort(loads.begin(), loads.end(), [](const Load* a, const Load* b) { return a->start() < b->start(); });
    size_t first = 0;
    bool matches = file.bodyMatches([&](uint64_t at, const uint8_t* chunk, uint64_t piece) {
        uint64_t end = at + piece;
        for (size_t k = first; k < loads.size() && loads[k]->start() < end; ++k) {
            uint64_t from = std::max(loads[k]->start(), at);
            uint64_t to = std::min(loads[k]->end(), end);
            if (from < to)
                std::memcpy(loads[k]->bytes.get() + (from - loads[k]->start()), chunk + (from - at), to - from);
        }
        while (first < loads.size() && loads[first]->end() <= end)
            ++first;
    });
    if (!matches)
        fail(OX5_E_CHECKSUM, "Document is damaged (checksum mismatch)");
    // Extents past the hashed body cannot occur in a file the reader accepted; read them plainly all the same.
    for (Load* load : loads)
        if (load->end() > file.m_bodyEnd)
            file.read(load->start(), load->bytes.get(), load->value->m_size);
}

} // namespace

void moveToRam(OX5_Session& doc)
{
    std::vector<Load> loads;
    doc.m_values.forEach([&](OX5_Value& value) {
        if (value.m_present && value.inFile())
            loads.push_back({&value, nullptr});
    });
    // Everything is read into new buffers first: a failure leaves every value where it was.
    std::map<const FileRef*, std::vector<Load*>> byFile;
    for (Load& load : loads) {
        load.bytes.reset(new uint8_t[load.value->m_size]);
        byFile[load.value->m_file.get()].push_back(&load);
    }
    for (auto& [file, fileLoads] : byFile) {
        if (file->m_hasChecksum) {
            loadVerified(*file, fileLoads);
            continue;
        }
        for (Load* load : fileLoads)
            file->read(load->start(), load->bytes.get(), load->value->m_size);
    }
    for (Load& load : loads)
        load.value->adoptHeap(std::move(load.bytes));
    doc.m_spill.reset();
}

// ---- streams ----

void StreamBuffer::read(const OX5_Session& doc, const OX5_Value& value, uint64_t offset, void* out, uint64_t length)
{
    if (!length)
        return;
    if (!value.inFile()) {
        std::memcpy(out, value.data() + offset, length);
        return;
    }
    const FileRef& file = *value.m_file;
    uint64_t at = value.m_fileOffset + offset;
    bool sequential = &file == m_file && at == m_next;
    m_next = at + length;
    if (&file == m_file && m_generation == doc.m_dataGeneration && at >= m_start &&
        at + length <= m_start + m_length) {
        std::memcpy(out, m_buffer.data() + (at - m_start), length);
        return;
    }
    if (length >= kDirectRead) {
        file.read(at, out, length); // large pieces: one copy, straight into the caller's buffer
        return;
    }
    // Sequential reads fill the whole buffer; a probe somewhere else reads its page only.
    uint64_t end = value.m_fileOffset + value.m_size;
    uint64_t fill = std::min(end - at, std::max(length, sequential ? kStreamReadAhead : kPage));
    if (m_buffer.size() < kStreamReadAhead)
        m_buffer.resize(kStreamReadAhead);
    m_file = nullptr; // a failed read leaves the buffer invalid
    file.read(at, m_buffer.data(), fill);
    m_file = &file;
    m_start = at;
    m_length = fill;
    m_generation = doc.m_dataGeneration;
    std::memcpy(out, m_buffer.data(), length);
}

} // namespace ox5
