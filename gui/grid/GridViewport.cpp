#include "gui/grid/GridViewport.h"

#include "core/objects/GuardedPtr.h"
#include "core/objects/MessageDelegate.h"
#include "core/objects/MessageDelegateServer.h"
#include "gui/grid/AbstractGrid.h"
#include "gui/wx/HandlerBoundary.h"
#include "gui/wx/TextInputKey.h"

#include <wx/event.h>

namespace quor::gui::wx {

GridViewport::GridViewport(AbstractGrid* grid, long style)
    : Panel(grid, style | wxWANTS_CHARS, String(L"panel")), m_grid(grid)
{
    m_directKeys.insert({WXK_ESCAPE, 0});
    SetMinSize(wxSize(128, 16));
    // The grid paints the whole area: no background erase, once construction is over.
    quor::GuardedPtr<GridViewport> self(this);
    MessageDelegateServer::instance().post(new MessageDelegate0([self] {
        if (GridViewport* viewport = self.get())
            viewport->SetBackgroundStyle(wxBG_STYLE_PAINT);
    }));
    for (const wxEventTypeTag<wxMouseEvent>& type :
         {wxEVT_LEFT_DOWN,     wxEVT_LEFT_UP,      wxEVT_LEFT_DCLICK,  wxEVT_MIDDLE_DOWN,  wxEVT_MIDDLE_UP,
          wxEVT_MIDDLE_DCLICK, wxEVT_RIGHT_DOWN,   wxEVT_RIGHT_UP,     wxEVT_RIGHT_DCLICK, wxEVT_AUX1_DOWN,
          wxEVT_AUX1_UP,       wxEVT_AUX1_DCLICK,  wxEVT_AUX2_DOWN,    wxEVT_AUX2_UP,      wxEVT_AUX2_DCLICK,
          wxEVT_MOTION,        wxEVT_ENTER_WINDOW, wxEVT_LEAVE_WINDOW, wxEVT_MOUSEWHEEL,   wxEVT_MAGNIFY})
        Bind(type, &GridViewport::onMouse, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { onCaptureLost(); });
    Bind(wxEVT_CHAR_HOOK, &GridViewport::onCharHook, this);
    Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) {
        if (!m_grid) {
            event.Skip();
            return;
        }
        if (!callAtBoundary([&] { m_grid->onKeyDown(event); }))
            event.Skip(false);
    });
    Bind(wxEVT_KEY_UP, [this](wxKeyEvent& event) {
        if (!m_grid) {
            event.Skip();
            return;
        }
        if (!callAtBoundary([&] { m_grid->onKeyUp(event); }))
            event.Skip(false);
    });
}

GridViewport::~GridViewport()
{
    if (HasCapture())
        ReleaseMouse();
}

void GridViewport::onPaint(wxPaintEvent&)
{
    if (!m_grid || !callAtBoundary([&] { m_grid->paintViewport(); })) {
        // Nothing valid could be drawn: validate the area so the toolkit does not ask again at once.
        wxPaintDC dc(this);
    }
}

void GridViewport::onMouse(wxMouseEvent& event)
{
    // A wheel event goes on to the scroll logic bound on this window after the grid saw it.
    quor::GuardedPtr<GridViewport> self(this);
    if (m_grid)
        callAtBoundary([&] { m_grid->onViewportMouse(event); });
    if (self)
        event.Skip();
}

void GridViewport::onCaptureLost()
{
    if (m_grid)
        callAtBoundary([&] { m_grid->onCaptureLost(); });
}

bool GridViewport::isEditingKey(const wxKeyEvent& event) const
{
    if (event.GetEventType() != wxEVT_KEY_DOWN && event.GetEventType() != wxEVT_CHAR_HOOK)
        return false;
    if (isTextInputKey(event))
        return true;
    int modifiers = 0;
    if (event.AltDown())
        modifiers |= kAlt;
    if (event.ControlDown())
        modifiers |= kCtrl;
    if (event.ShiftDown())
        modifiers |= kShift;
    return m_directKeys.count(KeyCombination{event.GetKeyCode(), modifiers}) != 0;
}

void GridViewport::onCharHook(wxKeyEvent& event)
{
    event.Skip();
    if (!m_grid)
        return;
    callAtBoundary([&] { m_grid->onCharHook(event); });
    // A routed editing key goes on to this window's key-down handling but never to the dialog around it.
    if (m_routeEditingKeys && event.GetSkipped() && isEditingKey(event)) {
        event.Skip(false);
        event.DoAllowNextEvent();
    }
}

} // namespace quor::gui::wx
