// Flicker-free painting through a back buffer that the painting window keeps: the caller draws on this DC, and its
// destruction copies the whole buffer onto the window. Only inside a paint handler of that window.
#pragma once

#include <wx/dcclient.h>
#include <wx/dcmemory.h>

class wxBitmap;
class wxWindow;

namespace quor::gui::wx {

class BufferedPaintDC : public wxMemoryDC {
public:
    BufferedPaintDC(wxBitmap& buffer, wxWindow* window);
    ~BufferedPaintDC() override;

    // Makes the buffer fit a client area of the given size at the scale factor: it is recreated when it is
    // invalid, smaller than the client area or than 16 by 16, or of another scale; it never shrinks. Answers
    // whether it was recreated.
    static bool prepareBuffer(wxBitmap& buffer, const wxSize& clientSize, double scale);

private:
    wxPaintDC m_paintDC;
};

} // namespace quor::gui::wx
