#include "gui/wx/DragDropEvent.h"

#include "gui/wx/IDragHandler.h"
#include "gui/wx/NameListClipboardData.h"

#include <vector>

#include <wx/dataobj.h>

namespace quor::gui::wx {

wxDEFINE_EVENT(EVT_DRAG_ENTER, DragDropEvent);
wxDEFINE_EVENT(EVT_DRAG_LEAVE, DragDropEvent);
wxDEFINE_EVENT(EVT_DRAG_OVER, DragDropEvent);
wxDEFINE_EVENT(EVT_DRAG_DROP, DragDropEvent);

DragDropEvent::DragDropEvent(wxEventType type, DragInfo* info) : wxEvent(wxID_ANY, type), m_info(info)
{
}

wxEvent* DragDropEvent::Clone() const
{
    return new DragDropEvent(*this);
}

bool DragDropEvent::isAccepted() const
{
    return m_result == wxDragCopy || m_result == wxDragMove || m_result == wxDragLink;
}

wxDataObject* DragDropEvent::dataObject() const
{
    return m_info && m_info->source ? m_info->source->dataObject() : nullptr;
}

bool DragDropEvent::hasNameList() const
{
    return hasNameListData(m_info ? m_info->source : nullptr);
}

bool hasNameListData(IDragSource* source)
{
    wxDataObject* data = source ? source->dataObject() : nullptr;
    return data && data->IsSupported(NameListClipboardData::format(), wxDataObject::Get);
}

bool readNameListData(wxDataObject* data, NameListClipboardData* names)
{
    if (!data || !names)
        return false;
    const size_t offered = data->GetFormatCount(wxDataObject::Get);
    if (offered == 0)
        return false;
    std::vector<wxDataFormat> formats(offered);
    data->GetAllFormats(formats.data(), wxDataObject::Get);
    auto offers = [&formats](const wxDataFormat& format) {
        for (const wxDataFormat& candidate : formats)
            if (candidate == format)
                return true;
        return false;
    };

    wxDataFormat chosen;
    bool found = false;
    const wxDataFormat preferred = names->GetPreferredFormat(wxDataObject::Set);
    if (offers(preferred)) {
        chosen = preferred;
        found = true;
    } else {
        const size_t takenCount = names->GetFormatCount(wxDataObject::Set);
        std::vector<wxDataFormat> taken(takenCount);
        names->GetAllFormats(taken.data(), wxDataObject::Set);
        for (const wxDataFormat& candidate : formats) {
            for (const wxDataFormat& format : taken)
                found = found || candidate == format;
            if (found) {
                chosen = candidate;
                break;
            }
        }
    }
    if (!found)
        return false;

    const size_t size = data->GetDataSize(chosen);
    std::vector<char> buffer(size + 1); // never a zero-sized buffer
    if (!data->GetDataHere(chosen, buffer.data()))
        return false;
    return names->SetData(chosen, size, buffer.data());
}

} // namespace quor::gui::wx
