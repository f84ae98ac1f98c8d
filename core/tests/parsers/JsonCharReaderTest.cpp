#include "core/parsers/JsonCharReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/value/VariantCompare.h"
#include "core/value/VariantJson.h"

using namespace quor;

namespace {

// Feeds a whole text and the end mark; the code of the first failure, or of the end.
int feedAll(JsonCharReader& reader, const std::string& text)
{
    for (const char c : text) {
        if (const int code = reader.feed(c))
            return code;
    }
    return reader.feed('\0');
}

int countEvents(void* context, int event, JsonCharReader&)
{
    static_cast<std::vector<int>*>(context)->push_back(event);
    return 0;
}

VariantTextResult readWide(const std::wstring& text, Variant& out)
{
    std::vector<Variant*> stack;
    const VariantTextResult result =
        readVariantText(stack, StringView<wchar_t>(text.data(), text.data() + text.size()), out);
    EXPECT_TRUE(stack.empty());
    return result;
}

VariantTextResult readBytes(const std::string& text, Variant& out)
{
    std::vector<Variant*> stack;
    return readVariantText(stack, StringView<char>(text.data(), text.data() + text.size()), out);
}

} // namespace

TEST(JsonCharReaderTest, AcceptsAndRejects)
{
    struct Row {
        const char* text;
        int code;
    };
    const Row rows[] = {
        {"{}", 0},
        {" [ 1 , -2.5e3 , \"x\" , true , false , null , { \"k\" : [ ] } ] \n", 0},
        {"42", 0},
        {"\"\\u0041\\x00e9\\n\\\"\\\\\\/\"", 0},
        {"", JsonCharReader::SyntaxError},
        {"[1,]", JsonCharReader::SyntaxError},
        {"[1 2]", JsonCharReader::SyntaxError},
        {"{\"a\" 1}", JsonCharReader::SyntaxError},
        {"{a:1}", JsonCharReader::SyntaxError},
        {"[1]]", JsonCharReader::SyntaxError},
        {"[1] [2]", JsonCharReader::SyntaxError},
        {"[tru]", JsonCharReader::SyntaxError},
        {"\"unterminated", JsonCharReader::SyntaxError},
        {"\"raw\nbreak\"", JsonCharReader::SyntaxError},
        {"[", JsonCharReader::SyntaxError},
        {"\"\\q\"", JsonCharReader::BadEscape},
        {"\"\\u12\"", JsonCharReader::BadEscape},
    };
    for (const Row& r : rows) {
        std::vector<int> events;
        JsonCharReader reader(&countEvents, &events);
        EXPECT_EQ(feedAll(reader, r.text), r.code) << r.text;
    }

    // 64 open containers are allowed, the 65th is not.
    std::vector<int> events;
    JsonCharReader deep(&countEvents, &events);
    EXPECT_EQ(feedAll(deep, std::string(64, '[') + std::string(64, ']')), 0);
    JsonCharReader deeper(&countEvents, &events);
    EXPECT_EQ(feedAll(deeper, std::string(65, '[')), JsonCharReader::TooDeep);
    EXPECT_EQ(deeper.feed(']'), JsonCharReader::TooDeep); // a failed reader keeps its code
}

TEST(JsonCharReaderTest, ReadVariantTextBuildsValues)
{
    Variant value;
    VariantTextResult result = readWide(L"{\"list\":[1,-1,-3000000000,2.5,\"x\",null,[true,false]],\"b\":{}}", value);
    ASSERT_EQ(result.code, 0);
    const VariantMap map = value.toMap();
    ASSERT_EQ(map.size(), 2u);
    EXPECT_EQ(map.at(L"b").type(), Variant::Type::Map);
    const VariantList list = map.at(L"list").toList();
    ASSERT_EQ(list.size(), 7u);
    EXPECT_EQ(list[0].type(), Variant::Type::UInt64);
    EXPECT_EQ(list[1].type(), Variant::Type::Int);
    EXPECT_EQ(list[1].toInt(), -1);
    EXPECT_EQ(list[2].type(), Variant::Type::Int64);
    EXPECT_EQ(list[2].toInt64(), -3000000000ll);
    EXPECT_EQ(list[3].type(), Variant::Type::Double);
    EXPECT_EQ(list[4].toString(), L"x");
    EXPECT_FALSE(list[5].isValid());
    EXPECT_EQ(list[6].toList().size(), 2u);

    // Texts escaped by escapeVariantText read back unchanged, also beyond the basic plane; in the wide form other
    // characters beyond ASCII are their Windows-1252 bytes.
    const String text = L"quote\" back\\ tab\t \u00e9\u20ac \U0001F600 \x01";
    result = readWide(L"[\"" + escapeVariantText(text).ToStdWstring() + L"\", \"\u00e9\u20ac\"]", value);
    ASSERT_EQ(result.code, 0);
    EXPECT_EQ(value.toList()[0].toString(), text);
    EXPECT_EQ(value.toList()[1].toString(), L"\u00e9\u20ac");

    // The 8-bit form reads string bytes as UTF-8, and falls back to Windows-1252 for bytes that are not.
    ASSERT_EQ(readBytes("[\"gr\xc3\xbc\xc3\x9f\", \"caf\xe9\"]", value).code, 0);
    EXPECT_EQ(value.toList()[0].toString(), L"gr\u00fc\u00df");
    EXPECT_EQ(value.toList()[1].toString(), L"caf\u00e9");

    // A repeated key keeps the last value; a scalar at the top is a value of its own.
    ASSERT_EQ(readWide(L"{\"k\":1,\"k\":[2]}", value).code, 0);
    EXPECT_EQ(value.toMap().at(L"k").toList().size(), 1u);
    ASSERT_EQ(readWide(L"  0x1F ", value).code, 0);
    EXPECT_EQ(value.toUInt64(), 31u);
}

TEST(JsonCharReaderTest, ReadVariantTextReportsWhereItStopped)
{
    struct Row {
        const wchar_t* text;
        int line;
        int column;
        bool ok;
    };
    const Row rows[] = {
        {L"[1,\n 2]\n", 3, 0, true},     // accepted to the end: one line more than line feeds
        {L"{\"a\":\r\n 1}", 2, 3, true}, // a carriage return does not count
        {L"[1,\n 2", 2, 2, false},       // an open array fails even though every character was accepted
        {L"[1,\n  }]", 2, 2, false},     // at the failing character
        {L"[1.5.5]", 1, 6, false},       // not a number: reported at the character after it
        {L"{\"a\":1}}", 1, 7, false},
    };
    for (const Row& r : rows) {
        Variant value;
        const VariantTextResult result = readWide(r.text, value);
        EXPECT_EQ(result.code == 0, r.ok) << String(r.text);
        EXPECT_EQ(result.line, r.line) << String(r.text);
        EXPECT_EQ(result.column, r.column) << String(r.text);
    }
}

TEST(JsonCharReaderTest, ReadsWhatTheJsonWriterWrites)
{
    VariantMap map;
    map[L"text"] = String(L"Z\u00fcrich \"q\"");
    map[L"n"] = -5;
    map[L"list"] = VariantList{Variant(1u), Variant(2.25), Variant(false)};
    const String json = variantToJson(Variant(map));
    Variant value;
    ASSERT_EQ(readWide(json.ToStdWstring(), value).code, 0) << json;
    EXPECT_EQ(value, Variant(map));
}
