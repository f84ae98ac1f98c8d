#include "tools/testmain/GuiTestApp.h"

#include "gui/wx/RegisterGuiClasses.h"

namespace quor::test {

void GuiTestApp::reportException(const String& message)
{
    App::reportException(message);
    reportedExceptions.push_back(message);
}

GuiTestApp* guiTestApp()
{
    return dynamic_cast<GuiTestApp*>(quor::gui::wx::App::instance());
}

wxApp* createGuiTestApp()
{
    quor::gui::wx::registerGuiClasses();
    return new GuiTestApp;
}

} // namespace quor::test
