// 200 actions shown in a menu bar and a toolbar of a shown frame: every enabled state flipped and the one batched
// update that follows, against the same enables made directly on the toolkit's menu items and tools.
#include "bench/support/BenchToolkit.h"
#include "gui/wx/Action.h"
#include "gui/wx/ActionHandler.h"
#include "gui/wx/App.h"
#include "gui/wx/AuiToolBar.h"
#include "gui/wx/MenuPopup.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include <wx/aui/framemanager.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/sizer.h>

namespace {

constexpr int kActions = 200;

wxEventLoopBase& benchLoop()
{
    return quor::bench::startToolkit("bench_Action");
}

void pump()
{
    quor::bench::pumpEvents(benchLoop(), 50);
}

// A shown frame with a menu bar of one menu and a toolbar, both to be filled with kActions entries.
struct ShownFrame {
    ShownFrame()
    {
        benchLoop();
        frame = new wxFrame(nullptr, wxID_ANY, "actions", wxPoint(20, 20), wxSize(1200, 300));
        menu = new quor::gui::wx::MenuPopup;
        auto* bar = new quor::gui::wx::MenuBar;
        bar->Append(menu, "&Commands");
        frame->SetMenuBar(bar);
        toolBar = new quor::gui::wx::AuiToolBar(frame);
        toolBar->SetArtProvider(new quor::gui::wx::AuiToolbarArt);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(toolBar, 0, wxEXPAND);
        frame->SetSizer(sizer);
        wxTheApp->SetTopWindow(frame);
    }
    ~ShownFrame()
    {
        frame->Destroy();
        pump();
    }

    wxFrame* frame = nullptr;
    quor::gui::wx::MenuPopup* menu = nullptr;
    quor::gui::wx::AuiToolBar* toolBar = nullptr;
};

void BM_ActionUpdate(benchmark::State& state)
{
    ShownFrame shown;
    auto& handler = quor::gui::wx::ActionHandler::instance();
    std::vector<std::unique_ptr<quor::gui::wx::Action>> actions;
    for (int i = 0; i < kActions; ++i) {
        auto action = std::make_unique<quor::gui::wx::Action>();
        action->init(shown.frame, wxString::Format("Command %d", i));
        action->appendToMenu(*shown.menu);
        action->addToToolBar(*shown.toolBar);
        actions.push_back(std::move(action));
    }
    handler.addWindow(shown.frame);
    shown.frame->Layout();
    shown.frame->Show();
    pump();

    bool enabled = true;
    const uint64_t updates = handler.updatesRun();
    for (auto _ : state) {
        enabled = !enabled;
        for (auto& action : actions)
            action->setEnabled(enabled);
        // The update event posted by the first change, dispatched as the event loop would.
        handler.ProcessPendingEvents();
    }
    state.counters["updates"] =
        benchmark::Counter(double(handler.updatesRun() - updates), benchmark::Counter::kAvgIterations);

    handler.removeHandler(shown.toolBar);
    handler.removeMenu(shown.menu);
    handler.removeWindow(shown.frame);
    actions.clear();
}
BENCHMARK(BM_ActionUpdate)->Unit(benchmark::kMicrosecond);

void BM_MenuEnableBaseline(benchmark::State& state)
{
    ShownFrame shown;
    std::vector<wxMenuItem*> items;
    std::vector<wxAuiToolBarItem*> tools;
    for (int i = 0; i < kActions; ++i) {
        const wxString label = wxString::Format("Command %d", i);
        items.push_back(shown.menu->Append(wxID_ANY, label));
        tools.push_back(shown.toolBar->AddTool(items.back()->GetId(), label, wxBitmapBundle()));
    }
    shown.toolBar->Realize();
    shown.frame->Layout();
    shown.frame->Show();
    pump();

    bool enabled = true;
    for (auto _ : state) {
        enabled = !enabled;
        for (int i = 0; i < kActions; ++i) {
            items[i]->Enable(enabled);
            const int toolState = tools[i]->GetState();
            tools[i]->SetState(enabled ? toolState & ~wxAUI_BUTTON_STATE_DISABLED
                                       : toolState | wxAUI_BUTTON_STATE_DISABLED);
        }
        shown.toolBar->Refresh(false);
    }
}
BENCHMARK(BM_MenuEnableBaseline)->Unit(benchmark::kMicrosecond);

} // namespace
