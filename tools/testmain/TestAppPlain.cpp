// The plain variant of the test main: a bare toolkit application on the shared display.
#include "tools/testmain/TestMainHooks.h"

#include <wx/app.h>

namespace quor::test {

namespace {

class PlainTestApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

} // namespace

wxApp* createTestApp()
{
    return new PlainTestApp;
}

bool usesPrivateDisplay()
{
    return false;
}

} // namespace quor::test
