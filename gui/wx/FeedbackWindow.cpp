#include "gui/wx/FeedbackWindow.h"

#include "gui/wx/DpiScale.h"
#include "gui/wx/HandlerBoundary.h"

#include <wx/brush.h>
#include <wx/dcclient.h>
#include <wx/pen.h>
#include <wx/region.h>

namespace quor::gui::wx {

namespace {

constexpr long kStyle = wxBORDER_NONE | wxFRAME_NO_TASKBAR | wxFRAME_TOOL_WINDOW | wxSTAY_ON_TOP | wxFRAME_SHAPED;

wxWindow* innermostChildAt(wxWindow* window, const wxPoint& point)
{
    // Later children lie above earlier ones.
    const wxWindowList& children = window->GetChildren();
    for (auto node = children.GetLast(); node; node = node->GetPrevious()) {
        wxWindow* child = node->GetData();
        if (child->IsTopLevel() || !child->IsShown() || isFeedbackWindow(child))
            continue;
        if (child->GetScreenRect().Contains(point))
            return innermostChildAt(child, point);
    }
    return window;
}

} // namespace

FeedbackWindow::FeedbackWindow(wxWindow* parent, const wxColour& colour) : m_colour(colour)
{
    // Created hidden: Create() does not show a top-level window.
    Create(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
           parent ? kStyle | wxFRAME_FLOAT_ON_PARENT : kStyle, L"feedback");
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
        wxPaintDC dc(this);
        callAtBoundary([&] { draw(dc); });
    });
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        callAtBoundary([this] { applyLook(); });
    });
}

FeedbackWindow::~FeedbackWindow() = default;

void FeedbackWindow::showAt(const wxRect& screenRect)
{
    SetSize(screenRect);
    applyLook();
    if (!IsShown())
        ShowWithoutActivating();
    Refresh();
}

void FeedbackWindow::draw(wxDC& dc)
{
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(m_colour));
    dc.DrawRectangle(wxPoint(0, 0), GetClientSize());
}

void FeedbackWindow::applyLook()
{
    if (CanSetTransparent()) {
        m_translucent = SetTransparent(kAlpha);
        if (m_translucent)
            return;
    }
    // No compositing: an outline ring, reshaped whenever the size changes.
    const wxSize size = GetSize();
    if (size == m_shapedSize || size.x <= 0 || size.y <= 0)
        return;
    m_shapedSize = size;
    const int width = ScaleForDpi(this, kOutlineWidth);
    wxRegion ring(0, 0, size.x, size.y);
    if (size.x > 2 * width && size.y > 2 * width)
        ring.Subtract(wxRect(width, width, size.x - 2 * width, size.y - 2 * width));
    SetShape(ring);
}

bool isFeedbackWindow(const wxWindow* window)
{
    return dynamic_cast<const FeedbackWindow*>(window) != nullptr;
}

wxWindow* findWindowAtScreenPoint(const wxPoint& point)
{
    for (auto node = wxTopLevelWindows.GetLast(); node; node = node->GetPrevious()) {
        wxWindow* top = node->GetData();
        if (!top->IsShown() || isFeedbackWindow(top) || top->IsBeingDeleted())
            continue;
        if (top->GetScreenRect().Contains(point))
            return innermostChildAt(top, point);
    }
    return nullptr;
}

} // namespace quor::gui::wx
