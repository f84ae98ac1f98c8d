// The main window as the program builds it: its title, status bar and content, and the docking framework's host
// while it lives.
#include "app/frame/AppMainFrame.h"

#include "app/Registrations.h"
#include "app/StatusBar.h"
#include "dock/DockDocument.h"
#include "dock/MainDockPanelDocking.h"
#include "dock/MainDocumentPanel.h"
#include "dock/WorkPage.h"
#include "gui/layout/TabBar.h"
#include "gui/layout/TabControl.h"
#include "gui/layout/TabPage.h"
#include "gui/wx/Label.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

#include <wx/statusbr.h>

namespace {

TEST(AppMainFrame, ShowsTheProductTitleAndIsTheDockHostWhileItLives)
{
    registerAppClasses(); // as start-up does: the document area makes work pages
    auto* frame = new AppMainFrame;
    const DockHost* host = frame;
    frame->Show();
    EXPECT_EQ(frame->GetTitle(), L"Quor Telvio 4.2.55");
    EXPECT_EQ(&DockHost::instance(), host);
    auto* bar = dynamic_cast<StatusBar*>(frame->GetStatusBar());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetStatusText(0), L"Ready");
    EXPECT_EQ(bar->paneLabel(StatusBar::Mode)->GetLabel(), L"Project Mode");
    // The document area is docked in the docking layout that fills the window.
    ASSERT_NE(frame->documentPanel(), nullptr);
    EXPECT_EQ(MainDocumentPanel::instance(), frame->documentPanel());
    ASSERT_NE(frame->documentPanel()->dockDocument(), nullptr);
    EXPECT_EQ(frame->documentPanel()->dockDocument()->dockPanel(), static_cast<DockPanel*>(frame->dockingLayout()));
    // One tab, "1: Untitled", whose empty work page shows the hint of a project without logs.
    MainDocumentPanel* documents = frame->documentPanel();
    ASSERT_EQ(documents->tabCount(), 1);
    wxWindow* page = documents->tabAt(0);
    quor::gui::wx::TabBar* tabs = documents->tabControl()->tabBar();
    const quor::gui::wx::TabItem* tab = tabs->findTab(quor::gui::wx::TabPage::ofWindow(page));
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tabs->displayLabel(*tab), L"1: Untitled");
    auto* workPage = dynamic_cast<WorkPage*>(page);
    ASSERT_NE(workPage, nullptr);
    EXPECT_EQ(WorkPage::hintText(false), L"No log data is loaded\nfor analysis.");
    // The hint is painted in the middle of the empty page: something other than the background lies there.
    const wxSize size(400, 300);
    wxBitmap canvas(size, 24);
    {
        wxMemoryDC dc(canvas);
        workPage->drawCanvas(dc, size);
    }
    const wxImage image = canvas.ConvertToImage();
    const auto differs = [&](int x, int y) {
        return image.GetRed(x, y) != image.GetRed(2, 2) || image.GetGreen(x, y) != image.GetGreen(2, 2) ||
               image.GetBlue(x, y) != image.GetBlue(2, 2);
    };
    int marked = 0;
    for (int y = size.y / 3; y < 2 * size.y / 3; ++y)
        for (int x = size.x / 4; x < 3 * size.x / 4; ++x)
            marked += differs(x, y);
    EXPECT_GT(marked, 0);

    delete frame;
    EXPECT_NE(&DockHost::instance(), host);
}

} // namespace
