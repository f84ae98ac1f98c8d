// Menus whose items run a function object when chosen: the item with its icons and help id, the popup or drop-down
// menu that builds such items, and the menu bar of frames. The menus are the toolkit's native GTK menus, which
// follow the theme of the run by themselves and show an item's icon beside a normal item.
#pragma once

#include "core/gui/Icon.h"
#include "core/text/String.h"

#include <functional>
#include <string>

#include <wx/menu.h>

class wxCommandEvent;

namespace quor::gui::wx {

class MenuItem : public wxMenuItem {
public:
    using Function = std::function<void()>;

    MenuItem(wxMenu* parent, int id, const String& text, const String& help, wxItemKind kind = wxITEM_NORMAL,
             wxMenu* subMenu = nullptr);
    ~MenuItem() override;

    // Run when the item is chosen; an item without function lets the command travel on to the window.
    void setFunction(Function function) { m_function = std::move(function); }
    const Function& function() const { return m_function; }

    // Stores the icon and its greyed form. A normal item shows it; GTK shows no picture on check items. GTK makes an
    // item with or without a picture when it is inserted: an item already in a menu is inserted again.
    void setIcon(const Icon& icon);
    // Stores the icon of the checked state and its greyed form.
    void setCheckedIcon(const Icon& icon);
    void setHelpId(std::string helpId) { m_helpId = std::move(helpId); }

    const Icon& icon() const { return m_icon; }
    const Icon& checkedIcon() const { return m_checkedIcon; }
    const Icon& disabledIcon() const { return m_disabledIcon; }
    const Icon& disabledCheckedIcon() const { return m_disabledCheckedIcon; }
    const std::string& helpId() const { return m_helpId; }

private:
    Function m_function;
    Icon m_icon;
    Icon m_checkedIcon;
    Icon m_disabledIcon;
    Icon m_disabledCheckedIcon;
    std::string m_helpId;
};

class MenuPopup : public wxMenu {
public:
    explicit MenuPopup(const String& title = String());
    ~MenuPopup() override;

    // Each form appends a new item that runs the function and returns it. The forms without id give the item a
    // fresh one; an icon without source is not shown.
    MenuItem* append(int id, const String& text, const String& help, MenuItem::Function function);
    MenuItem* append(const String& text, MenuItem::Function function);
    MenuItem* append(const String& text, const Icon& icon, MenuItem::Function function);
    MenuItem* append(const String& text, const String& help, const Icon& icon, MenuItem::Function function);
    // Owners keep the separator to hide or move it later.
    MenuItem* appendSeparator();
    // Appends an item with a new empty submenu and returns the submenu; the item goes to *item when asked for.
    MenuPopup* appendSubMenu(const String& text, const Icon& icon, MenuItem** item = nullptr);
    MenuItem* appendItem(MenuItem* item);

    // Destroys every item (the title too).
    void clear();
    // Destroys every item that follows the anchor, keeping the anchor; nothing when the anchor is null or not an
    // item of this menu. Painting of the application's top window is locked meanwhile.
    void removeItemsAfter(const wxMenuItem* anchor);

    // A title shows as the first item with a separator under it. Another title relabels it; an empty title removes
    // both again.
    void setTitle(const String& title);
    MenuItem* titleItem() const { return m_titleItem; }

    // The id of the last command that reached the menu, -1 before the first.
    int lastChosenId() const { return m_lastChosenId; }

protected:
    // Every item that reaches the menu, whoever adds it, shows its picture.
    wxMenuItem* DoAppend(wxMenuItem* item) override;
    wxMenuItem* DoInsert(size_t position, wxMenuItem* item) override;

private:
    void onCommand(wxCommandEvent& event);

    int m_lastChosenId = -1;
    MenuItem* m_titleItem = nullptr;
};

// Whether GTK shows the picture of an item that is in a menu.
bool showsPicture(const wxMenuItem& item);

// The menu bar of the system's frames. Commands of its menus' items that reach the frame run the item's function;
// the owning frame binds onCommand for them.
class MenuBar : public wxMenuBar {
public:
    MenuBar();
    ~MenuBar() override;

    // For commands that come from a menu (not from an accelerator table): an item of the bar with a function runs
    // it and the command is consumed; any other command travels on.
    void onCommand(wxCommandEvent& event);
};

} // namespace quor::gui::wx
