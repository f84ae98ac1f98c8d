#include "core/xml/XmlWriteOptions.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "core/diag/Exception.h"
#include "core/objects/RCPtr.h"
#include "core/tests/support/DomTestSupport.h"
#include "core/tests/xml/CharacterClasses.h"
#include "core/xml/DomReader.h"

namespace {

using namespace quor;

const wchar_t* const kDeclaration = L"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>";

using quor::test::addElement;

TEST(DomWriter, DefaultsEscapeTextAndAttributes)
{
    RCPtr<Dom> dom(new Dom);
    DomElement* a = addElement(*dom->documentRoot(), L"a");
    a->setAttribute(L"x", L"1 < 2");
    a->appendChild(std::make_unique<DomText>(L"p & q"));
    a->appendChild(std::make_unique<DomComment>(L"never written"));
    String out;
    dom->toText(out);
    EXPECT_EQ(out, String(kDeclaration) + L"<a x=\"1 &lt; 2\">p &amp; q</a>");

    dom->reset();
    dom->toString(out);
    EXPECT_EQ(out, kDeclaration);
}

TEST(DomWriter, Escaping)
{
    struct Row {
        const wchar_t* text;
        const wchar_t* asText;
        const wchar_t* asAttribute;
    };
    const Row rows[] = {
        {L" ", L"&#32;", L"&#32;"},
        {L"   ", L"&#32;&#32;&#32;", L"&#32;&#32;&#32;"},
        {L"a  b ", L"a &#32;b&#32;", L"a &#32;b&#32;"},
        {L"say \"hi\"", L"say \"hi\"", L"say &quot;hi&quot;"},
        {L"it's", L"it's", L"it's"},
        {L"\u00e9\u00a0\u20ac", L"\u00e9\u00a0\u20ac", L"\u00e9\u00a0\u20ac"}, // UTF-8 documents: plain
        {L"\x01"
         L"a\tb\nc",
         L"&#x1;a&#9;b&#10;c", L"&#x1;a&#9;b&#10;c"}, // breaks and tabs survive a reading
    };
    for (const Row& r : rows) {
        RCPtr<Dom> dom(new Dom);
        DomElement* e = addElement(*dom->documentRoot(), L"e");
        e->setAttribute(L"v", r.text);
        e->appendChild(std::make_unique<DomText>(r.text));
        XmlWriteOptions options;
        options.setWriteDeclaration(false);
        String out;
        options.toString(*dom, out);
        EXPECT_EQ(out, String(L"<e v=\"") + r.asAttribute + L"\">" + r.asText + L"</e>") << String(r.text);
    }
    XmlWriteOptions options;
    EXPECT_EQ(options.escape(L"  "), L"&#32;&#32;"); // the pair, then its leading space
}

TEST(DomWriter, VerbatimAndUnprotectedText)
{
    DomElement e(L"e");
    auto* t = e.appendChild(std::make_unique<DomText>(L" <b> "));
    XmlWriteOptions options;
    String out;
    t->verbatim = true;
    options.nodeToString(e, out);
    EXPECT_EQ(out, L"<e> <b> </e>");
    t->verbatim = false;
    t->escapeSpaces = false;
    options.nodeToString(e, out);
    EXPECT_EQ(out, L"<e> &lt;b&gt; </e>");
    options.childrenToString(e, out);
    EXPECT_EQ(out, L" &lt;b&gt; ");
}

TEST(DomWriter, CDataIsSplitAndReadBackMerged)
{
    RCPtr<Dom> dom(new Dom);
    addElement(*dom->documentRoot(), L"a")->appendChild(std::make_unique<DomCDATA>(L"x]]>y"));
    String out;
    dom->toString(out);
    EXPECT_EQ(out, String(kDeclaration) + L"<a><![CDATA[x]]]]><![CDATA[>y]]></a>");
    RCPtr<Dom> back(new Dom);
    ASSERT_TRUE(back->parse(out).ok);
    DomElement* a = back->documentRoot()->firstChild()->asElement();
    ASSERT_EQ(a->childCount(), 1u);
    EXPECT_EQ(a->childAt(0)->asCDATA()->text(), L"x]]>y");

    // An empty section read from a file writes back as an empty section.
    RCPtr<Dom> empty(new Dom);
    ASSERT_TRUE(empty->parse(String(L"<a><![CDATA[]]></a>")).ok);
    String again;
    empty->toString(again);
    EXPECT_EQ(again, String(kDeclaration) + L"<a><![CDATA[]]></a>");

    // So does an empty section made in the program, written as text and as UTF-8 bytes.
    RCPtr<Dom> made(new Dom);
    addElement(*made->documentRoot(), L"a")->appendChild(std::make_unique<DomCDATA>(String()));
    String text;
    made->toString(text);
    EXPECT_EQ(text, String(kDeclaration) + L"<a><![CDATA[]]></a>");
    XmlWriteOptions options;
    std::ostringstream bytes;
    made->write(options, bytes);
    EXPECT_NE(bytes.str().find("<a><![CDATA[]]></a>"), std::string::npos);
}

TEST(DomWriter, CDataEndsInByteTextsAreSplitWherever)
{
    const std::string longText(70000, 'x');
    const struct {
        std::string content;
        std::string written;
    } cases[] = {
        {"]]>", "]]]]><![CDATA[>"},
        {">]]>", ">]]]]><![CDATA[>"},
        {"a]>b>]]", "a]>b>]]"},
        {"]]>]]>", "]]]]><![CDATA[>]]]]><![CDATA[>"},
        {"]>", "]>"},
        {longText, longText},
        {longText + "]]>", longText + "]]]]><![CDATA[>"},
    };
    for (const auto& c : cases) {
        RCPtr<Dom> dom(new Dom);
        addElement(*dom->documentRoot(), L"a")
            ->appendChild(std::make_unique<DomCDATA>(DomString::fromAscii(c.content.data(), c.content.size())));
        XmlWriteOptions options;
        options.setWriteDeclaration(false);
        std::string bytes;
        options.toBytes(*dom, bytes);
        EXPECT_EQ(bytes, "<a><![CDATA[" + c.written + "]]></a>") << c.content.substr(0, 16);
    }
}

TEST(DomWriter, WriteToFileGivesTheBytesOrFails)
{
    // Long texts go to the file from the tree, markup from the writer's buffer; more than a mebibyte of markup goes
    // out in several writes.
    struct Case {
        int elements;
        int bigSections;
    };
    for (const Case c : {Case{1, 1}, Case{0, 0}, Case{80000, 3}}) {
        RCPtr<Dom> dom(new Dom);
        DomElement* a = addElement(*dom->documentRoot(), L"a");
        const std::string big(100000, 'b');
        for (int i = 0; i < c.elements || i < c.bigSections; ++i) {
            if (i < c.bigSections)
                a->appendChild(std::make_unique<DomCDATA>(DomString::fromAscii(big.data(), big.size())));
            if (i < c.elements)
                addElement(*a, L"\u00e9")->setAttribute(L"n", String::Format(L"%d", i));
        }
        XmlWriteOptions options;
        options.setLineBreaks(true);
        std::string expected;
        options.toBytes(*dom, expected);

        FILE* file = std::tmpfile();
        ASSERT_NE(file, nullptr);
        ASSERT_TRUE(options.writeToFile(*dom, ::fileno(file)));
        std::string written(expected.size() + 1, '\0');
        std::rewind(file);
        EXPECT_EQ(std::fread(written.data(), 1, written.size(), file), expected.size()) << c.elements;
        written.resize(expected.size());
        EXPECT_TRUE(written == expected) << c.elements;
        std::fclose(file);

        // A descriptor open for reading only takes no bytes: the failure is answered.
        const int readOnly = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        ASSERT_GE(readOnly, 0);
        EXPECT_FALSE(options.writeToFile(*dom, readOnly));
        ::close(readOnly);
    }
}

TEST(DomWriter, LineBreaksAndIndentation)
{
    RCPtr<Dom> dom(new Dom);
    DomElement* a = addElement(*dom->documentRoot(), L"a");
    DomElement* b = addElement(*a, L"b");
    addElement(*b, L"c")->appendChild(std::make_unique<DomText>(L"t"));
    // An unprotected text keeps its line break raw, and the end tag goes on a line of its own.
    addElement(*a, L"d")->appendChild(std::make_unique<DomText>(L"x\n"))->escapeSpaces = false;

    XmlWriteOptions tabs;
    tabs.setLineBreaks(true);
    tabs.setIndentWidth(2);
    tabs.setWriteDeclaration(false);
    String out;
    tabs.toString(*dom, out);
    EXPECT_EQ(out, L"<a>\n\t<b>\n\t\t<c>t</c>\n\t</b>\n\t<d>x\n\t</d>\n</a>\n");

    XmlWriteOptions spaces;
    spaces.setLineBreaks(true);
    spaces.setIndentWidth(2);
    spaces.setUseTabs(false);
    spaces.setWriteDeclaration(false);
    spaces.toString(*dom, out);
    EXPECT_EQ(out, L"<a>\n  <b>\n    <c>t</c>\n  </b>\n  <d>x\n  </d>\n</a>\n");

    XmlWriteOptions zero; // a zero width with tabs must not divide by zero
    zero.setLineBreaks(true);
    zero.setIndentWidth(0);
    zero.setWriteDeclaration(false);
    zero.toString(*dom, out);
    EXPECT_EQ(out, L"<a>\n<b>\n<c>t</c>\n</b>\n<d>x\n</d>\n</a>\n");
}

TEST(DomWriter, ByteOutputInCodePages)
{
    RCPtr<Dom> dom(new Dom);
    DomElement* a = addElement(*dom->documentRoot(), L"a");
    a->appendChild(std::make_unique<DomCDATA>(L"\u00e9"));

    XmlWriteOptions utf8;
    std::ostringstream bytes;
    dom->write(utf8, bytes);
    EXPECT_EQ(bytes.str(), "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?><a><![CDATA[\xC3\xA9]]></a>");

    XmlWriteOptions utf16;
    utf16.setCodePage(1200);
    utf16.setWriteDeclaration(false);
    std::ostringstream wide;
    dom->write(utf16, wide);
    const std::string a16("a\0", 2);
    EXPECT_EQ(wide.str(), "<" + a16 + "><![CDATA[" + std::string("\xE9\0", 2) + "]]></" + a16 + ">");

    XmlWriteOptions bad;
    bad.setCodePage(437);
    std::ostringstream unused;
    EXPECT_THROW(dom->write(bad, unused), Exception);
}

TEST(DomWriter, WrittenDocumentReadsBackEqual)
{
    RCPtr<Dom> dom(new Dom);
    DomElement* root = addElement(*dom->documentRoot(), L"project");
    root->setAttribute(L"name", L"  Lap \"fast\" & <slow> \u00e9\u4e2d ");
    root->setAttribute(L"empty", L"");
    for (int i = 0; i < 3; ++i) {
        DomElement* item = addElement(*root, L"item");
        item->setAttribute(L"i", toString(i));
        item->appendChild(std::make_unique<DomText>(L" a  b ' \" < > & \u00a0 "));
        item->appendChild(std::make_unique<DomCDATA>(L"raw <x> ]]> & "));
        addElement(*item, L"leaf");
    }

    auto check = [&](XmlWriteOptions& options) {
        String text;
        options.toString(*dom, text);
        RCPtr<Dom> back(new Dom);
        ASSERT_TRUE(back->parse(text).ok) << text;
        String again;
        options.toString(*back, again);
        EXPECT_EQ(again, text);
        const DomElement* item = back->documentRoot()->firstChild()->asElement()->childAt(1)->asElement();
        EXPECT_EQ(item->attribute(L"i"), L"1");
        EXPECT_EQ(item->childAt(0)->asText()->text(), L" a  b ' \" < > & \u00a0 ");
        EXPECT_EQ(item->childAt(1)->asCDATA()->text(), L"raw <x> ]]> & ");
        EXPECT_EQ(back->documentRoot()->firstChild()->asElement()->attribute(L"name"),
                  L"  Lap \"fast\" & <slow> \u00e9\u4e2d ");
    };
    XmlWriteOptions plain;
    check(plain);

    // Through bytes as well.
    XmlWriteOptions options;
    std::stringstream bytes;
    dom->write(options, bytes);
    RCPtr<Dom> back(new Dom);
    back->readStream(bytes);
    String first, second;
    dom->toString(first);
    back->toString(second);
    EXPECT_EQ(first, second);
}

// True when every "&" of text outside CDATA sections starts one of the five references XML defines or a character
// reference.
bool onlyStandardReferences(String text)
{
    for (size_t open = text.find(L"<![CDATA["); open != String::npos; open = text.find(L"<![CDATA[", open))
        text.erase(open, text.find(L"]]>", open) + 3 - open);
    for (size_t at = text.find(L'&'); at != String::npos; at = text.find(L'&', at + 1)) {
        const String rest = text.mid(at + 1, 5);
        if (!rest.StartsWith(L"#") && !rest.StartsWith(L"amp;") && !rest.StartsWith(L"lt;") &&
            !rest.StartsWith(L"gt;") && !rest.StartsWith(L"quot;") && !rest.StartsWith(L"apos;"))
            return false;
    }
    return true;
}

TEST(DomWriter, EveryCharacterClassRoundTripsExactly)
{
    const String text = quor::test::everyCharacterClass(true);
    RCPtr<Dom> dom(new Dom);
    DomElement* a = addElement(*dom->documentRoot(), L"a");
    a->setAttribute(L"v", text);
    addElement(*a, L"t")->appendChild(std::make_unique<DomText>(text));
    addElement(*a, L"c")->appendChild(std::make_unique<DomCDATA>(text));

    struct Form {
        int codePage;
        bool lineBreaks;
        bool bytes;
        bool cdataKept; // ISO-8859-1 bytes cannot hold the CDATA section's other characters
    };
    const Form forms[] = {
        {65001, false, true, true},  {65001, true, true, true},  {28591, false, true, false},
        {65001, false, false, true}, {28591, true, false, true}, {1252, false, false, true},
    };
    for (const Form& form : forms) {
        const String where = String::Format(L"code page %d, line breaks %d, bytes %d", form.codePage,
                                            int(form.lineBreaks), int(form.bytes));
        XmlWriteOptions options;
        options.setCodePage(form.codePage);
        options.setLineBreaks(form.lineBreaks);
        RCPtr<Dom> back(new Dom);
        String written;
        if (form.bytes) {
            std::stringstream bytes;
            dom->write(options, bytes);
            written = String::fromMultiByte(form.codePage, bytes.str());
            back->readStream(bytes);
        } else {
            options.toString(*dom, written);
            ASSERT_TRUE(options.parse(*back, written).ok) << where;
        }
        EXPECT_TRUE(onlyStandardReferences(written)) << where;
        const DomElement* root = back->documentRoot()->firstChild()->asElement();
        ASSERT_NE(root, nullptr) << where;
        EXPECT_EQ(root->attribute(L"v"), text) << where;
        EXPECT_EQ(root->findChildElement(L"t")->firstChild()->asText()->text(), text) << where;
        if (form.cdataKept) {
            EXPECT_EQ(root->findChildElement(L"c")->firstChild()->asCDATA()->text(), text) << where;
        }
    }
}

TEST(DomWriter, PlainCharactersOrReferencesByCodePage)
{
    struct Row {
        int codePage;
        const wchar_t* text;
        const wchar_t* written;
    };
    const Row rows[] = {
        {65001, L"\u00e9\u20ac\U0001F600", L"\u00e9\u20ac\U0001F600"},
        {65001, L"\u0085\u009f\u00a0", L"&#x85;&#x9F;\u00a0"},       // C1 controls always as references
        {65001, L"\uFFFE\uFFFF\xD800", L"&#xFFFE;&#xFFFF;&#xD800;"}, // units that are no characters
        {1200, L"\u00e9\u20ac", L"\u00e9\u20ac"},
        {28591, L"\u00e9\u00ff\u20ac", L"\u00e9\u00ff&#x20AC;"},
        {1252, L"\u00e9\u20ac", L"&#xE9;&#x20AC;"}, // a code page without a name in the declaration: ASCII only
    };
    for (const Row& r : rows) {
        XmlWriteOptions options;
        options.setCodePage(r.codePage);
        EXPECT_EQ(options.escape(r.text), String(r.written)) << r.codePage << " " << String(r.text);
    }

    // ISO-8859-1 bytes hold Latin-1 characters as themselves.
    RCPtr<Dom> dom(new Dom);
    addElement(*dom->documentRoot(), L"a")->appendChild(std::make_unique<DomText>(L"\u00e9\u20ac"));
    XmlWriteOptions latin;
    latin.setCodePage(28591);
    latin.setWriteDeclaration(false);
    std::ostringstream bytes;
    dom->write(latin, bytes);
    EXPECT_EQ(bytes.str(), "<a>\xE9&#x20AC;</a>");
}

TEST(DomWriter, NamedEntitiesOfEarlierFilesAreReadAndWrittenInTheStandardForm)
{
    RCPtr<Dom> dom(new Dom);
    ASSERT_TRUE(dom->parse(L"<a v=\"&deg;C&nbsp;&nbsp;x\">&eacute;&euro;&nbsp;</a>").ok);
    XmlWriteOptions options;
    options.setWriteDeclaration(false);
    String out;
    options.toString(*dom, out);
    EXPECT_EQ(out, L"<a v=\"\u00b0C &#32;x\">\u00e9\u20ac&#32;</a>");
}

} // namespace
