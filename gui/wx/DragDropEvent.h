// The events a window receives while an in-program drag passes over it: enter, leave, over and drop. A receiving
// window binds them on itself (they do not travel to parents) and answers over and drop with a result; views that
// take channel names accept drags whose source offers a name list.
#pragma once

#include <wx/dnd.h>
#include <wx/event.h>

class wxDataObject;

namespace quor::gui::wx {

struct DragInfo;
class IDragSource;
class NameListClipboardData;

class DragDropEvent : public wxEvent {
public:
    DragDropEvent(wxEventType type = wxEVT_NULL, DragInfo* info = nullptr);
    wxEvent* Clone() const override;

    // The running drag.
    DragInfo* info() const { return m_info; }
    // What the window does or would do with a drop: wxDragNone (the default), or wxDragCopy, wxDragMove or
    // wxDragLink when it accepts.
    wxDragResult result() const { return m_result; }
    void setResult(wxDragResult result) { m_result = result; }
    bool isAccepted() const;

    // The data object of the drag's source, or null when the drag has no source or the source no data.
    wxDataObject* dataObject() const;
    // Whether the source offers a name list.
    bool hasNameList() const;

private:
    DragInfo* m_info;
    wxDragResult m_result = wxDragNone;
};

wxDECLARE_EVENT(EVT_DRAG_ENTER, DragDropEvent);
wxDECLARE_EVENT(EVT_DRAG_LEAVE, DragDropEvent);
wxDECLARE_EVENT(EVT_DRAG_OVER, DragDropEvent);
wxDECLARE_EVENT(EVT_DRAG_DROP, DragDropEvent);

// Whether the source's data object exists and offers the name-list format among the formats it gives.
bool hasNameListData(IDragSource* source);
// Copies the dragged data into the name list: in its preferred format when the data offers it, else in the first
// format of the data that the name list takes. False when either is missing, no format matches, or the data does
// not read.
bool readNameListData(wxDataObject* data, NameListClipboardData* names);

} // namespace quor::gui::wx
