// Painting of the virtual grid: cells go into an off-screen buffer that covers the viewport; a paint redraws only
// what was invalidated (dirty cells, strips uncovered by a scroll or a resize) and copies the buffer to the screen.
#include "gui/grid/AbstractGrid.h"

#include "gui/grid/GridAxis.h"
#include "gui/grid/GridCellRenderer.h"
#include "gui/grid/GridViewport.h"
#include "gui/wx/HandlerBoundary.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <utility>

namespace quor::gui::wx {

namespace {

// Each channel half-way from a towards b, truncated; opaque.
wxColour midpoint(const wxColour& a, const wxColour& b)
{
    auto mix = [](int x, int y) { return (unsigned char)(x + (y - x) * 0.5); };
    return wxColour(mix(a.Red(), b.Red()), mix(a.Green(), b.Green()), mix(a.Blue(), b.Blue()), 255);
}

wxColour opaque(const wxColour& colour)
{
    return wxColour(colour.Red(), colour.Green(), colour.Blue(), 255);
}

wxMemoryDC* asMemoryDC(wxDC& dc)
{
    return dynamic_cast<wxMemoryDC*>(&dc);
}

} // namespace

void AbstractGrid::paintViewport()
{
    wxMemoryDC memory;
    updateBuffer(memory);
    wxPaintDC paint(m_viewport);
    blitBuffer(memory, paint);
    updateHeaders();
}

// Selects the buffer into a memory DC and sets what the buffer's drawing relies on: the scroll offset, the
// background brush, the text colour and the viewport's font (selecting a bitmap starts a fresh drawing state).
static void prepareBufferDC(AbstractGrid& grid, wxMemoryDC& dc, wxBitmap& buffer)
{
    if (!buffer.IsOk())
        return;
    dc.SelectObject(buffer);
    dc.SetDeviceOrigin(0, 0);
    grid.DoPrepareDC(dc);
    dc.SetBackground(wxBrush(grid.currentBackground()));
    dc.SetTextForeground(grid.currentText());
    dc.SetFont(grid.viewport()->GetFont());
}

void AbstractGrid::updateBuffer(wxDC& dc)
{
    const wxPoint start = viewStart();
    const wxSize client = m_viewport->GetClientSize();
    const int w = client.x;
    const int h = client.y;
    const int dx = start.x - m_lastViewStart.x;
    const int dy = start.y - m_lastViewStart.y;
    const int bw = m_bufferSize.x;
    const int bh = m_bufferSize.y;
    wxMemoryDC* memory = asMemoryDC(dc);

    if (m_batchDepth <= 0) {
        if (std::abs((long long)dx) >= w || std::abs((long long)dy) >= h)
            m_fullRepaint = true;
        if (m_fullRepaint) {
            if (w > m_bufferCapacity.x || h > m_bufferCapacity.y || !m_buffer.IsOk()) {
                m_bufferCapacity.x = std::max(m_bufferCapacity.x, w);
                m_bufferCapacity.y = std::max(m_bufferCapacity.y, h);
                if (m_bufferCapacity.x > 0 && m_bufferCapacity.y > 0)
                    m_buffer.Create(m_bufferCapacity.x, m_bufferCapacity.y, 24);
            }
            m_bufferSize = wxSize(w, h);
            if (m_buffer.IsOk())
                paintRect(dc, wxRect(start.x, start.y, w + 1, h + 1));
        } else {
            if ((dx != 0 || dy != 0) && m_buffer.IsOk()) {
                // Keep the still-visible part: copy it shifted into the spare bitmap and swap the two (a bitmap is
                // never blitted onto itself).
                if (!m_spareBuffer.IsOk() || m_spareBuffer.GetSize() != m_buffer.GetSize())
                    m_spareBuffer.Create(m_buffer.GetWidth(), m_buffer.GetHeight(), 24);
                {
                    wxMemoryDC from(m_buffer);
                    wxMemoryDC to(m_spareBuffer);
                    to.Blit(-dx, -dy, m_buffer.GetWidth(), m_buffer.GetHeight(), &from, 0, 0, wxCOPY);
                }
                std::swap(m_buffer, m_spareBuffer);
            }
            if (!m_dirtyCells.isEmpty())
                paintRect(dc, wxRect(start.x, start.y, std::min(w, bw), std::min(h, bh)));
            if (dx != 0 || dy != 0) {
                m_fullRepaint = true;
                if (dx > 0)
                    paintRect(dc, wxRect(start.x + w - dx, start.y, dx, h));
                else if (dx < 0)
                    paintRect(dc, wxRect(start.x, start.y, -dx, h));
                if (dy > 0)
                    paintRect(dc, wxRect(start.x, start.y + h - dy, w, dy));
                else if (dy < 0)
                    paintRect(dc, wxRect(start.x, start.y, w, -dy));
            }
            if (w != bw || h != bh) {
                if (w > m_bufferCapacity.x || h > m_bufferCapacity.y) {
                    m_bufferCapacity.x = std::max(m_bufferCapacity.x, w);
                    m_bufferCapacity.y = std::max(m_bufferCapacity.y, h);
                    wxBitmap grown(m_bufferCapacity.x, m_bufferCapacity.y, 24);
                    if (m_buffer.IsOk()) {
                        wxMemoryDC from(m_buffer);
                        wxMemoryDC to(grown);
                        to.Blit(0, 0, bw, bh, &from, 0, 0, wxCOPY);
                    }
                    m_buffer = grown;
                }
                m_bufferSize = wxSize(w, h);
                m_fullRepaint = true;
                if (bw < w)
                    paintRect(dc, wxRect(start.x + bw, start.y, w - bw, bh));
                if (bh < h)
                    paintRect(dc, wxRect(start.x, start.y + bh, w, h - bh));
            }
        }
        m_fullRepaint = false;
        m_lastViewStart = start;
    }
    if (memory && m_buffer.IsOk())
        prepareBufferDC(*this, *memory, m_buffer);
    dc.DestroyClippingRegion();
}

void AbstractGrid::blitBuffer(wxDC& bufferDC, wxDC& paintDC)
{
    if (!m_buffer.IsOk())
        return;
    bufferDC.SetDeviceOrigin(0, 0);
    const wxSize client = m_viewport->GetClientSize();
    paintDC.Blit(0, 0, std::min(client.x + 1, m_bufferCapacity.x), std::min(client.y + 1, m_bufferCapacity.y),
                 &bufferDC, 0, 0, wxCOPY);
}

void AbstractGrid::paintRect(wxDC& dc, const wxRect& rect)
{
    wxMemoryDC* memory = asMemoryDC(dc);
    if (memory)
        prepareBufferDC(*this, *memory, m_buffer);
    dc.DestroyClippingRegion();
    dc.SetClippingRegion(rect);
    if (m_fullRepaint) {
        dc.SetBrush(dc.GetBackground());
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.DrawRectangle(rect);
    }
    drawGridLines(dc, rect);
    if (m_fullRepaint || !m_dirtyCells.isEmpty())
        drawCells(dc, rect);
    dc.DestroyClippingRegion();
    dc.SetClippingRegion(rect);
    drawOverlay(dc, rect);
    dc.DestroyClippingRegion();
    if (memory)
        memory->SelectObject(wxNullBitmap);
}

void AbstractGrid::drawOverlay(wxDC&, const wxRect&)
{
}

void AbstractGrid::drawGridLines(wxDC& dc, const wxRect& rect)
{
    const int columns = columnCount();
    const int rows = rowCount();
    if (columns <= 0 || rows <= 0)
        return;
    const GridAxis* cols = columnAxis();
    const GridAxis* rowsAxis = rowAxis();
    dc.SetBrush(wxBrush(m_lineColour.toWxColour()));
    dc.SetPen(*wxTRANSPARENT_PEN);
    int firstRow = -1;
    int firstColumn = -1;
    hitTest(rect.x, rect.y, &firstRow, &firstColumn);
    firstRow = std::max(firstRow, 0);
    firstColumn = std::max(firstColumn, 0);
    const int c = cols->separatorWidth();
    const int rw = rowsAxis->separatorWidth();
    const long long tc = cols->totalSize();
    const long long tr = rowsAxis->totalSize();
    const long long right = (long long)rect.x + rect.width;
    const long long bottom = (long long)rect.y + rect.height;
    if (c > 0) {
        for (int j = firstColumn; j < columns; ++j) {
            const int x = cols->position(j);
            if (x >= tc)
                break;
            if (tr >= rect.y && j > 0)
                dc.DrawRectangle(x - c, rect.y, c, int(std::min<long long>(tr - rect.y, bottom - rect.y)));
            if (x > right)
                break;
        }
    }
    if (rw > 0) {
        for (int i = firstRow; i < rows; ++i) {
            const int y = rowsAxis->position(i);
            if (y >= tr)
                break;
            if (tc >= rect.x && i > 0)
                dc.DrawRectangle(rect.x, y - rw, int(std::min<long long>(tc - rect.x, right - rect.x)), rw);
            if (y > bottom)
                break;
        }
    }
    if (c > 0 && tc - c < right && tr > rect.y)
        dc.DrawRectangle(int(tc - c), rect.y, c, int(std::min<long long>(tr - rect.y, bottom - rect.y)));
    if (rw > 0 && tr - rw < bottom && tc > rect.x)
        dc.DrawRectangle(rect.x, int(tr - rw), int(std::min<long long>(tc - rect.x, right - rect.x)), rw);
}

namespace {

// Walks the cells with pixels in the rectangle, row by row, skipping cells covered by a span. visit(row, column)
// answers false to end the walk; rowDone(row) runs after each row the walk finished.
template <class Visit, class RowDone>
void walkCellsIn(const AbstractGrid& grid, const wxRect& rect, Visit&& visit, RowDone&& rowDone)
{
    const int columns = grid.columnCount();
    const int rows = grid.rowCount();
    const GridAxis* cols = grid.columnAxis();
    const GridAxis* rowsAxis = grid.rowAxis();
    int firstRow = -1;
    int firstColumn = -1;
    grid.hitTest(rect.x, rect.y, &firstRow, &firstColumn);
    firstRow = std::max(firstRow, 0);
    firstColumn = std::max(firstColumn, 0);
    const long long bottom = (long long)rect.y + rect.height - 1;
    const long long right = (long long)rect.x + rect.width - 1;
    // Entries that start at or past the total have no pixels (positions saturate on huge axes): the walk ends there.
    const int rowTotal = rowsAxis->totalSize();
    const int columnTotal = cols->totalSize();
    for (int i = firstRow; i < rows && rowsAxis->position(i) <= bottom && rowsAxis->position(i) < rowTotal; ++i) {
        for (int j = firstColumn; j < columns && cols->position(j) <= right && cols->position(j) < columnTotal; ++j) {
            if (grid.columnSpan(i, j) == 0 || grid.rowSpan(i, j) == 0)
                continue;
            if (!visit(i, j))
                return;
        }
        rowDone(i);
    }
}

} // namespace

void AbstractGrid::drawCells(wxDC& dc, const wxRect& rect)
{
    if (columnCount() <= 0 || rowCount() <= 0) {
        m_dirtyCells.clear();
        return;
    }
    std::exception_ptr failure;
    walkCellsIn(
        *this, rect,
        [&](int i, int j) {
            const quor::ModelIndex cell(i, j);
            const bool dirty = !m_fullRepaint && m_dirtyCells.contains(cell);
            if (!m_fullRepaint && !dirty)
                return true;
            const wxRect r = cellRect(i, j);
            dc.DestroyClippingRegion();
            dc.SetClippingRegion(r);
            GridCellContext context(this, &dc, r, i, j, std::uint32_t(cellState(i, j)));
            try {
                drawCell(context, dc, r);
            } catch (...) {
                // One failing cell keeps its background; the rest of the grid still paints.
                if (!failure)
                    failure = std::current_exception();
            }
            if (dirty)
                m_dirtyCells.remove(cell);
            return m_fullRepaint || !m_dirtyCells.isEmpty();
        },
        [&](int i) {
            if (!m_dirtyCells.isEmpty())
                m_dirtyCells.remove(quor::ModelIndex(i, -1));
        });
    m_dirtyCells.clear();
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (...) {
            reportCaughtException();
        }
    }
}

void AbstractGrid::drawAllCells(wxDC& dc, const wxRect& rect)
{
    if (columnCount() <= 0 || rowCount() <= 0)
        return;
    walkCellsIn(
        *this, rect,
        [&](int i, int j) {
            const wxRect r = cellRect(i, j);
            dc.DestroyClippingRegion();
            dc.SetClippingRegion(r);
            GridCellContext context(this, &dc, r, i, j, std::uint32_t(cellState(i, j)));
            drawCell(context, dc, r);
            return true;
        },
        [](int) {});
}

void AbstractGrid::drawCell(GridCellContext& context, wxDC&, const wxRect&)
{
    if (m_renderer)
        m_renderer->draw(context);
}

wxRect AbstractGrid::editorRect(GridCellContext& context)
{
    return m_renderer ? m_renderer->editorRect(context) : context.cellRect;
}

void AbstractGrid::cellColours(const GridCellContext& context, wxColour* background, wxColour* foreground)
{
    const std::uint32_t state = context.state;
    const bool selected = (state & GridCellSelected) != 0;
    wxColour bg;
    wxColour fg;
    const bool active = !m_greyWhenDisabled || (IsEnabled() && !m_inactiveLook);
    if (active) {
        const wxColour base =
            m_alternateRows && (context.row & 1u) ? m_alternateBackground.toWxColour() : m_cellBackground.toWxColour();
        if (selected) {
            fg = m_selectionText.toWxColour();
            if (m_hasFocus || !m_dimUnfocusedSelection) {
                bg = m_selectionBackground.toWxColour();
            } else if (m_hideInactiveSelection) {
                bg = m_cellBackground.toWxColour();
                fg = m_textColour.toWxColour();
            } else {
                bg = midpoint(m_cellBackground.toWxColour(), m_selectionBackground.toWxColour());
            }
        } else {
            bg = base;
            fg = m_textColour.toWxColour();
        }
        if (state & GridCellDisabled)
            fg = selected ? m_inactiveSelectionText.toWxColour() : m_inactiveText.toWxColour();
        if (state & GridCellCurrent) {
            bg = opaque(bg) == opaque(base) ? midpoint(bg, m_selectionBackground.toWxColour()) : midpoint(bg, base);
        }
    } else if (selected && !m_hideInactiveSelection) {
        bg = m_inactiveSelectionBackground.toWxColour();
        fg = m_inactiveSelectionText.toWxColour();
    } else {
        bg = m_inactiveBackground.toWxColour();
        fg = m_inactiveText.toWxColour();
    }
    if (background)
        *background = opaque(bg);
    if (foreground)
        *foreground = opaque(fg);
}

} // namespace quor::gui::wx
