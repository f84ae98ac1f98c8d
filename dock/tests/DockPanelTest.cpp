#include "dock/tests/support/DockTestClasses.h"

#include "dock/DragFrame.h"

#include <gtest/gtest.h>

#include <wx/frame.h>

using dock_test::loadXml;
using dock_test::saveXml;
using dock_test::TestLeaf;
using dock_test::TestMainPanel;
using quor::Archive;
using quor::String;

TEST(DockPanel, SuspendedLayoutRunsOnceWhenResumed)
{
    wxFrame frame(nullptr, wxID_ANY, "dock", wxDefaultPosition, wxSize(300, 200));
    auto* panel = new TestMainPanel(&frame);
    panel->SetSize(200, 100);
    auto* leaf = new TestLeaf;
    panel->takeChild(DockComponentRef(leaf));
    EXPECT_EQ(panel->root(), leaf);
    EXPECT_EQ(leaf->dockPanel(), panel);
    EXPECT_EQ(leaf->parent(), panel);

    panel->setLayoutEnabled(false);
    const int before = leaf->layouts;
    panel->layout();
    panel->layout();
    EXPECT_TRUE(panel->isLayoutPending());
    EXPECT_EQ(leaf->layouts, before);
    panel->setLayoutEnabled(true);
    EXPECT_FALSE(panel->isLayoutPending());
    EXPECT_EQ(leaf->layouts, before + 1);
    // The root takes the panel's whole client area through the sizer.
    EXPECT_EQ(leaf->rect(), wxRect(wxPoint(0, 0), panel->GetClientSize()));
    panel->setLayoutEnabled(true);
    EXPECT_EQ(leaf->layouts, before + 1);
}

TEST(DockPanel, FindDockComponentAsksPanelsInCreationOrder)
{
    wxFrame frame(nullptr, wxID_ANY, "dock");
    auto* view = new wxWindow(&frame, wxID_ANY);
    auto* first = new TestMainPanel(&frame);
    auto* second = new TestMainPanel(&frame);
    auto* firstLeaf = new TestLeaf;
    auto* secondLeaf = new TestLeaf;
    secondLeaf->windows.append(DockedWindowInfoRef(new DockedWindowInfo(view, L"v", {}, 0, wxSize(-1, -1))));
    firstLeaf->windows.append(DockedWindowInfoRef(new DockedWindowInfo(view, L"v", {}, 0, wxSize(-1, -1))));
    second->takeChild(DockComponentRef(secondLeaf));
    first->takeChild(DockComponentRef(firstLeaf));
    EXPECT_EQ(DockPanel::findDockComponent(view), firstLeaf);
    delete first;
    EXPECT_EQ(DockPanel::findDockComponent(view), secondLeaf);
    EXPECT_EQ(DockPanel::findDockComponent(&frame), nullptr);
}

TEST(DockPanel, ClearLeavesAnEmptyRootAndReleasesTheInfos)
{
    wxFrame frame(nullptr, wxID_ANY, "dock");
    auto* view = new wxWindow(&frame, wxID_ANY);
    auto* panel = new TestMainPanel(&frame);
    auto* leaf = new TestLeaf;
    quor::GuardedPtr<DockComponent> watch(leaf);
    DockedWindowInfoRef info(new DockedWindowInfo(view, L"v", {}, 0, wxSize(-1, -1)));
    leaf->windows.append(info);
    panel->takeChild(DockComponentRef(leaf));
    EXPECT_FALSE(panel->isEmpty());
    EXPECT_EQ(info->refCount(), 3); // the test, the leaf's list and its active entry
    panel->clear();
    EXPECT_TRUE(panel->isEmpty());
    EXPECT_FALSE(watch); // the panel held the only reference
    EXPECT_EQ(info->refCount(), 1);
}

TEST(DockPanel, PermissionsOfNestedPanels)
{
    wxFrame frame(nullptr, wxID_ANY, "dock");
    auto* main = new TestMainPanel(&frame);
    auto* nested = new DockPanel(main);
    main->addSubPanel(nested);
    main->setAllowClose(false);
    nested->setAllowDrag(false);
    EXPECT_FALSE(nested->allowClose()); // the main panel's refusal counts
    EXPECT_FALSE(nested->allowDrag());
    EXPECT_TRUE(nested->allowResize());
    EXPECT_TRUE(main->allowDrag());

    // A nested panel whose main panel is gone reports only its own permissions.
    nested->Reparent(&frame);
    delete main;
    EXPECT_EQ(nested->mainDockPanel(), nullptr);
    EXPECT_TRUE(nested->allowClose());
    EXPECT_FALSE(nested->allowDrag());
}

TEST(MainDockPanel, ClampLayoutKeepsInsideRectanglesAndCutsAtTheLastColumn)
{
    wxFrame frame(nullptr, wxID_ANY, "dock");
    auto* main = new TestMainPanel(&frame, 1);
    main->clampTo = wxRect(0, 0, 100, 80);
    struct Case {
        wxRect in;
        wxRect out;
    };
    const Case cases[] = {
        {{10, 10, 20, 20}, {10, 10, 20, 20}},
        {{90, 10, 30, 20}, {90, 10, 10, 20}},           // crosses the right edge: ends at column 99
        {{-5, -5, 10, 10}, {0, 0, 5, 5}},               //
        {{50, 50, INT_MAX, INT_MAX}, {50, 50, 50, 30}}, // the last pixel does not overflow
    };
    for (const Case& c : cases) {
        DockLayout layout;
        layout.horz.position = c.in.x;
        layout.vert.position = c.in.y;
        layout.horz.size = c.in.width;
        layout.vert.size = c.in.height;
        main->clampLayout(layout);
        EXPECT_EQ(wxRect(layout.horz.position, layout.vert.position, layout.horz.size, layout.vert.size), c.out)
            << c.in.x << "," << c.in.y << " " << c.in.width << "x" << c.in.height;
    }
}

TEST(MainDockPanel, AddDocksThroughTheTargetsDrop)
{
    wxFrame frame(nullptr, wxID_ANY, "dock");
    auto* main = new TestMainPanel(&frame);
    auto* leaf = new TestLeaf;
    DockComponentRef component(leaf);
    leaf->dockLayout().horz.size = 240;
    int changes = 0;
    main->layoutChanged.connect([&changes] { ++changes; });
    EXPECT_TRUE(main->add(component, DockPosition::Inside));
    ASSERT_EQ(main->drops.size(), 1u);
    EXPECT_EQ(main->drops[0].target, main);
    EXPECT_EQ(main->drops[0].geometry.horz.size, 240);
    EXPECT_EQ(main->root(), leaf);
    EXPECT_GE(changes, 1);

    // A component that is gone still reaches the target, with no component and a default geometry.
    DockComponentRef gone(new TestLeaf);
    const DockComponentRef empty = [&] {
        DockComponentRef copy = gone;
        gone.reset();
        copy.reset();
        return copy;
    }();
    EXPECT_FALSE(main->add(empty, DockPosition::Left, leaf));
    // The leaf refuses drops itself; the main panel's dockAt is not involved.
    EXPECT_EQ(main->drops.size(), 1u);
    EXPECT_FALSE(main->add(empty, DockPosition::Left));
    ASSERT_EQ(main->drops.size(), 2u);
    ASSERT_EQ(main->drops[1].components.size(), 1u);
    EXPECT_EQ(main->drops[1].components[0], nullptr);
    EXPECT_EQ(main->drops[1].geometry.horz.max, 3000);
    EXPECT_EQ(main->drops[1].geometry.horz.best, -1);
}

TEST(MainDockPanel, RecordHoldsTheRootAndTheSubPanels)
{
    dock_test::registerTestClasses();
    wxFrame frame(nullptr, wxID_ANY, "dock");
    auto* main = new TestMainPanel(&frame);
    auto* leaf = new TestLeaf;
    leaf->dockLayout().vert.priority = 77;
    main->takeChild(DockComponentRef(leaf));
    const String text = saveXml([&](Archive& archive) { main->serialize(archive); });
    EXPECT_TRUE(text.Contains(L"<component class=\"TestLeaf\"")) << text;
    EXPECT_TRUE(text.Contains(L"<panels")) << text;

    auto* read = new TestMainPanel(&frame);
    loadXml(text, [&](Archive& archive) { read->serialize(archive); });
    ASSERT_NE(read->root(), nullptr);
    EXPECT_NE(read->root(), leaf);
    EXPECT_EQ(read->root()->dockLayout().vert.priority, 77);
    EXPECT_EQ(read->root()->dockPanel(), read);
    EXPECT_TRUE(read->subPanels().empty());

    // Children of "panels" that are not panels, or fail, are passed over and the reading ends.
    const String panels = L"<root><panels><component class=\"TestLeaf\"/><component class=\"ThrowingLeaf\"/>"
                          L"<component class=\"Nope\"/></panels></root>";
    const auto warnings = loadXml(panels, [&](Archive& archive) { read->serialize(archive); });
    EXPECT_EQ(warnings.size(), 1u);
    EXPECT_TRUE(read->subPanels().empty());
}

TEST(DragFrame, CaptionFrameIsAtLeastItsMinimumAndWiderForLongTitles)
{
    wxFrame frame(nullptr, wxID_ANY, "dock");
    auto* main = new TestMainPanel(&frame);
    struct Titled : TestLeaf {
        quor::String text;
        quor::String title() const override { return text; }
    };
    DockComponentRef shortTitle(new Titled);
    static_cast<Titled*>(shortTitle.get())->text = L"A";
    DockComponentRef longTitle(new Titled);
    static_cast<Titled*>(longTitle.get())->text = String(wxString(L'W', 80));

    DragFrame* small = main->createDragFrame(shortTitle.get(), quor::gui::wx::Icon());
    const wxSize smallSize = small->GetClientSize();
    EXPECT_GE(smallSize.x, DragFrame::kCaptionMinWidth);
    EXPECT_GE(smallSize.y, DragFrame::kCaptionMinHeight);
    EXPECT_EQ(small->GetName(), "DragFrame");
    EXPECT_FALSE(small->IsShown());

    DragFrame* wide = main->createDragFrame(longTitle.get(), quor::gui::wx::Icon());
    EXPECT_GT(wide->GetClientSize().x, wide->GetTextExtent(wxString(L'W', 80)).x);
    small->Destroy();
    wide->Destroy();
}
