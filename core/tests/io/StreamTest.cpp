#include "core/io/MemStream.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <stdexcept>
#include <vector>

namespace quor {
namespace {

// The four memory streams over the bytes 0..7, for the behaviour they share.
struct MemStreamKind {
    const char* name;
    std::function<std::unique_ptr<TStream>()> make;
};

std::vector<MemStreamKind> memStreamKinds()
{
    static uint8_t constBytes[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    static uint8_t bytes[8];
    return {
        {"TStdStringStream",
         [] { return std::make_unique<TStdStringStream>(std::string("\x00\x01\x02\x03\x04\x05\x06\x07", 8)); }},
        {"TConstMemRefStream", [] { return std::make_unique<TConstMemRefStream>(constBytes, 8); }},
        {"TMemRefStream",
         [] {
             for (int i = 0; i < 8; ++i)
                 bytes[i] = static_cast<uint8_t>(i);
             return std::make_unique<TMemRefStream>(bytes, 8);
         }},
        {"TDynamicMemStream",
         [] {
             auto s = std::make_unique<TDynamicMemStream>();
             const uint8_t init[8] = {0, 1, 2, 3, 4, 5, 6, 7};
             s->write(init, 8);
             s->seek(0, SeekFromStart);
             return s;
         }},
    };
}

TEST(StreamTest, MemorySeekKeepsPositionWithinData)
{
    struct Row {
        int origin;
        int64_t offset;
        bool ok;
        int64_t position; // expected afterwards; the stream starts at 3
    };
    const Row rows[] = {
        {SeekFromStart, 8, true, 8},
        {SeekFromStart, 9, false, 3},
        {SeekFromStart, -1, false, 3},
        {SeekFromCurrent, 5, true, 8},
        {SeekFromCurrent, -3, true, 0},
        {SeekFromCurrent, -4, false, 3},
        {SeekFromEnd, 0, true, 8},
        {SeekFromEnd, -8, true, 0},
        {SeekFromEnd, 1, false, 3},
        {5, 100, true, 3},
        {SeekFromCurrent, INT64_MAX, false, 3},
        {SeekFromEnd, INT64_MIN, false, 3},
    };
    for (const auto& kind : memStreamKinds()) {
        for (const Row& row : rows) {
            auto stream = kind.make();
            ASSERT_TRUE(stream->seek(3, SeekFromStart));
            EXPECT_EQ(stream->seek(row.offset, row.origin), row.ok)
                << kind.name << " origin " << row.origin << " offset " << row.offset;
            EXPECT_EQ(stream->position(), row.position)
                << kind.name << " origin " << row.origin << " offset " << row.offset;
        }
    }
}

TEST(StreamTest, MemoryReadPastEndRaisesCode38AndKeepsPosition)
{
    for (const auto& kind : memStreamKinds()) {
        auto stream = kind.make();
        uint8_t buffer[16] = {};
        ASSERT_TRUE(stream->seek(6, SeekFromStart));
        stream->read(buffer, 2);
        EXPECT_EQ(buffer[0], 6) << kind.name;
        EXPECT_EQ(buffer[1], 7) << kind.name;
        stream->read(buffer, 0); // nothing left, nothing asked: fine
        try {
            stream->read(buffer, 1);
            ADD_FAILURE() << kind.name << ": no error";
        } catch (const EReadError& e) {
            EXPECT_EQ(e.code(), 38) << kind.name;
            EXPECT_EQ(e.message(), L"Failed to read from stream") << kind.name;
        }
        ASSERT_TRUE(stream->seek(1, SeekFromStart));
        EXPECT_THROW(stream->read(buffer, UINT64_MAX), EReadError) << kind.name;
        EXPECT_THROW(stream->read(buffer, 8), EReadError) << kind.name;
        EXPECT_EQ(stream->position(), 1) << kind.name;
    }
}

TEST(StreamTest, WritesToReferenceStreamsNeverGrow)
{
    uint8_t constBytes[4] = {1, 2, 3, 4};
    TConstMemRefStream constStream(constBytes, 4);
    try {
        constStream.write("x", 1);
        ADD_FAILURE() << "read-only stream accepted a write";
    } catch (const EWriteError& e) {
        EXPECT_EQ(e.code(), 19);
        EXPECT_EQ(e.message(), L"Failed to write to read-only stream");
    }

    uint8_t bytes[4] = {1, 2, 3, 4};
    TMemRefStream stream(bytes, 4);
    ASSERT_TRUE(stream.seek(1, SeekFromStart));
    stream.write("ab", 2);
    EXPECT_EQ(stream.position(), 3);
    try {
        stream.write("cd", 2);
        ADD_FAILURE() << "write passed the end";
    } catch (const EWriteError& e) {
        EXPECT_EQ(e.code(), 38);
        EXPECT_EQ(e.message(), L"Failed to write to stream");
    }
    EXPECT_EQ(stream.position(), 3);
    EXPECT_EQ(stream.size(), 4);
    const uint8_t expected[4] = {1, 'a', 'b', 4};
    EXPECT_EQ(0, std::memcmp(bytes, expected, 4));
}

TEST(StreamTest, DynamicStreamDoublesCapacityOrTakesTheEnd)
{
    const uint8_t eight[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const uint8_t twenty[20] = {};
    struct Row {
        uint64_t count;
        uint64_t capacity;
    };
    for (const Row row : {Row{1, 16}, Row{20, 28}, Row{8, 16}, Row{9, 17}}) {
        TDynamicMemStream stream;
        stream.write(eight, 8);
        ASSERT_EQ(stream.capacity(), 8u);
        stream.write(twenty, row.count);
        EXPECT_EQ(stream.capacity(), row.capacity) << "writing " << row.count;
        EXPECT_EQ(stream.size(), static_cast<int64_t>(8 + row.count));
        EXPECT_EQ(0, std::memcmp(stream.data(), eight, 8)) << "bytes kept when growing by " << row.count;
    }

    TDynamicMemStream stream;
    stream.write(eight, 8);
    ASSERT_TRUE(stream.seek(2, SeekFromStart));
    stream.write("xyz", 3);
    EXPECT_EQ(stream.size(), 8);
    EXPECT_EQ(stream.capacity(), 8u);
    EXPECT_EQ(stream.position(), 5);
    const uint8_t expected[8] = {1, 2, 'x', 'y', 'z', 6, 7, 8};
    EXPECT_EQ(0, std::memcmp(stream.data(), expected, 8));
}

TEST(StreamTest, GrowableStreamsStopAtSizeLimit)
{
    const std::vector<uint8_t> block(MemStreamSizeLimit, 0x5a);
    TDynamicMemStream dynamicStream;
    TStdStringStream stringStream;
    for (TStream* stream : std::initializer_list<TStream*>{&dynamicStream, &stringStream}) {
        stream->write(block.data(), block.size() - 1);
        stream->write("a", 1); // exactly 16,777,215 bytes
        EXPECT_EQ(stream->size(), static_cast<int64_t>(MemStreamSizeLimit));
        try {
            stream->write("b", 1);
            ADD_FAILURE() << "grew past the limit";
        } catch (const std::domain_error& e) {
            EXPECT_STREQ(e.what(), "Resize of buffer exceeds size limit");
        }
        ASSERT_TRUE(stream->seek(-1, SeekFromEnd));
        EXPECT_THROW(stream->write(block.data(), UINT64_MAX), std::domain_error);
        stream->write("c", 1); // overwriting inside the data is still fine
        EXPECT_EQ(stream->size(), static_cast<int64_t>(MemStreamSizeLimit));
        EXPECT_EQ(stream->position(), static_cast<int64_t>(MemStreamSizeLimit));
    }
}

TEST(StreamTest, ClonesCopyOrShareAsTheirDataDemands)
{
    TDynamicMemStream dynamicStream;
    dynamicStream.write("abcdef", 6);
    dynamicStream.seek(2, SeekFromStart);
    auto dynamicClone = dynamicStream.clone();
    EXPECT_EQ(dynamicClone->position(), 2);
    dynamicClone->write("XY", 2);
    EXPECT_EQ(0, std::memcmp(dynamicStream.data(), "abcdef", 6)) << "clone owns its own buffer";

    TStdStringStream stringStream(std::string("abcdef"));
    stringStream.seek(4, SeekFromStart);
    auto stringClone = stringStream.clone();
    EXPECT_EQ(stringClone->position(), 4);
    stringClone->write("XYZ", 3);
    EXPECT_EQ(stringStream.data(), "abcdef");
    EXPECT_EQ(stringClone->size(), 7);

    uint8_t bytes[4] = {1, 2, 3, 4};
    TMemRefStream refStream(bytes, 4);
    refStream.seek(1, SeekFromStart);
    auto refClone = refStream.clone();
    EXPECT_EQ(refClone->position(), 1);
    refClone->write("z", 1);
    EXPECT_EQ(bytes[1], 'z') << "a reference clone shares the memory";

    // A stream without its own clone.
    struct Plain : TStream {
        bool seek(int64_t, int) override { return false; }
        void read(void*, uint64_t) override {}
        void write(const void*, uint64_t) override {}
        int64_t size() const override { return 0; }
        int64_t position() const override { return 0; }
    } plain;
    try {
        plain.clone();
        ADD_FAILURE() << "clone succeeded";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), L"Stream clone not implemented");
    }
}

TEST(StreamTest, ReadStringChecksTheLengthFirst)
{
    TStdStringStream stream(std::string("hello world"));
    std::string out = "unchanged";
    ASSERT_TRUE(stream.seek(6, SeekFromStart));
    try {
        stream.readString(out, 6);
        ADD_FAILURE() << "read past the end";
    } catch (const EReadError& e) {
        EXPECT_EQ(e.code(), 38);
        EXPECT_EQ(e.message(), L"Failed to read from stream: End of stream");
    }
    EXPECT_EQ(out, "unchanged");
    EXPECT_EQ(stream.position(), 6);
    stream.readString(out, 5);
    EXPECT_EQ(out, "world");
    stream.readString(out, 0);
    EXPECT_EQ(out, "");
}

TEST(StreamTest, TypedValuesAreLittleEndianExceptTheBigEndianWrite)
{
    TDynamicMemStream stream;
    stream.write8(0x81);
    stream.write16(0x0201);
    stream.write32(0x06050403);
    stream.write64(0x0e0d0c0b0a090807ull);
    stream.write16BigEndian(0x1234);
    const uint8_t expected[] = {0x81, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 0x12, 0x34};
    ASSERT_EQ(stream.size(), static_cast<int64_t>(sizeof expected));
    EXPECT_EQ(0, std::memcmp(stream.data(), expected, sizeof expected));

    stream.seek(0, SeekFromStart);
    int8_t s8;
    stream.read8(s8);
    EXPECT_EQ(s8, -127);
    EXPECT_EQ(stream.read16(), 0x0201);
    int32_t s32;
    stream.read32(s32);
    EXPECT_EQ(s32, 0x06050403);
    EXPECT_EQ(stream.read64(), 0x0e0d0c0b0a090807ull);
    EXPECT_EQ(stream.read16(), 0x3412);
    EXPECT_THROW(stream.read8(), EReadError);
}

// A source that records the size of every read it serves.
class RecordingStream : public TStdStringStream {
public:
    using TStdStringStream::TStdStringStream;
    void read(void* buffer, uint64_t count) override
    {
        reads.push_back(count);
        TStdStringStream::read(buffer, count);
    }
    std::vector<uint64_t> reads;
};

TEST(StreamTest, CopyFromMovesDataInBlocksOf8192)
{
    std::string data(20000, '\0');
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 7);
    RecordingStream source(data);
    TDynamicMemStream target;
    target.copyFrom(source, 20000);
    EXPECT_EQ(source.reads, (std::vector<uint64_t>{8192, 8192, 3616}));
    ASSERT_EQ(target.size(), 20000);
    EXPECT_EQ(0, std::memcmp(target.data(), data.data(), data.size()));

    source.seek(0, SeekFromStart);
    TDynamicMemStream short_;
    EXPECT_THROW(short_.copyFrom(source, 20001), EReadError);
    uint8_t bytes[4];
    TConstMemRefStream readOnly(bytes, 4);
    source.seek(0, SeekFromStart);
    EXPECT_THROW(readOnly.copyFrom(source, 1), EWriteError);
}

TEST(StreamTest, ViewNext12PointsIntoTheData)
{
    const char data[] = "QUORHEADER12rest";
    TConstMemRefStream stream(data, 16);
    const StringView<char> view = stream.viewNext12();
    EXPECT_EQ(view.begin(), data);
    EXPECT_EQ(view.size(), 12u);
    EXPECT_EQ(view.view(), "QUORHEADER12");
    EXPECT_EQ(stream.position(), 12);
    try {
        stream.viewNext12();
        ADD_FAILURE() << "short header accepted";
    } catch (const EReadError& e) {
        EXPECT_EQ(e.code(), 38);
    }
    EXPECT_EQ(stream.position(), 12);
}

TEST(StreamTest, StreamErrorsAreSystemExceptions)
{
    try {
        throw EWriteError(L"Failed to write to stream", 29);
    } catch (const EStreamError& e) {
        EXPECT_EQ(e.code(), 29);
        EXPECT_STREQ(e.what(), "Failed to write to stream");
        const EStreamError copy(e);
        EXPECT_EQ(copy.code(), 29);
        EXPECT_NE(dynamic_cast<const Exception*>(&copy), nullptr);
    }
}

} // namespace
} // namespace quor
