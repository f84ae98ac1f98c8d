#include "platform/store/StoreFile.h"

#include "platform/store/StoreData.h"
#include "platform/store/StoreDocument.h"

#include <xxhash.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace ox5 {

namespace {

constexpr uint64_t kSignatureSize = sizeof(OX5_SIGNATURE);
constexpr char kTrailerMagic[4] = {'O', 'X', 'T', '1'};
constexpr uint32_t kLongLength = 0xFFFFFFFFu; // item length marker: a u64 length follows
constexpr size_t kWriteBuffer = size_t(1) << 20;
// A streamed open checks the body checksum at once up to this body size: reading it costs little.
constexpr uint64_t kVerifyAtOpen = uint64_t(4) << 20;

std::string quoted(const std::string& path)
{
    return "'" + path + "'";
}

std::string systemReason(int error)
{
    return std::strerror(error);
}

uint16_t le16(const uint8_t* b)
{
    return uint16_t(b[0] | b[1] << 8);
}

uint32_t le32(const uint8_t* b)
{
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

uint64_t le64(const uint8_t* b)
{
    return uint64_t(le32(b)) | uint64_t(le32(b + 4)) << 32;
}

void putLe(uint8_t* out, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out[i] = uint8_t(value >> (8 * i));
}

// ---- writer ----

uint64_t itemHeaderSize(uint64_t body)
{
    return body >= kLongLength ? 12 : 4;
}

// Bytes of one value in the serialised form (id, prefix, bytes); refuses values the form cannot carry.
uint64_t valueRecordSize(const OX5_Item& item, const OX5_Value& value, bool& sizeSeen)
{
    VidInfo info = vidInfo(value.m_vid);
    switch (info.storage) {
    case StorageClass::Fixed:
        if (value.m_vid == OX5_VID_DATA_SIZE)
            sizeSeen = true;
        return 2 + info.width;
    case StorageClass::ShortText:
        if (value.m_size > kShortTextLimit)
            fail(OX5_E_SIZE, vidText(value.m_vid) + " holds more than 255 bytes");
        return 3 + value.m_size;
    case StorageClass::LongText:
        if (value.m_size > kLongTextLimit)
            fail(OX5_E_SIZE, vidText(value.m_vid) + " holds more than 65535 bytes");
        return 4 + value.m_size;
    case StorageClass::DataBlock: {
        // Readers take the block's length from 1066 read before it in the same item.
        const OX5_Value* size = item.findValue(OX5_VID_DATA_SIZE);
        if (!sizeSeen || !size || size->m_size != 4 || le32(size->data()) != value.m_size)
            fail(OX5_E_SIZE, "The data block of an item does not follow its size value 1066");
        return 2 + value.m_size;
    }
    case StorageClass::Unknown:
        break;
    }
    fail(OX5_E_VID, "Unknown value id " + std::to_string(value.m_vid));
}

uint64_t ownSize(const OX5_Item& item)
{
    uint64_t size = 4 * uint64_t(item.m_typeList.size()) + 2;
    bool sizeSeen = false;
    for (const OX5_Value* value : item.m_values)
        size += valueRecordSize(item, *value, sizeSeen);
    return size;
}

struct Node {
    const OX5_Item* item;
    uint32_t parent; // index in the layout; the root's is its own
    uint64_t body;   // bytes after the item's length field, children included
};

// The attached tree in file order (pre-order, children by kind list), with the length of every item.
std::vector<Node> layout(const OX5_Session& doc)
{
    std::vector<Node> nodes;
    struct Pending {
        const OX5_Item* item;
        uint32_t parent;
        uint32_t depth;
    };
    std::vector<Pending> stack{{doc.m_root, 0, 0}};
    while (!stack.empty()) {
        Pending at = stack.back();
        stack.pop_back();
        if (at.depth > kMaxNesting)
            fail(OX5_E_LIMIT, "Items nest deeper than " + std::to_string(kMaxNesting) + " levels");
        auto index = static_cast<uint32_t>(nodes.size());
        nodes.push_back({at.item, at.parent, ownSize(*at.item)});
        for (auto group = at.item->m_typeList.rbegin(); group != at.item->m_typeList.rend(); ++group)
            for (auto child = (*group)->m_items.rbegin(); child != (*group)->m_items.rend(); ++child)
                stack.push_back({*child, index, at.depth + 1});
    }
    // Children follow their parent, so a backward pass has every child's length before its parent's.
    for (size_t i = nodes.size(); i-- > 1;)
        nodes[nodes[i].parent].body += itemHeaderSize(nodes[i].body) + nodes[i].body;
    return nodes;
}

uint64_t totalSize(const std::vector<Node>& nodes)
{
    return kSignatureSize + itemHeaderSize(nodes[0].body) + nodes[0].body + kTrailerSize;
}

// Destination of a save: a memory block, or a file written through a 1 MiB buffer and hashed as it goes.
class Sink {
public:
    explicit Sink(uint8_t* memory) : m_memory(memory) {}
    Sink(int fd, std::string path)
        : m_fd(fd), m_path(std::move(path)), m_buffer(kWriteBuffer), m_hash(std::make_unique<BodyHash>())
    {
    }
    Sink(const Sink&) = delete;
    Sink& operator=(const Sink&) = delete;

    void put(const void* data, uint64_t size)
    {
        auto bytes = static_cast<const uint8_t*>(data);
        if (m_memory) {
            if (size)
                std::memcpy(m_memory + m_written, bytes, size);
        } else if (m_used + size <= m_buffer.size()) {
            std::memcpy(m_buffer.data() + m_used, bytes, size);
            m_used += size;
        } else {
            flush();
            if (size >= m_buffer.size()) {
                drain(bytes, size);
            } else {
                std::memcpy(m_buffer.data(), bytes, size);
                m_used = size;
            }
        }
        m_written += size;
    }
    // Copies size bytes of a file at offset, read straight into the destination or the write buffer.
    void putFile(const FileRef& file, uint64_t offset, uint64_t size)
    {
        if (m_memory) {
            file.read(offset, m_memory + m_written, size);
            m_written += size;
            return;
        }
        while (size) {
            if (m_used == m_buffer.size())
                flush();
            uint64_t piece = std::min<uint64_t>(size, m_buffer.size() - m_used);
            file.read(offset, m_buffer.data() + m_used, piece);
            m_used += piece;
            m_written += piece;
            offset += piece;
            size -= piece;
        }
    }
    void putLe(uint64_t value, int bytes)
    {
        uint8_t out[8];
        ox5::putLe(out, value, bytes);
        put(out, bytes);
    }
    // Hash of everything written so far.
    uint64_t hash()
    {
        if (m_memory)
            return XXH3_64bits(m_memory, m_written);
        flush();
        return m_hash->digest();
    }
    void flush()
    {
        if (m_memory || !m_used)
            return;
        drain(m_buffer.data(), m_used);
        m_used = 0;
    }
    uint64_t written() const { return m_written; }

private:
    void drain(const uint8_t* bytes, uint64_t size)
    {
        m_hash->add(bytes, size);
        while (size) {
            ssize_t done = ::write(m_fd, bytes, std::min<uint64_t>(size, uint64_t(1) << 30));
            if (done < 0) {
                if (errno == EINTR)
                    continue;
                fail(OX5_E_IO, "Cannot write " + quoted(m_path) + ": " + systemReason(errno));
            }
            bytes += done;
            size -= static_cast<uint64_t>(done);
        }
    }

    uint8_t* m_memory = nullptr;
    int m_fd = -1;
    std::string m_path;
    std::vector<uint8_t> m_buffer;
    size_t m_used = 0;
    uint64_t m_written = 0;
    std::unique_ptr<BodyHash> m_hash; // file saves only: memory saves hash the block at the end
};

void writeItem(Sink& sink, const Node& node)
{
    if (node.body >= kLongLength) {
        sink.putLe(kLongLength, 4);
        sink.putLe(node.body, 8);
    } else {
        sink.putLe(node.body, 4);
    }
    const OX5_Item& item = *node.item;
    for (const OX5_Group* group : item.m_typeList) {
        sink.putLe(group->m_tid, 2);
        sink.putLe(group->m_items.size(), 2);
    }
    for (const OX5_Value* value : item.m_values) {
        sink.putLe(value->m_vid, 2);
        VidInfo info = vidInfo(value->m_vid);
        if (info.storage == StorageClass::Fixed) {
            // Fixed values always hold their width; pad defensively so the record keeps its size.
            uint8_t bytes[8] = {};
            std::memcpy(bytes, value->data(), std::min<uint64_t>(value->m_size, info.width));
            sink.put(bytes, info.width);
            continue;
        }
        if (info.storage == StorageClass::ShortText)
            sink.putLe(value->m_size, 1);
        else if (info.storage == StorageClass::LongText)
            sink.putLe(value->m_size, 2);
        if (value->inFile())
            sink.putFile(*value->m_file, value->m_fileOffset, value->m_size);
        else
            sink.put(value->data(), value->m_size);
    }
    sink.putLe(0, 2);
}

void writeDocument(Sink& sink, const std::vector<Node>& nodes, bool protect)
{
    sink.put(OX5_SIGNATURE, kSignatureSize);
    for (const Node& node : nodes)
        writeItem(sink, node);
    uint64_t end = sink.written();
    uint8_t trailer[kTrailerSize];
    std::memcpy(trailer, kTrailerMagic, 4);
    putLe(trailer + 4, protect ? kTrailerProtected : 0, 4);
    putLe(trailer + 8, end, 8);
    putLe(trailer + 16, sink.hash(), 8);
    putLe(trailer + 24, XXH3_64bits(trailer, 24), 8);
    sink.put(trailer, kTrailerSize);
    sink.flush();
}

// Closes the descriptor and removes the temporary file unless the save went through.
struct TempFile {
    int fd = -1;
    std::string path;
    bool committed = false;
    ~TempFile()
    {
        if (fd >= 0)
            ::close(fd);
        if (!committed && !path.empty())
            ::unlink(path.c_str());
    }
};

int openTemp(const std::string& folder, const std::string& name, std::string& pathOut)
{
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device device;
    std::mt19937_64 random((uint64_t(device()) << 32) ^ device());
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string suffix(6, 'x');
        for (char& c : suffix)
            c = kLetters[random() % (sizeof(kLetters) - 1)];
        std::string path = folder + "/." + name + ".ox5tmp." + suffix;
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            pathOut = path;
            return fd;
        }
        if (errno != EEXIST)
            fail(OX5_E_IO, "Cannot create a temporary file in " + quoted(folder) + ": " + systemReason(errno));
    }
    fail(OX5_E_IO, "Cannot create a temporary file in " + quoted(folder));
}

// ---- reader ----

// Parses a document from memory, or from a file opened streamed: then the structure is read through a small window
// and data blocks from kExtentThreshold on stay in the file as extents.
class Reader {
public:
    Reader(OX5_Session& doc, const uint8_t* data, uint64_t size)
        : m_doc(doc), m_data(data), m_size(size), m_vidStamp(14000, 0), m_tidStamp(1000, 0)
    {
    }
    Reader(OX5_Session& doc, std::shared_ptr<FileRef> file, uint64_t size)
        : m_doc(doc), m_file(std::move(file)), m_size(size), m_vidStamp(14000, 0), m_tidStamp(1000, 0)
    {
    }

    void run()
    {
        if (m_size < kSignatureSize || std::memcmp(bytesAt(0, kSignatureSize), OX5_SIGNATURE, kSignatureSize) != 0)
            fail(OX5_E_FORMAT, "Not a data-store document");
        bool protect = checkTrailer();

        // Build the new tree under a detached stand-in root; swap it in only when everything was read.
        OX5_Item* top = newItem(m_doc, 0);
        top->m_state = ItemState::Detached;
        m_doc.structureChanged(); // values stored while reading must not be indexed
        try {
            readTree(top);
            // A streamed open leaves the body checksum to the load of the data that stayed in the file. When nothing
            // stayed there, or the body is small, check it now: otherwise damage would go unnoticed.
            if (m_file && m_file->m_hasChecksum && (m_extents == 0 || m_file->m_bodyEnd <= kVerifyAtOpen) &&
                !m_file->bodyMatches())
                fail(OX5_E_CHECKSUM, "Document is damaged (checksum mismatch)");
        } catch (...) {
            try {
                deleteForGood(*top);
            } catch (...) {
            }
            throw;
        }
        OX5_Item* old = m_doc.m_root;
        top->m_state = ItemState::Attached;
        m_doc.m_root = top;
        m_doc.m_fileType = protect ? OX5_FILETYPE_PROTECTED : OX5_FILETYPE_PLAIN;
        m_doc.structureChanged();
        // The old tree stays addressable as deleted items: handles held elsewhere never dangle.
        old->m_state = ItemState::Detached;
        deleteForGood(*old);
    }

private:
    [[noreturn]] void corrupt(uint64_t at, const std::string& what, int32_t code = OX5_E_FORMAT)
    {
        fail(code, "Document is corrupt at offset " + std::to_string(at) + ": " + what);
    }

    void need(uint64_t bytes, uint64_t end, const char* what)
    {
        if (bytes > end - m_pos)
            corrupt(m_pos, what);
    }

    // Locates the root item's end from its length alone and verifies a trailer there; true when protected.
    bool checkTrailer()
    {
        m_pos = kSignatureSize;
        uint64_t end = rootEnd();
        uint64_t left = m_size - end;
        if (left < 4 || std::memcmp(bytesAt(end, 4), kTrailerMagic, 4) != 0)
            return false; // a bare document, or foreign bytes after it: ignored
        if (left < kTrailerSize)
            fail(OX5_E_CHECKSUM, "Document is damaged (checksum trailer cut short)");
        const uint8_t* trailer = bytesAt(end, kTrailerSize);
        if (le64(trailer + 24) != XXH3_64bits(trailer, 24) || le64(trailer + 8) != end)
            fail(OX5_E_CHECKSUM, "Document is damaged (checksum mismatch)");
        bool protect = (le32(trailer + 4) & kTrailerProtected) != 0;
        if (m_file) {
            // Hashing the body would read all of it: a streamed open checks it when the data is loaded.
            m_file->m_hasChecksum = true;
            m_file->m_bodyEnd = end;
            m_file->m_bodyHash = le64(trailer + 16);
        } else if (le64(trailer + 16) != XXH3_64bits(m_data, end)) {
            fail(OX5_E_CHECKSUM, "Document is damaged (checksum mismatch)");
        }
        return protect;
    }

    uint64_t rootEnd()
    {
        uint64_t length = itemLength(m_size);
        return m_pos + length;
    }

    // Reads an item's length field at m_pos; the item must end within limit.
    uint64_t itemLength(uint64_t limit)
    {
        uint64_t at = m_pos;
        need(4, limit, "item length cut short");
        uint64_t length = le32(bytesAt(m_pos, 4));
        m_pos += 4;
        if (length == kLongLength) {
            need(8, limit, "item length cut short");
            length = le64(bytesAt(m_pos, 8));
            m_pos += 8;
        }
        if (length > limit - m_pos)
            corrupt(at, "item length " + std::to_string(length) + " runs past its container (" +
                            std::to_string(limit - m_pos) + " bytes left)");
        return length;
    }

    struct Frame {
        OX5_Item* item;
        uint64_t end;
        std::vector<std::pair<uint16_t, uint16_t>> kinds;
        size_t kind = 0;
        uint32_t done = 0;
        OX5_Group* group = nullptr;
    };

    void readTree(OX5_Item* top)
    {
        m_pos = kSignatureSize;
        std::vector<Frame> frames;
        frames.push_back(readItem(top, m_size));
        while (!frames.empty()) {
            Frame& frame = frames.back();
            while (frame.kind < frame.kinds.size() && frame.done == frame.kinds[frame.kind].second) {
                ++frame.kind;
                frame.done = 0;
                frame.group = nullptr;
            }
            if (frame.kind == frame.kinds.size()) {
                if (m_pos != frame.end)
                    corrupt(m_pos, "child count does not match: " + std::to_string(frame.end - m_pos) +
                                       " bytes left after the last child the kind list counts");
                frames.pop_back();
                continue;
            }
            auto [tid, count] = frame.kinds[frame.kind];
            if (m_pos >= frame.end)
                corrupt(m_pos, "child count does not match: the item ends after " + std::to_string(frame.done) +
                                   " of " + std::to_string(count) + " children of type id " + std::to_string(tid));
            if (frames.size() > kMaxNesting)
                corrupt(m_pos, "items nest deeper than " + std::to_string(kMaxNesting) + " levels", OX5_E_LIMIT);
            if (!frame.group)
                frame.group = &groupFor(*frame.item, tid);
            OX5_Item* child = newItem(m_doc, tid);
            linkItem(*child, *frame.group, static_cast<uint32_t>(frame.group->m_items.size()));
            ++frame.done;
            uint64_t limit = frame.end;
            frames.push_back(readItem(child, limit)); // frame is not used after this
        }
    }

    Frame readItem(OX5_Item* item, uint64_t limit)
    {
        uint64_t length = itemLength(limit);
        Frame frame{item, m_pos + length, {}};
        ++m_serial;
        bool valuesStarted = false;
        uint64_t children = 0;
        for (;;) {
            need(2, frame.end, "item ends before its end marker");
            uint64_t at = m_pos;
            uint16_t id = le16(bytesAt(m_pos, 2));
            m_pos += 2;
            if (id == 0)
                break;
            if (id < 1000) {
                if (valuesStarted)
                    corrupt(at, "type id " + std::to_string(id) + " after the values");
                need(2, frame.end, "kind list cut short");
                uint16_t count = le16(bytesAt(m_pos, 2));
                m_pos += 2;
                if (count == 0)
                    corrupt(at, "type id " + std::to_string(id) + " with a count of 0");
                if (m_tidStamp[id] == m_serial)
                    corrupt(at, "type id " + std::to_string(id) + " listed twice");
                m_tidStamp[id] = m_serial;
                frame.kinds.emplace_back(id, count);
                children += count;
                continue;
            }
            valuesStarted = true;
            VidInfo info = vidInfo(id);
            if (info.storage == StorageClass::Unknown)
                corrupt(at, "unknown value id " + std::to_string(id), OX5_E_VID);
            if (m_vidStamp[id] == m_serial)
                corrupt(at, "value id " + std::to_string(id) + " appears twice");
            m_vidStamp[id] = m_serial;
            uint64_t size = 0;
            switch (info.storage) {
            case StorageClass::Fixed:
                size = info.width;
                break;
            case StorageClass::ShortText:
                need(1, frame.end, "text length cut short");
                size = *bytesAt(m_pos, 1);
                m_pos += 1;
                break;
            case StorageClass::LongText:
                need(2, frame.end, "text length cut short");
                size = le16(bytesAt(m_pos, 2));
                m_pos += 2;
                break;
            case StorageClass::DataBlock: {
                const OX5_Value* sizeValue = item->findValue(OX5_VID_DATA_SIZE);
                if (!sizeValue)
                    corrupt(at, "data block 1063 before its size 1066");
                size = le32(sizeValue->data());
                break;
            }
            case StorageClass::Unknown:
                break;
            }
            if (size > frame.end - m_pos)
                corrupt(at, vidText(id) + " of " + std::to_string(size) + " bytes runs past the item's end (" +
                                std::to_string(frame.end - m_pos) + " bytes left)");
            if (m_file && info.storage == StorageClass::DataBlock && size >= kExtentThreshold) {
                storeExtent(*item, id, m_file, m_pos, size);
                ++m_extents;
            } else {
                storeRaw(*item, id, bytesAt(m_pos, size), size);
            }
            m_pos += size;
        }
        // Every child takes at least 6 bytes (length and end marker): refuse counts the bytes cannot hold.
        if (children > (frame.end - m_pos) / 6)
            corrupt(m_pos, std::to_string(children) + " children cannot fit in the " +
                               std::to_string(frame.end - m_pos) + " bytes left of the item");
        return frame;
    }

    // Bytes [pos, pos + n) of the input, which the caller has checked lie inside it.
    const uint8_t* bytesAt(uint64_t pos, uint64_t n)
    {
        if (!m_file)
            return m_data + pos;
        if (pos >= m_windowStart && pos + n <= m_windowStart + m_windowLength)
            return m_window.data() + (pos - m_windowStart);
        // The window grows while the structure is read straight on and shrinks after a data block left in the file:
        // the bytes after it are mostly the next item's header and then its data block.
        constexpr uint64_t kSmallWindow = 4096;
        constexpr uint64_t kLargeWindow = uint64_t(1) << 20;
        bool continues = m_windowLength && pos >= m_windowStart && pos <= m_windowStart + m_windowLength;
        m_fill = continues ? std::min(m_fill * 2, kLargeWindow) : kSmallWindow;
        uint64_t fill = std::min(std::max(n, m_fill), m_size - pos);
        if (m_window.size() < fill)
            m_window.resize(fill);
        m_windowLength = 0;
        m_file->read(pos, m_window.data(), fill);
        m_windowStart = pos;
        m_windowLength = fill;
        return m_window.data();
    }

    OX5_Session& m_doc;
    const uint8_t* m_data = nullptr;
    std::shared_ptr<FileRef> m_file;
    std::vector<uint8_t> m_window;
    uint64_t m_windowStart = 0;
    uint64_t m_windowLength = 0;
    uint64_t m_fill = 0;
    uint64_t m_extents = 0; // data blocks left in the file
    uint64_t m_size;
    uint64_t m_pos = 0;
    uint32_t m_serial = 0;            // number of the item being read
    std::vector<uint32_t> m_vidStamp; // item number that last stored each VID: duplicates in O(1)
    std::vector<uint32_t> m_tidStamp; // item number that last listed each TID
};

// Reads all of a file from offset 0 with pread, leaving the descriptor and its offset alone. With allowStreams a pipe
// or socket is read with read() to its end instead (the data arrives in order, so the buffer grows only with it).
std::vector<uint8_t> readWhole(int fd, const std::string& what, bool allowStreams)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        fail(OX5_E_IO, "Cannot open " + what + ": " + systemReason(errno));
    bool stream = S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode);
    if (!S_ISREG(info.st_mode) && !(allowStreams && stream))
        fail(OX5_E_IO, "Cannot open " + what + ": not a regular file");
    std::vector<uint8_t> bytes;
    if (stream) {
        constexpr size_t kChunk = size_t(1) << 16;
        for (;;) {
            size_t used = bytes.size();
            bytes.resize(used + kChunk);
            ssize_t done = ::read(fd, bytes.data() + used, kChunk);
            if (done < 0) {
                bytes.resize(used);
                if (errno == EINTR)
                    continue;
                fail(OX5_E_IO, "Cannot read " + what + ": " + systemReason(errno));
            }
            bytes.resize(used + static_cast<size_t>(done));
            if (done == 0)
                return bytes;
        }
    }
    bytes.resize(static_cast<size_t>(info.st_size));
    uint64_t got = 0;
    while (got < bytes.size()) {
        ssize_t done = ::pread(fd, bytes.data() + got, bytes.size() - got, static_cast<off_t>(got));
        if (done < 0) {
            if (errno == EINTR)
                continue;
            fail(OX5_E_IO, "Cannot read " + what + ": " + systemReason(errno));
        }
        if (done == 0)
            break; // the file shrank while being read: parse what is there
        got += static_cast<uint64_t>(done);
    }
    bytes.resize(got);
    return bytes;
}

} // namespace

bool protectRequested(const OX5_Options* options)
{
    if (!options || !options->items)
        return false;
    for (uint32_t i = 0; i < options->count; ++i)
        if (options->items[i].kind == OX5_OPTION_PROTECT)
            return options->items[i].value != 0;
    return false;
}

uint64_t serialisedSize(OX5_Session& doc)
{
    return totalSize(layout(doc));
}

void saveToMemory(OX5_Session& doc, void* buffer, uint64_t capacity, bool protect)
{
    std::vector<Node> nodes = layout(doc);
    uint64_t size = totalSize(nodes);
    if (!buffer)
        fail(OX5_E_ARG, "save: no memory block given");
    if (capacity < size)
        fail(OX5_E_SIZE, "The memory block of " + std::to_string(capacity) + " bytes is too small for the " +
                             std::to_string(size) + " bytes of the document");
    Sink sink(static_cast<uint8_t*>(buffer));
    writeDocument(sink, nodes, protect);
}

void saveToPath(OX5_Session& doc, const char* path, bool protect)
{
    if (!path || !*path)
        fail(OX5_E_ARG, "save: no path given");
    std::string target = path;
    struct stat existing {};
    bool exists = ::stat(path, &existing) == 0;
    if (!exists && errno != ENOENT)
        fail(OX5_E_IO, "Cannot save " + quoted(target) + ": " + systemReason(errno));
    if (exists) {
        // Replace what a symbolic link points at, not the link.
        if (char* resolved = ::realpath(path, nullptr)) {
            target = resolved;
            std::free(resolved);
        }
        if (S_ISDIR(existing.st_mode))
            fail(OX5_E_IO, "Cannot save " + quoted(target) + ": it is a folder");
        if (!S_ISREG(existing.st_mode))
            fail(OX5_E_IO, "Cannot save " + quoted(target) + ": not a regular file");
        // The permission bits decide even for a privileged user: rename would silently replace the file.
        if ((existing.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(target.c_str(), W_OK) != 0)
            fail(OX5_E_IO, quoted(target) + " is read-only");
    }
    size_t slash = target.rfind('/');
    std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
    std::string name = slash == std::string::npos ? target : target.substr(slash + 1);

    std::vector<Node> nodes = layout(doc); // refusals come before any file is touched
    TempFile temp;
    temp.fd = openTemp(folder == "/" ? "" : folder, name, temp.path);
    if (exists)
        ::fchmod(temp.fd, existing.st_mode & 07777);
    {
        Sink sink(temp.fd, target);
        writeDocument(sink, nodes, protect);
    }
    if (::fsync(temp.fd) != 0)
        fail(OX5_E_IO, "Cannot write " + quoted(target) + ": " + systemReason(errno));
    int fd = temp.fd;
    temp.fd = -1;
    if (::close(fd) != 0)
        fail(OX5_E_IO, "Cannot write " + quoted(target) + ": " + systemReason(errno));
    if (::rename(temp.path.c_str(), target.c_str()) != 0)
        fail(OX5_E_IO, "Cannot replace " + quoted(target) + ": " + systemReason(errno));
    temp.committed = true;
    // Make the rename itself durable; the file is in place either way, so a failure here is not reported.
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

void openFromMemory(OX5_Session& doc, const void* bytes, uint64_t size)
{
    if (!bytes && size)
        fail(OX5_E_ARG, "open: no memory block given");
    Reader(doc, static_cast<const uint8_t*>(bytes), bytes ? size : 0).run();
}

namespace {

// Opens the file behind fd in place: its structure is read now, large data blocks when they are asked for. The
// document keeps fd open for as long as values live in the file.
void openStreamed(OX5_Session& doc, int fd, const std::string& what)
{
    auto file = std::make_shared<FileRef>(fd, false, what);
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        fail(OX5_E_IO, "Cannot open " + what + ": " + systemReason(errno));
    if (!S_ISREG(info.st_mode))
        fail(OX5_E_IO, "Cannot open " + what + ": not a regular file");
    Reader(doc, std::move(file), static_cast<uint64_t>(info.st_size)).run();
}

bool isRegular(int fd)
{
    struct stat info {};
    return ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace

void openFromPath(OX5_Session& doc, const char* path, bool streamed)
{
    if (!path || !*path)
        fail(OX5_E_ARG, "open: no path given");
    int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            fail(OX5_E_NOFILE, "File not found: " + quoted(path));
        fail(OX5_E_IO, "Cannot open " + quoted(path) + ": " + systemReason(errno));
    }
    if (streamed)
        return openStreamed(doc, fd, quoted(path));
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    std::vector<uint8_t> bytes = readWhole(fd, quoted(path), false);
    Reader(doc, bytes.data(), bytes.size()).run();
}

void openFromDescriptor(OX5_Session& doc, int64_t fd, bool streamed)
{
    if (fd < 0 || fd > std::numeric_limits<int>::max())
        fail(OX5_E_ARG, "open: bad file descriptor " + std::to_string(fd));
    std::string what = "file descriptor " + std::to_string(fd);
    // Only a regular file can be read in place; a pipe is read whole either way.
    if (streamed && isRegular(static_cast<int>(fd))) {
        int own = ::fcntl(static_cast<int>(fd), F_DUPFD_CLOEXEC, 0);
        if (own < 0)
            fail(OX5_E_IO, "Cannot open " + what + ": " + systemReason(errno));
        return openStreamed(doc, own, what);
    }
    std::vector<uint8_t> bytes = readWhole(static_cast<int>(fd), what, true);
    Reader(doc, bytes.data(), bytes.size()).run();
}

} // namespace ox5
