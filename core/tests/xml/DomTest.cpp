#include "core/xml/Dom.h"

#include <gtest/gtest.h>

#include "core/archive/Archive.h"
#include "core/objects/RCPtr.h"
#include "core/tests/support/DomTestSupport.h"
#include "core/xml/DomArena.h"
#include "core/xml/XmlNames.h"

namespace {

using namespace quor;

using quor::test::addElement;

TEST(Dom, FreshAndResetDocumentHoldOneEmptyRoot)
{
    RCPtr<Dom> dom(new Dom);
    EXPECT_EQ(dom->holder().childCount(), 1u);
    ASSERT_NE(dom->documentRoot(), nullptr);
    EXPECT_FALSE(dom->documentRoot()->hasChildren());

    addElement(*addElement(*dom->documentRoot(), L"a"), L"b");
    dom->reset();
    EXPECT_EQ(dom->holder().childCount(), 1u);
    EXPECT_FALSE(dom->documentRoot()->hasChildren());
    EXPECT_EQ(dom->documentRoot()->parent(), &dom->holder());
}

TEST(Dom, ChildListOperationsKeepCountAndParents)
{
    DomRoot root;
    DomElement* a = addElement(root, L"a");
    DomElement* c = addElement(root, L"c");
    auto b = std::unique_ptr<DomNode>(new DomElement(L"b"));
    DomNode* bRaw = b.get();
    EXPECT_NE(root.insertChildBefore(c, b), root.end());
    EXPECT_EQ(b, nullptr);
    EXPECT_EQ(root.childCount(), 3u);
    EXPECT_EQ(root.indexOfChild(bRaw), 1u);
    EXPECT_EQ(bRaw->parent(), &root);
    EXPECT_EQ(root.childAt(2), c);
    EXPECT_EQ(root.childAt(3), nullptr);

    DomElement foreign(L"x");
    EXPECT_EQ(root.indexOfChild(&foreign), 0xFFFFFFFFu);
    auto orphan = std::unique_ptr<DomNode>(new DomText(L"t"));
    EXPECT_EQ(root.insertChildBefore(&foreign, orphan), root.end());
    EXPECT_NE(orphan, nullptr); // still the caller's

    std::unique_ptr<DomNode> taken = root.takeChild(a);
    ASSERT_EQ(taken.get(), a);
    EXPECT_EQ(a->parent(), nullptr);
    EXPECT_EQ(root.childCount(), 2u);
    root.removeChild(bRaw);
    root.removeChild(&foreign);
    EXPECT_EQ(root.childCount(), 1u);
    EXPECT_EQ(root.firstChild(), c);

    DomRoot other;
    addElement(other, L"o1");
    addElement(other, L"o2");
    root.swapChildren(other);
    EXPECT_EQ(root.childCount(), 2u);
    EXPECT_EQ(other.childCount(), 1u);
    EXPECT_EQ(root.childAt(0)->parent(), &root);
    EXPECT_EQ(other.childAt(0)->parent(), &other);
}

TEST(Dom, AttributesKeepOrderAndNonElementsHaveNone)
{
    DomElement e(L"e");
    e.setAttribute(L"x", L"1");
    e.setAttribute(L"y", L"2");
    e.setAttribute(L"x", L"3");
    ASSERT_EQ(e.attributes().size(), 2u);
    EXPECT_EQ(e.attributes()[0].first, L"x");
    EXPECT_EQ(e.attributes()[0].second, L"3");
    bool found = false;
    EXPECT_EQ(e.attribute(L"y", &found), L"2");
    EXPECT_TRUE(found);
    EXPECT_EQ(e.attribute(L"z", &found), L"");
    EXPECT_FALSE(found);

    DomText text(L"t");
    found = true;
    EXPECT_TRUE(text.attribute(L"x", &found).empty());
    EXPECT_FALSE(found);
}

TEST(Dom, PathLookupTakesFirstMatchAndEnsureCreates)
{
    DomRoot root;
    DomElement* a1 = addElement(root, L"a");
    DomElement* a2 = addElement(root, L"a");
    addElement(*a2, L"b");
    EXPECT_EQ(DomComposite::findElementByPath(&root, L"a/b"), nullptr); // only the first a is searched
    DomElement* b = addElement(*a1, L"b");
    EXPECT_EQ(DomComposite::findElementByPath(&root, L"a/b"), b);
    EXPECT_EQ(DomComposite::findElementByPath(&root, L"A/b"), nullptr);

    DomElement* made = DomComposite::ensureElementByPath(&root, L"a/b/c/d");
    EXPECT_EQ(made->name(), L"d");
    EXPECT_EQ(made->parent()->parent(), b);
    EXPECT_EQ(DomComposite::ensureElementByPath(&root, L"a/b/c/d"), made);
}

TEST(Dom, CloneIsDeepAndKeepsFlags)
{
    DomElement e(L"e");
    e.setAttribute(L"b", L"2");
    e.setAttribute(L"a", L"1");
    auto* t = e.appendChild(std::make_unique<DomText>(L"text"));
    t->verbatim = true;
    t->escapeSpaces = false;
    addElement(e, L"child")->appendChild(std::make_unique<DomCDATA>(L"cd"));

    std::unique_ptr<DomNode> copy = e.clone();
    DomElement* c = copy->asElement();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->parent(), nullptr);
    EXPECT_EQ(c->attributes(), e.attributes());
    ASSERT_EQ(c->childCount(), 2u);
    const DomText* ct = c->childAt(0)->asText();
    ASSERT_NE(ct, nullptr);
    EXPECT_NE(ct, t);
    EXPECT_TRUE(ct->verbatim);
    EXPECT_FALSE(ct->escapeSpaces);
    EXPECT_EQ(c->childAt(1)->asElement()->childAt(0)->asCDATA()->text(), L"cd");
    EXPECT_EQ(c->childAt(1)->parent(), c);
}

TEST(Dom, GatherTextTurnsBrIntoLineFeed)
{
    DomElement p(L"p");
    p.appendChild(std::make_unique<DomText>(L"one"));
    addElement(p, L"br");
    addElement(p, L"b")->appendChild(std::make_unique<DomText>(L"two"));
    p.appendChild(std::make_unique<DomComment>(L"no"));
    String out;
    p.gatherText(out);
    EXPECT_EQ(out, L"one\ntwo");
}

TEST(Dom, VeryDeepTreeIsDestroyedWithoutRecursion)
{
    auto dom = RCPtr<Dom>(new Dom);
    DomComposite* node = dom->documentRoot();
    for (int i = 0; i < 200000; ++i)
        node = addElement(*node, L"d");
    dom->reset(); // would overflow the stack if destruction recursed
    EXPECT_FALSE(dom->documentRoot()->hasChildren());
}

TEST(Dom, ReadNodesOutliveTheirDocument)
{
    const wchar_t* const text = L"<r><a k=\"v\" \u00e9=\"\u00e9\"><b>t</b><![CDATA[c]]></a><s>x</s></r>";
    std::unique_ptr<DomNode> taken;
    RCPtr<Dom> adopted(new Dom);
    {
        RCPtr<Dom> read(new Dom);
        ASSERT_TRUE(read->parse(text).ok);
        DomElement* r = read->documentRoot()->firstChild()->asElement();
        taken = r->takeChild(r->firstChild());
        // Taking a node out of a node that was taken out, and moving a whole tree into another document.
        std::unique_ptr<DomNode> inner = taken->asElement()->takeChild(taken->asElement()->firstChild());
        taken->asElement()->appendChild(std::move(inner));
        adopted->holder().swapChildren(read->holder());
    }
    // Both documents are gone: what left them still reads, changes and copies.
    DomElement* a = taken->asElement();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->name(), L"a");
    EXPECT_EQ(a->attribute(L"\u00e9"), L"\u00e9");
    a->setAttribute(L"k", L"w");
    EXPECT_EQ(a->lastChild()->asElement()->firstChild()->asText()->text(), L"t");
    std::unique_ptr<DomNode> copy = a->clone();
    taken.reset();
    EXPECT_EQ(copy->asElement()->attribute(L"k"), L"w");
    EXPECT_EQ(copy->asElement()->firstChild()->asCDATA()->text(), L"c");

    String out;
    adopted->toString(out);
    EXPECT_EQ(out, L"<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?><r><s>x</s></r>");
}

TEST(Dom, LastingNamesAreSharedAndWriteLikeOwnNames)
{
    const DomNameData* name = lastingDomName(L"caf\u00e9");
    EXPECT_EQ(lastingDomName(L"caf\u00e9"), name) << "one entry per name";
    EXPECT_NE(lastingDomName(L"value"), name);

    RCPtr<Dom> shared(new Dom);
    RCPtr<Dom> own(new Dom);
    for (int i = 0; i < 2; ++i) {
        auto element = std::make_unique<DomElement>(name);
        element->attributes().emplace_back(lastingDomName(L"value"), DomString::fromAscii("#0A0B0C", 7));
        shared->documentRoot()->appendChild(std::move(element));
        addElement(*own->documentRoot(), L"caf\u00e9")->setAttribute(L"value", L"#0A0B0C");
    }
    DomElement* first = shared->documentRoot()->firstChild()->asElement();
    EXPECT_EQ(first->nameData().data(), name);
    EXPECT_EQ(first->name(), L"caf\u00e9");
    EXPECT_EQ(first->attribute(L"value"), L"#0A0B0C");
    String sharedText;
    String ownText;
    shared->toString(sharedText);
    own->toString(ownText);
    EXPECT_EQ(sharedText, ownText);

    // A copy owns its name; renaming and dropping the elements leave the shared entry alone.
    std::unique_ptr<DomNode> copy = first->clone();
    EXPECT_NE(copy->asElement()->nameData().data(), name);
    first->setName(L"other");
    shared = nullptr;
    EXPECT_EQ(copy->asElement()->name(), L"caf\u00e9");
    EXPECT_EQ(name->str(), L"caf\u00e9");
}

TEST(Dom, NodesBuiltInTheDocumentWriteAndOutliveItLikeOwnNodes)
{
    // The same tree built in the document's memory and node by node: many attributes (the list grows and moves
    // them), a replaced value, texts with non-ASCII characters, a lasting name, an empty name and value.
    RCPtr<Dom> built(new Dom);
    RCPtr<Dom> own(new Dom);
    const DomNameData* lasting = lastingDomName(L"colour");
    std::unique_ptr<DomNode> taken;
    {
        std::unique_ptr<DomElement> a = built->newElement(L"caf\u00e9");
        DomElement* ownA = addElement(*own->documentRoot(), L"caf\u00e9");
        for (int i = 0; i < 12; ++i) {
            const String name = String::Format(L"k%d", i);
            built->setAttribute(*a, name.wc_str(), String::Format(L"v\u00e9%d", i));
            ownA->setAttribute(name, String::Format(L"v\u00e9%d", i));
        }
        built->setAttribute(*a, L"k3", L"again");
        ownA->setAttribute(L"k3", L"again");
        built->setAttribute(*a, L"", L"");
        ownA->setAttribute(L"", L"");
        a->appendChild(built->newText(L"t \u20ac"));
        ownA->appendChild(std::make_unique<DomText>(L"t \u20ac"));
        std::unique_ptr<DomElement> c = built->newElement(lasting);
        built->appendAttribute(*c, lastingDomName(L"value"), "#0A0B0C", 7);
        a->appendChild(std::move(c));
        addElement(*ownA, L"colour")->setAttribute(L"value", L"#0A0B0C");
        DomElement* kept = built->documentRoot()->appendChild(std::move(a));
        EXPECT_EQ(kept->attribute(L"k3"), L"again");
        EXPECT_EQ(kept->attribute(L"k11"), L"v\u00e911");

        String builtText;
        String ownText;
        built->toString(builtText);
        own->toString(ownText);
        EXPECT_EQ(builtText, ownText);
        taken = built->documentRoot()->takeChild(kept);
    }
    // A node taken out keeps the document's memory alive.
    built = nullptr;
    DomElement* a = taken->asElement();
    EXPECT_EQ(a->name(), L"caf\u00e9");
    EXPECT_EQ(a->attribute(L"k0"), L"v\u00e90");
    EXPECT_EQ(a->firstChild()->asText()->text(), L"t \u20ac");
    EXPECT_EQ(a->lastChild()->asElement()->attribute(L"value"), L"#0A0B0C");
    std::unique_ptr<DomNode> copy = a->clone();
    taken.reset();
    EXPECT_EQ(copy->asElement()->attribute(L"k5"), L"v\u00e95");
}

TEST(Dom, TextsAndNamesHandedOutStayValidThroughChanges)
{
    RCPtr<Dom> dom(new Dom);
    ASSERT_TRUE(dom->parse(L"<e a=\"1\" b=\"2\">read</e>").ok);
    DomElement* e = dom->documentRoot()->firstChild()->asElement();
    DomText* t = e->firstChild()->asText();
    String& text = t->text();
    t->setText(L"set");
    EXPECT_EQ(text, L"set");
    text += L"!";
    EXPECT_EQ(t->text(), L"set!");
    t->clear();
    EXPECT_TRUE(text.empty());

    e->setName(e->name()); // the name given is the element's own
    EXPECT_EQ(e->name(), L"e");

    // The attributes as read, changed in place, grown, shrunk and copied.
    e->attributes()[0].second = L"one";
    e->setAttribute(L"c", L"3");
    e->attributes().erase(e->attributes().begin() + 1);
    ASSERT_EQ(e->attributes().size(), 2u);
    EXPECT_EQ(e->attribute(L"a"), L"one");
    EXPECT_EQ(e->attributes()[1].first, L"c");
    DomElement copy(*e);
    EXPECT_EQ(copy.attributes(), e->attributes());
    copy.attributes()[1].second = L"other";
    EXPECT_EQ(e->attribute(L"c"), L"3");
}

// Records the structural calls a node makes on a saving archive; refuses elements named "skip" and throws when
// asked to write the value failOn.
class RecordingArchive : public Archive {
public:
    explicit RecordingArchive(const String& failOn = String()) : Archive(Saving | TextValues, 0), m_failOn(failOn) {}
    bool beginElement(const wchar_t* name) override
    {
        log += L"<" + String(name);
        return String(name) != L"skip";
    }
    void endElement() override { log += L">"; }
    bool beginAttribute(const wchar_t* name) override
    {
        log += L" @" + String(name);
        return true;
    }
    void endAttribute() override { log += L"@"; }
    bool beginCData() override
    {
        log += L"[";
        return true;
    }
    void endCData() override { log += L"]"; }
    void writeString(const String& value) override
    {
        if (!m_failOn.empty() && value == m_failOn)
            throw ArchiveWriteFailException(value);
        log += L"'" + value + L"'";
    }
    void writeComment(const String& text) override { log += L"!" + text; }

    String log;

private:
    String m_failOn;
};

TEST(Dom, SerializeWalksTheTreeInPairs)
{
    DomRoot root;
    DomElement* a = addElement(root, L"a");
    a->setAttribute(L"x", L"1");
    a->appendChild(std::make_unique<DomText>(L"t"));
    a->appendChild(std::make_unique<DomComment>(L"c"));
    a->appendChild(std::make_unique<DomCDATA>(L"d"));
    addElement(*a, L"skip")->appendChild(std::make_unique<DomText>(L"s"));
    RecordingArchive archive;
    root.serialize(archive);
    // A refused element is closed at once and its contents still pass through.
    EXPECT_EQ(archive.log, L"<a @x'1'@'t'!c['d']<skip>'s'>");

    // A value that cannot be written ends the walk; whatever was begun is ended on the way out.
    const struct {
        const wchar_t* failOn;
        const wchar_t* log;
    } failures[] = {
        {L"1", L"<a @x@>"},                    // in an attribute
        {L"d", L"<a @x'1'@'t'!c[]>"},          // in a CDATA section
        {L"s", L"<a @x'1'@'t'!c['d']<skip>>"}, // inside a refused element, closed already
    };
    for (const auto& failure : failures) {
        RecordingArchive failing{String(failure.failOn)};
        EXPECT_THROW(root.serialize(failing), ArchiveWriteFailException) << String(failure.failOn);
        EXPECT_EQ(failing.log, String(failure.log)) << String(failure.failOn);
    }
}

// ---- name utilities ----

TEST(XmlNames, CollapseSpacesAndRemoveAllNoCase)
{
    String text = L"  x   ";
    collapseSpaces(text);
    EXPECT_EQ(text, L" x ");
    String tabs = L"a\t\tb";
    collapseSpaces(tabs);
    EXPECT_EQ(tabs, L"a\t\tb");

    String t = L"AbcABCx";
    String piece = L"abc";
    removeAllNoCase(t, piece);
    EXPECT_EQ(t, L"x");
    EXPECT_EQ(piece, L"ABC");
    String repeated = L"xaBcAbCy";
    piece = L"abc";
    removeAllNoCase(repeated, piece);
    EXPECT_EQ(repeated, L"xy");
}

TEST(XmlNames, NumberSuffixes)
{
    struct Row {
        const wchar_t* text;
        bool split;
        const wchar_t* rest;
        int number;
    };
    const Row rows[] = {
        {L"Segment12", true, L"Segment", 12},
        {L"123", false, L"123", -1},
        {L"Segment", false, L"Segment", -1},
        {L"", false, L"", -1},
        {L"a0", true, L"a", 0},
    };
    for (const Row& r : rows) {
        String text = r.text;
        int number = -1;
        EXPECT_EQ(splitNumberSuffix(text, number), r.split) << r.text;
        EXPECT_EQ(text, r.rest) << r.text;
        EXPECT_EQ(number, r.number) << r.text;
    }
    String out;
    appendNumber(out, L"Segment", 5);
    EXPECT_EQ(out, L"Segment05");
    appendNumber(out, L"Segment", 12);
    EXPECT_EQ(out, L"Segment12");
    appendNumber(out, L"Segment", -3);
    EXPECT_EQ(out, L"Segment-3");
}

} // namespace
