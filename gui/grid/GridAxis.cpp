#include "gui/grid/GridAxis.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quor::gui {

namespace {

// Truncates toward zero like a C cast, but saturates at the int range (and maps NaN to 0).
int truncToInt(double value)
{
    if (!(value == value))
        return 0;
    if (value >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(value);
}

int saturatedAdd(int a, long long b)
{
    const long long sum = (long long)a + b;
    return int(std::clamp<long long>(sum, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace

// ---- GridAxis -------------------------------------------------------------------------------------------------

bool GridAxis::inResizeBand(int pos) const
{
    return float(offsetFromEnd(pos)) >= size(indexAt(pos));
}

int GridAxis::boundaryAt(int pos) const
{
    const int d = offsetFromEnd(pos);
    const int e = indexAt(pos);
    if (e < 0)
        return 0;
    if (d < int(size(e) * 0.5f))
        return saturatedAdd(pos, -(long long)d);
    return saturatedAdd(pos, d);
}

int GridAxis::distanceToBoundary(int pos) const
{
    const long long b = boundaryAt(pos);
    if (b >= pos)
        return int(std::min<long long>(b - pos, std::numeric_limits<int>::max()));
    return int(std::min<long long>(std::max<long long>(pos - b, 0), std::numeric_limits<int>::max()));
}

// ---- GridAxisFixed --------------------------------------------------------------------------------------------

int GridAxisFixed::position(int index) const
{
    return truncToInt(double(index) * double(m_size));
}

int GridAxisFixed::indexAt(int pos) const
{
    if (pos < 0)
        return -1;
    if (pos >= totalSize() || !(m_size > 0.0f))
        return m_count;
    // Positions are truncated products: start from the quotient and settle on the entry whose span holds pos, so
    // that the first pixel of an entry always hits that entry.
    int index = std::clamp(truncToInt(double(pos) / double(m_size)), 0, m_count - 1);
    while (index + 1 < m_count && position(index + 1) <= pos)
        ++index;
    while (index > 0 && position(index) > pos)
        --index;
    return index;
}

int GridAxisFixed::offsetFromEnd(int pos) const
{
    const int total = totalSize();
    if (pos > total)
        return pos - total;
    return int(std::clamp<long long>((long long)pos - position(indexAt(pos) + 1), std::numeric_limits<int>::min(),
                                     std::numeric_limits<int>::max()));
}

bool GridAxisFixed::setSize(int, float size)
{
    m_size = std::max(size, m_minimumSize);
    return true;
}

bool GridAxisFixed::setSizes(const int* values, int n)
{
    if (values && n > 0)
        m_size = std::max(float(values[0]), m_minimumSize);
    return true;
}

float GridAxisFixed::fraction(int index) const
{
    const int total = totalSize();
    return total > 0 ? size(index) / float(total) : 0.0f;
}

void GridAxisFixed::fitToLength(int length)
{
    if (!m_autoFit || m_count <= 0)
        return;
    m_size = float(std::min(std::max(length, m_fitMinimum), m_fitMaximum)) / float(m_count);
}

// ---- GridAxisVariableResize -----------------------------------------------------------------------------------

void GridAxisVariableResize::resetSizes(float size)
{
    m_defaultSize = size;
    double x = 0.0;
    for (int i = 0; i < m_count; ++i) {
        x += size;
        m_ends[i] = truncToInt(x);
    }
}

float GridAxisVariableResize::size(int index) const
{
    if (index < 0 || index >= int(m_ends.size()))
        return 0.0f;
    if (index == 0)
        return float(m_ends[0]);
    return float((long long)m_ends[index] - m_ends[index - 1]);
}

int GridAxisVariableResize::position(int index) const
{
    if (index < 1 || m_ends.empty())
        return 0;
    if (index > int(m_ends.size()))
        return m_ends.back();
    return m_ends[index - 1];
}

int GridAxisVariableResize::indexAt(int pos) const
{
    if (pos < 0)
        return -1;
    const auto first = m_ends.begin();
    const auto found = std::upper_bound(first, first + m_count, pos);
    return int(found - first);
}

int GridAxisVariableResize::endAt(int pos) const
{
    if (m_count <= 0)
        return 0;
    const auto first = m_ends.begin();
    const auto found = std::upper_bound(first, first + m_count, pos);
    return found == first + m_count ? m_ends[m_count - 1] : *found;
}

int GridAxisVariableResize::offsetFromEnd(int pos) const
{
    return saturatedAdd(pos, -(long long)endAt(pos));
}

void GridAxisVariableResize::setCount(int count)
{
    count = std::max(count, 0);
    if (count == m_count)
        return;
    const int old = int(m_ends.size());
    if (old < count)
        m_ends.resize(count, 0);
    m_count = count;
    if (old < count) {
        double x = old > 0 ? double(m_ends[old - 1]) : 0.0;
        for (int i = old; i < count; ++i) {
            x += m_defaultSize;
            m_ends[i] = truncToInt(x);
        }
    }
}

bool GridAxisVariableResize::setSize(int index, float size)
{
    if (index < 0 || index >= m_count)
        return false;
    const int start = index > 0 ? m_ends[index - 1] : 0;
    const int end = truncToInt(double(start) + double(size));
    const long long delta = (long long)end - m_ends[index];
    m_ends[index] = end;
    for (int i = index + 1; i < m_count; ++i)
        m_ends[i] = saturatedAdd(m_ends[i], delta);
    return true;
}

bool GridAxisVariableResize::setFractions(const float* values, int n)
{
    if (!values)
        return false;
    const double scale = std::max(m_fractionScale, fitMinimum());
    double sum = 0.0;
    for (int i = 0; i < n && i < m_count; ++i) {
        sum += scale * double(values[i]);
        m_ends[i] = truncToInt(sum);
    }
    return true;
}

bool GridAxisVariableResize::setSizes(const int* values, int n)
{
    if (!values)
        return false;
    double sum = 0.0;
    for (int i = 0; i < n && i < m_count; ++i) {
        sum += double(values[i]);
        m_ends[i] = truncToInt(sum);
    }
    return true;
}

float GridAxisVariableResize::fraction(int index) const
{
    const int total = totalSize();
    return total > 0 ? size(index) / float(total) : 0.0f;
}

float GridAxisVariableResize::rawSize(int index) const
{
    if (index < 0 || index >= int(m_ends.size()))
        return 0.0f;
    return float(m_ends[index]);
}

bool GridAxisVariableResize::inResizeBand(int pos) const
{
    if (pos < 0 || pos >= totalSize())
        return false;
    return (long long)pos >= (long long)endAt(pos) - m_separatorWidth;
}

// ---- GridAxisVariable -----------------------------------------------------------------------------------------

void GridAxisVariable::setCount(int count)
{
    if (count > int(m_resizableFlags.size()))
        m_resizableFlags.resize(count, false);
    GridAxisVariableResize::setCount(count);
}

bool GridAxisVariable::isResizable(int index) const
{
    return index >= 0 && index < int(m_resizableFlags.size()) && m_resizableFlags[index];
}

void GridAxisVariable::setResizable(int index, bool resizable)
{
    if (index >= 0 && index < int(m_resizableFlags.size()))
        m_resizableFlags[index] = resizable;
}

// ---- GridAxisAutoVariable -------------------------------------------------------------------------------------

int GridAxisAutoVariable::totalSize() const
{
    return truncToInt(m_availableLength);
}

int GridAxisAutoVariable::position(int index) const
{
    if (index <= 0 || !(m_totalWeight > 0.0))
        return 0;
    const int n = std::min(index, int(m_weights.size()));
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        sum += m_weights[i];
    return truncToInt(sum * m_availableLength / m_totalWeight);
}

double GridAxisAutoVariable::sumAt(double h, int* entry) const
{
    double sum = 0.0;
    for (int k = 0; k < m_count; ++k) {
        sum += m_weights[k];
        if (h < sum) {
            if (entry)
                *entry = k;
            return sum;
        }
    }
    if (entry)
        *entry = m_count;
    return m_totalWeight;
}

int GridAxisAutoVariable::indexAt(int pos) const
{
    if (pos < 0)
        return -1;
    if (!(m_availableLength > 0.0) || !(m_totalWeight > 0.0))
        return m_count;
    int entry = m_count;
    sumAt(double(pos) * m_totalWeight / m_availableLength, &entry);
    return entry;
}

int GridAxisAutoVariable::offsetFromEnd(int pos) const
{
    double end = 0.0;
    if (m_availableLength != 0.0 && m_totalWeight > 0.0) {
        const double s = sumAt(double(pos) * m_totalWeight / m_availableLength, nullptr);
        end = m_availableLength * s / m_totalWeight;
    }
    return saturatedAdd(pos, -(long long)truncToInt(end));
}

void GridAxisAutoVariable::setCount(int count)
{
    count = std::max(count, 0);
    if (count == m_count)
        return;
    if (count > int(m_resizableFlags.size()))
        m_resizableFlags.resize(count, false);
    m_count = count;
    m_totalWeight = 0.0;
    if (count > 0) {
        if (int(m_weights.size()) < count)
            m_weights.resize(count, 1.0);
        for (int i = 0; i < count; ++i)
            m_totalWeight += m_weights[i];
    }
}

bool GridAxisAutoVariable::setSize(int index, float size)
{
    if (index < 0 || index + 1 >= m_count || m_availableLength == 0.0 || !(m_totalWeight > 0.0))
        return false;
    const double perPixel = m_totalWeight / m_availableLength;
    double& w = m_weights[index];
    double& next = m_weights[index + 1];
    const double give = std::max(0.0, next - double(m_minimumSize) * perPixel);
    // An entry never shrinks below zero weight, whatever size is asked for.
    const double want = std::max(double(size) * perPixel - w, -w);
    const double d = std::min(give, want);
    w += d;
    next -= d;
    return true;
}

bool GridAxisAutoVariable::setFractions(const float* values, int n)
{
    if (!values)
        return false;
    for (int i = 0; i < n && i < m_count; ++i)
        m_weights[i] = double(values[i]);
    // The total is the sum of every counted weight, so a short list keeps the others' shares consistent.
    m_totalWeight = 0.0;
    for (int i = 0; i < m_count; ++i)
        m_totalWeight += m_weights[i];
    return true;
}

bool GridAxisAutoVariable::setSizes(const int* values, int n)
{
    if (!values)
        return false;
    for (int i = 0; i < n && i < m_count; ++i)
        m_weights[i] = double(values[i]);
    m_totalWeight = 0.0;
    for (int i = 0; i < m_count; ++i)
        m_totalWeight += m_weights[i];
    return true;
}

bool GridAxisAutoVariable::isResizable(int index) const
{
    return index >= 0 && index < m_count && index < int(m_resizableFlags.size()) && m_resizableFlags[index];
}

void GridAxisAutoVariable::setResizable(int index, bool resizable)
{
    if (index >= 0 && index < int(m_resizableFlags.size()))
        m_resizableFlags[index] = resizable;
}

float GridAxisAutoVariable::fraction(int index) const
{
    if (index < 0 || index >= int(m_weights.size()) || !(m_totalWeight > 0.0))
        return 0.0f;
    return float(m_weights[index] / m_totalWeight);
}

float GridAxisAutoVariable::rawSize(int index) const
{
    if (index < 0 || index >= int(m_weights.size()))
        return 0.0f;
    return float(m_weights[index]);
}

bool GridAxisAutoVariable::inResizeBand(int pos) const
{
    if (pos < 0 || pos >= totalSize() || !(m_availableLength > 0.0) || !(m_totalWeight > 0.0))
        return false;
    const double h = double(pos) * m_totalWeight / m_availableLength;
    const double s = sumAt(h, nullptr);
    return h >= s - m_separatorWidth;
}

} // namespace quor::gui
