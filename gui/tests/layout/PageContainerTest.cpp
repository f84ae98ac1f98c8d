#include "gui/layout/PageContainer.h"

#include "gui/layout/BoxSizer.h"
#include "gui/layout/PageContainerSizer.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/sizer.h>

using quor::gui::wx::PageContainer;
using quor::gui::wx::PageContainerSizer;

namespace {

// A page that counts the size events and layouts it gets.
class CountingPage : public wxWindow {
public:
    explicit CountingPage(wxWindow* parent, wxSize best = wxSize(30, 20)) : wxWindow(parent, wxID_ANY), m_best(best)
    {
        Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
            ++sizeEvents;
            lastEventObject = event.GetEventObject();
            event.Skip();
        });
    }
    bool Layout() override
    {
        ++layouts;
        return wxWindow::Layout();
    }
    int sizeEvents = 0;
    int layouts = 0;
    wxObject* lastEventObject = nullptr;

protected:
    wxSize DoGetBestSize() const override { return m_best; }

private:
    wxSize m_best;
};

void sendPageContainerSize(PageContainer& container, wxSize size)
{
    container.SetSize(size);
    wxSizeEvent event(size, container.GetId());
    event.SetEventObject(&container);
    container.ProcessWindowEvent(event);
}

TEST(PageContainer, FirstPageIsCurrentAndIndicesSelect)
{
    wxFrame frame(nullptr, wxID_ANY, "pages");
    auto* container = new PageContainer(&frame);
    CountingPage* pages[3];
    for (auto*& page : pages) {
        page = new CountingPage(&frame);
        container->addPage(page);
    }
    container->addPage(pages[1]); // twice: ignored
    container->addPage(nullptr);
    EXPECT_EQ(container->pageCount(), 3);
    EXPECT_EQ(container->currentIndex(), 0);
    EXPECT_EQ(container->firstPage(), pages[0]);
    EXPECT_TRUE(pages[0]->IsShown());
    EXPECT_FALSE(pages[1]->IsShown());
    EXPECT_FALSE(pages[2]->IsShown());
    for (auto* page : pages)
        EXPECT_EQ(page->GetParent(), container);

    struct Step {
        int index;
        int expected;
    };
    for (const Step& step : {Step{2, 2}, Step{5, 2}, Step{3, 2}, Step{-1, -1}, Step{5, -1}, Step{1, 1}}) {
        container->setCurrentIndex(step.index);
        EXPECT_EQ(container->currentIndex(), step.expected) << step.index;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(pages[i]->IsShown(), i == step.expected) << step.index << " page " << i;
    }
}

TEST(PageContainer, ForeignWindowKeepsTheCurrentPageAndSizesItAgain)
{
    wxFrame frame(nullptr, wxID_ANY, "pages");
    auto* container = new PageContainer(&frame);
    auto* page = new CountingPage(container);
    container->addPage(page);
    auto* stranger = new wxWindow(&frame, wxID_ANY);
    sendPageContainerSize(*container, wxSize(200, 100));
    page->Hide();
    page->SetSize(5, 5, 10, 10);
    page->sizeEvents = 0;
    page->layouts = 0;
    container->setCurrentPage(stranger);
    EXPECT_EQ(container->currentPage(), page);
    EXPECT_TRUE(page->IsShown());
    EXPECT_EQ(page->GetRect(), wxRect(0, 0, 200, 100));
    // Forced sizing: a size event from the container and a layout.
    EXPECT_GE(page->sizeEvents, 1);
    EXPECT_EQ(page->lastEventObject, container);
    EXPECT_GE(page->layouts, 1);
    EXPECT_EQ(stranger->GetParent(), &frame);
}

TEST(PageContainer, BestSizeIsTheLargestPage)
{
    wxFrame frame(nullptr, wxID_ANY, "pages");
    auto* container = new PageContainer(&frame);
    EXPECT_EQ(container->GetBestSize(), wxSize(16, 16));
    container->addPage(new CountingPage(container, wxSize(100, 50)));
    container->addPage(new CountingPage(container, wxSize(80, 120)));
    EXPECT_EQ(container->GetBestSize(), wxSize(100, 120));
}

TEST(PageContainer, PagesAreSizedFromTheFirstSizeEventOn)
{
    wxFrame frame(nullptr, wxID_ANY, "pages");
    auto* container = new PageContainer(&frame);
    auto* page = new CountingPage(container);
    page->SetSize(0, 0, 7, 7);
    container->addPage(page);
    EXPECT_EQ(page->GetSize(), wxSize(7, 7));
    sendPageContainerSize(*container, wxSize(300, 200));
    EXPECT_EQ(page->GetSize(), wxSize(300, 200));

    // Once ready, a page added later is sized at once; the deferred pass sizes the shown page once more, forced.
    container->setCurrentPage(nullptr);
    auto* later = new CountingPage(container);
    container->addPage(later);
    EXPECT_EQ(later->GetSize(), wxSize(300, 200));
    later->layouts = 0;
    ASSERT_TRUE(quor::test::pumpUntil([&] { return later->layouts > 0; }));
}

TEST(PageContainer, DestroyedOrMovedPagesLeaveTheList)
{
    wxFrame frame(nullptr, wxID_ANY, "pages");
    auto* container = new PageContainer(&frame);
    auto* a = new CountingPage(container);
    auto* b = new CountingPage(container);
    auto* c = new CountingPage(container);
    container->addPage(a);
    container->addPage(b);
    container->addPage(c);
    a->Destroy();
    EXPECT_EQ(container->pageCount(), 2);
    EXPECT_EQ(container->currentPage(), nullptr);
    EXPECT_EQ(container->currentIndex(), -1);
    b->Reparent(&frame);
    EXPECT_FALSE(container->hasPage(b));
    sendPageContainerSize(*container, wxSize(50, 50)); // must not touch the destroyed page
    quor::test::pumpFor(std::chrono::milliseconds(20));

    container->destroyPages();
    EXPECT_EQ(container->pageCount(), 0);
    EXPECT_EQ(container->GetChildren().GetCount(), 0u);
    EXPECT_EQ(b->GetParent(), &frame);
}

TEST(PageContainer, PageTakenOutOfItsSizer)
{
    wxFrame frame(nullptr, wxID_ANY, "pages");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* page = new wxWindow(&frame, wxID_ANY);
    sizer->Add(page);
    frame.SetSizer(sizer);
    auto* container = new PageContainer(&frame);
    container->addPage(page);
    EXPECT_EQ(page->GetContainingSizer(), nullptr);
    EXPECT_EQ(sizer->GetItemCount(), 0u);
}

TEST(PageContainerSizer, MinimumIsTheLargestPageWhicheverIsCurrent)
{
    wxFrame frame(nullptr, wxID_ANY, "page sizer");
    auto* sizer = new PageContainerSizer;
    auto* a = new wxWindow(&frame, wxID_ANY);
    a->SetMinSize(wxSize(100, 50));
    auto* b = new wxWindow(&frame, wxID_ANY);
    b->SetMinSize(wxSize(80, 120));
    sizer->addPage(a);
    sizer->addPage(b);
    frame.SetSizer(sizer);
    EXPECT_FALSE(a->IsShown());
    EXPECT_FALSE(b->IsShown());
    EXPECT_FALSE(sizer->hasCurrent());
    for (wxWindow* current : {a, b}) {
        sizer->setCurrentWindow(current);
        EXPECT_EQ(sizer->CalcMin(), wxSize(100, 120));
        EXPECT_TRUE(current->IsShown());
        EXPECT_NE((current == a ? b : a)->IsShown(), true);
    }
    sizer->SetDimension(wxPoint(4, 6), wxSize(300, 200));
    EXPECT_EQ(a->GetRect(), wxRect(4, 6, 300, 200));
    EXPECT_EQ(b->GetRect(), wxRect(4, 6, 300, 200));

    // Not a direct child: nothing is selected.
    auto* stranger = new wxWindow(&frame, wxID_ANY);
    sizer->setCurrentWindow(stranger);
    EXPECT_FALSE(sizer->hasCurrent());
    EXPECT_FALSE(b->IsShown());
}

TEST(PageContainerSizer, ShowItemsTouchesOnlyTheCurrentPage)
{
    wxFrame frame(nullptr, wxID_ANY, "page sizer");
    auto* outer = new quor::gui::wx::BoxSizer(wxVERTICAL, 5);
    auto* pages = new PageContainerSizer;
    auto* a = new wxWindow(&frame, wxID_ANY);
    auto* b = new wxWindow(&frame, wxID_ANY);
    pages->addPage(a);
    pages->addPage(b);
    pages->setCurrentWindow(b);
    outer->Add(pages);
    frame.SetSizer(outer);
    outer->Show(pages, false);
    EXPECT_FALSE(b->IsShown());
    EXPECT_FALSE(a->IsShown());
    EXPECT_FALSE(pages->AreAnyItemsShown());
    outer->Show(pages, true);
    EXPECT_TRUE(b->IsShown());
    EXPECT_FALSE(a->IsShown());
    // Selecting while hidden keeps the new page hidden.
    outer->Show(pages, false);
    pages->setCurrentWindow(a);
    EXPECT_FALSE(a->IsShown());
}

TEST(PageContainerSizer, RemovingTheCurrentPageLeavesNoneShown)
{
    struct Case {
        const char* how;
    };
    for (const char* how : {"detach window", "detach index", "remove sizer", "destroy", "clear", "replace"}) {
        wxFrame frame(nullptr, wxID_ANY, "page sizer");
        auto* sizer = new PageContainerSizer;
        frame.SetSizer(sizer);
        auto* window = new wxWindow(&frame, wxID_ANY);
        auto* nested = new wxBoxSizer(wxVERTICAL);
        const std::string mode = how;
        if (mode == "remove sizer") {
            sizer->addPage(nested);
            sizer->setCurrentSizer(nested);
        } else {
            delete nested;
            sizer->addPage(window);
            sizer->setCurrentWindow(window);
        }
        ASSERT_TRUE(sizer->hasCurrent()) << how;
        if (mode == "detach window")
            sizer->Detach(window);
        else if (mode == "detach index")
            sizer->Detach(0);
        else if (mode == "remove sizer")
            sizer->Remove(0);
        else if (mode == "destroy")
            window->Destroy();
        else if (mode == "clear")
            sizer->Clear(false);
        else
            sizer->Replace(0, new wxSizerItem(10, 10));
        EXPECT_FALSE(sizer->hasCurrent()) << how;
        EXPECT_EQ(sizer->currentItem(), nullptr) << how;
        sizer->setCurrentItem(nullptr);
        frame.Layout();
    }
}

TEST(PageContainerSizer, DisablingReachesHiddenPagesAndNestedPageSizers)
{
    wxFrame frame(nullptr, wxID_ANY, "page sizer");
    auto* sizer = new PageContainerSizer;
    auto* shownPage = new wxWindow(&frame, wxID_ANY);
    auto* hiddenPage = new wxWindow(&frame, wxID_ANY);
    auto* nested = new PageContainerSizer;
    auto* nestedPage = new wxWindow(&frame, wxID_ANY);
    nested->addPage(nestedPage);
    auto* plain = new wxBoxSizer(wxVERTICAL);
    auto* plainChild = new wxWindow(&frame, wxID_ANY);
    plain->Add(plainChild);
    sizer->addPage(shownPage);
    sizer->addPage(hiddenPage);
    sizer->addPage(nested);
    sizer->addPage(plain);
    sizer->setCurrentWindow(shownPage);
    frame.SetSizer(sizer);

    sizer->setEnabled(false);
    EXPECT_FALSE(sizer->isEnabled());
    EXPECT_FALSE(shownPage->IsThisEnabled());
    EXPECT_FALSE(hiddenPage->IsThisEnabled());
    EXPECT_FALSE(nested->isEnabled());
    EXPECT_FALSE(nestedPage->IsThisEnabled());
    EXPECT_TRUE(plainChild->IsThisEnabled()); // a sizer without the interface is left alone

    // Pages added while disabled start disabled.
    auto* late = new wxWindow(&frame, wxID_ANY);
    sizer->addPage(late);
    EXPECT_FALSE(late->IsThisEnabled());
    auto* lateNested = new PageContainerSizer;
    sizer->addPage(lateNested);
    EXPECT_FALSE(lateNested->isEnabled());

    sizer->setEnabled(true);
    EXPECT_TRUE(hiddenPage->IsThisEnabled());
    EXPECT_TRUE(nestedPage->IsThisEnabled());
}

} // namespace
