#include "app/Registrations.h"

#include "dock/MainDocumentPanel.h"
#include "dock/RegisterDockClasses.h"
#include "dock/WorkPage.h"
#include "gui/wx/RegisterGuiClasses.h"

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
    // The application's own window classes register here as they are built (explorer, layers, channel views).
}
