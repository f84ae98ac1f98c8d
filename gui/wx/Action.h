// A user command that can be shown in several places at once (menu items, toolbar tools, a keyboard accelerator):
// its id, label, accelerator, help texts, icons and state, and the signal through which it reaches its handler.
#pragma once

#include "core/gui/Icon.h"
#include "core/objects/Signal.h"
#include "core/text/String.h"

#include <memory>
#include <string>

#include <wx/accel.h>
#include <wx/weakref.h>
#include <wx/window.h>

class wxAuiToolBar;
class wxAuiToolBarEvent;
class wxAuiToolBarItem;
class wxCommandEvent;

namespace quor::gui::wx {

class Action;
class MenuItem;
class MenuPopup;

// What the slots of an action's signal get: the action, the event it came from, and whether it was handled.
class ActionEventArgs {
public:
    // The drop-down arrow part of a tool was pressed.
    static constexpr int kDropDownPart = 2;

    // Run from code or from a menu item's function.
    explicit ActionEventArgs(Action* action) : action(action) {}
    // Run by a menu or accelerator command.
    ActionEventArgs(Action* action, wxCommandEvent* event) : action(action), event(event) {}
    // Run by a press on a tool; the toolbar event is the command event as well.
    ActionEventArgs(Action* action, wxAuiToolBarEvent* toolEvent);

    // Set just before the slots run; a slot clears it to let the originating event travel on.
    bool handled = false;
    Action* action = nullptr;
    wxCommandEvent* event = nullptr;
    wxAuiToolBarEvent* toolEvent = nullptr;
    // kDropDownPart or 0.
    int flags = 0;
};

class Action {
public:
    enum Flag : unsigned {
        kEnabled = 0x01,
        kChecked = 0x02,
        kCheckable = 0x04,
        // Its tools get a drop-down arrow; its plain command events are swallowed.
        kDropDown = 0x08,
        // Shown items need a full refresh (label, icons, kind, accelerator).
        kNeedsRefresh = 0x10,
        // Shown items need their enabled state refreshed.
        kNeedsStateRefresh = 0x20,
    };

    // -1 takes a fresh id from the toolkit, never one of its reserved range 4999 to 5999.
    explicit Action(int id = -1);
    ~Action();
    Action(const Action&) = delete;
    Action& operator=(const Action&) = delete;

    // Sets the owner, label, help and icon. A label of the form "&Save Project\tCtrl-S" also gives the accelerator
    // (text that the toolkit cannot read gives none and a log line); the label is kept whole. The accelerator found
    // becomes the default accelerator.
    void init(wxWindow* owner, const String& label, const String& help = String(), const Icon& icon = Icon());

    void setLabel(const String& label);
    void setHelp(const String& help);
    // A second help text: a new menu item shows it until the help replaces it.
    void setDescription(const String& description);
    void setToolTip(const String& toolTip) { m_toolTip = toolTip; }
    // Also derives the greyed icon shown while the action is disabled.
    void setIcon(const Icon& icon);
    // Shown instead of the icon while a checkable action is checked.
    void setCheckedIcon(const Icon& icon);
    // flags are the toolkit's accelerator flags; a key code of 0 removes the accelerator.
    void setAccelerator(int flags, int keyCode);
    // Neither can be cleared again.
    void setCheckable();
    void setDropDown();
    // The window whose accelerator table carries the accelerator and whose menus and toolbars show the action.
    void setOwner(wxWindow* owner) { m_owner = owner; }
    void setName(const String& name) { m_name = name; }
    void setTag(int tag) { m_tag = tag; }
    void setHelpId(std::string helpId) { m_helpId = std::move(helpId); }

    // Changes of state are batched: the shown items follow at the handler's next update.
    void setEnabled(bool enabled);
    // A change emits the signal with the new state, as a run from code would.
    void setChecked(bool checked);
    void markChanged(bool changed = true);
    void markStateChanged(bool changed = true);
    // Runs the action: a checkable action toggles first, then the signal is emitted.
    void trigger(ActionEventArgs& args);

    // The accelerator as the toolkit shows it, or empty.
    String accelText() const;
    // A tab and the accelerator text, to append to a menu label built elsewhere; empty without accelerator.
    String menuLabel() const;
    // The label without accelerator part and mnemonics.
    const String& plainLabel() const;
    // The plain label followed by " (accelerator)" when there is an accelerator.
    const String& toolLabel() const;
    // The explicit tool tip, else the tool label.
    String toolTip() const;

    // Appends an item that runs this action to the menu (registering the menu for the owner); returns it.
    MenuItem* appendToMenu(MenuPopup& menu);
    // Adds a tool that runs this action (registering the toolbar for the owner); nothing without an owner.
    void addToToolBar(wxAuiToolBar& toolBar);
    // Brings an item or a tool that shows this action up to date.
    void updateMenuItem(MenuItem& item) const;
    void updateToolItem(wxAuiToolBarItem& item, wxAuiToolBar& toolBar) const;

    int id() const { return m_id; }
    wxWindow* owner() const { return m_owner.get(); }
    int tag() const { return m_tag; }
    const String& name() const { return m_name; }
    const String& label() const { return m_label; }
    const String& help() const { return m_help; }
    const String& description() const { return m_description; }
    const Icon& icon() const { return m_icon; }
    // The picture of a disabled tool: the icon faded to half its opacity.
    const Icon& disabledIcon() const { return m_disabledIcon; }
    const Icon& checkedIcon() const { return m_checkedIcon; }
    const std::string& helpId() const { return m_helpId; }
    const wxAcceleratorEntry& accelerator() const { return m_accelerator; }
    const wxAcceleratorEntry& defaultAccelerator() const { return m_defaultAccelerator; }
    bool hasAccelerator() const { return m_accelerator.GetKeyCode() != 0; }
    unsigned flags() const { return m_flags; }
    bool isEnabled() const { return (m_flags & kEnabled) != 0; }
    bool isChecked() const { return (m_flags & kChecked) != 0; }
    bool isCheckable() const { return (m_flags & kCheckable) != 0; }
    bool hasDropDown() const { return (m_flags & kDropDown) != 0; }

    // Emitted with the checked state when the action runs.
    Signal<bool, ActionEventArgs&>& signal() { return *m_signal; }
    // Removes every slot of the signal, also while it emits (the slots still to run in that emission are skipped):
    // binding a handler anew leaves the action with that one handler.
    void disconnectAll();

    // Clears the refresh bits; the handler calls these as it brings the shown items up to date.
    void clearRefreshBits() { m_flags &= ~(kNeedsRefresh | kNeedsStateRefresh); }
    void clearStateRefreshBit() { m_flags &= ~kNeedsStateRefresh; }

private:
    // The icon a tool shows now: the checked icon while checked, when there is one.
    const Icon& shownIcon() const;

    wxWeakRef<wxWindow> m_owner;
    int m_id = 0;
    // Replaced by a fresh signal to drop every slot at once.
    std::unique_ptr<Signal<bool, ActionEventArgs&>> m_signal;
    int m_tag = 0;
    wxAcceleratorEntry m_accelerator;
    wxAcceleratorEntry m_defaultAccelerator;
    String m_name;
    String m_label;
    mutable String m_plainLabel;
    mutable String m_toolLabel;
    String m_help;
    String m_toolTip;
    String m_description;
    Icon m_icon;
    Icon m_disabledIcon;
    Icon m_checkedIcon;
    std::string m_helpId;
    unsigned m_flags = kEnabled | kNeedsRefresh | kNeedsStateRefresh;
};

// The icon over a background halfway between the window colour and the highlight, framed in the highlight: the
// checked icon of toggle tools.
Icon makeCheckedIcon(const Icon& icon);

} // namespace quor::gui::wx
