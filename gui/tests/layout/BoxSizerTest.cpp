#include "gui/layout/BoxSizer.h"

#include "gui/layout/DivBoxSizer.h"
#include "gui/layout/SizerChain.h"
#include "gui/wx/DpiScale.h"
#include "gui/wx/Label.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <wx/frame.h>
#include <wx/sizer.h>

using quor::gui::wx::BoxSizer;
using quor::gui::wx::DivBoxSizer;
using quor::gui::wx::SizerChain;

namespace {

// A frame holding plain child windows of a fixed minimum size.
struct BoxSizerFixture {
    wxWindow* box(int width = 20, int height = 10)
    {
        auto* window = new wxWindow(frame, wxID_ANY);
        window->SetMinSize(wxSize(width, height));
        return window;
    }

    wxFrame frameWindow{nullptr, wxID_ANY, "box sizer"};
    wxFrame* frame = &frameWindow;
};

// "c" for a content item, "g" for a gap item, "G" for a hidden gap item.
std::string gapPattern(const BoxSizer& sizer)
{
    std::string pattern;
    for (const wxSizerItem* item : sizer.GetChildren())
        pattern += sizer.isGapItem(item) ? (item->IsShown() ? 'g' : 'G') : 'c';
    return pattern;
}

TEST(BoxSizer, OneGapBetweenNeighboursAtOddIndices)
{
    struct Case {
        int items;
        const char* pattern;
    };
    for (const Case& c : {Case{0, ""}, Case{1, "c"}, Case{2, "cgc"}, Case{3, "cgcgc"}}) {
        BoxSizerFixture f;
        auto* sizer = new BoxSizer(wxVERTICAL, 5);
        f.frame->SetSizer(sizer);
        for (int i = 0; i < c.items; ++i)
            sizer->Add(f.box());
        sizer->CalcMin();
        EXPECT_EQ(gapPattern(*sizer), c.pattern) << c.items;
        sizer->CalcMin();
        EXPECT_EQ(gapPattern(*sizer), c.pattern) << c.items << " after a second calculation";
    }
}

TEST(BoxSizer, HiddenItemsTakeTheGapBehindThem)
{
    // Three items of height 10 with gaps of 5 in a vertical box: which are hidden, the gap pattern, the tops of the
    // shown items and the minimum height.
    struct Case {
        std::vector<bool> hidden;
        const char* pattern;
        std::vector<int> tops;
        int minHeight;
    };
    const Case cases[] = {
        {{false, false, false}, "cgcgc", {0, 15, 30}, 40},
        {{true, false, false}, "cGcgc", {0, 15}, 25},
        {{false, true, false}, "cgcGc", {0, 15}, 25},
        // The gap in front of a hidden last item stays.
        {{false, false, true}, "cgcgc", {0, 15}, 30},
        {{true, true, true}, "cGcGc", {}, 0},
    };
    for (const Case& c : cases) {
        BoxSizerFixture f;
        auto* sizer = new BoxSizer(wxVERTICAL, 5);
        std::vector<wxWindow*> windows;
        for (int i = 0; i < 3; ++i) {
            windows.push_back(f.box());
            sizer->Add(windows.back());
            windows.back()->Show(!c.hidden[size_t(i)]);
        }
        f.frame->SetSizer(sizer);
        EXPECT_EQ(sizer->CalcMin().y, c.minHeight) << c.pattern;
        sizer->SetDimension(wxPoint(0, 0), wxSize(100, 200));
        EXPECT_EQ(gapPattern(*sizer), c.pattern);
        std::vector<int> tops;
        for (wxWindow* window : windows) {
            if (window->IsShown())
                tops.push_back(window->GetPosition().y);
        }
        EXPECT_EQ(tops, c.tops) << c.pattern;
    }
}

TEST(BoxSizer, NestedSizerCountsAsShownWhenAnyOfItsItemsIs)
{
    for (bool nestedShown : {false, true}) {
        BoxSizerFixture f;
        auto* outer = new BoxSizer(wxVERTICAL, 5);
        auto* nested = new BoxSizer(wxHORIZONTAL, 3);
        wxWindow* a = f.box();
        wxWindow* b = f.box();
        nested->Add(a);
        nested->Add(b);
        a->Hide();
        b->Show(nestedShown);
        outer->Add(nested);
        wxWindow* last = f.box();
        outer->Add(last);
        f.frame->SetSizer(outer);
        outer->SetDimension(wxPoint(0, 0), wxSize(100, 100));
        EXPECT_EQ(gapPattern(*outer), nestedShown ? "cgc" : "cGc");
        // A hidden nested box is not laid out at all; a shown one hides the gap behind its hidden first item.
        if (nestedShown) {
            EXPECT_EQ(gapPattern(*nested), "cGc");
        }
        EXPECT_EQ(last->GetPosition().y, nestedShown ? 15 : 0);
        // The nested box's hidden first item takes its gap along: the shown item starts at the left.
        if (nestedShown) {
            EXPECT_EQ(b->GetPosition().x, 0);
        }
    }
}

TEST(BoxSizer, ChangedChildrenGetTheAlternationBack)
{
    BoxSizerFixture f;
    auto* sizer = new BoxSizer(wxHORIZONTAL, 4);
    f.frame->SetSizer(sizer);
    wxWindow* a = f.box();
    wxWindow* b = f.box();
    wxWindow* c = f.box();
    sizer->Add(a);
    sizer->Add(b);
    f.frame->Layout();
    EXPECT_EQ(gapPattern(*sizer), "cgc");

    sizer->Add(c);
    f.frame->Layout();
    EXPECT_EQ(gapPattern(*sizer), "cgcgc");
    EXPECT_EQ(c->GetPosition().x, 48);

    sizer->Insert(0, f.box());
    f.frame->Layout();
    EXPECT_EQ(gapPattern(*sizer), "cgcgcgc");

    // Removing the middle, then the last item: no gap is left doubled or trailing.
    sizer->Detach(b);
    f.frame->Layout();
    EXPECT_EQ(gapPattern(*sizer), "cgcgc");
    sizer->Detach(c);
    f.frame->Layout();
    EXPECT_EQ(gapPattern(*sizer), "cgc");
    EXPECT_EQ(sizer->CalcMin().x, 44);

    // After Clear no address of a deleted gap may be taken for a gap again.
    sizer->Clear(false);
    sizer->Add(f.box());
    sizer->Add(f.box());
    f.frame->Layout();
    EXPECT_EQ(gapPattern(*sizer), "cgc");
}

TEST(BoxSizer, ZeroGapStillInsertsGapItemsOfZeroSize)
{
    BoxSizerFixture f;
    auto* sizer = new BoxSizer(wxVERTICAL, 0);
    f.frame->SetSizer(sizer);
    sizer->Add(f.box());
    sizer->Add(f.box());
    EXPECT_EQ(sizer->CalcMin(), wxSize(20, 20));
    ASSERT_EQ(gapPattern(*sizer), "cgc");
    EXPECT_EQ(sizer->GetItem(size_t(1))->GetMinSize(), wxSize(0, 0));
}

TEST(SizerChain, NullWindowAddsNoItemAndTheRestFollowInOrder)
{
    BoxSizerFixture f;
    wxWindow* a = f.box();
    wxWindow* c = f.box();
    wxSizerItem* itemA = nullptr;
    auto* sentinel = reinterpret_cast<wxSizerItem*>(&f);
    wxSizerItem* itemB = sentinel;
    wxSizerItem* itemC = nullptr;
    BoxSizer* box = nullptr;
    wxSizer* sizer = SizerChain::hbox(-1, &box)
                         .append(a, 0, SizerChain::kDefaultFlags, 0, nullptr, &itemA)
                         .append(nullptr, 1, wxEXPAND, 0, new wxObject, &itemB)
                         .append(c, 2, wxEXPAND, 3, nullptr, &itemC)
                         .evaluate(7);
    f.frame->SetSizer(sizer);
    EXPECT_EQ(box, sizer);
    EXPECT_EQ(box->gap(), 7); // -1 took the evaluation's default
    EXPECT_EQ(itemB, nullptr);
    ASSERT_NE(itemA, nullptr);
    ASSERT_NE(itemC, nullptr);
    EXPECT_EQ(itemA->GetWindow(), a);
    EXPECT_EQ(itemC->GetWindow(), c);
    EXPECT_EQ(itemC->GetProportion(), 2);
    EXPECT_EQ(itemC->GetBorder(), 3);
    ASSERT_EQ(sizer->GetItemCount(), 2u);
    EXPECT_EQ(sizer->GetItem(size_t(0)), itemA);
    EXPECT_EQ(sizer->GetItem(size_t(1)), itemC);
}

TEST(SizerChain, VerticalBoxDropsTheVerticalCentre)
{
    struct Case {
        bool vertical;
        int flags;
        int expected;
    };
    const Case cases[] = {
        {true, wxALIGN_CENTRE_VERTICAL | wxEXPAND, wxEXPAND},
        {true, SizerChain::kDefaultFlags, 0},
        {true, wxEXPAND | wxALL, wxEXPAND | wxALL},
        {false, wxALIGN_CENTRE_VERTICAL | wxLEFT, wxALIGN_CENTRE_VERTICAL | wxLEFT},
        {false, wxEXPAND, wxEXPAND},
    };
    for (const Case& c : cases) {
        BoxSizerFixture f;
        wxSizerItem* item = nullptr;
        SizerChain chain = c.vertical ? SizerChain::vbox(2) : SizerChain::hbox(2);
        f.frame->SetSizer(chain.append(f.box(), 0, c.flags, 0, nullptr, &item).evaluate(5));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetFlag(), c.expected) << c.vertical << " " << c.flags;
    }
}

TEST(SizerChain, SecondEvaluationReturnsTheSameItemAndCommitsLinksOnce)
{
    BoxSizerFixture f;
    SizerChain inner = SizerChain::vbox(3);
    inner.append(f.box());
    wxSizerItem* first = inner.evaluateItem(5, 1, wxEXPAND, 2);
    wxSizer* sizer = inner.sizer();
    wxSizerItem* second = inner.evaluateItem(5, 0, 0, 0);
    EXPECT_EQ(first, second);
    EXPECT_EQ(inner.sizer(), sizer);
    EXPECT_EQ(first->GetProportion(), 1);
    EXPECT_EQ(sizer->GetItemCount(), 1u);
    inner.append(f.box());
    inner.evaluate(5);
    EXPECT_EQ(sizer->GetItemCount(), 2u);

    // Nested into an outer chain it goes in once with the placement of its link; a second placement adds nothing.
    wxSizerItem* nestedItem = nullptr;
    wxSizerItem* againItem = reinterpret_cast<wxSizerItem*>(&f);
    SizerChain outer = SizerChain::hbox();
    outer.appendSizer(inner, 2, wxEXPAND, 4, nullptr, &nestedItem)
        .appendSizer(inner, 0, 0, 0, nullptr, &againItem)
        .appendSizer(outer);
    f.frame->SetSizer(outer.evaluate(5));
    EXPECT_EQ(nestedItem, first);
    EXPECT_EQ(againItem, nullptr);
    EXPECT_EQ(first->GetProportion(), 2);
    EXPECT_EQ(first->GetBorder(), 4);
    EXPECT_EQ(outer.sizer()->GetItemCount(), 1u);
    f.frame->Layout();
}

TEST(SizerChain, GridGetsItsGrowableColumnAndRow)
{
    struct Case {
        int rows, cols, growableCol, growableRow;
        size_t growableCols, growableRows;
    };
    const Case cases[] = {
        {0, 2, 1, -1, 1, 0},
        {0, 2, -1, 0, 0, 1},
        {2, 2, 1, 1, 1, 1},
        // Indices outside a fixed count are left out.
        {2, 2, 5, 3, 0, 0},
    };
    for (const Case& c : cases) {
        BoxSizerFixture f;
        wxFlexGridSizer* grid = nullptr;
        SizerChain chain = SizerChain::grid(c.rows, c.cols, -1, 2, c.growableCol, c.growableRow, &grid);
        chain.append(f.box()).append(f.box()).spacer(6, 1, wxEXPAND).append(f.box());
        f.frame->SetSizer(chain.evaluate(9));
        ASSERT_NE(grid, nullptr);
        EXPECT_EQ(grid->GetVGap(), 9);
        EXPECT_EQ(grid->GetHGap(), 2);
        size_t growableCols = 0;
        for (int i = 0; i < c.cols; ++i)
            growableCols += grid->IsColGrowable(size_t(i)) ? 1 : 0;
        size_t growableRows = 0;
        for (int i = 0; i < (c.rows ? c.rows : 2); ++i)
            growableRows += grid->IsRowGrowable(size_t(i)) ? 1 : 0;
        EXPECT_EQ(growableCols, c.growableCols) << c.growableCol;
        EXPECT_EQ(growableRows, c.growableRows) << c.growableRow;
        wxSizerItem* spacer = grid->GetItem(size_t(2));
        ASSERT_TRUE(spacer->IsSpacer());
        EXPECT_EQ(spacer->GetMinSize(), wxSize(6, 6));
        EXPECT_EQ(spacer->GetProportion(), 1);
    }
}

TEST(SizerChain, WindowLayoutHasTheStandardBorderAllRound)
{
    BoxSizerFixture f;
    BoxSizer* box = nullptr;
    wxWindow* a = f.box();
    wxWindow* b = f.box();
    wxSizer* outer = SizerChain::vbox(-1, &box).append(a, 0, wxEXPAND).append(b, 1, wxEXPAND).evaluateForWindow();
    f.frame->SetSizer(outer);
    const int border = int(quor::gui::wx::DefaultBorder());
    ASSERT_EQ(outer->GetItemCount(), 1u);
    const wxSizerItem* item = outer->GetItem(size_t(0));
    EXPECT_EQ(item->GetSizer(), box);
    EXPECT_EQ(item->GetProportion(), 1);
    EXPECT_EQ(item->GetFlag(), wxEXPAND | wxALL);
    EXPECT_EQ(item->GetBorder(), border);
    EXPECT_EQ(box->gap(), border);
    outer->SetDimension(wxPoint(0, 0), wxSize(200, 100));
    EXPECT_EQ(a->GetRect(), wxRect(border, border, 200 - 2 * border, 10));
    EXPECT_EQ(b->GetRect(), wxRect(border, 2 * border + 10, 200 - 2 * border, 100 - 3 * border - 10));
}

TEST(SizerChain, BareItemsForNullAndRealElements)
{
    BoxSizerFixture f;
    EXPECT_EQ(SizerChain::makeItem(static_cast<wxWindow*>(nullptr)), nullptr);
    EXPECT_EQ(SizerChain::makeItem(static_cast<wxSizer*>(nullptr)), nullptr);
    std::unique_ptr<wxSizerItem> item(SizerChain::makeItem(f.box(), 1, wxEXPAND, 2));
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->IsWindow());
    EXPECT_EQ(item->GetFlag(), wxEXPAND);
    item->DetachWindow();
}

TEST(DivBoxSizer, TitleLineSpacerThenSections)
{
    BoxSizerFixture f;
    auto* div = new DivBoxSizer(f.frame, "Section");
    SizerChain body = SizerChain::vbox();
    body.append(f.box());
    body.evaluateItem(1, 0, 0, 0); // an earlier evaluation: addSection sets the placement again
    div->addSection(body).addSection(SizerChain::vbox().append(f.box()));
    f.frame->SetSizer(div);
    const int border = int(quor::gui::wx::DefaultBorder());
    ASSERT_EQ(div->GetItemCount(), 4u);
    EXPECT_EQ(div->GetItem(size_t(0))->GetWindow(), div->divider());
    EXPECT_EQ(div->GetItem(size_t(0))->GetFlag(), wxEXPAND);
    EXPECT_TRUE(div->GetItem(size_t(1))->IsSpacer());
    EXPECT_EQ(div->GetItem(size_t(1))->GetMinSize().y, border);
    for (size_t i : {size_t(2), size_t(3)}) {
        const wxSizerItem* section = div->GetItem(i);
        EXPECT_TRUE(section->IsSizer());
        EXPECT_EQ(section->GetProportion(), 1);
        EXPECT_EQ(section->GetFlag(), wxEXPAND | wxALL);
        EXPECT_EQ(section->GetBorder(), border);
    }
    EXPECT_EQ(div->GetItem(size_t(2))->GetSizer(), body.sizer());
    EXPECT_EQ(static_cast<BoxSizer*>(body.sizer())->gap(), 1);
    f.frame->Layout();
}

} // namespace
