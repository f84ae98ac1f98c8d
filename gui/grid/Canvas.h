// The double-buffered drawing surface behind custom-drawn widgets and plots: an event handler attached to a window
// that keeps two off-screen layers (static background, moving foreground), redraws a layer only when it is out of
// date, and copies the result onto the window when it paints.
#pragma once

#include <wx/bitmap.h>
#include <wx/event.h>
#include <wx/gdicmn.h>
#include <wx/weakref.h>
#include <wx/window.h>

class wxDC;
class wxEraseEvent;
class wxPaintEvent;
class wxSizeEvent;

namespace quor::gui::wx {

// A draw callback of a layer: a context pointer and a function given that context and the layer's bitmap. The
// bitmap may be larger than the window (buffers only grow); the function paints the window's client size
// (Canvas::clientSize), drawing through a memory DC on the bitmap.
struct CanvasDraw {
    using Function = void (*)(void* context, wxBitmap& bitmap);

    void* context = nullptr;
    Function function = nullptr;

    // A callback is present when either member is set.
    bool isPresent() const { return context != nullptr || function != nullptr; }
    void operator()(wxBitmap& bitmap) const
    {
        if (function)
            function(context, bitmap);
    }

    // The callback that calls object->*Method(bitmap).
    template <class T, void (T::*Method)(wxBitmap&)> static CanvasDraw of(T* object)
    {
        return CanvasDraw{object, [](void* context, wxBitmap& bitmap) { (static_cast<T*>(context)->*Method)(bitmap); }};
    }
};

// A bitmap that only grows: it is reallocated when a request exceeds the largest width or height asked for so far,
// and otherwise reused with a smaller logical size.
class CanvasBuffer {
public:
    // The window whose content scale the bitmap takes (not owned).
    void setWindow(wxWindow* window) { m_window = window; }
    // Makes the logical size (width, height); reallocates at the largest size so far when either grows. A bitmap of
    // zero area is the null bitmap. Answers whether the logical size changed.
    bool resize(int width, int height, int depth = 24);
    // Back to nothing: maxima 0 and the null bitmap.
    void reset();

    wxBitmap& bitmap() { return m_bitmap; }
    const wxBitmap& bitmap() const { return m_bitmap; }
    // The size the owner asked for last; the bitmap itself may be larger.
    wxSize logicalSize() const { return m_logicalSize; }
    int maxWidth() const { return m_maxWidth; }
    int maxHeight() const { return m_maxHeight; }
    // How often the bitmap was (re)allocated; for tests and diagnostics.
    int allocations() const { return m_allocations; }

private:
    int m_maxWidth = 0;
    int m_maxHeight = 0;
    wxWindow* m_window = nullptr;
    wxBitmap m_bitmap;
    wxSize m_logicalSize;
    int m_allocations = 0;
};

// One layer of a canvas.
struct CanvasLayer {
    bool dirty = true;
    CanvasDraw draw;
    CanvasBuffer buffer;
    // Foreground only: the area to copy back from the background before the next foreground draw; empty: none.
    wxRect dirtyRect;
};

class Canvas : public wxEvtHandler {
public:
    Canvas();
    ~Canvas() override;
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // Attaches to the window (not owned) with the two callbacks (either may be empty): binds the window's size,
    // paint and erase events to this canvas, sets the paint-only background style (unless paintOnFirstErase) and
    // invalidates everything. A null window only stores the callbacks.
    void attach(wxWindow* window, CanvasDraw background, CanvasDraw foreground = {});
    // The first erase event clears the window and paints it (for windows shown before their first paint event
    // would come); call before attach.
    void setPaintOnFirstErase() { m_paintOnFirstErase = true; }

    // The foreground is out of date over the whole client area: refreshes the window. The argument has no effect.
    void invalidate(bool erase = true);
    // Background and foreground are out of date.
    void invalidateAll();
    // The foreground is out of date within the rectangle (united with earlier ones until the next paint); refreshes
    // that rectangle, or the whole window when it is empty.
    void invalidateRect(const wxRect& rect);
    // Marks the background out of date without refreshing (callers follow with invalidate).
    void markBackgroundDirty() { m_background.dirty = true; }

    // Brings the layers up to date and copies the result onto the DC: only the window's update region when partial
    // and nothing had to be redrawn, else everything. Exceptions of the callbacks pass through to the caller.
    void paint(wxDC& dc, bool partial);
    // Copies a strip 3 pixels wide from the top layer onto the DC at the same place (erases a line drawn onto the
    // window directly).
    void restoreStrip(wxDC& dc, int x, int y, int height);
    // Copies the rectangle of the background onto the DC and remembers it, so that the next partial paint
    // refreshes it from the top layer.
    void blitBackgroundRect(const wxRect& rect, wxDC& dc);

    // Copies one rectangle from the bitmap to the same place of the DC, or of another bitmap (wxCOPY, no mask).
    static void copyToDC(const wxBitmap& bitmap, wxDC& dc, const wxRect& rect);
    static void copyToBitmap(const wxBitmap& source, wxBitmap& target, const wxRect& rect);

    wxWindow* window() const { return m_window.get(); }
    // The window's client size, (0, 0) without a window.
    wxSize clientSize() const;
    const CanvasLayer& background() const { return m_background; }
    const CanvasLayer& foreground() const { return m_foreground; }
    // Background bitmap, for owners that draw parts of it directly.
    wxBitmap& backgroundBitmap() { return m_background.buffer.bitmap(); }
    const wxRect& pendingRect() const { return m_pendingRect; }

private:
    void onSize(wxSizeEvent& event);
    void onPaint(wxPaintEvent& event);
    void onEraseBackground(wxEraseEvent& event);
    void clear(wxDC& dc);
    static void render(CanvasLayer& layer);
    wxBitmap& topBitmap();

    wxWeakRef<wxWindow> m_window;
    CanvasLayer m_background;
    CanvasLayer m_foreground;
    wxRect m_pendingRect;
    bool m_paintOnFirstErase = false;
};

} // namespace quor::gui::wx
