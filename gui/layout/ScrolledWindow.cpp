#include "gui/layout/ScrolledWindow.h"

#include "gui/wx/App.h"
#include "gui/wx/WindowScrollBar.h"
#include "units/colour/ScrollBarColours.h"
#include "units/colour/SmartColour.h"

#include <wx/dcclient.h>
#include <wx/debug.h>
#include <wx/scrolbar.h>
#include <wx/settings.h>
#include <wx/tooltip.h>

#include <algorithm>
#include <climits>

namespace quor::gui::wx {

namespace {

constexpr long kBorderMask = 0x1E000000L; // simple, raised, sunken, theme (not static)
constexpr long kNativeStyleMask = 0x201FFFFFL;

int clampToInt(long long value)
{
    return int(std::clamp<long long>(value, 0, ScrolledWindow::kMaxVirtualSize));
}

} // namespace

// ---- ScrolledWindowPanel --------------------------------------------------------------------------------------

ScrolledWindowPanel::~ScrolledWindowPanel()
{
    for (WindowScrollBar* bar : {m_horizontalBar, m_verticalBar})
        if (bar && bar->HasCapture())
            bar->ReleaseMouse();
}

bool ScrolledWindowPanel::createPanel(wxWindow* parent, long style, const String& name)
{
    m_alwaysShowVertical = (style & wxALWAYS_SHOW_SB) != 0;
    m_bordered = (style & kBorderMask) != 0;
    const long nativeStyle = (style & kNativeStyleMask) | wxCLIP_CHILDREN;
    if (!wxPanel::Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, nativeStyle, name))
        return false;
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) { onPanelSize(event); });
    Bind(wxEVT_PAINT, [this](wxPaintEvent& event) { onPanelPaint(event); });
    for (const wxEventTypeTag<wxScrollEvent>& type :
         {wxEVT_SCROLL_TOP, wxEVT_SCROLL_BOTTOM, wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN, wxEVT_SCROLL_PAGEUP,
          wxEVT_SCROLL_PAGEDOWN, wxEVT_SCROLL_THUMBTRACK, wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_CHANGED})
        Bind(type, &ScrolledWindowPanel::onBarScroll, this);
    if (m_ownScrollBars) {
        if ((style & (wxVSCROLL | wxALWAYS_SHOW_SB)) && m_verticalAllowed)
            m_verticalBar = new WindowScrollBar(this, wxVERTICAL);
        if ((style & wxHSCROLL) && m_horizontalAllowed)
            m_horizontalBar = new WindowScrollBar(this, wxHORIZONTAL);
        if (m_verticalBar || m_horizontalBar)
            layoutScrollBars();
    }
    return true;
}

void ScrolledWindowPanel::setOwnScrollBars(bool enable)
{
    m_ownScrollBars = enable;
    if (enable)
        return;
    const bool hadBar = m_verticalBar || m_horizontalBar;
    destroyBar(m_verticalBar);
    destroyBar(m_horizontalBar);
    if (m_cornerPanel) {
        m_cornerPanel->Destroy();
        m_cornerPanel = nullptr;
    }
    if (hadBar)
        relayoutAfterBarChange();
}

void ScrolledWindowPanel::setScrollBarAllowed(int orient, bool allowed)
{
    (orient == wxVERTICAL ? m_verticalAllowed : m_horizontalAllowed) = allowed;
}

WindowScrollBar* ScrolledWindowPanel::scrollBar(int orient) const
{
    return orient == wxVERTICAL ? m_verticalBar : m_horizontalBar;
}

ScrolledWindowPanel::Insets ScrolledWindowPanel::borderInsets() const
{
    return m_bordered ? Insets{1, 1, 1, 1} : Insets{};
}

void ScrolledWindowPanel::destroyBar(WindowScrollBar*& bar)
{
    if (!bar)
        return;
    if (bar->HasCapture())
        bar->ReleaseMouse();
    bar->Destroy();
    bar = nullptr;
}

void ScrolledWindowPanel::layoutScrollBars()
{
    const wxSize full = GetSize();
    const int hb = m_horizontalBar ? m_horizontalBar->GetSize().y : 0;
    const int vb = m_verticalBar ? m_verticalBar->GetSize().x : 0;
    // A bar shorter than its own arrows cannot be drawn by the toolkit: it is hidden until there is room.
    if (m_verticalBar) {
        const int length = std::max(full.y - hb, 0);
        m_verticalBar->SetSize(full.x - vb, 0, vb, length, wxSIZE_NO_ADJUSTMENTS);
        m_verticalBar->Show(length >= m_verticalBar->GetBestSize().y);
        m_verticalBar->Raise();
    }
    if (m_horizontalBar) {
        const int length = std::max(full.x - vb, 0);
        m_horizontalBar->SetSize(0, full.y - hb, length, hb, wxSIZE_NO_ADJUSTMENTS);
        m_horizontalBar->Show(length >= m_horizontalBar->GetBestSize().x);
        m_horizontalBar->Raise();
    }
    if (m_verticalBar && m_horizontalBar) {
        if (!m_cornerPanel) {
            m_cornerPanel =
                new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE, "panel");
            m_cornerPanel->SetBackgroundColour(ScrollBarColours::defaultInstance().background);
        }
        m_cornerPanel->SetSize(m_verticalBar->GetPosition().x, m_horizontalBar->GetPosition().y,
                               m_verticalBar->GetSize().x, m_horizontalBar->GetSize().y, wxSIZE_NO_ADJUSTMENTS);
        m_cornerPanel->Raise();
    } else if (m_cornerPanel) {
        m_cornerPanel->Destroy();
        m_cornerPanel = nullptr;
    }
    refreshScrollBars();
}

void ScrolledWindowPanel::refreshScrollBars()
{
    for (WindowScrollBar* bar : {m_horizontalBar, m_verticalBar})
        if (bar)
            bar->Refresh(true);
}

void ScrolledWindowPanel::drawFrame(wxDC& dc)
{
    wxColour colour =
        HasTransparentBackground() && GetParent() ? GetParent()->GetBackgroundColour() : GetBackgroundColour();
    if (!colour.IsOk())
        colour = builtinColour(wxSYS_COLOUR_BTNFACE);
    dc.SetBackground(wxBrush(colour));
    dc.Clear();
    int cw = 0;
    int ch = 0;
    DoGetClientSize(&cw, &ch);
    if (m_bordered) {
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        const wxColour line = App::isDarkTheme() ? wxColour(62, 62, 66) : builtinColour(wxSYS_COLOUR_BTNSHADOW);
        dc.SetPen(wxPen(line, 1));
        dc.DrawRectangle(0, 0, cw + 2, ch + 2);
    }
    if (m_verticalBar && m_horizontalBar) {
        const wxSize full = GetSize();
        const wxPoint origin = GetClientAreaOrigin();
        const int x = origin.x + cw;
        const int y = origin.y + ch;
        dc.SetBrush(wxBrush(ScrollBarColours::defaultInstance().background));
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.DrawRectangle(x, y, full.x - x + (m_bordered ? 0 : 1), full.y - y + (m_bordered ? 0 : 1));
    }
}

void ScrolledWindowPanel::onPanelPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    // The paint DC of a window starts at its client origin: draw the frame in window coordinates.
    dc.SetDeviceOrigin(-GetClientAreaOrigin().x, -GetClientAreaOrigin().y);
    drawFrame(dc);
}

void ScrolledWindowPanel::onPanelSize(wxSizeEvent& event)
{
    event.Skip();
    if (m_verticalBar || m_horizontalBar)
        layoutScrollBars();
}

void ScrolledWindowPanel::onBarScroll(wxScrollEvent& event)
{
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_SCROLL_CHANGED) {
        event.Skip();
        return;
    }
    wxEventType windowType = wxEVT_NULL;
    if (type == wxEVT_SCROLL_TOP)
        windowType = wxEVT_SCROLLWIN_TOP;
    else if (type == wxEVT_SCROLL_BOTTOM)
        windowType = wxEVT_SCROLLWIN_BOTTOM;
    else if (type == wxEVT_SCROLL_LINEUP)
        windowType = wxEVT_SCROLLWIN_LINEUP;
    else if (type == wxEVT_SCROLL_LINEDOWN)
        windowType = wxEVT_SCROLLWIN_LINEDOWN;
    else if (type == wxEVT_SCROLL_PAGEUP)
        windowType = wxEVT_SCROLLWIN_PAGEUP;
    else if (type == wxEVT_SCROLL_PAGEDOWN)
        windowType = wxEVT_SCROLLWIN_PAGEDOWN;
    else if (type == wxEVT_SCROLL_THUMBTRACK)
        windowType = wxEVT_SCROLLWIN_THUMBTRACK;
    else
        windowType = wxEVT_SCROLLWIN_THUMBRELEASE;
    wxScrollWinEvent windowEvent(windowType, event.GetPosition(), event.GetOrientation());
    windowEvent.SetEventObject(this);
    ProcessWindowEvent(windowEvent);
}

void ScrolledWindowPanel::relayoutAfterBarChange()
{
    Refresh(true);
    wxSizeEvent sizeEvent(GetSize(), GetId());
    sizeEvent.SetEventObject(this);
    GetEventHandler()->ProcessEvent(sizeEvent);
}

wxPoint ScrolledWindowPanel::GetClientAreaOrigin() const
{
    const wxPoint origin = wxPanel::GetClientAreaOrigin();
    return m_bordered ? origin + wxPoint(1, 1) : origin;
}

wxSize ScrolledWindowPanel::GetWindowBorderSize() const
{
    return m_bordered ? wxSize(2, 2) : wxSize(0, 0);
}

void ScrolledWindowPanel::DoGetClientSize(int* width, int* height) const
{
    int w = 0;
    int h = 0;
    wxPanel::DoGetClientSize(&w, &h);
    if (m_verticalBar)
        w -= m_verticalBar->GetSize().x;
    if (m_horizontalBar)
        h -= m_horizontalBar->GetSize().y;
    if (m_bordered) {
        w -= 2;
        h -= 2;
    }
    if (width)
        *width = std::max(w, 0);
    if (height)
        *height = std::max(h, 0);
}

void ScrolledWindowPanel::DoSetClientSize(int width, int height)
{
    const wxSize full = GetSize();
    const int b = m_bordered ? 1 : 0;
    const int extraW = m_verticalBar ? full.x - m_verticalBar->GetPosition().x : 0;
    const int extraH = m_horizontalBar ? full.y - m_horizontalBar->GetPosition().y : 0;
    // The native panel has neither border nor bars, so its window size is the client size asked of it. (The
    // toolkit's own client sizing would subtract this class's client insets a second time.)
    SetSize(width + extraW + 2 * b, height + extraH + 2 * b);
}

wxHitTest ScrolledWindowPanel::DoHitTest(wxCoord x, wxCoord y) const
{
    const wxHitTest hit = wxPanel::DoHitTest(x, y);
    if (hit != wxHT_WINDOW_INSIDE)
        return hit;
    const bool vertical = m_verticalBar && x >= m_verticalBar->GetPosition().x;
    if (m_horizontalBar && y >= m_horizontalBar->GetPosition().y)
        return vertical ? wxHT_WINDOW_CORNER : wxHT_WINDOW_HORZ_SCROLLBAR;
    return vertical ? wxHT_WINDOW_VERT_SCROLLBAR : hit;
}

void ScrolledWindowPanel::SetScrollbar(int orient, int position, int thumbSize, int range, bool refresh)
{
    wxASSERT_MSG(thumbSize <= range, "page size can't be greater than range");
    const bool vertical = orient == wxVERTICAL;
    WindowScrollBar*& bar = barSlot(vertical ? wxVERTICAL : wxHORIZONTAL);
    const bool needed = range != 0 && thumbSize < range;
    bool layoutChanged = false;
    if (needed) {
        if (m_ownScrollBars && (vertical ? m_verticalAllowed : m_horizontalAllowed)) {
            if (bar && m_alwaysShowVertical && vertical)
                bar->Enable(true);
            if (!bar) {
                bar = new WindowScrollBar(this, vertical ? wxVERTICAL : wxHORIZONTAL);
                layoutScrollBars();
                layoutChanged = true;
            }
            bar->SetScrollbar(position, thumbSize, range, thumbSize, refresh);
        }
    } else if (bar) {
        if (vertical && m_alwaysShowVertical) {
            bar->SetScrollbar(position, thumbSize, range, thumbSize, refresh);
            bar->Enable(false);
        } else {
            destroyBar(bar);
            if (m_verticalBar || m_horizontalBar)
                layoutScrollBars();
            layoutChanged = true;
        }
    }
    if (m_cornerPanel && !(m_verticalBar && m_horizontalBar)) {
        m_cornerPanel->Destroy();
        m_cornerPanel = nullptr;
    }
    if (layoutChanged)
        relayoutAfterBarChange();
}

void ScrolledWindowPanel::SetScrollPos(int orient, int pos, bool)
{
    if (WindowScrollBar* bar = scrollBar(orient == wxVERTICAL ? wxVERTICAL : wxHORIZONTAL))
        bar->SetThumbPosition(pos);
}

int ScrolledWindowPanel::GetScrollPos(int orient) const
{
    const WindowScrollBar* bar = scrollBar(orient == wxVERTICAL ? wxVERTICAL : wxHORIZONTAL);
    return bar ? bar->GetThumbPosition() : 0;
}

int ScrolledWindowPanel::GetScrollThumb(int orient) const
{
    const WindowScrollBar* bar = scrollBar(orient == wxVERTICAL ? wxVERTICAL : wxHORIZONTAL);
    return bar ? bar->GetThumbSize() : 0;
}

int ScrolledWindowPanel::GetScrollRange(int orient) const
{
    const WindowScrollBar* bar = scrollBar(orient == wxVERTICAL ? wxVERTICAL : wxHORIZONTAL);
    return bar ? bar->GetRange() : 0;
}

void ScrolledWindowPanel::ScrollWindow(int dx, int dy, const wxRect*)
{
    if (dx == 0 && dy == 0)
        return;
    const wxRect client(GetClientAreaOrigin(), GetClientSize());
    for (WindowScrollBar* bar : {m_horizontalBar, m_verticalBar})
        if (bar && !bar->isFrozen())
            bar->setFrozen(true);
    wxPanel::ScrollWindow(dx, dy, &client);
    for (WindowScrollBar* bar : {m_horizontalBar, m_verticalBar}) {
        if (!bar)
            continue;
        bar->setFrozen(false);
        bar->Refresh(true);
    }
    layoutScrollBars();
    Refresh(true);
    Update();
}

// ---- ScrolledWindow -------------------------------------------------------------------------------------------

ScrolledWindow::ScrolledWindow(wxWindow* parent, wxWindowID, const wxPoint&, const wxSize&, long style,
                               const String& name)
{
    create(parent, style, name);
}

ScrolledWindow::~ScrolledWindow()
{
    if (wxWindow* target = m_target.get(); target && target != this)
        target->Unbind(wxEVT_MOUSEWHEEL, &ScrolledWindow::onTargetWheel, this);
}

bool ScrolledWindow::create(wxWindow* parent, long style, const String& name)
{
    style = App::adjustStyleForTheme(style);
    if (!(style & (wxHSCROLL | wxVSCROLL)))
        style |= wxHSCROLL | wxVSCROLL;
    if (!createPanel(parent, style, name))
        return false;
    for (const wxEventTypeTag<wxScrollWinEvent>& type :
         {wxEVT_SCROLLWIN_TOP, wxEVT_SCROLLWIN_BOTTOM, wxEVT_SCROLLWIN_LINEUP, wxEVT_SCROLLWIN_LINEDOWN,
          wxEVT_SCROLLWIN_PAGEUP, wxEVT_SCROLLWIN_PAGEDOWN, wxEVT_SCROLLWIN_THUMBTRACK, wxEVT_SCROLLWIN_THUMBRELEASE})
        Bind(type, [this](wxScrollWinEvent& event) { onScrollWin(event); });
    // The window's own wheel handler stays bound for its whole life and acts while the window is its own target:
    // unbinding it from the window when another target is set would leave a hole in the window's handler table,
    // and the toolkit trips over such holes when the window's events nest (a size event sending another).
    Bind(wxEVT_MOUSEWHEEL, [this](wxMouseEvent& event) {
        if (m_target.get() == this)
            onTargetWheel(event);
        else
            event.Skip();
    });
    m_target = this;
    return true;
}

void ScrolledWindow::bindTarget(wxWindow* target)
{
    if (target && target != this)
        target->Bind(wxEVT_MOUSEWHEEL, &ScrolledWindow::onTargetWheel, this);
}

void ScrolledWindow::SetTargetWindow(wxWindow* target)
{
    if (!target)
        target = this;
    if (target == m_target.get())
        return;
    if (wxWindow* old = m_target.get(); old && old != this)
        old->Unbind(wxEVT_MOUSEWHEEL, &ScrolledWindow::onTargetWheel, this);
    m_target = target;
    bindTarget(target);
}

void ScrolledWindow::SetScrollRate(int xStep, int yStep)
{
    m_xRate = std::max(xStep, 0);
    m_yRate = std::max(yStep, 0);
    AdjustScrollbars();
}

void ScrolledWindow::GetScrollPixelsPerUnit(int* x, int* y) const
{
    if (x)
        *x = m_xRate;
    if (y)
        *y = m_yRate;
}

void ScrolledWindow::SetScrollbars(int pixelsPerUnitX, int pixelsPerUnitY, int unitsX, int unitsY, int xPos, int yPos,
                                   bool)
{
    m_xRate = std::max(pixelsPerUnitX, 0);
    m_yRate = std::max(pixelsPerUnitY, 0);
    setVirtualSize((long long)m_xRate * std::max(unitsX, 0), (long long)m_yRate * std::max(unitsY, 0));
    Scroll(xPos, yPos);
}

void ScrolledWindow::setVirtualSize(long long width, long long height)
{
    m_virtualWidth = clampToInt(width);
    m_virtualHeight = clampToInt(height);
    AdjustScrollbars();
}

int ScrolledWindow::maxScrollPosition(int orient) const
{
    const bool vertical = orient == wxVERTICAL;
    const int rate = vertical ? m_yRate : m_xRate;
    if (rate <= 0)
        return 0;
    const long long virt = vertical ? m_virtualHeight : m_virtualWidth;
    const wxSize avail = availableForTarget(GetClientSize());
    const long long length = std::max(vertical ? avail.y : avail.x, 0);
    if (virt <= length)
        return 0;
    const long long range = (virt + rate - 1) / rate;
    const long long thumb = std::min(length / rate, range);
    return int(std::max<long long>(range - thumb, 0));
}

void ScrolledWindow::AdjustScrollbars()
{
    if (m_adjustDepth > 2)
        return;
    ++m_adjustDepth;
    for (int pass = 0; pass < 3; ++pass) {
        const wxSize before = GetClientSize();
        const wxSize avail = availableForTarget(before);
        for (int orient : {wxHORIZONTAL, wxVERTICAL}) {
            const bool vertical = orient == wxVERTICAL;
            const int rate = vertical ? m_yRate : m_xRate;
            int range = 0;
            int thumb = 0;
            const long long virt = vertical ? m_virtualHeight : m_virtualWidth;
            const long long length = std::max(vertical ? avail.y : avail.x, 0);
            // Content that fits the view needs no scrolling, whether or not its length is a multiple of the rate.
            if (rate > 0 && virt > length) {
                range = int((virt + rate - 1) / rate);
                thumb = int(std::min<long long>(length / rate, range));
            }
            int& pos = vertical ? m_yPos : m_xPos;
            const int clamped = std::clamp(pos, 0, std::max(range - thumb, 0));
            if (clamped != pos) {
                const int delta = (pos - clamped) * rate;
                pos = clamped;
                viewStartChanged(vertical ? 0 : delta, vertical ? delta : 0);
            }
            SetScrollbar(orient, pos, thumb, range, true);
        }
        if (GetClientSize() == before)
            break;
    }
    --m_adjustDepth;
}

void ScrolledWindow::Scroll(int x, int y)
{
    const int newX = x < 0 ? m_xPos : std::min(x, maxScrollPosition(wxHORIZONTAL));
    const int newY = y < 0 ? m_yPos : std::min(y, maxScrollPosition(wxVERTICAL));
    if (newX == m_xPos && newY == m_yPos)
        return;
    const int dx = (m_xPos - newX) * m_xRate;
    const int dy = (m_yPos - newY) * m_yRate;
    m_xPos = newX;
    m_yPos = newY;
    SetScrollPos(wxHORIZONTAL, m_xPos);
    SetScrollPos(wxVERTICAL, m_yPos);
    viewStartChanged(dx, dy);
}

void ScrolledWindow::GetViewStart(int* x, int* y) const
{
    if (x)
        *x = m_xPos;
    if (y)
        *y = m_yPos;
}

bool ScrolledWindow::ScrollPages(int pages)
{
    const int rate = std::max(m_yRate, 1);
    const wxSize avail = availableForTarget(GetClientSize());
    const int page = std::max(avail.y / rate, 1);
    const int before = m_yPos;
    Scroll(-1, std::max(0, m_yPos + pages * page));
    return m_yPos != before;
}

void ScrolledWindow::ScrollLinesBy(int lines)
{
    Scroll(-1, std::max(0, m_yPos + lines));
}

void ScrolledWindow::CalcScrolledPosition(int x, int y, int* xx, int* yy) const
{
    if (xx)
        *xx = x - m_xPos * m_xRate;
    if (yy)
        *yy = y - m_yPos * m_yRate;
}

void ScrolledWindow::CalcUnscrolledPosition(int x, int y, int* xx, int* yy) const
{
    if (xx)
        *xx = x + m_xPos * m_xRate;
    if (yy)
        *yy = y + m_yPos * m_yRate;
}

wxPoint ScrolledWindow::CalcUnscrolledPosition(const wxPoint& pt) const
{
    wxPoint out;
    CalcUnscrolledPosition(pt.x, pt.y, &out.x, &out.y);
    return out;
}

void ScrolledWindow::DoPrepareDC(wxDC& dc)
{
    const wxPoint origin = dc.GetDeviceOrigin();
    dc.SetDeviceOrigin(origin.x - m_xPos * m_xRate, origin.y - m_yPos * m_yRate);
}

void ScrolledWindow::viewStartChanged(int dx, int dy)
{
    wxWindow* target = m_target.get();
    if (target == this)
        ScrollWindow(dx, dy);
    else if (target)
        target->ScrollWindow(dx, dy);
}

void ScrolledWindow::onScrollWin(wxScrollWinEvent& event)
{
    handleScrollWin(event);
}

void ScrolledWindow::handleScrollWin(wxScrollWinEvent& event)
{
    const bool vertical = event.GetOrientation() == wxVERTICAL;
    const int current = vertical ? m_yPos : m_xPos;
    const int rate = std::max(vertical ? m_yRate : m_xRate, 1);
    const wxSize avail = availableForTarget(GetClientSize());
    const int page = std::max((vertical ? avail.y : avail.x) / rate, 1);
    const wxEventType type = event.GetEventType();
    int target = current;
    if (type == wxEVT_SCROLLWIN_TOP)
        target = 0;
    else if (type == wxEVT_SCROLLWIN_BOTTOM)
        target = maxScrollPosition(vertical ? wxVERTICAL : wxHORIZONTAL);
    else if (type == wxEVT_SCROLLWIN_LINEUP)
        target = current - 1;
    else if (type == wxEVT_SCROLLWIN_LINEDOWN)
        target = current + 1;
    else if (type == wxEVT_SCROLLWIN_PAGEUP)
        target = current - page;
    else if (type == wxEVT_SCROLLWIN_PAGEDOWN)
        target = current + page;
    else
        target = event.GetPosition();
    target = std::max(target, 0);
    if (vertical)
        Scroll(-1, target);
    else
        Scroll(target, -1);
}

void ScrolledWindow::onPanelSize(wxSizeEvent& event)
{
    ScrolledWindowPanel::onPanelSize(event);
    AdjustScrollbars();
}

void ScrolledWindow::onTargetWheel(wxMouseEvent& event)
{
    const int delta = event.GetWheelDelta();
    if (delta == 0)
        return;
    int lines = event.GetLinesPerAction();
    if (lines <= 0)
        lines = 3;
    m_wheelRemainder += event.GetWheelRotation();
    const int notches = m_wheelRemainder / delta;
    m_wheelRemainder -= notches * delta;
    if (notches == 0)
        return;
    if (event.GetWheelAxis() == wxMOUSE_WHEEL_HORIZONTAL)
        Scroll(std::max(0, m_xPos + notches * lines), -1);
    else
        Scroll(-1, std::max(0, m_yPos - notches * lines));
}

wxSize ScrolledWindow::DoGetBestSize() const
{
    wxSize best = ScrolledWindowPanel::DoGetBestSize();
    if (GetAutoLayout()) {
        const wxSize minimum = GetMinSize();
        if (m_xRate > 0)
            best.x = minimum.x + wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this);
        if (m_yRate > 0)
            best.y = minimum.y + wxSystemSettings::GetMetric(wxSYS_HSCROLL_Y, this);
    }
    return best;
}

void ScrolledWindow::DoSetToolTip(wxToolTip* tip)
{
    const wxString text = tip ? tip->GetTip() : wxString();
    ScrolledWindowPanel::DoSetToolTip(tip);
    if (wxWindow* target = m_target.get(); target && target != this)
        target->SetToolTip(text);
}

} // namespace quor::gui::wx
