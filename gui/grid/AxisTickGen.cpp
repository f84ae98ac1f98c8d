#include "gui/grid/AxisTickGen.h"

#include "core/text/Rounding.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <vector>

#include <wx/dcscreen.h>
#include <wx/settings.h>

namespace quor::gui::wx {

namespace axis_tick_detail {

// A pixel distance as an int: truncated toward zero, and kept within ±kFarPosition (NaN counts as far).
int toPixel(double pixels)
{
    constexpr double far = AxisTickGen::kFarPosition;
    if (!(pixels < far))
        return AxisTickGen::kFarPosition;
    if (pixels <= -far)
        return -AxisTickGen::kFarPosition;
    return static_cast<int>(pixels);
}

wxFont fontOrDefault(const wxFont& font)
{
    return font.IsOk() ? font : wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
}

// A positive finite x as mantissa × 10^exponent with the mantissa in [1, 10); values within rounding of a power of
// ten give the mantissa 1. False when x cannot be scaled (0, subnormal extremes, non-finite).
bool decompose(double x, double& mantissa, int& exponent)
{
    if (!(x > 0.0) || !std::isfinite(x))
        return false;
    int e = static_cast<int>(std::floor(std::log10(x)));
    double m = e < 0 ? x * std::pow(10.0, -e) : x / std::pow(10.0, e);
    if (m < 1.0) {
        m *= 10.0;
        --e;
    } else if (m >= 10.0) {
        m /= 10.0;
        ++e;
    }
    if (std::fabs(m - 10.0) < 1e-9) {
        m = 1.0;
        ++e;
    } else if (std::fabs(m - 1.0) < 1e-9) {
        m = 1.0;
    }
    if (!std::isfinite(m) || !(m >= 1.0 && m < 10.0))
        return false;
    mantissa = m;
    exponent = e;
    return true;
}

// mantissa × 10^exponent; a negative exponent divides by the exact power (2 / 10 is the double nearest 0.2, while
// 2 × 0.1 need not be).
double scaled(double mantissa, int exponent)
{
    return exponent < 0 ? mantissa / std::pow(10.0, -exponent) : mantissa * std::pow(10.0, exponent);
}

struct StepRow {
    double above; // the row applies when the mantissa is above this
    double step;
    unsigned subdivisions;
};

double niceStep(double raw, unsigned& subdivisions, const StepRow* rows, size_t count, const StepRow& last)
{
    const double x = raw == 0.0 ? 1.0 : std::fabs(raw);
    double mantissa = 1.0;
    int exponent = 0;
    if (!decompose(x, mantissa, exponent)) {
        // Out of reach of the decimal scaling: the raw step itself, undivided.
        subdivisions = 1;
        return x;
    }
    StepRow chosen = last;
    for (size_t i = 0; i < count; ++i) {
        if (mantissa > rows[i].above) {
            chosen = rows[i];
            break;
        }
    }
    subdivisions = chosen.subdivisions;
    const double step = scaled(chosen.step, exponent);
    if (!(step > 0.0) || !std::isfinite(step)) {
        subdivisions = 1;
        return x;
    }
    return std::copysign(step, raw == 0.0 ? 1.0 : raw);
}

} // namespace axis_tick_detail

// ---- metrics ----

AxisTickGenMetrics::~AxisTickGenMetrics() = default;

AxisTickGenMetricsWxFont::AxisTickGenMetricsWxFont(const wxFont& font) : m_font(axis_tick_detail::fontOrDefault(font))
{
}

AxisTickGenMetricsWxFont::~AxisTickGenMetricsWxFont()
{
    delete m_dc;
}

void AxisTickGenMetricsWxFont::begin()
{
    delete m_dc;
    m_dc = new wxScreenDC;
    m_dc->SetFont(m_font);
}

void AxisTickGenMetricsWxFont::end()
{
    delete m_dc;
    m_dc = nullptr;
}

wxSize AxisTickGenMetricsWxFont::textExtent(const String& text)
{
    if (m_dc)
        return m_dc->GetTextExtent(text);
    wxScreenDC dc;
    dc.SetFont(m_font);
    return dc.GetTextExtent(text);
}

// ---- generator ----

AxisTickGen::AxisTickGen()
{
    layout();
}

AxisTickGen::AxisTickGen(double min, double max, int length, const wxFont& font)
    : m_min(min), m_max(max), m_length(length), m_font(font),
      m_metrics(std::make_shared<AxisTickGenMetricsWxFont>(font))
{
    layout();
}

void AxisTickGen::configure(double min, double max, int length, const wxFont& font, bool timeLabels, bool horizontal,
                            bool log)
{
    if (!(m_font == font))
        m_font = font;
    configure(min, max, length, std::make_shared<AxisTickGenMetricsWxFont>(font), timeLabels, horizontal, log);
}

void AxisTickGen::configure(double min, double max, int length, std::shared_ptr<AxisTickGenMetrics> metrics,
                            bool timeLabels, bool horizontal, bool log)
{
    m_min = min;
    m_max = max;
    m_length = length;
    m_metrics = std::move(metrics);
    m_timeLabels = timeLabels;
    m_horizontal = horizontal;
    m_log = log;
    if (length > 0) {
        layout();
    } else {
        // No pixels, no ticks: the ticks of an earlier layout do not belong to this range.
        m_laidOut = false;
        m_index = 0;
        m_lastIndex = 0;
        m_lastLabelEnd = 0;
    }
}

void AxisTickGen::layout()
{
    m_index = 0;
    m_lastIndex = 0;
    m_lastLabelEnd = 0;
    m_laidOut = false;
    m_span = m_max - m_min;
    // Empty, reversed, NaN and overflowing ranges, and logarithmic ranges reaching 0 or below, are not laid out.
    if (!(m_span > 0.0) || !std::isfinite(m_span) || !std::isfinite(m_min) || !std::isfinite(m_max))
        return;
    if (m_log) {
        if (!(m_min > 0.0))
            return;
        layoutLog();
    } else {
        layoutLinear();
    }
    if (!m_laidOut)
        return;
    layoutDecimals();
    layoutLabelSkip();
}

int AxisTickGen::spacing() const
{
    const int fixed = m_timeLabels ? m_timeSpacing : m_valueSpacing;
    if (fixed > 0)
        return fixed;
    wxScreenDC dc;
    dc.SetFont(axis_tick_detail::fontOrDefault(m_font));
    const int digits = dc.GetTextExtent(L"00").x;
    return std::max(40, digits * (m_timeLabels ? 12 : 8) / 2);
}

double AxisTickGen::niceValueStep(double raw, unsigned& subdivisions)
{
    static constexpr axis_tick_detail::StepRow kRows[] = {{5.0, 10.0, 10}, {2.0, 5.0, 5}, {1.0, 2.0, 2}};
    return axis_tick_detail::niceStep(raw, subdivisions, kRows, std::size(kRows), {0.0, 1.0, 1});
}

double AxisTickGen::niceTimeStep(double raw, unsigned& subdivisions)
{
    static constexpr axis_tick_detail::StepRow kRows[] = {{9.0, 10.0, 10}, {6.0, 9.0, 3}, {3.0, 6.0, 6}, {1.5, 3.0, 3}};
    return axis_tick_detail::niceStep(raw, subdivisions, kRows, std::size(kRows), {0.0, 1.5, 1});
}

void AxisTickGen::layoutLinear()
{
    const int pixels = spacing();
    const int n = std::clamp(m_length / pixels, 1, 100);
    const double raw = m_span / n;
    unsigned subdivisions = 1;
    const bool timeSteps = m_timeLabels && std::max(m_span, m_min) >= 600.0;
    const double step = timeSteps ? niceTimeStep(raw, subdivisions) : niceValueStep(raw, subdivisions);
    if (subdivisions == 0)
        subdivisions = 1;
    const double minor = step / subdivisions;
    if (!(step > 0.0) || !(minor > 0.0) || !std::isfinite(step))
        return;

    m_majorStep = step;
    m_subdivisions = subdivisions;
    m_majorCount = static_cast<unsigned>(std::trunc(m_span / step));
    m_minorStep = minor;
    m_lastIndex = static_cast<unsigned>(std::ceil(m_span / minor)) + 1;

    double r = std::fmod(m_min, step);
    if (r < 0.0)
        r += step;
    // A minimum on a major, give or take binary rounding (3600 is not a whole multiple of the double 0.15), is one.
    if (r < step * 1e-9 || step - r < step * 1e-9)
        r = 0.0;
    if (r > 0.0) {
        // The first minor tick at or above min, counted back from the first major above min.
        m_firstMajor = static_cast<unsigned>(std::floor((step - r) / minor));
        m_firstValue = (m_min - r + step) - m_firstMajor * minor;
    } else {
        m_firstMajor = 0;
        m_firstValue = m_min;
    }
    m_laidOut = true;
}

void AxisTickGen::layoutLog()
{
    m_logRangeLo = std::min(m_min, m_max);
    m_logRangeHi = std::max(m_min, m_max);
    m_logLo = std::log10(m_logRangeLo);
    m_logSpan = std::log10(m_logRangeHi) - m_logLo;
    if (!(m_logSpan > 0.0) || !std::isfinite(m_logSpan) || !std::isfinite(m_logLo))
        return;
    m_subdivisions = 10;
    m_logMin = std::log10(m_min);
    m_logMax = std::log10(m_max);
    m_firstValue = std::ceil(m_logMin);
    // A range within one decade has no whole decade: its ticks are those of the decade starting at min.
    const double decades = std::floor(m_logMax) - std::ceil(m_logMin);
    m_majorCount = decades > 0.0 ? static_cast<unsigned>(std::min(decades, 100.0)) : 0u;
    m_firstMajor = 10;
    m_minorStep = 1.0;
    m_lastIndex = 10 * (m_majorCount + 2) + 1;
    m_laidOut = true;
}

void AxisTickGen::layoutDecimals()
{
    if (m_trimDecimals && !m_timeLabels) {
        // Zero fits any number of decimals: it counts only when every major is zero.
        std::vector<int> counts;
        for (unsigned i = m_firstMajor; i < m_lastIndex; ++i) {
            if (isMinor(i))
                continue;
            const int d = decimalsOf(value(i));
            if (d != 9999)
                counts.push_back(d);
        }
        if (counts.empty()) {
            m_decimals = -1;
            return;
        }
        std::sort(counts.begin(), counts.end());
        const int smallest = counts.front();
        const auto sharing = std::count(counts.begin(), counts.end(), smallest);
        const auto second = std::upper_bound(counts.begin(), counts.end(), smallest);
        if (second == counts.end())
            m_decimals = smallest;
        else
            m_decimals = sharing > 2 ? *second : smallest + 1;
        return;
    }
    double a = 0.0;
    if (m_log) {
        const double l = std::log10(m_min);
        a = std::pow(10.0, l < 0.0 ? std::floor(l) : std::ceil(l));
    } else {
        a = m_majorStep - std::trunc(m_majorStep);
    }
    m_decimals = 0;
    if (a != 0.0 && std::fabs(a) < 1.0)
        m_decimals = static_cast<int>(-std::floor(std::log10(std::fabs(a))));
}

int AxisTickGen::labelExtent(unsigned i, String& scratch) const
{
    labelText(i, scratch);
    const wxSize size = m_metrics->textExtent(scratch);
    return labelAlongWidth() ? size.x : size.y;
}

void AxisTickGen::layoutLabelSkip()
{
    m_labelSkip = 1;
    if (!m_metrics)
        return;
    // Positions and extents of the majors, each label measured once. Majors that lie beyond any screen never
    // collide with anything that is drawn.
    std::vector<int> positions;
    std::vector<int> extents;
    String scratch;
    m_metrics->begin();
    for (unsigned i = 0; i <= m_lastIndex; ++i) {
        if (isMinor(i))
            continue;
        const int p = position(i);
        if (p >= kFarPosition || p <= -kFarPosition)
            continue;
        positions.push_back(p);
        extents.push_back(labelExtent(i, scratch));
    }
    m_metrics->end();

    const size_t n = positions.size();
    for (size_t k = 1; k < n; ++k) {
        int end = positions[0] + extents[0];
        bool collides = false;
        for (size_t j = k; j < n; j += k) {
            if (positions[j] < end + kLabelGap) {
                collides = true;
                break;
            }
            end = positions[j] + extents[j];
        }
        if (!collides) {
            m_labelSkip = static_cast<int>(k);
            return;
        }
    }
    // Only the first label fits.
    m_labelSkip = static_cast<int>(std::max<size_t>(n, 1));
}

void AxisTickGen::resetIteration()
{
    m_index = 0;
    m_lastLabelEnd = 0;
}

bool AxisTickGen::next(bool& minor, bool& labelled, int& position)
{
    if (!m_laidOut || m_index > m_lastIndex)
        return false;
    minor = isMinor(m_index);
    labelled = !minor && majorNumber(m_index) % static_cast<unsigned>(std::max(m_labelSkip, 1)) == 0;
    position = m_position = this->position(m_index);
    ++m_index;
    return true;
}

double AxisTickGen::value(unsigned i) const
{
    if (m_log) {
        // Ticks before the first major belong to no decade: they lie beyond the axis.
        if (i < m_firstMajor)
            return std::numeric_limits<double>::infinity();
        const unsigned q = (i - m_firstMajor) / 10;
        const unsigned m = (i - m_firstMajor) % 10;
        const double c = std::pow(10.0, q + m_logMin);
        return m == 0 ? c : c + (10.0 * c - c) * m / 10.0;
    }
    const double v = i * m_minorStep + m_firstValue;
    // A tick that should be 0 comes out as a rounding residue (-1 + 5 × 0.2); it is 0.
    return std::fabs(v) < m_minorStep * 1e-9 ? 0.0 : v;
}

int AxisTickGen::position(unsigned i) const
{
    if (!m_laidOut)
        return 0;
    if (m_log)
        return axis_tick_detail::toPixel((std::log10(value(i)) - m_logLo) / m_logSpan * m_length);
    return axis_tick_detail::toPixel((i * m_minorStep + (m_firstValue - m_min)) / m_span * m_length);
}

bool AxisTickGen::isMinor(unsigned i) const
{
    return i < m_firstMajor || (m_subdivisions != 0 && (i - m_firstMajor) % m_subdivisions != 0);
}

unsigned AxisTickGen::majorNumber(unsigned i) const
{
    if (i < m_firstMajor)
        return 0;
    return m_subdivisions == 0 ? i - m_firstMajor : (i - m_firstMajor) / m_subdivisions;
}

bool AxisTickGen::isHalfTick(unsigned i) const
{
    const long long s = m_subdivisions;
    if (s <= 2 || s % 2 != 0 || !isMinor(i))
        return false;
    long long r = (s + static_cast<long long>(i) - static_cast<long long>(m_firstMajor)) % s;
    if (r < 0)
        r += s;
    return r == s / 2;
}

int AxisTickGen::decimalsOf(double value)
{
    if (value == 0.0)
        return 9999;
    return fractionDigits(value);
}

String AxisTickGen::timeText(double seconds, int decimals)
{
    String out;
    if (!std::isfinite(seconds))
        return toString(seconds);
    decimals = std::clamp(decimals, 0, 15);
    // Rounded first, so that 59.96 s with one decimal reads 1:00.0 and not 0:60.0.
    const double rounded = roundToDecimals(seconds, decimals);
    const double total = std::fabs(rounded);
    out = rounded < 0.0 ? L"-" : L"";
    double rest = total;
    const bool hours = total > 3600.0;
    if (hours) {
        const double h = std::trunc(total / 3600.0);
        out += toString(h, 'f', 0);
        out += L"h";
        rest = total - h * 3600.0;
    }
    const double minutes = std::trunc(rest / 60.0);
    const double s = roundToDecimals(rest - minutes * 60.0, decimals);
    const String minuteText = toString(minutes, 'f', 0);
    if (hours && minuteText.length() < 2)
        out += L"0";
    out += minuteText;
    out += s < 10.0 ? L":0" : L":";
    out += toString(s, 'f', decimals);
    return out;
}

void AxisTickGen::labelText(unsigned i, String& out) const
{
    const double v = value(i);
    if (m_timeLabels) {
        out = timeText(v, m_decimals);
    } else if (m_trimDecimals && m_decimals >= 0) {
        const String full = toString(v, 'f', -1);
        const size_t point = full.find_first_of(L".,");
        const size_t digits = point == String::npos ? 0 : full.length() - point - 1;
        if (digits > static_cast<size_t>(m_decimals))
            out.clear();
        else
            out = toString(v, 'f', m_decimals);
    } else {
        out = toString(v, 'g', -1);
    }
}

void AxisTickGen::currentLabelText(String& out) const
{
    if (m_index == 0) {
        out.clear();
        return;
    }
    labelText(m_index - 1, out);
}

void AxisTickGen::nextLabel(int& extent, String& out)
{
    currentLabelText(out);
    extent = 0;
    if (m_metrics) {
        m_metrics->begin();
        const wxSize size = m_metrics->textExtent(out);
        m_metrics->end();
        extent = labelAlongWidth() ? size.x : size.y;
    }
    if (m_index <= 1) {
        m_lastLabelEnd = extent + m_position;
    } else if (m_position - kLabelGap < m_lastLabelEnd) {
        out.clear();
        extent = 0;
    } else {
        m_lastLabelEnd = extent + m_position;
    }
}

void AxisTickGen::longestLabel(String& out) const
{
    out.clear();
    if (!m_laidOut)
        return;
    String text;
    for (unsigned i = 0; i < m_lastIndex; ++i) {
        if (isMinor(i))
            continue;
        labelText(i, text);
        if (text.length() > out.length())
            out = text;
    }
}

int AxisTickGen::zeroPosition() const
{
    if (m_log)
        return -1;
    if (m_length == 0 || !m_laidOut)
        return 0;
    return axis_tick_detail::toPixel(-m_min / (m_span / m_length));
}

} // namespace quor::gui::wx
