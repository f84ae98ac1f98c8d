// The events through which a docked window talks to the views it hosts: delivered synchronously to the view's
// event handler, answered by filling their answer fields before the delivery returns.
#pragma once

#include "core/objects/RCPtr.h"

#include <cstdint>

#include <wx/event.h>
#include <wx/gdicmn.h>

class DockComponent;
class DockedWindowInfo;
class IDragDockSource;

namespace quor::gui::wx {
struct DragInfo;
}

// The view has been placed in a docked window (its frame was built, or windows were attached to it).
class NotifyDockedWindowEvent : public wxEvent {
public:
    NotifyDockedWindowEvent(DockComponent* window = nullptr, DockedWindowInfo* info = nullptr);
    ~NotifyDockedWindowEvent() override;
    wxEvent* Clone() const override;

    // The docked window.
    DockComponent* window = nullptr;
    // Held for the event's lifetime; a clone holds its own reference.
    quor::RCPtr<DockedWindowInfo> info;
};

// The docking permissions or the state of the docked window may have changed.
class DockedWindowFlagsEvent : public wxEvent {
public:
    explicit DockedWindowFlagsEvent(DockComponent* window = nullptr);
    wxEvent* Clone() const override;

    // The docked window.
    DockComponent* window = nullptr;
};

// May the drag be inserted into this view, and where is the hint. Unanswered: refused.
class DockQueryEvent : public wxEvent {
public:
    explicit DockQueryEvent(IDragDockSource* source = nullptr);
    wxEvent* Clone() const override;

    IDragDockSource* source = nullptr;
    bool accept = false;
    // In the view window's coordinates.
    wxRect hintRect;
};

// Insert the dragged sources into this view. A handler that skips the event refuses; unhandled, it counts as
// done.
class DockInsertEvent : public wxEvent {
public:
    explicit DockInsertEvent(const quor::gui::wx::DragInfo* drag = nullptr);
    wxEvent* Clone() const override;

    const quor::gui::wx::DragInfo* drag = nullptr;
};

// The view of a dragged single-view docked window may supply the drag payload: the answer is the pair of a
// context and a function giving the payload from it.
class DockSourceQueryEvent : public wxEvent {
public:
    using PayloadFunction = std::intptr_t (*)(void* context);

    explicit DockSourceQueryEvent(IDragDockSource* source = nullptr);
    wxEvent* Clone() const override;

    // Whether either answer field was set.
    bool isAnswered() const { return payloadContext || payloadFunction; }

    IDragDockSource* source = nullptr;
    void* payloadContext = nullptr;
    PayloadFunction payloadFunction = nullptr;
    bool flag1 = false;
    bool flag2 = false;
    int value = 0;
};

wxDECLARE_EVENT(EVT_NOTIFY_DOCKED_WINDOW, NotifyDockedWindowEvent);
wxDECLARE_EVENT(EVT_DOCKED_WINDOW_FLAGS, DockedWindowFlagsEvent);
wxDECLARE_EVENT(EVT_DOCK_QUERY, DockQueryEvent);
wxDECLARE_EVENT(EVT_DOCK_INSERT, DockInsertEvent);
wxDECLARE_EVENT(EVT_DOCK_SOURCE_QUERY, DockSourceQueryEvent);
