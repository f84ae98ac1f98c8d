#include "gui/wx/BufferedPaintDC.h"

#include <algorithm>

#include <wx/bitmap.h>
#include <wx/window.h>

namespace quor::gui::wx {

namespace {
constexpr int kMinimumSide = 16;
}

BufferedPaintDC::BufferedPaintDC(wxBitmap& buffer, wxWindow* window) : m_paintDC(window)
{
    prepareBuffer(buffer, window->GetClientSize(), window->GetContentScaleFactor());
    SelectObject(buffer);
}

BufferedPaintDC::~BufferedPaintDC()
{
    const wxSize size = GetSize();
    m_paintDC.Blit(0, 0, size.x, size.y, this, 0, 0, wxCOPY, false);
    SelectObject(wxNullBitmap);
}

bool BufferedPaintDC::prepareBuffer(wxBitmap& buffer, const wxSize& clientSize, double scale)
{
    const wxSize current = buffer.IsOk() ? buffer.GetLogicalSize() : wxSize(0, 0);
    const wxSize wanted(std::max({current.x, clientSize.x, kMinimumSide}),
                        std::max({current.y, clientSize.y, kMinimumSide}));
    if (buffer.IsOk() && wanted == current && buffer.GetScaleFactor() == scale)
        return false;
    buffer = wxBitmap();
    buffer.CreateWithDIPSize(wanted, scale, 32);
    return true;
}

} // namespace quor::gui::wx
