#include "gui/wx/BitmapButton.h"

#include "core/objects/GuardedPtr.h"
#include "gui/wx/IconSource.h"
#include "gui/wx/IconVariants.h"

#include <wx/settings.h>

namespace quor::gui::wx {

BitmapButton::BitmapButton(wxWindow* parent, const Icon& icon, long style)
    : ButtonBase(parent, wxID_ANY, String(), wxDefaultPosition, wxDefaultSize, style | wxBU_NOTEXT, wxDefaultValidator,
                 L"button"),
      m_icon(icon)
{
    Bind(wxEVT_BUTTON, &BitmapButton::onClicked, this);
    showIcons(icon, Icon(), Icon());
    SetBackgroundColour(builtinColour(wxSYS_COLOUR_BTNFACE));
    SetForegroundColour(builtinColour(wxSYS_COLOUR_BTNTEXT));
    SetInitialSize();
}

BitmapButton::~BitmapButton() = default;

void BitmapButton::setHoverIcon(const Icon& icon)
{
    m_hoverIcon = icon;
    const wxBitmap normal = GetBitmap(Normal);
    if (normal.IsOk())
        DoSetBitmap(icon.source() ? icon.bitmap(this) : normal, Current);
}

void BitmapButton::showIcons(const Icon& normal, const Icon& hover, const Icon& pressed)
{
    const wxBitmap normalBitmap = normal.bitmap(this);
    DoSetBitmap(normalBitmap, Normal);
    if (!normalBitmap.IsOk())
        return;
    DoSetBitmap(hover.source() ? hover.bitmap(this) : normalBitmap, Current);
    DoSetBitmap(pressed.source() ? pressed.bitmap(this) : normalBitmap, Pressed);
    InvalidateBestSize();
}

void BitmapButton::onClicked(wxCommandEvent& event)
{
    if (clicked.impl()->nodeCount() == 0) {
        event.Skip();
        return;
    }
    clicked.emit();
}

BitmapToggleButton::BitmapToggleButton(wxWindow* parent) : BitmapButton(parent, Icon(), 0)
{
}

void BitmapToggleButton::addItem(int value, const Icon& icon, const Icon& hoverIcon, const Icon& pressedIcon)
{
    Item item{value, icon, hoverIcon, pressedIcon};
    if (!hoverIcon.source() && icon.source())
        item.hoverIcon = Icon(std::make_shared<IconSourceBackground>(icon.source(), wxColour(0xE2, 0xE5, 0xEE),
                                                                     wxColour(0x33, 0x5E, 0xA8), 1));
    m_items.push_back(item);
    if (m_items.size() == 1) {
        m_index = 0;
        showItem(m_items.front());
    }
}

void BitmapToggleButton::selectValue(int value)
{
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i].value == value) {
            m_index = int(i);
            showItem(m_items[i]);
            return;
        }
    }
}

void BitmapToggleButton::showItem(const Item& item)
{
    showIcons(item.icon, item.hoverIcon, item.pressedIcon);
    Refresh();
}

void BitmapToggleButton::onClicked(wxCommandEvent& event)
{
    if (!m_items.empty()) {
        m_index = (m_index + 1) % int(m_items.size());
        showItem(m_items[std::size_t(m_index)]);
        // A slot may destroy the button.
        GuardedPtr<BitmapToggleButton> self(this);
        valueChanged.emit(m_items[std::size_t(m_index)].value);
        if (!self.get())
            return;
    }
    BitmapButton::onClicked(event);
}

} // namespace quor::gui::wx
