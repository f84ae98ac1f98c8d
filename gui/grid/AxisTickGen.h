// The one tick and label placement of every numeric axis: for a value range and an axis length in pixels it picks
// a rounded major step and its minor subdivisions, which majors carry labels so that labels do not collide, and
// the decimals of the labels, then hands the ticks out one by one with their pixel positions.
#pragma once

#include "core/text/String.h"

#include <memory>

#include <wx/font.h>
#include <wx/gdicmn.h>

class wxScreenDC;

namespace quor::gui::wx {

// How the generator measures label texts. Callers bracket every group of textExtent calls with begin and end.
class AxisTickGenMetrics {
public:
    virtual ~AxisTickGenMetrics();
    virtual void begin() = 0;
    virtual void end() = 0;
    virtual wxSize textExtent(const String& text) = 0;
};

// Label metrics of a font on a screen DC (made by begin, released by end). An invalid font measures with the
// default GUI font.
class AxisTickGenMetricsWxFont : public AxisTickGenMetrics {
public:
    explicit AxisTickGenMetricsWxFont(const wxFont& font);
    ~AxisTickGenMetricsWxFont() override;
    AxisTickGenMetricsWxFont(const AxisTickGenMetricsWxFont&) = delete;
    AxisTickGenMetricsWxFont& operator=(const AxisTickGenMetricsWxFont&) = delete;

    void begin() override;
    void end() override;
    // Outside begin/end a screen DC is made for the one call.
    wxSize textExtent(const String& text) override;

private:
    wxFont m_font;
    wxScreenDC* m_dc = nullptr;
};

class AxisTickGen {
public:
    // Pixel positions of ticks whose value lies beyond any screen (far off the axis, never drawn) are reported as
    // this distance, so that arithmetic on positions never overflows.
    static constexpr int kFarPosition = 1 << 24;
    // The smallest pixel gap between one label's end and the next label's start.
    static constexpr int kLabelGap = 5;

    // Range 0..1 on 1 pixel, no metrics.
    AxisTickGen();
    // The range on length pixels, labels measured in the font.
    AxisTickGen(double min, double max, int length, const wxFont& font);

    // Stores the settings and lays the ticks out (a length of 0 or less leaves no ticks). The first form measures
    // labels with its own metrics for the font; the second uses the given metrics and keeps no font.
    void configure(double min, double max, int length, const wxFont& font, bool timeLabels, bool horizontal, bool log);
    void configure(double min, double max, int length, std::shared_ptr<AxisTickGenMetrics> metrics, bool timeLabels,
                   bool horizontal, bool log);
    // Computes every derived field from the settings. An empty, reversed or non-finite range, or a logarithmic range
    // that is not above zero, gives no ticks.
    void layout();

    // Starts a pass over the ticks.
    void resetIteration();
    // The next tick of the pass: false when there are no more; else its kind and pixel position.
    bool next(bool& isMinor, bool& isLabelled, int& position);

    double value(unsigned i) const;
    int position(unsigned i) const;
    void labelText(unsigned i, String& out) const;
    // The label of the tick last handed out by next.
    void currentLabelText(String& out) const;
    // The label of the tick last handed out, empty when it would start less than kLabelGap pixels after the end of
    // the previous label of this pass; extent is its length along the axis (0 when emptied).
    void nextLabel(int& extent, String& out);
    // The label with the most characters among the major ticks.
    void longestLabel(String& out) const;
    // The pixel of the value 0 (-1 on a logarithmic axis, 0 without a layout).
    int zeroPosition() const;

    bool isMinor(unsigned i) const;
    unsigned majorNumber(unsigned i) const;
    // The minor tick half-way between two majors (an even subdivision above 2).
    bool isHalfTick(unsigned i) const;
    // Whether a label's width (rather than its height) lies along the axis.
    bool labelAlongWidth() const { return m_labelsAcross ? !m_horizontal : m_horizontal; }

    // Settings read by the next layout.
    void setLabelsAcross(bool across) { m_labelsAcross = across; }
    void setTrimDecimals(bool trim) { m_trimDecimals = trim; }
    // Fixed smallest pixel distances between majors; 0 (or less) lets the label font decide.
    void setValueSpacing(int pixels) { m_valueSpacing = pixels; }
    void setTimeSpacing(int pixels) { m_timeSpacing = pixels; }
    void setMetrics(std::shared_ptr<AxisTickGenMetrics> metrics) { m_metrics = std::move(metrics); }

    // Whether the last layout produced ticks.
    bool isLaidOut() const { return m_laidOut; }
    double min() const { return m_min; }
    double max() const { return m_max; }
    double span() const { return m_span; }
    double majorStep() const { return m_majorStep; }
    double minorStep() const { return m_minorStep; }
    double firstValue() const { return m_firstValue; }
    unsigned subdivisions() const { return m_subdivisions; }
    unsigned majorCount() const { return m_majorCount; }
    unsigned firstMajor() const { return m_firstMajor; }
    unsigned lastIndex() const { return m_lastIndex; }
    int labelSkip() const { return m_labelSkip; }
    int decimals() const { return m_decimals; }
    int length() const { return m_length; }
    bool isLog() const { return m_log; }
    bool hasTimeLabels() const { return m_timeLabels; }
    bool isHorizontal() const { return m_horizontal; }
    const std::shared_ptr<AxisTickGenMetrics>& metrics() const { return m_metrics; }

    // The rounded step for a raw step and its subdivisions: steps 1, 2, 5, 10 with 1, 2, 5, 10 subdivisions
    // (values), or 1.5, 3, 6, 9, 10 with 1, 3, 6, 3, 10 (times), times a power of ten.
    static double niceValueStep(double raw, unsigned& subdivisions);
    static double niceTimeStep(double raw, unsigned& subdivisions);
    // Seconds as a time label: "1:15", "60:00" (hours only above one hour), "1h02:05.5"; the seconds with the given
    // decimals (0 to 15), the whole value rounded to them first.
    static String timeText(double seconds, int decimals);
    // The number of decimals of a value (0 for a whole number, at most 15), 9999 for 0.
    static int decimalsOf(double value);

private:
    void layoutLinear();
    void layoutLog();
    void layoutDecimals();
    void layoutLabelSkip();
    int spacing() const;
    int labelExtent(unsigned i, String& scratch) const;

    double m_min = 0.0;
    double m_max = 1.0;
    double m_minorStep = 1.0;
    double m_firstValue = 0.0;
    double m_span = 1.0;
    double m_majorStep = 1.0;
    int m_labelSkip = 1;
    int m_length = 1;
    unsigned m_index = 0;
    unsigned m_lastIndex = 0;
    int m_position = 0;
    int m_lastLabelEnd = 0;
    unsigned m_subdivisions = 1;
    unsigned m_majorCount = 0;
    unsigned m_firstMajor = 0;
    double m_logMin = 0.0;
    double m_logMax = 1.0;
    int m_decimals = -1;
    bool m_timeLabels = false;
    bool m_horizontal = true;
    bool m_labelsAcross = false;
    bool m_trimDecimals = false;
    bool m_log = false;
    bool m_laidOut = false;
    wxFont m_font;
    std::shared_ptr<AxisTickGenMetrics> m_metrics;
    int m_valueSpacing = 0;
    int m_timeSpacing = 0;
    // Logarithmic mapping: log10 of the smaller range end and the log10 distance of the ends, and the sorted ends.
    double m_logLo = 0.0;
    double m_logSpan = 1.0;
    double m_logRangeLo = 1.0;
    double m_logRangeHi = 10.0;
    String m_label;
};

} // namespace quor::gui::wx
