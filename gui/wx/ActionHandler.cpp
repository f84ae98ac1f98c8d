#include "gui/wx/ActionHandler.h"

#include "gui/wx/Action.h"
#include "gui/wx/HandlerBoundary.h"
#include "gui/wx/MenuPopup.h"
#include "gui/wx/TopWindow.h"
#include "gui/wx/WindowUpdateLock.h"

#include <algorithm>

#include <wx/app.h>
#include <wx/aui/auibar.h>
#include <wx/aui/framemanager.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/textentry.h>

namespace quor::gui::wx {

namespace {

wxDEFINE_EVENT(EVT_ACTION_UPDATE, wxCommandEvent);

// The user data of the handler's bindings on a registered window: the window the binding sits on, so that a
// command propagating upwards is run by the lowest registered window it reaches and only there.
class BoundWindow : public wxObject {
public:
    explicit BoundWindow(wxWindow* window) : window(window) {}
    wxWindow* window;
};

// Calls f for every item with the id in the menu and its submenus.
template <class F> void forEachItem(wxMenu& menu, int id, F&& f)
{
    for (wxMenuItem* item : menu.GetMenuItems()) {
        if (item->GetId() == id)
            f(*item);
        if (wxMenu* sub = item->GetSubMenu())
            forEachItem(*sub, id, f);
    }
}

// Calls f for every tool with the id.
template <class F> void forEachTool(wxAuiToolBar& toolBar, int id, F&& f)
{
    const size_t count = toolBar.GetToolCount();
    for (size_t i = 0; i < count; ++i) {
        wxAuiToolBarItem* item = toolBar.FindToolByIndex(static_cast<int>(i));
        if (item && item->GetId() == id)
            f(*item);
    }
}

// Calls f for every item of the menu and its submenus.
template <class F> void forEachMenuItem(wxMenu& menu, F&& f)
{
    for (wxMenuItem* item : menu.GetMenuItems()) {
        f(*item);
        if (wxMenu* sub = item->GetSubMenu())
            forEachMenuItem(*sub, f);
    }
}

void setToolEnabled(wxAuiToolBarItem& item, bool enabled)
{
    const int state = item.GetState();
    item.SetState(enabled ? state & ~wxAUI_BUTTON_STATE_DISABLED : state | wxAUI_BUTTON_STATE_DISABLED);
}

template <class T> void dropDead(std::vector<wxWeakRef<T>>& references)
{
    std::erase_if(references, [](const wxWeakRef<T>& reference) { return !reference; });
}

// Freezes the menu bar of the application's top frame for the length of a full update.
class MenuBarFreeze {
public:
    explicit MenuBarFreeze(wxWindow* top)
    {
        auto* frame = wxDynamicCast(top, wxFrame);
        wxMenuBar* bar = frame ? frame->GetMenuBar() : nullptr;
        if (bar && !bar->IsFrozen()) {
            bar->Freeze();
            m_bar = bar;
        }
    }
    ~MenuBarFreeze()
    {
        if (wxMenuBar* bar = m_bar.get())
            bar->Thaw();
    }
    MenuBarFreeze(const MenuBarFreeze&) = delete;
    MenuBarFreeze& operator=(const MenuBarFreeze&) = delete;

private:
    wxWeakRef<wxMenuBar> m_bar;
};

// An accelerator without Ctrl or Alt: a key that typing produces as well.
bool isPlainKey(const wxAcceleratorEntry& accelerator)
{
    return (accelerator.GetFlags() & (wxACCEL_CTRL | wxACCEL_ALT | wxACCEL_RAW_CTRL)) == 0;
}

// Whether the window with the keyboard focus is a text field that accepts typing (a composite control's inner
// entry counts through its parent).
bool focusIsTextEditing()
{
    wxWindow* focus = wxWindow::FindFocus();
    for (int level = 0; focus && level < 2; ++level, focus = focus->GetParent()) {
        if (auto* text = dynamic_cast<wxTextEntry*>(focus))
            return text->IsEditable();
    }
    return false;
}

} // namespace

ActionHandler& ActionHandler::instance()
{
    static ActionHandler s_handler;
    return s_handler;
}

ActionHandler::ActionHandler()
{
    Bind(EVT_ACTION_UPDATE, &ActionHandler::onUpdateEvent, this);
}

// Windows still registered at exit are not touched: the toolkit has destroyed them by now.
ActionHandler::~ActionHandler() = default;

void ActionHandler::addAction(Action* action)
{
    if (std::find(m_actions.begin(), m_actions.end(), action) == m_actions.end()) {
        const auto place = std::lower_bound(m_actions.begin(), m_actions.end(), action->id(),
                                            [](const Action* a, int id) { return a->id() < id; });
        m_actions.insert(place, action);
    }
    m_rebuildPending = true;
}

void ActionHandler::removeAction(Action* action)
{
    std::erase(m_actions, action);
    m_rebuildPending = true;
}

Action* ActionHandler::findAction(int id) const
{
    const auto place = std::lower_bound(m_actions.begin(), m_actions.end(), id,
                                        [](const Action* a, int value) { return a->id() < value; });
    return place != m_actions.end() && (*place)->id() == id ? *place : nullptr;
}

Action* ActionHandler::findActionByName(const String& name) const
{
    for (Action* action : m_actions) {
        if (action->name() == name)
            return action;
    }
    return nullptr;
}

void ActionHandler::postUpdate()
{
    m_updatePending = true;
    ++m_updatesPosted;
    wxCommandEvent event(EVT_ACTION_UPDATE);
    AddPendingEvent(event);
}

void ActionHandler::requestUpdate()
{
    if (!m_updatePending)
        postUpdate();
}

void ActionHandler::requestRebuild()
{
    m_rebuildPending = true;
    if (!m_updatePending)
        postUpdate();
}

void ActionHandler::onUpdateEvent(wxCommandEvent& /*event*/)
{
    callAtBoundary([this] { processUpdate(); });
}

void ActionHandler::processUpdate()
{
    if (m_rebuildPending)
        fullUpdate();
    else if (m_updatePending)
        stateUpdate();
}

void ActionHandler::processStateUpdate()
{
    if (m_updatePending)
        stateUpdate();
}

void ActionHandler::fullUpdate()
{
    ++m_updatesRun;
    wxWindow* top = topWindow();
    MenuBarFreeze freeze(top);
    WindowUpdateLock lock(top);
    m_rebuildPending = false;
    m_updatePending = false;
    for (auto& [window, list] : m_acceleratorLists)
        list.entries.clear();
    dropDeadReferences();

    for (Action* action : m_actions) {
        refreshAction(*action);
        wxWindow* owner = action->owner();
        if (owner && action->hasAccelerator()) {
            AcceleratorList& list = m_acceleratorLists[owner];
            if (!list.window)
                list.window = owner;
            const wxAcceleratorEntry& accelerator = action->accelerator();
            list.entries.emplace_back(accelerator.GetFlags(), accelerator.GetKeyCode(), action->id());
        }
    }

    for (auto it = m_acceleratorLists.begin(); it != m_acceleratorLists.end();) {
        wxWindow* window = it->second.window.get();
        if (it->second.entries.empty()) {
            // Every accelerator of the window is gone: an empty table, so that the keys of the old one stop
            // running commands.
            if (window)
                window->SetAcceleratorTable(wxNullAcceleratorTable);
            it = m_acceleratorLists.erase(it);
            continue;
        }
        if (window) {
            const std::vector<wxAcceleratorEntry>& entries = it->second.entries;
            window->SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(entries.size()), entries.data()));
        }
        ++it;
    }

    for (const wxWeakRef<wxAuiToolBar>& toolBar : m_toolBars) {
        if (toolBar)
            toolBar->Realize();
    }
}

void ActionHandler::stateUpdate()
{
    ++m_updatesRun;
    WindowUpdateLock lock(topWindow());
    m_updatePending = false;
    dropDeadReferences();
    std::vector<Action*> changed;
    for (Action* action : m_actions) {
        if (action->flags() & Action::kNeedsStateRefresh) {
            action->clearStateRefreshBit();
            changed.push_back(action);
        }
    }
    // One walk over every shown item instead of one per changed action: the changed actions are in id order, so
    // each item finds its action by binary search.
    if (!changed.empty()) {
        auto changedAction = [&changed](int id) -> Action* {
            const auto place = std::lower_bound(changed.begin(), changed.end(), id,
                                                [](const Action* a, int value) { return a->id() < value; });
            return place != changed.end() && (*place)->id() == id ? *place : nullptr;
        };
        for (const wxWeakRef<wxMenu>& menu : m_menus) {
            forEachMenuItem(*menu, [&](wxMenuItem& item) {
                if (const Action* action = changedAction(item.GetId());
                    action && item.IsEnabled() != action->isEnabled())
                    item.Enable(action->isEnabled());
            });
        }
        for (const wxWeakRef<wxAuiToolBar>& toolBar : m_toolBars) {
            const size_t count = toolBar->GetToolCount();
            for (size_t i = 0; i < count; ++i) {
                wxAuiToolBarItem* item = toolBar->FindToolByIndex(static_cast<int>(i));
                if (const Action* action = item ? changedAction(item->GetId()) : nullptr)
                    setToolEnabled(*item, action->isEnabled());
            }
        }
    }
    for (const wxWeakRef<wxAuiToolBar>& toolBar : m_toolBars) {
        if (toolBar)
            toolBar->Refresh(false);
    }
}

void ActionHandler::refreshToolBars()
{
    if (!m_rebuildPending)
        return;
    // The rebuild stays pending: the menus and accelerators still need the full update, which must not be lost.
    if (!m_updatePending)
        postUpdate();
    WindowUpdateLock lock(topWindow());
    dropDeadReferences();
    for (Action* action : m_actions) {
        for (const wxWeakRef<wxAuiToolBar>& toolBar : m_toolBars) {
            forEachTool(*toolBar, action->id(),
                        [&](wxAuiToolBarItem& item) { action->updateToolItem(item, *toolBar.get()); });
        }
    }
    for (const wxWeakRef<wxAuiToolBar>& toolBar : m_toolBars)
        toolBar->Realize();
}

void ActionHandler::refreshAction(Action& action)
{
    const unsigned flags = action.flags();
    if (flags & Action::kNeedsRefresh) {
        action.clearRefreshBits();
        for (const wxWeakRef<wxMenu>& menu : m_menus) {
            // Collected first: bringing an item up to date takes it out of its menu and puts it back.
            std::vector<MenuItem*> items;
            forEachItem(*menu, action.id(), [&](wxMenuItem& item) {
                if (auto* own = dynamic_cast<MenuItem*>(&item))
                    items.push_back(own);
            });
            for (MenuItem* item : items)
                action.updateMenuItem(*item);
        }
        for (const wxWeakRef<wxAuiToolBar>& toolBar : m_toolBars) {
            forEachTool(*toolBar, action.id(),
                        [&](wxAuiToolBarItem& item) { action.updateToolItem(item, *toolBar.get()); });
        }
    } else if (flags & Action::kNeedsStateRefresh) {
        action.clearStateRefreshBit();
        refreshState(action);
    }
}

void ActionHandler::refreshState(Action& action)
{
    const bool enabled = action.isEnabled();
    for (const wxWeakRef<wxMenu>& menu : m_menus) {
        forEachItem(*menu, action.id(), [enabled](wxMenuItem& item) {
            if (item.IsEnabled() != enabled)
                item.Enable(enabled);
        });
    }
    for (const wxWeakRef<wxAuiToolBar>& toolBar : m_toolBars) {
        forEachTool(*toolBar, action.id(), [enabled](wxAuiToolBarItem& item) { setToolEnabled(item, enabled); });
    }
}

void ActionHandler::dropDeadReferences()
{
    dropDead(m_menus);
    dropDead(m_toolBars);
    for (auto& [window, shown] : m_shownByWindow) {
        dropDead(shown.menus);
        dropDead(shown.toolBars);
    }
}

void ActionHandler::addWindow(wxWindow* window)
{
    if (std::find(m_windows.begin(), m_windows.end(), window) == m_windows.end()) {
        window->Bind(wxEVT_AUITOOLBAR_TOOL_DROPDOWN, &ActionHandler::onToolDropDown, this, wxID_ANY, wxID_ANY,
                     new BoundWindow(window));
        window->Bind(wxEVT_MENU, &ActionHandler::onCommand, this, wxID_ANY, wxID_ANY, new BoundWindow(window));
        m_windows.push_back(window);
        processUpdate();
        return;
    }
    m_windows.push_back(window);
}

void ActionHandler::removeWindow(wxWindow* window)
{
    const auto found = std::find(m_windows.begin(), m_windows.end(), window);
    if (found == m_windows.end())
        return;
    m_windows.erase(found);
    if (std::find(m_windows.begin(), m_windows.end(), window) != m_windows.end())
        return;
    window->Unbind(wxEVT_AUITOOLBAR_TOOL_DROPDOWN, &ActionHandler::onToolDropDown, this);
    window->Unbind(wxEVT_MENU, &ActionHandler::onCommand, this);
    const auto shown = m_shownByWindow.find(window);
    if (shown != m_shownByWindow.end()) {
        for (const wxWeakRef<wxMenu>& menu : shown->second.menus)
            std::erase_if(m_menus, [&menu](const auto& known) { return known.get() == menu.get(); });
        for (const wxWeakRef<wxAuiToolBar>& toolBar : shown->second.toolBars)
            std::erase_if(m_toolBars, [&toolBar](const auto& known) { return known.get() == toolBar.get(); });
        m_shownByWindow.erase(shown);
    }
    m_acceleratorLists.erase(window);
}

bool ActionHandler::isKnownMenu(const wxMenu* menu) const
{
    return std::any_of(m_menus.begin(), m_menus.end(), [menu](const auto& known) { return known.get() == menu; });
}

bool ActionHandler::isKnownToolBar(const wxAuiToolBar* toolBar) const
{
    return std::any_of(m_toolBars.begin(), m_toolBars.end(),
                       [toolBar](const auto& known) { return known.get() == toolBar; });
}

void ActionHandler::addToolBar(wxAuiToolBar* toolBar, wxWindow* owner)
{
    if (isKnownToolBar(toolBar))
        return;
    addWindow(toolBar);
    m_shownByWindow[owner].toolBars.emplace_back(toolBar);
    m_toolBars.emplace_back(toolBar);
    m_rebuildPending = true;
}

void ActionHandler::removeHandler(wxAuiToolBar* toolBar)
{
    if (!isKnownToolBar(toolBar))
        return;
    removeWindow(toolBar);
    std::erase_if(m_toolBars, [toolBar](const auto& known) { return known.get() == toolBar; });
    for (auto& [window, shown] : m_shownByWindow)
        std::erase_if(shown.toolBars, [toolBar](const auto& known) { return known.get() == toolBar; });
    m_rebuildPending = true;
}

void ActionHandler::addMenu(wxMenu* menu, wxWindow* owner)
{
    if (isKnownMenu(menu))
        return;
    m_shownByWindow[owner].menus.emplace_back(menu);
    m_menus.emplace_back(menu);
    m_rebuildPending = true;
}

void ActionHandler::forgetMenu(const wxMenu* menu)
{
    std::erase_if(m_menus, [menu](const auto& known) { return known.get() == menu; });
    for (auto& [window, shown] : m_shownByWindow)
        std::erase_if(shown.menus, [menu](const auto& known) { return known.get() == menu; });
}

void ActionHandler::removeMenu(wxMenu* menu)
{
    for (wxMenuItem* item : menu->GetMenuItems()) {
        if (wxMenu* sub = item->GetSubMenu())
            removeMenu(sub);
    }
    forgetMenu(menu);
    m_rebuildPending = true;
}

bool ActionHandler::invoke(ActionEventArgs& args)
{
    if (args.action) {
        notification.emit(args);
        m_lastCommandId = args.action->id();
        args.handled = true;
        args.action->trigger(args);
    }
    m_lastHandled = args.handled;
    return args.handled;
}

void ActionHandler::runFromMenu(Action& action)
{
    // GTK offers a key that the accelerator table's command left unhandled to the menu bar's own accelerators:
    // the action has had its turn for this key press.
    if (action.id() == m_declinedAccelerator || !action.isEnabled())
        return;
    ActionEventArgs args(&action);
    invoke(args);
}

void ActionHandler::resetLastCommand()
{
    m_lastCommandId = -1;
    m_lastHandled = false;
}

bool ActionHandler::seenBelow(const wxCommandEvent& event) const
{
    const auto* bound = dynamic_cast<const BoundWindow*>(event.GetEventUserData());
    if (!bound)
        return false;
    wxWindow* from = wxDynamicCast(event.GetEventObject(), wxWindow);
    if (!from)
        from = wxDynamicCast(event.GetPropagatedFrom(), wxWindow);
    for (wxWindow* window = from; window && window != bound->window; window = window->GetParent()) {
        if (std::find(m_windows.begin(), m_windows.end(), window) != m_windows.end())
            return true;
    }
    return false;
}

void ActionHandler::onCommand(wxCommandEvent& event)
{
    callAtBoundary([&] {
        Action* action = findAction(event.GetId());
        if (!action || seenBelow(event) || !action->isEnabled()) {
            event.Skip();
            return;
        }
        // The drop-down part runs the action from the toolbar's press; the plain command is swallowed.
        if (action->hasDropDown())
            return;
        // Commands of accelerator tables come without an event object.
        const bool fromAccelerator = event.GetEventObject() == nullptr;
        const int id = action->id();
        // A plain key (no Ctrl or Alt) is typing while a text field has the focus: the field gets it.
        if (fromAccelerator && m_plainKeysTypeInTextFields && isPlainKey(action->accelerator()) &&
            focusIsTextEditing()) {
            event.Skip();
            m_declinedAccelerator = id;
            CallAfter([this] { m_declinedAccelerator = -1; });
            return;
        }
        ActionEventArgs args(action, &event);
        if (invoke(args))
            return;
        event.Skip();
        if (fromAccelerator) {
            m_declinedAccelerator = id;
            CallAfter([this] { m_declinedAccelerator = -1; });
        }
    });
}

void ActionHandler::onToolDropDown(wxAuiToolBarEvent& event)
{
    callAtBoundary([&] {
        Action* action = findAction(event.GetId());
        if (!action || seenBelow(event) || !action->isEnabled()) {
            event.Skip();
            return;
        }
        m_lastCommandId = action->id();
        ActionEventArgs args(action, &event);
        args.flags = event.IsDropDownClicked() ? ActionEventArgs::kDropDownPart : 0;
        m_lastHandled = invoke(args);
        // Handled, the press is consumed and the toolbar sends no command on release; otherwise it goes on to its
        // ordinary click.
        if (!m_lastHandled)
            event.Skip();
    });
}

} // namespace quor::gui::wx
