#include "platform/store/Ox5.h"
#include "platform/store/tests/support/StoreTestSupport.h"

#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace ox5test;

namespace {

// Hand-written serialised form: little-endian fields appended in order.
struct Writer {
    Bytes b;
    Writer& u8(uint8_t v) { return b.push_back(v), *this; }
    Writer& u16(uint16_t v) { return u8(uint8_t(v)).u8(uint8_t(v >> 8)); }
    Writer& u32(uint32_t v) { return u16(uint16_t(v)).u16(uint16_t(v >> 16)); }
    Writer& u64(uint64_t v) { return u32(uint32_t(v)).u32(uint32_t(v >> 32)); }
    Writer& raw(const Bytes& bytes) { return b.insert(b.end(), bytes.begin(), bytes.end()), *this; }
    // A short text as the run list writes it: UTF-8, a 0 byte and the UTF-8 marker 3.
    Writer& markedText(uint16_t vid, const std::string& text)
    {
        u16(vid).u8(uint8_t(text.size() + 2));
        b.insert(b.end(), text.begin(), text.end());
        return u8(0).u8(3);
    }
};

// An item record: length, then the kind list, values, the end marker and the children.
Bytes item(std::initializer_list<std::pair<uint16_t, uint16_t>> kinds, const Bytes& values,
           std::initializer_list<Bytes> children = {})
{
    Writer body;
    for (auto [tid, count] : kinds)
        body.u16(tid).u16(count);
    body.raw(values).u16(0);
    for (const Bytes& child : children)
        body.raw(child);
    Writer record;
    record.u32(uint32_t(body.b.size())).raw(body.b);
    return record.b;
}

Bytes document(const Bytes& root)
{
    Bytes bytes(OX5_SIGNATURE, OX5_SIGNATURE + sizeof(OX5_SIGNATURE));
    bytes.insert(bytes.end(), root.begin(), root.end());
    return bytes;
}

// Compares the attached trees below a and b: type lists, counts, value lists and raw values.
void expectSameTree(OX5_Item* a, OX5_Item* b, const std::string& where = "root")
{
    ASSERT_EQ(valueList(a), valueList(b)) << where;
    for (uint16_t vid : valueList(a))
        EXPECT_EQ(rawValue(a, vid), rawValue(b, vid)) << where << " VID " << vid;
    ASSERT_EQ(typeList(a), typeList(b)) << where;
    for (uint16_t tid : typeList(a)) {
        ASSERT_EQ(OX5_getItemCount(a, tid), OX5_getItemCount(b, tid)) << where << " TID " << tid;
        for (int32_t i = 0; i < OX5_getItemCount(a, tid); ++i)
            expectSameTree(OX5_getItem(a, tid, i), OX5_getItem(b, tid, i),
                           where + "/" + std::to_string(tid) + "[" + std::to_string(i) + "]");
    }
}

// A document holding a value of every storage class, several groups, nesting and a detached item.
void fillSample(Doc& doc)
{
    OX5_Item* root = doc.root();
    uint8_t flag = 1;
    OX5_setValue(root, 1008, &flag, 1);
    setU16(root, 1013, 0xBEEF);
    OX5_setValue(root, 1028, "ab", 3);
    setU32(root, 1018, 0xCAFEF00D);
    OX5_setUtf8(root, 1003, "1.2.3");
    double real = 3.25;
    OX5_setValue(root, 1000, &real, 8);
    OX5_setUtf8(root, 1002, "plain name");
    OX5_setUtf8(root, 2005, "Grüße");
    OX5_setUtf8(root, 1135, std::string(3000, 'n').c_str());
    Bytes block(200000);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = uint8_t(i * 7);
    OX5_setValue(root, 1063, block.data(), uint32_t(block.size()));
    OX5_Item* a = doc.add(107);
    doc.add(100);
    doc.add(107);
    OX5_setUtf8(a, 1002, "first");
    OX5_Item* chain = a;
    for (int depth = 0; depth < 5; ++depth)
        chain = doc.add(uint16_t(200 + depth), chain);
    setU32(chain, 10001, 42);
    OX5_Item* gone = doc.add(108);
    OX5_detachItem(gone);
}

} // namespace

// Every storage class, the type order and nesting survive memory and file round trips; both forms are the same bytes.
TEST(StoreFile, RoundTripKeepsEveryStorageClass)
{
    Doc doc;
    OX5_enableUndo(doc.session(), 0);
    fillSample(doc);
    Bytes image = saveToMemory(doc.session());
    EXPECT_EQ(image, saveToMemory(doc.session())) << "output is deterministic";

    Doc fromMemory;
    ASSERT_EQ(openMemory(fromMemory.session(), image), OX5_OK) << OX5_lastErrorString(fromMemory.session());
    expectSameTree(doc.root(), fromMemory.root());
    EXPECT_EQ(typeList(fromMemory.root()), (std::vector<uint16_t>{107, 100})) << "detached 108 is not saved";
    EXPECT_EQ(getText(fromMemory.root(), 2005), "Grüße");
    EXPECT_EQ(OX5_fileType(fromMemory.session()), OX5_FILETYPE_PLAIN);

    std::string path = quor::test::makeTempFolder().string() + "/doc.stf";
    ASSERT_EQ(savePath(doc.session(), path), OX5_OK) << OX5_lastErrorString(doc.session());
    EXPECT_EQ(readFile(path), image);
    Doc fromFile;
    ASSERT_EQ(openPath(fromFile.session(), path), OX5_OK) << OX5_lastErrorString(fromFile.session());
    expectSameTree(doc.root(), fromFile.root());
    EXPECT_EQ(OX5_lastError(fromFile.session()), OX5_OK);
}

// A memory image is exactly saveSize bytes: signature first, trailer last, nothing written past it.
TEST(StoreFile, MemoryImageIsExactlySaveSize)
{
    Doc doc;
    fillSample(doc);
    uint64_t size = OX5_saveSize(doc.session(), nullptr);
    Bytes buffer(size + 64, 0xCC);
    OX5_Source target{OX5_SOURCE_MEMORY, 0, buffer.size(), buffer.data(), 0, nullptr};
    ASSERT_EQ(OX5_save(doc.session(), &target), OX5_OK);
    EXPECT_EQ(std::memcmp(buffer.data(), OX5_SIGNATURE, sizeof(OX5_SIGNATURE)), 0);
    EXPECT_EQ(std::memcmp(buffer.data() + size - 32, "OXT1", 4), 0);
    EXPECT_EQ(Bytes(buffer.begin() + size, buffer.end()), Bytes(64, 0xCC));

    target.size = size - 1;
    EXPECT_EQ(OX5_save(doc.session(), &target), OX5_E_SIZE);
    Doc empty;
    EXPECT_EQ(OX5_saveSize(empty.session(), nullptr), 19u + 6u + 32u) << "signature, bare root, trailer";
}

// A document written by hand without the library (signature, root item, marked UTF-8 texts, no trailer) opens, and
// bytes after the root item that are no trailer are ignored.
TEST(StoreFile, HandWrittenBareDocumentOpens)
{
    auto run = [](uint32_t offset) {
        Writer values;
        values.u16(1041).u16(0).u16(13524).u64(90000).u16(1068).u8(7).u16(10069).u32(offset);
        return item({}, values.b);
    };
    Writer listValues;
    listValues.u16(8036).u16(0).u16(8037).u16(1).markedText(2032, "Grüße").markedText(2033, "");
    Bytes list = item({{110, 2}}, listValues.b, {run(0), run(4096)});
    Bytes bytes = document(item({{272, 1}}, {}, {list}));

    for (const Bytes& tail : {Bytes{}, Bytes{0xFF, 0xFF, 0, 1, 2}}) {
        Bytes input = bytes;
        input.insert(input.end(), tail.begin(), tail.end());
        Doc doc;
        ASSERT_EQ(openMemory(doc.session(), input), OX5_OK) << OX5_lastErrorString(doc.session());
        OX5_Item* runList = OX5_getItem(doc.root(), 272, 0);
        ASSERT_NE(runList, nullptr);
        EXPECT_EQ(getText(runList, 2032), "Grüße");
        EXPECT_EQ(getText(runList, 2033), "");
        ASSERT_EQ(OX5_getItemCount(runList, 110), 2);
        EXPECT_EQ(getU32(OX5_getItem(runList, 110, 1), 10069), 4096u);
        EXPECT_EQ(OX5_fileType(doc.session()), OX5_FILETYPE_PLAIN);
    }
}

TEST(StoreFile, ProtectSwitchGivesFileType21)
{
    Doc doc;
    doc.add(107);
    for (uint64_t on : {1u, 0u}) {
        OX5_Option option{OX5_OPTION_PROTECT, 0, nullptr, on};
        OX5_Options options{1, 0, &option};
        Doc opened;
        ASSERT_EQ(openMemory(opened.session(), saveToMemory(doc.session(), &options)), OX5_OK);
        EXPECT_EQ(OX5_fileType(opened.session()), on ? OX5_FILETYPE_PROTECTED : OX5_FILETYPE_PLAIN);
    }
}

// Malformed input fails with its code and an offset, never crashes, and leaves the document as it was.
TEST(StoreFile, MalformedInputFailsAndLeavesTheDocument)
{
    Writer size8;
    size8.u16(1066).u32(8);
    Writer block;
    block.u16(1063).u64(0);
    Writer blockFirst;
    blockFirst.u16(1063).u16(1066).u32(0);
    Writer unknown;
    unknown.u16(1200).u32(0);
    Writer twice;
    twice.u16(8036).u16(1).u16(8036).u16(2);
    Writer longText;
    longText.u16(1002).u8(40).u8('x');
    Writer tidAfterValues;
    tidAfterValues.u16(8036).u16(1).u16(110).u16(1);

    Bytes nested = item({}, {});
    for (int depth = 0; depth < 600; ++depth)
        nested = item({{100, 1}}, {}, {nested});

    Bytes huge = document(item({}, {}));
    huge.resize(19);
    Writer hugeLength;
    hugeLength.u32(0xFFFFFFFF).u64(uint64_t(1) << 62).u16(0);
    huge.insert(huge.end(), hugeLength.b.begin(), hugeLength.b.end());

    Bytes lengthPastEnd = document(item({}, {}));
    lengthPastEnd[19] = 200;
    Bytes childPastParent = document(item({{100, 1}}, {}, {item({}, {})}));
    childPastParent[19 + 4 + 4 + 2] = 40;

    Doc sample;
    sample.add(107);
    Bytes saved = saveToMemory(sample.session());
    Bytes bodyFlipped = saved;
    bodyFlipped[23] ^= 1; // the kind list: the length still finds the trailer
    Bytes trailerFlipped = saved;
    trailerFlipped[saved.size() - 20] ^= 1;
    Bytes trailerCut(saved.begin(), saved.end() - 10);

    struct Case {
        const char* name;
        Bytes bytes;
        int32_t code;
    };
    const Case cases[] = {
        {"empty", {}, OX5_E_FORMAT},
        {"signature only", document({}), OX5_E_FORMAT},
        {"other signature", Bytes(40, 'A'), OX5_E_FORMAT},
        {"root length past the end", lengthPastEnd, OX5_E_FORMAT},
        {"child length past its parent", childPastParent, OX5_E_FORMAT},
        {"fewer children than counted", document(item({{100, 2}}, {}, {item({}, {})})), OX5_E_FORMAT},
        {"more children than counted", document(item({{100, 1}}, {}, {item({}, {}), item({}, {})})), OX5_E_FORMAT},
        {"unknown value id", document(item({}, unknown.b)), OX5_E_VID},
        {"data block before its size", document(item({}, blockFirst.b)), OX5_E_FORMAT},
        {"data block past the item", document(item({}, Writer{size8.b}.u16(1063).u32(1).b)), OX5_E_FORMAT},
        {"value twice", document(item({}, twice.b)), OX5_E_FORMAT},
        {"text past the item", document(item({}, longText.b)), OX5_E_FORMAT},
        {"type id after values", document(item({}, tidAfterValues.b)), OX5_E_FORMAT},
        {"kind with count 0", document(item({{100, 0}}, {})), OX5_E_FORMAT},
        {"huge count", document(item({{100, 65535}}, {}, {item({}, {})})), OX5_E_FORMAT},
        {"huge 64-bit length", huge, OX5_E_FORMAT},
        {"deep nesting", document(nested), OX5_E_LIMIT},
        {"body changed", bodyFlipped, OX5_E_CHECKSUM},
        {"trailer changed", trailerFlipped, OX5_E_CHECKSUM},
        {"trailer cut short", trailerCut, OX5_E_CHECKSUM},
    };
    Doc doc;
    OX5_Item* root = doc.root();
    OX5_Item* kept = doc.add(107);
    OX5_setUtf8(kept, 1002, "kept");
    for (const Case& c : cases) {
        EXPECT_EQ(openMemory(doc.session(), c.bytes), c.code) << c.name;
        std::string text = OX5_lastErrorString(doc.session());
        if (c.code == OX5_E_FORMAT && c.bytes.size() > 19 && std::strcmp(c.name, "other signature")) {
            EXPECT_NE(text.find("offset"), std::string::npos) << c.name << ": " << text;
        }
        EXPECT_EQ(OX5_getRoot(doc.session()), root) << c.name;
        EXPECT_EQ(typeList(root), std::vector<uint16_t>{107}) << c.name;
        EXPECT_EQ(getText(kept, 1002), "kept") << c.name;
    }

    // Every truncation of a bare document fails.
    Bytes bare = document(item({{100, 1}}, Writer{size8.b}.raw(Writer{}.u16(1063).u64(7).b).b, {item({}, {})}));
    Doc check;
    ASSERT_EQ(openMemory(check.session(), bare), OX5_OK) << OX5_lastErrorString(check.session());
    for (size_t length = 0; length < bare.size(); ++length)
        EXPECT_NE(openMemory(doc.session(), Bytes(bare.begin(), bare.begin() + length)), OX5_OK) << length;
    EXPECT_EQ(getText(kept, 1002), "kept");
}

// 512 levels below the root save and open; one more is refused by the writer, so a save never makes an unreadable
// file. A successful open replaces the tree: the old items become deleted handles.
TEST(StoreFile, NestingLimitAndReplacedTree)
{
    Doc doc;
    OX5_enableUndo(doc.session(), 0);
    OX5_Item* at = doc.root();
    for (int depth = 0; depth < 512; ++depth)
        at = doc.add(100, at);
    Bytes deep = saveToMemory(doc.session());
    doc.add(100, at);
    EXPECT_EQ(OX5_saveSize(doc.session(), nullptr), 0u);
    EXPECT_EQ(OX5_lastError(doc.session()), OX5_E_LIMIT);

    OX5_Item* oldChild = OX5_getItem(doc.root(), 100, 0);
    ASSERT_EQ(openMemory(doc.session(), deep), OX5_OK) << OX5_lastErrorString(doc.session());
    EXPECT_EQ(OX5_isItemDetached(oldChild), 1);
    EXPECT_NE(OX5_getItem(doc.root(), 100, 0), oldChild);
    EXPECT_EQ(OX5_lastError(doc.session()), OX5_OK);
}

// Saves replace the file atomically: a read-only target is refused and a save that fails while writing leaves the old
// file as it was, with no temporary file behind.
TEST(StoreFile, FailedSaveLeavesTheOldFile)
{
    std::string folder = quor::test::makeTempFolder().string();
    std::string path = folder + "/setup.qlsetup";
    Doc first;
    first.add(107);
    ASSERT_EQ(savePath(first.session(), path), OX5_OK);
    Bytes original = readFile(path);

    Doc big;
    OX5_allocData(big.add(135), 4u << 20);
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 1 << 20;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    int32_t result = savePath(big.session(), path);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(result, OX5_E_IO);
    EXPECT_NE(std::string(OX5_lastErrorString(big.session())).find(path), std::string::npos);
    EXPECT_EQ(readFile(path), original);

    std::filesystem::permissions(path, std::filesystem::perms::owner_read);
    EXPECT_EQ(savePath(big.session(), path), OX5_E_IO);
    EXPECT_EQ(std::string(OX5_lastErrorString(big.session())), "'" + path + "' is read-only");
    EXPECT_EQ(readFile(path), original);
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    ASSERT_EQ(savePath(big.session(), path), OX5_OK) << OX5_lastErrorString(big.session());
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
        << "the replaced file keeps its permissions";
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
        ++entries;
    EXPECT_EQ(entries, 1u) << "no temporary file is left";

    Doc missing;
    EXPECT_EQ(openPath(missing.session(), folder + "/none.stf"), OX5_E_NOFILE);
    EXPECT_EQ(savePath(missing.session(), folder), OX5_E_IO) << "a folder is no target";
}

// A document opens from a descriptor the caller keeps: read from offset 0 whatever the descriptor's offset, which is
// left alone, and the descriptor stays open. A pipe is read to its end. Truncated files and bad descriptors fail with
// their error and leave the document as it was.
TEST(StoreFile, OpenFromDescriptor)
{
    Doc doc;
    OX5_enableUndo(doc.session(), 0);
    fillSample(doc);
    std::string folder = quor::test::makeTempFolder().string();
    std::string path = folder + "/doc.stf";
    ASSERT_EQ(savePath(doc.session(), path), OX5_OK) << OX5_lastErrorString(doc.session());
    Bytes image = readFile(path);

    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::lseek(fd, 100, SEEK_SET), 100);
    Doc fromFd;
    ASSERT_EQ(openDescriptor(fromFd.session(), fd), OX5_OK) << OX5_lastErrorString(fromFd.session());
    expectSameTree(doc.root(), fromFd.root());
    EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 100) << "the descriptor's offset is not moved";
    Doc again;
    EXPECT_EQ(openDescriptor(again.session(), fd), OX5_OK) << "the descriptor is still open and readable";
    EXPECT_EQ(::close(fd), 0);

    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    std::thread feeder([&] {
        for (size_t at = 0; at < image.size();) {
            ssize_t done = ::write(pipeEnds[1], image.data() + at, std::min<size_t>(image.size() - at, 4096));
            if (done <= 0)
                break;
            at += size_t(done);
        }
        ::close(pipeEnds[1]);
    });
    Doc fromPipe;
    int32_t pipeResult = openDescriptor(fromPipe.session(), pipeEnds[0]);
    feeder.join();
    ::close(pipeEnds[0]);
    ASSERT_EQ(pipeResult, OX5_OK) << OX5_lastErrorString(fromPipe.session());
    expectSameTree(doc.root(), fromPipe.root());

    Doc target;
    OX5_Item* kept = target.add(107);
    std::string cut = folder + "/cut.stf";
    std::ofstream(cut, std::ios::binary).write(reinterpret_cast<const char*>(image.data()), image.size() / 2);
    int cutFd = ::open(cut.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(cutFd, 0);
    int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folderFd, 0);
    struct Case {
        const char* name;
        int64_t fd;
        int32_t code;
        const char* text;
    };
    const Case cases[] = {
        {"truncated file", cutFd, OX5_E_FORMAT, "offset"},
        {"folder", folderFd, OX5_E_IO, "not a regular file"},
        {"closed descriptor", 1000000, OX5_E_IO, "Bad file descriptor"},
        {"negative descriptor", -1, OX5_E_ARG, "bad file descriptor"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(openDescriptor(target.session(), c.fd), c.code) << c.name;
        EXPECT_NE(std::string(OX5_lastErrorString(target.session())).find(c.text), std::string::npos)
            << c.name << ": " << OX5_lastErrorString(target.session());
        EXPECT_EQ(OX5_getItem(target.root(), 107, 0), kept) << c.name;
    }
    ::close(cutFd);
    ::close(folderFd);
}
