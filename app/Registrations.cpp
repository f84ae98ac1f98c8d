#include "app/Registrations.h"

#include "app/frame/AppMainFrame.h"
#include "app/project/AppProject.h"

#include "dock/MainDocumentPanel.h"
#include "dock/RegisterDockClasses.h"
#include "dock/WorkPage.h"
#include "gui/wx/RegisterGuiClasses.h"
#include "views/layers/ChannelsView.h"
#include "views/logview/LogViewPanel.h"

void registerAppClasses()
{
    static bool s_registered = false;
    if (s_registered)
        return;
    s_registered = true;

    quor::gui::wx::registerGuiClasses();
    registerDockClasses();
    // The document area's tabs are work pages.
    MainDocumentPanel::setPageFactory([](wxWindow* parent) -> MainDockPanel* { return new WorkPage(parent); });
    // The views on loaded logs: the channel list (docked "&Channels" and the work page's "Channel List") and the
    // log view, each reaching the project's log context.
    zel::setProjectContextResolver([](AppProject* project) -> zel::LogContext* { return project; });
    zel::registerChannelsViewClasses();
    AppMainFrame::setToolPanelFactory(ToolPanelKind::Channels, &zel::createChannelsViewDocked);
    zel::registerLogViewClasses();
}
