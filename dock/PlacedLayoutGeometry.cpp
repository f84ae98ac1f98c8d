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

// Slots of the repeat table when it is first needed.
constexpr std::size_t kFirstSlotCount = 256;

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
    RectSubtraction subtraction;
    return subtraction.apply(freeRects, occupied);
}

bool FitSearch::found(wxPoint& position) const
{
    if (m_snugX != LLONG_MAX)
        position = m_snug;
    else if (m_looseX != LLONG_MAX)
        position = m_loose;
    else
        return false;
    return true;
}

bool RectSubtraction::apply(std::vector<wxRect>& freeRects, const wxRect& occupied)
{
    // An empty rectangle intersects nothing: the list stays as it is.
    if (occupied.width <= 0 || occupied.height <= 0)
        return true;
    const long long occupiedLeft = occupied.x;
    const long long occupiedTop = occupied.y;
    const long long occupiedRight = lastPixel(occupied.x, occupied.width);
    const long long occupiedBottom = lastPixel(occupied.y, occupied.height);
    m_next.clear();
    m_candidates.clear();
    // The new list is written only from the first rectangle the occupied one intersects: until then it is the old
    // one, and a list the rectangle does not touch stays as it is without being copied.
    bool changed = false;
    bool anyPiece = false;
    const auto addPiece = [&](int x, int y, long long width, long long height) {
        if (width <= 0 || height <= 0)
            return;
        m_candidates.push_back(static_cast<std::uint32_t>(m_next.size()));
        m_next.emplace_back(x, y, toInt(width), toInt(height));
        anyPiece = true;
    };
    const std::size_t count = freeRects.size();
    for (std::size_t i = 0; i < count; ++i) {
        const wxRect& free = freeRects[i];
        const long long freeRight = lastPixel(free.x, free.width);
        const long long freeBottom = lastPixel(free.y, free.height);
        if (free.x > occupiedRight || occupiedLeft > freeRight || free.y > occupiedBottom || occupiedTop > freeBottom) {
            // The list holds no repeats, so a rectangle kept as it was can only repeat a piece, and only a left or
            // upper one: those end just before the occupied rectangle, while the right and lower pieces overlap it.
            if (freeRight == occupiedLeft - 1 || freeBottom == occupiedTop - 1)
                m_candidates.push_back(static_cast<std::uint32_t>(changed ? m_next.size() : i));
            if (changed)
                m_next.push_back(free);
            continue;
        }
        if (!changed) {
            m_next.assign(freeRects.begin(), freeRects.begin() + static_cast<std::ptrdiff_t>(i));
            changed = true;
        }
        if (occupiedLeft > free.x)
            addPiece(free.x, free.y, occupiedLeft - free.x, free.height);
        if (occupiedTop > free.y)
            addPiece(free.x, free.y, free.width, occupiedTop - free.y);
        if (occupiedRight < freeRight)
            addPiece(toInt(occupiedRight), free.y, freeRight - occupiedRight, free.height);
        if (occupiedBottom < freeBottom)
            addPiece(free.x, toInt(occupiedBottom), free.width, freeBottom - occupiedBottom);
        if (m_next.size() > 2 * kMaxFreeRects)
            return false;
    }
    if (!changed)
        return true;
    if (anyPiece) {
        // The first occurrence of each rectangle stays where it is; later ones are marked empty and left out.
        // At most half of the table in use keeps the probe chains short. Growing keeps the old slots: their
        // stamps are older than the next one, so they read as free.
        std::size_t size = std::max<std::size_t>(m_slots.size(), kFirstSlotCount);
        while (size < 2 * m_candidates.size())
            size *= 2;
        if (size != m_slots.size())
            m_slots.resize(size);
        if (++m_stamp == 0) {
            std::fill(m_slots.begin(), m_slots.end(), Slot());
            m_stamp = 1;
        }
        std::size_t firstRepeat = m_next.size();
        for (const std::uint32_t index : m_candidates) {
            if (!firstOccurrence(index)) {
                m_next[index].width = 0;
                firstRepeat = std::min<std::size_t>(firstRepeat, index);
            }
        }
        if (firstRepeat < m_next.size())
            m_next.erase(std::remove_if(m_next.begin() + static_cast<std::ptrdiff_t>(firstRepeat), m_next.end(),
                                        [](const wxRect& rect) { return rect.width == 0; }),
                         m_next.end());
    }
    if (m_next.size() > kMaxFreeRects)
        return false;
    freeRects.swap(m_next);
    return true;
}

bool RectSubtraction::firstOccurrence(std::uint32_t index)
{
    const wxRect& rect = m_next[index];
    std::uint32_t hash = static_cast<std::uint32_t>(rect.x) * 0x9E3779B1u;
    hash = (hash ^ (hash >> 15) ^ static_cast<std::uint32_t>(rect.y)) * 0x85EBCA77u;
    hash = (hash ^ (hash >> 13) ^ static_cast<std::uint32_t>(rect.width)) * 0xC2B2AE3Du;
    hash = (hash ^ (hash >> 16) ^ static_cast<std::uint32_t>(rect.height)) * 0x27D4EB2Fu;
    hash ^= hash >> 15;
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        Slot& slot = m_slots[i];
        if (slot.stamp != m_stamp) {
            slot.index = index;
            slot.stamp = m_stamp;
            return true;
        }
        if (m_next[slot.index] == rect)
            return false;
    }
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
        if (!m_overflow && !m_subtraction.apply(m_rects, occupied[i]))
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
    FitSearch search(window);
    for (const wxRect& free : m_rects)
        search.consider(free);
    placement.fits = search.found(placement.position);
    return placement;
}

FreePlacement findFreePlacement(const wxSize& area, const std::vector<wxRect>& occupied, const wxSize& window)
{
    FreeList list;
    list.update(area, occupied);
    return list.find(window);
}

} // namespace placed
