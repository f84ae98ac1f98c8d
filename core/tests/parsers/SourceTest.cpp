#include "core/parsers/SourceFiles.h"
#include "core/parsers/SourceReader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/diag/Exception.h"
#include "core/parsers/ParseError.h"
#include "core/parsers/Utf.h"
#include "tools/testmain/TestSupport.h"

namespace {

using namespace quor::parsers;
using namespace std::string_literals;

std::string writeFile(const std::filesystem::path& folder, const std::string& name, const std::string& bytes)
{
    const auto path = folder / name;
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path.string();
}

std::vector<uint32_t> codePoints(SourceReader& reader)
{
    std::vector<uint32_t> result;
    if (reader.depth() == 0 || reader.atEnd())
        return result;
    do
        result.push_back(reader.codePoint());
    while (reader.advance());
    return result;
}

TEST(SourceFilesTest, LoadingDecodesByteOrderMarks)
{
    struct Row {
        const char* what;
        std::string bytes;
        std::string text;
    };
    const Row rows[] = {
        {"utf32 be", "\x00\x00\xFE\xFF\x00\x00\x00\x41\x00\x01\xF6\x00"s, "A\xF0\x9F\x98\x80"},
        {"utf32 le wins over utf16 le", "\xFF\xFE\x00\x00\x41\x00\x00\x00\xE9\x00\x00\x00"s, "A\xC3\xA9"},
        {"utf16 be", "\xFE\xFF\x00\x41\x20\xAC"s, "A\xE2\x82\xAC"},
        {"utf16 le with pair", "\xFF\xFE\x41\x00\x3D\xD8\x00\xDE"s, "A\xF0\x9F\x98\x80"},
        {"utf16 high surrogate then letter", "\xFF\xFE\x3D\xD8\x41\x00"s,
         "\xEF\xBF\xBD"
         "A"},
        {"utf16 high surrogate at end", "\xFF\xFE\x41\x00\x3D\xD8"s, "A\xEF\xBF\xBD"},
        {"utf16 stops at zero", "\xFF\xFE\x41\x00\x00\x00\x42\x00"s, "A"},
        {"utf16 odd trailing byte", "\xFE\xFF\x00\x41\x00"s, "A"},
        {"utf8 mark kept as is",
         "\xEF\xBB\xBF"
         "a\xC3\xA9\xFF"s,
         "a\xC3\xA9\xFF"},
        {"no mark is latin-1 even when valid utf8", "a\xC3\xA9"s, "a\xC3\x83\xC2\xA9"},
        {"empty", ""s, ""},
        {"only a mark", "\xEF\xBB\xBF"s, ""},
        {"only a utf32 mark", "\x00\x00\xFE\xFF"s, ""},
        {"short file", "\xFF"s, "\xC3\xBF"},
        {"utf32 truncated unit", "\x00\x00\xFE\xFF\x00\x00"s, ""},
    };
    const auto folder = quor::test::makeTempFolder("src");
    int index = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(decodeSourceBytes(row.bytes), row.text);
        SourceFiles files;
        int32_t code = -1;
        const std::string path = writeFile(folder, "f" + std::to_string(index++), row.bytes);
        const SourceFilePtr file = files.open(path, code);
        ASSERT_TRUE(file);
        EXPECT_EQ(code, 0);
        EXPECT_EQ(file->text(), row.text);
        EXPECT_EQ(file->name(), path);
    }
}

TEST(SourceFilesTest, CodePointsWithoutUtf8FormThrow)
{
    const std::pair<std::string, const char*> rows[] = {
        {"\xFF\xFE\x00\xDC"s, "EncodingError: Can't UTF8 encode a UTF16 surrogate character"},
        {"\x00\x00\xFE\xFF\x00\x11\x00\x00"s, "EncodingError: Can't UTF8 encode codepoints larger than 0x10FFFF"},
        {"\x00\x00\xFE\xFF\x00\x00\xD8\x00"s, "EncodingError: Can't UTF8 encode a UTF16 surrogate character"},
    };
    for (const auto& [bytes, text] : rows) {
        SCOPED_TRACE(text);
        try {
            decodeSourceBytes(bytes);
            ADD_FAILURE() << "no exception";
        } catch (const EncodingException& e) {
            EXPECT_EQ(e.message(), quor::String(text));
        }
    }
}

TEST(SourceFilesTest, OpenReportsFailuresAndLoadsOnce)
{
    const auto folder = quor::test::makeTempFolder("src");
    SourceFiles files;
    int32_t code = -1;
    EXPECT_FALSE(files.open((folder / "missing.txt").string(), code));
    EXPECT_EQ(code, ErrFailedToOpenFile);

    // A folder opens as a stream but cannot be read.
    code = -1;
    EXPECT_FALSE(files.open(folder.string(), code));
    EXPECT_NE(code, 0);
    EXPECT_EQ(files.size(), 0u);

    const std::string path = writeFile(folder, "a.txt", "first");
    const SourceFilePtr first = files.open(path, code);
    ASSERT_TRUE(first);
    writeFile(folder, "a.txt", "changed");
    EXPECT_EQ(files.open(path, code), first);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(first->text(), "first");
    EXPECT_EQ(files.size(), 1u);
}

TEST(SourceFilesTest, LocateGivesLineColumnAndOffset)
{
    SourceFiles files;
    const SourceFilePtr file = files.add("ab\ncd"s, "t");
    const char* b = file->begin();
    struct Row {
        size_t index;
        uint32_t line, column;
    };
    for (const Row& row : {Row{0, 1, 1}, Row{1, 1, 2}, Row{2, 1, 3}, Row{3, 2, 1}, Row{4, 2, 2}}) {
        SCOPED_TRACE(row.index);
        EXPECT_EQ(files.locate(b + row.index), (SourceLocation{"t", row.line, row.column, row.index, 0}));
    }
    // The end of the text lies in no text.
    EXPECT_EQ(files.locate(file->end()), SourceLocation{});
    EXPECT_EQ(files.locate(nullptr), SourceLocation{});

    // A range that ends at the end of its text still measures its bytes.
    EXPECT_EQ(files.locateRange(SourceView(b + 3, file->end())), (SourceLocation{"t", 2, 1, 3, 2}));
    EXPECT_EQ(files.locateRange(SourceView()), SourceLocation{});

    // A text ending in a line feed: its last line start is the end of the text.
    const SourceFilePtr second = files.add("x\n\ny\n"s, "u");
    EXPECT_EQ(second->lineCount(), 4u);
    EXPECT_EQ(files.locate(second->begin() + 2), (SourceLocation{"u", 2, 1, 2, 0}));
    EXPECT_EQ(files.locate(second->begin() + 4), (SourceLocation{"u", 3, 2, 4, 0}));
    EXPECT_EQ(files.fileAt(second->begin()), second);
    EXPECT_EQ(files.find("u"), second);
    EXPECT_EQ(files.find("v"), nullptr);

    // An empty text contains no position.
    const SourceFilePtr empty = files.add(""s, "e");
    EXPECT_EQ(files.fileAt(empty->begin()), nullptr);
}

TEST(SourceFilesTest, SourceViewRefusesReversedRanges)
{
    const char text[] = "abcd";
    SourceView view(text + 1, text + 3);
    EXPECT_EQ(view.text(), "bc");
    view.setLast(text + 1);
    EXPECT_TRUE(view.empty());
    try {
        view.setLast(text);
        ADD_FAILURE() << "no exception";
    } catch (const quor::InternalException& e) {
        EXPECT_EQ(e.message(), quor::String("SourceView::setLast: invalid range"));
    }
    EXPECT_THROW(SourceView(text + 2, text + 1), quor::InternalException);
}

TEST(SourceReaderTest, InvalidUtf8BecomesReplacementCharacters)
{
    struct Row {
        const char* what;
        std::string text;
        std::vector<uint32_t> codePoints;
    };
    const Row rows[] = {
        {"valid", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", {'a', 0xE9, 0x20AC, 0x1F600}},
        {"broken sequence keeps the next letter",
         "\xC3"
         "a",
         {0xFFFD, 'a'}},
        {"stray continuation",
         "\x80\xBF"
         "b",
         {0xFFFD, 0xFFFD, 'b'}},
        {"lead 11111xxx",
         "\xF8"
         "c",
         {0xFFFD, 'c'}},
        {"cut by the end", "d\xE2\x82", {'d', 0xFFFD}},
        {"cut four-byte", "\xF0\x9F\x98", {0xFFFD}},
        {"empty", "", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        SourceReader reader(row.text);
        EXPECT_EQ(codePoints(reader), row.codePoints);
        EXPECT_TRUE(reader.atEnd());
        EXPECT_FALSE(reader.advance());
    }
}

TEST(SourceReaderTest, AnyByteSequenceDecodesWithinItsText)
{
    // Every text of up to three bytes drawn from the bytes that matter to UTF-8 and to the byte-order marks.
    const unsigned char bytes[] = {0x00, 0x0A, 0x41, 0x7F, 0x80, 0xBF, 0xC3, 0xE2, 0xEF, 0xF0, 0xF8, 0xFE, 0xFF};
    std::vector<std::string> texts{""};
    for (int length = 0; length < 3; ++length)
        for (size_t i = 0, n = texts.size(); i < n; ++i)
            for (const unsigned char b : bytes)
                if (texts[i].size() == static_cast<size_t>(length))
                    texts.push_back(texts[i] + static_cast<char>(b));
    for (const std::string& text : texts) {
        SourceReader reader{std::string_view(text)};
        const SourceFile& file = *reader.sourceFiles()->at(0);
        size_t steps = 0;
        do {
            ASSERT_GE(reader.codePointStart(), file.begin());
            ASSERT_LE(reader.codePointStart(), file.end());
            ASSERT_LE(++steps, text.size() + 1);
        } while (reader.advance());
        EXPECT_TRUE(reader.atEnd());
        try {
            decodeSourceBytes(text);
        } catch (const EncodingException&) {
        }
    }
}

TEST(SourceReaderTest, NamesTextsAndTracksPositions)
{
    SourceReader reader;
    EXPECT_FALSE(reader.advance());
    EXPECT_TRUE(reader.atEnd());
    EXPECT_EQ(reader.codePoint(), 0u);
    reader.pushSource("xy"s);
    EXPECT_EQ(reader.sourceFiles()->at(0)->name(), "source0");
    reader.pushSource("z");
    EXPECT_EQ(reader.sourceFiles()->at(1)->name(), "source1");
    reader.pushSource("w", "named");
    EXPECT_EQ(reader.sourceFiles()->at(2)->name(), "named");

    SourceReader main("ab\ncd"s);
    const char* begin = main.sourceFiles()->at(0)->begin();
    EXPECT_EQ(main.codePointStart(), begin);
    main.advance();
    main.advance();
    main.advance();
    EXPECT_EQ(main.codePoint(), uint32_t('c'));
    EXPECT_EQ(main.locate(main.codePointStart()).line, 2u);

    ASSERT_TRUE(main.seek(begin + 1));
    EXPECT_EQ(main.codePoint(), uint32_t('b'));
    EXPECT_EQ(main.codePointStart(), begin + 1);
    EXPECT_FALSE(main.seek(nullptr));

    main.stop();
    EXPECT_TRUE(main.atEnd());
    EXPECT_FALSE(main.advance());
}

TEST(SourceReaderTest, IncludedTextEndsWithEndOfIncludeOnce)
{
    const auto folder = quor::test::makeTempFolder("inc");
    std::filesystem::create_directories(folder / "a" / "b");
    writeFile(folder / "a", "inc.txt", "IJ");
    writeFile(folder / "a", "empty.txt", "");
    const std::string mainName = (folder / "a" / "b" / "main.txt").string();

    SourceReader reader;
    reader.pushSource("x;y"s, mainName);
    reader.advance(); // at ';', where the include directive ends
    EXPECT_FALSE(reader.isIncluded("../inc.txt"));
    EXPECT_EQ(reader.include("../inc.txt"), 0);
    EXPECT_EQ(reader.depth(), 2u);
    // Names resolve against the folder of the text being read.
    EXPECT_TRUE(reader.isIncluded("inc.txt"));
    EXPECT_EQ(codePoints(reader), (std::vector<uint32_t>{'I', 'J', SourceReader::kEndOfInclude, ';', 'y'}));
    EXPECT_EQ(reader.depth(), 1u);
    EXPECT_TRUE(reader.isIncluded("../inc.txt"));

    // A missing file pushes nothing; an empty one yields only the end mark; a second include reads no file again.
    SourceReader second;
    second.pushSource("pq"s, mainName);
    EXPECT_EQ(second.include("nothing.txt"), ErrFailedToOpenFile);
    EXPECT_EQ(second.depth(), 1u);
    EXPECT_EQ(second.include("../empty.txt"), 0);
    EXPECT_TRUE(second.advance());
    EXPECT_EQ(second.codePoint(), SourceReader::kEndOfInclude);
    EXPECT_EQ(second.include("../inc.txt"), 0);
    EXPECT_EQ(second.include("inc.txt"), 0);
    EXPECT_EQ(second.depth(), 3u);
    EXPECT_EQ(second.sourceFiles()->size(), 3u);
    second.stop();
    EXPECT_EQ(second.depth(), 1u);
    EXPECT_FALSE(second.advance());
}

TEST(SourceReaderTest, ResolvesIncludeNames)
{
    struct Row {
        const char* including;
        const char* name;
        const char* resolved;
    };
    const Row rows[] = {
        {"/w/a/b/c/main.txt", "../x.inc", "/w/a/b/x.inc"},
        {"a/b/c/main.txt", "../x.inc", "a/b/x.inc"},
        {"a\\b\\main.txt", "./sub//x.inc", "a/b/sub/x.inc"},
        {"a/main.txt", "../../x.inc", "a/x.inc"},
        {"main.txt", "x.inc", "x.inc"},
        {"", "d/x.inc", "d/x.inc"},
        {"a/main.txt", "\\\\server\\share\\x.inc", "\\\\server\\share\\x.inc"},
        {"a/main.txt", "C:\\x.inc", "C:\\x.inc"},
        {"a/main.txt", "c:x.inc", "c:x.inc"},
        {"a/main.txt", "/abs/x.inc", "/abs/x.inc"},
        {"a/main.txt", "sub/", "a/sub/"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.including) + " + " + row.name);
        EXPECT_EQ(resolveIncludePath(row.including, row.name), row.resolved);
    }
}

} // namespace
