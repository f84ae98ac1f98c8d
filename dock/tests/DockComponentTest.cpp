#include "dock/tests/support/DockTestClasses.h"

#include <gtest/gtest.h>

#include <wx/frame.h>

#include <cmath>
#include <limits>

using dock_test::loadXml;
using dock_test::saveXml;
using dock_test::TestLeaf;
using dock_test::TestMainPanel;
using quor::Archive;
using quor::String;

namespace {

void expectDefaultAxis(const DockLayoutAxis& axis, const char* name)
{
    SCOPED_TRACE(name);
    EXPECT_EQ(axis.position, 0);
    EXPECT_EQ(axis.size, 0);
    EXPECT_EQ(axis.min, 0);
    EXPECT_EQ(axis.max, 3000);
    EXPECT_EQ(axis.autohide, -1);
    EXPECT_EQ(axis.best, -1);
    EXPECT_EQ(axis.priority, 0);
    EXPECT_EQ(axis.frac1, 0.0);
    EXPECT_EQ(axis.frac2, 0.0);
}

} // namespace

TEST(DockComponent, DefaultLayoutWritesEveryAttributeButNoZeroState)
{
    dock_test::registerTestClasses();
    DockComponentRef leaf(new TestLeaf);
    expectDefaultAxis(leaf->dockLayout().horz, "horz");
    expectDefaultAxis(leaf->dockLayout().vert, "vert");
    EXPECT_EQ(leaf->dockLayout().priority, 0);

    const String text = saveXml([&](Archive& archive) { leaf->serializeLayout(archive); });
    for (const wchar_t* attribute : {L"position=", L"size=", L"min=", L"max=\"3000\"", L"autohide=\"-1\"",
                                     L"best=\"-1\"", L"frac1=", L"frac2=", L"priority="})
        EXPECT_TRUE(text.Contains(attribute)) << String(attribute) << " in " << text;
    EXPECT_TRUE(text.Contains(L"<horz ")) << text;
    EXPECT_TRUE(text.Contains(L"<vert ")) << text;
    EXPECT_FALSE(text.Contains(L"state=")) << text;
    EXPECT_FALSE(text.Contains(L"unhidden=")) << text;

    leaf->setState(DockedWindowState::Hidden);
    const String hidden = saveXml([&](Archive& archive) { leaf->serializeLayout(archive); });
    EXPECT_TRUE(hidden.Contains(L"state=\"3\"")) << hidden;
    EXPECT_FALSE(hidden.Contains(L"unhidden=")) << hidden; // unhidden is Docked, 0
}

TEST(DockComponent, FractionsAreSavedWithinZeroToOne)
{
    // A window reaching past its area computes fractions outside [0, 1]; reading refuses those, so saving keeps
    // them within range and the layout reads back.
    dock_test::registerTestClasses();
    DockComponentRef leaf(new TestLeaf);
    leaf->dockLayout().vert.frac1 = -0.25;
    leaf->dockLayout().vert.frac2 = 1.0321199143469;
    const String text = saveXml([&](Archive& archive) { leaf->serializeLayout(archive); });
    EXPECT_TRUE(text.Contains(L"<vert ")) << text;
    EXPECT_TRUE(text.Contains(L"frac1=\"0\"")) << text;
    EXPECT_TRUE(text.Contains(L"frac2=\"1\"")) << text;
}

TEST(DockComponent, LayoutRecordRoundTripsAndReadsItsState)
{
    dock_test::registerTestClasses();
    DockComponentRef written(new TestLeaf);
    DockLayout& layout = written->dockLayout();
    layout.priority = 7;
    layout.horz = {10, 300, 0.25, 0.5, 20, 900, 280, 310, 2};
    layout.vert = {-4, 200, 0.125, 0.75, 30, 800, 190, 210, 3};
    written->setState(DockedWindowState::AutoHidden);
    written->setState(DockedWindowState::Hidden); // unhidden: Docked, as AutoHidden is remembered
    const String text = saveXml([&](Archive& archive) { written->serializeLayout(archive); });

    auto* leaf = new TestLeaf;
    DockComponentRef read(leaf);
    EXPECT_TRUE(loadXml(text, [&](Archive& archive) { read->serializeLayout(archive); }).empty());
    const DockLayout& got = read->dockLayout();
    EXPECT_EQ(got.priority, 7);
    for (const auto& [a, b] : {std::pair{&got.horz, &layout.horz}, std::pair{&got.vert, &layout.vert}}) {
        EXPECT_EQ(a->position, b->position);
        EXPECT_EQ(a->size, b->size);
        EXPECT_DOUBLE_EQ(a->frac1, b->frac1);
        EXPECT_DOUBLE_EQ(a->frac2, b->frac2);
        EXPECT_EQ(a->min, b->min);
        EXPECT_EQ(a->max, b->max);
        EXPECT_EQ(a->autohide, b->autohide);
        EXPECT_EQ(a->best, b->best);
        EXPECT_EQ(a->priority, b->priority);
    }
    EXPECT_EQ(read->state(), DockedWindowState::Hidden);
    EXPECT_EQ(read->unhiddenState(), DockedWindowState::Docked);
    EXPECT_EQ(read->lastState(), DockedWindowState::Hidden);
    ASSERT_EQ(leaf->stateChanges.size(), 1u);
    EXPECT_EQ(leaf->stateChanges[0], std::make_pair(DockedWindowState::Hidden, DockedWindowState::Docked));
    EXPECT_FALSE(leaf->shown); // a Hidden node is hidden after the read
}

// Corrupt layout records: every bad value falls back to the default of its field, nothing else changes.
TEST(DockComponent, CorruptLayoutValuesFallBackToDefaults)
{
    dock_test::registerTestClasses();
    struct Case {
        const wchar_t* axis;
        const char* what;
    };
    const Case cases[] = {
        {L"<horz size=\"-5\"/>", "negative size"},
        {L"<horz size=\"2147483647\"/>", "huge size"},
        {L"<horz position=\"-2147483648\"/>", "huge negative position"},
        {L"<horz min=\"-1\" max=\"99999999\"/>", "negative min, huge max"},
        {L"<horz best=\"-7\" autohide=\"-2\"/>", "unset below -1"},
        {L"<horz frac1=\"nan\" frac2=\"inf\"/>", "not finite fractions"},
        {L"<horz frac1=\"-0.5\" frac2=\"1.5\"/>", "fractions outside [0, 1]"},
        {L"<horz size=\"99999999999999999999\"/>", "size beyond int"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const String text = String(L"<root><size>") + c.axis + L"</size></root>";
        auto* leaf = new TestLeaf;
        DockComponentRef read(leaf);
        loadXml(text, [&](Archive& archive) { read->serializeLayout(archive); });
        expectDefaultAxis(read->dockLayout().horz, "horz");
        EXPECT_EQ(read->state(), DockedWindowState::Docked);
    }

    // A state no class uses reads as Docked; a valid one next to it still applies.
    auto* leaf = new TestLeaf;
    DockComponentRef read(leaf);
    loadXml(L"<root state=\"2\" unhidden=\"77\"/>", [&](Archive& archive) { read->serializeLayout(archive); });
    EXPECT_EQ(read->state(), DockedWindowState::Docked);
    EXPECT_EQ(read->unhiddenState(), DockedWindowState::Docked);
    EXPECT_TRUE(leaf->stateChanges.empty());
}

TEST(DockComponent, StatesRememberWhereAHiddenNodeReturns)
{
    dock_test::registerTestClasses();
    auto* leaf = new TestLeaf;
    DockComponentRef holder(leaf);

    // Hidden and back keeps Docked as the unhidden state.
    leaf->hide();
    EXPECT_EQ(leaf->state(), DockedWindowState::Hidden);
    EXPECT_FALSE(leaf->shown);
    leaf->setState(DockedWindowState::Docked);
    leaf->setState(DockedWindowState::Hidden);
    EXPECT_EQ(leaf->unhiddenState(), DockedWindowState::Docked);

    // Hiding an auto-hidden node and showing it again brings it back Docked.
    leaf->setState(DockedWindowState::Docked);
    leaf->setState(DockedWindowState::AutoHidden);
    leaf->hide();
    leaf->showRestoring(true);
    EXPECT_TRUE(leaf->shown);
    EXPECT_EQ(leaf->state(), DockedWindowState::Docked);

    // Dragging never becomes the last state, so a cancelled drag returns to it.
    leaf->setState(DockedWindowState::Dragging);
    EXPECT_EQ(leaf->lastState(), DockedWindowState::Docked);
    leaf->setState(leaf->lastState());
    EXPECT_EQ(leaf->state(), DockedWindowState::Docked);

    // The same state again changes nothing.
    const size_t changes = leaf->stateChanges.size();
    leaf->setState(DockedWindowState::Docked);
    EXPECT_EQ(leaf->stateChanges.size(), changes);
}

TEST(DockComponent, ClampSizeAndHitTest)
{
    dock_test::registerTestClasses();
    DockComponentRef holder(new TestLeaf);
    DockComponent& leaf = *holder;
    struct Case {
        int min, max, in, out;
    };
    const Case cases[] = {
        {0, 3000, 0, 2},       // min 0 still gives 2 pixels
        {0, 3000, 1, 2},       //
        {0, 3000, 4000, 3000}, //
        {50, 3000, 10, 50},    //
        {0, 2, 500, 500},      // a maximum of 2 means none
        {0, 3, 500, 3},        // 3 is a maximum
        {0, 0, 500, 500},      //
    };
    for (const Case& c : cases) {
        leaf.dockLayout().horz.min = c.min;
        leaf.dockLayout().horz.max = c.max;
        EXPECT_EQ(leaf.clampSize(wxSize(c.in, 100)).x, c.out) << c.min << " " << c.max << " " << c.in;
    }

    leaf.setRect(10.9, 20.2, 30.7, 40.0, 0);
    EXPECT_EQ(leaf.rect(), wxRect(10, 20, 30, 40));
    EXPECT_EQ(leaf.hitTest(10, 20, nullptr), &leaf);
    EXPECT_EQ(leaf.hitTest(39, 59, nullptr), &leaf);
    EXPECT_EQ(leaf.hitTest(40, 59, nullptr), nullptr);
    EXPECT_EQ(leaf.hitTest(15, 25, &leaf), nullptr); // never the excluded node

    // Values beyond int do not overflow the truncation.
    leaf.setRect(std::numeric_limits<double>::quiet_NaN(), 1e300, -1e300, 5, 0);
    EXPECT_EQ(leaf.rect(), wxRect(0, kMaxDockExtent, -kMaxDockExtent, 5));
}

TEST(DockComponent, ParentLinksAndRemoval)
{
    dock_test::registerTestClasses();
    auto* parent = new TestLeaf;
    DockComponentRef parentHolder(parent);
    DockComponentRef child(new TestLeaf);
    child->setParent(parent);
    EXPECT_EQ(child->parent(), parent);
    child->setParent(parent); // the same parent again changes nothing
    EXPECT_EQ(child->parent(), parent);

    // Removing a child from a leaf has no effect; detaching clears the link.
    child->detach();
    EXPECT_EQ(child->parent(), nullptr);
    EXPECT_EQ(parentHolder.get(), parent);

    // A parent that was destroyed reads as none, and a new one is stored.
    {
        DockComponentRef gone(new TestLeaf);
        child->setParent(gone.get());
    }
    EXPECT_EQ(child->parent(), nullptr);
    child->setParent(parent);
    EXPECT_EQ(child->parent(), parent);
}

TEST(DockComponent, ChildRecordsReadUnknownAndFailingComponentsWithoutStopping)
{
    dock_test::registerTestClasses();
    wxFrame frame(nullptr, wxID_ANY, "dock");
    auto* panel = new TestMainPanel(&frame);

    // A good child is written with its class and read back into a new component under the panel.
    DockComponentRef written(new TestLeaf);
    written->dockLayout().horz.size = 123;
    const String text =
        saveXml([&](Archive& archive) { DockComponent::serializeChild(archive, written, panel, panel); });
    EXPECT_TRUE(text.Contains(L"<component class=\"TestLeaf\"")) << text;

    DockComponentRef read;
    EXPECT_TRUE(loadXml(text, [&](Archive& archive) {
                    EXPECT_TRUE(DockComponent::serializeChild(archive, read, panel, panel));
                }).empty());
    ASSERT_TRUE(read);
    EXPECT_NE(read.get(), written.get());
    EXPECT_EQ(read->dockLayout().horz.size, 123);
    EXPECT_EQ(read->parent(), panel);
    EXPECT_EQ(read->dockPanel(), panel);

    // No element: the child is kept. Unknown class: the child is emptied without a report.
    DockComponentRef kept = read;
    loadXml(L"<root/>",
            [&](Archive& archive) { EXPECT_TRUE(DockComponent::serializeChild(archive, kept, panel, panel)); });
    EXPECT_EQ(kept.get(), read.get());
    EXPECT_TRUE(loadXml(L"<root><component class=\"Nope\"/></root>", [&](Archive& archive) {
                    EXPECT_TRUE(DockComponent::serializeChild(archive, kept, panel, panel));
                }).empty());
    EXPECT_FALSE(kept);

    // A component whose record throws is reported, released, and the reading goes on with the next element.
    const String failing = L"<root><component class=\"ThrowingLeaf\"><size priority=\"1\"/></component>"
                           L"<component class=\"TestLeaf\"><size priority=\"5\"/></component></root>";
    DockComponentRef first;
    DockComponentRef second;
    const std::vector<String> warnings = loadXml(failing, [&](Archive& archive) {
        EXPECT_FALSE(DockComponent::serializeChild(archive, first, panel, panel));
        EXPECT_TRUE(DockComponent::serializeChild(archive, second, panel, panel));
    });
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], L"Failed to read component: leaf record broken");
    EXPECT_FALSE(first);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->dockLayout().priority, 5);
}

TEST(DockComponent, SetRectWithFlags3ComputesFractionsOfTheLayoutArea)
{
    dock_test::registerTestClasses();
    wxFrame frame(nullptr, wxID_ANY, "dock", wxDefaultPosition, wxSize(400, 300));
    auto* panel = new TestMainPanel(&frame);
    panel->SetSize(101, 51);
    auto* leaf = new TestLeaf;
    DockComponentRef holder(leaf);
    leaf->setDockPanel(panel);
    const wxRect area = panel->layoutRect();
    ASSERT_GT(area.width, 1);
    leaf->setRect(0, 0, area.width, area.height, 3);
    EXPECT_DOUBLE_EQ(leaf->dockLayout().horz.frac1, 0.0);
    EXPECT_DOUBLE_EQ(leaf->dockLayout().horz.frac2, 1.0);
    EXPECT_DOUBLE_EQ(leaf->dockLayout().vert.frac2, 1.0);
    leaf->setRect(10, 10, 20, 20, 0); // other flags keep the fractions
    EXPECT_DOUBLE_EQ(leaf->dockLayout().horz.frac2, 1.0);
}

namespace {

// An interior node with two children side by side or stacked, as splitters arrange them.
class TestSplit : public TestLeaf {
public:
    TestSplit(DockSplitOrientation orientation, DockComponent* first, DockComponent* second)
        : m_orientation(orientation), m_first(first), m_second(second)
    {
        first->setParent(this);
        second->setParent(this);
    }
    DockSplitOrientation orientation() const override { return m_orientation; }
    int indexOf(const DockComponent* child) const override
    {
        return child && child == m_first.get() ? 0 : child && child == m_second.get() ? 1 : -1;
    }

private:
    DockSplitOrientation m_orientation;
    DockComponentRef m_first;
    DockComponentRef m_second;
};

} // namespace

TEST(DockComponent, AutoHideSideIsTheSideOfTheCommonAncestorsChild)
{
    wxFrame frame(nullptr, wxID_ANY, "dock");
    auto* panel = new TestMainPanel(&frame);
    // Stacked: [top | (left, document) side by side]; the document is the active component.
    auto* top = new TestLeaf;
    auto* left = new TestLeaf;
    auto* document = new TestLeaf;
    auto* row = new TestSplit(DockSplitOrientation::Horizontal, left, document);
    DockComponentRef root(new TestSplit(DockSplitOrientation::Vertical, top, row));
    for (DockComponent* node : {static_cast<DockComponent*>(top), static_cast<DockComponent*>(left),
                                static_cast<DockComponent*>(document), static_cast<DockComponent*>(row), root.get()})
        node->setDockPanel(panel);
    panel->setActiveComponent(document);
    EXPECT_EQ(left->autoHideSide(), DockPosition::Left);
    EXPECT_EQ(top->autoHideSide(), DockPosition::Top);

    // The same nodes the other way round: right and bottom.
    auto* right = new TestLeaf;
    auto* document2 = new TestLeaf;
    auto* bottom = new TestLeaf;
    auto* row2 = new TestSplit(DockSplitOrientation::Horizontal, document2, right);
    DockComponentRef root2(new TestSplit(DockSplitOrientation::Vertical, row2, bottom));
    for (DockComponent* node : {static_cast<DockComponent*>(right), static_cast<DockComponent*>(document2),
                                static_cast<DockComponent*>(bottom), static_cast<DockComponent*>(row2), root2.get()})
        node->setDockPanel(panel);
    panel->setActiveComponent(document2);
    EXPECT_EQ(right->autoHideSide(), DockPosition::Right);
    EXPECT_EQ(bottom->autoHideSide(), DockPosition::Bottom);
    EXPECT_EQ(left->autoHideSide(), DockPosition::None); // no live ancestor shared with the active component
}

TEST(DockComponent, AutoHideSideNeedsACommonAncestorWithTheActiveComponent)
{
    dock_test::registerTestClasses();
    wxFrame frame(nullptr, wxID_ANY, "dock");
    auto* panel = new TestMainPanel(&frame);
    DockComponentRef active(new TestLeaf);
    DockComponentRef other(new TestLeaf);
    active->setDockPanel(panel);
    other->setDockPanel(panel);
    EXPECT_EQ(other->autoHideSide(), DockPosition::None); // no active component
    panel->setActiveComponent(active.get());
    EXPECT_EQ(other->autoHideSide(), DockPosition::None); // no shared ancestor
}
