#include "core/archive/BomDecoder.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "core/archive/Archive.h"
#include "core/io/MemStream.h"

namespace {

using namespace quor;

TEST(BomTest, MarksAreDetectedOnBothStreamKinds)
{
    struct Row {
        std::string bytes;
        int codePage;
        int position;
    };
    const Row rows[] = {
        {std::string(), 28591, 0},
        {std::string("\xEF\xBB\xBF<", 4), 65001, 3},
        {std::string("\xEF\xBB", 2), 28591, 0},
        {std::string("\xFF\xFE<\0", 4), 1200, 2},
        {std::string("\xFF\xFE", 2), 1200, 2},
        {std::string("\xFF\xFE\0\0", 4), 12000, 4},
        {std::string("\xFF\xFE\0", 3), 1200, 2},
        {std::string("\xFE\xFF\0<", 4), 1201, 2},
        {std::string("\0\0\xFE\xFF", 4), 12001, 4},
        {std::string("\0\0\xFE", 3), 28591, 0},
        {std::string("<a/>", 4), 28591, 0},
    };
    for (const Row& r : rows) {
        std::istringstream in(r.bytes);
        EXPECT_EQ(readByteOrderMark(in), r.codePage) << testing::PrintToString(r.bytes);
        EXPECT_EQ(static_cast<int>(in.tellg()), r.position) << testing::PrintToString(r.bytes);

        TConstMemRefStream stream(r.bytes.data(), r.bytes.size());
        EXPECT_EQ(readByteOrderMark(stream), r.codePage) << testing::PrintToString(r.bytes);
        EXPECT_EQ(stream.position(), r.position) << testing::PrintToString(r.bytes);
    }
}

TEST(BomTest, OnlyAtTheStartOfTheStream)
{
    std::istringstream in(std::string("\xEF\xBB\xBFxyz"));
    in.seekg(2);
    EXPECT_THROW(readByteOrderMark(in), ArchiveException);
    EXPECT_EQ(static_cast<int>(in.tellg()), 2);

    const std::string bytes("\xEF\xBB\xBFxyz");
    TConstMemRefStream stream(bytes.data(), bytes.size());
    stream.seek(1, 0);
    EXPECT_THROW(readByteOrderMark(stream), ArchiveException);
    EXPECT_EQ(stream.position(), 1);
}

TEST(BomTest, DecodeTextByCodePage)
{
    struct Row {
        std::string bytes;
        int codePage;
        std::wstring text;
    };
    const Row rows[] = {
        {std::string("A\0B", 3), 1200, L"A"},
        {std::string("\0A\0B", 4), 1201, L"AB"},
        {std::string("\xD8\x3D\xDE\x00", 4), 1201, L"\U0001F600"},
        {std::string("\x80\xE9", 2), 28591, L"\u20ac\u00e9"}, // read as Windows-1252
        {std::string("\xC3\xA9\xE2\x82\xAC", 5), 65001, L"\u00e9\u20ac"},
        {std::string("a\xE9z", 3), 65001, L"a\u00e9z"},       // invalid UTF-8: Windows-1252 instead
        {std::string("\xC0\xAF", 2), 65001, L"\u00c0\u00af"}, // overlong form is invalid
        {std::string(), 65001, L""},
    };
    for (const Row& r : rows) {
        String out = L"old";
        decodeText(r.bytes.data(), r.bytes.size(), out, r.codePage);
        EXPECT_EQ(out, r.text) << testing::PrintToString(r.bytes) << " " << r.codePage;
    }
    String out;
    EXPECT_THROW(decodeText("x", 1, out, 12000), ArchiveException);
}

TEST(BomTest, DecodeStreamTextReadsFromThePosition)
{
    std::istringstream in(std::string("\xEF\xBB\xBF<a>\xC3\xA9</a>"));
    const int codePage = readByteOrderMark(in);
    String out;
    decodeStreamText(in, out, codePage);
    EXPECT_EQ(out, L"<a>\u00e9</a>");
}

} // namespace
