// Icon-only buttons: BitmapButton shows an icon (another one while the pointer is over it); BitmapToggleButton
// steps through a cyclic list of values with their icons on every click, as a sort-order button does.
#pragma once

#include "core/gui/Icon.h"
#include "core/objects/GuardedObject.h"
#include "core/objects/Signal.h"
#include "gui/wx/ButtonBase.h"

#include <vector>

class wxCommandEvent;

namespace quor::gui::wx {

class BitmapButton : public ButtonBase, public GuardedObject {
public:
    BitmapButton(wxWindow* parent, const Icon& icon, long style = 0);
    ~BitmapButton() override;

    // The icon shown while the pointer is over the button.
    void setHoverIcon(const Icon& icon);
    const Icon& buttonIcon() const { return m_icon; }
    const Icon& hoverIcon() const { return m_hoverIcon; }

    // Emitted on every click while it has connections; otherwise the click goes on to the parents.
    Signal<> clicked;

protected:
    virtual void onClicked(wxCommandEvent& event);
    // The icons' bitmaps for this window as the normal, hot and pressed bitmaps; an empty hot or pressed icon
    // shows the normal one.
    void showIcons(const Icon& normal, const Icon& hover, const Icon& pressed);

private:
    Icon m_icon;
    Icon m_hoverIcon;
};

class BitmapToggleButton : public BitmapButton {
public:
    struct Item {
        int value;
        Icon icon;
        Icon hoverIcon;
        Icon pressedIcon;
    };

    explicit BitmapToggleButton(wxWindow* parent);

    // Appends an item; without a hover icon it shows its icon on a light framed rectangle. The first item is
    // shown at once.
    void addItem(int value, const Icon& icon, const Icon& hoverIcon = Icon(), const Icon& pressedIcon = Icon());
    // Shows the first item of the value, without a signal; nothing for a value no item has.
    void selectValue(int value);
    int currentIndex() const { return m_index; }
    int currentValue() const { return m_items.empty() ? 0 : m_items[std::size_t(m_index)].value; }

    // The value of the item a click moved to.
    Signal<int> valueChanged;

protected:
    void onClicked(wxCommandEvent& event) override;

private:
    void showItem(const Item& item);

    int m_index = 0;
    std::vector<Item> m_items;
};

} // namespace quor::gui::wx
