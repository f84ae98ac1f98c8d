// The work page: a record kept unread until the tab is first shown, the titles it lists meanwhile, the empty-page
// hint, the selection's context menu and clipboard, and Ctrl+Tab left to the main window.
#include "dock/tests/support/DockTestClasses.h"

#include "core/archive/ArchiveXml.h"
#include "dock/DockHost.h"
#include "dock/DockedWindow.h"
#include "dock/WorkPage.h"
#include "gui/wx/MenuPopup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>

using dock_test::FailingView;
using dock_test::TestView;
using quor::Archive;
using quor::String;

namespace {

// A frame holding one work page of 1200 × 600.
struct PageFixture {
    PageFixture()
    {
        dock_test::registerTestClasses();
        frame = new wxFrame(nullptr, wxID_ANY, "work page", wxDefaultPosition, wxSize(1300, 700));
        page = makePage();
        frame->Show();
        page->layout();
    }
    ~PageFixture() { frame->Destroy(); }

    WorkPage* makePage()
    {
        auto* made = new WorkPage(frame);
        made->SetSize(0, 0, 1200, 600);
        return made;
    }

    // A docked window holding one view per title, added to the page.
    DockedWindow* addWindow(WorkPage* target, std::initializer_list<const wchar_t*> titles)
    {
        DockedWindow* window = nullptr;
        for (const wchar_t* title : titles) {
            auto* view = new TestView(target);
            view->note = String(title) + L" note";
            if (!window) {
                window = new DockedWindow(view, title, quor::gui::wx::Icon(), 0);
                target->add(DockComponentRef(window), DockPosition::Inside);
            } else {
                window->addWindow(
                    DockedWindowInfoRef(new DockedWindowInfo(view, title, quor::gui::wx::Icon(), 0, wxSize(-1, -1))));
            }
        }
        return window;
    }

    wxFrame* frame;
    WorkPage* page;
};

size_t placedCount(const WorkPage& page)
{
    return size_t(std::count_if(page.windows().begin(), page.windows().end(),
                                [](const DockComponentRef& window) { return bool(window); }));
}

// The page's record inside a "workpage" element, as the workspace writes it.
String pageRecord(WorkPage& page)
{
    quor::ArchiveXml archive(Archive::Saving);
    {
        quor::ArchiveElementScope element(archive);
        element.begin(L"workpage");
        const quor::ArchiveContextScope context(archive, page.contentWindow());
        page.serialize(archive);
    }
    String text;
    archive.toString(text);
    return text;
}

// Keeps the "workpage" record of the text unread on the page; the archive it came from is gone afterwards.
void readDeferred(WorkPage& page, const String& text)
{
    quor::ArchiveXml archive(Archive::Loading);
    archive.fromString(text);
    quor::ArchiveElementScope element(archive);
    ASSERT_TRUE(element.begin(L"workpage"));
    page.readDeferred(archive);
}

// A hidden page, as the document area keeps the pages of tabs that are not current.
WorkPage* hiddenPage(PageFixture& f)
{
    WorkPage* page = f.makePage();
    page->Hide();
    return page;
}

class ExposedWorkPage : public WorkPage {
public:
    using WorkPage::onNavigationKey;
    using WorkPage::WorkPage;
};

} // namespace

TEST(WorkPage, UnopenedPageWritesItsRecordBackUnchangedListsItsTitlesAndReadsOnFirstShow)
{
    PageFixture f;
    f.addWindow(f.page, {L"Alpha"});
    f.addWindow(f.page, {L"Beta", L"Gamma"});
    const String record = pageRecord(*f.page);

    WorkPage* unopened = hiddenPage(f);
    readDeferred(*unopened, record);
    EXPECT_TRUE(unopened->isDeferred());
    EXPECT_EQ(placedCount(*unopened), 0u);
    EXPECT_EQ(pageRecord(*unopened).utf8_string(), record.utf8_string());
    std::vector<String> titles;
    unopened->windowTitles(titles);
    EXPECT_EQ(titles, (std::vector<String>{L"Alpha", L"Beta", L"Gamma"}));
    // Listing the titles reads nothing into the page and keeps the record as it was.
    EXPECT_EQ(placedCount(*unopened), 0u);
    EXPECT_EQ(pageRecord(*unopened).utf8_string(), record.utf8_string());

    DockHost::instance().setModified(false);
    unopened->Show();
    EXPECT_FALSE(unopened->isDeferred());
    EXPECT_EQ(placedCount(*unopened), 2u);
    EXPECT_FALSE(DockHost::instance().isModified());
    // Loaded, the page lists no kept titles; its windows are those of the record, with their views.
    unopened->windowTitles(titles);
    EXPECT_TRUE(titles.empty());
    ASSERT_EQ(placedCount(*unopened), 2u);
    EXPECT_EQ(unopened->windows()[0]->title(), L"Alpha");
    EXPECT_EQ(unopened->windows()[1]->title(), L"Gamma");
    DockedWindow* second = unopened->windows()[1]->asDockedWindow();
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(second->windows().infos().size(), 2u);
    auto* beta = dynamic_cast<TestView*>(second->windows().infos()[0]->targetWindow());
    ASSERT_NE(beta, nullptr);
    EXPECT_EQ(beta->note, L"Beta note");
    // Showing it again reads nothing twice.
    unopened->Hide();
    unopened->Show();
    EXPECT_EQ(placedCount(*unopened), 2u);
}

TEST(WorkPage, KeptTitlesComeOnlyFromDockedWindowsAndSkipEmptyTitles)
{
    PageFixture f;
    const String record = L"<workpage is_stretch_mode=\"1\"><components>"
                          L"<component class=\"TestLeaf\"><info title=\"Leaf\"/></component>"
                          L"<component class=\"DockedWindow\"><info title=\"\"/></component>"
                          L"<component class=\"DockedWindow\"><info title=\"One\"/></component>"
                          L"<component class=\"DockedWindow\"><windows><info title=\"Two\"/><info title=\"\"/>"
                          L"<info title=\"Three\"/></windows></component>"
                          L"</components></workpage>";
    WorkPage* unopened = hiddenPage(f);
    readDeferred(*unopened, record);
    std::vector<String> titles;
    unopened->windowTitles(titles);
    EXPECT_EQ(titles, (std::vector<String>{L"One", L"Two", L"Three"}));

    // A record without "components" lists nothing; a page never given a record neither.
    WorkPage* bare = hiddenPage(f);
    readDeferred(*bare, L"<workpage/>");
    bare->windowTitles(titles);
    EXPECT_TRUE(titles.empty());
    f.page->windowTitles(titles);
    EXPECT_TRUE(titles.empty());
}

TEST(WorkPage, KeptRecordThatFailsToReadStaysWholeAndIsNotReadTwice)
{
    PageFixture f;
    f.addWindow(f.page, {L"Good"});
    {
        auto* view = new FailingView(f.page);
        f.page->add(DockComponentRef(new DockedWindow(view, L"Broken", quor::gui::wx::Icon(), 0)),
                    DockPosition::Inside);
    }
    const String record = pageRecord(*f.page);

    // The archive the record came from reported its warnings to a listener that is gone before the page is read:
    // the page's reading must not call it.
    WorkPage* unopened = hiddenPage(f);
    {
        auto heard = std::make_unique<std::vector<String>>();
        quor::ArchiveXml archive(Archive::Loading);
        archive.warningSignal().connect([list = heard.get()](String& text) { list->push_back(text); });
        archive.fromString(record);
        quor::ArchiveElementScope element(archive);
        ASSERT_TRUE(element.begin(L"workpage"));
        unopened->readDeferred(archive);
    }
    String error;
    EXPECT_FALSE(unopened->loadDeferred(error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(unopened->isDeferred());
    const size_t readBeforeFailure = placedCount(*unopened);
    EXPECT_EQ(readBeforeFailure, 1u);
    // The record is saved as it was read, and asking again neither reads it again nor forgets the failure.
    EXPECT_EQ(pageRecord(*unopened).utf8_string(), record.utf8_string());
    String again;
    EXPECT_FALSE(unopened->loadDeferred(again));
    EXPECT_EQ(again, error);
    unopened->Show();
    EXPECT_EQ(placedCount(*unopened), readBeforeFailure);
    EXPECT_EQ(pageRecord(*unopened).utf8_string(), record.utf8_string());
}

TEST(WorkPage, HintOnlyOnAnEmptyPageCentredInTheCanvas)
{
    PageFixture f;
    const wxSize size(600, 400);
    const auto render = [&](WorkPage& page) {
        wxBitmap bitmap(size);
        {
            wxMemoryDC dc(bitmap);
            page.drawCanvas(dc, size);
        }
        return bitmap.ConvertToImage();
    };
    const wxColour background = f.page->GetBackgroundColour();
    const auto isBackground = [&](const wxImage& image, int x, int y) {
        return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)) == background;
    };
    // The bounding box of what differs from the background.
    const auto drawnBox = [&](const wxImage& image) {
        int left = size.x, top = size.y, right = -1, bottom = -1;
        for (int y = 0; y < size.y; ++y) {
            for (int x = 0; x < size.x; ++x) {
                if (!isBackground(image, x, y)) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        }
        return right < 0 ? wxRect() : wxRect(wxPoint(left, top), wxPoint(right, bottom));
    };

    const wxRect hint = drawnBox(render(*f.page));
    ASSERT_FALSE(hint.IsEmpty());
    // The text block (with the icon where there is one) sits in the middle.
    EXPECT_NEAR(hint.GetLeft() + hint.GetWidth() / 2, size.x / 2, 6);
    EXPECT_NEAR(hint.GetTop() + hint.GetHeight() / 2, size.y / 2, 6);

    // The hint goes with the first window and comes back with the last one gone.
    DockedWindow* window = f.addWindow(f.page, {L"View"});
    EXPECT_TRUE(drawnBox(render(*f.page)).IsEmpty());
    f.page->selectWindows({window});
    f.page->closeSelectedWindows();
    EXPECT_EQ(placedCount(*f.page), 0u);
    EXPECT_FALSE(drawnBox(render(*f.page)).IsEmpty());
}

TEST(WorkPage, HintWordingAndColour)
{
    EXPECT_EQ(WorkPage::hintText(false), L"No log data is loaded\nfor analysis.");
    EXPECT_EQ(WorkPage::hintText(true), L"Add views to the tab by\nright-clicking or by using\nthe Add menu.");

    struct Case {
        wxColour background;
        wxColour hint;
    };
    const Case cases[] = {
        // Light backgrounds take black moved 70 % back: 0 + 255 × 0.7 = 178.5, truncated.
        {wxColour(255, 255, 255), wxColour(178, 178, 178)},
        // Luminance 127 is not above 127: white, 255 − 128 × 0.7 = 165.4.
        {wxColour(127, 127, 127), wxColour(165, 165, 165)},
        {wxColour(128, 128, 128), wxColour(89, 89, 89)},
        {wxColour(30, 30, 30), wxColour(97, 97, 97)},
        // Green weighs most: 0.587 × 220 = 129.1 makes it light.
        {wxColour(0, 220, 0), wxColour(0, 154, 0)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WorkPage::hintColour(c.background).GetRGB(), c.hint.GetRGB()) << c.background.GetAsString();
}

TEST(WorkPage, CtrlTabIsLeftToTheMainWindowAndPlainTabMovesOn)
{
    PageFixture f;
    auto* page = new ExposedWorkPage(f.frame);
    wxNavigationKeyEvent windowChange;
    windowChange.SetWindowChange(true);
    windowChange.Skip(false);
    page->onNavigationKey(windowChange);
    EXPECT_FALSE(windowChange.GetSkipped());

    wxNavigationKeyEvent tab;
    tab.SetWindowChange(false);
    tab.Skip(false);
    page->onNavigationKey(tab);
    EXPECT_TRUE(tab.GetSkipped());
}

TEST(WorkPage, SelectionMenuCopiesClearsAndClosesAndAnotherPagePastesTheCopy)
{
    PageFixture f;
    DockedWindow* first = f.addWindow(f.page, {L"First"});
    f.addWindow(f.page, {L"Second"});
    first->setRect(300, 120, 250, 180, 3);
    f.page->selectWindows({first});

    quor::gui::wx::MenuPopup menu;
    f.page->appendSelectionMenuItems(menu);
    const auto run = [&menu](const wchar_t* label) {
        for (wxMenuItem* item : menu.GetMenuItems()) {
            auto* own = dynamic_cast<quor::gui::wx::MenuItem*>(item);
            if (own && item->GetItemLabel() == label && own->function()) {
                own->function()();
                return true;
            }
        }
        return false;
    };
    ASSERT_EQ(menu.GetMenuItemCount(), 4u);
    EXPECT_TRUE(menu.FindItemByPosition(2)->IsSeparator());

    ASSERT_TRUE(run(L"&Copy"));
    if (!f.page->canPaste())
        GTEST_SKIP() << "the clipboard is not available on this display";
    WorkPage* other = f.makePage();
    f.addWindow(other, {L"Resident"});
    other->paste();
    ASSERT_EQ(placedCount(*other), 2u);
    DockComponent* pasted = other->windows().back().get();
    EXPECT_EQ(pasted->title(), L"First");
    EXPECT_EQ(pasted->rect(), wxRect(300, 120, 250, 180));
    EXPECT_EQ(other->selectedWindows(), std::vector<DockComponent*>{pasted});

    ASSERT_TRUE(run(L"&Clear Selection"));
    EXPECT_TRUE(f.page->selectedWindows().empty());
    f.page->selectWindows({first});
    ASSERT_TRUE(run(L"&Close Selected Windows"));
    EXPECT_EQ(placedCount(*f.page), 1u);
}
