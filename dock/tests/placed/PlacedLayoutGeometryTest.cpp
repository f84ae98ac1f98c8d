#include "dock/PlacedLayoutGeometry.h"
#include "dock/DragInterfaces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <set>
#include <string>
#include <tuple>

namespace {

struct SnapCase {
    const char* name;
    int edge;
    wxRect rect;
    wxRect expected;
    bool snaps;
};

} // namespace

TEST(PlacedLayoutGeometry, EdgesSnapWithinNinePixelsOntoTheFirstOrLastPixelLine)
{
    const wxRect other(100, 100, 50, 40); // last column 149, last row 139
    const SnapCase cases[] = {
        {"top onto first row, 9 above", ResizeEdge::Top, {0, 91, 20, 20}, {0, 100, 20, 20}, true},
        {"top 10 above stays", ResizeEdge::Top, {0, 90, 20, 20}, {0, 90, 20, 20}, false},
        {"top onto last row, 9 below", ResizeEdge::Top, {0, 148, 20, 20}, {0, 139, 20, 20}, true},
        {"top 10 below last row stays", ResizeEdge::Top, {0, 149, 20, 20}, {0, 149, 20, 20}, false},
        {"left onto first column", ResizeEdge::Left, {109, 0, 20, 20}, {100, 0, 20, 20}, true},
        {"left onto last column", ResizeEdge::Left, {140, 0, 20, 20}, {149, 0, 20, 20}, true},
        {"left 10 right of last column stays", ResizeEdge::Left, {159, 0, 20, 20}, {159, 0, 20, 20}, false},
        // bottom edge at 91 (9 above row 100): the height grows so the last row is 100
        {"bottom onto first row", ResizeEdge::Bottom, {0, 72, 20, 20}, {0, 72, 20, 29}, true},
        {"bottom 10 above stays", ResizeEdge::Bottom, {0, 71, 20, 20}, {0, 71, 20, 20}, false},
        {"bottom onto last row", ResizeEdge::Bottom, {0, 125, 20, 20}, {0, 125, 20, 15}, true},
        {"right onto first column", ResizeEdge::Right, {72, 0, 20, 20}, {72, 0, 29, 20}, true},
        {"right onto last column from beyond", ResizeEdge::Right, {139, 0, 20, 20}, {139, 0, 11, 20}, true},
        {"right 10 beyond last column stays", ResizeEdge::Right, {140, 0, 20, 20}, {140, 0, 20, 20}, false},
        {"move flags are no single edge", ResizeEdge::Top | ResizeEdge::Left, {0, 95, 20, 20}, {0, 95, 20, 20}, false},
    };
    for (const SnapCase& c : cases) {
        wxRect rect = c.rect;
        EXPECT_EQ(placed::snapEdge(c.edge, rect, other), c.snaps) << c.name;
        EXPECT_EQ(rect, c.expected) << c.name;
    }
}

TEST(PlacedLayoutGeometry, OccupiedRectangleLeavesItsPiecesInOrderSharingItsLastLines)
{
    std::vector<wxRect> freeRects{wxRect(0, 0, 1000, 600), wxRect(2000, 0, 10, 10)};
    ASSERT_TRUE(placed::subtractOccupiedRect(freeRects, wxRect(100, 50, 200, 100)));
    // The pieces replace the intersecting rectangle where it stood; the untouched one follows unchanged.
    const std::vector<wxRect> expected{
        wxRect(0, 0, 100, 600),    // left
        wxRect(0, 0, 1000, 50),    // above
        wxRect(299, 0, 700, 600),  // right, from the last column 299
        wxRect(0, 149, 1000, 450), // below, from the last row 149
        wxRect(2000, 0, 10, 10),
    };
    EXPECT_EQ(freeRects, expected);

    // Flush with the free rectangle's corner: no left or upper piece, and no empty pieces.
    std::vector<wxRect> corner{wxRect(0, 0, 100, 100)};
    ASSERT_TRUE(placed::subtractOccupiedRect(corner, wxRect(0, 0, 100, 100)));
    EXPECT_TRUE(corner.empty());
}

namespace {

struct PlacementCase {
    const char* name;
    wxSize area;
    std::vector<wxRect> occupied;
    wxSize window;
    wxPoint expected;
};

} // namespace

TEST(PlacedLayoutGeometry, PlacementCases)
{
    const PlacementCase cases[] = {
        {"empty page: top-left whatever the size", {300, 300}, {}, {500, 900}, {0, 0}},
        {"beside a full-height window, one pixel of allowance", {1200, 600}, {{0, 0, 500, 600}}, {500, 600}, {499, 0}},
        {"narrower page: nothing holds it", {900, 600}, {{0, 0, 500, 600}}, {500, 600}, {20, 20}},
        {"two pixels too high for every piece", {1200, 600}, {{0, 0, 500, 600}}, {500, 602}, {20, 20}},
        // A (0, 100, 1000, 499) below a strip window is merely large enough; B (700, 0, 299, 600) right of the
        // strip is exactly one pixel narrower than the window and lies further right: the snug pass prefers it.
        {"snug fit further right wins over a loose fit", {1000, 600}, {{0, 0, 701, 101}}, {300, 80}, {700, 0}},
        {"loose fit when nothing is snug", {1000, 600}, {{0, 0, 701, 101}}, {200, 80}, {0, 100}},
        {"below a window when the right is full", {800, 600}, {{0, 0, 800, 300}}, {400, 200}, {0, 299}},
    };
    for (const PlacementCase& c : cases) {
        const placed::FreePlacement placement = placed::findFreePlacement(c.area, c.occupied, c.window);
        EXPECT_EQ(placement.position, c.expected) << c.name;
        EXPECT_EQ(placement.fits, c.expected != wxPoint(20, 20)) << c.name;
    }
}

TEST(PlacedLayoutGeometry, HeavilyOverlappingWindowsEndTheSearchInsteadOfExhaustingMemory)
{
    // A corrupt record: hundreds of small windows scattered over one another split the free list without bound.
    std::vector<wxRect> occupied;
    for (int i = 0; i < 400; ++i)
        occupied.emplace_back((i * 37) % 1500, (i * 53) % 900, 3 + i % 7, 3 + i % 5);
    const auto start = std::chrono::steady_clock::now();
    const placed::FreePlacement placement = placed::findFreePlacement({1600, 1000}, occupied, {50, 50});
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_LE(placement.freeCount, placed::kMaxFreeRects);
    EXPECT_GE(placement.position.x, 0);
    EXPECT_GE(placement.position.y, 0);
}

namespace {

// The placement written plainly: the free list rebuilt from the whole area for every search, each intersected free
// rectangle replaced by its four pieces, a rectangle equal to one earlier in the list left out, the list sorted by
// left edge keeping list order among equal edges, a snug pass over all of it and then a loose pass.
struct PlainFreeList {
    static bool intersects(const wxRect& a, const wxRect& b)
    {
        if (a.width <= 0 || a.height <= 0 || b.width <= 0 || b.height <= 0)
            return false;
        return static_cast<long long>(a.x) <= b.x + b.width - 1LL &&
               static_cast<long long>(b.x) <= a.x + a.width - 1LL &&
               static_cast<long long>(a.y) <= b.y + b.height - 1LL &&
               static_cast<long long>(b.y) <= a.y + a.height - 1LL;
    }

    PlainFreeList(const wxSize& area, const std::vector<wxRect>& occupied) : holdsNothing(occupied.empty())
    {
        if (area.x > 0 && area.y > 0)
            rects.emplace_back(0, 0, area.x, area.y);
        for (const wxRect& o : occupied) {
            std::vector<wxRect> next;
            std::set<std::tuple<int, int, int, int>> seen;
            const auto add = [&](long long x, long long y, long long w, long long h) {
                if (w > 0 && h > 0 && seen.insert({int(x), int(y), int(w), int(h)}).second)
                    next.emplace_back(int(x), int(y), int(w), int(h));
            };
            for (const wxRect& f : rects) {
                if (!intersects(f, o)) {
                    add(f.x, f.y, f.width, f.height);
                    continue;
                }
                const long long r = o.x + o.width - 1LL;
                const long long fr = f.x + f.width - 1LL;
                const long long b = o.y + o.height - 1LL;
                const long long fb = f.y + f.height - 1LL;
                if (o.x > f.x)
                    add(f.x, f.y, o.x - static_cast<long long>(f.x), f.height);
                if (o.y > f.y)
                    add(f.x, f.y, f.width, o.y - static_cast<long long>(f.y));
                if (r < fr)
                    add(r, f.y, fr - r, f.height);
                if (b < fb)
                    add(f.x, b, f.width, fb - b);
            }
            rects.swap(next);
        }
    }

    wxPoint find(const wxSize& window) const
    {
        if (holdsNothing)
            return wxPoint(0, 0);
        std::vector<wxRect> sorted = rects;
        std::stable_sort(sorted.begin(), sorted.end(), [](const wxRect& a, const wxRect& b) { return a.x < b.x; });
        const auto widthFits = [&](const wxRect& f) { return window.x <= f.width + 1LL; };
        const auto heightFits = [&](const wxRect& f) { return window.y <= f.height + 1LL; };
        for (const wxRect& f : sorted) {
            if ((window.x == f.width + 1LL && heightFits(f)) || (window.y == f.height + 1LL && widthFits(f)))
                return f.GetTopLeft();
        }
        for (const wxRect& f : sorted) {
            if (widthFits(f) && heightFits(f))
                return f.GetTopLeft();
        }
        return wxPoint(placed::kNoFitPosition, placed::kNoFitPosition);
    }

    bool holdsNothing;
    std::vector<wxRect> rects;
};

// Window sizes that probe the free list: for a free rectangle, the sizes one pixel around its width and height in
// every combination (the snug and loose limits), and a few sizes that fit nowhere or anywhere.
std::vector<wxSize> probeSizes(const std::vector<wxRect>& freeRects, std::mt19937& random)
{
    std::vector<wxSize> sizes{{1, 1}, {5000, 5000}, {120, 90}};
    for (int i = 0; i < 6 && !freeRects.empty(); ++i) {
        const wxRect& f = freeRects[random() % freeRects.size()];
        for (const int dw : {-1, 0, 1, 2})
            for (const int dh : {-1, 0, 1, 2})
                sizes.emplace_back(std::max(1, f.width + dw), std::max(1, f.height + dh));
        sizes.emplace_back(f.width + 1, 1 + static_cast<int>(random() % (f.height + 1)));
        sizes.emplace_back(1 + static_cast<int>(random() % (f.width + 1)), f.height + 1);
    }
    return sizes;
}

} // namespace

// Pages filled window by window as a work page fills them (each new window goes where the search puts it), with
// now and then a window moved by hand over others, a window moved away from its place, or the page resized: the kept
// free list answers every search, snug and loose, as the plain algorithm run from scratch does.
TEST(PlacedLayoutGeometry, KeptFreeListPlacesAsThePlainAlgorithm)
{
    for (unsigned seed = 1; seed <= 8; ++seed) {
        std::mt19937 random(seed);
        wxSize area(400 + static_cast<int>(random() % 1200), 300 + static_cast<int>(random() % 700));
        placed::FreeList kept;
        std::vector<wxRect> occupied;
        for (int step = 0; step < 45; ++step) {
            const std::string where = "seed " + std::to_string(seed) + " step " + std::to_string(step);
            const unsigned event = random() % 16;
            if (event == 0 && !occupied.empty()) {
                // A window moved by hand: an earlier rectangle changes, the kept list cannot be extended.
                wxRect& moved = occupied[random() % occupied.size()];
                moved.x = static_cast<int>(random() % area.x) - 20;
                moved.y = static_cast<int>(random() % area.y) - 20;
            } else if (event == 1) {
                area = wxSize(300 + static_cast<int>(random() % 1300), 200 + static_cast<int>(random() % 800));
            }
            const PlainFreeList plain(area, occupied);
            kept.update(area, occupied);
            ASSERT_EQ(kept.find(wxSize(1, 1)).freeCount, plain.rects.size()) << where;
            for (const wxSize& probe : probeSizes(plain.rects, random)) {
                const placed::FreePlacement placement = kept.find(probe);
                const wxPoint expected = plain.find(probe);
                ASSERT_EQ(placement.position, expected) << where << " window " << probe.x << "x" << probe.y;
            }
            // The next window: a snug size now and then, else a size like the views'.
            wxSize window(40 + static_cast<int>(random() % 260), 30 + static_cast<int>(random() % 200));
            if (random() % 3 == 0 && !plain.rects.empty()) {
                const wxRect& f = plain.rects[random() % plain.rects.size()];
                window = wxSize(f.width + 1, std::max(1, f.height - static_cast<int>(random() % 40)));
            }
            wxPoint at = kept.find(window).position;
            if (random() % 10 == 0) // dropped by hand over whatever lies there
                at = wxPoint(static_cast<int>(random() % area.x), static_cast<int>(random() % area.y));
            occupied.emplace_back(at, window);
        }
    }
}
