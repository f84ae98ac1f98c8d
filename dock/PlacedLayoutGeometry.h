// Rectangle arithmetic of the placed layout: snapping an edge of a window to another rectangle, and finding the
// first free area of a page for a new window from the free rectangles its windows leave.
#pragma once

#include <cstddef>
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
// last column and row, so a window placed there shares that pixel line with it. Pieces may overlap; nothing is
// merged. Answers false, leaving the list as it was, when the result would exceed kMaxFreeRects.
bool subtractOccupiedRect(std::vector<wxRect>& freeRects, const wxRect& occupied);

struct FreePlacement {
    wxPoint position;          // top-left corner for the window, (20, 20) when nothing fits
    bool fits = false;         // a free rectangle was found
    std::size_t freeCount = 0; // size of the free list the search ran over
};

// The place of a window of the given size on an area of the given size holding the occupied rectangles: the free
// list is sorted by left edge; a snug fit (the window's width or height exactly one more than the free rectangle's,
// the other extent fitting with the same one-pixel allowance) is looked for first over the whole list, then any
// fit; the window goes to the top-left of the rectangle found.
FreePlacement findFreePlacement(const wxSize& area, const std::vector<wxRect>& occupied, const wxSize& window);

} // namespace placed
