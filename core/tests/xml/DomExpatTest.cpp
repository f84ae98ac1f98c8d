// Documents the writer makes are read by another XML parser (expat) as they are by this system's reader.
#include "core/xml/XmlWriteOptions.h"

#include <gtest/gtest.h>

#include <expat.h>

#include <sstream>
#include <string>

#include "core/objects/RCPtr.h"
#include "core/tests/support/DomTestSupport.h"
#include "core/tests/xml/CharacterClasses.h"
#include "core/text/CodePage.h"

namespace {

using namespace quor;

// Elements, attributes, texts ({...}) and CDATA sections ([...]) as one line; white space between elements is left
// out, since the writer's layout adds it, and adjacent sections join, as the reader joins them.
struct ExpatView {
    std::string line;
    std::string data;
    bool inSection = false;
    bool afterSection = false;

    void flushData()
    {
        if (inSection) {
            if (afterSection)
                line.insert(line.size() - 1, data); // the section goes on where the last one ended
            else
                line += "[" + data + "]";
            afterSection = true;
        } else if (data.find_first_not_of(" \t\n") != std::string::npos) {
            line += "{" + data + "}";
            afterSection = false;
        } else if (!data.empty()) {
            afterSection = false;
        }
        data.clear();
    }
    static void XMLCALL start(void* self, const XML_Char* name, const XML_Char** attributes)
    {
        auto& view = *static_cast<ExpatView*>(self);
        view.flushData();
        view.afterSection = false;
        view.line += std::string("<") + name;
        for (const XML_Char** a = attributes; *a; a += 2)
            view.line += std::string(" ") + a[0] + "=[" + a[1] + "]";
        view.line += ">";
    }
    static void XMLCALL end(void* self, const XML_Char* name)
    {
        auto& view = *static_cast<ExpatView*>(self);
        view.flushData();
        view.afterSection = false;
        view.line += std::string("</") + name + ">";
    }
    static void XMLCALL characters(void* self, const XML_Char* text, int length)
    {
        static_cast<ExpatView*>(self)->data.append(text, static_cast<size_t>(length));
    }
    static void XMLCALL sectionStart(void* self)
    {
        auto& view = *static_cast<ExpatView*>(self);
        view.flushData();
        view.inSection = true;
    }
    static void XMLCALL sectionEnd(void* self)
    {
        auto& view = *static_cast<ExpatView*>(self);
        view.flushData();
        view.inSection = false;
    }
};

// The same line made from the tree.
void describe(const DomNode& node, std::string& line)
{
    for (const DomNode* child = node.asComposite()->firstChild(); child; child = child->nextSibling()) {
        if (const DomElement* element = child->asElement()) {
            line += "<" + toUtf8(element->name());
            for (const DomAttribute& a : element->attributes())
                line += " " + toUtf8(a.first.str()) + "=[" + toUtf8(a.second.str()) + "]";
            line += ">";
            describe(*element, line);
            line += "</" + toUtf8(element->name()) + ">";
        } else if (const DomText* text = child->asText()) {
            line += "{" + toUtf8(text->text()) + "}";
        } else if (const DomCDATA* cdata = child->asCDATA()) {
            line += "[" + toUtf8(cdata->text()) + "]";
        }
    }
}

// expat's view of a document's bytes; false with the error when expat refuses them.
bool readWithExpat(const std::string& bytes, std::string& line)
{
    ExpatView view;
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetUserData(parser, &view);
    XML_SetElementHandler(parser, &ExpatView::start, &ExpatView::end);
    XML_SetCharacterDataHandler(parser, &ExpatView::characters);
    XML_SetCdataSectionHandler(parser, &ExpatView::sectionStart, &ExpatView::sectionEnd);
    const bool parsed = XML_Parse(parser, bytes.data(), static_cast<int>(bytes.size()), 1) == XML_STATUS_OK;
    line = parsed ? view.line : XML_ErrorString(XML_GetErrorCode(parser));
    XML_ParserFree(parser);
    return parsed;
}

TEST(DomWriter, WrittenDocumentParsesWithExpat)
{
    const String text = quor::test::everyCharacterClass(false);
    // XML reads a raw CR in a CDATA section as a line feed, and the system reads ISO-8859-1 files as Windows-1252,
    // whose bytes 0x80 to 0x9F are other characters than the C1 controls: the section carries the other characters
    // (outside sections both are written as references).
    String sectionText = text;
    sectionText.Replace(L"\r", L"");
    sectionText.Replace(L"\u0085", L"");

    // Texts and sections are the only children of their elements: the layout of line breaks adds white space
    // around children of mixed content, which a reader keeps.
    RCPtr<Dom> dom(new Dom);
    DomElement* root = quor::test::addElement(*dom->documentRoot(), L"project");
    root->setAttribute(L"name", text);
    root->setAttribute(L"\u00e9t\u00e9", L"\u00b0C");
    DomElement* channel = quor::test::addElement(*root, L"channel");
    quor::test::addElement(*channel, L"text")->appendChild(std::make_unique<DomText>(text));
    quor::test::addElement(*channel, L"empty");
    quor::test::addElement(*channel, L"section")->appendChild(std::make_unique<DomCDATA>(sectionText));
    quor::test::addElement(*root, L"\u00e9l\u00e9ment")->appendChild(std::make_unique<DomText>(L"\u00e9"));
    std::string original;
    describe(*dom->documentRoot(), original);

    for (const int codePage : {65001, 28591}) {
        for (const bool lineBreaks : {false, true}) {
            XmlWriteOptions options;
            options.setCodePage(codePage);
            options.setLineBreaks(lineBreaks);
            std::stringstream bytes;
            dom->write(options, bytes);
            std::string line;
            ASSERT_TRUE(readWithExpat(bytes.str(), line)) << codePage << " " << lineBreaks << ": " << line << "\n"
                                                          << bytes.str();
            // expat sees what the system's own reader reads back.
            RCPtr<Dom> back(new Dom);
            back->readStream(bytes);
            std::string expected;
            describe(*back->documentRoot(), expected);
            EXPECT_EQ(line, expected) << codePage << " " << lineBreaks;
            // That is the tree itself, but for the characters of the CDATA section that ISO-8859-1 cannot hold.
            if (codePage == 65001) {
                EXPECT_EQ(line, original) << lineBreaks;
            }
        }
    }
}

} // namespace
