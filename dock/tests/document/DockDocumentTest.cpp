#include "dock/tests/document/DocumentTestPage.h"

#include "dock/DockDocument.h"
#include "dock/MainDockPanelDocking.h"
#include "gui/wx/Panel.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/weakref.h>

using dock_test::TestMainPanel;

namespace {

// What a drop hands over: one component, dragged from code.
class OneComponentSource : public IDragDockSource {
public:
    void dragFinished(bool) override {}
    void draggedComponents(std::vector<DockComponent*>& out) override { out.push_back(component.get()); }
    DragFrame* beginDrag() override { return nullptr; }
    void dragGeometry(DockLayout& layout) override { layout = DockLayout(); }

    DockComponentRef component{new dock_test::TestLeaf};
};

void registerDocumentClasses()
{
    DockClassRegistry<DockComponent>::instance().registerClass(
        typeid(DockDocument), L"DockDocument", [] { return static_cast<DockComponent*>(new DockDocument); });
    quor::ArchiveClassRegistry::instance().registerClass(
        typeid(MainDocumentPanel), L"MainDocumentPanel",
        [](wxWindow* parent) { return static_cast<wxWindow*>(MainDocumentPanel::createFromArchive(parent)); });
}

} // namespace

TEST(DockDocument, FramedMinimumAddsTheBorderAndOnlyTheHostedWindowIsFound)
{
    wxFrame frame(nullptr, wxID_ANY, "document");
    auto* window = new wxPanel(&frame);
    auto* child = new wxPanel(window);
    window->SetMinSize(wxSize(100, 80));
    window->SetMaxSize(wxSize(900, 700));
    DockComponentRef document(new DockDocument(window));
    auto* doc = static_cast<DockDocument*>(document.get());

    EXPECT_EQ(window->GetParent(), doc->host());
    EXPECT_EQ(doc->dockLayout().priority, 1);
    doc->updateSizeHints();
    EXPECT_EQ(doc->dockLayout().horz.min, 100);
    EXPECT_EQ(doc->dockLayout().vert.min, 80);
    doc->setFramed(true);
    EXPECT_EQ(doc->dockLayout().horz.min, 102);
    EXPECT_EQ(doc->dockLayout().vert.min, 82);
    EXPECT_EQ(doc->dockLayout().horz.max, 900);
    EXPECT_EQ(doc->dockLayout().vert.max, 700);

    EXPECT_EQ(doc->findByWindow(window), doc);
    EXPECT_EQ(doc->findByWindow(child), nullptr);
    EXPECT_EQ(doc->findByWindow(nullptr), nullptr);

    // The component's end takes the host and the hosted window with it.
    wxWeakRef<wxWindow> hosted(window);
    document.reset();
    EXPECT_FALSE(hosted);
}

TEST(DockDocument, DropsBesideItGoToTheMainPanelNeverInsideIt)
{
    wxFrame frame(nullptr, wxID_ANY, "document");
    auto* main = new TestMainPanel(&frame);
    auto* document = new DockDocument(new wxPanel(&frame));
    main->takeChild(DockComponentRef(document));
    EXPECT_EQ(document->host()->GetParent(), main->contentWindow());
    EXPECT_EQ(main->activeComponent(), document);

    const struct {
        DockPosition position;
        bool accepted;
    } cases[] = {{DockPosition::Top, true},    {DockPosition::Left, true},    {DockPosition::Right, true},
                 {DockPosition::Bottom, true}, {DockPosition::Inside, false}, {DockPosition::Insert, false},
                 {DockPosition::None, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.position));
        EXPECT_EQ(document->canDrop(c.position, nullptr, nullptr), c.accepted);
        OneComponentSource source;
        const size_t before = main->drops.size();
        document->drop(source, c.position);
        ASSERT_EQ(main->drops.size(), before + (c.accepted ? 1 : 0));
        if (c.accepted) {
            EXPECT_EQ(main->drops.back().target, document);
            EXPECT_EQ(main->drops.back().position, c.position);
        }
    }
}

TEST(DockDocument, DocumentAreaDocksRightAndReadsBackAsTheSamePanel)
{
    dock_test::registerTestClasses();
    registerDocumentClasses();
    MainDocumentPanel::setPageFactory(&doc_test::createTestPage);
    wxFrame frame(nullptr, wxID_ANY, "document", wxDefaultPosition, wxSize(800, 600));
    auto* docking = new MainDockPanelDocking(&frame);
    auto* panel = new MainDocumentPanel(&frame, docking);
    DockDocument* document = panel->dockDocument();
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(docking->root(), document);
    EXPECT_EQ(document->hostedWindow(), panel);
    EXPECT_FALSE(document->isFramed());

    const quor::String xml = dock_test::saveXml([&](quor::Archive& archive) { docking->serialize(archive); });
    EXPECT_NE(xml.find(L"class=\"DockDocument\""), quor::String::npos);
    EXPECT_NE(xml.find(L"class=\"MainDocumentPanel\""), quor::String::npos);

    // Read twice: the record names the panel, and the one panel there is comes back both times.
    for (int round = 0; round < 2; ++round) {
        const auto warnings = dock_test::loadXml(xml, [&](quor::Archive& archive) { docking->serialize(archive); });
        EXPECT_TRUE(warnings.empty()) << (warnings.empty() ? std::string() : warnings.front().ToStdString());
        EXPECT_EQ(MainDocumentPanel::instance(), panel);
        auto* read = dynamic_cast<DockDocument*>(docking->findByWindow(panel));
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->host()->GetParent(), docking->contentWindow());
        EXPECT_TRUE(panel->IsShown());
    }
    MainDocumentPanel::setPageFactory(nullptr);
}
