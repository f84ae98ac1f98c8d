// The channels view in a real window, bound to a context of two generated logs as two layers: rows and values at
// the cursor, header clicks, search and type-to-find, painting, the drag of names, the selected channel, the menu
// and the workspace record.
#include "views/layers/ChannelsView.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "core/archive/ArchiveClassRegistry.h"
#include "core/archive/ArchiveXml.h"
#include "core/diag/Logger.h"
#include "core/props/Property.h"
#include "dock/AddView.h"
#include "dock/DragFrame.h"
#include "dock/PropertyModel.h"
#include "gui/grid/GridViewport.h"
#include "gui/grid/ModelGrid.h"
#include "gui/grid/ModelSearchUI.h"
#include "gui/tests/support/DisplayScaleScope.h"
#include "gui/tests/support/GuiTestWindows.h"
#include "gui/wx/DragDropEvent.h"
#include "gui/wx/DragEventHandler.h"
#include "gui/wx/MenuPopup.h"
#include "gui/wx/NameListClipboardData.h"
#include "gui/wx/TextEdit.h"
#include "units/palette/Palette.h"
#include "units/tests/support/ThemeTestSupport.h"
#include "views/layers/ChannelViewCellRenderer.h"
#include "views/layers/ChannelsModel.h"
#include "views/layers/Layer.h"
#include "views/layers/Layers.h"
#include "views/layers/LogContext.h"
#include "views/layers/Ranges.h"
#include "views/tests/layers/LayersTestLogs.h"

#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/frame.h>
#include <wx/imagpng.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/testing.h>
#include <wx/uiaction.h>

namespace channels_view_test {

using namespace zel;
using quor::String;
namespace gw = quor::gui::wx;

// Key codes the view relies on, as the toolkit defines them on every platform.
static_assert(WXK_RETURN == 13 && WXK_NUMPAD_ENTER == 370);

// The project's context over two loaded logs, counting the channels it is asked to select.
class ViewContext : public LogContext, public quor::GuardedObject, public quor::EventHandler<events::ChannelSelected> {
public:
    ViewContext() : m_ranges(m_logs.model.get()) { m_palette.setChannelCount(8); }
    void addEventHandler(quor::GuardedObject* handler) override { m_logs.model->addEventHandler(handler); }
    void removeEventHandler(quor::GuardedObject* handler) override { m_logs.model->removeEventHandler(handler); }
    Ranges* ranges() override { return &m_ranges; }
    LogFileModel* logFileModel() override { return m_logs.model.get(); }
    ChannelsModel* channelsModel() override { return m_channels.get(); }
    Palette* palette() override { return &m_palette; }
    SnapSettings* snapSettings() override { return nullptr; }
    void editPalette() override {}
    void setModified() override {}
    void handle(const events::ChannelSelected& event) override
    {
        selected.push_back(event.channelName ? *event.channelName : L"");
    }

    zel::test::layers::LoadedLogs m_logs;
    Ranges m_ranges;
    Palette m_palette;
    std::unique_ptr<ChannelsModel> m_channels;
    std::vector<String> selected;
};

// A 10-second log whose "Speed" is half the first log's, with a channel of its own.
LogFilePtr openHalfSpeedLog(ViewContext& context)
{
    using zel::test::layers::rateChannel;
    zel::test::QloTestFile log;
    log.addChannel(rateChannel("s0", u"Speed", u"", 1000, [](uint64_t i) { return float(i % 100) / 2; }));
    log.addChannel(rateChannel("s1", u"Distance", u"m", 1000, [](uint64_t i) { return 0.5f * float(i); }));
    log.addChannel(rateChannel("s2", u"Only2", u"", 1000, [](uint64_t i) { return float(i); }));
    const std::filesystem::path path = context.m_logs.folder / "half.qlo";
    log.write(path);
    LogFilePtr opened = context.m_logs.model->openLogFile(String::fromMultiByte(quor::CP_UTF8, path.string()));
    opened->open();
    quor::test::pumpUntil([&] { return opened->isLoaded(); });
    return opened;
}

// A drop target that takes name lists, or refuses everything.
class NameTarget : public wxPanel {
public:
    NameTarget(wxWindow* parent, bool accepts) : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxSize(150, 300))
    {
        SetBackgroundColour(accepts ? *wxGREEN : *wxRED);
        Bind(gw::EVT_DRAG_OVER, [accepts](gw::DragDropEvent& event) {
            event.setResult(accepts && event.hasNameList() ? wxDragCopy : wxDragNone);
        });
        Bind(gw::EVT_DRAG_DROP, [this, accepts](gw::DragDropEvent& event) {
            gw::NameListClipboardData names;
            if (accepts && gw::readNameListData(event.dataObject(), &names)) {
                dropped = names.names();
                event.setResult(wxDragCopy);
            }
        });
    }
    std::vector<String> dropped;
};

class LogRecorder {
public:
    class Policy : public quor::logging::LoggerPolicy {
    public:
        explicit Policy(std::vector<std::string>& lines) : m_lines(lines) {}
        void write(const std::string& line) override { m_lines.push_back(line); }
        void flush() override {}

    private:
        std::vector<std::string>& m_lines;
    };
    LogRecorder()
    {
        quor::logging::setGlobalLogger(std::make_unique<quor::logging::Logger>(std::make_unique<Policy>(lines)));
    }
    ~LogRecorder() { quor::logging::setGlobalLogger(nullptr); }
    bool has(const std::string& text) const
    {
        for (const std::string& line : lines)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }
    std::vector<std::string> lines;
};

class ChannelsViewFixture : public testing::Test {
protected:
    void SetUp() override
    {
        if (!quor::test::haveGui())
            GTEST_SKIP() << "log files publish through the GUI thread's event loop";
        // The preference colours of the grids come from the themes.
        quor::test::sharedThemes();
        context = std::make_unique<ViewContext>();
        first = context->m_logs.open(true);
        second = openHalfSpeedLog(*context);
        context->layers().setMainLayer(first.get(), -1);
        context->layers().appendLayer(second.get(), -1);
        context->m_channels = std::make_unique<ChannelsModel>(context.get());
        context->addEventHandler(context.get());

        frame = new wxFrame(nullptr, wxID_ANY, "channels", wxDefaultPosition, wxSize(700, 600));
        auto* sizer = new wxBoxSizer(wxHORIZONTAL);
        view = new ChannelsView(frame);
        accepting = new NameTarget(frame, true);
        refusing = new NameTarget(frame, false);
        sizer->Add(view, 1, wxEXPAND);
        sizer->Add(accepting, 0, wxEXPAND);
        sizer->Add(refusing, 0, wxEXPAND);
        frame->SetSizer(sizer);
        frame->Layout();
        view->setLogContext(context.get());
    }
    void TearDown() override
    {
        if (frame)
            frame->Destroy();
        quor::test::pumpFor(std::chrono::milliseconds(20));
        if (wxTheApp)
            wxTheApp->ProcessIdle();
        if (context) {
            context->removeEventHandler(context.get());
            context->m_channels.reset();
        }
        context.reset();
    }

    void moveCursorTo(int64_t nanoseconds, float speed)
    {
        context->setCursor(LogCursor{true, kTimeValid, nanoseconds, 0});
        ASSERT_TRUE(quor::test::pumpUntil([&] {
            return context->m_channels->cursorValue(L"Speed", 0) == speed &&
                   context->m_channels->cursorValue(L"Speed", 1) == speed / 2;
        }));
    }

    // The model row of a channel name.
    int rowOf(const String& name) const
    {
        const ChannelViewModel& model = view->model();
        for (int r = 0; r < model.rowCount(quor::ModelIndex::root()); ++r)
            if (model.channelIndexForRow(r) >= 0 && model.channelNameForRow(r).name == name)
                return r;
        return -1;
    }

    // The text and background the view gives a cell of the displayed grid.
    gw::GridCellContext cell(int row, int column)
    {
        gw::GridCellContext context(view->grid(), nullptr, wxRect(), row, column, 0);
        quor::ModelIndex index;
        view->prepareCell(index, context);
        return context;
    }

    void paintNow()
    {
        gw::ModelGrid* grid = view->grid();
        grid->viewport()->Refresh(false);
        grid->viewport()->Update();
        quor::test::pumpUntil([grid] { return !grid->fullRepaintPending() && grid->dirtyCells().isEmpty(); },
                              std::chrono::seconds(2));
    }

    // The centre of a displayed row's first cell on the screen.
    wxPoint screenPointOfRow(int row, int column = 0)
    {
        gw::ModelGrid* grid = view->grid();
        const wxRect rect = grid->cellViewRect(row, column);
        return grid->viewport()->ClientToScreen(wxPoint(rect.x + 20, rect.y + rect.height / 2));
    }

    void selectRows(const std::vector<int>& rows)
    {
        quor::ModelSelection selection;
        for (int row : rows)
            selection.append(quor::ModelIndex(row, -1));
        view->grid()->setSourceSelection(selection);
    }

    std::unique_ptr<ViewContext> context;
    LogFilePtr first;
    LogFilePtr second;
    wxFrame* frame = nullptr;
    ChannelsView* view = nullptr;
    NameTarget* accepting = nullptr;
    NameTarget* refusing = nullptr;
};

TEST_F(ChannelsViewFixture, RowsAndValuesFollowTheCursorInEveryFormat)
{
    const ChannelViewModel& model = view->model();
    // Six detail rows, the separator, then the channels in ascending name order.
    ASSERT_EQ(model.detailRowCount(), 7);
    EXPECT_EQ(cell(0, 0).text, L"Time");
    EXPECT_EQ(cell(5, 0).text, L"Layer Distance [m]");
    EXPECT_TRUE(cell(6, 0).text.empty());
    std::vector<String> names;
    for (int r = 7; r < model.rowCount(quor::ModelIndex::root()); ++r)
        names.push_back(model.channelNameForRow(r).name);
    ASSERT_GE(names.size(), 3u);
    for (size_t i = 1; i < names.size(); ++i)
        EXPECT_LE(ChannelsModel::compareNames(names[i - 1], names[i]), 0) << names[i - 1] << " before " << names[i];
    EXPECT_EQ(view->grid()->columnCount(), 3);

    // Speed is i % 100 at record i (10 ms apart) in layer 1 and half of it in layer 2.
    moveCursorTo(3'250'000'000, 25);
    const int decimals = context->m_channels->decimalPlaces(L"Speed");
    const int speed = rowOf(L"Speed");
    const int only2 = rowOf(L"Only2");
    ASSERT_GE(speed, 0);
    ASSERT_GE(only2, 0);
    EXPECT_EQ(cell(0, 1).text, L"00:03.250");
    struct Case {
        bool raw;
        bool hex;
        int delta;
        int row;
        int column;
        String expected;
    };
    const Case cases[] = {
        {false, false, -1, speed, 1, ChannelsModel::plainNumber(25, decimals)},
        {false, false, -1, speed, 2, ChannelsModel::plainNumber(12.5, decimals)},
        {true, false, -1, speed, 1, L"25"},
        {true, false, -1, speed, 2, L"12"},
        {true, true, -1, speed, 1, L"00000019h"},
        {false, true, -1, speed, 1, ChannelsModel::plainNumber(25, decimals)}, // hex alone changes nothing
        {false, false, 0, speed, 1, ChannelsModel::plainNumber(25, decimals)}, // the reference stays absolute
        {false, false, 0, speed, 2, ChannelsModel::plainNumber(-12.5, decimals)},
        {true, false, 0, speed, 2, L"-13"},
        {true, true, 1, speed, 1, L"+0000000Dh"},
        {false, false, -1, only2, 1, L"-"}, // no such channel in layer 1
        {false, false, -1, only2, 2, ChannelsModel::plainNumber(325, context->m_channels->decimalPlaces(L"Only2"))},
    };
    for (const Case& c : cases) {
        view->setShowRawValues(c.raw);
        view->setShowRawHex(c.hex);
        if (model.deltaLayer() != c.delta)
            view->model().toggleDeltaLayer(c.delta < 0 ? model.deltaLayer() : c.delta);
        EXPECT_EQ(cell(c.row, c.column).text, c.expected)
            << "raw " << c.raw << " hex " << c.hex << " delta " << c.delta << " column " << c.column;
    }
    view->setShowRawValues(true);
    view->model().toggleDeltaLayer(1);
    EXPECT_EQ(view->header()->cellText(0, 0), L"Channel [raw]");
    EXPECT_TRUE(view->header()->cellText(0, 1).StartsWith(L"\u0394 ")) << "layer 1 shows differences to layer 2";
    EXPECT_FALSE(view->header()->cellText(0, 2).StartsWith(L"\u0394 "));

    // Another cursor position: every value cell follows at once.
    view->setShowRawValues(false);
    view->model().toggleDeltaLayer(model.deltaLayer());
    moveCursorTo(4'070'000'000, 7);
    EXPECT_EQ(cell(speed, 1).text, ChannelsModel::plainNumber(7, decimals));
    EXPECT_EQ(cell(speed, 2).text, ChannelsModel::plainNumber(3.5, decimals));
    EXPECT_EQ(cell(rowOf(L"Distance"), 1).text,
              ChannelsModel::plainNumber(203.5, context->m_channels->decimalPlaces(L"Distance")));
}

TEST_F(ChannelsViewFixture, HeaderClicksSortAndSwitchDifferences)
{
    ChannelsViewHeader* header = view->header();
    ASSERT_TRUE(quor::test::showWithPointer(*frame));
    const auto click = [&](int column) {
        const wxRect rect = header->cellViewRect(0, column);
        const wxPoint at(rect.x + rect.width / 2, rect.y + rect.height / 2);
        for (wxEventType type : {wxEVT_MOTION, wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
            wxMouseEvent event(type);
            event.SetPosition(at);
            event.m_leftDown = type == wxEVT_LEFT_DOWN;
            event.SetEventObject(header->viewport());
            header->viewport()->ProcessWindowEvent(event);
        }
    };
    struct SortStep {
        int mode;
        const wchar_t* icon;
    };
    EXPECT_EQ(view->sortMode(), 1);
    const SortStep steps[] = {{2, L"sort-desc"}, {0, L"sort-none"}, {1, L"sort-asc"}, {2, L"sort-desc"}};
    for (const SortStep& step : steps) {
        click(0);
        EXPECT_EQ(view->sortMode(), step.mode);
        EXPECT_EQ(header->sortIconName(), step.icon);
    }
    // Descending order of the rows.
    const ChannelViewModel& model = view->model();
    const int firstChannel = model.detailRowCount();
    EXPECT_GE(ChannelsModel::compareNames(model.channelNameForRow(firstChannel).name,
                                          model.channelNameForRow(firstChannel + 1).name),
              0);

    click(2);
    EXPECT_EQ(model.deltaLayer(), 1);
    EXPECT_TRUE(header->cellText(0, 1).StartsWith(L"\u0394 "));
    click(2);
    EXPECT_EQ(model.deltaLayer(), -1);
    click(1);
    EXPECT_EQ(model.deltaLayer(), 0);
    click(2);
    EXPECT_EQ(model.deltaLayer(), 1) << "another layer moves the reference";
    EXPECT_EQ(header->cellToolTip(0, 0), L"Click to change sorting mode.");
}

TEST_F(ChannelsViewFixture, SearchHidesRowsAndTypingFindsNames)
{
    quor::ModelProxyHide& proxy = view->searchProxy();
    gw::ModelSearchUI& search = view->searchUI();
    const int all = proxy.rowCount(quor::ModelIndex::root());
    struct Case {
        const wchar_t* text;
        std::vector<String> visible; // rows expected among the visible ones
        std::vector<String> hidden;
    };
    const Case cases[] = {
        {L"spe", {L"Speed"}, {L"Distance", L"Time"}},
        {L"s?eed", {L"Speed"}, {L"Only2"}},
        {L"*dist*", {L"Distance", L"Lap Distance [m]"}, {L"Speed"}},
        {L"speed;only", {L"Speed", L"Only2"}, {L"Distance"}},
        {L"zzz", {}, {L"Speed"}},
    };
    const auto visibleLabels = [&] {
        std::vector<String> labels;
        for (int r = 0; r < proxy.rowCount(quor::ModelIndex::root()); ++r) {
            const quor::ModelIndex source = proxy.mapToSource(proxy.index(r, 0, quor::ModelIndex::root()));
            const int channel = view->model().channelIndexForRow(source.row());
            labels.push_back(channel >= 0 ? view->model().channelNameForRow(source.row()).name
                                          : view->model().text(source, quor::ModelRole::Display));
        }
        return labels;
    };
    for (const Case& c : cases) {
        search.setSearchText(c.text);
        const std::vector<String> labels = visibleLabels();
        for (const String& name : c.visible)
            EXPECT_NE(std::find(labels.begin(), labels.end(), name), labels.end()) << c.text << " shows " << name;
        for (const String& name : c.hidden)
            EXPECT_EQ(std::find(labels.begin(), labels.end(), name), labels.end()) << c.text << " hides " << name;
        EXPECT_LT(proxy.rowCount(quor::ModelIndex::root()), all);
    }
    search.setSearchText(L"");
    EXPECT_EQ(proxy.rowCount(quor::ModelIndex::root()), all);

    // A pattern that makes a backtracking matcher explode finishes at once against a long name.
    const String longName(20000, L'a');
    EXPECT_FALSE(gw::ModelSearchUI::matchesWildcard(longName, L"*a*a*a*a*b*"));
    EXPECT_TRUE(gw::ModelSearchUI::matchesWildcard(longName + L"b", L"*a*a*a*a*b*"));

    // Typing in the list jumps to the next name that starts with the typed text.
    ASSERT_TRUE(quor::test::showWithPointer(*frame));
    for (wxChar key : {L'o', L'n'}) {
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = wxToupper(key);
        event.m_uniChar = key;
        event.SetEventObject(view->grid()->viewport());
        view->grid()->viewport()->ProcessWindowEvent(event);
    }
    EXPECT_EQ(view->currentChannelName().name, L"Only2");
}

TEST_F(ChannelsViewFixture, AlarmBackgroundAndDecorationPaint)
{
    ASSERT_TRUE(quor::test::showWithPointer(*frame));
    moveCursorTo(3'250'000'000, 25);
    // The minimum alarm of 20: layer 1 reads 25 (inside), layer 2 reads 12.5 (out of range).
    ChannelLimits alarms;
    alarms.min = {true, 20, 0};
    context->m_channels->setAlarms(L"Speed", alarms);
    context->m_channels->setColourOverrideOnAll(true);
    const int speed = rowOf(L"Speed");
    const int row = view->grid()->fromSourceIndex(quor::ModelIndex(speed, 0)).row();
    paintNow();
    const wxColour alarm = view->alarmBackground().toWxColour();
    const auto backgroundAt = [&](int column) {
        const wxRect rect = view->grid()->cellRect(row, column);
        return quor::test::pixel(view->grid()->buffer(), column == 0 ? rect.GetRight() - 3 : rect.x + 3,
                                 rect.y + rect.height / 2);
    };
    EXPECT_EQ(backgroundAt(2), alarm) << "the layer out of range";
    EXPECT_NE(backgroundAt(1), alarm);
    EXPECT_NE(backgroundAt(0), alarm) << "the name cell follows the main layer, which is inside";

    // A maximum of 20 puts layer 1 out of range: its value cell and the name cell show it.
    alarms.min = {};
    alarms.max = {true, 20, 0};
    context->m_channels->setAlarms(L"Speed", alarms);
    paintNow();
    EXPECT_EQ(backgroundAt(1), alarm);
    EXPECT_EQ(backgroundAt(0), alarm);
    EXPECT_NE(backgroundAt(2), alarm);
    view->setShowLimits(false);
    paintNow();
    EXPECT_NE(backgroundAt(1), alarm);
    EXPECT_NE(backgroundAt(0), alarm);
    view->setShowLimits(true);

    // With TELVIO_SHOTS set, the view with both layers is captured from the screen.
    if (const char* shots = std::getenv("TELVIO_SHOTS")) {
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxImage::AddHandler(new wxPNGHandler);
        paintNow();
        quor::test::pumpFor(std::chrono::milliseconds(200));
        const wxRect area(view->GetScreenPosition(), view->GetSize());
        wxBitmap shot(area.width, area.height, 24);
        wxMemoryDC dc(shot);
        wxScreenDC screen;
        dc.Blit(0, 0, area.width, area.height, &screen, area.x, area.y);
        dc.SelectObject(wxNullBitmap);
        shot.SaveFile(std::string(shots) + "/cv21-channels-view.png", wxBITMAP_TYPE_PNG);
    }

    // The swatch of the name cell: the channel's colour inside a black outline, at 100 % and at 200 %.
    const wxColour colour = context->m_channels->channelColour(L"Speed").toWxColour();
    struct Scale {
        unsigned dpi;
        int icon;
        int swatch;
    };
    for (const Scale& s : {Scale{96, 19, 10}, Scale{192, 38, 20}}) {
        quor::test::DisplayScaleScope scale(s.dpi);
        const int height = 2 * s.icon;
        wxBitmap bitmap(200, height, 24);
        {
            wxMemoryDC dc(bitmap);
            gw::GridCellContext cellContext(view->grid(), &dc, wxRect(0, 0, 200, height), row, 0, 0);
            ChannelViewCellRenderer renderer(view);
            renderer.draw(cellContext);
            // The text starts past the icon slot, the swatch and both gaps.
            EXPECT_EQ(cellContext.contentRect.x, 2 + s.icon + s.swatch + 2 * 2 * int(s.dpi) / 96) << s.dpi;
        }
        const int left = 2 + s.icon + 2;
        const int top = 2 + (height - 4 - s.swatch) / 2;
        EXPECT_EQ(quor::test::pixel(bitmap, left + s.swatch / 2, top + s.swatch / 2), colour) << s.dpi;
        EXPECT_EQ(quor::test::pixel(bitmap, left, top + s.swatch / 2), *wxBLACK) << s.dpi;
        EXPECT_EQ(quor::test::pixel(bitmap, left + s.swatch - 1, top + s.swatch / 2), *wxBLACK) << s.dpi;
        EXPECT_NE(quor::test::pixel(bitmap, left + s.swatch + 1, top + s.swatch / 2), colour) << s.dpi;
    }
}

TEST_F(ChannelsViewFixture, DraggedNamesArriveInSelectionOrder)
{
    ASSERT_TRUE(quor::test::showWithPointer(*frame));
    paintNow();
    const std::vector<String> order = {L"Speed", L"Distance", L"Only2"};
    std::vector<int> rows;
    for (const String& name : order)
        rows.push_back(rowOf(name));
    wxUIActionSimulator input;
    const auto startDragOn = [&](int row) {
        selectRows(rows);
        const wxPoint start = screenPointOfRow(view->grid()->fromSourceIndex(quor::ModelIndex(row, 0)).row());
        input.MouseMove(start);
        quor::test::pumpFor(std::chrono::milliseconds(30));
        input.MouseDown();
        quor::test::pumpFor(std::chrono::milliseconds(30));
        for (int step = 1; step <= 4; ++step) {
            input.MouseMove(start + wxPoint(0, 6 * step));
            quor::test::pumpFor(std::chrono::milliseconds(80));
        }
        return quor::test::pumpUntil([&] { return view->dragFrame() && view->dragFrame()->IsShown(); });
    };
    const auto moveTo = [&](const wxPoint& point) {
        input.MouseMove(point);
        quor::test::pumpUntil([&] { return wxGetMousePosition() == point; }, std::chrono::milliseconds(500));
        quor::test::pumpFor(std::chrono::milliseconds(50));
    };
    const wxPoint overAccepting = accepting->GetScreenPosition() + wxPoint(40, 100);
    const wxPoint overRefusing = refusing->GetScreenPosition() + wxPoint(40, 100);

    // Drop on a window that takes names.
    ASSERT_TRUE(startDragOn(rows[1]));
    DragFrame* image = view->dragFrame();
    const wxBitmap expected = view->createDragImage();
    EXPECT_EQ(image->GetClientSize().y, expected.GetHeight());
    EXPECT_EQ(expected.GetHeight() % 3, 0) << "three rows of the same height";
    moveTo(overRefusing);
    EXPECT_EQ(view->dragCursor(), wxCURSOR_NO_ENTRY);
    moveTo(overAccepting);
    EXPECT_EQ(view->dragCursor(), wxCURSOR_HAND);
    EXPECT_TRUE(quor::test::pumpUntil(
        [&] { return view->dragFrame() && view->dragFrame()->GetPosition().x == overAccepting.x + 16; }));
    EXPECT_EQ(view->dragFrame()->GetPosition().y, overAccepting.y);
    input.MouseUp();
    ASSERT_TRUE(quor::test::pumpUntil([&] { return !accepting->dropped.empty(); }));
    EXPECT_EQ(accepting->dropped, order);
    EXPECT_TRUE(quor::test::pumpUntil([&] { return view->dragFrame() == nullptr; })) << "image gone after the drop";

    // Escape cancels: the image goes, nothing arrives.
    accepting->dropped.clear();
    ASSERT_TRUE(startDragOn(rows[0]));
    moveTo(overAccepting);
    input.Char(WXK_ESCAPE);
    EXPECT_TRUE(quor::test::pumpUntil([&] { return view->dragFrame() == nullptr; })) << "image gone after Escape";
    input.MouseUp();
    quor::test::pumpFor(std::chrono::milliseconds(50));
    EXPECT_TRUE(accepting->dropped.empty());

    // A lost capture ends the drag the same way.
    ASSERT_TRUE(startDragOn(rows[0]));
    wxWindow* listening = gw::DragEventHandler::instance().window();
    ASSERT_NE(listening, nullptr);
    wxMouseCaptureLostEvent lost(listening->GetId());
    lost.SetEventObject(listening);
    listening->ProcessWindowEvent(lost);
    EXPECT_TRUE(quor::test::pumpUntil([&] { return view->dragFrame() == nullptr; }))
        << "image gone after a lost capture";
    input.MouseUp();
    quor::test::pumpFor(std::chrono::milliseconds(50));
}

TEST_F(ChannelsViewFixture, PressingARowSelectsItsChannelOnce)
{
    ASSERT_TRUE(quor::test::showWithPointer(*frame));
    paintNow();
    context->selected.clear();
    wxUIActionSimulator input;
    const int speed = view->grid()->fromSourceIndex(quor::ModelIndex(rowOf(L"Speed"), 0)).row();
    input.MouseMove(screenPointOfRow(speed));
    quor::test::pumpFor(std::chrono::milliseconds(30));
    input.MouseClick();
    ASSERT_TRUE(quor::test::pumpUntil([&] { return !context->selected.empty(); }));
    quor::test::pumpFor(std::chrono::milliseconds(50));
    EXPECT_EQ(context->selected, std::vector<String>{L"Speed"});

    // A detail row has no channel: nothing is selected.
    context->selected.clear();
    input.MouseMove(screenPointOfRow(0));
    quor::test::pumpFor(std::chrono::milliseconds(30));
    input.MouseClick();
    quor::test::pumpFor(std::chrono::milliseconds(100));
    EXPECT_TRUE(context->selected.empty());

    // Enter on a detail row opens nothing; on a channel row the properties stand-in says it is not there yet.
    selectRows({0});
    wxKeyEvent enter(wxEVT_KEY_DOWN);
    enter.m_keyCode = WXK_RETURN;
    view->grid()->viewport()->ProcessWindowEvent(enter);
    selectRows({rowOf(L"Speed")});
    wxKeyEvent keypad(wxEVT_KEY_DOWN);
    keypad.m_keyCode = WXK_NUMPAD_ENTER;
    wxTEST_DIALOG(view->grid()->viewport()->ProcessWindowEvent(keypad), wxExpectModal<wxMessageDialog>(wxID_OK));
}

TEST_F(ChannelsViewFixture, MenuItemsFollowTheSelection)
{
    moveCursorTo(3'250'000'000, 25);
    const auto labels = [](wxMenu& menu) {
        std::vector<String> texts;
        for (wxMenuItem* item : menu.GetMenuItems())
            texts.push_back(item->IsSeparator() ? String(L"-") : String(item->GetItemLabel()));
        return texts;
    };
    const auto find = [](wxMenu& menu, const String& label) -> wxMenuItem* {
        for (wxMenuItem* item : menu.GetMenuItems())
            if (String(item->GetItemLabel()) == label)
                return item;
        return nullptr;
    };

    // One channel row: the adjustment submenu with the zero offset at the cursor.
    selectRows({rowOf(L"Speed")});
    {
        gw::MenuPopup menu;
        view->addContextMenuItems(menu, 0, nullptr);
        const std::vector<String> texts = labels(menu);
        ASSERT_GE(texts.size(), 6u);
        EXPECT_TRUE(texts[0].StartsWith(L"Configure Channel List..."));
        EXPECT_EQ(texts[1], L"-");
        EXPECT_EQ(texts[2], L"Channel Properties...\tENTER");
        EXPECT_EQ(texts[3], L"Adjustment Channel");
        EXPECT_EQ(texts[4], L"Add Channel View");
        EXPECT_EQ(texts[5], L"-");
        EXPECT_TRUE(find(menu, L"Channel Properties...\tENTER")->IsEnabled());
        wxMenu* adjustment = find(menu, L"Adjustment Channel")->GetSubMenu();
        ASSERT_NE(adjustment, nullptr);
        EXPECT_EQ(labels(*adjustment), (std::vector<String>{L"New Adjustment Channel...", L"With Zero Offset (-25)"}));
        wxMenu* views = find(menu, L"Add Channel View")->GetSubMenu();
        ASSERT_NE(views, nullptr);
        EXPECT_EQ(labels(*views), (std::vector<String>{L"Bar View", L"Bit View", L"Number View", L"Status Light",
                                                       L"Tacho", L"-", L"Histogram", L"FFT"}));
        EXPECT_TRUE(find(*views, L"FFT")->IsEnabled());
    }
    // Two rows: no adjustment submenu. A detail row first: properties and views disabled.
    selectRows({0, rowOf(L"Speed")});
    {
        gw::MenuPopup menu;
        view->addContextMenuItems(menu, 0, nullptr);
        EXPECT_EQ(find(menu, L"Adjustment Channel"), nullptr);
        EXPECT_FALSE(find(menu, L"Channel Properties...\tENTER")->IsEnabled());
        EXPECT_FALSE(find(*find(menu, L"Add Channel View")->GetSubMenu(), L"Bar View")->IsEnabled());
    }
    // The channel only the second layer has: the main layer's log lacks it, so no adjustment submenu.
    selectRows({rowOf(L"Only2")});
    {
        gw::MenuPopup menu;
        view->addContextMenuItems(menu, 0, nullptr);
        EXPECT_EQ(find(menu, L"Adjustment Channel"), nullptr);
    }

    // The zero-offset text: three significant digits below 1, the general notation otherwise.
    struct Offset {
        double negated;
        const wchar_t* text;
    };
    for (const Offset& o : {Offset{-0.012345, L"-0.0123"}, Offset{-1234.5678, L"-1234.57"}, Offset{0.98765, L"0.988"},
                            Offset{-0.00049951, L"-0.0005"}, Offset{0, L"0"}}) {
        EXPECT_EQ(String::Format(L"%g", ChannelsView::roundedZeroOffset(o.negated)), o.text) << o.negated;
    }

    // Unique names of derived channels.
    std::vector<String> taken = {L"RPM.Offset"};
    const auto isTaken = [&](const String& name) { return std::find(taken.begin(), taken.end(), name) != taken.end(); };
    EXPECT_EQ(ChannelsView::uniqueChannelName(L"RPM", L"Adjustment", isTaken), L"RPM.Adjustment");
    EXPECT_EQ(ChannelsView::uniqueChannelName(L"RPM", L"Offset", isTaken), L"RPM.Offset.001");
    taken.push_back(L"RPM.Offset.001");
    EXPECT_EQ(ChannelsView::uniqueChannelName(L"RPM", L"Offset", isTaken), L"RPM.Offset.002");
    for (int n = 2; n <= 999; ++n)
        taken.push_back(String::Format(L"RPM.Offset.%03d", n));
    EXPECT_EQ(ChannelsView::uniqueChannelName(L"RPM", L"Offset", isTaken), L"RPM.Offset.1000");
}

TEST_F(ChannelsViewFixture, ContextEventsReachTheView)
{
    ASSERT_TRUE(quor::test::showWithPointer(*frame));
    int changes = 0;
    view->model().changed.connect([&](const quor::ModelSelection&, quor::Model*) { ++changes; });
    static_cast<quor::EventHandler<events::BaseUnitsChanged>&>(*view).handle(events::BaseUnitsChanged{});
    EXPECT_EQ(changes, 1) << "units texts are asked again";

    // The context announces its end: the view lets go of it and of its channels model before they are gone.
    static_cast<quor::EventHandler<events::ContextDestroyed>&>(*view).handle(events::ContextDestroyed{});
    EXPECT_EQ(view->logContext(), nullptr);
    EXPECT_EQ(view->model().channelsModel(), nullptr);
    context->m_channels.reset();
    paintNow();
    EXPECT_EQ(view->model().rowCount(quor::ModelIndex::root()), view->model().detailRowCount());
    EXPECT_TRUE(view->header()->cellText(0, 1).empty());
}

// Writes the view's window record.
String saveView(ChannelsView* view)
{
    quor::ArchiveXml archive(quor::Archive::Saving);
    archive.beginElement(L"root");
    wxWindow* window = view;
    AppPanel::readWindow(archive, window);
    archive.endElement();
    String text;
    archive.toString(text);
    return text;
}

wxWindow* loadView(const String& xml, wxWindow* parent)
{
    quor::ArchiveXml archive(quor::Archive::Loading);
    archive.fromString(xml);
    archive.beginElement(L"root");
    archive.pushContext(parent);
    wxWindow* window = nullptr;
    AppPanel::readWindow(archive, window);
    archive.popContext();
    archive.endElement();
    return window;
}

TEST_F(ChannelsViewFixture, WorkspaceRecordsRoundTripAndTolerateDamage)
{
    registerChannelsViewClasses();
    ASSERT_NE(AddViewKinds::instance().find(L"ChannelsView"), nullptr);
    EXPECT_EQ(AddViewKinds::instance().find(L"ChannelsView")->title, L"Channel List");

    view->setShowSearchFilter(false);
    view->setShowLimits(false);
    view->setShowRawValues(true);
    view->setShowDetail(ChannelViewModel::kLapTime, false);
    view->setTimePrecision(5);
    view->setSortMode(2);
    view->setShowAllChannels(false);
    view->setChannels({{L"Speed"}, {L"Only2"}});
    view->grid()->setColWidth(0, float(gw::ScaleForDpi(view, 210)));
    EXPECT_EQ(view->columnWidths().front(), 210);
    const String xml = saveView(view);
    EXPECT_NE(xml.find(L"class=\"ChannelsView\""), String::npos) << xml;

    auto* copy = dynamic_cast<ChannelsView*>(loadView(xml, frame));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(dynamic_cast<ChannelsViewDocked*>(copy), nullptr);
    EXPECT_FALSE(copy->showSearchFilter());
    EXPECT_FALSE(copy->showLimits());
    EXPECT_TRUE(copy->showRawValues());
    EXPECT_FALSE(copy->showDetail(ChannelViewModel::kLapTime));
    EXPECT_EQ(copy->timePrecision(), 5);
    EXPECT_EQ(copy->sortMode(), 2);
    EXPECT_FALSE(copy->showAllChannels());
    EXPECT_EQ(copy->channels(), (std::vector<ChannelName>{{L"Speed"}, {L"Only2"}}));
    EXPECT_EQ(copy->columnWidths(), view->columnWidths());
    EXPECT_FALSE(copy->searchUI().searchEdit()->IsShown());

    // The docked class: one instance, whatever is read.
    auto* docked = new ChannelsViewDocked(frame);
    docked->setShowRawHex(true);
    const String dockedXml = saveView(docked);
    EXPECT_NE(dockedXml.find(L"class=\"ChannelsViewDocked\""), String::npos);
    EXPECT_EQ(loadView(dockedXml, frame), docked);
    EXPECT_EQ(createChannelsViewDocked(frame), docked);
    EXPECT_EQ(ChannelsViewDocked::instance(), docked);
    EXPECT_TRUE(docked->showRawHex());

    // A damaged record: the bad values read as defaults with a warning naming them, the rest is read.
    LogRecorder log;
    const String damaged =
        L"<root><window class=\"ChannelsView\">"
        L"<model show_all=\"0\" sort=\"9\" show_raw_hex=\"1\"><channels length=\"4000000000\"><item name=\"Speed\"/>"
        L"</channels><distance_precision>-4</distance_precision><time_precision>1e99</time_precision></model>"
        L"<columns><column width=\"abc\"/><column width=\"-5\"/><column width=\"95\"/></columns>"
        L"</window></root>";
    ChannelsView* read = nullptr;
    EXPECT_NO_THROW(read = dynamic_cast<ChannelsView*>(loadView(damaged, frame)));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->sortMode(), 1);
    EXPECT_EQ(read->distancePrecision(), 0);
    EXPECT_EQ(read->timePrecision(), 3);
    EXPECT_FALSE(read->showAllChannels());
    EXPECT_TRUE(read->showRawHex());
    EXPECT_EQ(read->channels(), std::vector<ChannelName>{{L"Speed"}});
    EXPECT_EQ(read->columnWidths(), (std::vector<int>{160, 80, 95}));
    EXPECT_TRUE(log.has("sort"));
    EXPECT_TRUE(log.has("time_precision"));
    EXPECT_TRUE(log.has("distance_precision"));
    EXPECT_TRUE(log.has("columns"));
}

} // namespace channels_view_test
