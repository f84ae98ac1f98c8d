#include "app/frame/FileDropTarget.h"

#include <wx/app.h>

#include "app/frame/AppMainFrame.h"
#include "gui/wx/HandlerBoundary.h"

AppDropTarget::AppDropTarget(AppMainFrame* frame) : m_frame(frame), m_signal(std::make_shared<DropSignal>())
{
    // The connection lives as long as the frame: a drop delivered after the frame is gone reaches nobody.
    m_signal->connect(frame, [frame](int x, int y, wxArrayString& files) { frame->onDropFiles(x, y, files); });
}

AppDropTarget::~AppDropTarget() = default;

wxDragResult AppDropTarget::OnDragOver(wxCoord, wxCoord, wxDragResult suggested)
{
    AppMainFrame* frame = m_frame.get();
    if (!frame)
        return suggested;
    return frame->windowProcedureDepth() < 2 ? wxDragLink : wxDragNone;
}

bool AppDropTarget::OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& files)
{
    if (wxTheApp) {
        wxTheApp->CallAfter([signal = m_signal, x, y, copy = files]() mutable {
            quor::gui::wx::callAtBoundary([&] { signal->emit(x, y, copy); });
        });
    }
    return true;
}
