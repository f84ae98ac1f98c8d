#include "dock/PlacedLayoutGeometry.h"

#include "dock/DragInterfaces.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace placed {

namespace {

// Distances in 64 bits: rectangles of a corrupt record may lie far apart.
bool within(long long a, long long b)
{
    return std::llabs(a - b) <= kSnapDistance;
}

long long lastPixel(int position, int size)
{
    return static_cast<long long>(position) + size - 1;
}

int toInt(long long value)
{
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

} // namespace

bool snapEdge(int edge, wxRect& rect, const wxRect& other)
{
    switch (edge) {
    case ResizeEdge::Top:
        if (within(other.y, rect.y)) {
            rect.y = other.y;
            return true;
        }
        if (within(lastPixel(other.y, other.height), rect.y)) {
            rect.y = toInt(lastPixel(other.y, other.height));
            return true;
        }
        return false;
    case ResizeEdge::Left:
        if (within(other.x, rect.x)) {
            rect.x = other.x;
            return true;
        }
        if (within(lastPixel(other.x, other.width), rect.x)) {
            rect.x = toInt(lastPixel(other.x, other.width));
            return true;
        }
        return false;
    case ResizeEdge::Bottom: {
        const long long bottom = lastPixel(rect.y, rect.height);
        if (within(other.y, bottom)) {
            rect.height = toInt(static_cast<long long>(other.y) - rect.y + 1);
            return true;
        }
        if (within(lastPixel(other.y, other.height), bottom)) {
            rect.height = toInt(static_cast<long long>(other.y) + other.height - rect.y);
            return true;
        }
        return false;
    }
    case ResizeEdge::Right: {
        const long long right = lastPixel(rect.x, rect.width);
        if (within(other.x, right)) {
            rect.width = toInt(static_cast<long long>(other.x) - rect.x + 1);
            return true;
        }
        if (within(lastPixel(other.x, other.width), right)) {
            rect.width = toInt(static_cast<long long>(other.x) + other.width - rect.x);
            return true;
        }
        return false;
    }
    default:
        return false;
    }
}

bool subtractOccupiedRect(std::vector<wxRect>& freeRects, const wxRect& occupied)
{
    std::vector<wxRect> result;
    result.reserve(freeRects.size() + 4);
    const auto keep = [&result](int x, int y, long long width, long long height) {
        if (width > 0 && height > 0)
            result.emplace_back(x, y, toInt(width), toInt(height));
    };
    for (const wxRect& free : freeRects) {
        if (!free.Intersects(occupied)) {
            result.push_back(free);
        } else {
            if (occupied.x > free.x)
                keep(free.x, free.y, static_cast<long long>(occupied.x) - free.x, free.height);
            if (occupied.y > free.y)
                keep(free.x, free.y, free.width, static_cast<long long>(occupied.y) - free.y);
            const long long right = lastPixel(occupied.x, occupied.width);
            const long long freeRight = lastPixel(free.x, free.width);
            if (right < freeRight)
                keep(toInt(right), free.y, freeRight - right, free.height);
            const long long bottom = lastPixel(occupied.y, occupied.height);
            const long long freeBottom = lastPixel(free.y, free.height);
            if (bottom < freeBottom)
                keep(free.x, toInt(bottom), free.width, freeBottom - bottom);
        }
        if (result.size() > kMaxFreeRects)
            return false;
    }
    freeRects.swap(result);
    return true;
}

FreePlacement findFreePlacement(const wxSize& area, const std::vector<wxRect>& occupied, const wxSize& window)
{
    FreePlacement placement;
    if (occupied.empty()) {
        placement.fits = true;
        return placement;
    }
    std::vector<wxRect> freeRects{wxRect(0, 0, area.x, area.y)};
    if (area.x <= 0 || area.y <= 0)
        freeRects.clear();
    for (const wxRect& rect : occupied) {
        if (!subtractOccupiedRect(freeRects, rect)) {
            placement.position = wxPoint(kNoFitPosition, kNoFitPosition);
            placement.freeCount = freeRects.size();
            return placement;
        }
    }
    placement.freeCount = freeRects.size();
    std::stable_sort(freeRects.begin(), freeRects.end(), [](const wxRect& a, const wxRect& b) { return a.x < b.x; });
    // One pixel of allowance: a window may share its last line with a neighbour's first.
    const auto widthFits = [&window](const wxRect& free) { return window.x <= static_cast<long long>(free.width) + 1; };
    const auto heightFits = [&window](const wxRect& free) {
        return window.y <= static_cast<long long>(free.height) + 1;
    };
    const auto snug = [&](const wxRect& free) {
        return (window.x == static_cast<long long>(free.width) + 1 && heightFits(free)) ||
               (window.y == static_cast<long long>(free.height) + 1 && widthFits(free));
    };
    auto found = std::find_if(freeRects.begin(), freeRects.end(), snug);
    if (found == freeRects.end())
        found = std::find_if(freeRects.begin(), freeRects.end(),
                             [&](const wxRect& free) { return widthFits(free) && heightFits(free); });
    if (found == freeRects.end()) {
        placement.position = wxPoint(kNoFitPosition, kNoFitPosition);
        return placement;
    }
    placement.position = found->GetTopLeft();
    placement.fits = true;
    return placement;
}

} // namespace placed
