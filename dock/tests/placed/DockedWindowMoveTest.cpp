#include "dock/AppPanel.h"
#include "dock/DockTabStrip.h"
#include "dock/DockedWindow.h"
#include "dock/MainDockPanelPlaced.h"
#include "dock/RegisterDockClasses.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/panel.h>

namespace {

// A view that counts the sizes it is given: every layout of its docked window's sizers sets its size once.
class SizeCountingView : public AppPanel {
public:
    explicit SizeCountingView(wxWindow* parent) : AppPanel(parent) {}
    void serialize(quor::Archive& archive) override { serializeBase(archive); }

    int sizeSets = 0;

protected:
    void DoSetSize(int x, int y, int width, int height, int flags) override
    {
        ++sizeSets;
        AppPanel::DoSetSize(x, y, width, height, flags);
    }
};

// A shown frame with a placed page holding one docked window, laid out at its first rectangle.
struct MovePage {
    MovePage() : frame(nullptr, wxID_ANY, "placed", wxPoint(0, 0), wxSize(900, 700))
    {
        registerDockClasses();
        auto* holder = new wxPanel(&frame);
        page = new MainDockPanelPlaced(holder);
        page->SetSize(0, 0, 800, 600);
        view = new SizeCountingView(page->canvas());
        window = new DockedWindow(view, "view", {}, 0);
        page->add(DockComponentRef(window), DockPosition::Inside);
        window->setRect(10, 10, 210, 231, 3);
        window->layout();
        frame.Show();
        wxTheApp->ProcessIdle();
        window->panel()->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
            ++panelSizeEvents;
            event.Skip();
        });
    }

    // Sets the window's rectangle and lays it out, counting from zero.
    void placeAt(const wxRect& rect)
    {
        view->sizeSets = 0;
        panelSizeEvents = 0;
        window->setRect(rect.x, rect.y, rect.width, rect.height, 3);
        window->layout();
    }

    wxFrame frame;
    MainDockPanelPlaced* page;
    SizeCountingView* view;
    DockedWindow* window;
    int panelSizeEvents = 0;
};

} // namespace

TEST(DockedWindow, MoveKeepingTheSizeDoesNotLayTheWindowOutAgain)
{
    MovePage p;
    const wxSize panelSize = p.window->panel()->GetSize();
    const wxRect viewRect = p.view->GetRect();
    ASSERT_GT(viewRect.width, 0);

    // Moved by the layout: the panel follows, its content stays where it was inside it.
    p.placeAt(wxRect(300, 200, 210, 231));
    EXPECT_EQ(p.window->panel()->GetPosition(), p.page->fromLayoutRect(wxRect(300, 200, 1, 1)).GetPosition());
    EXPECT_EQ(p.window->panel()->GetSize(), panelSize);
    EXPECT_EQ(p.panelSizeEvents, 0);
    EXPECT_EQ(p.view->sizeSets, 0);
    EXPECT_EQ(p.view->GetRect(), viewRect);

    // Moved to the page's first free area: the same.
    p.view->sizeSets = 0;
    p.panelSizeEvents = 0;
    p.page->placeInFreeArea(p.window);
    EXPECT_EQ(p.window->rect(), wxRect(0, 0, 210, 231));
    EXPECT_EQ(p.window->panel()->GetPosition(), p.page->fromLayoutRect(wxRect(0, 0, 1, 1)).GetPosition());
    EXPECT_EQ(p.panelSizeEvents, 0);
    EXPECT_EQ(p.view->sizeSets, 0);

    // A real size change still lays the content out to the new size.
    p.placeAt(wxRect(40, 30, 260, 181));
    EXPECT_EQ(p.window->panel()->GetSize(), panelSize + wxSize(50, -50));
    EXPECT_GE(p.panelSizeEvents, 1);
    EXPECT_GE(p.view->sizeSets, 1);
    EXPECT_EQ(p.view->GetSize(), viewRect.GetSize() + wxSize(50, -50));
    EXPECT_EQ(p.view->GetPosition(), viewRect.GetPosition());
}

TEST(DockedWindow, MoveWithTabsKeepsTheTabStripAndTheActiveView)
{
    MovePage p;
    auto* second = new SizeCountingView(p.page->canvas());
    p.window->addWindow(DockedWindowInfoRef(new DockedWindowInfo(second, "second", {}, 0, wxSize(-1, -1))));
    p.window->layout();
    wxTheApp->ProcessIdle();
    ASSERT_TRUE(p.window->tabStrip()->IsShown());
    const wxRect stripRect = p.window->tabStrip()->GetRect();

    second->sizeSets = 0;
    p.placeAt(wxRect(400, 300, 210, 231));
    EXPECT_EQ(p.panelSizeEvents, 0);
    EXPECT_EQ(p.view->sizeSets + second->sizeSets, 0);
    EXPECT_TRUE(p.window->tabStrip()->IsShown());
    EXPECT_EQ(p.window->tabStrip()->GetRect(), stripRect);
}
