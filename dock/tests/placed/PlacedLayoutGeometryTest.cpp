#include "dock/PlacedLayoutGeometry.h"
#include "dock/DragInterfaces.h"

#include <gtest/gtest.h>

#include <chrono>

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
