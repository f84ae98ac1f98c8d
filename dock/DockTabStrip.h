// The row of tabs at the bottom of a docked window that holds several views: one tab per visible view with its
// icon and title. A click activates a view; dragging a tab takes that one view out of the docked window.
#pragma once

#include "core/objects/GuardedObject.h"
#include "core/objects/GuardedPtr.h"
#include "dock/DockComponent.h"
#include "dock/DockedWindowInfo.h"
#include "dock/DragInterfaces.h"

#include <vector>

#include <wx/weakref.h>
#include <wx/window.h>

class DragFrame;
class wxMouseEvent;

namespace quor::gui::wx {
class TabStripColours;
}

class DockTabStrip : public wxWindow, public IDragDockSource, public IDraggable, public quor::GuardedObject {
public:
    // Space below the text band, in pixels (not scaled).
    static constexpr int kBottomPad = 5;

    // list belongs to the owner (a docked window), which outlives the strip; owner may be null.
    DockTabStrip(wxWindow* parent, DockedWindowList& list, DockComponent* owner);
    ~DockTabStrip() override;

    // Forgets the tab being dragged (its view is taken in elsewhere).
    void clearDragged();
    const DockedWindowInfoRef& draggedInfo() const { return m_draggedInfo; }

    // One rectangle per info of the list, in list order, as the last paint laid them out (empty when skipped).
    const std::vector<wxRect>& tabRects() const { return m_tabRects; }
    // The info whose tab holds the point (client coordinates), or none.
    DockedWindowInfoRef hitTest(const wxPoint& point) const;
    // Lays out and paints the tabs into the DC (client size) at the scale percent.
    void paint(wxDC& dc, unsigned scalePercent);
    // The colours in use: following the theme's preferences in placed layouts, system colours otherwise.
    const quor::gui::wx::TabStripColours& colours() const;

    // IDraggable
    void startDrag(int button, const wxPoint& screenPoint) override;
    // IDragDockSource
    void dragFinished(bool notDropped) override;
    void draggedComponents(std::vector<DockComponent*>& components) override;
    DragFrame* beginDrag() override;
    void dragGeometry(DockLayout& layout) override;
    bool canDock() override { return true; }

    bool AcceptsFocus() const override { return false; }

private:
    void onLeftDown(wxMouseEvent& event);
    void destroyDragFrame();

    quor::GuardedPtr<DockComponent> m_owner;
    DockedWindowList& m_list;
    std::vector<wxRect> m_tabRects;
    DockedWindowInfoRef m_draggedInfo;
    // The windows made for the components of a drag, held until the drag ends.
    std::vector<DockComponentRef> m_draggedWindows;
    wxWeakRef<DragFrame> m_dragFrame;
};
