// The properties every input of the data-store reader must keep: the input opens as a document from memory, from a
// file descriptor and as a streamed document, or each refuses it with an error code and a text; what opened walks
// with every read call, every way of opening agrees, and saving and reopening gives the same bytes.
#include "platform/store/tests/support/StoreOpenChecks.h"

#include "platform/store/Ox5.h"
#include "platform/store/tests/support/StoreDoc.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace ox5test {
namespace {

using Bytes = std::vector<uint8_t>;
using ox5test::Doc;

// A broken property: unwinds to checkStoreInput, which answers its text.
struct Violation {
    std::string text;
};

void check(bool condition, const char* what, OX5_Session* session = nullptr)
{
    if (condition)
        return;
    std::string text = what;
    if (session)
        text += " (last error " + std::to_string(OX5_lastError(session)) + ": " + OX5_lastErrorString(session) + ")";
    throw Violation{std::move(text)};
}

// A failed open answers an error code, keeps it as the document's last error and leaves a text saying why.
void checkFailure(OX5_Session* session, int32_t result)
{
    check(result != OX5_OK, "open failed without an error code");
    check(OX5_lastError(session) == result, "the last error differs from the result of open", session);
    const char* text = OX5_lastErrorString(session);
    check(text != nullptr && *text != 0, "a failed open left no error text", session);
}

int32_t openMemory(OX5_Session* session, const uint8_t* data, size_t size)
{
    OX5_Source source{OX5_SOURCE_MEMORY, 0, size, data, 0, nullptr};
    return OX5_open(session, &source);
}

// Serialises the document into a block of exactly saveSize bytes (an overrun is the sanitizer's to catch), checks
// the refusal of one byte less and that a larger block is written no further.
Bytes save(OX5_Session* session, bool protect)
{
    OX5_Option option{OX5_OPTION_PROTECT, 0, nullptr, protect ? 1u : 0u};
    OX5_Options options{1, 0, &option};
    uint64_t size = OX5_saveSize(session, nullptr);
    check(size >= 19 + 6 + 32, "saveSize of an opened document is below signature, bare root and trailer", session);
    Bytes image(size);
    OX5_Source target{OX5_SOURCE_MEMORY, 0, size, image.data(), 0, &options};
    check(OX5_save(session, &target) == OX5_OK, "save to a block of saveSize bytes failed", session);
    check(std::memcmp(image.data(), OX5_SIGNATURE, sizeof(OX5_SIGNATURE)) == 0,
          "save did not begin with the signature");
    check(std::memcmp(image.data() + size - 32, "OXT1", 4) == 0, "save did not end with the trailer");

    constexpr size_t kGuard = 16;
    Bytes larger(size + kGuard, 0xA5);
    target.data = larger.data();
    target.size = larger.size();
    check(OX5_save(session, &target) == OX5_OK, "save to a larger block failed", session);
    check(std::equal(image.begin(), image.end(), larger.begin()), "two saves of one document differ");
    check(std::all_of(larger.begin() + static_cast<std::ptrdiff_t>(size), larger.end(),
                      [](uint8_t b) { return b == 0xA5; }),
          "save wrote past saveSize bytes");

    target.data = larger.data();
    target.size = size - 1;
    check(OX5_save(session, &target) == OX5_E_SIZE, "save to a block one byte short did not fail with OX5_E_SIZE",
          session);
    return image;
}

// Exercises the text reads of one value: sizing call, full read and a read cut short.
void readTexts(OX5_Item* item, uint16_t vid)
{
    int32_t needed = OX5_getUtf8(item, vid, nullptr, 0);
    if (needed > 0) {
        std::vector<char> text(static_cast<size_t>(needed) + 1, 'x');
        check(OX5_getUtf8(item, vid, text.data(), needed) == needed, "getUtf8 answered another length");
        check(text[static_cast<size_t>(needed) - 1] == 0, "getUtf8 did not end the text with NUL");
        char cut[4] = {'x', 'x', 'x', 'x'};
        OX5_getUtf8(item, vid, cut, sizeof cut);
        check(std::memchr(cut, 0, sizeof cut) != nullptr, "getUtf8 cut short wrote no NUL");
    }
    int32_t units = OX5_getUtf16(item, vid, nullptr, 0);
    if (units > 0) {
        std::vector<char16_t> text(static_cast<size_t>(units) + 1, u'x');
        check(OX5_getUtf16(item, vid, text.data(), units) == units, "getUtf16 answered another length");
        check(text[static_cast<size_t>(units) - 1] == 0, "getUtf16 did not end the text with NUL");
        char16_t cut[3] = {u'x', u'x', u'x'};
        OX5_getUtf16(item, vid, cut, 3);
        check(cut[0] == 0 || cut[1] == 0 || cut[2] == 0, "getUtf16 cut short wrote no NUL");
    }
}

// Walks the attached tree in document order with the read calls. strict: every read must succeed and agree (an
// in-memory document); otherwise the calls are only exercised, except readValue, which must succeed everywhere.
// Answers the data blocks (value 1063) in document order.
std::vector<Bytes> walk(OX5_Session* session, bool strict)
{
    std::vector<Bytes> blocks;
    OX5_Item* root = OX5_getRoot(session);
    check(root != nullptr, "an opened document has no root", session);
    std::vector<OX5_Item*> stack{root};
    std::vector<uint16_t> ids;
    std::vector<OX5_Item*> children;
    Bytes bytes;
    Bytes read;
    while (!stack.empty()) {
        OX5_Item* item = stack.back();
        stack.pop_back();

        int32_t valueCount = OX5_getValueList(item, nullptr, 0);
        check(valueCount >= 0, "getValueList answered a negative count");
        ids.assign(static_cast<size_t>(valueCount), 0);
        check(OX5_getValueList(item, ids.data(), valueCount) == valueCount, "getValueList changed its count");
        for (int32_t n = 0; n < valueCount; ++n) {
            uint16_t vid = ids[static_cast<size_t>(n)];
            check(OX5_getValueListItem(item, n) == vid, "getValueListItem disagrees with getValueList");
            uint64_t size = OX5_getValueSize(item, vid);
            check(size <= UINT32_MAX, "a value is larger than any input");
            bytes.assign(size, 0);
            uint64_t got = OX5_getValue(item, vid, bytes.data(), size);
            if (strict) {
                check(got == size, "getValue answered another size than getValueSize", session);
                check(size == 0 || OX5_getValuePtr(item, vid) != nullptr, "getValuePtr answered no bytes", session);
            } else {
                OX5_getValuePtr(item, vid);
            }
            readTexts(item, vid);

            OX5_Value* handle = OX5_valueHandle(item, vid);
            check(handle != nullptr, "valueHandle answered nothing for a listed value", session);
            read.assign(size, 0);
            check(OX5_readValue(session, handle, 0, read.data(), static_cast<uint32_t>(size)) == OX5_OK,
                  "readValue of a whole value failed", session);
            if (strict)
                check(read == bytes, "readValue and getValue answer different bytes");
            uint8_t past[2];
            check(OX5_readValue(session, handle, size, past, sizeof past) == OX5_E_RANGE,
                  "readValue past the end did not fail with OX5_E_RANGE", session);
            if (vid == OX5_VID_DATA)
                blocks.push_back(read);
        }

        int32_t typeCount = OX5_getTypeList(item, nullptr, 0);
        check(typeCount >= 0, "getTypeList answered a negative count");
        ids.assign(static_cast<size_t>(typeCount), 0);
        check(OX5_getTypeList(item, ids.data(), typeCount) == typeCount, "getTypeList changed its count");
        children.clear();
        for (int32_t n = 0; n < typeCount; ++n) {
            uint16_t tid = ids[static_cast<size_t>(n)];
            check(OX5_getTypeListItem(item, n) == tid, "getTypeListItem disagrees with getTypeList");
            int32_t count = OX5_getItemCount(item, tid);
            check(count > 0, "a listed type has no items", session);
            OX5_Group* group = OX5_getGroup(item, tid);
            check(group != nullptr && OX5_groupItemCount(group) == count && OX5_groupTid(group) == tid,
                  "the group of a listed type disagrees with the item", session);
            for (int32_t i = 0; i < count; ++i) {
                OX5_Item* child = OX5_getItem(item, tid, i);
                check(child != nullptr, "getItem answered nothing inside the count", session);
                check(OX5_groupItem(group, i) == child, "groupItem disagrees with getItem");
                int32_t index = -1;
                check(OX5_getTid(child, &index) == tid && index == i, "a child reports another type or index");
                check(OX5_getParent(child) == item, "a child reports another parent");
                children.push_back(child);
            }
            check(OX5_getItem(item, tid, count) == nullptr, "getItem answered an item past the count");
        }
        // References of the item: resolving one searches the document for its key.
        int32_t records = std::min(OX5_getItemCount(item, OX5_TID_REFERENCE), 4);
        for (int32_t i = 0; i < records; ++i) {
            uint16_t slot = 0;
            OX5_getValue(OX5_getItem(item, OX5_TID_REFERENCE, i), OX5_VID_REF_SLOT, &slot, sizeof slot);
            OX5_getReferenceVid(item, slot);
            if (OX5_Item* target = OX5_getReference(item, slot))
                check(OX5_getItemSession(target) == session, "a reference resolved into another document");
        }
        // Reversed onto the stack, so items come off it in document order.
        stack.insert(stack.end(), children.rbegin(), children.rend());
    }
    return blocks;
}

// The bytes written to an anonymous in-memory file, rewound; -1 when the system refuses one.
int memoryFile(const uint8_t* data, size_t size)
{
    int fd = static_cast<int>(memfd_create("fuzz_store_open", MFD_CLOEXEC));
    if (fd < 0)
        return -1;
    size_t done = 0;
    while (done < size) {
        ssize_t written = ::write(fd, data + done, size - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            ::close(fd);
            return -1;
        }
        done += static_cast<size_t>(written);
    }
    ::lseek(fd, 0, SEEK_SET);
    return fd;
}

// Opens the bytes through a descriptor, plain or streamed; answers the result of open.
int32_t openDescriptor(OX5_Session* session, const uint8_t* data, size_t size, bool streamed)
{
    int fd = memoryFile(data, size);
    if (fd < 0)
        return -1;
    OX5_Source source{OX5_SOURCE_FD | (streamed ? uint32_t(OX5_SOURCE_STREAMED) : 0u), 0, 0, nullptr, fd, nullptr};
    int32_t result = OX5_open(session, &source);
    // The library keeps a duplicate of the descriptor it needs: later reads must not depend on ours.
    ::close(fd);
    return result;
}

// A document opened from a descriptor (plain or streamed) answers every data block with the bytes the in-memory
// open holds, through readValue (walk) and piecewise through a stream.
void checkBlocks(OX5_Session* session, const std::vector<Bytes>& expected)
{
    std::vector<Bytes> blocks = walk(session, false);
    check(blocks == expected, "a document opened from a descriptor reads other data blocks than from memory", session);

    OX5_Stream* stream = OX5_createStream(session);
    check(stream != nullptr, "createStream failed", session);
    OX5_Item* root = OX5_getRoot(session);
    std::vector<OX5_Item*> stack{root};
    size_t next = 0;
    Bytes piece;
    while (!stack.empty()) {
        OX5_Item* item = stack.back();
        stack.pop_back();
        if (OX5_Value* handle = OX5_valueHandle(item, OX5_VID_DATA)) {
            check(next < expected.size(), "a document opened from a descriptor holds more data blocks");
            const Bytes& want = expected[next++];
            // Uneven pieces so that reads cross any internal block boundary.
            constexpr uint32_t kPiece = 1000;
            for (uint64_t offset = 0; offset < want.size(); offset += kPiece) {
                uint32_t length = static_cast<uint32_t>(std::min<uint64_t>(kPiece, want.size() - offset));
                piece.assign(length, 0);
                check(OX5_readStream(stream, handle, offset, piece.data(), length) == OX5_OK,
                      "readStream inside a data block failed", session);
                check(std::equal(piece.begin(), piece.end(), want.begin() + static_cast<std::ptrdiff_t>(offset)),
                      "readStream answered other bytes than the memory open holds");
            }
        }
        int32_t typeCount = OX5_getTypeList(item, nullptr, 0);
        std::vector<uint16_t> tids(static_cast<size_t>(std::max(typeCount, 0)));
        OX5_getTypeList(item, tids.data(), typeCount);
        std::vector<OX5_Item*> children;
        for (uint16_t tid : tids)
            for (int32_t i = 0, count = OX5_getItemCount(item, tid); i < count; ++i)
                children.push_back(OX5_getItem(item, tid, i));
        stack.insert(stack.end(), children.rbegin(), children.rend());
    }
    check(next == expected.size(), "a document opened from a descriptor holds fewer data blocks");
    check(OX5_destroyStream(stream) == OX5_OK, "destroyStream failed");
}

// The trees of two documents opened from the same bytes compare equal value by value, wherever the bytes live.
void checkSameValues(OX5_Session* first, OX5_Session* second)
{
    std::vector<std::pair<OX5_Item*, OX5_Item*>> stack{{OX5_getRoot(first), OX5_getRoot(second)}};
    std::vector<uint16_t> ids;
    while (!stack.empty()) {
        auto [a, b] = stack.back();
        stack.pop_back();
        check(a != nullptr && b != nullptr, "two documents of the same bytes differ in shape");
        check(OX5_areValuesEqual(a, b) == 1, "areValuesEqual tells two items of the same bytes apart", first);
        ids.assign(static_cast<size_t>(OX5_getValueList(a, nullptr, 0)), 0);
        OX5_getValueList(a, ids.data(), static_cast<int32_t>(ids.size()));
        for (uint16_t vid : ids)
            check(OX5_isValueEqual(vid, a, b) == 1, "isValueEqual tells two values of the same bytes apart", first);
        ids.assign(static_cast<size_t>(OX5_getTypeList(a, nullptr, 0)), 0);
        OX5_getTypeList(a, ids.data(), static_cast<int32_t>(ids.size()));
        for (uint16_t tid : ids)
            for (int32_t i = 0, count = OX5_getItemCount(a, tid); i < count; ++i)
                stack.emplace_back(OX5_getItem(a, tid, i), OX5_getItem(b, tid, i));
    }
}

void checkInput(const uint8_t* data, size_t size)
{
    Doc doc;
    check(doc.session() != nullptr, "newSession gave no document");
    int32_t result = openMemory(doc.session(), data, size);
    std::vector<Bytes> blocks;
    Bytes image;
    bool protect = false;
    if (result == OX5_OK) {
        check(OX5_lastError(doc.session()) == OX5_OK, "a successful open left an error");
        blocks = walk(doc.session(), true);
        protect = OX5_fileType(doc.session()) == OX5_FILETYPE_PROTECTED;
        check(protect || OX5_fileType(doc.session()) == OX5_FILETYPE_PLAIN, "an opened document has no file type");
        image = save(doc.session(), protect);
    } else {
        checkFailure(doc.session(), result);
    }

    // The same bytes through a descriptor: the same answer and the same data, read whole and through a stream.
    {
        Doc viaFd;
        int32_t fdResult = openDescriptor(viaFd.session(), data, size, false);
        if (fdResult != -1) {
            if (fdResult != OX5_OK)
                checkFailure(viaFd.session(), fdResult);
            check((fdResult == OX5_OK) == (result == OX5_OK), "open from a descriptor and from memory disagree",
                  viaFd.session());
            if (fdResult == OX5_OK)
                checkBlocks(viaFd.session(), blocks);
        }
    }

    // Streamed: may be refused with any error. It defers the body checksum to the load of the data left in the file,
    // so of what the memory open refuses it may accept only a body checksum mismatch, which that load must report.
    // When both open, the streamed document holds the same data, saves to the same bytes and loads into memory.
    {
        Doc streamed;
        int32_t streamedResult = openDescriptor(streamed.session(), data, size, true);
        if (streamedResult != -1 && streamedResult != OX5_OK)
            checkFailure(streamed.session(), streamedResult);
        if (streamedResult == OX5_OK && result != OX5_OK) {
            check(result == OX5_E_CHECKSUM, "a streamed open accepted bytes the memory open refuses", doc.session());
            walk(streamed.session(), false);
            // Either the open checked the body at once (then it would have refused), or data stays in the file and
            // its load reports the damage.
            check(OX5_isStreamed(streamed.session()) == 1,
                  "a streamed open accepted a damaged body with no data left in the file whose load would report it");
            check(OX5_moveToRam(streamed.session()) == OX5_E_CHECKSUM,
                  "loading a streamed document whose body checksum is wrong did not fail with OX5_E_CHECKSUM",
                  streamed.session());
        } else if (streamedResult == OX5_OK) {
            check(OX5_fileType(streamed.session()) == OX5_fileType(doc.session()),
                  "a streamed open answers another file type");
            checkBlocks(streamed.session(), blocks);
            checkSameValues(doc.session(), streamed.session());
            check(save(streamed.session(), protect) == image, "a streamed document saves to other bytes");
            check(OX5_moveToRam(streamed.session()) == OX5_OK, "moveToRam of a streamed document failed",
                  streamed.session());
            check(OX5_isStreamed(streamed.session()) == 0, "a document loaded into memory is still streamed");
            check(walk(streamed.session(), true) == blocks, "moveToRam changed the data blocks");
        }
    }
    if (result != OX5_OK)
        return;

    // Round trip: what a save writes opens again and saves to the very same bytes, protect flag included.
    Doc again;
    check(openMemory(again.session(), image.data(), image.size()) == OX5_OK,
          "the saved image of an opened document does not open", again.session());
    check(OX5_fileType(again.session()) == OX5_fileType(doc.session()), "the file type did not survive a save");
    check(save(again.session(), protect) == image, "saving a reopened image gives other bytes");
    check(walk(again.session(), true) == blocks, "the data blocks did not survive a save");
}

} // namespace

std::string checkStoreInput(const uint8_t* data, size_t size)
{
    try {
        checkInput(data, size);
    } catch (const Violation& violation) {
        return violation.text;
    }
    return {};
}

} // namespace ox5test
