// A small square button drawn inside a docked window's caption: the window's close and pin buttons and the buttons
// a view adds. It is no window of its own: the caption lays it out, paints it and routes the mouse to it.
#pragma once

#include "core/gui/Icon.h"
#include "core/objects/RCObject.h"
#include "core/objects/RCPtr.h"
#include "core/objects/Signal.h"
#include "core/text/String.h"

#include <functional>
#include <vector>

#include <wx/bitmap.h>
#include <wx/colour.h>
#include <wx/gdicmn.h>

class wxDC;

class DockButton : public quor::RCObject {
public:
    using ClickFunction = std::function<void()>;
    using ToggleFunction = std::function<void(bool checked)>;

    // Side of the square at 100 % display scale.
    static constexpr int kSize = 16;

    // A plain button.
    DockButton(const quor::gui::wx::Icon& icon, ClickFunction onClick);
    // A toggle button: the checked icon shows while it is checked.
    DockButton(const quor::gui::wx::Icon& icon, const quor::gui::wx::Icon& checkedIcon, ToggleFunction onToggle);

    // The icon of the name from the application, else the docking framework's own drawing of it ("dock_close",
    // "dock_pinned", "dock_autohide", "dock_config"); empty for other names.
    static quor::gui::wx::Icon namedIcon(const quor::String& name);

    // Both setters announce the change through `changed`.
    void setChecked(bool checked);
    void setVisible(bool visible);
    bool isChecked() const { return m_checked; }
    bool isVisible() const { return m_visible; }

    // The button colour (the caption's text colour); it recolours both icons.
    void setColour(const wxColour& colour);
    const wxColour& colour() const { return m_colour; }
    void setRect(const wxRect& rect) { m_rect = rect; }
    const wxRect& rect() const { return m_rect; }
    void setTooltip(const quor::String& tooltip) { m_tooltip = tooltip; }
    const quor::String& tooltip() const { return m_tooltip; }

    // Hover follows whether the point (caption coordinates) lies on the button; answers it.
    bool setHover(const wxPoint& point);
    void clearHover() { m_hover = false; }
    // Neither hovered nor pressed.
    void clearState() { m_hover = m_pressed = false; }
    bool isHover() const { return m_hover; }
    void setPressed() { m_pressed = true; }
    bool isPressed() const { return m_pressed; }
    // The release of a press: clears the press, and runs the button only when it was pressed and the point lies on
    // it. A toggle button flips before its function hears the new state.
    void click(const wxPoint& point);

    // Draws the button at its rectangle: the hover or pressed square blended with the background, then the icon for
    // the scale percent.
    void draw(wxDC& dc, unsigned scalePercent, const wxColour& background);
    // The bitmap drawn for the current state at the scale percent (invalid without icon).
    wxBitmap bitmap(unsigned scalePercent);

    // The fill of a pressed button under the mouse.
    static wxColour pressedFill() { return wxColour(102, 153, 204); }
    // The fill of a hovered (or pressed, mouse elsewhere) button: 80 % button colour, 20 % background.
    static wxColour hoverFill(const wxColour& colour, const wxColour& background);

    // Emitted by setChecked and setVisible.
    quor::Signal<> changed;

private:
    // An icon with its bitmap, rendered again for another scale or colour.
    struct CachedIcon {
        quor::gui::wx::Icon icon;
        wxBitmap bitmap;
        unsigned percent = 0;

        wxBitmap bitmapAt(unsigned scalePercent, const wxColour& colour);
        void clear()
        {
            bitmap = wxBitmap();
            percent = 0;
        }
    };

    wxColour m_colour;
    wxRect m_rect{0, 0, kSize, kSize};
    CachedIcon m_normalIcon;
    CachedIcon m_checkedIcon;
    bool m_hover = false;
    bool m_pressed = false;
    bool m_checked = false;
    bool m_visible = true;
    ClickFunction m_onClick;
    ToggleFunction m_onToggle;
    quor::String m_tooltip;
};

using DockButtonRef = quor::RCPtr<DockButton>;
using DockButtonList = std::vector<DockButtonRef>;
