// The add-view entry points with a test view kind: the current page or the "No tabs have been created" message,
// placement of new views in free space, titles by kind or channel, the finishing steps, and user views recorded
// as XML.
#include "dock/tests/support/DockTestClasses.h"

#include "core/archive/ArchiveXml.h"
#include "dock/AddView.h"
#include "dock/DockedWindow.h"
#include "dock/MainDocumentPanel.h"
#include "dock/WorkPage.h"
#include "gui/wx/MessageBox.h"

#include <gtest/gtest.h>

#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>

using quor::Archive;
using quor::String;

namespace {

// A view that counts its configuration and default-channel requests and remembers its channel.
class KindView : public AppPanel {
public:
    explicit KindView(wxWindow* parent) : AppPanel(parent) { SetMinSize(wxSize(300, 200)); }

    void serialize(Archive& archive) override { serializeBase(archive); }
    void configure() override { ++configured; }

    int configured = 0;
    int defaultChannels = 0;
    String channel;
};

AddViewKind kindOf(bool takesChannel, bool configure)
{
    AddViewKind kind;
    kind.name = L"KindView";
    kind.title = L"Kind View";
    kind.icon = L"line-chart";
    kind.create = [](wxWindow* parent) -> AppPanel* { return new KindView(parent); };
    kind.takesChannel = takesChannel;
    kind.configure = configure;
    if (takesChannel) {
        kind.prepare = [](AppPanel& view, const String& channel) {
            if (!channel.empty())
                static_cast<KindView&>(view).channel = channel;
        };
        kind.assignDefaultChannel = [](AppPanel& view) { ++static_cast<KindView&>(view).defaultChannels; };
    }
    return kind;
}

// A document area with one work page tab, selected.
struct DocumentFixture {
    DocumentFixture()
    {
        dock_test::registerTestClasses();
        MainDocumentPanel::setPageFactory([](wxWindow* parent) -> MainDockPanel* { return new WorkPage(parent); });
        frame = new wxFrame(nullptr, wxID_ANY, "documents", wxDefaultPosition, wxSize(1300, 800));
        documents = new MainDocumentPanel(frame);
        documents->SetSize(0, 0, 1250, 750);
        page = dynamic_cast<WorkPage*>(documents->createTab(L"Tab", quor::gui::wx::Icon(), true, false));
        frame->Show();
        documents->Layout();
        if (page)
            page->layout();
    }
    ~DocumentFixture()
    {
        frame->Destroy();
        MainDocumentPanel::setPageFactory({});
    }

    wxFrame* frame;
    MainDocumentPanel* documents;
    WorkPage* page = nullptr;
};

} // namespace

TEST(AddView, WithoutATabEveryEntryPointSaysSoOnceAndCreatesNothing)
{
    ASSERT_EQ(MainDocumentPanel::instance(), nullptr);
    const AddViewKind kind = kindOf(false, true);
    AppPanel* view = reinterpret_cast<AppPanel*>(1);
    wxTEST_DIALOG(view = WorkPage::addView(kind, nullptr), wxExpectModal<wxMessageDialog>(wxID_OK));
    EXPECT_EQ(view, nullptr);

    quor::gui::wx::msgbox::QuietScope quiet;
    EXPECT_EQ(WorkPage::addView(kindOf(true, true), nullptr, L"RPM"), nullptr);
    EXPECT_EQ(quor::gui::wx::msgbox::lastSuppressedMessage(), L"No tabs have been created");
}

TEST(AddView, TwoViewsOfAKindGoToTheCornerAndBesideIt)
{
    DocumentFixture f;
    ASSERT_NE(f.page, nullptr);
    ASSERT_EQ(WorkPage::currentOrWarn(), f.page);
    const AddViewKind kind = kindOf(false, false);
    auto* first = static_cast<KindView*>(WorkPage::addView(kind, nullptr));
    auto* second = static_cast<KindView*>(WorkPage::addView(kind, nullptr));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    DockComponent* firstWindow = first->dockComponent();
    DockComponent* secondWindow = second->dockComponent();
    ASSERT_NE(firstWindow, nullptr);
    ASSERT_NE(secondWindow, nullptr);
    EXPECT_EQ(firstWindow->dockPanel(), f.page);
    EXPECT_EQ(firstWindow->title(), L"Kind View");
    const wxRect a = firstWindow->rect();
    const wxRect b = secondWindow->rect();
    EXPECT_EQ(a.GetTopLeft(), wxPoint(0, 0));
    // The free piece below it starts further left than the one beside it, so the second goes below, sharing the
    // first one's last pixel row; both keep the size docking gave them.
    EXPECT_EQ(b.GetTopLeft(), wxPoint(0, a.GetBottom()));
    EXPECT_EQ(b.GetSize(), a.GetSize());
    EXPECT_GE(a.width, 300);
    EXPECT_GE(a.height, 200);
    EXPECT_EQ(first->configured, 0);
}

TEST(AddView, TitlesAndFinishingStepsByKindAndChannel)
{
    DocumentFixture f;
    ASSERT_NE(f.page, nullptr);
    struct Case {
        bool takesChannel;
        bool configure;
        const wchar_t* channel;
        const wchar_t* title;
        int configured;
        int defaultChannels;
        const wchar_t* shownChannel;
    };
    const Case cases[] = {
        {false, false, L"", L"Kind View", 0, 0, L""},
        {false, true, L"", L"Kind View", 1, 0, L""},
        // A kind without a channel argument ignores a channel.
        {false, false, L"RPM", L"Kind View", 0, 0, L""},
        {true, true, L"RPM", L"RPM", 1, 1, L"RPM"},
        {true, true, L"", L"Kind View", 1, 1, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(String(c.channel).utf8_string() + (c.takesChannel ? " channel kind" : " plain kind"));
        auto* view = static_cast<KindView*>(WorkPage::addView(kindOf(c.takesChannel, c.configure), nullptr, c.channel));
        ASSERT_NE(view, nullptr);
        ASSERT_NE(view->dockComponent(), nullptr);
        EXPECT_EQ(view->dockComponent()->title(), c.title);
        EXPECT_EQ(view->configured, c.configured);
        EXPECT_EQ(view->defaultChannels, c.defaultChannels);
        EXPECT_EQ(view->channel, c.shownChannel);
    }
}

TEST(AddView, KindsAreListedInOrderAndReplacedByName)
{
    AddViewKinds& kinds = AddViewKinds::instance();
    const size_t before = kinds.kinds().size();
    AddViewKind first = kindOf(false, false);
    first.name = L"AddViewTestFirst";
    AddViewKind second = kindOf(false, false);
    second.name = L"AddViewTestSecond";
    kinds.add(first);
    kinds.add(second);
    first.title = L"Renamed";
    kinds.add(first);
    ASSERT_EQ(kinds.kinds().size(), before + 2);
    EXPECT_EQ(kinds.kinds()[before].name, L"AddViewTestFirst");
    EXPECT_EQ(kinds.kinds()[before].title, L"Renamed");
    EXPECT_EQ(kinds.find(L"AddViewTestSecond"), &kinds.kinds()[before + 1]);
    EXPECT_EQ(kinds.find(L"AddViewTestThird"), nullptr);
}

TEST(AddView, UserViewLandsAtItsRecordedRectangle)
{
    DocumentFixture f;
    ASSERT_NE(f.page, nullptr);
    // The record of a docked window at (100, 50, 400, 300), wrapped in "view".
    String record;
    {
        auto* view = new dock_test::TestView(f.page);
        view->note = L"kept";
        DockComponentRef window(new DockedWindow(view, L"Recorded", quor::gui::wx::Icon(), 0));
        f.page->add(window, DockPosition::Inside);
        window->setRect(100, 50, 400, 300, 3);
        quor::ArchiveXml archive(Archive::Saving);
        {
            quor::ArchiveElementScope element(archive);
            element.begin(L"view");
            DockComponent::serializeChild(archive, window, f.page, f.page);
        }
        archive.toString(record);
        window->detach();
        f.page->prune();
    }

    DockedWindow* added = WorkPage::addUserView(nullptr, f.page, record);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->rect(), wxRect(100, 50, 400, 300));
    EXPECT_EQ(added->title(), L"Recorded");
    EXPECT_EQ(added->dockPanel(), f.page);

    EXPECT_EQ(WorkPage::addUserView(nullptr, f.page, L"<other/>"), nullptr);
    EXPECT_EQ(WorkPage::addUserView(nullptr, nullptr, record), nullptr);
    // Text that is no XML at all adds nothing, whether the reader refuses it or finds no "view" in it.
    const size_t before = f.page->windows().size();
    try {
        EXPECT_EQ(WorkPage::addUserView(nullptr, f.page, L"not xml <<"), nullptr);
    } catch (const quor::Exception&) {
    }
    EXPECT_EQ(f.page->windows().size(), before);
}
