#include "tools/testmain/GuiTestApp.h"

#include "gui/wx/RegisterGuiClasses.h"
#ifdef TELVIO_TEST_DOCK_CLASSES
#include "dock/RegisterDockClasses.h"
#endif

#include <gtest/gtest.h>

#include <wx/debug.h>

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

namespace {

// A toolkit assertion fails the running test instead of opening the toolkit's assertion dialog, which nobody
// would answer (the modal-dialog checks of wx/testing.h report through it too).
void failOnToolkitAssert(const wxString& file, int line, const wxString& function, const wxString& condition,
                         const wxString& message)
{
    ADD_FAILURE_AT(file.utf8_str().data(), line) << "toolkit assertion in " << function.utf8_str().data() << ": "
                                                 << condition.utf8_str().data() << " " << message.utf8_str().data();
}

} // namespace

wxApp* createGuiTestApp()
{
    quor::gui::wx::registerGuiClasses();
#ifdef TELVIO_TEST_DOCK_CLASSES
    registerDockClasses();
#endif
    wxSetAssertHandler(&failOnToolkitAssert);
    return new GuiTestApp;
}

} // namespace quor::test
