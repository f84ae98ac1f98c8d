// The parts of an in-program drag: the description of the running drag, the interface of the window that drags and
// the interface of the object that owns the dragged data. The drag machine (DragEventHandler.h) drives them.
#pragma once

#include <wx/gdicmn.h>

class wxDataObject;

namespace quor::gui::wx {

class IDragSource;

// The running drag, handed to every operation of the handler and carried by every drag event.
struct DragInfo {
    wxPoint position;      // the mouse, in screen coordinates; updated on every move
    wxPoint startPosition; // where the press happened, in screen coordinates
    int button = 0;        // the button whose release drops (wxMOUSE_BTN_LEFT 1, MIDDLE 2, RIGHT 3); 0: any
    IDragSource* source = nullptr;
};

// Implemented by a window that drags (sashes, tab bars, rulers, lists, the zoom scroll bar). The defaults do
// nothing. Destroying a handler while its drag runs ends that drag quietly: nothing of the handler is called again.
class IDragHandler {
public:
    IDragHandler() = default;
    IDragHandler(const IDragHandler&) = default;
    IDragHandler& operator=(const IDragHandler&) = default;
    virtual ~IDragHandler();

    // The press became a drag.
    virtual void onDragStart(const DragInfo& info);
    // The mouse moved during the drag.
    virtual void onDragMove(const DragInfo& info);
    // The drag ended (Escape and a lost capture cancel it); answers whether the drop was performed.
    virtual bool onDrop(bool cancelled, const DragInfo& info);
    // Always called last: notDropped is true when the press never became a drag or the drop was not performed.
    virtual void onDragEnd(bool notDropped, const DragInfo& info);
    // True when the press is a drag at once, without waiting for time and distance thresholds.
    virtual bool startsImmediately(const DragInfo& info);
    // The button was released before the press became a drag (and the press was not cancelled).
    virtual void onClick(const DragInfo& info);
};

// The owner of the dragged data. Destroying it while its drag runs makes the drag forget it.
class IDragSource {
public:
    IDragSource() = default;
    IDragSource(const IDragSource&) = default;
    IDragSource& operator=(const IDragSource&) = default;
    virtual ~IDragSource();

    // Called once when the drag ends; the source may destroy itself here.
    virtual void dragFinished(bool notDropped) = 0;
    // The data being dragged, or null.
    virtual wxDataObject* dataObject();
};

} // namespace quor::gui::wx
