#include "dock/DockEvents.h"

#include "dock/DockedWindowInfo.h"

wxDEFINE_EVENT(EVT_NOTIFY_DOCKED_WINDOW, NotifyDockedWindowEvent);
wxDEFINE_EVENT(EVT_DOCKED_WINDOW_FLAGS, DockedWindowFlagsEvent);
wxDEFINE_EVENT(EVT_DOCK_QUERY, DockQueryEvent);
wxDEFINE_EVENT(EVT_DOCK_INSERT, DockInsertEvent);
wxDEFINE_EVENT(EVT_DOCK_SOURCE_QUERY, DockSourceQueryEvent);

NotifyDockedWindowEvent::NotifyDockedWindowEvent(DockComponent* window, DockedWindowInfo* info)
    : wxEvent(0, EVT_NOTIFY_DOCKED_WINDOW), window(window), info(info)
{
}

NotifyDockedWindowEvent::~NotifyDockedWindowEvent() = default;

wxEvent* NotifyDockedWindowEvent::Clone() const
{
    return new NotifyDockedWindowEvent(*this);
}

DockedWindowFlagsEvent::DockedWindowFlagsEvent(DockComponent* window)
    : wxEvent(0, EVT_DOCKED_WINDOW_FLAGS), window(window)
{
}

wxEvent* DockedWindowFlagsEvent::Clone() const
{
    return new DockedWindowFlagsEvent(*this);
}

DockQueryEvent::DockQueryEvent(IDragDockSource* source) : wxEvent(0, EVT_DOCK_QUERY), source(source)
{
}

wxEvent* DockQueryEvent::Clone() const
{
    return new DockQueryEvent(*this);
}

DockInsertEvent::DockInsertEvent(const quor::gui::wx::DragInfo* drag) : wxEvent(0, EVT_DOCK_INSERT), drag(drag)
{
}

wxEvent* DockInsertEvent::Clone() const
{
    return new DockInsertEvent(*this);
}

DockSourceQueryEvent::DockSourceQueryEvent(IDragDockSource* source) : wxEvent(0, EVT_DOCK_SOURCE_QUERY), source(source)
{
}

wxEvent* DockSourceQueryEvent::Clone() const
{
    return new DockSourceQueryEvent(*this);
}
