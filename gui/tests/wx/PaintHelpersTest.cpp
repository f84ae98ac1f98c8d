#include "gui/wx/BufferedPaintDC.h"
#include "gui/wx/FreezeScope.h"

#include <gtest/gtest.h>

#include <wx/bitmap.h>
#include <wx/frame.h>

using quor::gui::wx::BufferedPaintDC;
using quor::gui::wx::FreezeScope;

namespace {

TEST(FreezeScope, FreezesOnlyWhatNoOuterScopeFroze)
{
    FreezeScope none(nullptr);
    EXPECT_EQ(none.frozen(), nullptr);

    wxFrame frame(nullptr, wxID_ANY, "freeze");
    {
        FreezeScope outer(&frame);
        EXPECT_EQ(outer.frozen(), &frame);
        EXPECT_TRUE(frame.IsFrozen());
        {
            FreezeScope inner(&frame);
            EXPECT_EQ(inner.frozen(), nullptr);
        }
        EXPECT_TRUE(frame.IsFrozen()); // the inner scope did not thaw early
    }
    EXPECT_FALSE(frame.IsFrozen());
}

TEST(BufferedPaintDC, BackBufferGrowsOnlyAndFollowsTheScale)
{
    struct Step {
        wxSize client;
        double scale;
        bool recreated;
        wxSize size;
    } const steps[] = {
        {wxSize(100, 50), 1.0, true, wxSize(100, 50)},  // no buffer yet
        {wxSize(100, 50), 1.0, false, wxSize(100, 50)}, // same size
        {wxSize(60, 20), 1.0, false, wxSize(100, 50)},  // smaller client: the larger buffer stays
        {wxSize(101, 50), 1.0, true, wxSize(101, 50)},  // one pixel wider
        {wxSize(101, 51), 2.0, true, wxSize(101, 51)},  // another display scale
        {wxSize(101, 51), 2.0, false, wxSize(101, 51)},
    };
    wxBitmap buffer;
    for (const Step& step : steps) {
        SCOPED_TRACE(testing::Message() << step.client.x << "x" << step.client.y << " @" << step.scale);
        EXPECT_EQ(BufferedPaintDC::prepareBuffer(buffer, step.client, step.scale), step.recreated);
        EXPECT_EQ(buffer.GetLogicalSize(), step.size);
        EXPECT_EQ(buffer.GetScaleFactor(), step.scale);
    }

    wxBitmap tiny;
    EXPECT_TRUE(BufferedPaintDC::prepareBuffer(tiny, wxSize(3, 0), 1.0));
    EXPECT_EQ(tiny.GetLogicalSize(), wxSize(16, 16));
    EXPECT_FALSE(BufferedPaintDC::prepareBuffer(tiny, wxSize(16, 5), 1.0));
}

} // namespace
