// The application object of the widget library's test executables: the library's application base with its real
// services and the program's icons, light theme until a test sets another, and exceptions that reach the toolkit
// recorded for the test.
#pragma once

#include "gui/wx/App.h"

#include <vector>

namespace quor::test {

class GuiTestApp : public quor::gui::wx::App {
public:
    // Registers the program's own icons (the widget library's embedded table), as the program does at start-up,
    // so that windows under test show the pictures the program shows.
    bool OnInit() override;
    // Logs and keeps the text; never opens a box a test would have to answer.
    void reportException(const String& message) override;

    std::vector<String> reportedExceptions;
};

// The running test application, or null in a test executable without it.
GuiTestApp* guiTestApp();

} // namespace quor::test
