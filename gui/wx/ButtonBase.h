// The push button beneath every button of the widget library: a control that draws itself (the toolkit's native
// button look in the light theme, flat theme colours in the dark theme), with one bitmap per state beside its
// label, state colours, and the default-button behaviour of its top-level window.
#pragma once

#include "core/gui/Icon.h"
#include "core/text/String.h"
#include "units/colour/SmartColour.h"

#include <memory>

#include <wx/anybutton.h>
#include <wx/bitmap.h>
#include <wx/control.h>

class wxBitmapBundle;
class wxDC;
class wxFocusEvent;
class wxKeyEvent;
class wxMouseCaptureLostEvent;
class wxMouseEvent;
class wxPaintEvent;
class wxTopLevelWindow;

namespace quor::gui::wx {

// The button control with its icon. Bitmaps go through the hooks below, which do nothing here; ButtonBase
// implements them.
class ButtonBaseBase : public wxControl {
public:
    // The bitmap slots, in the toolkit's order.
    enum State { Normal, Current, Pressed, Disabled, Focused, StateCount };

    ButtonBaseBase() = default;

    // Stores the icon and shows its bitmap for this window's display scale left of the label; an icon without a
    // source removes every bitmap.
    void setIcon(const Icon& icon);
    const Icon& icon() const { return m_icon; }

    // The bitmap set for the state, taken from the bundle for this window.
    void SetBitmap(const wxBitmapBundle& bitmap, State state = Normal);
    wxBitmap GetBitmap(State state = Normal) const { return DoGetBitmap(state); }
    void SetBitmapMargins(wxCoord x, wxCoord y) { DoSetBitmapMargins(x, y); }
    wxSize GetBitmapMargins() const { return DoGetBitmapMargins(); }
    // wxLEFT, wxRIGHT, wxTOP or wxBOTTOM of the label.
    void SetBitmapPosition(wxDirection direction) { DoSetBitmapPosition(direction); }

    // Makes the button the default item of its top-level window; the previous default item, or null (also when
    // the button has no top-level window).
    virtual wxWindow* SetDefault();

protected:
    virtual void DoSetBitmap(const wxBitmap&, State) {}
    virtual wxBitmap DoGetBitmap(State) const { return wxBitmap(); }
    virtual void DoSetBitmapMargins(wxCoord, wxCoord) {}
    virtual wxSize DoGetBitmapMargins() const { return wxSize(0, 0); }
    virtual void DoSetBitmapPosition(wxDirection) {}

private:
    Icon m_icon;
};

class ButtonBase : public ButtonBaseBase, public IColourObserver {
public:
    // What a paint shows: the state of the button and of its top-level window.
    struct DrawState {
        bool disabled = false;
        // Held down with the pointer over it (or by the space key).
        bool pressed = false;
        // The pointer is over the button, or the button holds the mouse.
        bool hot = false;
        bool focused = false;
        // The button is its top-level window's current default item.
        bool isDefault = false;
    };

    ButtonBase();
    ButtonBase(wxWindow* parent, wxWindowID id, const String& label, const wxPoint& position = wxDefaultPosition,
               const wxSize& size = wxDefaultSize, long style = 0, const wxValidator& validator = wxDefaultValidator,
               const String& name = L"button");
    ~ButtonBase() override;

    // An empty label of a stock id becomes the stock label (without mnemonic for OK, Cancel and Close). False when
    // the toolkit refuses to create the control.
    bool Create(wxWindow* parent, wxWindowID id, const String& label, const wxPoint& position = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = 0, const wxValidator& validator = wxDefaultValidator,
                const String& name = L"button");

    void SetLabel(const wxString& label) override;
    // The toolkit's setter; when the colour changed the button repaints and the result is true.
    bool SetBackgroundColour(const wxColour& colour) override;
    bool SetForegroundColour(const wxColour& colour) override;
    wxWindow* SetDefault() override;
    // Shows or drops the default look of the button; nothing for null.
    static void SetDefaultStyle(ButtonBase* button, bool on);
    bool hasDefaultStyle() const { return m_defaultStyle; }

    // State colours: each replaces the window's colour in its state while it is set (follows a source or holds a
    // value). Assigning normalBackground or normalForeground makes it the window's colour at once.
    SmartColour& hoverBackground() { return m_hoverBackground; }
    SmartColour& pushedBackground() { return m_pushedBackground; }
    SmartColour& hoverPushedBackground() { return m_hoverPushedBackground; }
    SmartColour& disabledBackground() { return m_disabledBackground; }
    SmartColour& normalBackground() { return m_normalBackground; }
    SmartColour& hoverForeground() { return m_hoverForeground; }
    SmartColour& pushedForeground() { return m_pushedForeground; }
    SmartColour& hoverPushedForeground() { return m_hoverPushedForeground; }
    SmartColour& disabledForeground() { return m_disabledForeground; }
    SmartColour& normalForeground() { return m_normalForeground; }

    // The state the next paint shows.
    DrawState currentDrawState() const;
    // Paints the button in the state into any DC: the paint handler's routine, also used by tests.
    void draw(wxDC& dc, const wxRect& rect, const DrawState& state) const;
    // Where a paint in the state puts the bitmap and the label (an empty label rectangle when no label shows).
    struct Layout {
        wxRect bitmap;
        wxRect label;
    };
    Layout layout(const wxRect& rect, const DrawState& state) const;
    // Whether the label is drawn: the style lacks wxBU_NOTEXT and the label is not empty.
    bool showsLabel() const;
    // The bitmap a paint in the state shows: the state's own, else the normal one; null without bitmaps.
    wxBitmap stateBitmap(const DrawState& state) const;

    // The size of a standard button: computed once from the default GUI font.
    static wxSize standardButtonSize();

    bool AcceptsFocus() const override { return m_acceptsFocus && wxControl::AcceptsFocus(); }
    wxVisualAttributes GetDefaultAttributes() const override;

    // IColourObserver
    void colourChanged(IColourSource* changed) override;

protected:
    wxSize DoGetBestSize() const override;
    void DoSetBitmap(const wxBitmap& bitmap, State state) override;
    wxBitmap DoGetBitmap(State state) const override;
    void DoSetBitmapMargins(wxCoord x, wxCoord y) override;
    wxSize DoGetBitmapMargins() const override;
    void DoSetBitmapPosition(wxDirection direction) override;

    // Sends the button-clicked command event with the button's id; the handlers may destroy the button.
    void sendClick();

private:
    struct ImageData;

    void init();
    void onPaint(wxPaintEvent& event);
    void onLeftDown(wxMouseEvent& event);
    void onLeftUp(wxMouseEvent& event);
    void onMotion(wxMouseEvent& event);
    void onEnter(wxMouseEvent& event);
    void onLeave(wxMouseEvent& event);
    void onCaptureLost(wxMouseCaptureLostEvent& event);
    void onKeyDown(wxKeyEvent& event);
    void onKeyUp(wxKeyEvent& event);
    void onSetFocus(wxFocusEvent& event);
    void onKillFocus(wxFocusEvent& event);
    void releaseFocusDefault();
    bool isTopLevelDefault() const;
    wxSize labelExtent() const;

    std::unique_ptr<ImageData> m_imageData;
    bool m_flat = false;
    bool m_acceptsFocus = true;
    bool m_defaultStyle = false;
    bool m_mouseDown = false;
    bool m_keyDown = false;
    bool m_pointerInside = false;
    SmartColour m_hoverBackground;
    SmartColour m_pushedBackground;
    SmartColour m_hoverPushedBackground;
    SmartColour m_disabledBackground;
    SmartColour m_normalBackground;
    SmartColour m_hoverForeground;
    SmartColour m_pushedForeground;
    SmartColour m_hoverPushedForeground;
    SmartColour m_disabledForeground;
    SmartColour m_normalForeground;

    wxDECLARE_DYNAMIC_CLASS(ButtonBase);
};

// The top-level window above the window, or null when there is none or it is being deleted.
wxTopLevelWindow* GetTLWParentIfNotBeingDeleted(wxWindow* window);

} // namespace quor::gui::wx
