#include "gui/grid/AxisRenderer.h"

#include "gui/wx/App.h"

#include <cmath>
#include <cstdlib>

#include <wx/dc.h>
#include <wx/pen.h>
#include <wx/settings.h>

namespace quor::gui::wx {

// ---- style ----

AxisRendererStyle::AxisRendererStyle()
{
    if (App::currentThemeMode() == 1) {
        minorGridColour = SmartColour(wxColour(48, 48, 50));
        majorGridColour = SmartColour(wxColour(62, 62, 66));
        textColour = SmartColour(static_cast<int>(wxSYS_COLOUR_WINDOWTEXT));
    } else {
        minorGridColour = SmartColour(wxColour(240, 240, 240));
        majorGridColour = SmartColour(wxColour(224, 224, 224));
        textColour = SmartColour(*wxBLACK);
    }
}

// ---- renderer ----

AxisRenderer::AxisRenderer() = default;

AxisRenderer::~AxisRenderer() = default;

void AxisRenderer::setRange(double min, double max)
{
    m_scale = AxisScale();
    m_scale.min = min;
    m_scale.max = max;
}

bool AxisRenderer::prepare(wxDC& dc, const wxRect& rect)
{
    const double lo = m_scale.activeMin();
    const double hi = m_scale.activeMax();
    if (!(hi - lo > 0.0) || !std::isfinite(hi - lo))
        return false;
    if (m_scale.log && !(lo > 0.0))
        return false;
    const int extent = m_style.horizontal ? rect.width : rect.height;
    if (extent <= 0)
        return false;
    m_ticks.configure(lo, hi, extent - 1, dc.GetFont(), m_timeLabels, m_style.horizontal, m_scale.log);
    m_ticks.resetIteration();
    return true;
}

void AxisRenderer::drawGrid(wxDC& dc, const wxRect& rect, bool minor)
{
    if (!prepare(dc, rect))
        return;
    const SmartColour& colour = minor ? m_style.minorGridColour : m_style.majorGridColour;
    dc.SetPen(wxPen(colour.toWxColour(), 1, wxPENSTYLE_SOLID));
    bool isMinor = false;
    bool labelled = false;
    int position = 0;
    while (m_ticks.next(isMinor, labelled, position)) {
        if (isMinor != minor)
            continue;
        if (m_style.horizontal) {
            const int x = rect.x + position;
            if (x > rect.x + rect.width - 1)
                continue;
            dc.DrawLine(x, rect.y, x, rect.y + rect.height);
        } else {
            const int y = rect.y + rect.height - position - 1;
            if (y < rect.y)
                continue;
            dc.DrawLine(rect.x, y, rect.x + rect.width, y);
        }
    }
}

void AxisRenderer::drawMinorGrid(wxDC& dc, const wxRect& rect)
{
    drawGrid(dc, rect, true);
}

void AxisRenderer::drawMajorGrid(wxDC& dc, const wxRect& rect)
{
    drawGrid(dc, rect, false);
}

void AxisRenderer::drawTicks(wxDC& dc, const wxRect& rect, bool showLabels)
{
    AxisTickPainter painter(*this, dc, rect, showLabels ? 1 : 0);
    while (painter.next()) {
        if (painter.isOutside())
            continue;
        dc.DrawLine(painter.markStart(), painter.markEnd());
        if (painter.labelSize().x > 0 && !m_label.empty())
            dc.DrawText(m_label, painter.labelPosition());
    }
}

void AxisRenderer::drawTicks(wxDC& dc, const wxRect& rect)
{
    drawTicks(dc, rect, m_style.showLabels);
}

void AxisRenderer::draw(wxDC& dc, const wxRect& rect)
{
    if (m_style.showGrid) {
        drawMinorGrid(dc, rect);
        drawMajorGrid(dc, rect);
    }
    drawTicks(dc, rect);
}

wxRect AxisRenderer::measure(wxDC& dc, const wxRect& rect)
{
    wxRect united;
    bool any = false;
    AxisTickPainter painter(*this, dc, rect, 1);
    while (painter.next()) {
        if (painter.isOutside() || !painter.isLabelled() || m_label.empty())
            continue;
        united = any ? united.Union(painter.labelRect()) : painter.labelRect();
        any = true;
    }
    if (!any)
        return wxRect();
    // The marks and the gap lie between the labels and the rectangle.
    const int grow = m_style.majorTickLength + m_style.labelGap;
    if (m_style.horizontal) {
        united.height += grow;
        if (!m_style.mirrored)
            united.y -= grow;
    } else {
        united.width += grow;
        if (m_style.mirrored)
            united.x -= grow;
    }
    return united;
}

// ---- one pass ----

AxisTickPainter::AxisTickPainter(AxisRenderer& renderer, wxDC& dc, const wxRect& rect, int drawLabels)
    : m_renderer(renderer), m_dc(dc), m_rect(rect), m_drawLabels(drawLabels), m_x1(rect.x), m_y1(rect.y),
      m_x2(rect.x + rect.width - 1), m_y2(rect.y + rect.height - 1)
{
    m_prepared = renderer.prepare(dc, rect);
    if (m_prepared)
        dc.SetPen(wxPen(renderer.style().textColour.toWxColour(), 1, wxPENSTYLE_SOLID));
}

bool AxisTickPainter::next()
{
    if (!m_prepared)
        return false;
    int position = 0;
    if (!m_renderer.ticks().next(m_minor, m_labelled, position))
        return false;
    m_outside = false;
    m_offset = position;
    const AxisRendererStyle& style = m_renderer.style();
    if (style.horizontal) {
        const int x = m_rect.x + position;
        if (x > m_rect.x + m_rect.width - 1) {
            m_outside = true;
            return true;
        }
        m_x1 = m_x2 = x;
        m_y1 = style.mirrored ? m_rect.y - 1 : m_rect.y + m_rect.height;
    } else {
        const int y = m_rect.y + m_rect.height - position - 1;
        if (y < m_rect.y) {
            m_outside = true;
            return true;
        }
        m_y1 = m_y2 = y;
        m_x1 = style.mirrored ? m_rect.x + m_rect.width : m_rect.x - 1;
    }
    m_tickLength = m_minor ? style.minorTickLength : style.majorTickLength;
    if (style.mirrored)
        m_tickLength = -m_tickLength;
    m_tickExtent = std::abs(m_tickLength);

    if (!m_labelled || m_drawLabels == 0) {
        m_labelSize = wxSize(0, 0);
        return true;
    }
    String& label = m_renderer.label();
    m_renderer.ticks().currentLabelText(label);
    m_labelSize = label.empty() ? wxSize(0, 0) : m_dc.GetTextExtent(label);
    if (style.horizontal) {
        const int x = m_x1 - m_labelSize.x / 2;
        const int y = style.mirrored ? m_y1 - m_labelSize.y - style.majorTickLength - style.labelGap
                                     : m_y1 + style.majorTickLength + style.labelGap;
        m_labelPosition = wxPoint(x, y);
    } else {
        const int y = m_y1 - m_labelSize.y / 2;
        const int x = style.mirrored ? m_x1 + m_tickExtent + style.labelGap
                                     : m_x1 - m_labelSize.x - m_tickExtent - style.labelGap;
        m_labelPosition = wxPoint(x, y);
    }
    return true;
}

wxPoint AxisTickPainter::markStart() const
{
    return m_renderer.style().horizontal ? wxPoint(m_x1, m_y1) : wxPoint(m_x1 - m_tickLength, m_y1);
}

wxPoint AxisTickPainter::markEnd() const
{
    return m_renderer.style().horizontal ? wxPoint(m_x1, m_y1 + m_tickLength) : wxPoint(m_x1, m_y1);
}

} // namespace quor::gui::wx
