#include "dock/DockedWindowPanel.h"

#include "dock/DockPanel.h"
#include "dock/DockedWindow.h"
#include "gui/wx/DpiScale.h"
#include "gui/wx/HandlerBoundary.h"
#include "units/colour/ColourGroup.h"
#include "units/colour/SmartColour.h"

#include <wx/dc.h>
#include <wx/sizer.h>

using quor::String;
using quor::gui::wx::SmartColour;

namespace {

// Built-in colour numbers of the frame's defaults.
constexpr int kFrameHighlight = 13;
constexpr int kFrameShadow = 16;
constexpr int kFrameFace = 15;
constexpr int kFrameWindow = 5;
// The border of the framed column in a placed layout (the frame is this plus the inner border of 1).
constexpr int kPlacedColumnBorder = 4;

// The theme's Preferences colour of that name where the theme publishes one, else the system colour.
SmartColour panelColour(const wchar_t* name, int systemIndex)
{
    SmartColour colour(systemIndex);
    quor::gui::wx::ColourGroupPreferences& group = quor::gui::wx::ColourGroupPreferences::instance();
    if (quor::gui::wx::IColourSource* member = group.at(group.indexOfName(String(name))))
        colour.setSourceAsDefault(member);
    return colour;
}

// The frame of a docked window: highlight while it has the focus, button shadow otherwise.
const SmartColour& frameColour(bool active)
{
    static const SmartColour s_inactive = panelColour(L"FrameBorderInactive", kFrameShadow);
    static const SmartColour s_active = panelColour(L"FrameBorder", kFrameHighlight);
    return active ? s_active : s_inactive;
}

const SmartColour& outerRingColour()
{
    static const SmartColour s_colour = panelColour(L"ViewBorderOuter", kFrameShadow);
    return s_colour;
}

const SmartColour& innerRingColour()
{
    static const SmartColour s_colour = panelColour(L"ViewBorderInner", kFrameWindow);
    return s_colour;
}

void drawRing(wxDC& dc, wxRect& rect, const wxColour& colour)
{
    dc.SetPen(wxPen(colour, 1));
    dc.DrawRectangle(rect);
    rect.Deflate(1, 1);
}

} // namespace

DockedWindowPanel::DockedWindowPanel(wxWindow* parent, DockedWindow* owner)
    : Panel(parent, wxBORDER_NONE | wxTAB_TRAVERSAL, String(L"quorpanel")), m_owner(owner), m_tracker(this)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    setPaintDelegate([this](wxDC& dc) { paintFrame(dc); });
    const auto mouse = [this](wxMouseEvent& event) { quor::gui::wx::callAtBoundary([&] { onMouse(event); }); };
    Bind(wxEVT_LEFT_DOWN, mouse);
    Bind(wxEVT_LEFT_UP, mouse);
    Bind(wxEVT_MOTION, mouse);
    Bind(wxEVT_LEAVE_WINDOW, mouse);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) {
        if (m_placed)
            m_tracker.onCaptureLost();
    });
    Bind(wxEVT_CONTEXT_MENU,
         [this](wxContextMenuEvent& event) { quor::gui::wx::callAtBoundary([&] { onContextMenu(event); }); });
    Bind(wxEVT_MOVE, [this](wxMoveEvent& event) {
        event.Skip();
        placeHandles();
    });
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        placeHandles();
        Refresh();
    });
}

DockedWindowPanel::~DockedWindowPanel()
{
    destroyResizeHandles();
    if (m_onDestroyed)
        m_onDestroyed();
}

void DockedWindowPanel::detachOwner()
{
    m_owner = nullptr;
    m_onDestroyed = nullptr;
    destroyResizeHandles();
}

void DockedWindowPanel::setPlaced(bool placed)
{
    m_placed = placed;
    m_tracker.setTarget(placed ? this : nullptr);
    applyFrameStyle();
}

void DockedWindowPanel::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    Refresh();
}

void DockedWindowPanel::setShowBorder(bool show)
{
    m_showBorder = show;
    applyFrameStyle();
    Refresh();
}

void DockedWindowPanel::applyFrameStyle()
{
    if (wxSizer* sizer = GetSizer()) {
        if (wxSizerItem* column = sizer->GetItem(size_t(0))) {
            column->SetBorder(m_placed && m_showBorder ? kPlacedColumnBorder : 0);
            sizer->Layout();
        }
    }
}

void DockedWindowPanel::paintFrame(wxDC& dc)
{
    paint(dc, quor::gui::wx::DpiScalePercent(this));
}

void DockedWindowPanel::paint(wxDC& dc, unsigned /*scalePercent*/)
{
    const wxSize size = GetClientSize();
    wxRect rect(wxPoint(0, 0), size);
    if (!m_placed) {
        // The docking layout: a one-pixel frame in the focus colour around the background.
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(effectiveBackgroundColour()));
        dc.DrawRectangle(rect);
        if (!m_showBorder)
            return;
        dc.SetPen(wxPen(frameColour(m_active).toWxColour(), 1));
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawRectangle(rect);
        return;
    }
    wxColour fill = SmartColour(kFrameShadow).toWxColour();
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    if (m_showBorder) {
        drawRing(dc, rect, outerRingColour().toWxColour());
        for (int n = 0; n < 3; ++n)
            drawRing(dc, rect, frameColour(m_active).toWxColour());
        drawRing(dc, rect, innerRingColour().toWxColour());
    } else if (!m_active) {
        fill = frameColour(false).toWxColour();
        if (DockPanel* dockPanel = m_owner ? m_owner->dockPanel() : nullptr) {
            if (MainDockPanel* main = dockPanel->mainDockPanel())
                fill = main->GetBackgroundColour();
        }
    }
    dc.SetPen(wxPen(fill, 1));
    dc.SetBrush(wxBrush(fill));
    dc.DrawRectangle(rect);
    if (!m_showBorder && GetParent()) {
        // A borderless window is cut by one pixel on every side: the ring shows the parent's colour.
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.SetPen(wxPen(GetParent()->GetBackgroundColour(), 1));
        dc.DrawRectangle(wxPoint(0, 0), size);
    }
}

void DockedWindowPanel::destroyResizeHandles()
{
    if (ResizeHandleWin* handles = m_handles.get()) {
        m_handles = nullptr;
        handles->setTarget(nullptr);
        handles->Destroy();
    }
}

void DockedWindowPanel::showResizeHandles()
{
    for (wxWindow* window = this; window; window = window->GetParent()) {
        if (!window->IsShown()) {
            destroyResizeHandles();
            return;
        }
        if (window->IsTopLevel())
            break;
    }
    DockPanel* dockPanel = m_owner ? m_owner->dockPanel() : nullptr;
    if ((dockPanel && !dockPanel->allowResize()) || !m_placed) {
        destroyResizeHandles();
        return;
    }
    if (m_handles)
        return;
    wxWindow* parent = this;
    if (m_owner) {
        if (const DockedWindowInfoRef& active = m_owner->windows().active()) {
            if (wxWindow* view = active->targetWindow())
                parent = view;
        }
    }
    auto* handles = new ResizeHandleWin(parent, ResizeHandleWin::kWideMargin | ResizeHandleWin::kMoveHandle);
    m_handles = handles;
    handles->setTarget(this);
    handles->ShowWithoutActivating();
    if (m_owner) {
        quor::GuardedPtr<DockComponent> owner(m_owner);
        handles->deleteRequested.connect([owner] {
            if (DockComponent* component = owner.get()) {
                if (DockedWindow* docked = component->asDockedWindow())
                    docked->closeActive();
            }
        });
    }
}

void DockedWindowPanel::placeHandles()
{
    if (ResizeHandleWin* handles = m_handles.get())
        handles->reposition();
}

void DockedWindowPanel::resizeTo(int edges, const wxRect& screenRect)
{
    if (m_owner)
        m_owner->resizeTo(edges, screenRect);
}

wxRect DockedWindowPanel::resizeRect()
{
    return m_owner ? m_owner->resizeRect() : wxRect();
}

void DockedWindowPanel::endResize()
{
    if (m_owner)
        m_owner->endResize();
}

bool DockedWindowPanel::beginMove(int button, const wxPoint& screenPoint)
{
    return m_owner && m_owner->beginMove(button, screenPoint);
}

void DockedWindowPanel::onMouse(wxMouseEvent& event)
{
    event.Skip();
    if (!m_placed || !m_owner)
        return;
    if (event.LeftDown() && event.ControlDown()) {
        m_owner->setSelected(true);
        if (MainDockPanel* main = m_owner->mainDockPanel())
            main->onSelectionChanged();
        return;
    }
    DockPanel* dockPanel = m_owner->dockPanel();
    if (!dockPanel || dockPanel->allowResize())
        m_tracker.onMouse(event);
}

void DockedWindowPanel::onContextMenu(wxContextMenuEvent& event)
{
    if (m_forwardingMenu || !m_owner) {
        event.Skip();
        return;
    }
    const DockedWindowInfoRef active = m_owner->windows().active();
    if (!active) {
        event.Skip();
        return;
    }
    m_forwardingMenu = true;
    const quor::GuardedPtr<DockedWindowPanel> self(this);
    active->deliverEvent(event);
    if (self)
        m_forwardingMenu = false;
}
