// The ready-made axis drawer of the plot views: grid lines, tick marks and labels along one side of a plot rectangle,
// placed by its own tick generator over a linear or logarithmic scale.
#pragma once

#include "core/text/String.h"
#include "gui/grid/AxisTickGen.h"
#include "units/colour/SmartColour.h"

#include <wx/gdicmn.h>

class wxDC;

namespace quor::gui::wx {

// The value range of an axis: the range the renderer uses is (altMin, altMax) when useAltRange is set, else
// (min, max).
struct AxisScale {
    bool useAltRange = false;
    bool log = false;
    double min = 0.0;
    double max = 1.0;
    double altMin = 0.0;
    double altMax = 0.0;
    // Kept for the owners of the scale; the renderer does not read it.
    bool enabled = true;
    // The logarithmic range and its logs.
    double logRangeMin = 1.0;
    double logRangeMax = 10.0;
    double logMin = 0.0;
    double logMax = 1.0;

    double activeMin() const { return useAltRange ? altMin : min; }
    double activeMax() const { return useAltRange ? altMax : max; }
};

// Where and how an axis is drawn. A horizontal axis lies below the rectangle and a vertical one to its left, unless
// mirrored (above, or to the right).
struct AxisRendererStyle {
    // The light set; in the dark theme (at construction) the grid is dark and the marks take the window text
    // colour.
    AxisRendererStyle();

    bool horizontal = true;
    bool mirrored = false;
    bool showGrid = true;
    bool showLabels = true;
    int minorTickLength = 2;
    int majorTickLength = 4;
    int labelGap = 2;
    SmartColour minorGridColour;
    SmartColour majorGridColour;
    // The tick marks; labels are drawn in the DC's text colour.
    SmartColour textColour;
};

class AxisRenderer {
public:
    AxisRenderer();
    virtual ~AxisRenderer();

    // A linear scale over min..max (no alternative range, the default logarithmic range).
    void setRange(double min, double max);
    void setScale(const AxisScale& scale) { m_scale = scale; }
    const AxisScale& scale() const { return m_scale; }
    // Values are seconds and labels read as times.
    void setTimeLabels(bool timeLabels) { m_timeLabels = timeLabels; }
    bool hasTimeLabels() const { return m_timeLabels; }

    void setStyle(const AxisRendererStyle& style) { m_style = style; }
    const AxisRendererStyle& style() const { return m_style; }
    void setHorizontal(bool horizontal) { m_style.horizontal = horizontal; }
    bool isHorizontal() const { return m_style.horizontal; }
    void setMirrored(bool mirrored) { m_style.mirrored = mirrored; }
    void hideGrid() { m_style.showGrid = false; }
    void setMinorGridColour(const SmartColour& colour) { m_style.minorGridColour = colour; }
    void setMajorGridColour(const SmartColour& colour) { m_style.majorGridColour = colour; }
    void setTextColour(const SmartColour& colour) { m_style.textColour = colour; }

    // Lays the ticks out for the rectangle in the DC's font and starts a pass: false, and nothing to draw, for an
    // empty, reversed or non-finite range, a logarithmic range not above zero, or a rectangle without extent along
    // the axis.
    bool prepare(wxDC& dc, const wxRect& rect);
    // Grid lines across the rectangle at the minor (major) ticks.
    void drawMinorGrid(wxDC& dc, const wxRect& rect);
    void drawMajorGrid(wxDC& dc, const wxRect& rect);
    // Tick marks outside the rectangle, with labels when asked (the style's showLabels for the second form).
    void drawTicks(wxDC& dc, const wxRect& rect, bool showLabels);
    void drawTicks(wxDC& dc, const wxRect& rect);
    // Both grids when the style shows them, then the ticks.
    void draw(wxDC& dc, const wxRect& rect);
    // The area the labels and tick marks take beside the rectangle; empty when nothing is labelled.
    wxRect measure(wxDC& dc, const wxRect& rect);

    AxisTickGen& ticks() { return m_ticks; }
    const AxisTickGen& ticks() const { return m_ticks; }
    // The text buffer of the current label.
    String& label() { return m_label; }

private:
    void drawGrid(wxDC& dc, const wxRect& rect, bool minor);

    AxisScale m_scale;
    bool m_timeLabels = false;
    AxisRendererStyle m_style;
    String m_label;
    AxisTickGen m_ticks;
};

// One drawing pass over the ticks of an axis: the geometry of each tick mark and of its label.
class AxisTickPainter {
public:
    // Prepares the renderer for the DC and rectangle and selects a 1-pixel pen of the mark colour. Without labels
    // (drawLabels 0) every label size is 0 by 0.
    AxisTickPainter(AxisRenderer& renderer, wxDC& dc, const wxRect& rect, int drawLabels);

    // Whether the renderer's preparation succeeded (else there are no ticks).
    bool isPrepared() const { return m_prepared; }
    // The next tick: false when there are no more. A tick beyond the rectangle sets outside and changes nothing else.
    bool next();

    // The base point of the current tick is (x1, y1): on the line just outside the rectangle (x1 = x2 for a
    // horizontal axis, y1 = y2 for a vertical one).
    int x1() const { return m_x1; }
    int y1() const { return m_y1; }
    int x2() const { return m_x2; }
    int y2() const { return m_y2; }
    int offset() const { return m_offset; }
    bool isMinor() const { return m_minor; }
    bool isLabelled() const { return m_labelled; }
    bool isOutside() const { return m_outside; }
    // Signed (negative on the far side) and absolute tick length.
    int tickLength() const { return m_tickLength; }
    int tickExtent() const { return m_tickExtent; }
    // The label rectangle; its text is the renderer's label().
    wxSize labelSize() const { return m_labelSize; }
    wxPoint labelPosition() const { return m_labelPosition; }
    wxRect labelRect() const { return wxRect(m_labelPosition, m_labelSize); }
    // The mark as a line for wxDC::DrawLine: (x, y0)-(x, y0 + length) or (x0 - length, y)-(x0, y).
    wxPoint markStart() const;
    wxPoint markEnd() const;

private:
    AxisRenderer& m_renderer;
    wxDC& m_dc;
    wxRect m_rect;
    int m_drawLabels;
    bool m_prepared = false;
    int m_x1;
    int m_y1;
    int m_x2;
    int m_y2;
    int m_offset = 0;
    bool m_minor = false;
    bool m_labelled = false;
    int m_tickLength = 0;
    int m_tickExtent = 0;
    wxSize m_labelSize;
    wxPoint m_labelPosition;
    bool m_outside = false;
};

} // namespace quor::gui::wx
