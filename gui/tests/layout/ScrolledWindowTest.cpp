#include "gui/layout/ScrolledWindow.h"

#include "gui/tests/support/GuiTestWindows.h"
#include "gui/wx/WindowScrollBar.h"
#include "units/colour/ScrollBarColours.h"
#include "units/colour/SmartColour.h"

#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/tooltip.h>

#include <climits>
#include <memory>

using quor::gui::wx::ScrolledWindow;
using quor::gui::wx::WindowScrollBar;

namespace {

// A shown frame holding one scrolled window of a fixed size.
class ScrolledFixture : public ::testing::Test {
protected:
    ScrolledWindow* make(long style = 0, wxSize size = wxSize(300, 200))
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, "scrolled", wxPoint(40, 40), wxSize(500, 400));
        // The panel fills the frame; the scrolled window keeps the size the test gives it.
        m_panel = new wxPanel(m_frame);
        auto* window = new ScrolledWindow(m_panel, wxID_ANY, wxDefaultPosition, wxDefaultSize, style);
        window->SetSize(0, 0, size.x, size.y);
        m_frame->Show();
        window->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
            ++m_sizeEvents;
            event.Skip();
        });
        window->SetScrollRate(10, 10);
        return window;
    }
    void TearDown() override
    {
        if (m_frame)
            m_frame->Destroy();
        wxTheApp->ProcessIdle();
    }

    wxFrame* m_frame = nullptr;
    wxPanel* m_panel = nullptr;
    int m_sizeEvents = 0;
};

} // namespace

TEST_F(ScrolledFixture, BarsAppearAndVanishWithTheRange)
{
    ScrolledWindow* window = make();
    EXPECT_EQ(window->scrollBar(wxHORIZONTAL), nullptr);
    EXPECT_EQ(window->scrollBar(wxVERTICAL), nullptr);
    EXPECT_EQ(window->GetClientSize(), wxSize(300, 200));

    window->setVirtualSize(1000, 100);
    WindowScrollBar* horizontal = window->scrollBar(wxHORIZONTAL);
    ASSERT_NE(horizontal, nullptr);
    EXPECT_EQ(window->scrollBar(wxVERTICAL), nullptr);
    const int thickness = horizontal->GetSize().y;
    EXPECT_GT(thickness, 0);
    EXPECT_EQ(window->GetClientSize(), wxSize(300, 200 - thickness));
    EXPECT_EQ(horizontal->GetPosition(), wxPoint(0, 200 - thickness));
    EXPECT_EQ(horizontal->GetSize().x, 300);
    EXPECT_EQ(window->GetScrollRange(wxHORIZONTAL), 100);
    EXPECT_EQ(window->GetScrollThumb(wxHORIZONTAL), 30);
    EXPECT_EQ(window->GetScrollRange(wxVERTICAL), 0);
    EXPECT_EQ(window->GetScrollPos(wxVERTICAL), 0);
    EXPECT_EQ(window->GetScrollThumb(wxVERTICAL), 0);

    const int before = m_sizeEvents;
    window->setVirtualSize(300, 100); // thumb equals range: not needed
    EXPECT_EQ(window->scrollBar(wxHORIZONTAL), nullptr);
    EXPECT_GT(m_sizeEvents, before); // re-laid out with a size event
    EXPECT_EQ(window->GetClientSize(), wxSize(300, 200));

    window->setVirtualSize(1000, 100);
    window->SetScrollRate(0, 10); // no horizontal rate: range 0 removes the bar as well
    EXPECT_EQ(window->scrollBar(wxHORIZONTAL), nullptr);
}

TEST_F(ScrolledFixture, CornerExistsExactlyWhileBothBarsDo)
{
    ScrolledWindow* window = make();
    window->setVirtualSize(1000, 1000);
    WindowScrollBar* horizontal = window->scrollBar(wxHORIZONTAL);
    WindowScrollBar* vertical = window->scrollBar(wxVERTICAL);
    ASSERT_NE(horizontal, nullptr);
    ASSERT_NE(vertical, nullptr);
    ASSERT_NE(window->cornerPanel(), nullptr);
    EXPECT_EQ(window->cornerPanel()->GetPosition(), wxPoint(vertical->GetPosition().x, horizontal->GetPosition().y));
    EXPECT_EQ(window->cornerPanel()->GetSize(), wxSize(vertical->GetSize().x, horizontal->GetSize().y));
    EXPECT_EQ(window->GetClientSize(), wxSize(300 - vertical->GetSize().x, 200 - horizontal->GetSize().y));
    EXPECT_EQ(window->HitTest(299, 10), wxHT_WINDOW_VERT_SCROLLBAR);
    EXPECT_EQ(window->HitTest(10, 199), wxHT_WINDOW_HORZ_SCROLLBAR);
    EXPECT_EQ(window->HitTest(299, 199), wxHT_WINDOW_CORNER);
    EXPECT_EQ(window->HitTest(10, 10), wxHT_WINDOW_INSIDE);

    window->setVirtualSize(100, 1000);
    EXPECT_EQ(window->scrollBar(wxHORIZONTAL), nullptr);
    EXPECT_NE(window->scrollBar(wxVERTICAL), nullptr);
    EXPECT_EQ(window->cornerPanel(), nullptr);
    EXPECT_EQ(window->scrollBar(wxVERTICAL)->GetSize().y, 200);
}

TEST_F(ScrolledFixture, AlwaysShownVerticalBarDisablesInsteadOfVanishing)
{
    ScrolledWindow* window = make(wxALWAYS_SHOW_SB);
    ASSERT_NE(window->scrollBar(wxVERTICAL), nullptr);
    window->setVirtualSize(100, 100);
    ASSERT_NE(window->scrollBar(wxVERTICAL), nullptr);
    EXPECT_FALSE(window->scrollBar(wxVERTICAL)->IsEnabled());
    window->setVirtualSize(100, 1000);
    EXPECT_TRUE(window->scrollBar(wxVERTICAL)->IsEnabled());
}

TEST_F(ScrolledFixture, BorderedPanelInsetsItsClientArea)
{
    ScrolledWindow* window = make(wxBORDER_SIMPLE);
    EXPECT_TRUE(window->isBordered());
    EXPECT_EQ(window->GetClientAreaOrigin(), wxPoint(1, 1));
    EXPECT_EQ(window->GetWindowBorderSize(), wxSize(2, 2));
    EXPECT_EQ(window->GetClientSize(), wxSize(298, 198));
    EXPECT_EQ(window->borderInsets().left, 1);
    EXPECT_EQ(window->borderInsets().bottom, 1);
    window->SetSize(0, 0, 1, 1);
    EXPECT_EQ(window->GetClientSize(), wxSize(0, 0)); // never negative

    ScrolledWindow* plain = new ScrolledWindow(m_panel, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxBORDER_STATIC);
    EXPECT_FALSE(plain->isBordered()); // a static border does not count
    EXPECT_EQ(plain->GetClientAreaOrigin(), wxPoint(0, 0));
    EXPECT_EQ(plain->borderInsets().right, 0);
}

TEST_F(ScrolledFixture, FramePaintsBorderAndCornerInThemeColours)
{
    ScrolledWindow* window = make(wxBORDER_SIMPLE);
    window->setVirtualSize(1000, 1000);
    const wxSize full = window->GetSize();
    wxBitmap bitmap(full.x, full.y, 24);
    {
        wxMemoryDC dc(bitmap);
        window->drawFrame(dc);
    }
    const wxImage image = bitmap.ConvertToImage();
    const wxColour border = quor::builtinColour(wxSYS_COLOUR_BTNSHADOW);
    EXPECT_EQ(wxColour(image.GetRed(0, 50), image.GetGreen(0, 50), image.GetBlue(0, 50)), border);
    EXPECT_EQ(wxColour(image.GetRed(50, 0), image.GetGreen(50, 0), image.GetBlue(50, 0)), border);
    const wxColour corner = quor::gui::wx::ScrollBarColours::defaultInstance().background;
    EXPECT_EQ(wxColour(image.GetRed(full.x - 3, full.y - 3), image.GetGreen(full.x - 3, full.y - 3),
                       image.GetBlue(full.x - 3, full.y - 3)),
              corner);
}

TEST_F(ScrolledFixture, ScrollingClampsAndFollowsTheBars)
{
    ScrolledWindow* window = make();
    window->setVirtualSize(100, 1000);
    WindowScrollBar* vertical = window->scrollBar(wxVERTICAL);
    ASSERT_NE(vertical, nullptr);
    window->Scroll(-1, 5);
    EXPECT_EQ(window->GetViewStart(), wxPoint(0, 5));
    EXPECT_EQ(window->GetScrollPos(wxVERTICAL), 5);
    int x = 0;
    int y = 0;
    window->CalcUnscrolledPosition(3, 4, &x, &y);
    EXPECT_EQ(wxPoint(x, y), wxPoint(3, 54));
    window->Scroll(-1, 500);
    EXPECT_EQ(window->GetViewStart().y, window->maxScrollPosition(wxVERTICAL));
    EXPECT_EQ(window->maxScrollPosition(wxVERTICAL), 100 - 20);

    // A line step of the child bar reaches the scroll logic as a window scroll event.
    window->Scroll(-1, 3);
    wxScrollEvent line(wxEVT_SCROLL_LINEDOWN, vertical->GetId(), 4, wxVERTICAL);
    line.SetEventObject(vertical);
    vertical->GetEventHandler()->ProcessEvent(line);
    EXPECT_EQ(window->GetViewStart().y, 4);
    wxScrollEvent page(wxEVT_SCROLL_PAGEDOWN, vertical->GetId(), 0, wxVERTICAL);
    page.SetEventObject(vertical);
    vertical->GetEventHandler()->ProcessEvent(page);
    EXPECT_EQ(window->GetViewStart().y, 24);
    wxScrollEvent track(wxEVT_SCROLL_THUMBTRACK, vertical->GetId(), 11, wxVERTICAL);
    track.SetEventObject(vertical);
    vertical->GetEventHandler()->ProcessEvent(track);
    EXPECT_EQ(window->GetViewStart().y, 11);

    // Shrinking the content clamps the view start into the new range.
    window->setVirtualSize(100, 250);
    EXPECT_EQ(window->GetViewStart().y, 5);
}

TEST_F(ScrolledFixture, HugeVirtualSizesClampToInt)
{
    ScrolledWindow* window = make();
    window->setVirtualSize(10'000'000'000LL, -5);
    EXPECT_EQ(window->virtualSize(), wxSize(ScrolledWindow::kMaxVirtualSize, 0));
    EXPECT_NE(window->scrollBar(wxHORIZONTAL), nullptr);
    window->Scroll(INT_MAX, -1);
    EXPECT_EQ(window->GetViewStart().x, window->maxScrollPosition(wxHORIZONTAL));
    EXPECT_GT(window->GetViewStart().x, 0);
}

TEST_F(ScrolledFixture, OwnBarsSwitchedOffStayOff)
{
    ScrolledWindow* window = make();
    window->setVirtualSize(1000, 1000);
    ASSERT_NE(window->scrollBar(wxVERTICAL), nullptr);
    window->setOwnScrollBars(false);
    EXPECT_EQ(window->scrollBar(wxVERTICAL), nullptr);
    EXPECT_EQ(window->scrollBar(wxHORIZONTAL), nullptr);
    EXPECT_EQ(window->cornerPanel(), nullptr);
    window->SetScrollbar(wxVERTICAL, 0, 10, 100);
    EXPECT_EQ(window->scrollBar(wxVERTICAL), nullptr);
    window->Scroll(-1, 7); // the scroll logic still works without bars
    EXPECT_EQ(window->GetViewStart().y, 7);
}

TEST_F(ScrolledFixture, ToolTipReachesTheTargetWindow)
{
    ScrolledWindow* window = make();
    auto* target = new wxWindow(window, wxID_ANY);
    window->SetTargetWindow(target);
    window->SetToolTip("hint");
    ASSERT_NE(window->GetToolTip(), nullptr);
    ASSERT_NE(target->GetToolTip(), nullptr);
    EXPECT_EQ(target->GetToolTip()->GetTip(), "hint");
    EXPECT_EQ(window->GetToolTip()->GetTip(), "hint");
}

TEST_F(ScrolledFixture, ClientSizeRequestsCountBarsAndBorder)
{
    ScrolledWindow* window = make(wxBORDER_SIMPLE);
    window->setVirtualSize(100, 1000);
    WindowScrollBar* vertical = window->scrollBar(wxVERTICAL);
    ASSERT_NE(vertical, nullptr);
    window->SetClientSize(200, 150);
    EXPECT_EQ(window->GetSize(), wxSize(200 + vertical->GetSize().x + 2, 150 + 2));
    quor::test::pumpFor(std::chrono::milliseconds(20));
    EXPECT_EQ(window->GetClientSize(), wxSize(200, 150));
}

TEST_F(ScrolledFixture, ScrollingItselfMovesTheChildrenButNotTheBars)
{
    ScrolledWindow* window = make();
    auto* child = new wxWindow(window, wxID_ANY, wxPoint(0, 50), wxSize(20, 20));
    window->setVirtualSize(100, 1000);
    WindowScrollBar* vertical = window->scrollBar(wxVERTICAL);
    ASSERT_NE(vertical, nullptr);
    const wxPoint bar = vertical->GetPosition();
    window->Scroll(-1, 2);
    EXPECT_EQ(child->GetPosition(), wxPoint(0, 30));
    EXPECT_EQ(vertical->GetPosition(), bar);
    EXPECT_FALSE(vertical->isFrozen());
}

TEST_F(ScrolledFixture, BestSizeWithASizerIsTheMinimumPlusABar)
{
    ScrolledWindow* window = make();
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxWindow(window, wxID_ANY, wxDefaultPosition, wxSize(600, 900)));
    window->SetSizer(sizer);
    window->SetMinSize(wxSize(100, 80));
    const int bar = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, window);
    EXPECT_EQ(window->GetBestSize(), wxSize(100 + bar, 80 + wxSystemSettings::GetMetric(wxSYS_HSCROLL_Y, window)));
    window->SetScrollRate(0, 10); // not scrolling horizontally: the content's width counts
    EXPECT_EQ(window->GetBestSize().x, 600);
}
