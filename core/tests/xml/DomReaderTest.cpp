#include "core/xml/DomReader.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "core/objects/RCPtr.h"
#include "core/text/CodePage.h"
#include "core/xml/NamedEntities.h"
#include "core/xml/XmlUtf8.h"
#include "core/xml/XmlWriteOptions.h"

namespace {

using namespace quor;

DomElement* rootElement(Dom& dom)
{
    DomNode* first = dom.documentRoot()->firstChild();
    return first ? first->asElement() : nullptr;
}

TEST(DomReader, AcceptsAndRejects)
{
    struct Row {
        const wchar_t* text;
        bool ok;
    };
    const Row rows[] = {
        {L"<a/>", true},
        {L"<a><b/></c>", true}, // end tags are not compared with start tags
        {L"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?><a/>", true},
        {L"<!DOCTYPE a><!-- c --><a></a>", true},
        {L"<?pi ?><a/>", true},
        {L"<?pi?><a/>", false},
        {L"<a>x</a></a>", false},
        {L"<a>", false},
        {L"<a", false},         // truncated in a start tag
        {L"<a b=\"1", false},   // truncated in a value
        {L"<a/><!-- x", false}, // truncated in a comment
        {L"<a><![CDATA[x", false},
        {L"<a><![CDAT[x]]></a>", false},
        {L"x<a/>", false},
        {L"<a b=\"1\" c='2' d = \"3\"/>", true},
        {L"<a b=1 />", true}, // unquoted value
        {L"<a b=&x/>", false},
        {L"< a/>", false},
        {L"", false},
    };
    for (const Row& r : rows) {
        RCPtr<Dom> dom(new Dom);
        EXPECT_EQ(dom->parse(r.text).ok, r.ok) << String(r.text);
    }
}

// Long texts are checked for ASCII many bytes at a time: a character beyond it must be found wherever it falls
// against those blocks, or the text would read back as its UTF-8 bytes.
TEST(DomReader, TextsKeepCharactersBeyondAsciiWhereverTheyFall)
{
    EXPECT_EQ(xmlutf8::asciiPrefix("", 0), 0u);
    for (size_t length : {1u, 15u, 16u, 17u, 63u, 64u, 65u, 200u}) {
        const std::string ascii(length, 'a');
        EXPECT_EQ(xmlutf8::asciiPrefix(ascii.data(), ascii.size()), length);
        for (size_t at : {size_t{0}, length / 2, length - 1}) {
            std::string bytes = ascii;
            bytes[at] = static_cast<char>(0xC3);
            EXPECT_EQ(xmlutf8::asciiPrefix(bytes.data(), bytes.size()), at) << length << " " << at;

            std::wstring expected(length, L'a');
            expected[at] = L'\u00e9';
            const std::string document = "<a><![CDATA[" + ascii.substr(0, at) + "\xC3\xA9" + ascii.substr(at + 1) +
                                         "]]>" + ascii.substr(0, at) + "\xC3\xA9" + ascii.substr(at + 1) + "</a>";
            RCPtr<Dom> dom(new Dom);
            XmlWriteOptions options;
            XmlParseResult result;
            options.read(result, *dom, document.data(), document.size());
            ASSERT_TRUE(result.ok) << length << " " << at;
            DomElement* a = rootElement(*dom);
            ASSERT_EQ(a->childCount(), 2u);
            EXPECT_EQ(a->childAt(0)->asCDATA()->text(), String(expected)) << length << " " << at;
            EXPECT_EQ(a->childAt(1)->asText()->text(), String(expected)) << length << " " << at;
        }
    }
}

TEST(DomReader, FailuresAreLocated)
{
    struct Row {
        const wchar_t* text;
        int line;
        int column;
    };
    const Row rows[] = {
        {L"", 1, 0},
        {L"<a>\n<a>x</b>\n<", 3, 1},         // unclosed elements fail at the end
        {L"<a>\n< b/></a>", 2, 1},           // the space after "<"
        {L"<a>\r\n  <b c=\"1\"d/>!", 2, 11}, // CR is not counted; "/" cannot follow an attribute name
        {L"<a>x</a>\n</a>", 2, 4},           // more end tags than start tags fail at the end
    };
    for (const Row& r : rows) {
        RCPtr<Dom> dom(new Dom);
        const XmlParseResult result = dom->fromText(r.text);
        EXPECT_FALSE(result.ok) << String(r.text);
        EXPECT_EQ(result.line, r.line) << String(r.text);
        EXPECT_EQ(result.column, r.column) << String(r.text);
    }
}

TEST(DomReader, TreeShape)
{
    RCPtr<Dom> dom(new Dom);
    ASSERT_TRUE(dom->parse(L"<a b c=\"1\" b=\"2\">1<!--c-->2<![CDATA[x]]]]><![CDATA[>y]]><e>  \n </e></a>").ok);
    DomElement* a = rootElement(*dom);
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->attributes().size(), 2u);
    EXPECT_EQ(a->attributes()[0].first, L"b");
    EXPECT_EQ(a->attributes()[0].second, L"2"); // a repeated attribute takes the later value in place
    EXPECT_EQ(a->attribute(L"c"), L"1");
    ASSERT_EQ(a->childCount(), 5u);
    EXPECT_EQ(a->childAt(0)->asText()->text(), L"1");
    EXPECT_EQ(a->childAt(1)->asComment()->text(), L"c");
    EXPECT_EQ(a->childAt(2)->asText()->text(), L"2");
    EXPECT_EQ(a->childAt(3)->asCDATA()->text(), L"x]]>y");
    EXPECT_FALSE(a->childAt(4)->hasChildren()); // only white space

    ASSERT_TRUE(dom->parse(L"<a><!----></a>").ok);
    EXPECT_EQ(rootElement(*dom)->childAt(0)->asComment()->text(), L"");
    ASSERT_TRUE(dom->parse(L"<a><![CDATA[]]></a>").ok);
    EXPECT_EQ(rootElement(*dom)->childAt(0)->asCDATA()->text(), L"");
}

TEST(DomReader, TextNormalisationAndEntities)
{
    struct Row {
        const wchar_t* raw;
        const wchar_t* read;
    };
    const Row rows[] = {
        {L" x  \n y ", L" x y "},
        {L"p &amp; q", L"p & q"},
        {L"&amp;lt;", L"&lt;"}, // each reference is decoded once
        {L"&lt;&gt;&quot;&apos;", L"<>\"'"},
        {L"a&nbsp;&nbsp;b", L"a  b"},
        {L"&cr;&lf;&tab;", L"\r\n\t"},
        {L"&eacute;&#xA0;&#65;&#x10FFFF;", L"\u00e9\u00a0A\U0010FFFF"},
        {L"&unknown; &#xZZ; &#12 &", L"&unknown; &#xZZ; &#12 &"},
        {L"&#x110000;&#0;", L"&#x110000;&#0;"}, // not characters: kept as written
    };
    for (const Row& r : rows) {
        RCPtr<Dom> dom(new Dom);
        const String text = String(L"<a v=\"") + String(r.raw) + L"\">" + String(r.raw) + L"</a>";
        ASSERT_TRUE(dom->parse(text).ok) << String(r.raw);
        DomElement* a = rootElement(*dom);
        EXPECT_EQ(a->attribute(L"v"), r.read) << String(r.raw);
        ASSERT_EQ(a->childCount(), 1u) << String(r.raw);
        EXPECT_EQ(a->childAt(0)->asText()->text(), r.read) << String(r.raw);
    }
    EXPECT_EQ(namedEntityTable().size(), 254u);
}

TEST(DomReader, HostileInputFailsCleanly)
{
    RCPtr<Dom> dom(new Dom);
    // Nesting beyond the limit fails at the start tag that goes too deep.
    std::wstring deep;
    for (int i = 0; i < XmlWriteOptions::kMaxDepth + 10; ++i)
        deep += L"<d>";
    XmlParseResult result = dom->parse(deep);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.line, 1);
    EXPECT_EQ(result.column, 3 * (XmlWriteOptions::kMaxDepth) + 2);

    std::wstring nested;
    for (int i = 0; i < XmlWriteOptions::kMaxDepth - 1; ++i)
        nested += L"<d>";
    for (int i = 0; i < XmlWriteOptions::kMaxDepth - 1; ++i)
        nested += L"</d>";
    EXPECT_TRUE(dom->parse(nested).ok);

    // Many distinct attributes are taken in linear time up to the limit, then fail.
    std::wstring many = L"<a";
    for (size_t i = 0; i < XmlWriteOptions::kMaxAttributes; ++i)
        many += L" n" + std::to_wstring(i) + L"=\"v\"";
    EXPECT_TRUE(dom->parse(many + L"/>").ok);
    EXPECT_EQ(rootElement(*dom)->attributes().size(), XmlWriteOptions::kMaxAttributes);
    result = dom->parse(many + L" extra=\"1\"/>");
    EXPECT_FALSE(result.ok);

    // Repeating one attribute name many times keeps one attribute.
    std::wstring repeated = L"<a";
    for (int i = 0; i < 50000; ++i)
        repeated += L" x=\"" + std::to_wstring(i) + L"\"";
    ASSERT_TRUE(dom->parse(repeated + L"/>").ok);
    ASSERT_EQ(rootElement(*dom)->attributes().size(), 1u);
    EXPECT_EQ(rootElement(*dom)->attribute(L"x"), L"49999");
}

TEST(DomReader, StreamDeclarationChoosesEncoding)
{
    XmlWriteOptions options;
    RCPtr<Dom> dom(new Dom);
    XmlParseResult result;

    // ISO-8859-1 named in the declaration: the byte E9 is e acute.
    std::istringstream latin(std::string("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xE9</a>"));
    options.read(result, *dom, latin);
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(rootElement(*dom)->childAt(0)->asText()->text(), L"\u00e9");

    // No declaration: the default UTF-8 from the first byte.
    std::istringstream utf8(std::string("<a>\xC3\xA9</a>"));
    options.read(result, *dom, utf8);
    ASSERT_TRUE(result.ok);
    EXPECT_EQ(rootElement(*dom)->childAt(0)->asText()->text(), L"\u00e9");

    // A tiny document shorter than a declaration is still read whole.
    std::istringstream tiny(std::string("<a/>"));
    options.read(result, *dom, tiny);
    EXPECT_TRUE(result.ok);
}

TEST(DomReader, BytesInMemoryReadAsTheSameBytesFromAStream)
{
    const std::string cases[] = {
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xE9</a>", // the declaration names the encoding
        "<?xml version=\"1.0\"?>\n<a>\n<b></a>",                      // fails after it, located in the file
        "<a v='\x80'>\xC3\xA9</a>",                                   // not UTF-8: Windows-1252
        "<a/>",                                                       // shorter than a declaration
        "<?xml version='1.0'",                                        // a declaration that never ends
        "<?xml?><a/>",                                                // the shortest whole one
        "<?xm><a/>",
        "",
    };
    for (const std::string& bytes : cases) {
        XmlWriteOptions options;
        options.setThrowOnError(false);
        RCPtr<Dom> fromStream(new Dom);
        RCPtr<Dom> fromMemory(new Dom);
        XmlParseResult streamed;
        XmlParseResult direct;
        std::istringstream stream(bytes);
        options.read(streamed, *fromStream, stream);
        options.read(direct, *fromMemory, bytes.data(), bytes.size());
        EXPECT_EQ(direct.ok, streamed.ok) << bytes;
        EXPECT_EQ(direct.line, streamed.line) << bytes;
        EXPECT_EQ(direct.column, streamed.column) << bytes;
        String streamText;
        String memoryText;
        options.toString(*fromStream, streamText);
        options.toString(*fromMemory, memoryText);
        EXPECT_EQ(memoryText, streamText) << bytes;
    }
}

TEST(DomReader, StreamFailureThrowsLocatedException)
{
    RCPtr<Dom> dom(new Dom);
    std::istringstream bad(std::string("<?xml version=\"1.0\"?>\n<a>\n<b></a>"));
    try {
        dom->readStream(bad);
        FAIL() << "no exception";
    } catch (const DomXmlException& e) {
        EXPECT_EQ(e.line(), 3);
        EXPECT_EQ(e.column(), 7);
        EXPECT_EQ(e.message(), L"Parse failed at line: 3, column: 7");
    }

    XmlWriteOptions quiet;
    quiet.setThrowOnError(false);
    XmlParseResult result;
    std::istringstream truncated(std::string("<a><b x='1"));
    quiet.read(result, *dom, truncated);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.column, 10);
}

TEST(DomReader, ColumnsCountCharactersNotBytes)
{
    struct Row {
        const wchar_t* text;
        int line;
        int column;
    };
    const Row rows[] = {
        {L"<a>\u00e9\u4e2d\U0001F600<", 1, 7},                              // truncated: fails at the end
        {L"<\u00e9 x='1'>\n<\u00fc y=\"2\" \U0001F600/>", 2, 10},           // "/" cannot follow a name
        {L"<a b='\u00e9\u00e9\u00e9'>\r\n\u00e9<!-- \u4e2d -- -->", 2, 10}, // "--" inside a comment
    };
    for (const Row& r : rows) {
        RCPtr<Dom> dom(new Dom);
        XmlParseResult result = dom->parse(r.text);
        EXPECT_FALSE(result.ok) << String(r.text);
        EXPECT_EQ(result.line, r.line) << String(r.text);
        EXPECT_EQ(result.column, r.column) << String(r.text);

        // The same from UTF-8 bytes.
        XmlWriteOptions options;
        options.setThrowOnError(false);
        std::istringstream bytes(toUtf8(r.text));
        options.read(result, *dom, bytes);
        EXPECT_FALSE(result.ok) << String(r.text);
        EXPECT_EQ(result.line, r.line) << String(r.text);
        EXPECT_EQ(result.column, r.column) << String(r.text);
    }
}

TEST(DomReader, BytesThatAreNotUtf8ReadAsWindows1252)
{
    RCPtr<Dom> dom(new Dom);
    std::istringstream bytes(std::string("<a v='\x80'>\xE9\x93</a>"));
    dom->readStream(bytes);
    const DomElement* a = rootElement(*dom);
    EXPECT_EQ(a->attribute(L"v"), L"\u20ac");
    EXPECT_EQ(a->childAt(0)->asText()->text(), L"\u00e9\u201c");
}

TEST(DomReader, FailedReadKeepsWhatWasRead)
{
    RCPtr<Dom> dom(new Dom);
    EXPECT_FALSE(dom->parse(L"<a x='1'>t<b y='2' y='3' z='4").ok);
    const DomElement* a = rootElement(*dom);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->attribute(L"x"), L"1");
    ASSERT_EQ(a->childCount(), 2u);
    const DomElement* b = a->childAt(1)->asElement();
    ASSERT_NE(b, nullptr);
    // The attributes complete before the failure are kept; the one cut off is not.
    ASSERT_EQ(b->attributes().size(), 1u);
    EXPECT_EQ(b->attribute(L"y"), L"3");
}

TEST(DomReader, ReadTreeIsCompactAndSharesNames)
{
    // A document in the shape of a project file, about 300 KB.
    std::wstring text = L"<project>";
    for (int i = 0; i < 1000; ++i) {
        text += L"<channel name=\"Channel_" + std::to_wstring(i) + L"\" unit=\"\u00b0C\" rate=\"" +
                std::to_wstring(10 << (i % 5)) +
                L"\"><scaling offset=\"0.125\" gain=\"1.5\"/><description>Engine "
                L"speed &amp; load from sensor " +
                std::to_wstring(i) + L", filtered &lt;5 Hz&gt;</description>" + L"<maths>smooth('Channel_" +
                std::to_wstring(i) + L"', 0.2) * 1.5</maths></channel>";
    }
    text += L"</project>";
    const std::string bytes = toUtf8(String(text));
    RCPtr<Dom> dom(new Dom);
    std::istringstream in(bytes);
    dom->readStream(in);
    EXPECT_LE(dom->arenaBytes(), 4 * bytes.size());

    const DomElement* project = rootElement(*dom);
    ASSERT_EQ(project->childCount(), 1000u);
    const DomElement* first = project->childAt(0)->asElement();
    const DomElement* last = project->childAt(999)->asElement();
    EXPECT_EQ(first->nameData().data(), last->nameData().data());
    EXPECT_EQ(first->attributes()[1].first.data(), last->attributes()[1].first.data());
    EXPECT_EQ(last->attribute(L"unit"), L"\u00b0C");
    EXPECT_EQ(last->findChildElement(L"description")->firstChild()->asText()->text(),
              L"Engine speed & load from sensor 999, filtered <5 Hz>");
}

} // namespace
