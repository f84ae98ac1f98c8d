// Documents whose large data stays in files: streamed opens, streams, the spill file, loading into memory, saving
// over the file being read, and many readers at once.
#include "platform/store/Ox5.h"
#include "platform/store/tests/support/StoreTestSupport.h"

#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace ox5test;

namespace {

constexpr uint16_t kBlockTid = 135;
constexpr uint32_t kSpillSize = 20u << 20; // above the size that goes to the spill file

Bytes pattern(uint64_t size, uint32_t seed)
{
    Bytes bytes(size);
    uint32_t x = seed * 2654435761u + 1;
    for (auto& b : bytes) {
        x = x * 1664525u + 1013904223u;
        b = uint8_t(x >> 24);
    }
    return bytes;
}

// Sizes around the 4 KiB line between blocks kept in memory and blocks left in the file.
const std::vector<uint64_t> kSizes{0, 100, 4095, 4096, 4097, 70000, (1u << 20) + 7};

// One item per size under the root, each with a name and a data block of that size.
void fillBlocks(Doc& doc)
{
    for (size_t i = 0; i < kSizes.size(); ++i) {
        OX5_Item* item = doc.add(kBlockTid);
        OX5_setUtf8(item, 1002, ("Block " + std::to_string(i)).c_str());
        Bytes bytes = pattern(kSizes[i], static_cast<uint32_t>(i));
        ASSERT_EQ(OX5_setValue(item, 1063, bytes.data(), static_cast<uint32_t>(bytes.size())), OX5_OK);
    }
}

OX5_Item* block(OX5_Session* session, int index)
{
    return OX5_getItem(OX5_getRoot(session), kBlockTid, index);
}

Bytes readAll(OX5_Session* session, OX5_Item* item)
{
    Bytes bytes(OX5_getValueSize(item, 1063));
    EXPECT_EQ(OX5_readValue(session, OX5_valueHandle(item, 1063), 0, bytes.data(), static_cast<uint32_t>(bytes.size())),
              OX5_OK)
        << OX5_lastErrorString(session);
    return bytes;
}

std::string savedFile(Doc& doc, const std::string& name = "doc.stf")
{
    std::string path = quor::test::makeTempFolder().string() + "/" + name;
    EXPECT_EQ(savePath(doc.session(), path), OX5_OK) << OX5_lastErrorString(doc.session());
    return path;
}

} // namespace

TEST(StoreStream, LazyReadsEqualInMemoryReads)
{
    Doc source;
    fillBlocks(source);
    std::string path = savedFile(source);

    Doc memory, byPath, byFd;
    ASSERT_EQ(openPath(memory.session(), path), OX5_OK);
    ASSERT_EQ(openPath(byPath.session(), path, OX5_SOURCE_STREAMED), OX5_OK) << OX5_lastErrorString(byPath.session());
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(openDescriptor(byFd.session(), fd, OX5_SOURCE_STREAMED), OX5_OK);
    ::close(fd); // the document reads through a descriptor of its own

    EXPECT_EQ(OX5_isStreamed(memory.session()), 0);
    for (Doc* doc : {&byPath, &byFd}) {
        OX5_Session* session = doc->session();
        EXPECT_EQ(OX5_isStreamed(session), 1);
        EXPECT_EQ(saveToMemory(session), readFile(path)) << "a streamed document saves the same bytes";
        OX5_Stream* stream = OX5_createStream(session);
        ASSERT_NE(stream, nullptr);
        for (size_t i = 0; i < kSizes.size(); ++i) {
            SCOPED_TRACE("block " + std::to_string(i));
            OX5_Item* lazy = block(session, static_cast<int>(i));
            Bytes expected = pattern(kSizes[i], static_cast<uint32_t>(i));
            EXPECT_EQ(getText(lazy, 1002), "Block " + std::to_string(i));
            EXPECT_EQ(getU32(lazy, 1066), kSizes[i]);
            EXPECT_EQ(readAll(session, lazy), expected);
            EXPECT_EQ(rawValue(lazy, 1063), expected);
            bool inFile = kSizes[i] >= 4096;
            EXPECT_EQ(OX5_getValuePtr(lazy, 1063) == nullptr, inFile) << "only in-memory values have a pointer";
            EXPECT_EQ(OX5_isValueEqual(1063, lazy, block(memory.session(), static_cast<int>(i))), 1);

            // Through the stream: sequential small pieces, then probes back and forth, then a read past the end.
            OX5_Value* value = OX5_valueHandle(lazy, 1063);
            Bytes got(expected.size());
            for (uint64_t at = 0; at < got.size(); at += 1000) {
                auto piece = static_cast<uint32_t>(std::min<uint64_t>(1000, got.size() - at));
                ASSERT_EQ(OX5_readStream(stream, value, at, got.data() + at, piece), OX5_OK);
            }
            EXPECT_EQ(got, expected);
            std::mt19937 random(7);
            for (int probe = 0; probe < 50 && expected.size() >= 8; ++probe) {
                uint64_t at = random() % (expected.size() - 7);
                uint8_t eight[8];
                ASSERT_EQ(OX5_readStream(stream, value, at, eight, 8), OX5_OK);
                ASSERT_EQ(std::memcmp(eight, expected.data() + at, 8), 0) << "probe at " << at;
            }
            uint8_t tail[16];
            EXPECT_EQ(OX5_readStream(stream, value, expected.size(), tail, 16), OX5_E_RANGE);
        }
        EXPECT_EQ(OX5_destroyStream(stream), OX5_OK);
    }
}

TEST(StoreStream, StreamedOpenFailuresLeaveTheDocument)
{
    Doc source;
    fillBlocks(source);
    std::string path = savedFile(source);
    Bytes whole = readFile(path);
    std::string folder = std::filesystem::path(path).parent_path().string();

    Doc doc;
    doc.add(100);
    struct Case {
        const char* name;
        Bytes bytes;
        int32_t code;
    };
    Bytes cut(whole.begin(), whole.begin() + static_cast<long>(whole.size() / 2));
    Bytes badTrailer = whole;
    badTrailer[badTrailer.size() - 1] ^= 1;
    Bytes badData = whole; // a small body is checked at open; a large one when its data is loaded (below)
    badData[badData.size() / 2] ^= 1;
    for (const Case& c : {Case{"cut in half", cut, OX5_E_FORMAT}, Case{"trailer damaged", badTrailer, OX5_E_CHECKSUM},
                          Case{"data damaged", badData, OX5_E_CHECKSUM}, Case{"empty", Bytes{}, OX5_E_FORMAT}}) {
        std::string damaged = folder + "/damaged.stf";
        {
            std::ofstream out(damaged, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(c.bytes.data()), static_cast<std::streamsize>(c.bytes.size()));
        }
        EXPECT_EQ(openPath(doc.session(), damaged, OX5_SOURCE_STREAMED), c.code) << c.name;
        EXPECT_STRNE(OX5_lastErrorString(doc.session()), "") << c.name;
        EXPECT_EQ(OX5_getItemCount(doc.root(), 100), 1) << c.name;
        EXPECT_EQ(OX5_isStreamed(doc.session()), 0) << c.name;
    }
    EXPECT_EQ(openPath(doc.session(), folder + "/missing.stf", OX5_SOURCE_STREAMED), OX5_E_NOFILE);

    // A pipe cannot be read in place: a streamed open of one reads it whole.
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    std::thread writer([&] {
        for (size_t at = 0; at < whole.size();) {
            ssize_t done = ::write(ends[1], whole.data() + at, whole.size() - at);
            if (done <= 0)
                break;
            at += static_cast<size_t>(done);
        }
        ::close(ends[1]);
    });
    EXPECT_EQ(openDescriptor(doc.session(), ends[0], OX5_SOURCE_STREAMED), OX5_OK);
    writer.join();
    ::close(ends[0]);
    EXPECT_EQ(OX5_isStreamed(doc.session()), 0);
    EXPECT_EQ(readAll(doc.session(), block(doc.session(), 6)), pattern(kSizes[6], 6));
}

TEST(StoreStream, SaveOverItsOwnFileWhileAnotherDocumentReadsIt)
{
    Doc source;
    fillBlocks(source);
    std::string path = savedFile(source);

    Doc writer, reader;
    ASSERT_EQ(openPath(writer.session(), path, OX5_SOURCE_STREAMED), OX5_OK);
    ASSERT_EQ(openPath(reader.session(), path, OX5_SOURCE_STREAMED), OX5_OK);
    OX5_Stream* stream = OX5_createStream(reader.session());

    // Change one file-backed block in place, replace another, drop a third and add an item; then save over the file.
    OX5_Item* changed = block(writer.session(), 5);
    ASSERT_EQ(OX5_writeValue(writer.session(), OX5_valueHandle(changed, 1063), 10, "CHANGED", 7), OX5_OK);
    Bytes replacement = pattern(9000, 99);
    ASSERT_EQ(OX5_setValue(block(writer.session(), 4), 1063, replacement.data(), 9000), OX5_OK);
    ASSERT_EQ(OX5_deleteItem(block(writer.session(), 3)), OX5_OK);
    writer.add(100);
    ASSERT_EQ(savePath(writer.session(), path), OX5_OK) << OX5_lastErrorString(writer.session());

    // The reader still sees the old file through its own descriptor.
    for (size_t i = 0; i < kSizes.size(); ++i) {
        OX5_Item* item = block(reader.session(), static_cast<int>(i));
        Bytes got(kSizes[i]);
        ASSERT_EQ(OX5_readStream(stream, OX5_valueHandle(item, 1063), 0, got.data(), static_cast<uint32_t>(got.size())),
                  OX5_OK);
        EXPECT_EQ(got, pattern(kSizes[i], static_cast<uint32_t>(i))) << "old block " << i;
    }
    OX5_destroyStream(stream);

    // The writer reads its own edits, and the new file holds them.
    Bytes expected = pattern(kSizes[5], 5);
    std::memcpy(expected.data() + 10, "CHANGED", 7);
    Doc reopened;
    ASSERT_EQ(openPath(reopened.session(), path, OX5_SOURCE_STREAMED), OX5_OK);
    for (OX5_Session* session : {writer.session(), reopened.session()}) {
        EXPECT_EQ(OX5_getItemCount(OX5_getRoot(session), kBlockTid), 6);
        EXPECT_EQ(OX5_getItemCount(OX5_getRoot(session), 100), 1);
        EXPECT_EQ(readAll(session, block(session, 3)), replacement);
        EXPECT_EQ(readAll(session, block(session, 4)), expected);
        EXPECT_EQ(readAll(session, block(session, 5)), pattern(kSizes[6], 6));
    }
    EXPECT_EQ(saveToMemory(reopened.session()), saveToMemory(writer.session()));
}

TEST(StoreStream, MoveToRamThenDeleteTheFile)
{
    Doc source;
    fillBlocks(source);
    std::string path = savedFile(source);

    Doc doc;
    ASSERT_EQ(openPath(doc.session(), path, OX5_SOURCE_STREAMED), OX5_OK);
    ASSERT_EQ(OX5_isStreamed(doc.session()), 1);
    ASSERT_EQ(OX5_moveToRam(doc.session()), OX5_OK) << OX5_lastErrorString(doc.session());
    EXPECT_EQ(OX5_isStreamed(doc.session()), 0);
    ASSERT_EQ(::unlink(path.c_str()), 0);
    for (size_t i = 0; i < kSizes.size(); ++i) {
        OX5_Item* item = block(doc.session(), static_cast<int>(i));
        EXPECT_EQ(readAll(doc.session(), item), pattern(kSizes[i], static_cast<uint32_t>(i)));
        if (kSizes[i]) {
            EXPECT_NE(OX5_getValuePtr(item, 1063), nullptr);
        }
    }
    EXPECT_EQ(savePath(doc.session(), path), OX5_OK);
    EXPECT_EQ(readFile(path), saveToMemory(source.session()));
}

TEST(StoreStream, MoveToRamChecksTheBodyChecksum)
{
    Doc source;
    fillBlocks(source);
    std::string path = savedFile(source);
    Doc doc;
    ASSERT_EQ(openPath(doc.session(), path, OX5_SOURCE_STREAMED), OX5_OK);

    // Damage a byte inside the largest block: the structure is intact, so the streamed open already went through.
    Bytes whole = readFile(path);
    Bytes last = pattern(kSizes.back(), static_cast<uint32_t>(kSizes.size() - 1));
    auto at = std::search(whole.begin(), whole.end(), last.begin(), last.begin() + 64) - whole.begin();
    ASSERT_LT(static_cast<size_t>(at), whole.size());
    int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    uint8_t flipped = whole[at + 500] ^ 0xFF;
    ASSERT_EQ(::pwrite(fd, &flipped, 1, at + 500), 1);
    ::close(fd);

    EXPECT_EQ(OX5_moveToRam(doc.session()), OX5_E_CHECKSUM);
    EXPECT_EQ(OX5_isStreamed(doc.session()), 1) << "a refused load leaves the data in the file";
    Bytes seen = readAll(doc.session(), block(doc.session(), static_cast<int>(kSizes.size() - 1)));
    EXPECT_EQ(seen[500], flipped);

    Doc plain;
    EXPECT_EQ(openPath(plain.session(), path), OX5_E_CHECKSUM) << "an in-memory open checks the body at once";
}

TEST(StoreStream, SpillFileHoldsLargeNewData)
{
    std::string spillFolder = quor::test::makeTempFolder("spill").string();
    ASSERT_EQ(OX5_setGlobalTempDir(spillFolder.c_str()), OX5_OK);
    Doc doc;
    OX5_Item* item = doc.add(kBlockTid);
    ASSERT_EQ(OX5_allocData(item, kSpillSize), OX5_OK) << OX5_lastErrorString(doc.session());
    EXPECT_EQ(OX5_isStreamed(doc.session()), 1);
    EXPECT_EQ(OX5_getValuePtr(item, 1063), nullptr);
    EXPECT_EQ(getU32(item, 1066), kSpillSize);
    EXPECT_TRUE(std::filesystem::is_empty(spillFolder)) << "the spill file has no name";

    // Filled in 1 MiB pieces through the value handle; the untouched tail reads as zeros.
    Bytes piece = pattern(1u << 20, 5);
    OX5_Value* value = OX5_valueHandle(item, 1063);
    for (uint32_t at = 0; at < kSpillSize - (1u << 20); at += 1u << 20)
        ASSERT_EQ(OX5_writeValue(doc.session(), value, at, piece.data(), 1u << 20), OX5_OK);
    Bytes whole = readAll(doc.session(), item);
    EXPECT_EQ(Bytes(whole.begin(), whole.begin() + (1 << 20)), piece);
    EXPECT_EQ(whole.back(), 0);

    // A copy has bytes of its own, in this document and in another one.
    OX5_Item* copy = OX5_copyItem(item, doc.root());
    ASSERT_NE(copy, nullptr);
    Doc other;
    OX5_Item* foreign = OX5_copyItem(item, other.root());
    ASSERT_NE(foreign, nullptr);
    ASSERT_EQ(OX5_writeValue(doc.session(), value, 0, "XX", 2), OX5_OK);
    EXPECT_EQ(readAll(doc.session(), copy), whole);
    EXPECT_EQ(readAll(other.session(), foreign), whole);
    EXPECT_EQ(OX5_isValueEqual(1063, item, copy), 0);

    // Saved and opened again, then loaded into memory.
    std::string path = savedFile(doc);
    Doc reopened;
    ASSERT_EQ(openPath(reopened.session(), path, OX5_SOURCE_STREAMED), OX5_OK);
    EXPECT_EQ(readAll(reopened.session(), OX5_getItem(reopened.root(), kBlockTid, 1)), whole);
    ASSERT_EQ(OX5_moveToRam(doc.session()), OX5_OK);
    EXPECT_EQ(OX5_isStreamed(doc.session()), 0);
    EXPECT_EQ(readAll(doc.session(), copy), whole);

    // Deleting the block gives its space back: the document is then no longer streamed.
    ASSERT_EQ(OX5_deleteValue(OX5_getItem(other.root(), kBlockTid, 0), 1063), OX5_OK);
    EXPECT_EQ(OX5_isStreamed(other.session()), 0);
    OX5_setGlobalTempDir("");
}

TEST(StoreStream, InsertDataFromAFile)
{
    std::string folder = quor::test::makeTempFolder().string();
    auto write = [&](const std::string& name, const Bytes& bytes) {
        std::ofstream out(folder + "/" + name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return folder + "/" + name;
    };
    Bytes large = pattern(5u << 20, 11);
    Bytes small = pattern(100, 12);
    std::string largePath = write("large.bin", large);
    std::string smallPath = write("small.bin", small);

    Doc doc;
    OX5_Item* item = doc.add(kBlockTid);
    OX5_Source whole{OX5_SOURCE_PATH, 0, 0, largePath.c_str(), 0, nullptr};
    ASSERT_EQ(OX5_insertData(item, &whole, 0), OX5_OK) << OX5_lastErrorString(doc.session());
    EXPECT_EQ(OX5_isStreamed(doc.session()), 1) << "large data is not read into memory";
    ASSERT_EQ(::unlink(largePath.c_str()), 0);
    EXPECT_EQ(readAll(doc.session(), item), large) << "the block no longer needs the file it came from";
    EXPECT_EQ(getU32(item, 1066), large.size());

    OX5_Source part{OX5_SOURCE_PATH, 0, 60, smallPath.c_str(), 0, nullptr};
    ASSERT_EQ(OX5_insertData(item, &part, 0), OX5_OK);
    EXPECT_EQ(readAll(doc.session(), item), Bytes(small.begin(), small.begin() + 60));
    EXPECT_EQ(OX5_isStreamed(doc.session()), 0);
    EXPECT_NE(OX5_getValuePtr(item, 1063), nullptr);

    OX5_Source tooMuch{OX5_SOURCE_PATH, 0, 101, smallPath.c_str(), 0, nullptr};
    EXPECT_EQ(OX5_insertData(item, &tooMuch, 0), OX5_E_RANGE);
    OX5_Source folderSource{OX5_SOURCE_PATH, 0, 0, folder.c_str(), 0, nullptr};
    EXPECT_EQ(OX5_insertData(item, &folderSource, 0), OX5_E_IO);
    EXPECT_EQ(getU32(item, 1066), 60u) << "refused inserts change nothing";
}

TEST(StoreStream, EightThreadsReadOneDocument)
{
    Doc source;
    constexpr int kBlocks = 64;
    std::vector<Bytes> expected;
    for (int i = 0; i < kBlocks; ++i) {
        expected.push_back(pattern(20000 + 997 * i, 100 + i));
        OX5_Item* item = source.add(kBlockTid);
        OX5_setValue(item, 1063, expected.back().data(), static_cast<uint32_t>(expected.back().size()));
    }
    std::string path = savedFile(source);
    Doc doc;
    ASSERT_EQ(openPath(doc.session(), path, OX5_SOURCE_STREAMED), OX5_OK);
    std::vector<OX5_Value*> values;
    for (int i = 0; i < kBlocks; ++i)
        values.push_back(OX5_valueHandle(block(doc.session(), i), 1063));

    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            OX5_Stream* stream = OX5_createStream(doc.session());
            std::mt19937 random(t);
            Bytes buffer(64 << 10);
            for (int round = 0; round < 400; ++round) {
                int i = static_cast<int>(random() % kBlocks);
                const Bytes& want = expected[i];
                uint64_t at = random() % want.size();
                auto length = static_cast<uint32_t>(std::min<uint64_t>(random() % 9000 + 1, want.size() - at));
                int32_t result = round % 2 ? OX5_readStream(stream, values[i], at, buffer.data(), length)
                                           : OX5_readValue(doc.session(), values[i], at, buffer.data(), length);
                if (result != OX5_OK || std::memcmp(buffer.data(), want.data() + at, length) != 0)
                    ++mismatches;
                if (OX5_getValueSize(block(doc.session(), i), 1063) != want.size())
                    ++mismatches;
            }
            OX5_destroyStream(stream);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches.load(), 0);
}
