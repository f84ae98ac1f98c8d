#include "gui/grid/Canvas.h"

#include "gui/wx/HandlerBoundary.h"

#include <algorithm>

#include <wx/brush.h>
#include <wx/dc.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/pen.h>

namespace quor::gui::wx {

namespace canvas_detail {

bool hasArea(const wxRect& rect)
{
    return rect.width > 0 && rect.height > 0;
}

} // namespace canvas_detail

// ---- CanvasBuffer ----

bool CanvasBuffer::resize(int width, int height, int depth)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width > m_maxWidth || height > m_maxHeight) {
        m_maxWidth = std::max(m_maxWidth, width);
        m_maxHeight = std::max(m_maxHeight, height);
        m_bitmap = wxNullBitmap;
        if (m_maxWidth > 0 && m_maxHeight > 0) {
            const double scale = m_window ? m_window->GetContentScaleFactor() : 1.0;
            m_bitmap.CreateWithDIPSize(m_maxWidth, m_maxHeight, scale > 0.0 ? scale : 1.0, depth);
            if (depth == 32 && m_bitmap.IsOk())
                m_bitmap.UseAlpha();
            ++m_allocations;
        }
    }
    const wxSize size(width, height);
    const bool changed = size != m_logicalSize;
    m_logicalSize = size;
    return changed;
}

void CanvasBuffer::reset()
{
    m_maxWidth = 0;
    m_maxHeight = 0;
    m_bitmap = wxNullBitmap;
    m_logicalSize = wxSize();
}

// ---- Canvas ----

Canvas::Canvas() = default;

Canvas::~Canvas()
{
    if (wxWindow* window = m_window.get()) {
        window->Unbind(wxEVT_SIZE, &Canvas::onSize, this);
        window->Unbind(wxEVT_PAINT, &Canvas::onPaint, this);
        window->Unbind(wxEVT_ERASE_BACKGROUND, &Canvas::onEraseBackground, this);
    }
}

void Canvas::attach(wxWindow* window, CanvasDraw background, CanvasDraw foreground)
{
    if (wxWindow* previous = m_window.get()) {
        previous->Unbind(wxEVT_SIZE, &Canvas::onSize, this);
        previous->Unbind(wxEVT_PAINT, &Canvas::onPaint, this);
        previous->Unbind(wxEVT_ERASE_BACKGROUND, &Canvas::onEraseBackground, this);
    }
    m_window = window;
    m_background.buffer.setWindow(window);
    m_foreground.buffer.setWindow(window);
    m_background.draw = background;
    m_foreground.draw = foreground;
    if (!window)
        return;
    if (!m_paintOnFirstErase)
        window->SetBackgroundStyle(wxBG_STYLE_PAINT);
    window->Bind(wxEVT_SIZE, &Canvas::onSize, this);
    window->Bind(wxEVT_PAINT, &Canvas::onPaint, this);
    window->Bind(wxEVT_ERASE_BACKGROUND, &Canvas::onEraseBackground, this);
    invalidateAll();
}

wxSize Canvas::clientSize() const
{
    wxWindow* window = m_window.get();
    return window ? window->GetClientSize() : wxSize(0, 0);
}

void Canvas::invalidate(bool /*erase*/)
{
    m_foreground.dirty = true;
    const wxSize size = clientSize();
    m_foreground.dirtyRect = wxRect(0, 0, size.x, size.y);
    if (wxWindow* window = m_window.get())
        window->Refresh(true);
}

void Canvas::invalidateAll()
{
    m_background.dirty = true;
    invalidate(true);
}

void Canvas::invalidateRect(const wxRect& rect)
{
    m_foreground.dirty = true;
    // wxRect::Union takes the other rectangle as it is when this one is empty.
    m_foreground.dirtyRect.Union(rect);
    wxWindow* window = m_window.get();
    if (!window)
        return;
    if (canvas_detail::hasArea(rect))
        window->Refresh(false, &rect);
    else
        window->Refresh(false);
}

void Canvas::render(CanvasLayer& layer)
{
    layer.draw(layer.buffer.bitmap());
    layer.dirty = false;
}

wxBitmap& Canvas::topBitmap()
{
    return m_foreground.draw.isPresent() ? m_foreground.buffer.bitmap() : m_background.buffer.bitmap();
}

void Canvas::clear(wxDC& dc)
{
    wxWindow* window = m_window.get();
    dc.SetBackground(wxBrush(window ? window->GetBackgroundColour() : *wxWHITE));
    dc.Clear();
}

void Canvas::paint(wxDC& dc, bool partial)
{
    wxWindow* window = m_window.get();
    if (!window)
        return;
    const wxSize size = window->GetClientSize();
    const wxRect client(0, 0, std::max(size.x, 0), std::max(size.y, 0));

    // Both buffers follow the client size; a layer whose size changed must be drawn again. The foreground then
    // takes the whole background again, not just the rectangles recorded for it.
    for (CanvasLayer* layer : {&m_background, &m_foreground}) {
        if (!layer->draw.isPresent()) {
            layer->buffer.reset();
            continue;
        }
        if (layer->buffer.resize(client.width, client.height)) {
            layer->dirty = true;
            if (layer == &m_foreground)
                m_foreground.dirtyRect = client;
        }
    }
    if (client.width <= 0 || client.height <= 0)
        return;

    const bool hasBackground = m_background.draw.isPresent();
    const bool hasForeground = m_foreground.draw.isPresent();
    if (hasBackground && !m_background.buffer.bitmap().IsOk()) {
        clear(dc);
        return;
    }

    bool rendered = false;
    const CanvasBuffer* shown = &m_background.buffer;
    if (hasBackground && !hasForeground) {
        if (m_background.dirty) {
            render(m_background);
            rendered = true;
        }
    } else if (!hasBackground && hasForeground) {
        if (m_foreground.dirty) {
            render(m_foreground);
            rendered = true;
        }
        shown = &m_foreground.buffer;
    } else if (hasBackground && hasForeground) {
        if (m_background.dirty) {
            render(m_background);
            rendered = true;
            // What the foreground holds was drawn over the old background.
            m_foreground.dirty = true;
            m_foreground.dirtyRect = client;
        }
        if (m_foreground.dirty && m_foreground.buffer.bitmap().IsOk()) {
            if (m_foreground.dirtyRect == client) {
                copyToBitmap(m_background.buffer.bitmap(), m_foreground.buffer.bitmap(), client);
                rendered = true;
            } else if (canvas_detail::hasArea(m_foreground.dirtyRect)) {
                copyToBitmap(m_background.buffer.bitmap(), m_foreground.buffer.bitmap(),
                             m_foreground.dirtyRect.Intersect(client));
            }
            render(m_foreground);
        }
        shown = &m_foreground.buffer;
    }

    const wxBitmap& bitmap = shown->bitmap();
    const wxSize shownSize = shown->logicalSize();
    if (!bitmap.IsOk()) {
        clear(dc);
    } else if (partial && !rendered) {
        const wxRect box = window->GetUpdateRegion().GetBox().Intersect(wxRect(shownSize));
        if (canvas_detail::hasArea(box)) {
            copyToDC(bitmap, dc, box);
            if (canvas_detail::hasArea(m_pendingRect) && m_pendingRect != box)
                window->Refresh(true, &m_pendingRect);
        } else if (canvas_detail::hasArea(m_pendingRect)) {
            window->Refresh(true, &m_pendingRect);
        }
    } else {
        copyToDC(bitmap, dc, wxRect(shownSize));
    }
    if (bitmap.IsOk() && shownSize != client.GetSize()) {
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(window->GetBackgroundColour()));
        if (client.height > shownSize.y)
            dc.DrawRectangle(0, shownSize.y, shownSize.x, client.height - shownSize.y);
        if (client.width > shownSize.x)
            dc.DrawRectangle(shownSize.x, 0, client.width - shownSize.x, client.height);
    }
    m_pendingRect = wxRect();
    m_foreground.dirtyRect = wxRect();
}

void Canvas::restoreStrip(wxDC& dc, int x, int y, int height)
{
    const wxBitmap& bitmap = topBitmap();
    if (bitmap.IsOk())
        copyToDC(bitmap, dc, wxRect(x, y, 3, height));
}

void Canvas::blitBackgroundRect(const wxRect& rect, wxDC& dc)
{
    const wxBitmap& bitmap = m_background.buffer.bitmap();
    if (!bitmap.IsOk())
        return;
    copyToDC(bitmap, dc, rect);
    m_pendingRect.Union(rect);
}

void Canvas::copyToDC(const wxBitmap& bitmap, wxDC& dc, const wxRect& rect)
{
    if (!bitmap.IsOk() || !canvas_detail::hasArea(rect))
        return;
    wxMemoryDC source;
    source.SelectObjectAsSource(bitmap);
    dc.Blit(rect.x, rect.y, rect.width, rect.height, &source, rect.x, rect.y, wxCOPY, false);
}

void Canvas::copyToBitmap(const wxBitmap& source, wxBitmap& target, const wxRect& rect)
{
    if (!source.IsOk() || !target.IsOk() || !canvas_detail::hasArea(rect))
        return;
    wxMemoryDC from;
    from.SelectObjectAsSource(source);
    wxMemoryDC to(target);
    to.Blit(rect.x, rect.y, rect.width, rect.height, &from, rect.x, rect.y, wxCOPY, false);
}

void Canvas::onSize(wxSizeEvent& event)
{
    event.Skip();
    m_background.dirty = true;
    invalidate(true);
}

void Canvas::onPaint(wxPaintEvent& /*event*/)
{
    wxWindow* window = m_window.get();
    if (!window)
        return;
    wxPaintDC dc(window);
    callAtBoundary([&] { paint(dc, true); });
}

void Canvas::onEraseBackground(wxEraseEvent& event)
{
    // Not skipped: the layers cover the whole window, so the system must not erase it first.
    wxWindow* window = m_window.get();
    if (!m_paintOnFirstErase || !window)
        return;
    wxDC* dc = event.GetDC();
    if (!dc)
        return;
    callAtBoundary([&] {
        dc->SetBackground(wxBrush(window->GetBackgroundColour()));
        dc->Clear();
        window->SetBackgroundStyle(wxBG_STYLE_PAINT);
        m_paintOnFirstErase = false;
        paint(*dc, false);
    });
}

} // namespace quor::gui::wx
