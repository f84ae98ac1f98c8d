// What window geometry persistence asks of the screen and the window manager: the displays with their client
// areas, a window's display, DPI and state, and the rectangle a window returns to from the maximised or iconised
// state. The toolkit's host serves the program; tests put a host of their own in its place.
#pragma once

#include <wx/gdicmn.h>

class wxWindow;

namespace quor::gui::wx {

class IGeometryHost {
public:
    virtual ~IGeometryHost() = default;

    virtual int displayCount() const = 0;
    // The index of the display that holds the window (most of it), -1 when none does.
    virtual int displayOf(const wxWindow& window) const = 0;
    // The display's area without panels and task bars, in screen coordinates.
    virtual wxRect clientArea(int display) const = 0;
    // The window's vertical DPI × 100 ÷ 96.
    virtual int dpiPercent(const wxWindow& window) const = 0;
    virtual bool isIconised(const wxWindow& window) const = 0;
    // Maximised or full screen.
    virtual bool isMaximised(const wxWindow& window) const = 0;
    // The window's position (screen coordinates for a top-level window) and size.
    virtual wxRect rect(const wxWindow& window) const = 0;
    // The rectangle the window has when it is neither maximised nor iconised; false when it is not known.
    virtual bool normalRect(const wxWindow& window, wxRect& rect) const = 0;
    virtual void setRect(wxWindow& window, const wxRect& rect) = 0;
    virtual void maximise(wxWindow& window) = 0;
};

// The host in use: the one installed last, else the toolkit's.
IGeometryHost& geometryHost();
// Installs a host (null goes back to the toolkit's); the caller keeps it alive while it is installed.
void setGeometryHost(IGeometryHost* host);

// Starts remembering the normal rectangle of a top-level window as it moves and resizes, so that the geometry of
// a maximised or iconised window can name the rectangle it returns to. Calling it again does nothing.
void trackNormalRect(wxWindow* window);

} // namespace quor::gui::wx
