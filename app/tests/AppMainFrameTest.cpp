// The main window as the program builds it: its title, status bar and content, and the docking framework's host
// while it lives.
#include "app/AppMainFrame.h"

#include "app/StatusBar.h"
#include "dock/DockDocument.h"
#include "dock/MainDockPanelDocking.h"
#include "dock/MainDocumentPanel.h"
#include "gui/wx/Label.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <wx/statusbr.h>

namespace {

TEST(AppMainFrame, ShowsTheProductTitleAndIsTheDockHostWhileItLives)
{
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

    delete frame;
    EXPECT_NE(&DockHost::instance(), host);
}

} // namespace
