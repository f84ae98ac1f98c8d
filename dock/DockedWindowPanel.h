// The window of a docked window: it holds the caption, the active view and the tab strip in its sizers, paints the
// frame of placed layouts, lets the user resize a placed window by its border, forwards context menus to the view
// and owns the resize handles of a borderless placed window.
#pragma once

#include "core/objects/GuardedPtr.h"
#include "dock/DockResizeHandle.h"
#include "dock/DragInterfaces.h"
#include "gui/wx/Panel.h"

#include <functional>

class DockedWindow;
class wxContextMenuEvent;
class wxDC;
class wxMouseEvent;

class DockedWindowPanel : public quor::gui::wx::Panel, public IDragResizable {
public:
    // Width of the frame a placed layout draws around a bordered window: five one-pixel rings.
    static constexpr int kPlacedFrame = 5;

    DockedWindowPanel(wxWindow* parent, DockedWindow* owner);
    ~DockedWindowPanel() override;

    DockedWindow* owner() const { return m_owner; }
    // Forgets the docked window: its destruction is under way.
    void detachOwner();
    void setOnDestroyed(std::function<void()> callback) { m_onDestroyed = std::move(callback); }
    // Whether the panel stands in a placed layout, which draws a wider frame.
    void setPlaced(bool placed);
    bool isPlaced() const { return m_placed; }
    void setActive(bool active);
    bool isActive() const { return m_active; }
    void setShowBorder(bool show);
    bool showsBorder() const { return m_showBorder; }
    // The border of the panel's framed column: 4 in a placed layout with the border shown, else 0.
    void applyFrameStyle();
    // Shows the resize handles where a borderless placed window wants them, or destroys them.
    void showResizeHandles();
    void destroyResizeHandles();
    ResizeHandleWin* resizeHandles() const { return m_handles.get(); }
    DragResizeTracker& tracker() { return m_tracker; }

    // Paints the frame and background into any DC of the client size.
    void paint(wxDC& dc, unsigned scalePercent);
    // paint at the panel's scale.
    void paintFrame(wxDC& dc);

    // IDragResizable: the owner's.
    void resizeTo(int edges, const wxRect& screenRect) override;
    wxRect resizeRect() override;
    void endResize() override;
    bool beginMove(int button, const wxPoint& screenPoint) override;

private:
    void onMouse(wxMouseEvent& event);
    void onContextMenu(wxContextMenuEvent& event);
    void placeHandles();

    DockedWindow* m_owner;
    std::function<void()> m_onDestroyed;
    DragResizeTracker m_tracker;
    bool m_forwardingMenu = false;
    bool m_placed = false;
    bool m_active = false;
    bool m_showBorder = true;
    quor::GuardedPtr<ResizeHandleWin> m_handles;
};
