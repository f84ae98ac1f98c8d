#include "dock/tests/docking/DockingTestSupport.h"

#include "core/tests/support/CapturedLog.h"
#include "dock/DockCaption.h"
#include "dock/DockDropTracker.h"
#include "dock/DockTabStrip.h"
#include "dock/DragFrame.h"
#include "gui/tests/support/ThemeScope.h"
#include "gui/wx/App.h"
#include "gui/wx/DpiScale.h"
#include "gui/wx/DragEventHandler.h"
#include "gui/wx/IconSource.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <stdexcept>
#include <string>

#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/image.h>
#include <wx/uiaction.h>

using docking_test::describe;
using docking_test::DockingFrame;

namespace {

// Drags one component from code: what the tracker asks of a dock source.
class TrackerTestSource : public IDragDockSource {
public:
    explicit TrackerTestSource(DockComponent* component) : m_component(component) {}

    void dragFinished(bool) override {}
    void draggedComponents(std::vector<DockComponent*>& components) override
    {
        components.push_back(m_component.get());
    }
    DragFrame* beginDrag() override { return nullptr; }
    void dragGeometry(DockLayout& layout) override { layout = m_component->dockLayout(); }

private:
    DockComponentRef m_component;
};

quor::gui::wx::DragInfo dragAt(IDragDockSource& source, const wxPoint& screenPoint)
{
    quor::gui::wx::DragInfo info;
    info.position = screenPoint;
    info.startPosition = screenPoint;
    info.button = wxMOUSE_BTN_LEFT;
    info.source = &source;
    return info;
}

wxPoint screenCentre(DockComponent* component)
{
    const wxRect rect = component->dockPanel()->layoutToScreenRect(component->rect());
    return rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2);
}

// The shown sites by the component they drop onto and their position.
std::map<std::pair<DockComponent*, DockPosition>, DockSite*> sitesOf(const DockDropTracker& tracker)
{
    std::map<std::pair<DockComponent*, DockPosition>, DockSite*> sites;
    for (const wxWeakRef<DockSite>& site : tracker.sites()) {
        if (DockSite* window = site.get(); window && window->IsShown())
            sites[{window->target(), window->position()}] = window;
    }
    return sites;
}

wxRect screenRectOf(DockComponent* target, const DockLayout& layout)
{
    return target->dockPanel()->layoutToScreenRect(
        wxRect(layout.horz.position, layout.vert.position, layout.horz.size, layout.vert.size));
}

} // namespace

TEST(DockDropTracker, SitesOfAWindowAndOfTheLayoutEdges)
{
    DockingFrame f(wxSize(640, 480));
    DockedWindow* a = f.dock("A", DockPosition::Left);
    DockedWindow* b = f.dock("B", DockPosition::Right, a);
    TrackerTestSource source(f.window("C"));
    DockDropTracker tracker(f.panel);
    EXPECT_TRUE(tracker.hasOuterSites());

    tracker.update(dragAt(source, screenCentre(b)));
    EXPECT_EQ(tracker.siteOwner(), b);
    auto sites = sitesOf(tracker);
    // Four at the layout's edges, five on B: the docking layout offers no Insert.
    EXPECT_EQ(sites.size(), 9u);
    EXPECT_EQ(sites.count({b, DockPosition::Insert}), 0u);
    const wxSize size = sites.at({b, DockPosition::Inside})->GetSize();
    const int gap = quor::gui::wx::ScaleForDpi(nullptr, 5);
    const wxRect bScreen = f.panel->layoutToScreenRect(b->rect());
    const wxPoint inside(bScreen.x + bScreen.width / 2 - size.x / 2, bScreen.y + bScreen.height / 2 - size.y / 2);
    EXPECT_EQ(sites.at({b, DockPosition::Inside})->GetScreenPosition(), inside);
    EXPECT_EQ(sites.at({b, DockPosition::Left})->GetScreenPosition(), inside - wxPoint(size.x + gap, 0));
    EXPECT_EQ(sites.at({b, DockPosition::Right})->GetScreenPosition(), inside + wxPoint(size.x + gap, 0));
    EXPECT_EQ(sites.at({b, DockPosition::Top})->GetScreenPosition(), inside - wxPoint(0, size.y + gap));
    EXPECT_EQ(sites.at({b, DockPosition::Bottom})->GetScreenPosition(), inside + wxPoint(0, size.y + gap));
    const wxRect area = f.panel->screenLayoutRect();
    EXPECT_EQ(sites.at({f.panel, DockPosition::Left})->GetScreenPosition().x, area.x + gap);
    EXPECT_EQ(sites.at({f.panel, DockPosition::Top})->GetScreenPosition().y, area.y + gap);
    EXPECT_EQ(sites.at({f.panel, DockPosition::Right})->GetScreenRect().GetRight(), area.GetRight() - gap);
    EXPECT_EQ(sites.at({f.panel, DockPosition::Bottom})->GetScreenRect().GetBottom(), area.GetBottom() - gap);
    // Over B but on no site: no target, no hint.
    EXPECT_EQ(tracker.target(), nullptr);
    EXPECT_FALSE(tracker.hintFrame()->IsShown());

    // Moving within B keeps the sites; moving to A rebuilds them.
    const std::vector<wxWeakRef<DockSite>> before = tracker.sites();
    tracker.update(dragAt(source, screenCentre(b) + wxPoint(0, 100)));
    ASSERT_EQ(tracker.sites().size(), before.size());
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(tracker.sites()[i].get(), before[i].get());
    tracker.update(dragAt(source, screenCentre(a)));
    EXPECT_EQ(tracker.siteOwner(), a);
    EXPECT_EQ(sitesOf(tracker).count({a, DockPosition::Left}), 1u);
    EXPECT_EQ(sitesOf(tracker).count({b, DockPosition::Left}), 0u);

    // On a site: hover, target, position and the hint of the trial split.
    DockSite* left = sitesOf(tracker).at({a, DockPosition::Left});
    tracker.update(dragAt(source, left->GetScreenRect().GetPosition() + wxPoint(3, 3)));
    EXPECT_TRUE(left->hover());
    EXPECT_EQ(tracker.hoverSite(), left);
    EXPECT_EQ(tracker.target(), a);
    EXPECT_EQ(tracker.position(), DockPosition::Left);
    DockLayout dragged;
    source.dragGeometry(dragged);
    const DockLayout expected = tracker.hintRect(&source, dragged, a, DockPosition::Left);
    EXPECT_EQ(tracker.hintFrame()->GetScreenRect(), screenRectOf(a, expected));
    EXPECT_TRUE(tracker.hintFrame()->IsShown());
    // At A's left edge, A's height, part of A's width.
    EXPECT_EQ(expected.horz.position, a->rect().x);
    EXPECT_GT(expected.horz.size, 0);
    EXPECT_LT(expected.horz.size, a->rect().width);
    EXPECT_EQ(expected.vert.position, a->rect().y);
    EXPECT_EQ(expected.vert.size, a->rect().height);
    // Off the site again: the hover goes, and so do target and hint.
    tracker.update(dragAt(source, screenCentre(a) + wxPoint(0, 150)));
    EXPECT_FALSE(left->hover());
    EXPECT_EQ(tracker.target(), nullptr);
    EXPECT_FALSE(tracker.hintFrame()->IsShown());
}

TEST(DockDropTracker, OverAnEmptyLayoutTheHintCoversItAndTheDropGoesInside)
{
    DockingFrame f;
    DockedWindow* c = f.window("C");
    TrackerTestSource source(c);
    DockDropTracker tracker(f.panel);
    tracker.update(dragAt(source, f.panel->GetScreenRect().GetPosition() + wxPoint(200, 150)));
    EXPECT_EQ(tracker.siteOwner(), f.panel);
    EXPECT_EQ(sitesOf(tracker).size(), 4u); // the outer sites only
    EXPECT_EQ(tracker.target(), f.panel);
    EXPECT_EQ(tracker.position(), DockPosition::Inside);
    EXPECT_EQ(tracker.hintFrame()->GetScreenRect(), f.panel->screenLayoutRect());
    EXPECT_TRUE(f.panel->root() == nullptr);
    EXPECT_TRUE(tracker.target()->drop(source, tracker.position()));
    EXPECT_EQ(f.tree(), "C");
}

TEST(DockDropTracker, AWindowDraggedOverItselfShowsWhatLiesBeneath)
{
    DockingFrame f;
    DockedWindow* a = f.dock("A", DockPosition::Left);
    DockDropTracker tracker(f.panel);
    tracker.update(dragAt(*a, screenCentre(a)));
    // A is left out of the hit test: only the layout's own sites, and no target.
    EXPECT_EQ(tracker.siteOwner(), f.panel);
    EXPECT_EQ(sitesOf(tracker).size(), 4u);
    EXPECT_EQ(tracker.target(), nullptr);
}

TEST(DockDropTracker, ATabDraggedOverTheLayoutStaysInItsWindowUntilTheDrop)
{
    DockingFrame f;
    DockedWindow* a = f.dock("A", DockPosition::Left);
    DockedWindow* b = f.dock("B", DockPosition::Right, a);
    auto* view = new dock_test::TestView(a->panel());
    a->addWindow(DockedWindowInfoRef(new DockedWindowInfo(view, L"X", {}, 0, wxSize(-1, -1))));
    DockTabStrip* strip = a->tabStrip();
    ASSERT_TRUE(strip);
    ASSERT_EQ(a->windows().active()->targetWindow(), view);
    DragFrame* frame = strip->beginDrag();
    DockDropTracker tracker(f.panel);
    for (int step = 0; step < 3; ++step)
        tracker.update(dragAt(*strip, screenCentre(b) + wxPoint(0, 10 * step)));
    EXPECT_EQ(tracker.siteOwner(), b);
    // The tab's view has not been taken into a window of its own by the tracking.
    EXPECT_EQ(view->GetParent(), a->panel());
    EXPECT_EQ(describe(a), "A+X");
    if (frame)
        frame->Destroy();
    strip->dragFinished(true);
}

TEST(DockDropTracker, APlacedLayoutHasNoOuterSitesAndIsNeverATarget)
{
    wxFrame frame(nullptr, wxID_ANY, "placed", wxPoint(40, 40), wxSize(400, 300));
    auto* placed = new dock_test::TestMainPanel(&frame, 1);
    placed->SetSize(0, 0, 380, 280);
    frame.Show();
    quor::test::pumpUntil([&] { return frame.IsShownOnScreen(); });
    DummyHudDockComponent* dragged = new DummyHudDockComponent;
    TrackerTestSource source(dragged);
    DockDropTracker tracker(placed);
    EXPECT_FALSE(tracker.hasOuterSites());
    tracker.update(dragAt(source, placed->GetScreenRect().GetPosition() + wxPoint(100, 100)));
    EXPECT_TRUE(tracker.sites().empty());
    EXPECT_EQ(tracker.target(), nullptr);
    EXPECT_FALSE(tracker.hintFrame()->IsShown());
}

TEST(DockDropTracker, SiteIconsByPosition)
{
    for (DockPosition position : {DockPosition::Top, DockPosition::Left, DockPosition::Right, DockPosition::Bottom,
                                  DockPosition::Inside, DockPosition::Insert}) {
        const DockSiteIconPair& icons = DockSiteIcons::of(position);
        EXPECT_FALSE(icons.normal.isEmpty());
        EXPECT_FALSE(icons.hover.isEmpty());
    }
    EXPECT_STREQ(DockSiteIcons::name(DockPosition::Left), L"dock_left");
    for (DockPosition position : {DockPosition::None, static_cast<DockPosition>(7)}) {
        try {
            DockSiteIcons::of(position);
            ADD_FAILURE() << int(position);
        } catch (const std::out_of_range& error) {
            EXPECT_STREQ(error.what(), "Unable to locate dock button image");
        }
    }

    // A site paints its hover icon while hovered.
    wxFrame frame(nullptr, wxID_ANY, "site");
    auto* site = new DockSite(&frame, nullptr, DockPosition::Left);
    const wxSize size = site->GetClientSize();
    ASSERT_GT(size.x, 4);
    const auto paint = [&] {
        wxBitmap bitmap(size.x, size.y, 24);
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxBLACK_BRUSH);
        dc.Clear();
        site->draw(dc);
        dc.SelectObject(wxNullBitmap);
        return quor::test::pixel(bitmap, 1, 1);
    };
    const wxColour normal = paint();
    site->setHover(true);
    EXPECT_NE(paint(), normal);
    EXPECT_NE(normal, *wxBLACK);
    site->Destroy();
}

// Every site picture is a drawing of the program's, found by its name without a missing-resource warning: the table
// holds those drawings (a 32-pixel square at 100 %), not the framework's own stand-ins.
TEST(DockDropTracker, SitePicturesAreTheProgramsDrawings)
{
    quor::gui::wx::App* app = quor::gui::wx::App::instance();
    ASSERT_NE(app, nullptr);
    constexpr DockPosition kSitePositions[] = {DockPosition::Top,    DockPosition::Left,   DockPosition::Right,
                                               DockPosition::Bottom, DockPosition::Inside, DockPosition::Insert};
    {
        quor::test::CapturedLog log;
        for (DockPosition position : kSitePositions) {
            const quor::String name = DockSiteIcons::name(position);
            SCOPED_TRACE(name.utf8_string());
            const DockSiteIconPair& icons = DockSiteIcons::of(position);
            const quor::gui::wx::Icon normal = app->iconSource(name);
            const quor::gui::wx::Icon hover = app->iconSource(name + L"_hover");
            ASSERT_TRUE(normal.source() && hover.source());
            ASSERT_TRUE(icons.normal.source() && icons.hover.source());
            EXPECT_TRUE(icons.normal.source()->equals(*normal.source()));
            EXPECT_TRUE(icons.hover.source()->equals(*hover.source()));
            EXPECT_EQ(normal.source()->scaled(100).GetSize(), wxSize(32, 32));
            EXPECT_EQ(hover.source()->scaled(100).GetSize(), wxSize(32, 32));
        }
        for (const std::string& line : log.lines())
            EXPECT_EQ(line.find("FindPng"), std::string::npos) << line;
    }

    const char* shots = std::getenv("TELVIO_SHOTS");
    if (!shots)
        return;
    // Normal and hover pictures of every site as the lookup gives them, light theme above the dark one, three times
    // their size.
    const int count = int(std::size(kSitePositions));
    wxImage sheet(count * 36 + 4, 4 * 36 + 4);
    sheet.SetRGB(wxRect(sheet.GetSize()), 128, 128, 128);
    for (int theme = 0; theme < 2; ++theme) {
        quor::test::ThemeScope scope(theme);
        for (int i = 0; i < count; ++i) {
            const quor::String name = DockSiteIcons::name(kSitePositions[i]);
            for (int row = 0; row < 2; ++row) {
                const quor::gui::wx::Icon icon = app->iconSource(row ? name + L"_hover" : name);
                const wxImage picture = icon.source()->scaled(100).ConvertToImage();
                sheet.Paste(picture, 4 + i * 36, 4 + (theme * 2 + row) * 36, wxIMAGE_ALPHA_BLEND_COMPOSE);
            }
        }
    }
    sheet.Rescale(sheet.GetWidth() * 3, sheet.GetHeight() * 3, wxIMAGE_QUALITY_NEAREST);
    sheet.SaveFile(std::string(shots) + "/icons19b-drop-sites.png", wxBITMAP_TYPE_PNG);
}

// The whole drag with the real pointer: caption pressed, sites and hint while moving, the drop on release.
TEST(DockDropTracker, ARealDragShowsTheTrialSplitAndDrops)
{
    quor::test::DisplayInputLock inputTurn;
    DockingFrame f(wxSize(640, 480));
    ASSERT_TRUE(quor::test::showWithPointerOn(*f.frame));
    DockedWindow* a = f.dock("A", DockPosition::Left);
    DockedWindow* b = f.dock("B", DockPosition::Right, a);
    ASSERT_TRUE(a->caption());
    const wxRect caption = a->caption()->GetScreenRect();
    const wxPoint press = caption.GetPosition() + wxPoint(20, caption.height / 2);
    wxUIActionSimulator input;
    input.MouseMove(press);
    quor::test::pumpFor(std::chrono::milliseconds(30));
    input.MouseDown();
    quor::test::pumpFor(std::chrono::milliseconds(250));
    // Past the time and distance thresholds, then over B.
    for (int step = 1; step <= 4; ++step) {
        input.MouseMove(press + wxPoint(10 * step, 10 * step));
        quor::test::pumpFor(std::chrono::milliseconds(30));
    }
    ASSERT_TRUE(quor::test::pumpUntil([&] { return f.panel->dropTracker() != nullptr; }));
    EXPECT_EQ(a->state(), DockedWindowState::Dragging);
    ASSERT_TRUE(f.panel->dragFrame());
    EXPECT_TRUE(f.panel->dragFrame()->IsShown());
    input.MouseMove(screenCentre(b) + wxPoint(0, 120));
    DockDropTracker* tracker = f.panel->dropTracker();
    ASSERT_TRUE(quor::test::pumpUntil([&] { return tracker->siteOwner() == b; }));
    // A is out of the layout while it is dragged: B fills the area.
    EXPECT_EQ(b->rect(), wxRect(wxPoint(0, 0), f.panel->layoutRect().GetSize()));

    DockSite* bottom = sitesOf(*tracker).at({b, DockPosition::Bottom});
    input.MouseMove(bottom->GetScreenRect().GetPosition() + wxPoint(4, 4));
    ASSERT_TRUE(quor::test::pumpUntil([&] { return tracker->hoverSite() == bottom; }));
    if (const char* shots = std::getenv("TELVIO_SHOTS")) {
        // What the screen shows during the drag: the sites over B, the hovered one highlighted, and the hint.
        quor::test::pumpFor(std::chrono::milliseconds(50));
        const wxRect area = f.frame->GetScreenRect();
        wxBitmap shot(area.GetSize(), 24);
        {
            wxScreenDC screen;
            wxMemoryDC memory(shot);
            memory.Blit(0, 0, area.width, area.height, &screen, area.x, area.y);
        }
        shot.ConvertToImage().SaveFile(std::string(shots) + "/icons19b-drag-sites.png", wxBITMAP_TYPE_PNG);
    }
    EXPECT_EQ(tracker->target(), b);
    EXPECT_EQ(tracker->position(), DockPosition::Bottom);
    DockLayout dragged;
    a->dragGeometry(dragged);
    const DockLayout expected = tracker->hintRect(a, dragged, b, DockPosition::Bottom);
    EXPECT_TRUE(tracker->hintFrame()->IsShown());
    EXPECT_EQ(tracker->hintFrame()->GetScreenRect(), screenRectOf(b, expected));
    EXPECT_EQ(expected.vert.position, b->rect().height / 2);

    input.MouseUp();
    ASSERT_TRUE(quor::test::pumpUntil([&] { return f.panel->dropTracker() == nullptr; }));
    EXPECT_EQ(f.tree(), "V(B,A)");
    EXPECT_EQ(a->state(), DockedWindowState::Docked);
    EXPECT_TRUE(a->panel()->IsShown());
    EXPECT_EQ(f.panel->dragFrame(), nullptr);
    EXPECT_EQ(docking_test::sashCount(f.panel->hostWindow()), 1);
    // The window landed where the hint showed, give or take the sash that the trial split does not have.
    EXPECT_EQ(a->rect().x, expected.horz.position);
    EXPECT_NEAR(a->rect().y, expected.vert.position, DockSplitter::kSashThickness);
}

TEST(DockDropTracker, ACancelledDragDocksNothing)
{
    quor::test::DisplayInputLock inputTurn;
    DockingFrame f(wxSize(640, 480));
    ASSERT_TRUE(quor::test::showWithPointerOn(*f.frame));
    DockedWindow* a = f.dock("A", DockPosition::Left);
    DockedWindow* b = f.dock("B", DockPosition::Right, a);
    const wxRect caption = a->caption()->GetScreenRect();
    const wxPoint press = caption.GetPosition() + wxPoint(20, caption.height / 2);
    wxUIActionSimulator input;
    input.MouseMove(press);
    quor::test::pumpFor(std::chrono::milliseconds(30));
    input.MouseDown();
    quor::test::pumpFor(std::chrono::milliseconds(250));
    for (int step = 1; step <= 4; ++step) {
        input.MouseMove(press + wxPoint(10 * step, 10 * step));
        quor::test::pumpFor(std::chrono::milliseconds(30));
    }
    ASSERT_TRUE(quor::test::pumpUntil([&] { return f.panel->dropTracker() != nullptr; }));
    input.MouseMove(screenCentre(b));
    quor::test::pumpFor(std::chrono::milliseconds(50));
    quor::gui::wx::DragEventHandler::instance().end(true);
    input.MouseUp();
    quor::test::pumpFor(std::chrono::milliseconds(50));
    EXPECT_EQ(f.panel->dropTracker(), nullptr);
    EXPECT_EQ(f.panel->dragFrame(), nullptr);
    EXPECT_EQ(f.tree(), "H(A,B)");
    EXPECT_EQ(a->state(), DockedWindowState::Docked);
    EXPECT_TRUE(a->panel()->IsShown());
}
