#include "core/io/CompoundFile.h"
#include "core/text/CodePage.h"

#include "core/tests/support/TestText.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace quor {
namespace {

namespace fs = std::filesystem;

using quor::test::pathText;

constexpr int64_t kSame = INT64_MIN; // a length copy that takes the real length

// One stream to put into a test file.
struct StreamSpec {
    std::string name;
    std::string data;
    uint32_t blockSize = 64;
    std::array<int64_t, 3> lengths = {kSame, kSame, kSame};
    uint32_t padding = 0;      // bytes of the name area after the name
    int64_t recordLength = -1; // overrides L when not negative
    int64_t nameLength = -1;   // overrides N when not negative
};

// A compound file built byte by byte from the layout, with where each chain's data ends.
struct Image {
    std::vector<uint8_t> bytes;
    int64_t directoryEnd = 0;         // file offset just past the directory's last byte
    std::vector<int64_t> streamEnds;  // the same for each stream (0 for an empty one)
    std::vector<int64_t> firstBlocks; // first block of each stream
    std::vector<std::vector<int64_t>> streamBlocks;
};

void put64(std::vector<uint8_t>& bytes, size_t offset, uint64_t value)
{
    for (int i = 0; i < 8; ++i)
        bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

void put32(std::vector<uint8_t>& bytes, size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

void append64(std::string& out, uint64_t value)
{
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<char>(value >> (8 * i)));
}

void append32(std::string& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>(value >> (8 * i)));
}

int64_t blocksFor(size_t length, uint32_t blockSize)
{
    const size_t payload = blockSize - 8;
    return std::max<int64_t>(1, static_cast<int64_t>((length + payload - 1) / payload));
}

// Writes data over the blocks of a chain and links them.
void fillChain(std::vector<uint8_t>& bytes, const std::vector<int64_t>& blocks, uint32_t blockSize,
               const std::string& data)
{
    const size_t payload = blockSize - 8;
    for (size_t i = 0; i < blocks.size(); ++i) {
        put64(bytes, blocks[i], i + 1 < blocks.size() ? blocks[i + 1] : 0);
        const size_t from = i * payload;
        if (from < data.size())
            std::memcpy(&bytes[blocks[i] + 8], data.data() + from, std::min(payload, data.size() - from));
    }
}

int64_t dataEnd(const std::vector<int64_t>& blocks, uint32_t blockSize, size_t length)
{
    if (length == 0)
        return 0;
    const size_t payload = blockSize - 8;
    return blocks[(length - 1) / payload] + 8 + static_cast<int64_t>((length - 1) % payload) + 1;
}

// The directory's blocks come first; stream blocks follow, allocated round-robin so the chains interleave as in a
// file whose streams grew together.
Image buildImage(const std::vector<StreamSpec>& streams, uint32_t directoryBlock = 256,
                 std::array<int64_t, 3> directoryLengths = {kSame, kSame, kSame})
{
    Image image;
    auto allocate = [&](uint32_t size) {
        const int64_t offset = static_cast<int64_t>(image.bytes.size());
        image.bytes.resize(image.bytes.size() + size);
        return offset;
    };

    size_t entriesSize = 0;
    for (const StreamSpec& spec : streams)
        entriesSize += 44 + spec.name.size() + spec.padding;
    std::vector<int64_t> directoryBlocks;
    while (static_cast<int64_t>(directoryBlocks.size()) < blocksFor(54 + entriesSize, directoryBlock))
        directoryBlocks.push_back(allocate(directoryBlock));

    image.streamBlocks.resize(streams.size());
    for (bool more = true; more;) {
        more = false;
        for (size_t s = 0; s < streams.size(); ++s) {
            auto& blocks = image.streamBlocks[s];
            if (static_cast<int64_t>(blocks.size()) < blocksFor(streams[s].data.size(), streams[s].blockSize)) {
                blocks.push_back(allocate(streams[s].blockSize));
                more = true;
            }
        }
    }

    std::string entries;
    for (size_t s = 0; s < streams.size(); ++s) {
        const StreamSpec& spec = streams[s];
        append64(entries, image.streamBlocks[s][0]);
        for (int64_t copy : spec.lengths)
            append64(entries, copy == kSame ? spec.data.size() : copy);
        append32(entries, spec.blockSize);
        const uint32_t nameArea = static_cast<uint32_t>(spec.name.size() + spec.padding);
        append32(entries, spec.recordLength >= 0 ? static_cast<uint32_t>(spec.recordLength) : nameArea + 4);
        append32(entries, spec.nameLength >= 0 ? static_cast<uint32_t>(spec.nameLength) : spec.name.size());
        entries += spec.name;
        entries.append(spec.padding, '\xee');
    }

    const int64_t directoryLength = 54 + static_cast<int64_t>(entries.size());
    std::string directory;
    for (int64_t copy : directoryLengths)
        append64(directory, copy == kSame ? directoryLength : copy);
    append32(directory, directoryBlock);
    directory += std::string("QUOR COMPOUND FILE\0\0\0\0\0\0\0\0", 26);
    directory += entries;

    fillChain(image.bytes, directoryBlocks, directoryBlock, directory);
    image.directoryEnd = dataEnd(directoryBlocks, directoryBlock, directory.size());
    for (size_t s = 0; s < streams.size(); ++s) {
        fillChain(image.bytes, image.streamBlocks[s], streams[s].blockSize, streams[s].data);
        image.streamEnds.push_back(dataEnd(image.streamBlocks[s], streams[s].blockSize, streams[s].data.size()));
        image.firstBlocks.push_back(image.streamBlocks[s][0]);
    }
    return image;
}

// Writes the file in place and cuts it to size: replacing a file by truncating it to nothing costs a flush on some
// file systems, which the thousands of files below cannot afford.
void writeBytes(const fs::path& path, const uint8_t* data, size_t size)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, data, size, 0), static_cast<ssize_t>(size));
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);
    ::close(fd);
}

void writeImage(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    writeBytes(path, bytes.data(), bytes.size());
}

std::string pattern(size_t length, unsigned seed)
{
    std::string data(length, '\0');
    for (size_t i = 0; i < length; ++i)
        data[i] = static_cast<char>((i * 31 + seed * 17 + (i >> 8)) & 0xff);
    return data;
}

// The streams most tests use: several block sizes, interleaved chains, an empty stream.
std::vector<StreamSpec> sampleStreams()
{
    return {
        {"ch1.qcf", pattern(300, 1), 64},     {"ch1.qcd", pattern(1000, 2), 512}, {"notes", "", 64},
        {"markers.qlm", pattern(56, 3), 64}, // exactly one block of payload
        {"ecu_info", pattern(5000, 4), 4096},
    };
}

// Reads a whole stream in one call; nullopt when the read fails.
std::optional<std::string> readAll(CompoundFile& file, const std::string& name)
{
    CompoundFileStream* stream = file.openStream(name);
    if (!stream)
        return std::nullopt;
    std::string data(static_cast<size_t>(stream->length()), '\0');
    const bool ok = stream->read(data.data(), data.size());
    file.closeStream(stream);
    return ok ? std::optional<std::string>(data) : std::nullopt;
}

class CompoundFileTest : public testing::Test {
protected:
    fs::path m_folder = test::makeTempFolder("compound");
    fs::path m_path = m_folder / "log.qlo";

    bool openImage(CompoundFile& file, const Image& image)
    {
        writeImage(m_path, image.bytes);
        return file.open(pathText(m_path));
    }
};

TEST_F(CompoundFileTest, ReadsEveryStreamOfAWellFormedFile)
{
    const auto streams = sampleStreams();
    CompoundFile file;
    ASSERT_TRUE(openImage(file, buildImage(streams)));
    EXPECT_EQ(file.path(), pathText(m_path));
    ASSERT_EQ(file.entries().size(), streams.size());
    for (size_t i = 0; i < streams.size(); ++i) {
        EXPECT_EQ(file.entries()[i].name, streams[i].name);
        EXPECT_EQ(file.entries()[i].length, static_cast<int64_t>(streams[i].data.size()));
        EXPECT_EQ(file.entries()[i].blockSize, streams[i].blockSize);
        EXPECT_EQ(readAll(file, streams[i].name), streams[i].data) << streams[i].name;
    }

    // Odd-sized reads cross the 56-byte payloads of 64-byte blocks and join them.
    CompoundFileStream* stream = file.openStream("ch1.qcf");
    ASSERT_NE(stream, nullptr);
    std::string joined;
    for (size_t chunk : {1, 54, 2, 56, 57, 100, 30}) {
        std::string part(chunk, '\0');
        ASSERT_TRUE(stream->read(part.data(), chunk)) << "chunk " << chunk;
        joined += part;
        EXPECT_EQ(stream->position(), static_cast<int64_t>(joined.size()));
    }
    EXPECT_EQ(joined, streams[0].data);
    EXPECT_TRUE(stream->atEnd());
}

TEST_F(CompoundFileTest, LargeDirectoryIsReadAcrossManyWindowsAndBlocks)
{
    std::vector<StreamSpec> streams;
    for (int i = 0; i < 300; ++i)
        streams.push_back({"channel" + std::to_string(i) + ".qcf",
                           pattern(i % 70, i),
                           64,
                           {kSame, kSame, kSame},
                           static_cast<uint32_t>(i % 5)});
    CompoundFile file;
    ASSERT_TRUE(openImage(file, buildImage(streams, 100)));
    ASSERT_EQ(file.entries().size(), streams.size());
    for (size_t i = 0; i < streams.size(); i += 37)
        EXPECT_EQ(readAll(file, streams[i].name), streams[i].data) << streams[i].name;
    EXPECT_EQ(file.entries().back().name, streams.back().name);
}

TEST_F(CompoundFileTest, StoredLengthsAreTakenByTwoOutOfThree)
{
    struct Row {
        std::array<int64_t, 3> copies;
        int64_t expected;
    };
    // Directory copies: the real length is 100 (header and one entry named "ab").
    const Row directoryRows[] = {
        {{100, 100, 7}, 100}, {{100, 7, 100}, 100}, {{7, 100, 100}, 100},
        {{1, 100, 3}, 100},   {{100, 1, 3}, 1},     {{1, 2, 3}, 2},
    };
    for (const Row& row : directoryRows) {
        CompoundFile file;
        const bool opened = openImage(file, buildImage({{"ab", "xy", 64}}, 256, row.copies));
        EXPECT_EQ(opened, row.expected == 100) << row.copies[0] << "," << row.copies[1] << "," << row.copies[2];
        if (opened) {
            EXPECT_EQ(readAll(file, "ab"), "xy");
        }
    }

    const Row entryRows[] = {
        {{10, 10, 3}, 10}, {{10, 3, 10}, 10}, {{3, 10, 10}, 10}, {{1, 2, 3}, 2}, {{-5, 0, 7}, 0},
    };
    for (const Row& row : entryRows) {
        CompoundFile file;
        ASSERT_TRUE(openImage(file, buildImage({{"s", pattern(10, 9), 64, row.copies}})));
        EXPECT_EQ(file.entries()[0].length, row.expected)
            << row.copies[0] << "," << row.copies[1] << "," << row.copies[2];
    }
}

TEST_F(CompoundFileTest, HeaderAndDirectoryChecks)
{
    struct Row {
        const char* what;
        std::function<void(Image&)> damage;
        bool opens;
        size_t entries;
    };
    const Row rows[] = {
        {"intact", [](Image&) {}, true, 1},
        {"garbage after the magic's zero", [](Image& i) { i.bytes[36 + 19] = 'Z', i.bytes[36 + 25] = 0xff; }, true, 1},
        {"wrong magic letter", [](Image& i) { i.bytes[36 + 17] = 'X'; }, false, 0},
        {"magic without its zero", [](Image& i) { i.bytes[36 + 18] = '!'; }, false, 0},
        {"directory length 54", [](Image& i) { put64(i.bytes, 8, 54), put64(i.bytes, 16, 54), put64(i.bytes, 24, 54); },
         false, 0},
        {"directory length 55 (a cut entry)",
         [](Image& i) { put64(i.bytes, 8, 55), put64(i.bytes, 16, 55), put64(i.bytes, 24, 55); }, false, 0},
        {"negative directory length",
         [](Image& i) { put64(i.bytes, 8, -100), put64(i.bytes, 16, -100), put64(i.bytes, 24, -100); }, false, 0},
        {"directory block size 8", [](Image& i) { put32(i.bytes, 32, 8); }, false, 0},
        {"directory block size 0", [](Image& i) { put32(i.bytes, 32, 0); }, false, 0},
        {"directory chain ends early", [](Image& i) { put64(i.bytes, 0, 0); }, false, 0},
        {"directory links beyond any offset", [](Image& i) { put64(i.bytes, 0, 0x7fffffffffffff00); }, false, 0},
    };
    for (const Row& row : rows) {
        Image image = buildImage({{"ab", "xy", 64}}, 64);
        row.damage(image);
        CompoundFile file;
        EXPECT_EQ(openImage(file, image), row.opens) << row.what;
        EXPECT_EQ(file.entries().size(), row.entries) << row.what;
        EXPECT_EQ(file.lastError().code, 0) << row.what << ": structural damage is no error of the system";
    }
}

TEST_F(CompoundFileTest, RecordAndNameLengthBounds)
{
    struct Row {
        int64_t recordLength;
        int64_t nameLength;
        bool opens;
    };
    // The second entry carries the bounds under test; the first entry is always read.
    const Row rows[] = {
        {3, 0, false}, {4, 0, true}, {0x10000001, 4, false}, {0xffffffff, 4, false}, {12, 9, false}, {12, 8, true},
    };
    for (const Row& row : rows) {
        StreamSpec second{"abcdefgh", "x", 64};
        second.recordLength = row.recordLength;
        second.nameLength = row.nameLength;
        if (row.recordLength == 4)
            second.name.clear();
        CompoundFile file;
        EXPECT_EQ(openImage(file, buildImage({{"first", "1", 64}, second})), row.opens)
            << "L " << row.recordLength << " N " << row.nameLength;
        ASSERT_GE(file.entries().size(), 1u);
        EXPECT_EQ(file.entries()[0].name, "first") << "entries read before the damage stay";
        EXPECT_EQ(file.entries().size(), row.opens ? 2u : 1u);
    }
}

// A record of 0x10000000 bytes is accepted when the directory really holds it. The name area is a hole in a sparse
// file, so the test writes only the bytes that matter.
TEST_F(CompoundFileTest, LargestRecordIsAcceptedWhenPresent)
{
    constexpr uint32_t kRecordLength = 0x10000000;
    constexpr uint32_t kBlockSize = 8 + 54 + 44 + kRecordLength - 4;
    std::vector<uint8_t> head(8 + 54 + 44 + 4);
    put64(head, 0, 0);
    for (int i = 0; i < 3; ++i)
        put64(head, 8 + 8 * i, 54 + 40 + uint64_t(kRecordLength));
    put32(head, 32, kBlockSize);
    std::memcpy(&head[36], "QUOR COMPOUND FILE", 19);
    put64(head, 62, 0);
    put32(head, 62 + 32, 64);
    put32(head, 62 + 36, kRecordLength);
    put32(head, 62 + 40, 4);
    std::memcpy(&head[62 + 44], "big!", 4);
    writeBytes(m_path, head.data(), head.size());
    fs::resize_file(m_path, kBlockSize);

    CompoundFile file;
    ASSERT_TRUE(file.open(pathText(m_path)));
    ASSERT_EQ(file.entries().size(), 1u);
    EXPECT_EQ(file.entries()[0].name, "big!");

    fs::resize_file(m_path, kBlockSize - 1); // one byte of the name area missing
    EXPECT_FALSE(file.open(pathText(m_path)));
}

TEST_F(CompoundFileTest, OpenStreamFindsTheFirstOfEqualNames)
{
    CompoundFile file;
    ASSERT_TRUE(openImage(file, buildImage({{"dup", "first", 64}, {"dup", "second", 64}, {"du", "x", 64}})));
    EXPECT_EQ(readAll(file, "dup"), "first");
    EXPECT_EQ(readAll(file, "du"), "x");
    EXPECT_EQ(file.openStream("d"), nullptr);
    EXPECT_EQ(file.lastError().code, CompoundFileStreamNotFound);
    EXPECT_EQ(file.openStream(std::string_view("dup\0", 4)), nullptr);
}

TEST_F(CompoundFileTest, ReadsAreAllOrNothing)
{
    CompoundFile file;
    ASSERT_TRUE(openImage(file, buildImage({{"s", pattern(120, 5), 64}})));
    CompoundFileStream* stream = file.openStream("s");
    ASSERT_NE(stream, nullptr);
    EXPECT_FALSE(stream->atEnd());
    EXPECT_TRUE(stream->read(nullptr, 0));
    std::string buffer(120, '\0');
    ASSERT_TRUE(stream->read(buffer.data(), 111));
    EXPECT_FALSE(stream->read(buffer.data(), 10)) << "10 asked with 9 left";
    EXPECT_EQ(stream->position(), 111);
    ASSERT_TRUE(stream->read(buffer.data() + 111, 9));
    EXPECT_EQ(buffer, pattern(120, 5));
    EXPECT_TRUE(stream->atEnd());
    EXPECT_FALSE(stream->read(buffer.data(), 1));
    EXPECT_FALSE(stream->read(buffer.data(), UINT64_MAX));
}

TEST_F(CompoundFileTest, SeekWalksForwardAndRestartsBackward)
{
    const std::string data = pattern(500, 6);
    CompoundFile file;
    ASSERT_TRUE(openImage(file, buildImage({{"other", pattern(300, 1), 64}, {"s", data, 64}})));
    CompoundFileStream* stream = file.openStream("s");
    ASSERT_NE(stream, nullptr);
    struct Row {
        int64_t position;
        bool ok;
    };
    const Row rows[] = {{499, true}, {0, true},   {500, false}, {-1, false},   {56, true},        {55, true},
                        {112, true}, {300, true}, {57, true},   {1000, false}, {INT64_MAX, false}};
    int64_t expectedPosition = 0;
    for (const Row& row : rows) {
        EXPECT_EQ(stream->seek(row.position), row.ok) << row.position;
        if (row.ok)
            expectedPosition = row.position;
        EXPECT_EQ(stream->position(), expectedPosition) << row.position;
        char byte;
        if (expectedPosition < 500) {
            ASSERT_TRUE(stream->read(&byte, 1)) << row.position;
            EXPECT_EQ(byte, data[expectedPosition]) << row.position;
            ++expectedPosition;
        }
    }

    // Two readers on one stream keep their own positions.
    CompoundFileStream* a = file.openStream("s");
    CompoundFileStream* b = file.openStream("s");
    ASSERT_TRUE(a->seek(200));
    char x, y;
    ASSERT_TRUE(b->read(&y, 1));
    ASSERT_TRUE(a->read(&x, 1));
    EXPECT_EQ(x, data[200]);
    EXPECT_EQ(y, data[0]);
    EXPECT_EQ(a->position(), 201);
    EXPECT_EQ(b->position(), 1);

    CompoundFile emptyFile;
    ASSERT_TRUE(openImage(emptyFile, buildImage({{"e", "", 64}})));
    CompoundFileStream* empty = emptyFile.openStream("e");
    EXPECT_FALSE(empty->seek(0)) << "an empty stream has no position to seek to";
    EXPECT_TRUE(empty->atEnd());
}

TEST_F(CompoundFileTest, BrokenChainsFailTheReadThatReachesThem)
{
    const std::string data = pattern(200, 7);
    struct Row {
        const char* what;
        std::function<void(Image&)> damage;
        int64_t intactBytes; // readable before the damage: a link that does not point forward is rejected as soon
                             // as its block is entered, others when the block they name is entered
    };
    const Row rows[] = {
        {"second block links back to the first",
         [](Image& i) { put64(i.bytes, i.streamBlocks[0][1], i.streamBlocks[0][0]); }, 56},
        {"second block links to itself", [](Image& i) { put64(i.bytes, i.streamBlocks[0][1], i.streamBlocks[0][1]); },
         56},
        {"negative link", [](Image& i) { put64(i.bytes, i.streamBlocks[0][1], -64); }, 56},
        {"chain ends early", [](Image& i) { put64(i.bytes, i.streamBlocks[0][1], 0); }, 112},
        {"link past the end of the file", [](Image& i) { put64(i.bytes, i.streamBlocks[0][1], 1 << 30); }, 112},
        {"link near the largest offset", [](Image& i) { put64(i.bytes, i.streamBlocks[0][1], INT64_MAX - 10); }, 112},
    };
    for (const Row& row : rows) {
        Image image = buildImage({{"s", data, 64}});
        ASSERT_EQ(image.streamBlocks[0].size(), 4u);
        row.damage(image);
        CompoundFile file;
        ASSERT_TRUE(openImage(file, image)) << row.what;
        CompoundFileStream* stream = file.openStream("s");
        std::string buffer(200, '\0');
        ASSERT_TRUE(stream->read(buffer.data(), row.intactBytes)) << row.what;
        EXPECT_EQ(buffer.substr(0, row.intactBytes), data.substr(0, row.intactBytes)) << row.what;
        EXPECT_FALSE(stream->read(buffer.data(), 1)) << row.what;
        EXPECT_EQ(stream->position(), row.intactBytes) << row.what;
        EXPECT_FALSE(stream->seek(row.intactBytes)) << row.what;
        EXPECT_EQ(stream->position(), row.intactBytes) << row.what;
        ASSERT_TRUE(stream->seek(row.intactBytes - 1)) << row.what;
        ASSERT_TRUE(stream->seek(3)) << row.what;
        EXPECT_FALSE(stream->read(buffer.data(), 197)) << row.what;
        EXPECT_EQ(stream->position(), 3) << row.what;
        EXPECT_EQ(file.lastError().code, 0) << row.what;
    }

    struct EntryRow {
        const char* what;
        int64_t firstBlock;
        uint32_t blockSize;
    };
    const EntryRow entryRows[] = {{"no first block", 0, 64},
                                  {"negative first block", -8, 64},
                                  {"first block past the end", 1 << 20, 64},
                                  {"block size 8", -1, 8},
                                  {"block size 0", -1, 0}};
    for (const EntryRow& row : entryRows) {
        Image image = buildImage({{"s", data, 64}});
        // The entry follows the 62 bytes of header: first block, then lengths, then its block size.
        if (row.firstBlock != -1)
            put64(image.bytes, 62, row.firstBlock);
        put32(image.bytes, 62 + 32, row.blockSize);
        CompoundFile file;
        ASSERT_TRUE(openImage(file, image)) << row.what;
        CompoundFileStream* stream = file.openStream("s");
        char byte;
        EXPECT_FALSE(stream->read(&byte, 1)) << row.what;
        EXPECT_FALSE(stream->seek(1)) << row.what;
        EXPECT_TRUE(stream->read(&byte, 0)) << row.what;
    }
}

// Every prefix of a valid file: the directory opens exactly when its bytes are all there, and each stream reads
// exactly when its bytes are all there.
TEST_F(CompoundFileTest, TruncationAtEveryLength)
{
    const std::vector<StreamSpec> streams = {
        {"ch1.qcf", pattern(300, 1), 64},    {"ch1.qcd", pattern(700, 2), 256},  {"notes", "", 64},
        {"markers.qlm", pattern(56, 3), 64}, {"ecu_info", pattern(400, 4), 128},
    };
    const Image image = buildImage(streams, 128);
    for (size_t length = 0; length <= image.bytes.size(); ++length) {
        writeBytes(m_path, image.bytes.data(), length);
        CompoundFile file;
        const bool opened = file.open(pathText(m_path));
        ASSERT_EQ(opened, static_cast<int64_t>(length) >= image.directoryEnd) << "length " << length;
        if (!opened)
            continue;
        for (size_t s = 0; s < streams.size(); ++s) {
            const auto data = readAll(file, streams[s].name);
            ASSERT_EQ(data.has_value(), static_cast<int64_t>(length) >= image.streamEnds[s])
                << "length " << length << " stream " << streams[s].name;
            if (data) {
                EXPECT_EQ(*data, streams[s].data);
            }
        }
    }
}

// Streams in blocks of 64 to 512 bytes taking turns through a file of many pages (read through its mapping), and
// the same file changed while it is open: cut short, links rewritten, grown. Whatever lies before a cut reads as
// before; reads that reach past the cut, past the length the file had when opened or through a rewritten link
// answer false, and nothing crashes.
TEST_F(CompoundFileTest, ScatteredBlocksAndAFileChangedWhileOpen)
{
    const std::vector<StreamSpec> streams = {
        {"a", pattern(20000, 1), 64},
        {"b", pattern(30000, 2), 200},
        {"c", pattern(9000, 3), 512},
        {"d", pattern(40000, 4), 4096},
    };
    const Image image = buildImage(streams, 128);
    const auto size = static_cast<int64_t>(image.bytes.size());
    const int64_t page = ::sysconf(_SC_PAGESIZE);
    ASSERT_GT(size, 20 * page);
    const auto reopen = [&](CompoundFile& file) {
        writeImage(m_path, image.bytes);
        return file.open(pathText(m_path));
    };
    {
        CompoundFile file;
        ASSERT_TRUE(reopen(file));
        for (const StreamSpec& stream : streams)
            EXPECT_EQ(readAll(file, stream.name), stream.data) << stream.name;
    }

    // Cut at page boundaries (past the cut's page nothing of the file is left to map) and inside a page.
    for (int64_t cut : {size / 2 / page * page, size / 5 / page * page, (size - 1) / page * page, size / 3 + 5}) {
        SCOPED_TRACE(cut);
        CompoundFile file;
        ASSERT_TRUE(reopen(file));
        CompoundFileStream* started = file.openStream("b");
        char first[100];
        ASSERT_TRUE(started->read(first, sizeof first));
        fs::resize_file(m_path, cut);
        for (size_t s = 0; s < streams.size(); ++s) {
            const std::optional<std::string> data = readAll(file, streams[s].name);
            if (image.streamEnds[s] <= cut) {
                EXPECT_EQ(data, streams[s].data) << streams[s].name;
            } else if (cut % page == 0) {
                EXPECT_FALSE(data.has_value()) << streams[s].name;
            }
        }
        std::string rest(streams[1].data.size() - sizeof first, '\0');
        const bool restRead = started->read(rest.data(), rest.size());
        if (image.streamEnds[1] <= cut) {
            EXPECT_TRUE(restRead);
            EXPECT_EQ(std::string(first, sizeof first) + rest, streams[1].data);
        } else if (cut % page == 0) {
            EXPECT_FALSE(restRead);
        }
        EXPECT_EQ(file.lastError().code, 0) << "a cut file is damage, not a failure of the system";
    }

    // Links rewritten under the open file: past the file's end, backwards, into bytes appended after opening.
    struct Row {
        const char* what;
        int64_t link;
    };
    const Row rows[] = {{"past the end", size + 64},
                        {"far past the end", int64_t{1} << 40},
                        {"backwards", image.streamBlocks[0][0]},
                        {"into bytes appended after opening", size}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        CompoundFile file;
        ASSERT_TRUE(reopen(file));
        const int fd = ::open(m_path.c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        std::vector<uint8_t> link(8);
        put64(link, 0, static_cast<uint64_t>(row.link));
        ASSERT_EQ(::pwrite(fd, link.data(), 8, image.streamBlocks[0][2]), 8);
        const std::vector<uint8_t> appended(4096, 0x11);
        ASSERT_EQ(::pwrite(fd, appended.data(), appended.size(), size), static_cast<ssize_t>(appended.size()));
        ::close(fd);
        CompoundFileStream* stream = file.openStream("a");
        std::string bytes(streams[0].data.size(), '\0');
        ASSERT_TRUE(stream->read(bytes.data(), 2 * 56)) << "the blocks before the rewritten link";
        EXPECT_EQ(bytes.substr(0, 2 * 56), streams[0].data.substr(0, 2 * 56));
        EXPECT_FALSE(stream->read(bytes.data(), bytes.size() - 2 * 56));
        EXPECT_EQ(stream->position(), 2 * 56);
        EXPECT_EQ(readAll(file, "c"), streams[2].data) << "other streams are untouched";
    }
}

// The bytes readPieces hands over, joined in room made beforehand: a piece whose bytes are gone leaves the copy by a
// jump, so nothing is allocated on the way.
struct JoinedPieces {
    std::string room = std::string(65536, '\0');
    size_t length = 0;
    uint32_t largest = 0;
    std::string bytes() const { return room.substr(0, length); }
    static void take(void* context, const uint8_t* data, uint32_t size)
    {
        auto& joined = *static_cast<JoinedPieces*>(context);
        std::memcpy(joined.room.data() + joined.length, data, size);
        std::atomic_signal_fence(std::memory_order_seq_cst);
        joined.length += size;
        joined.largest = std::max(joined.largest, size);
    }
};

// Pieces give the bytes reads give: views within one block's payload where the stream is read in place (blocks
// shorter than a page of a mapped file), copies otherwise; a stream that ends, a broken link or a file cut short ends
// them after the last whole piece before it.
TEST_F(CompoundFileTest, PiecesGiveTheStreamAsReadsDo)
{
    const std::vector<StreamSpec> streams = {
        {"a", pattern(20000, 1), 64},
        {"b", pattern(30000, 2), 200},
        {"c", pattern(9000, 3), 512},
        {"d", pattern(40000, 4), 4096},
    };
    const Image image = buildImage(streams, 128);
    const int64_t page = ::sysconf(_SC_PAGESIZE);
    {
        CompoundFile file;
        ASSERT_TRUE(openImage(file, image));
        for (const StreamSpec& spec : streams) {
            SCOPED_TRACE(spec.name);
            CompoundFileStream* stream = file.openStream(spec.name);
            EXPECT_EQ(stream->readsInPlace(), spec.blockSize < page);
            JoinedPieces joined;
            uint64_t total = 0;
            for (uint64_t chunk : {1, 55, 2, 700, 5000}) {
                total += stream->readPieces(chunk, &JoinedPieces::take, &joined);
                EXPECT_EQ(stream->position(), static_cast<int64_t>(total));
            }
            // Past the end: what is left, then nothing.
            total += stream->readPieces(spec.data.size(), &JoinedPieces::take, &joined);
            EXPECT_EQ(total, spec.data.size());
            EXPECT_EQ(stream->readPieces(10, &JoinedPieces::take, &joined), 0u);
            EXPECT_EQ(joined.bytes(), spec.data);
            if (stream->readsInPlace()) {
                EXPECT_LE(joined.largest, spec.blockSize - 8);
            }
            // After a seek, from there on.
            ASSERT_TRUE(stream->seek(1234));
            JoinedPieces after;
            EXPECT_EQ(stream->readPieces(3000, &JoinedPieces::take, &after), 3000u);
            EXPECT_EQ(after.bytes(), spec.data.substr(1234, 3000));
        }
    }

    // The link of block 2 of "a" rewritten to point back: the block cannot be entered, so the two before it.
    {
        std::vector<uint8_t> bytes = image.bytes;
        put64(bytes, static_cast<size_t>(image.streamBlocks[0][2]), static_cast<uint64_t>(image.streamBlocks[0][0]));
        writeImage(m_path, bytes);
        CompoundFile file;
        ASSERT_TRUE(file.open(pathText(m_path)));
        CompoundFileStream* stream = file.openStream("a");
        JoinedPieces joined;
        EXPECT_EQ(stream->readPieces(streams[0].data.size(), &JoinedPieces::take, &joined), 2u * 56);
        EXPECT_EQ(joined.bytes(), streams[0].data.substr(0, 2 * 56));
        EXPECT_EQ(stream->position(), 2 * 56);
    }

    // The file cut short at a page boundary while open: every stream gives the bytes before the cut, as whole pieces,
    // and stops there without crashing.
    {
        CompoundFile file;
        ASSERT_TRUE(openImage(file, image));
        const int64_t cut = static_cast<int64_t>(image.bytes.size()) / 2 / page * page;
        fs::resize_file(m_path, cut);
        for (size_t s = 0; s < streams.size(); ++s) {
            SCOPED_TRACE(streams[s].name);
            CompoundFileStream* stream = file.openStream(streams[s].name);
            JoinedPieces joined;
            const uint64_t got = stream->readPieces(streams[s].data.size(), &JoinedPieces::take, &joined);
            EXPECT_EQ(got, joined.length);
            EXPECT_EQ(joined.bytes(), streams[s].data.substr(0, got));
            if (image.streamEnds[s] <= cut) {
                EXPECT_EQ(got, streams[s].data.size());
            } else {
                EXPECT_LT(got, streams[s].data.size());
            }
            EXPECT_EQ(stream->position(), static_cast<int64_t>(got));
        }
    }
}

// A stream read once keeps its chain of blocks and walks it again without waiting for each link; a link rewritten
// while the file is open still decides. After it changed, the second reading, by pieces or by reads, and every seek
// after it go as the links go now.
TEST_F(CompoundFileTest, ChainsFoundBeforeFollowLinksRewrittenSince)
{
    const std::string data = pattern(40 * 56, 7);
    const Image image = buildImage({{"a", data, 64}, {"b", pattern(3000, 8), 200}}, 128);
    const std::vector<int64_t>& blocks = image.streamBlocks[0];
    // Block 5 of "a" rewritten to link to block 7: block 6 is left out and the stream ends a block early.
    const std::string skipped = data.substr(0, 6 * 56) + data.substr(7 * 56);
    for (const bool byPieces : {true, false}) {
        SCOPED_TRACE(byPieces ? "by pieces" : "by reads, then by pieces");
        CompoundFile file;
        ASSERT_TRUE(openImage(file, image));
        CompoundFileStream* stream = file.openStream("a");
        ASSERT_TRUE(stream->readsInPlace());
        JoinedPieces whole;
        ASSERT_EQ(stream->readPieces(data.size(), &JoinedPieces::take, &whole), data.size());
        ASSERT_EQ(whole.bytes(), data);

        const int fd = ::open(m_path.c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        std::vector<uint8_t> link(8);
        put64(link, 0, static_cast<uint64_t>(blocks[7]));
        ASSERT_EQ(::pwrite(fd, link.data(), 8, blocks[5]), 8);
        ::close(fd);

        ASSERT_TRUE(stream->seek(0));
        if (!byPieces) {
            std::string read(skipped.size(), '\0');
            ASSERT_TRUE(stream->read(read.data(), read.size()));
            EXPECT_EQ(read, skipped);
            char more;
            EXPECT_FALSE(stream->read(&more, 1)) << "the chain ends a block early";
            ASSERT_TRUE(stream->seek(0));
        }
        JoinedPieces again;
        EXPECT_EQ(stream->readPieces(data.size(), &JoinedPieces::take, &again), skipped.size());
        EXPECT_EQ(again.bytes(), skipped);
        ASSERT_TRUE(stream->seek(6 * 56 + 3));
        char at[50];
        ASSERT_TRUE(stream->read(at, sizeof at));
        EXPECT_EQ(std::string(at, sizeof at), data.substr(7 * 56 + 3, sizeof at)) << "block 6 is now block 7";
    }
}

// Opening finds the chains of the streams in blocks shorter than a page in one pass over the file, a window of 1 MiB
// at a time, and lends each to the reader of its stream: seeks go straight to the block the chain names. Here the
// link of block 189 of "a" lies across the end of the first window. A second reader opened beside the first finds
// its chain itself; the chain given back at closing serves the next reader.
TEST_F(CompoundFileTest, ChainsFoundAtOpeningServeEveryReader)
{
    // Blocks of "a" (1,452 bytes) and of "big" (4,096) take turns: block k of "a" starts 5,548 * k bytes into the
    // window that starts at the first, and 5,548 * 189 = 1 MiB - 4.
    constexpr size_t kPayload = 1452 - 8;
    const std::string data = pattern(300000, 5);
    const Image image = buildImage({{"a", data, 1452}, {"big", pattern(800000, 6), 4096}}, 256);
    ASSERT_EQ(image.streamBlocks[0][189] - image.streamBlocks[0][0], (1 << 20) - 4);
    CompoundFile file;
    ASSERT_TRUE(openImage(file, image));
    const auto readAt = [&](CompoundFileStream* stream, size_t at, size_t n) {
        std::string bytes(n, '\0');
        return stream->seek(static_cast<int64_t>(at)) && stream->read(bytes.data(), n) ? bytes : std::string();
    };
    const size_t far[] = {189 * kPayload + 3, 190 * kPayload - 10, 205 * kPayload, data.size() - 700, 100};
    CompoundFileStream* first = file.openStream("a");
    CompoundFileStream* second = file.openStream("a");
    for (size_t at : far) {
        EXPECT_EQ(readAt(first, at, 600), data.substr(at, 600)) << at;
        EXPECT_EQ(readAt(second, at, 600), data.substr(at, 600)) << at;
    }
    ASSERT_TRUE(first->seek(0));
    JoinedPieces joined;
    joined.room.resize(data.size());
    EXPECT_EQ(first->readPieces(data.size(), &JoinedPieces::take, &joined), data.size());
    EXPECT_TRUE(joined.bytes() == data);
    EXPECT_TRUE(file.closeStream(first));
    EXPECT_TRUE(file.closeStream(second));
    CompoundFileStream* third = file.openStream("a");
    for (size_t at : far)
        EXPECT_EQ(readAt(third, at, 600), data.substr(at, 600)) << at;
    EXPECT_EQ(readAll(file, "big"), pattern(800000, 6));
}

// A damaged directory whose entries all name one chain: the chains found at opening stop growing once they hold more
// blocks than the file has room for, and every stream still reads as its links say.
TEST_F(CompoundFileTest, EntriesSharingOneChainReadAsTheirLinksSay)
{
    constexpr size_t kEntries = 300;
    const std::string data = pattern(20000, 9);
    std::vector<StreamSpec> streams;
    for (size_t i = 0; i < kEntries; ++i) {
        char name[8];
        std::snprintf(name, sizeof name, "a%03zu", i);
        streams.push_back({name, i == 0 ? data : "x", 64});
    }
    // The directory in one block: entry i (48 bytes with its name) starts 8 + 54 + 48 * i bytes into the file.
    Image image = buildImage(streams, 65536);
    for (size_t i = 1; i < kEntries; ++i) {
        const size_t entry = 8 + 54 + 48 * i;
        put64(image.bytes, entry, static_cast<uint64_t>(image.firstBlocks[0]));
        for (size_t copy = 0; copy < 3; ++copy)
            put64(image.bytes, entry + 8 + 8 * copy, data.size());
    }
    CompoundFile file;
    ASSERT_TRUE(openImage(file, image));
    ASSERT_EQ(file.entries().size(), kEntries);
    for (size_t i : {size_t{0}, size_t{1}, size_t{150}, kEntries - 1}) {
        EXPECT_TRUE(readAll(file, streams[i].name) == data) << i;
        CompoundFileStream* stream = file.openStream(streams[i].name);
        JoinedPieces joined;
        EXPECT_EQ(stream->readPieces(data.size(), &JoinedPieces::take, &joined), data.size()) << i;
        EXPECT_TRUE(joined.bytes() == data) << i;
        ASSERT_TRUE(stream->seek(19000));
        char tail[1000];
        ASSERT_TRUE(stream->read(tail, sizeof tail));
        EXPECT_EQ(std::string(tail, sizeof tail), data.substr(19000)) << i;
    }
}

// Streams in blocks of a page or more whose blocks follow each other in the file are read a run of blocks at a time;
// what they read is what following the links block by block gives, whether a link jumps elsewhere, points back, or
// leads past the end of the file (cut short or grown since it was opened).
TEST_F(CompoundFileTest, RunsOfPageBlocksReadAsTheirLinksSay)
{
    constexpr uint32_t kBlock = 4096;
    constexpr size_t kPayload = kBlock - 8;
    const std::string data = pattern(25 * kPayload - 100, 12);
    // The small stream takes turns with the first three blocks of the large one; its other 22 follow each other.
    const Image image = buildImage({{"s", pattern(150, 2), 64}, {"big", data, kBlock}}, 256);
    const std::vector<int64_t>& blocks = image.streamBlocks[1];
    ASSERT_EQ(blocks.size(), 25u);
    ASSERT_EQ(blocks[20], blocks[3] + 17 * kBlock);

    // The payloads of blocks as a chain links them, from the first block on (past the data, a block holds zeros).
    const auto chainData = [&](const std::vector<size_t>& order) {
        std::string out;
        for (size_t b : order)
            out.append(reinterpret_cast<const char*>(image.bytes.data()) + blocks[b] + 8, kPayload);
        return out;
    };
    const int64_t page = ::sysconf(_SC_PAGESIZE);
    const int64_t cut = (blocks[18] / page + 1) * page;
    ASSERT_LT(cut, blocks[18] + kBlock);
    std::vector<size_t> straight(25);
    for (size_t b = 0; b < 25; ++b)
        straight[b] = b;
    std::vector<size_t> skipping = straight;
    skipping.erase(skipping.begin() + 8); // block 7 links to block 9

    struct Row {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
        std::string readable; // the bytes the stream reads from its start before a read fails
        bool afterOpening;    // the damage is done to the file while it is open
    };
    const Row rows[] = {
        {"intact", [](std::vector<uint8_t>&) {}, data, false},
        {"a link jumps over a block", [&](std::vector<uint8_t>& b) { put64(b, blocks[7], blocks[9]); },
         chainData(skipping).substr(0, 24 * kPayload), false},
        {"a link points back", [&](std::vector<uint8_t>& b) { put64(b, blocks[12], blocks[4]); },
         data.substr(0, 12 * kPayload), false},
        {"the chain ends early", [&](std::vector<uint8_t>& b) { put64(b, blocks[15], 0); },
         data.substr(0, 16 * kPayload), false},
        // Cut at the first page boundary inside block 18 (past it nothing of the file is left to map): what is
        // left of its payload still reads.
        {"the file cut inside a run", [&](std::vector<uint8_t>& b) { b.resize(static_cast<size_t>(cut)); },
         data.substr(0, 18 * kPayload + (cut - blocks[18] >= 8 ? static_cast<size_t>(cut - blocks[18] - 8) : 0)),
         true},
        {"a link into bytes added after opening",
         [&](std::vector<uint8_t>& b) {
             put64(b, blocks[22], b.size());
             b.resize(b.size() + kBlock, 0x11);
         },
         data.substr(0, 23 * kPayload), true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<uint8_t> bytes = image.bytes;
        if (!row.afterOpening)
            row.damage(bytes);
        writeImage(m_path, bytes);
        CompoundFile file;
        ASSERT_TRUE(file.open(pathText(m_path)));
        if (row.afterOpening) {
            row.damage(bytes);
            writeImage(m_path, bytes);
        }
        // In one read, in reads of odd sizes across the blocks, and from the middle of a block on.
        CompoundFileStream* stream = file.openStream("big");
        std::string all(data.size(), '\0');
        if (stream->read(all.data(), all.size())) {
            EXPECT_EQ(all, row.readable);
            ASSERT_TRUE(stream->seek(0));
        } else {
            EXPECT_LT(row.readable.size(), data.size());
            EXPECT_EQ(stream->position(), 0) << "a failed read does not move";
        }
        std::string joined;
        constexpr size_t kChunks[] = {1, 4087, 4089, 9000, 333};
        for (size_t i = 0; joined.size() < data.size(); ++i) {
            std::string part(std::min(kChunks[i % std::size(kChunks)], data.size() - joined.size()), '\0');
            if (!stream->read(part.data(), part.size()))
                break;
            joined += part;
        }
        EXPECT_LE(joined.size(), row.readable.size());
        EXPECT_GT(joined.size() + 9000, row.readable.size()) << "the reads stop at the damage";
        EXPECT_EQ(joined, row.readable.substr(0, joined.size()));
        if (row.readable.size() > 5 * kPayload + 7) {
            ASSERT_TRUE(stream->seek(static_cast<int64_t>(5 * kPayload + 7)));
            std::string rest(row.readable.size() - 5 * kPayload - 7, '\0');
            ASSERT_TRUE(stream->read(rest.data(), rest.size()));
            EXPECT_EQ(rest, row.readable.substr(5 * kPayload + 7));
            EXPECT_FALSE(row.readable.size() < data.size() && stream->read(rest.data(), 1));
        }
        EXPECT_EQ(readAll(file, "s"), pattern(150, 2));
        EXPECT_EQ(file.lastError().code, 0);
    }
}

// Random damage never crashes, throws or reads out of range: the file opens or not, streams read or not.
TEST_F(CompoundFileTest, FuzzedBytesAreRejectedCleanly)
{
    const auto streams = sampleStreams();
    const Image image = buildImage(streams, 128);
    // Offsets of the structure (links, lengths, sizes) are hit far more often than payload.
    std::vector<size_t> structural;
    for (size_t i = 0; i < 62 + 60; ++i)
        structural.push_back(i);
    for (const auto& blocks : image.streamBlocks)
        for (int64_t block : blocks)
            for (int i = 0; i < 8; ++i)
                structural.push_back(static_cast<size_t>(block) + i);

    std::mt19937 random(20240611);
    int opened = 0;
    for (int round = 0; round < 1500; ++round) {
        std::vector<uint8_t> bytes = image.bytes;
        const int flips = 1 + static_cast<int>(random() % 4);
        for (int f = 0; f < flips; ++f) {
            const size_t at = random() % 3 == 0 ? random() % bytes.size() : structural[random() % structural.size()];
            bytes[at] = random() % 4 == 0 ? 0xff : static_cast<uint8_t>(random());
        }
        if (random() % 8 == 0)
            bytes.resize(random() % bytes.size());
        writeImage(m_path, bytes);

        CompoundFile file;
        bool ok = false;
        ASSERT_NO_THROW(ok = file.open(pathText(m_path))) << "round " << round;
        opened += ok;
        for (const CompoundFileEntry& entry : file.entries()) {
            CompoundFileStream* stream = file.openStream(entry.name);
            ASSERT_NE(stream, nullptr);
            char buffer[700];
            for (int reads = 0; reads < 64 && !stream->atEnd(); ++reads) {
                const int64_t before = stream->position();
                const size_t n = 1 + random() % sizeof buffer;
                if (!stream->read(buffer, n)) {
                    EXPECT_EQ(stream->position(), before);
                    break;
                }
            }
            stream->seek(static_cast<int64_t>(random() % 6000));
            stream->read(buffer, 1 + random() % 100);
            file.closeStream(stream);
        }
        EXPECT_EQ(file.lastError().code == 0 || file.lastError().code == CompoundFileStreamNotFound, true);
    }
    EXPECT_GT(opened, 100) << "the damage should leave many files readable";
}

TEST_F(CompoundFileTest, SystemFailuresAreRaisedOrRecorded)
{
    // A missing file: recorded, not raised.
    CompoundFile missing;
    EXPECT_FALSE(missing.open(pathText(m_folder / "missing.qlo")));
    EXPECT_EQ(missing.lastError().code, CompoundFileOpenFailed);
    EXPECT_EQ(missing.lastError().systemError.value(), ENOENT);
    EXPECT_FALSE(missing.isOpen());

    // A pipe opens but cannot be read at an offset: a read failure of the system.
    const fs::path pipe = m_folder / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const int writer = ::open(pipe.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    {
        CompoundFile file;
        try {
            file.open(pathText(pipe));
            ADD_FAILURE() << "read failure not raised";
        } catch (const CompoundFileException& e) {
            EXPECT_EQ(e.code(), CompoundFileReadFailed);
            EXPECT_EQ(e.systemError().value(), ESPIPE);
            EXPECT_EQ(e.message(),
                      L"Read failure.  System error: " + String::fromMultiByte(CP_UTF8, std::strerror(ESPIPE)));
        }
        EXPECT_EQ(file.lastError().code, CompoundFileReadFailed);

        file.setThrowOnError(false);
        EXPECT_FALSE(file.open(pathText(pipe)));
        EXPECT_EQ(file.lastError().code, CompoundFileReadFailed);
    }
    ::close(writer);
}

TEST_F(CompoundFileTest, CloseReleasesReadersAndDirectory)
{
    CompoundFile file;
    file.close();
    ASSERT_TRUE(openImage(file, buildImage(sampleStreams())));
    CompoundFileStream* stream = file.openStream("notes");
    ASSERT_NE(stream, nullptr);
    CompoundFile other;
    EXPECT_FALSE(other.closeStream(stream)) << "not the other file's reader";
    EXPECT_TRUE(file.closeStream(stream));
    EXPECT_FALSE(file.closeStream(stream));

    file.openStream("ch1.qcf");
    file.close();
    EXPECT_FALSE(file.isOpen());
    EXPECT_TRUE(file.entries().empty());
    EXPECT_TRUE(file.path().empty());
    file.close();
    ASSERT_TRUE(file.open(pathText(m_path)));
    EXPECT_EQ(file.entries().size(), sampleStreams().size());
}

// The resident bytes of the process's mapping of path (/proc/self/smaps), 0 when it has none.
uint64_t residentMappingBytes(const fs::path& path)
{
    std::ifstream maps("/proc/self/smaps");
    const std::string name = path.string();
    bool inMapping = false;
    uint64_t resident = 0;
    for (std::string line; std::getline(maps, line);) {
        const std::string key = line.substr(0, line.find(' '));
        if (key.empty() || key.back() != ':') // a mapping's first line: its address range ... its path
            inMapping = line.size() >= name.size() && line.compare(line.size() - name.size(), name.size(), name) == 0;
        else if (inMapping && key == "Rss:")
            resident += std::stoull(line.substr(4)) * 1024;
    }
    return resident;
}

// A stream in blocks of a page or more is read with system calls only, also the rest of a block a read starts in:
// reading all of it leaves no more of the file resident in the process than opening it (the header and directory
// reads, which map at least a page and whatever the system maps around it) did.
TEST_F(CompoundFileTest, StreamsOfPageBlocksAreNotReadThroughTheMapping)
{
    const std::string data = pattern(8 << 20, 5);
    CompoundFile file;
    ASSERT_TRUE(openImage(file, buildImage({{"ch.qcd", data, 4096}})));
    CompoundFileStream* stream = file.openStream("ch.qcd");
    ASSERT_NE(stream, nullptr);
    const uint64_t opened = residentMappingBytes(m_path);
    std::string read(data.size(), '\0');
    // Reads of 50,000 bytes start inside a block: 168 of them.
    for (size_t at = 0; at < data.size(); at += 50000)
        ASSERT_TRUE(stream->read(read.data() + at, std::min<size_t>(50000, data.size() - at)));
    EXPECT_TRUE(read == data);
    EXPECT_EQ(residentMappingBytes(m_path), opened);
}

TEST(CompoundFileException, MessagesCarryTheCodeTextAndTheSystemText)
{
    struct Row {
        int32_t code;
        const char* text;
    };
    const Row rows[] = {{0, "No error"},
                        {1, "Unknown Error"},
                        {2, "Failed to seek to specified file offset"},
                        {3, "Failed to obtain current file offset"},
                        {4, "Failed to flush file buffers"},
                        {5, "Read failure"},
                        {6, "Write failure"},
                        {7, "Failed to find stream"},
                        {8, "Unknown Error"},
                        {-1, "Unknown Error"}};
    const std::error_code error(EIO, std::system_category());
    for (const Row& row : rows) {
        EXPECT_STREQ(CompoundFileException::codeText(row.code), row.text) << row.code;
        const String expected =
            row.code == 0 ? String(row.text)
                          : String(row.text) + L".  System error: " + String::fromMultiByte(CP_UTF8, error.message());
        EXPECT_EQ(CompoundFileException(row.code, error).message(), expected) << row.code;
    }
}

} // namespace
} // namespace quor
