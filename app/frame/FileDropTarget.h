// The drop target of the main window and of its work pages: files dropped from the desktop are handed to the main
// window after the toolkit's drop call has returned, so that the dialogs they open run outside the drag loop.
#pragma once

#include <memory>

#include <wx/dnd.h>

#include "core/objects/GuardedPtr.h"
#include "core/objects/Signal.h"

class AppMainFrame;

class AppDropTarget : public wxFileDropTarget {
public:
    using DropSignal = quor::Signal<int, int, wxArrayString&>;

    explicit AppDropTarget(AppMainFrame* frame);
    ~AppDropTarget() override;

    // "Link" while the frame is not inside a modal dialog; nothing while it is; the suggestion once it is gone.
    wxDragResult OnDragOver(wxCoord x, wxCoord y, wxDragResult suggested) override;
    // Posts the files to the frame and answers true at once.
    bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString& files) override;

    const std::shared_ptr<DropSignal>& signal() const { return m_signal; }

private:
    quor::GuardedPtr<AppMainFrame> m_frame;
    std::shared_ptr<DropSignal> m_signal;
};
