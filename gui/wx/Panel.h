// The themed base of every child panel (views, pages, composite controls): theme colours that follow system
// colours, a guarded lifetime, a deferred layout, a paint delegate, and a border painted by the library that can
// follow the keyboard focus.
#pragma once

#include "core/objects/GuardedObject.h"
#include "core/text/String.h"
#include "units/colour/SmartColour.h"

#include <functional>

#include <wx/panel.h>
#include <wx/settings.h>

class wxDC;
class wxEraseEvent;
class wxPaintEvent;

namespace quor::gui::wx {

class Panel : public wxPanel, public quor::GuardedObject, public IColourObserver {
public:
    using PaintDelegate = std::function<void(wxDC&)>;

    explicit Panel(wxWindow* parent, long style = wxTAB_TRAVERSAL);
    Panel(wxWindow* parent, long style, const String& name);
    Panel(wxWindow* parent, const String& name, long style);
    // The id is not used: panels are always created with wxID_ANY.
    Panel(wxWindow* parent, wxWindowID id, long style, const String& name);
    ~Panel() override;

    // Makes the colour follow the given one and applies its value now.
    void setBackgroundSmartColour(const SmartColour& colour);
    void setForegroundSmartColour(const SmartColour& colour);
    const SmartColour& backgroundSmartColour() const { return m_background; }
    const SmartColour& foregroundSmartColour() const { return m_foreground; }

    // The delegate paints the panel: it gets a paint DC whose background is set, not cleared.
    void setPaintDelegate(PaintDelegate delegate);
    // The panel counts as focused while the focus is on it or on any of its descendants.
    void setFocusWithin() { m_focusWithin = true; }
    // The panel's border shows whether the focus is within it.
    // The border follows the focus from now on: only such panels listen to the application's focus changes.
    void setThemedBorder();
    // The panel takes its parent's background, and its children inherit its colours.
    void setInheritBackground();

    // -1 leaves focus to the container logic, 0 makes the panel accept the focus, other values refuse it.
    virtual void setFocusPolicy(int policy) { m_focusPolicy = policy; }
    int focusPolicy() const { return m_focusPolicy; }

    // The colour the panel clears its background with.
    virtual wxColour effectiveBackgroundColour() const;
    // One Layout after the current event, however often it is asked for before then.
    void layoutLater();
    bool isLayoutPending() const { return m_layoutPending; }

    // The border the library paints for this panel (wxBORDER_THEME, wxBORDER_SIMPLE) or 0.
    long ownBorder() const { return m_ownBorder; }
    // Paints what the panel paints itself (background, delegate, border) into any DC of the client size.
    void draw(wxDC& dc);

    bool HasFocus() const override;
    bool AcceptsFocus() const override;
    bool AcceptsFocusFromKeyboard() const override;
    bool SetBackgroundColour(const wxColour& colour) override;
    bool SetForegroundColour(const wxColour& colour) override;
    bool ShouldInheritColours() const override { return m_inheritColours; }

    // IColourObserver
    void colourChanged(IColourSource* changed) override;

protected:
    virtual void onFocusChanged();
    virtual void onEraseBackground(wxEraseEvent& event);
    virtual void onPaint(wxPaintEvent& event);
    void DoEnable(bool enable) override;

private:
    void init(wxWindow* parent, long style, const String& name);

    PaintDelegate m_paintDelegate;
    bool m_inheritColours = false;
    SmartColour m_background{wxSYS_COLOUR_BTNFACE};
    SmartColour m_foreground{wxSYS_COLOUR_BTNTEXT};
    int m_focusPolicy = -1;
    bool m_themedBorder = false;
    bool m_lastFocusWithin = false;
    bool m_focusWithin = false;
    bool m_layoutPending = false;
    long m_ownBorder = 0;
};

} // namespace quor::gui::wx
