// Test helpers for real windows under the test display: a shown frame that has the keyboard focus, and pixels read
// from a bitmap.
#pragma once

#include "tools/testmain/TestSupport.h"

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/toplevel.h>
#include <wx/uiaction.h>
#include <wx/window.h>

#include <ostream>

namespace quor::test {

// Shows the top-level window at a fixed place and moves the pointer onto it: without a window manager the focus
// follows the pointer. Answers whether the window is shown.
inline bool showWithPointerOn(wxTopLevelWindow& window)
{
    window.SetPosition(wxPoint(40, 40));
    window.Show();
    window.Raise();
    pumpUntil([&] { return window.IsShownOnScreen(); });
    wxUIActionSimulator input;
    input.MouseMove(window.GetScreenPosition() + wxPoint(window.GetSize().x / 2, window.GetSize().y / 2));
    pumpFor(std::chrono::milliseconds(50));
    return window.IsShownOnScreen();
}

inline bool showWithPointer(wxFrame& frame)
{
    return showWithPointerOn(frame);
}

// Gives the window the keyboard focus and waits until the toolkit reports it there.
inline bool focusWindow(wxWindow* window)
{
    window->SetFocus();
    return pumpUntil([window] { return wxWindow::FindFocus() == window; }, std::chrono::milliseconds(2000));
}

// Pumps events and idle processing (which deletes windows whose destruction was asked for) until the guarded
// object is gone.
template <class Guarded> bool destroyedSoon(const Guarded& guarded)
{
    return pumpUntil([&] {
        wxTheApp->ProcessIdle();
        return !guarded.isAlive();
    });
}

// The colour of one pixel of a bitmap.
inline wxColour pixel(const wxBitmap& bitmap, int x, int y)
{
    const wxImage image = bitmap.ConvertToImage();
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

} // namespace quor::test

// Colours in test failures as "#RRGGBB" (gtest finds the printer by the type's namespace, the global one).
inline void PrintTo(const wxColour& colour, std::ostream* os)
{
    *os << colour.GetAsString(wxC2S_HTML_SYNTAX).ToStdString();
}
