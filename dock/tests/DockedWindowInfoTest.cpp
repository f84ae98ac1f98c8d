#include "dock/tests/support/DockTestClasses.h"

#include <gtest/gtest.h>

#include <wx/frame.h>

using dock_test::loadXml;
using dock_test::saveXml;
using dock_test::TestLeaf;
using dock_test::TestMainPanel;
using dock_test::TestView;
using quor::Archive;
using quor::String;

namespace {

DockedWindowInfoRef infoFor(wxWindow* window, const wchar_t* title = L"")
{
    return DockedWindowInfoRef(new DockedWindowInfo(window, title, {}, 0, wxSize(-1, -1)));
}

int countOf(const String& text, const wchar_t* part)
{
    int count = 0;
    for (size_t at = text.find(part); at != String::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

} // namespace

TEST(DockedWindowList, RemoveAndHideHandOverToTheNeighbour)
{
    const auto a = infoFor(nullptr, L"A");
    const auto b = infoFor(nullptr, L"B");
    const auto c = infoFor(nullptr, L"C");
    std::vector<std::pair<DockedWindowInfo*, DockedWindowInfo*>> changes;

    DockedWindowList list;
    list.activeChanged.connect([&](DockedWindowInfo* from, DockedWindowInfo* to) { changes.push_back({from, to}); });
    for (const auto& info : {a, b, c})
        list.append(info);
    EXPECT_EQ(list.active(), c);

    // [A, B hidden, C], A active: removing A makes C active.
    b->hidden = true;
    list.setActive(a);
    EXPECT_FALSE(a->hidden);
    list.remove(a);
    EXPECT_EQ(list.active(), c);
    EXPECT_EQ(list.size(), 2u);

    // Hiding a window that is not current makes its neighbour current: A, B, C with A current, hiding B gives C.
    DockedWindowList abc;
    for (const auto& info : {a, b, c})
        abc.append(info);
    b->hidden = false;
    abc.setActive(a);
    abc.hide(b);
    EXPECT_TRUE(b->hidden);
    EXPECT_EQ(abc.active(), c);
    EXPECT_EQ(abc.size(), 3u); // a hidden info stays in the list
    // Hiding the last info C of A, B, C (all visible) makes B current.
    b->hidden = false;
    abc.hide(c);
    EXPECT_EQ(abc.active(), b);
    // Hiding the only visible window leaves none, and the signal tells it.
    DockedWindowList one;
    one.activeChanged.connect([&](DockedWindowInfo* from, DockedWindowInfo* to) { changes.push_back({from, to}); });
    one.append(a);
    changes.clear();
    one.hide(a);
    EXPECT_FALSE(one.active());
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0], std::make_pair(a.get(), static_cast<DockedWindowInfo*>(nullptr)));

    // setActive of the current info clears its hidden flag and emits nothing.
    a->hidden = true;
    changes.clear();
    one.setActive(DockedWindowInfoRef());
    one.setActive(a);
    changes.clear();
    a->hidden = true;
    one.setActive(a);
    EXPECT_FALSE(a->hidden);
    EXPECT_TRUE(changes.empty());

    // Removing C of [A, C] makes A active; an info that is not in the list gives the last visible info.
    DockedWindowList ac;
    ac.append(a);
    ac.append(c);
    ac.remove(c);
    EXPECT_EQ(ac.active(), a);
    EXPECT_EQ(abc.neighbourOf(infoFor(nullptr).get()), c);
}

TEST(DockedWindowList, MoveAllToKeepsTheOtherListsActiveInfo)
{
    const auto a = infoFor(nullptr, L"A");
    const auto b = infoFor(nullptr, L"B");
    const auto c = infoFor(nullptr, L"C");
    DockedWindowList from;
    from.append(a);
    from.append(b);
    b->hidden = true;
    from.setActive(a);
    DockedWindowList to;
    to.append(c);
    to.append(b);
    from.moveAllTo(to);
    EXPECT_TRUE(from.empty());
    EXPECT_FALSE(from.active());
    ASSERT_EQ(to.size(), 3u);
    EXPECT_EQ(to.infos()[0], a); // moved to the front; B was there already and keeps its place
    EXPECT_EQ(to.infos()[1], c);
    EXPECT_EQ(to.infos()[2], b);
    EXPECT_FALSE(b->hidden);
    EXPECT_EQ(to.active(), b);

    DockedWindowList empty;
    DockedWindowList source;
    source.append(c);
    source.moveAllTo(empty);
    EXPECT_EQ(empty.active(), c); // a list without an active info takes the moved one's
}

TEST(DockedWindowList, SizeHintsIgnoreUnsetAndZeroSizes)
{
    wxFrame frame(nullptr, wxID_ANY, "sizes");
    auto* wide = new wxWindow(&frame, wxID_ANY);
    auto* tall = new wxWindow(&frame, wxID_ANY);
    auto* zero = new wxWindow(&frame, wxID_ANY);
    wide->SetMinSize(wxSize(120, 30));
    wide->SetMaxSize(wxSize(500, 400));
    tall->SetMinSize(wxSize(40, 90));
    tall->SetMaxSize(wxSize(-1, 300));
    zero->SetMinSize(wxSize(999, 0)); // a zero coordinate: left out
    zero->SetMaxSize(wxSize(0, 10));
    DockedWindowList list;
    list.append(DockedWindowInfoRef(new DockedWindowInfo(wide, L"", {}, 0, wxSize(300, -1))));
    list.append(DockedWindowInfoRef(new DockedWindowInfo(tall, L"", {}, 0, wxSize(-1, 250))));
    list.append(DockedWindowInfoRef(new DockedWindowInfo(zero, L"", {}, 0, wxSize(900, 900))));
    list.append(DockedWindowInfoRef(new DockedWindowInfo(nullptr, L"", {}, 0, wxSize(2000, 2000)))); // no target
    EXPECT_EQ(list.minSize(), wxSize(120, 90));
    EXPECT_EQ(list.maxSize(), wxSize(500, 300));
    EXPECT_EQ(list.bestSize(), wxSize(900, 900));
    DockLayout layout;
    list.sizeHints(layout);
    EXPECT_EQ(layout.horz.min, 120);
    EXPECT_EQ(layout.vert.max, 300);
    EXPECT_EQ(layout.horz.best, 900);
    EXPECT_EQ(DockedWindowList().minSize(), wxSize(-1, -1));
    EXPECT_EQ(infoFor(nullptr)->minSize(), wxSize(0, 0)); // no target: (0, 0)
}

TEST(DockedWindowInfo, InitialLayoutAndMostRecentlyUsedOrder)
{
    DockedWindowInfo info(nullptr, L"", {}, 0, wxSize(300, -1));
    DockLayout layout;
    layout.vert.size = 55;
    info.initialLayout(layout);
    EXPECT_EQ(layout.horz.size, 300);
    EXPECT_EQ(layout.horz.autohide, 300);
    EXPECT_EQ(layout.horz.best, 300);
    EXPECT_EQ(layout.vert.size, 0); // a default layout, the unset height left alone
    EXPECT_EQ(layout.vert.autohide, -1);

    const auto a = infoFor(nullptr);
    const auto b = infoFor(nullptr);
    const auto c = infoFor(nullptr); // newest infos come first
    EXPECT_EQ(c->mruIndex(), 0);
    EXPECT_EQ(b->mruIndex(), 1);
    EXPECT_EQ(a->mruIndex(), 2);
    a->moveToFront();
    EXPECT_EQ(a->mruIndex(), 0);
    EXPECT_EQ(c->mruIndex(), 1);
    EXPECT_EQ(b->mruIndex(), 2);
    const int afterB = infoFor(nullptr)->mruIndex(); // a temporary goes again at once
    EXPECT_EQ(afterB, 0);
    EXPECT_EQ(a->mruIndex(), 0);
}

TEST(DockedWindowInfo, AttributesText)
{
    const auto info = infoFor(nullptr);
    const String none = saveXml([&](Archive& archive) { info->serialize(archive); });
    EXPECT_TRUE(none.Contains(L"attributes=\"\"")) << none;
    info->attributes = DockedWindowNonDestructiveClose;
    const String set = saveXml([&](Archive& archive) { info->serialize(archive); });
    EXPECT_TRUE(set.Contains(L"attributes=\"DockedWindowNonDestructiveClose\"")) << set;

    const auto read = infoFor(nullptr);
    loadXml(L"<root attributes=\" Unknown | DockedWindowNonDestructiveClose |\"/>",
            [&](Archive& archive) { read->serialize(archive); });
    EXPECT_EQ(read->attributes, 1u);
    EXPECT_TRUE(read->isNonDestructiveClose());
}

TEST(DockedWindowList, RecordFormsAndUnknownViews)
{
    dock_test::registerTestClasses();
    wxFrame frame(nullptr, wxID_ANY, "record");
    auto* main = new TestMainPanel(&frame);
    auto* leaf = new TestLeaf;
    main->takeChild(DockComponentRef(leaf));
    auto* first = new TestView(main);
    first->note = L"first";
    auto* second = new TestView(main);
    auto* third = new TestView(main);
    third->note = L"third";

    // One info: "info" directly, no "windows" and no "active".
    DockedWindowInfoRef single(
        new DockedWindowInfo(first, L"One", {}, DockedWindowNonDestructiveClose, wxSize(80, 60)));
    single->id = "\xc3\xa9t\xc3\xa9"; // UTF-8 text
    leaf->windows.append(single);
    const String one = saveXml([&](Archive& archive) { leaf->windows.serialize(archive); });
    EXPECT_EQ(countOf(one, L"<info "), 1) << one;
    EXPECT_EQ(countOf(one, L"<windows"), 0) << one;
    EXPECT_EQ(countOf(one, L"active="), 0) << one;
    EXPECT_TRUE(one.Contains(L"<window class=\"TestView\"")) << one;
    EXPECT_TRUE(one.Contains(L"<best_size width=\"80\" height=\"60\"")) << one;

    // Three infos: "windows" with three "info", exactly one marked active.
    leaf->windows.append(infoFor(second, L"Two"));
    leaf->windows.append(infoFor(third, L"Three"));
    leaf->windows.setActive(leaf->windows.infos()[1]);
    const String three = saveXml([&](Archive& archive) { leaf->serialize(archive); });
    EXPECT_EQ(countOf(three, L"<windows"), 1) << three;
    EXPECT_EQ(countOf(three, L"<info "), 3) << three;
    EXPECT_EQ(countOf(three, L"active=\"1\""), 1) << three;

    // Reading re-creates the views under the panel, the marked one active.
    auto* readMain = new TestMainPanel(&frame);
    DockComponentRef read;
    auto* readInto = new TestLeaf;
    read = DockComponentRef(readInto);
    readInto->setDockPanel(readMain); // the views' parent: the panel's content window
    loadXml(three, [&](Archive& archive) { readInto->serialize(archive); });
    auto* readLeaf = static_cast<TestLeaf*>(read.get());
    ASSERT_EQ(readLeaf->windows.size(), 3u);
    EXPECT_EQ(readLeaf->windows.active(), readLeaf->windows.infos()[1]);
    auto* readFirst = dynamic_cast<TestView*>(readLeaf->windows.infos()[0]->targetWindow());
    ASSERT_NE(readFirst, nullptr);
    EXPECT_EQ(readFirst->GetParent(), readMain);
    EXPECT_EQ(readFirst->note, L"first");
    EXPECT_EQ(readLeaf->windows.infos()[0]->title, L"One");
    EXPECT_EQ(readLeaf->windows.infos()[0]->id, "\xc3\xa9t\xc3\xa9");
    EXPECT_EQ(readLeaf->windows.infos()[0]->bestSize, wxSize(80, 60));
    EXPECT_TRUE(readLeaf->windows.infos()[0]->isNonDestructiveClose());

    // No info marked active: the first is. An unknown view class drops only that view.
    String edited = three;
    edited.Replace(L" active=\"1\"", L"");
    edited.Replace(L"<window class=\"TestView\"", L"<window class=\"GoneView\"", false);
    auto* fresh = new TestLeaf;
    DockComponentRef holder(fresh);
    fresh->setDockPanel(readMain);
    loadXml(edited, [&](Archive& archive) { fresh->serialize(archive); });
    ASSERT_EQ(fresh->windows.size(), 2u);
    EXPECT_EQ(fresh->windows.active(), fresh->windows.infos()[0]);
    EXPECT_EQ(fresh->windows.infos()[0]->title, L"Two");
    EXPECT_EQ(dynamic_cast<TestView*>(fresh->windows.infos()[1]->targetWindow())->note, L"third");
}

TEST(DockedWindowList, ViewsThatFailToReadAreDestroyedAndReported)
{
    dock_test::registerTestClasses();
    wxFrame frame(nullptr, wxID_ANY, "record");
    auto* main = new TestMainPanel(&frame);
    const String text = L"<root><component class=\"TestLeaf\"><windows>"
                        L"<info title=\"bad\"><window class=\"FailingView\"/></info>"
                        L"<info title=\"good\"><window class=\"TestView\"/></info></windows></component></root>";
    const size_t childrenBefore = main->GetChildren().size();
    DockComponentRef child;
    const auto warnings = loadXml(
        text, [&](Archive& archive) { EXPECT_FALSE(DockComponent::serializeChild(archive, child, main, main)); });
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], L"Failed to read component: view record broken");
    EXPECT_FALSE(child);
    wxTheApp->ProcessIdle(); // destroyed windows go at idle time
    EXPECT_EQ(main->GetChildren().size(), childrenBefore);
}

TEST(DockedWindowTarget, SameWindowMeansSameTarget)
{
    wxFrame frame(nullptr, wxID_ANY, "target");
    auto* view = new wxWindow(&frame, wxID_ANY);
    auto* other = new wxWindow(&frame, wxID_ANY);
    quor::RCPtr<DockedWindowTarget> a(new DockedWindowTargetWindow(view));
    quor::RCPtr<DockedWindowTarget> b(new DockedWindowTargetWindow(view));
    quor::RCPtr<DockedWindowTarget> c(new DockedWindowTargetWindow(other));
    EXPECT_TRUE(a->isSameAs(*b));
    EXPECT_FALSE(a->isSameAs(*c));

    struct OtherKind : DockedWindowTargetWindow {
        using DockedWindowTargetWindow::DockedWindowTargetWindow;
    };
    quor::RCPtr<DockedWindowTarget> d(new OtherKind(view));
    EXPECT_TRUE(d->isSameAs(*a)); // a subclass is still a window target
    delete view;
    EXPECT_EQ(a->window(), nullptr); // a destroyed view reads as none
    a->show(true);
    EXPECT_EQ(a->minSize(), wxSize(0, 0));

    // A "target" element of an unknown class leaves the info without a target.
    DockedWindowInfo info;
    loadXml(L"<root><target class=\"Nope\"/></root>", [&](Archive& archive) { info.serialize(archive); });
    EXPECT_FALSE(info.target);
    // A registered target class is written and read through its "class".
    // Writing a target of a class that is not registered fails; a registered one is written with its class.
    EXPECT_THROW(saveXml([&](Archive& archive) { DockedWindowTarget::serializeTarget(archive, d); }),
                 quor::ArchiveException);
    dock_test::registerTestClasses();
    quor::RCPtr<DockedWindowTarget> e(new DockedWindowTargetWindow(new TestView(&frame)));
    const String written = saveXml([&](Archive& archive) { DockedWindowTarget::serializeTarget(archive, e); });
    EXPECT_TRUE(written.Contains(L"<target class=\"DockedWindowTargetWindow\"")) << written;
}

TEST(DockedWindowInfo, CorruptBestSizesReadAsUnset)
{
    struct Case {
        const wchar_t* record;
        wxSize expected;
    };
    const Case cases[] = {
        {L"<root><best_size width=\"-5\" height=\"99999999\"/></root>", wxSize(-1, -1)},
        {L"<root><best_size width=\"-1\" height=\"1048576\"/></root>", wxSize(-1, 1048576)},
        {L"<root><best_size width=\"320\"/></root>", wxSize(320, 7)}, // a missing attribute keeps the field
    };
    for (const Case& c : cases) {
        DockedWindowInfo info;
        info.bestSize = wxSize(7, 7);
        loadXml(c.record, [&](Archive& archive) { info.serialize(archive); });
        EXPECT_EQ(info.bestSize, c.expected) << String(c.record);
    }
}
