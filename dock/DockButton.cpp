#include "dock/DockButton.h"

#include "gui/wx/App.h"
#include "gui/wx/IconSource.h"

#include <wx/brush.h>
#include <wx/dc.h>
#include <wx/pen.h>

using quor::String;
using quor::gui::wx::Icon;

namespace {

// The framework's own drawings of its caption icons, in a 16 x 16 box.
struct DockIconPath {
    const wchar_t* name;
    const char* path;
};

constexpr DockIconPath kDockIconPaths[] = {
    {L"dock_close", "M 4,5 5,4 8,7 11,4 12,5 9,8 12,11 11,12 8,9 5,12 4,11 7,8 z"},
    {L"dock_pinned", "M 5,2 11,2 11,3 10,3 10,8 12,8 12,9 8.5,9 8.5,14 7.5,14 7.5,9 4,9 4,8 6,8 6,3 5,3 z"},
    {L"dock_autohide", "M 2,5 3,5 3,6 8,6 8,4 9,4 9,7.5 14,7.5 14,8.5 9,8.5 9,12 8,12 8,10 3,10 3,11 2,11 z"},
    {L"dock_config", "M 3,4 13,4 13,6 3,6 z M 4,8 12,8 8,12 z"},
};

// One channel of from + (to - from) * fraction, truncated.
unsigned char blendChannel(unsigned char from, unsigned char to, double fraction)
{
    return static_cast<unsigned char>(from + (to - from) * fraction);
}

} // namespace

DockButton::DockButton(const Icon& icon, ClickFunction onClick) : m_onClick(std::move(onClick))
{
    m_normalIcon.icon = icon;
}

DockButton::DockButton(const Icon& icon, const Icon& checkedIcon, ToggleFunction onToggle)
    : m_onToggle(std::move(onToggle))
{
    m_normalIcon.icon = icon;
    m_checkedIcon.icon = checkedIcon;
}

Icon DockButton::namedIcon(const String& name)
{
    if (auto* app = quor::gui::wx::App::instance()) {
        Icon icon = app->iconSource(name);
        if (!icon.isEmpty())
            return icon;
    }
    for (const DockIconPath& entry : kDockIconPaths) {
        if (name == entry.name)
            return Icon::fromSvgPath(entry.path, *wxBLACK);
    }
    return Icon();
}

void DockButton::setChecked(bool checked)
{
    m_checked = checked;
    changed.emit();
}

void DockButton::setVisible(bool visible)
{
    m_visible = visible;
    changed.emit();
}

void DockButton::setColour(const wxColour& colour)
{
    const bool same = colour.IsOk() == m_colour.IsOk() &&
                      (!colour.IsOk() || (colour.Red() == m_colour.Red() && colour.Green() == m_colour.Green() &&
                                          colour.Blue() == m_colour.Blue() && colour.Alpha() == m_colour.Alpha()));
    if (same)
        return;
    m_colour = colour;
    m_normalIcon.clear();
    m_checkedIcon.clear();
}

bool DockButton::setHover(const wxPoint& point)
{
    m_hover = m_rect.Contains(point);
    return m_hover;
}

void DockButton::click(const wxPoint& point)
{
    if (!m_pressed)
        return;
    m_pressed = false;
    if (!m_rect.Contains(point))
        return;
    // The functions may release the last reference to this button (a closed window lets its caption go).
    const DockButtonRef keep(this);
    if (m_onToggle) {
        m_checked = !m_checked;
        m_onToggle(m_checked);
    }
    if (m_onClick)
        m_onClick();
}

wxColour DockButton::hoverFill(const wxColour& colour, const wxColour& background)
{
    if (!colour.IsOk() || !background.IsOk())
        return background.IsOk() ? background : colour;
    constexpr double kTowardsBackground = 0.2;
    return wxColour(blendChannel(colour.Red(), background.Red(), kTowardsBackground),
                    blendChannel(colour.Green(), background.Green(), kTowardsBackground),
                    blendChannel(colour.Blue(), background.Blue(), kTowardsBackground),
                    blendChannel(colour.Alpha(), background.Alpha(), kTowardsBackground));
}

wxBitmap DockButton::CachedIcon::bitmapAt(unsigned scalePercent, const wxColour& colour)
{
    if (icon.isEmpty() || !icon.source())
        return wxBitmap();
    if (bitmap.IsOk() && percent == scalePercent)
        return bitmap;
    const Icon drawn = colour.IsOk() ? icon.colourized(colour) : icon;
    bitmap = drawn.source() ? drawn.source()->scaled(static_cast<int>(scalePercent)) : wxBitmap();
    percent = scalePercent;
    return bitmap;
}

wxBitmap DockButton::bitmap(unsigned scalePercent)
{
    if (m_checked && !m_checkedIcon.icon.isEmpty())
        return m_checkedIcon.bitmapAt(scalePercent, m_colour);
    return m_normalIcon.bitmapAt(scalePercent, m_colour);
}

void DockButton::draw(wxDC& dc, unsigned scalePercent, const wxColour& background)
{
    dc.SetPen(*wxTRANSPARENT_PEN);
    if (m_hover && m_pressed) {
        dc.SetBrush(wxBrush(pressedFill()));
        dc.DrawRectangle(m_rect);
    } else if (m_hover || m_pressed) {
        dc.SetBrush(wxBrush(hoverFill(m_colour, background)));
        dc.DrawRectangle(m_rect);
    }
    const wxBitmap picture = bitmap(scalePercent);
    if (picture.IsOk())
        dc.DrawBitmap(picture, m_rect.GetTopLeft(), true);
}
