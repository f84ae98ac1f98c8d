// The title bar of a docked window: icon, title and caption buttons laid out from the right, in the active or
// inactive caption colours; it routes clicks to its buttons, focuses the view, selects the window (Ctrl+click) or
// starts dragging it.
#pragma once

#include "core/gui/Icon.h"
#include "core/objects/GuardedObject.h"
#include "core/objects/GuardedPtr.h"
#include "core/text/String.h"
#include "dock/DockButton.h"

#include <wx/bitmap.h>
#include <wx/window.h>

class DockComponent;
class wxMouseCaptureLostEvent;
class wxMouseEvent;

class DockCaption : public wxWindow, public quor::GuardedObject {
public:
    // owner may be null (a caption that only shows a title and icon).
    DockCaption(wxWindow* parent, const quor::String& title, DockComponent* owner);
    ~DockCaption() override;

    // Buttons of the docked window itself, shown right of the view's buttons.
    DockButtonRef addButton(const quor::gui::wx::Icon& icon, DockButton::ClickFunction onClick,
                            const quor::String& tooltip);
    DockButtonRef addToggleButton(const quor::gui::wx::Icon& icon, const quor::gui::wx::Icon& checkedIcon,
                                  DockButton::ToggleFunction onToggle, const quor::String& tooltip);
    // The active view's buttons (a copy of the list is kept).
    void setWindowButtons(const DockButtonList& buttons);
    // The shown buttons again: the visible ones of the window's own, then of the view's.
    void relayoutButtons();

    // Active while the window is this caption's parent or inside it.
    void setActiveFromFocus(wxWindow* window);
    void setActive(bool active);
    bool isActive() const { return m_active; }
    void setIcon(const quor::gui::wx::Icon& icon);
    void setTitle(const quor::String& title);
    const quor::String& title() const { return m_title; }
    // Gives every button the current text colour.
    void updateButtonColours();
    // Fixes the caption's height: at least 16 pixels scaled, or the font's height plus 4.
    void updateMinHeight();
    // At least as wide as the title plus 4.
    void fitWidthToTitle();

    const DockButtonList& shownButtons() const { return m_shownButtons; }
    DockButton* hotButton() const { return m_hotButton.get(); }
    DockComponent* owner() const { return m_owner.get(); }

    // Lays out the buttons at the scale percent and paints the whole caption into the DC (client size).
    void paint(wxDC& dc, unsigned scalePercent);
    // The caption colours: background and text, active or inactive.
    static wxColour backgroundColour(bool active);
    static wxColour textColour(bool active);

    bool SetFont(const wxFont& font) override;
    bool AcceptsFocus() const override { return false; }

private:
    DockButtonRef connectButton(DockButton* button, const quor::String& tooltip);
    DockButton* buttonAt(const wxPoint& point) const;
    void onLeftDown(wxMouseEvent& event);
    void onLeftUp(wxMouseEvent& event);
    void onMotion(wxMouseEvent& event);
    void clearHot();

    quor::String m_title;
    bool m_active = false;
    quor::gui::wx::Icon m_icon;
    quor::GuardedPtr<DockComponent> m_owner;
    DockButtonList m_ownButtons;
    DockButtonList m_windowButtons;
    DockButtonList m_shownButtons;
    DockButtonRef m_hotButton;
};
