#include "bench/support/BenchToolkit.h"

#include "gui/wx/App.h"
#include "gui/wx/RegisterGuiClasses.h"

#include <cstdio>
#include <cstdlib>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/log.h>
#include <wx/utils.h>

namespace quor::bench {

namespace {

class BenchApp : public quor::gui::wx::App {
public:
    bool OnInit() override { return true; }
};

BenchApp* s_app = nullptr;

} // namespace

void pumpEvents(wxEventLoopBase& loop, int rounds)
{
    for (int round = 0; round < rounds; ++round) {
        while (loop.Pending())
            loop.Dispatch();
        wxTheApp->ProcessPendingEvents();
        wxMilliSleep(2);
    }
}

wxEventLoopBase& startToolkit(const char* programName)
{
    static wxEventLoopBase* s_loop = [programName] {
        quor::gui::wx::registerGuiClasses();
        s_app = new BenchApp;
        wxApp::SetInstance(s_app);
        int argc = 1;
        char name[] = "bench";
        char* argv[] = {name, nullptr};
        if (!wxEntryStart(argc, argv)) {
            std::fprintf(stderr, "%s needs a display: run it under xvfb-run\n", programName);
            std::exit(2);
        }
        s_app->CallOnInit();
        wxLog::EnableLogging(false);
        auto* loop = new wxEventLoop;
        wxEventLoopBase::SetActive(loop);
        return loop;
    }();
    return *s_loop;
}

quor::gui::wx::App& benchApp()
{
    return *s_app;
}

} // namespace quor::bench
