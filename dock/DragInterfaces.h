// The interfaces through which the docking framework moves windows on the widget library's drag machine: what is
// dragged (a dock source), what can start a drag, what can be resized by its edges, and what owns a sash.
#pragma once

#include "gui/wx/IDragHandler.h"

#include <vector>

#include <wx/gdicmn.h>

class DockComponent;
class DragFrame;
struct DockLayout;

// Dock components being dragged: the docked window, a tab of a tab strip, or a component docked from code.
class IDragDockSource : public quor::gui::wx::IDragSource {
public:
    // Appends the components being dragged.
    virtual void draggedComponents(std::vector<DockComponent*>& components) = 0;
    // Creates the frame that follows the mouse during the drag (may be null); the source owns it.
    virtual DragFrame* beginDrag() = 0;
    // The layout record of what is dragged.
    virtual void dragGeometry(DockLayout& layout) = 0;
    virtual bool canDock() { return true; }
};

// A window that can start a drag of itself.
class IDraggable {
public:
    virtual ~IDraggable() = default;
    // Starts a drag when dragging is allowed (screen coordinates).
    virtual void startDrag(int button, const wxPoint& screenPoint) = 0;
};

// Resize edge flags of a drag resize; NoSnap is set while Alt is held.
namespace ResizeEdge {
inline constexpr int Top = 0x1;
inline constexpr int Left = 0x10;
inline constexpr int Bottom = 0x100;
inline constexpr int Right = 0x1000;
inline constexpr int NoSnap = 0x10000;
} // namespace ResizeEdge

// A window resized by dragging its edges or handles (screen coordinates).
class IDragResizable {
public:
    virtual ~IDragResizable() = default;
    virtual void resizeTo(int edges, const wxRect& screenRect) = 0;
    virtual wxRect resizeRect() = 0;
    virtual void endResize() = 0;
    // The part of the window that moves it when dragged; empty by default.
    virtual wxRect moveArea() { return wxRect(); }
    // Starts a move of the window; false by default (no move).
    virtual bool beginMove(int button, const wxPoint& screenPoint) { return false; }
};

// The owner of a sash: told where the sash was dragged to, and asked to constrain it (screen coordinates).
class IDockSashHandler {
public:
    virtual ~IDockSashHandler() = default;
    virtual void sashMoved(const wxPoint& screenPoint) = 0;
    virtual wxPoint constrainSashPosition(const wxPoint& screenPoint) = 0;
};
