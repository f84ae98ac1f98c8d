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

struct RectKey {
    int x, y, width, height;
    auto operator<=>(const RectKey&) const = default;
};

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
    // The list holds no duplicates: only the new pieces can repeat a rectangle, among themselves or one kept as it
    // was. They are few, so only their keys are sorted and looked up.
    std::vector<wxRect> result;
    result.reserve(freeRects.size() + 4);
    std::vector<bool> isPiece;
    isPiece.reserve(freeRects.size() + 4);
    std::vector<RectKey> pieceKeys;
    const auto keyOf = [](const wxRect& rect) { return RectKey{rect.x, rect.y, rect.width, rect.height}; };
    const auto addPiece = [&](int x, int y, long long width, long long height) {
        if (width <= 0 || height <= 0)
            return;
        result.emplace_back(x, y, toInt(width), toInt(height));
        isPiece.push_back(true);
        pieceKeys.push_back(keyOf(result.back()));
    };
    const long long occupiedRight = lastPixel(occupied.x, occupied.width);
    const long long occupiedBottom = lastPixel(occupied.y, occupied.height);
    const bool occupiedEmpty = occupied.width <= 0 || occupied.height <= 0;
    for (const wxRect& free : freeRects) {
        const long long freeRight = lastPixel(free.x, free.width);
        const long long freeBottom = lastPixel(free.y, free.height);
        const bool intersects = !occupiedEmpty && free.x <= occupiedRight && occupied.x <= freeRight &&
                                free.y <= occupiedBottom && occupied.y <= freeBottom;
        if (!intersects) {
            result.push_back(free);
            isPiece.push_back(false);
        } else {
            if (occupied.x > free.x)
                addPiece(free.x, free.y, static_cast<long long>(occupied.x) - free.x, free.height);
            if (occupied.y > free.y)
                addPiece(free.x, free.y, free.width, static_cast<long long>(occupied.y) - free.y);
            if (occupiedRight < freeRight)
                addPiece(toInt(occupiedRight), free.y, freeRight - occupiedRight, free.height);
            if (occupiedBottom < freeBottom)
                addPiece(free.x, toInt(occupiedBottom), free.width, freeBottom - occupiedBottom);
        }
        if (result.size() > 2 * kMaxFreeRects)
            return false;
    }
    if (!pieceKeys.empty()) {
        std::sort(pieceKeys.begin(), pieceKeys.end());
        pieceKeys.erase(std::unique(pieceKeys.begin(), pieceKeys.end()), pieceKeys.end());
        std::vector<bool> seen(pieceKeys.size(), false);
        std::size_t kept = 0;
        for (std::size_t i = 0; i < result.size(); ++i) {
            const wxRect& rect = result[i];
            // A piece ends just before the occupied rectangle or begins on its last column or row; a rectangle
            // kept as it was that does neither repeats no piece.
            const bool mayRepeat = isPiece[i] || lastPixel(rect.x, rect.width) == occupied.x - 1LL ||
                                   lastPixel(rect.y, rect.height) == occupied.y - 1LL || rect.x == occupiedRight ||
                                   rect.y == occupiedBottom;
            if (!mayRepeat) {
                result[kept++] = rect;
                continue;
            }
            const RectKey key = keyOf(rect);
            const auto found = std::lower_bound(pieceKeys.begin(), pieceKeys.end(), key);
            if (found != pieceKeys.end() && *found == key) {
                const auto index = static_cast<std::size_t>(found - pieceKeys.begin());
                if (seen[index])
                    continue;
                seen[index] = true;
            }
            result[kept++] = result[i];
        }
        result.resize(kept);
    }
    if (result.size() > kMaxFreeRects)
        return false;
    freeRects.swap(result);
    return true;
}

void FreeList::update(const wxSize& area, const std::vector<wxRect>& occupied)
{
    const bool extends = area == m_area && occupied.size() >= m_occupied.size() &&
                         std::equal(m_occupied.begin(), m_occupied.end(), occupied.begin());
    std::size_t done = m_occupied.size();
    if (!extends) {
        m_area = area;
        m_occupied.clear();
        m_rects.clear();
        m_overflow = false;
        if (area.x > 0 && area.y > 0)
            m_rects.emplace_back(0, 0, area.x, area.y);
        done = 0;
    }
    for (std::size_t i = done; i < occupied.size(); ++i) {
        if (!m_overflow && !subtractOccupiedRect(m_rects, occupied[i]))
            m_overflow = true;
        m_occupied.push_back(occupied[i]);
    }
}

FreePlacement FreeList::find(const wxSize& window) const
{
    FreePlacement placement;
    placement.position = wxPoint(kNoFitPosition, kNoFitPosition);
    placement.freeCount = m_rects.size();
    if (m_occupied.empty()) {
        placement.position = wxPoint(0, 0);
        placement.fits = true;
        return placement;
    }
    if (m_overflow)
        return placement;
    // One pixel of allowance: a window may share its last line with a neighbour's first.
    const auto widthFits = [&window](const wxRect& free) { return window.x <= static_cast<long long>(free.width) + 1; };
    const auto heightFits = [&window](const wxRect& free) {
        return window.y <= static_cast<long long>(free.height) + 1;
    };
    const auto snug = [&](const wxRect& free) {
        return (window.x == static_cast<long long>(free.width) + 1 && heightFits(free)) ||
               (window.y == static_cast<long long>(free.height) + 1 && widthFits(free));
    };
    const auto loose = [&](const wxRect& free) { return widthFits(free) && heightFits(free); };
    // Both passes in one walk: the leftmost snug rectangle, else the leftmost that fits.
    const wxRect* snugBest = nullptr;
    const wxRect* looseBest = nullptr;
    for (const wxRect& free : m_rects) {
        if (!loose(free))
            continue;
        if (!looseBest || free.x < looseBest->x)
            looseBest = &free;
        if ((!snugBest || free.x < snugBest->x) && snug(free))
            snugBest = &free;
    }
    const wxRect* found = snugBest ? snugBest : looseBest;
    if (found) {
        placement.position = found->GetTopLeft();
        placement.fits = true;
    }
    return placement;
}

FreePlacement findFreePlacement(const wxSize& area, const std::vector<wxRect>& occupied, const wxSize& window)
{
    FreeList list;
    list.update(area, occupied);
    return list.find(window);
}

} // namespace placed
