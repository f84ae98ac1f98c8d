// The scrolled panel of the widget library: child scroll-bar controls in place of native bars, its own one-pixel
// border and corner square, and the scroll logic (rate, view start, virtual size) under the toolkit's names.
#pragma once

#include "core/objects/GuardedObject.h"
#include "core/text/String.h"

#include <wx/panel.h>
#include <wx/weakref.h>

#include <climits>

class wxScrollEvent;
class wxScrollWinEvent;
class wxMouseEvent;
class wxSizeEvent;
class wxPaintEvent;
class wxDC;

namespace quor::gui::wx {

class WindowScrollBar;

// A panel whose scroll bars are child controls: they appear when their orientation needs scrolling and vanish when
// it does not (the vertical one only disables with wxALWAYS_SHOW_SB). Its client area excludes bars and border.
class ScrolledWindowPanel : public wxPanel, public quor::GuardedObject {
public:
    struct Insets {
        int left = 0;
        int top = 0;
        int right = 0;
        int bottom = 0;
    };

    ScrolledWindowPanel() = default;
    ~ScrolledWindowPanel() override;

    // Creates the native panel without border or scroll bars, and the own bars the style asks for.
    bool createPanel(wxWindow* parent, long style, const String& name);

    // Switching off destroys the bars and the corner; no later SetScrollbar creates one again until switched on.
    void setOwnScrollBars(bool enable);
    bool ownScrollBars() const { return m_ownScrollBars; }
    void setScrollBarAllowed(int orient, bool allowed);
    WindowScrollBar* scrollBar(int orient) const;
    wxWindow* cornerPanel() const { return m_cornerPanel; }
    bool isBordered() const { return m_bordered; }
    bool alwaysShowVertical() const { return m_alwaysShowVertical; }
    Insets borderInsets() const;
    void layoutScrollBars();
    void refreshScrollBars();
    // Paints the background, the border and the corner square into a DC of the full window size.
    void drawFrame(wxDC& dc);

    wxPoint GetClientAreaOrigin() const override;
    wxSize GetWindowBorderSize() const override;
    void SetScrollbar(int orient, int position, int thumbSize, int range, bool refresh = true) override;
    void SetScrollPos(int orient, int pos, bool refresh = true) override;
    int GetScrollPos(int orient) const override;
    int GetScrollThumb(int orient) const override;
    int GetScrollRange(int orient) const override;
    void ScrollWindow(int dx, int dy, const wxRect* rect = nullptr) override;

protected:
    wxHitTest DoHitTest(wxCoord x, wxCoord y) const override;
    void DoGetClientSize(int* width, int* height) const override;
    void DoSetClientSize(int width, int height) override;

    // The panel's size handler; derived classes extend it (the base lays the bars out).
    virtual void onPanelSize(wxSizeEvent& event);
    virtual void onPanelPaint(wxPaintEvent& event);
    // A scroll event of a child bar, re-sent to the panel as the matching window scroll event.
    void onBarScroll(wxScrollEvent& event);
    // Re-lays out after a bar came or went: repaint and a size event with the current size.
    void relayoutAfterBarChange();

private:
    WindowScrollBar*& barSlot(int orient) { return orient == wxVERTICAL ? m_verticalBar : m_horizontalBar; }
    void destroyBar(WindowScrollBar*& bar);

    WindowScrollBar* m_horizontalBar = nullptr;
    WindowScrollBar* m_verticalBar = nullptr;
    wxPanel* m_cornerPanel = nullptr;
    bool m_ownScrollBars = true;
    bool m_horizontalAllowed = true;
    bool m_verticalAllowed = true;
    bool m_alwaysShowVertical = false;
    bool m_bordered = false;
};

// The scrolled window: the panel plus its own scroll logic. On this toolkit the template scrolled window drives
// native bars and never calls SetScrollbar, so the logic lives here, under the names the grid uses: pixels per
// unit, view start in units, a virtual size (64-bit totals clamped to int) and a scroll target window.
class ScrolledWindow : public ScrolledWindowPanel {
public:
    // The largest scrolled extent: the view start plus any client size still fits an int, so rectangles at the
    // far end of the content never overflow.
    static constexpr int kMaxVirtualSize = INT_MAX - (1 << 20);

    ScrolledWindow() = default;
    ScrolledWindow(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize, long style = 0, const String& name = L"panel");
    ~ScrolledWindow() override;

    // Id, position and size are not used: the window is created with the defaults (the owner sizes it).
    bool create(wxWindow* parent, long style, const String& name);

    void SetTargetWindow(wxWindow* target);
    wxWindow* GetTargetWindow() const { return m_target.get(); }

    void SetScrollRate(int xStep, int yStep);
    void GetScrollPixelsPerUnit(int* x, int* y) const;
    // Rate, virtual size in units and start position in one call.
    void SetScrollbars(int pixelsPerUnitX, int pixelsPerUnitY, int unitsX, int unitsY, int xPos = 0, int yPos = 0,
                       bool noRefresh = false);
    // The scrolled extent in pixels; values beyond int are clamped.
    void setVirtualSize(long long width, long long height);
    wxSize virtualSize() const { return wxSize(m_virtualWidth, m_virtualHeight); }

    // Scrolls to a unit position; -1 keeps that direction. Positions are clamped into the scrollable range.
    void Scroll(int x, int y);
    void Scroll(const wxPoint& pt) { Scroll(pt.x, pt.y); }
    void GetViewStart(int* x, int* y) const;
    wxPoint GetViewStart() const { return wxPoint(m_xPos, m_yPos); }
    // Largest unit positions of the current range.
    int maxScrollPosition(int orient) const;
    bool ScrollPages(int pages) override;
    void ScrollLinesBy(int lines);
    void CalcScrolledPosition(int x, int y, int* xx, int* yy) const;
    void CalcUnscrolledPosition(int x, int y, int* xx, int* yy) const;
    wxPoint CalcUnscrolledPosition(const wxPoint& pt) const;
    // Moves the DC's origin by the view start, so content coordinates draw where they show.
    void DoPrepareDC(wxDC& dc);
    void PrepareDC(wxDC& dc) override { DoPrepareDC(dc); }
    // Recomputes both bars from the available size, the virtual size and the rate; clamps the view start.
    void AdjustScrollbars();

protected:
    // The size the scroll target shows of the content; the grid takes its headers out of it.
    virtual wxSize availableForTarget(const wxSize& clientSize) const { return clientSize; }
    // The view start changed by (dx, dy) pixels; the default scrolls the target's contents.
    virtual void viewStartChanged(int dx, int dy);
    // Window scroll events (from the bars or sent by others) on the window.
    virtual void onScrollWin(wxScrollWinEvent& event);
    void handleScrollWin(wxScrollWinEvent& event);
    void onPanelSize(wxSizeEvent& event) override;
    void DoSetToolTip(wxToolTip* tip) override;
    // The panel's best size; with a sizer, a scrolling direction asks only for its minimum plus a bar.
    wxSize DoGetBestSize() const override;

private:
    void onTargetWheel(wxMouseEvent& event);
    void bindTarget(wxWindow* target);

    wxWeakRef<wxWindow> m_target; // becomes null when the target window is destroyed
    int m_xRate = 0;
    int m_yRate = 0;
    int m_xPos = 0;
    int m_yPos = 0;
    int m_virtualWidth = 0;
    int m_virtualHeight = 0;
    int m_adjustDepth = 0;
    int m_wheelRemainder = 0;
};

} // namespace quor::gui::wx
