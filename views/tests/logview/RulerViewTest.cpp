// The ruler inside a log view: a drag 100 pixels down zooms the view in by e about the cursor, one back up zooms
// out again, and the pointer is visible once the drag has ended.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>

#include <wx/frame.h>

#include "tools/testmain/TestSupport.h"
#include "views/logview/LogViewImpl.h"
#include "views/logview/LogViewPanel.h"
#include "views/logview/Ruler.h"

namespace {

// A pointer that stays where it is and is never really hidden.
class RulerViewStillPointer : public zel::RulerPointer {
public:
    void hide(wxWindow&) override {}
    void restore(wxWindow&) override {}
    bool canWarp() const override { return false; }
};

zel::TimeRange rulerViewTimeOf(const zel::RangeVariant& range)
{
    return std::get<zel::TimeRange>(range);
}

} // namespace

TEST(RulerBase, DragInALogViewZoomsByEPerHundredPixels)
{
    if (!quor::test::haveGui())
        GTEST_SKIP() << "the view is a window";
    auto* frame = new wxFrame(nullptr, wxID_ANY, L"ruler in a view", wxPoint(10, 10), wxSize(900, 400));
    auto* view = new zel::LogView(frame);
    frame->Show();
    frame->Layout();
    quor::test::pumpFor(std::chrono::milliseconds(20));

    zel::LogViewImpl& impl = view->impl();
    impl.setTrackGlobalViewRange(false);
    impl.setViewRange(zel::TimeRange{200'000'000, 600'000'000});
    zel::Ruler* ruler = impl.ruler();
    ASSERT_NE(ruler, nullptr);
    ASSERT_GT(ruler->plotWidth(), 100);
    ruler->setPointer(std::make_unique<RulerViewStillPointer>());

    // Down by 100 pixels in two movements at the middle of the plotting area.
    const wxPoint start = ruler->ClientToScreen(wxPoint(ruler->leftMargin() + ruler->plotWidth() / 2, 5));
    quor::gui::wx::DragInfo info;
    info.startPosition = start;
    info.position = start;
    info.button = 1;
    ruler->onDragStart(info);
    for (int y : {60, 100}) {
        info.position = start + wxPoint(0, y);
        ruler->onDragMove(info);
    }
    const zel::TimeRange in = rulerViewTimeOf(impl.currentViewRange());
    EXPECT_NEAR(double(in.end - in.start), 400e6 * std::exp(-1.0), 4.0);
    EXPECT_LT(in.start, 400'000'000 + 2'000'000);
    EXPECT_GT(in.end, 400'000'000 - 2'000'000) << "the zoom keeps the cursor in view";

    // And back up by 100: the span is restored.
    for (int y : {30, 0}) {
        info.position = start + wxPoint(0, y);
        ruler->onDragMove(info);
    }
    const zel::TimeRange out = rulerViewTimeOf(impl.currentViewRange());
    EXPECT_NEAR(double(out.end - out.start), 400e6, 20.0) << "each step truncates to whole nanoseconds";
    ruler->onDragEnd(true, info);
    EXPECT_FALSE(ruler->isPointerHidden());
    frame->Destroy();
    quor::test::pumpFor(std::chrono::milliseconds(10));
}
