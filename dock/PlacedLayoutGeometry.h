// Rectangle arithmetic of the placed layout: snapping an edge of a window to another rectangle, and finding the
// first free area of a page for a new window from the free rectangles its windows leave.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <wx/gdicmn.h>

namespace placed {

// Edges that lie this many pixels or fewer apart snap together; 10 or more never do.
inline constexpr int kSnapDistance = 9;
// Where a window goes when no free area holds it.
inline constexpr int kNoFitPosition = 20;
// The largest free list a placement builds. Windows that overlap a lot (a corrupt record) can split the free
// rectangles without bound; a placement that reaches this many gives up and uses the no-fit position.
inline constexpr std::size_t kMaxFreeRects = 100000;

// Moves one edge of rect onto the first or last pixel line of other when it lies within kSnapDistance of it. The
// edge is a ResizeEdge flag: Top and Left move the rectangle (its size stays), Bottom and Right change its size
// (its top-left stays). Answers whether the edge snapped; any other edge value never does.
bool snapEdge(int edge, wxRect& rect, const wxRect& other);

// Replaces every free rectangle that intersects the occupied one by its pieces left, above, right of and below it
// (in that order, each only when it is not empty). The right and bottom pieces begin on the occupied rectangle's
// last column and row, so a window placed there shares that pixel line with it. Pieces may overlap and are not
// merged; a piece equal to one earlier in the list is left out, which changes no search (the earlier one is found
// first). Answers false, leaving the list as it was, when the result would exceed kMaxFreeRects.
bool subtractOccupiedRect(std::vector<wxRect>& freeRects, const wxRect& occupied);

// The search for a window's place over free rectangles seen one by one in list order: the leftmost rectangle it fits
// snugly (one pixel wider or higher than the rectangle, the other extent fitting with the same one-pixel allowance),
// else the leftmost it fits; of equal left edges the first seen counts.
class FitSearch {
public:
    explicit FitSearch(const wxSize& window)
        : m_needWidth(static_cast<long long>(window.x) - 1), m_needHeight(static_cast<long long>(window.y) - 1)
    {
    }
    void consider(const wxRect& free)
    {
        if (free.width < m_needWidth || free.height < m_needHeight)
            return;
        if (free.x < m_looseX) {
            m_looseX = free.x;
            m_loose = free.GetTopLeft();
        }
        if (free.x < m_snugX && (free.width == m_needWidth || free.height == m_needHeight)) {
            m_snugX = free.x;
            m_snug = free.GetTopLeft();
        }
    }
    // The top-left corner of the rectangle found; false when none held the window.
    bool found(wxPoint& position) const;

private:
    long long m_needWidth;
    long long m_needHeight;
    long long m_snugX = LLONG_MAX;
    long long m_looseX = LLONG_MAX;
    wxPoint m_snug;
    wxPoint m_loose;
};

// subtractOccupiedRect with its working storage kept between calls: once the lists have grown, a subtraction
// allocates nothing. Only the pieces and the rectangles that can equal one (those ending just before the occupied
// rectangle's first column or row) are looked up for repeats, in a hash table cleared by a generation stamp.
class RectSubtraction {
public:
    bool apply(std::vector<wxRect>& freeRects, const wxRect& occupied);

private:
    // A rectangle of the new list by its index, valid while its stamp is the subtraction's.
    struct Slot {
        std::uint32_t index = 0;
        std::uint32_t stamp = 0;
    };
    // Records the rectangle at the index of the new list; false when an equal one was recorded before in this
    // subtraction.
    bool firstOccurrence(std::uint32_t index);

    std::vector<wxRect> m_next;
    std::vector<std::uint32_t> m_candidates;
    std::vector<Slot> m_slots;
    std::uint32_t m_stamp = 0;
};

struct FreePlacement {
    wxPoint position;          // top-left corner for the window, (20, 20) when nothing fits
    bool fits = false;         // a free rectangle was found
    std::size_t freeCount = 0; // size of the free list the search ran over
};

// The free rectangles an area leaves around occupied rectangles, kept between searches: a page that gains one
// window at the end of its list subtracts only that window from the list it kept.
class FreeList {
public:
    // The free list of the area with the occupied rectangles subtracted in order; reuses the kept list when the
    // area is the same and the rectangles it was made from begin the new ones.
    void update(const wxSize& area, const std::vector<wxRect>& occupied);
    // The place of a window of the given size, as findFreePlacement describes it.
    FreePlacement find(const wxSize& window) const;

    const std::vector<wxRect>& rects() const { return m_rects; }
    // The list grew beyond kMaxFreeRects; no window fits until the occupied rectangles change.
    bool overflowed() const { return m_overflow; }

private:
    wxSize m_area{-1, -1};
    std::vector<wxRect> m_occupied;
    std::vector<wxRect> m_rects;
    RectSubtraction m_subtraction;
    bool m_overflow = false;
};

// The place of a window of the given size on an area of the given size holding the occupied rectangles: on an area
// holding nothing, its top-left corner; otherwise over the free list ordered by left edge (equal edges in list
// order), a snug fit (the window's width or height exactly one more than the free rectangle's, the other extent
// fitting with the same one-pixel allowance) is looked for first over the whole list, then any fit; the window
// goes to the top-left of the rectangle found.
FreePlacement findFreePlacement(const wxSize& area, const std::vector<wxRect>& occupied, const wxSize& window);

} // namespace placed
