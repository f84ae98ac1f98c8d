// The widget library's variant of the test main, shared by the docking framework's: the library's application base.
#include "tools/testmain/GuiTestApp.h"

#include "gui/wx/RegisterGuiClasses.h"
#include "gui/wx/ResourceIndex.h"
#include "tools/testmain/TestMainHooks.h"

#include <gtest/gtest.h>

#include <wx/debug.h>

namespace quor::test {

bool GuiTestApp::OnInit()
{
    quor::gui::wx::registerEmbeddedResources(resourceIndex());
    return true;
}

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

wxApp* createTestApp()
{
    quor::gui::wx::registerGuiClasses();
    registerTestClasses();
    wxSetAssertHandler(&failOnToolkitAssert);
    return new GuiTestApp;
}

bool usesPrivateDisplay()
{
    return true;
}

} // namespace quor::test
