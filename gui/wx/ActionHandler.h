// The one registry of the process's actions and of the windows, menus and toolbars that show them: it routes their
// menu, accelerator and tool commands to the actions and brings what they show up to date in batched updates.
#pragma once

#include "core/objects/Signal.h"
#include "core/text/String.h"

#include <cstdint>
#include <map>
#include <vector>

#include <wx/accel.h>
#include <wx/event.h>
#include <wx/weakref.h>

class wxAuiToolBar;
class wxAuiToolBarEvent;
class wxMenu;
class wxWindow;

namespace quor::gui::wx {

class Action;
class ActionEventArgs;

class ActionHandler : public wxEvtHandler {
public:
    // Built on first use, destroyed at process exit.
    static ActionHandler& instance();

    ActionHandler(const ActionHandler&) = delete;
    ActionHandler& operator=(const ActionHandler&) = delete;
    ~ActionHandler() override;

    // Actions register themselves when they are built and leave when they are destroyed.
    void addAction(Action* action);
    void removeAction(Action* action);
    // Binary search by id; null when absent.
    Action* findAction(int id) const;
    // Null when no action has the name.
    Action* findActionByName(const String& name) const;
    const std::vector<Action*>& actions() const { return m_actions; }

    // Asks for an update of the enabled states (one posted event, however often asked before it runs).
    void requestUpdate();
    // Asks for a full update of everything shown (one posted event as well).
    void requestRebuild();
    // Runs the pending update now: the full one when a rebuild is pending, else the state update.
    void processUpdate();
    // Runs the state update now, when one is pending.
    void processStateUpdate();
    // When a rebuild is pending, brings the tools of every action up to date and realises the toolbars now; menus
    // and accelerators follow with the full update, which stays pending.
    void refreshToolBars();
    bool isUpdatePending() const { return m_updatePending; }
    bool isRebuildPending() const { return m_rebuildPending; }

    // A window whose subtree's menu and tool commands go to the actions. A window registered twice must be removed
    // twice; owners remove themselves before they are destroyed.
    void addWindow(wxWindow* window);
    void removeWindow(wxWindow* window);
    // Menus and toolbars that show actions of the owner. The toolbar's own commands reach the actions as well.
    void addToolBar(wxAuiToolBar* toolBar, wxWindow* owner);
    void removeHandler(wxAuiToolBar* toolBar);
    void addMenu(wxMenu* menu, wxWindow* owner);
    // Also forgets the menu's submenus. Owners call it when a popup menu of actions has closed.
    void removeMenu(wxMenu* menu);

    // When set, an accelerator without Ctrl or Alt does not run its action while an editable text field has the
    // keyboard focus: the key is typed into the field. Off unless a window asks for it.
    void setPlainKeysTypeInTextFields(bool on) { m_plainKeysTypeInTextFields = on; }
    bool plainKeysTypeInTextFields() const { return m_plainKeysTypeInTextFields; }

    // Runs the action of the arguments (emitting the notification first); answers whether a slot handled it.
    bool invoke(ActionEventArgs& args);
    // What a menu item made by Action::appendToMenu runs when it is chosen.
    void runFromMenu(Action& action);

    // The id of the last action run through invoke (-1 after reset), and whether it was handled. Owners reset
    // both before a popup menu of actions opens and read them after it closes.
    int lastCommandId() const { return m_lastCommandId; }
    bool lastHandled() const { return m_lastHandled; }
    void resetLastCommand();

    // Counters for tests and benchmarks: update events posted, updates that did work.
    uint64_t updatesPosted() const { return m_updatesPosted; }
    uint64_t updatesRun() const { return m_updatesRun; }

    // Emitted before every action runs.
    Signal<ActionEventArgs&> notification;

private:
    ActionHandler();

    struct AcceleratorList {
        wxWeakRef<wxWindow> window;
        std::vector<wxAcceleratorEntry> entries;
    };
    struct Shown {
        std::vector<wxWeakRef<wxMenu>> menus;
        std::vector<wxWeakRef<wxAuiToolBar>> toolBars;
    };

    void postUpdate();
    void onUpdateEvent(wxCommandEvent& event);
    void onCommand(wxCommandEvent& event);
    void onToolDropDown(wxAuiToolBarEvent& event);
    // Whether one of the registered windows below the one the command reached has seen it already.
    bool seenBelow(const wxCommandEvent& event) const;
    void fullUpdate();
    void stateUpdate();
    void refreshAction(Action& action);
    void refreshState(Action& action);
    void dropDeadReferences();
    bool isKnownMenu(const wxMenu* menu) const;
    bool isKnownToolBar(const wxAuiToolBar* toolBar) const;
    void forgetMenu(const wxMenu* menu);

    std::vector<wxWindow*> m_windows;
    std::vector<Action*> m_actions;
    std::vector<wxWeakRef<wxMenu>> m_menus;
    std::vector<wxWeakRef<wxAuiToolBar>> m_toolBars;
    bool m_rebuildPending = true;
    bool m_updatePending = false;
    int m_lastCommandId = -1;
    bool m_lastHandled = false;
    std::map<wxWindow*, AcceleratorList> m_acceleratorLists;
    std::map<wxWindow*, Shown> m_shownByWindow;
    // An accelerator command that its action did not handle during the key press being dispatched: GTK then
    // offers the same key to the menu bar's own accelerators, whose item must not run the action again.
    int m_declinedAccelerator = -1;
    bool m_plainKeysTypeInTextFields = false;
    uint64_t m_updatesPosted = 0;
    uint64_t m_updatesRun = 0;
};

} // namespace quor::gui::wx
