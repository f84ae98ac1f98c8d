#include "dock/tests/support/DockTestClasses.h"

#include "dock/DockEvents.h"
#include "dock/PropertyModel.h"
#include "gui/tests/support/GuiTestWindows.h"
#include "gui/wx/DragDropEvent.h"
#include "gui/wx/IDragHandler.h"
#include "gui/wx/NameListClipboardData.h"

#include <gtest/gtest.h>

#include <wx/cmndata.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/testing.h>
#include <wx/textdlg.h>

using dock_test::loadXml;
using dock_test::saveXml;
using dock_test::TestLeaf;
using dock_test::TestMainPanel;
using dock_test::TestView;
using quor::Archive;
using quor::String;

namespace {

// A frame with a main dock panel whose leaf hosts one view.
struct DockedView {
    DockedView() : frame(nullptr, wxID_ANY, "view", wxDefaultPosition, wxSize(400, 300))
    {
        main = new TestMainPanel(&frame);
        leaf = new TestLeaf;
        main->takeChild(DockComponentRef(leaf));
        view = new TestView(main);
        info = DockedWindowInfoRef(new DockedWindowInfo(view, L"Info Title", {}, 0, wxSize(-1, -1)));
        leaf->windows.append(info);
    }

    wxFrame frame;
    TestMainPanel* main;
    TestLeaf* leaf;
    TestView* view;
    DockedWindowInfoRef info;
};

// A drag source offering a data object, or none.
class DataSource : public quor::gui::wx::IDragSource {
public:
    explicit DataSource(wxDataObject* data) : m_data(data) {}
    void dragFinished(bool) override {}
    wxDataObject* dataObject() override { return m_data.get(); }

private:
    std::unique_ptr<wxDataObject> m_data;
};

// Types a text into the rename dialog and closes it with the answer.
class RenameAnswer : public wxExpectModalBase<wxTextEntryDialog, RenameAnswer> {
public:
    RenameAnswer(const char* typed, int answer) : m_typed(typed), m_answer(answer) {}

protected:
    int OnInvoked(wxTextEntryDialog* dialog) const override
    {
        dialog->SetValue(m_typed);
        return m_answer;
    }

private:
    const char* m_typed;
    int m_answer;
};

} // namespace

TEST(AppPanel, DockedPanelTakesTheInfoTitleAndForwardsItsOwn)
{
    DockedView docked;
    TestView& view = *docked.view;
    EXPECT_EQ(view.dockComponent(), docked.leaf);
    int emitted = 0;
    view.titleChanged.connect([&emitted](String&) { ++emitted; });

    // Without a title of its own, the docked panel takes the info's and keeps it.
    EXPECT_EQ(view.title(), L"Info Title");
    docked.info->title = L"changed behind";
    EXPECT_EQ(view.title(), L"Info Title");
    EXPECT_EQ(emitted, 0);

    view.setTitle(L"Mine");
    EXPECT_EQ(docked.info->title, L"Mine");
    EXPECT_EQ(emitted, 1);
    view.setTitle(L"Mine"); // the same title again tells nobody
    EXPECT_EQ(emitted, 1);
    view.setTitle(L"");
    EXPECT_EQ(docked.info->title, L"");
    EXPECT_EQ(emitted, 2);

    // Not docked: the title stays the panel's own, nothing else is touched.
    TestView loose(&docked.frame);
    EXPECT_EQ(loose.dockComponent(), nullptr);
    EXPECT_EQ(loose.title(), L"");
    loose.setShowTitleBar(false);
    EXPECT_TRUE(loose.isTitleBarShown());
    view.setShowTitleBar(false);
    EXPECT_FALSE(view.isTitleBarShown());
    EXPECT_FALSE(docked.leaf->titleBar);
}

TEST(AppPanel, RenameTrimsTheTextAndCancelKeepsTheTitle)
{
    DockedView docked;
    TestView& view = *docked.view;
    view.setTitle(L"Old");
    struct Case {
        const char* typed;
        int answer;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {"  New name  ", wxID_OK, L"New name"},
        {"ignored", wxID_CANCEL, L"New name"},
        {"   ", wxID_OK, L""},
    };
    for (const Case& c : cases) {
        wxTEST_DIALOG(view.renameWindow(), RenameAnswer(c.typed, c.answer));
        EXPECT_EQ(view.title(), String(c.expected)) << c.typed;
    }
    EXPECT_EQ(docked.info->title, L""); // an empty title clears the info's too
}

TEST(AppPanel, PropertiesRecordHoldsTheTitle)
{
    dock_test::registerTestClasses();
    DockedView docked;
    docked.view->setTitle(L"Speed & <trace>");
    const String text = saveXml([&](Archive& archive) { docked.view->serialize(archive); });
    EXPECT_TRUE(text.Contains(L"<properties><appearance")) << text;
    EXPECT_TRUE(text.Contains(L"<title value=\"Speed &amp; &lt;trace&gt;\"")) << text;

    TestView read(&docked.frame);
    loadXml(text, [&](Archive& archive) { read.serialize(archive); });
    EXPECT_EQ(read.title(), L"Speed & <trace>");

    // A record without properties leaves the title.
    loadXml(L"<root/>", [&](Archive& archive) { read.serialize(archive); });
    EXPECT_EQ(read.title(), L"Speed & <trace>");
}

TEST(AppPanel, TitlePropertyOutlivingItsPanelIsExpired)
{
    quor::PropertyModel model;
    auto* frame = new wxFrame(nullptr, wxID_ANY, L"props");
    auto* view = new TestView(frame);
    view->setTitle(L"Speed");
    view->defineProperties(model);
    EXPECT_TRUE(saveXml([&](Archive& archive) { model.serialize(archive); }).Contains(L"Speed"));

    delete frame;
    // Saving or reading the model skips the expired property instead of reaching the destroyed panel.
    const String text = saveXml([&](Archive& archive) { model.serialize(archive); });
    EXPECT_FALSE(text.Contains(L"Speed")) << text;
    EXPECT_NO_THROW(loadXml(L"<root><appearance><title value=\"Brake\"/></appearance></root>",
                            [&](Archive& archive) { model.serialize(archive); }));
}

TEST(AppPanel, WindowRecordNeedsAViewAndAParent)
{
    dock_test::registerTestClasses();
    wxFrame frame(nullptr, wxID_ANY, "record");
    auto* plain = new wxPanel(&frame);
    EXPECT_THROW(saveXml([&](Archive& archive) { AppPanel::serializeWindow(archive, plain); }), quor::ArchiveException);

    // Reading a window with nothing on the context stack has no parent for it.
    wxWindow* window = nullptr;
    EXPECT_THROW(loadXml(L"<root><window class=\"TestView\"/></root>",
                         [&](Archive& archive) { AppPanel::readWindow(archive, window); }),
                 quor::Exception);
    EXPECT_EQ(window, nullptr);

    // Absent element: nothing happens. With a parent on the stack the view is created under it.
    loadXml(L"<root/>", [&](Archive& archive) {
        archive.pushContext(&frame);
        AppPanel::readWindow(archive, window);
        archive.popContext();
    });
    EXPECT_EQ(window, nullptr);
    loadXml(L"<root><window class=\"TestView\"><note>hi</note></window></root>", [&](Archive& archive) {
        archive.pushContext(&frame);
        AppPanel::readWindow(archive, window);
        archive.popContext();
    });
    auto* view = dynamic_cast<TestView*>(window);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetParent(), &frame);
    EXPECT_EQ(view->note, L"hi");
}

TEST(AppPanel, NotifyDockedWindowGivesTheTitleAndThePriorities)
{
    DockedView docked;
    docked.view->setLayoutPriority(3, 4);
    docked.view->setTitle(L"From view");
    docked.info->title = L"before";
    NotifyDockedWindowEvent event(docked.leaf, docked.info.get());
    docked.info->deliverEvent(event);
    EXPECT_EQ(docked.info->title, L"From view");
    EXPECT_EQ(docked.leaf->dockLayout().horz.priority, 3);
    EXPECT_EQ(docked.leaf->dockLayout().vert.priority, 4);

    // A clone keeps the info alive as long as it lives.
    const int references = docked.info->refCount();
    std::unique_ptr<wxEvent> clone(event.Clone());
    EXPECT_EQ(docked.info->refCount(), references + 1);
    clone.reset();
    EXPECT_EQ(docked.info->refCount(), references);

    // Unanswered queries keep their defaults: refused, no payload.
    DockQueryEvent query;
    docked.info->deliverEvent(query);
    EXPECT_FALSE(query.accept);
    DockSourceQueryEvent source;
    docked.info->deliverEvent(source);
    EXPECT_FALSE(source.isAnswered());
}

TEST(AppPanel, ChannelDropsNeedTheFlagAndTheNameList)
{
    wxFrame frame(nullptr, wxID_ANY, "drop");
    TestView view(&frame);
    view.enableChannelDrop(&view);
    struct Case {
        bool flag;
        bool names;
        wxDragResult expected;
    };
    const Case cases[] = {
        {true, true, wxDragCopy},
        {true, false, wxDragNone},
        {false, true, wxDragNone},
    };
    for (const Case& c : cases) {
        view.setAcceptsChannelDrop(c.flag);
        DataSource source(c.names ? static_cast<wxDataObject*>(new quor::gui::wx::NameListClipboardData({L"RPM"}))
                                  : new wxTextDataObject("RPM"));
        quor::gui::wx::DragInfo info;
        info.source = &source;
        quor::gui::wx::DragDropEvent over(quor::gui::wx::EVT_DRAG_OVER, &info);
        view.ProcessWindowEvent(over);
        EXPECT_EQ(over.result(), c.expected) << c.flag << c.names;
        quor::gui::wx::DragDropEvent drop(quor::gui::wx::EVT_DRAG_DROP, &info);
        view.ProcessWindowEvent(drop);
        EXPECT_EQ(drop.result(), c.expected) << c.flag << c.names;
    }
}

TEST(AppPanel, RenderToBitmapDrawsTheViewAndItsChildPanels)
{
    wxFrame frame(nullptr, wxID_ANY, "render", wxDefaultPosition, wxSize(300, 200));
    TestView* view = new TestView(&frame);
    view->SetSize(0, 0, 120, 80);
    view->SetBackgroundColour(*wxRED);
    auto* child = new quor::gui::wx::Panel(view, wxBORDER_NONE);
    child->SetBackgroundColour(*wxBLUE);
    child->SetSize(60, 20, 30, 30);
    auto* hidden = new quor::gui::wx::Panel(view, wxBORDER_NONE);
    hidden->SetBackgroundColour(*wxGREEN);
    hidden->SetSize(0, 0, 20, 20);
    hidden->Hide();

    wxBitmap bitmap;
    view->renderToBitmap(bitmap);
    ASSERT_TRUE(bitmap.IsOk());
    EXPECT_EQ(bitmap.GetLogicalSize(), wxSize(120, 80));
    EXPECT_EQ(quor::test::pixel(bitmap, 5, 5), *wxRED); // the hidden child is not drawn
    EXPECT_EQ(quor::test::pixel(bitmap, 110, 70), *wxRED);
    EXPECT_EQ(quor::test::pixel(bitmap, 60, 20), *wxBLUE);
    EXPECT_EQ(quor::test::pixel(bitmap, 89, 49), *wxBLUE);
    EXPECT_EQ(quor::test::pixel(bitmap, 90, 50), *wxRED);
}

TEST(AppPanel, PrintPageScalesByTheSmallerRatioOfThePrintableArea)
{
    wxFrame frame(nullptr, wxID_ANY, "print", wxDefaultPosition, wxSize(300, 200));
    auto* view = new TestView(&frame);
    view->SetSize(0, 0, 100, 50);
    view->SetBackgroundColour(*wxRED);

    // A page of 400 x 400 device pixels, paper 200 x 200 mm with 20 mm margins on each side: printable 320 x 320.
    // The picture (100 x 50) scales by 3.2 in both directions: the width ratio is the smaller one here.
    wxPageSetupDialogData setup;
    setup.SetPaperSize(wxSize(200, 200));
    setup.SetMarginTopLeft(wxPoint(20, 20));
    setup.SetMarginBottomRight(wxPoint(20, 20));
    wxBitmap page(400, 400);
    {
        wxMemoryDC dc(page);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        EXPECT_TRUE(view->printPage(dc, setup));
    }
    EXPECT_EQ(quor::test::pixel(page, 318, 10), *wxRED);
    EXPECT_EQ(quor::test::pixel(page, 322, 10), *wxWHITE);
    EXPECT_EQ(quor::test::pixel(page, 10, 158), *wxRED);
    EXPECT_EQ(quor::test::pixel(page, 10, 162), *wxWHITE);

    // A printable area wider than the picture's shape scales by the height ratio: 400 x 100 pixels, no margins.
    wxPageSetupDialogData wide;
    wide.SetPaperSize(wxSize(400, 100));
    wide.SetMarginTopLeft(wxPoint(0, 0));
    wide.SetMarginBottomRight(wxPoint(0, 0));
    wxBitmap band(400, 100);
    {
        wxMemoryDC dc(band);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        view->printPage(dc, wide);
    }
    EXPECT_EQ(quor::test::pixel(band, 198, 98), *wxRED); // scale 2: 200 x 100
    EXPECT_EQ(quor::test::pixel(band, 202, 50), *wxWHITE);
}

TEST(AppPanel, FromWindowAndFocusedFindTheNearestView)
{
    wxFrame frame(nullptr, wxID_ANY, "find");
    auto* view = new TestView(&frame);
    auto* inner = new wxPanel(view);
    EXPECT_EQ(AppPanel::fromWindow(inner), view);
    EXPECT_EQ(AppPanel::fromWindow(view), view);
    EXPECT_EQ(AppPanel::fromWindow(&frame), nullptr);
    EXPECT_EQ(AppPanel::fromWindow(nullptr), nullptr);
}
