// The toolkit's application for benchmark programs that need windows: made once for the whole run, with an
// active event loop. The programs need a display (xvfb-run).
#pragma once

class wxEventLoopBase;

namespace quor::gui::wx {
class App;
}

namespace quor::bench {

// Starts the toolkit on the widget library's application object the first time (later calls give the same loop);
// a program started without a display ends with a message naming it. The toolkit's own log lines are switched off:
// they would be most of what some benchmarks time.
wxEventLoopBase& startToolkit(const char* programName);
// Lets the toolkit work for a while: rounds of dispatching what the loop has pending, then the pending events,
// then 2 ms of sleep (time for the display server's replies).
void pumpEvents(wxEventLoopBase& loop, int rounds);
// The application object started by startToolkit.
quor::gui::wx::App& benchApp();

} // namespace quor::bench
