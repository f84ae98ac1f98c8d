// Ruler drags fed with mouse events through the drag machine: motion queued before a re-centring of the pointer
// arrives after it and is measured from where the pointer was, not from where it was sent; a lost capture ends the
// drag with the pointer restored.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <wx/frame.h>
#include <wx/panel.h>

#include "gui/tests/support/GuiTestWindows.h"
#include "gui/wx/DragEventHandler.h"
#include "tools/testmain/TestSupport.h"
#include "views/logview/Ruler.h"

namespace {

// What the ruler did to the pointer, kept apart from the ruler.
struct RulerDragPointerLog {
    int hides = 0;
    int restores = 0;
    std::vector<wxPoint> warps;
    uint32_t now = 1000; // the clock the test moves
};

// A pointer that records its warps without moving, on a display 1000 pixels high: the drag area is y 10 to 989, its
// middle 499.
class RulerDragPointer : public zel::RulerPointer {
public:
    explicit RulerDragPointer(std::shared_ptr<RulerDragPointerLog> log) : m_log(std::move(log)) {}
    void hide(wxWindow&) override { ++m_log->hides; }
    void restore(wxWindow&) override { ++m_log->restores; }
    bool canWarp() const override { return true; }
    void warp(wxWindow&, const wxPoint& point) override { m_log->warps.push_back(point); }
    wxRect displayArea(const wxPoint&) const override { return wxRect(0, 0, 1600, 1000); }
    uint32_t tickMs() const override { return m_log->now; }

private:
    std::shared_ptr<RulerDragPointerLog> m_log;
};

constexpr int kRulerDragCentre = 499;

// One event of a sequence: a motion to a screen point given relative to the press or to the middle of the display
// at the press's x, a lost capture, or time passing (dy milliseconds).
struct RulerDragStep {
    enum Kind { FromPress, FromCentre, Lost, Wait } kind;
    int dy = 0;
};

} // namespace

TEST(RulerBase, QueuedMotionIsMeasuredFromWhereThePointerWasUntilTheWarpShows)
{
    if (!quor::test::haveGui())
        GTEST_SKIP() << "the ruler is a window";
    using S = RulerDragStep;
    const struct {
        const char* what;
        std::vector<RulerDragStep> steps;
        std::vector<int> dys; // each reported vertical movement
        size_t warps;         // re-centrings, the one at the start included
        bool draggingAfter;
    } rows[] = {
        {"motion from before the start's re-centring comes after it",
         {{S::FromPress, 2}, {S::FromPress, 5}, {S::FromCentre, 10}},
         {3, 10},
         1,
         true},
        {"the warp shows at once", {{S::FromPress, 1}, {S::FromCentre, 7}, {S::FromCentre, 9}}, {7, 2}, 1, true},
        {"several queued motions after a re-centring at the bottom edge, one of them past the edge",
         {{S::FromPress, 1},
          {S::FromCentre, 200},
          {S::FromCentre, 495},
          {S::FromCentre, 498},
          {S::FromCentre, 503},
          {S::FromCentre, 4}},
         {200, 295, 3, 5, 4},
         2,
         true},
        {"a warp that never shows is given up: past the top edge the pointer is re-centred again",
         {{S::FromPress, 1}, {S::FromPress, -20}, {S::Wait, 250}, {S::FromPress, -40}, {S::FromCentre, 3}},
         {-21, -20, 3},
         2,
         true},
        {"a lost capture while a re-centring is pending ends the drag",
         {{S::FromPress, 1}, {S::FromPress, 3}, {S::Lost, 0}},
         {2},
         1,
         false},
    };

    quor::test::DisplayInputLock inputLock;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        auto* frame = new wxFrame(nullptr, wxID_ANY, "ruler drag", wxPoint(40, 40), wxSize(900, 120));
        auto* holder = new wxPanel(frame);
        auto* ruler = new zel::Ruler(holder);
        ruler->SetSize(0, 0, 850, 20);
        ruler->setMargins(40, 10);
        ruler->setRanges(zel::TimeRange{0, 10'000'000'000}, zel::TimeRange{0, 10'000'000'000});
        ASSERT_TRUE(quor::test::showWithPointer(*frame));
        auto log = std::make_shared<RulerDragPointerLog>();
        ruler->setPointer(std::make_unique<RulerDragPointer>(log));
        std::vector<int> dys;
        ruler->dragged.connect([&](int, int dy, int, int) { dys.push_back(dy); });

        auto& machine = quor::gui::wx::DragEventHandler::instance();
        const wxPoint press = ruler->ClientToScreen(wxPoint(400, 5));
        ruler->pressAt(ruler->ScreenToClient(press), press);
        ASSERT_TRUE(machine.isDragging(ruler));
        wxWindow* captured = machine.window();
        ASSERT_NE(captured, nullptr);
        for (const RulerDragStep& step : row.steps) {
            if (step.kind == S::Wait) {
                log->now += uint32_t(step.dy);
                continue;
            }
            if (step.kind == S::Lost) {
                wxMouseCaptureLostEvent lost(captured->GetId());
                lost.SetEventObject(captured);
                captured->GetEventHandler()->ProcessEvent(lost);
                continue;
            }
            const wxPoint screen =
                step.kind == S::FromPress ? press + wxPoint(0, step.dy) : wxPoint(press.x, kRulerDragCentre + step.dy);
            wxMouseEvent motion(wxEVT_MOTION);
            motion.SetPosition(captured->ScreenToClient(screen));
            motion.SetEventObject(captured);
            captured->GetEventHandler()->ProcessEvent(motion);
        }
        EXPECT_EQ(dys, row.dys);
        EXPECT_EQ(log->warps.size(), row.warps + (row.draggingAfter ? 0 : 1)) << "the end puts the pointer back";
        for (size_t i = 0; i < row.warps; ++i)
            EXPECT_EQ(log->warps[i].y, kRulerDragCentre);
        EXPECT_EQ(ruler->isDragging(), row.draggingAfter);
        EXPECT_EQ(ruler->isPointerHidden(), row.draggingAfter);
        EXPECT_EQ(log->hides, 1);
        EXPECT_EQ(log->restores, row.draggingAfter ? 0 : 1);
        if (machine.isActive())
            machine.end(true);
        EXPECT_FALSE(ruler->isPointerHidden());
        EXPECT_EQ(log->restores, 1);
        frame->Destroy();
        quor::test::pumpFor(std::chrono::milliseconds(10));
    }
}
