#include "gui/wx/MenuPopup.h"

#include "gui/wx/HandlerBoundary.h"
#include "gui/wx/TopWindow.h"
#include "gui/wx/WindowUpdateLock.h"

#include <wx/app.h>
#include <wx/bmpbndl.h>

#include <dlfcn.h>

namespace quor::gui::wx {

namespace {

// GTK 3 shows the picture of an image menu item only when that item asks for it (the desktop-wide setting is no
// longer read), and the toolkit does not ask. The three functions are looked up at run time: the program has no
// build dependency on GTK's headers, and without them items simply show no picture.
struct GtkPictureCalls {
    GtkPictureCalls()
        : setAlwaysShow(
              reinterpret_cast<void (*)(void*, int)>(dlsym(RTLD_DEFAULT, "gtk_image_menu_item_set_always_show_image"))),
          getAlwaysShow(
              reinterpret_cast<int (*)(void*)>(dlsym(RTLD_DEFAULT, "gtk_image_menu_item_get_always_show_image"))),
          imageItemType(reinterpret_cast<unsigned long (*)()>(dlsym(RTLD_DEFAULT, "gtk_image_menu_item_get_type"))),
          isA(reinterpret_cast<int (*)(void*, unsigned long)>(dlsym(RTLD_DEFAULT, "g_type_check_instance_is_a")))
    {
    }

    // The item's native widget when it is an image menu item.
    void* imageItem(const wxMenuItem& item) const
    {
        void* widget = item.GetMenuItem();
        if (!widget || !imageItemType || !isA || !isA(widget, imageItemType()))
            return nullptr;
        return widget;
    }

    void (*setAlwaysShow)(void*, int);
    int (*getAlwaysShow)(void*);
    unsigned long (*imageItemType)();
    int (*isA)(void*, unsigned long);
};

const GtkPictureCalls& gtkPictureCalls()
{
    static const GtkPictureCalls s_calls;
    return s_calls;
}

void showPicture(wxMenuItem* item)
{
    const GtkPictureCalls& calls = gtkPictureCalls();
    if (!item || !calls.setAlwaysShow || !item->GetBitmapBundle().IsOk())
        return;
    if (void* widget = calls.imageItem(*item))
        calls.setAlwaysShow(widget, 1);
}

} // namespace

bool showsPicture(const wxMenuItem& item)
{
    const GtkPictureCalls& calls = gtkPictureCalls();
    void* widget = calls.imageItem(item);
    return widget && calls.getAlwaysShow && calls.getAlwaysShow(widget) != 0;
}

// ---------------------------------------------------------------------------------------------------------------
// MenuItem

MenuItem::MenuItem(wxMenu* parent, int id, const String& text, const String& help, wxItemKind kind, wxMenu* subMenu)
    : wxMenuItem(parent, id, text, help, kind, subMenu)
{
}

MenuItem::~MenuItem() = default;

void MenuItem::setIcon(const Icon& icon)
{
    m_icon = icon;
    m_disabledIcon = icon.disabled();
    wxMenu* menu = GetMenu();
    const int position = menu && GetMenuItem() ? menu->GetMenuItems().IndexOf(this) : wxNOT_FOUND;
    if (position != wxNOT_FOUND)
        menu->Remove(this);
    // GTK puts pictures on normal items only: a check item given one would be made as the wrong kind of widget.
    if (GetKind() == wxITEM_NORMAL && icon.source())
        SetBitmap(icon.bundle());
    else
        SetBitmap(wxBitmapBundle());
    if (position != wxNOT_FOUND)
        menu->Insert(static_cast<size_t>(position), this);
}

void MenuItem::setCheckedIcon(const Icon& icon)
{
    m_checkedIcon = icon;
    m_disabledCheckedIcon = icon.disabled();
}

// ---------------------------------------------------------------------------------------------------------------
// MenuPopup

MenuPopup::MenuPopup(const String& title) : wxMenu(title)
{
    Bind(wxEVT_MENU, &MenuPopup::onCommand, this);
}

MenuPopup::~MenuPopup() = default;

wxMenuItem* MenuPopup::DoAppend(wxMenuItem* item)
{
    wxMenuItem* appended = wxMenu::DoAppend(item);
    showPicture(appended);
    return appended;
}

wxMenuItem* MenuPopup::DoInsert(size_t position, wxMenuItem* item)
{
    wxMenuItem* inserted = wxMenu::DoInsert(position, item);
    showPicture(inserted);
    return inserted;
}

MenuItem* MenuPopup::appendItem(MenuItem* item)
{
    Append(item);
    return item;
}

MenuItem* MenuPopup::append(int id, const String& text, const String& help, MenuItem::Function function)
{
    auto* item = new MenuItem(this, id, text, help);
    item->setFunction(std::move(function));
    return appendItem(item);
}

MenuItem* MenuPopup::append(const String& text, MenuItem::Function function)
{
    return append(wxID_ANY, text, String(), std::move(function));
}

MenuItem* MenuPopup::append(const String& text, const Icon& icon, MenuItem::Function function)
{
    return append(text, String(), icon, std::move(function));
}

MenuItem* MenuPopup::append(const String& text, const String& help, const Icon& icon, MenuItem::Function function)
{
    auto* item = new MenuItem(this, wxID_ANY, text, help);
    item->setFunction(std::move(function));
    if (icon.source())
        item->setIcon(icon);
    return appendItem(item);
}

MenuItem* MenuPopup::appendSeparator()
{
    return appendItem(new MenuItem(this, wxID_SEPARATOR, String(), String(), wxITEM_SEPARATOR));
}

MenuPopup* MenuPopup::appendSubMenu(const String& text, const Icon& icon, MenuItem** item)
{
    auto* subMenu = new MenuPopup();
    auto* subItem = new MenuItem(this, wxID_ANY, text, String(), wxITEM_NORMAL, subMenu);
    if (icon.source())
        subItem->setIcon(icon);
    appendItem(subItem);
    if (item)
        *item = subItem;
    return subMenu;
}

void MenuPopup::clear()
{
    while (GetMenuItemCount() > 0)
        Destroy(FindItemByPosition(GetMenuItemCount() - 1));
    m_titleItem = nullptr;
}

void MenuPopup::removeItemsAfter(const wxMenuItem* anchor)
{
    if (!anchor)
        return;
    const int position = GetMenuItems().IndexOf(const_cast<wxMenuItem*>(anchor));
    if (position == wxNOT_FOUND)
        return;
    WindowUpdateLock lock(topWindow());
    while (GetMenuItemCount() > static_cast<size_t>(position) + 1)
        Destroy(FindItemByPosition(GetMenuItemCount() - 1));
}

void MenuPopup::setTitle(const String& title)
{
    if (m_titleItem) {
        if (!title.empty()) {
            m_titleItem->SetItemLabel(title);
            return;
        }
        // The title item and the separator under it.
        for (int i = 0; i < 2 && GetMenuItemCount() > 0; ++i)
            Destroy(FindItemByPosition(0));
        m_titleItem = nullptr;
        return;
    }
    if (title.empty())
        return;
    // GTK menus cannot show a bold item: the title is a plain item over a separator.
    auto* separator = new MenuItem(this, wxID_SEPARATOR, String(), String(), wxITEM_SEPARATOR);
    if (GetMenuItemCount() > 0)
        Insert(0, separator);
    else
        Append(separator);
    m_titleItem = new MenuItem(this, wxID_ANY, title, title);
    Insert(0, m_titleItem);
}

void MenuPopup::onCommand(wxCommandEvent& event)
{
    m_lastChosenId = event.GetId();
    auto* item = dynamic_cast<MenuItem*>(FindItem(event.GetId()));
    if (!item || !item->function()) {
        event.Skip();
        return;
    }
    // A copy: the function may destroy the item. The command is consumed even when the function throws: the
    // exception is reported and goes no further.
    MenuItem::Function function = item->function();
    callAtBoundary(function);
}

// ---------------------------------------------------------------------------------------------------------------
// MenuBar

MenuBar::MenuBar() = default;

MenuBar::~MenuBar() = default;

void MenuBar::onCommand(wxCommandEvent& event)
{
    // Accelerator tables send their commands without an event object; those belong to the actions.
    auto* item =
        wxDynamicCast(event.GetEventObject(), wxMenu) ? dynamic_cast<MenuItem*>(FindItem(event.GetId())) : nullptr;
    if (!item || !item->function()) {
        event.Skip();
        return;
    }
    MenuItem::Function function = item->function();
    callAtBoundary(function);
}

} // namespace quor::gui::wx
