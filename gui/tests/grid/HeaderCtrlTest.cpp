#include "gui/grid/HeaderCtrl.h"

#include "core/models/ModelSortPolicy.h"
#include "core/tests/support/CapturedLog.h"
#include "gui/tests/support/GuiTestWindows.h"
#include "gui/tests/support/ThemeScope.h"
#include "gui/wx/DpiScale.h"
#include "tools/testmain/TestSupport.h"
#include "units/colour/SmartColour.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/imaglist.h>
#include <wx/settings.h>
#include <wx/uiaction.h>

namespace header_ctrl_test {

struct Reported {
    wxEventType type;
    int column;
    int width;
    wxPoint point;
    bool operator==(const Reported&) const = default;
};

void PrintTo(const Reported& r, std::ostream* os)
{
    const char* name = r.type == HeaderBeginTrack       ? "begin"
                       : r.type == HeaderTrack          ? "track"
                       : r.type == HeaderEndTrack       ? "end"
                       : r.type == HeaderItemClick      ? "click"
                       : r.type == HeaderItemRightClick ? "right"
                                                        : "?";
    *os << name << "(" << r.column << ", " << r.width << ", " << r.point.x << ":" << r.point.y << ")";
}

// A shown frame with a header of three 80-pixel items "A", "B", "C" (dividers at 80, 160 and 240) that records the
// events it sends.
struct HeaderFrame {
    explicit HeaderFrame(int items = 3)
        : frame(new wxFrame(nullptr, wxID_ANY, "header", wxDefaultPosition, wxSize(420, 120)))
    {
        header = new QuorWxHeaderCtrl(frame);
        header->SetSize(0, 0, 400, 30);
        for (int i = 0; i < items; ++i)
            header->insertColumn(i, wxString(wxUniChar('A' + i)));
        for (wxEventType type : {HeaderBeginTrack, HeaderTrack, HeaderEndTrack, HeaderItemClick, HeaderItemRightClick})
            header->Bind(wxEventTypeTag<QuorWxHeaderEvent>(type), [this, type](QuorWxHeaderEvent& event) {
                events.push_back({type, event.column(), event.item().width, event.point()});
                if ((type == HeaderBeginTrack && vetoBegin) || (type == HeaderTrack && vetoTrack))
                    event.Veto();
            });
        frame->Show();
        quor::test::pumpUntil([this] { return frame->IsShownOnScreen(); });
    }
    ~HeaderFrame() { frame->Destroy(); }

    void mouse(wxEventType type, int x, int y = 10)
    {
        wxMouseEvent event(type);
        event.SetPosition(wxPoint(x, y));
        event.SetEventObject(header);
        if (type == wxEVT_LEFT_DOWN || type == wxEVT_MOTION)
            event.SetLeftDown(type == wxEVT_LEFT_DOWN || leftHeld);
        if (type == wxEVT_LEFT_DOWN)
            leftHeld = true;
        if (type == wxEVT_LEFT_UP)
            leftHeld = false;
        header->ProcessWindowEvent(event);
    }

    wxFrame* frame;
    QuorWxHeaderCtrl* header;
    std::vector<Reported> events;
    bool vetoBegin = false;
    bool vetoTrack = false;
    bool leftHeld = false;
};

// The header's draw routine on a bitmap of its client size.
wxBitmap drawHeader(const QuorWxHeaderCtrl& header)
{
    const wxSize size = header.GetClientSize();
    wxBitmap bitmap(size, 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxBLACK_BRUSH);
    dc.Clear();
    header.draw(dc);
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

wxColour builtin(int index)
{
    return quor::builtinColour(index);
}

// The smallest and largest x in [x0, x1) of row y whose pixel has the colour; (-1, -1) when none has.
std::pair<int, int> columnsOfColour(const wxImage& image, int x0, int x1, int y0, int y1, const wxColour& colour)
{
    int first = -1;
    int last = -1;
    for (int x = x0; x < x1; ++x)
        for (int y = y0; y < y1; ++y)
            if (wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)) == colour) {
                if (first < 0)
                    first = x;
                last = x;
            }
    return {first, last};
}

// The toolkit allocates the event types while static objects are built: read them when the tests run.
#define kBegin wxEventType(HeaderBeginTrack)
#define kTrack wxEventType(HeaderTrack)
#define kEnd wxEventType(HeaderEndTrack)
#define kClick wxEventType(HeaderItemClick)
#define kRight wxEventType(HeaderItemRightClick)

} // namespace header_ctrl_test

using namespace header_ctrl_test;

TEST(QuorWxHeaderEvent, CloneCopiesEveryFieldAndOwnsItsAttributes)
{
    auto original = std::make_unique<QuorWxHeaderEvent>(HeaderTrack, 7);
    EXPECT_TRUE(original->IsAllowed());
    EXPECT_EQ(original->column(), 0);
    EXPECT_EQ(original->item().alignment, QuorWxHeaderItem::AlignCentre);
    EXPECT_EQ(original->item().image, 0);
    EXPECT_FALSE(original->item().hasAttributes());

    original->setColumn(3);
    original->setPoint(wxPoint(12, 34));
    original->item().width = 140;
    original->item().sort = QuorWxHeaderSort::Descending;
    original->item().text = L"Speed";
    original->item().attributes().textColour = *wxRED;
    original->item().attributes().font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);

    std::unique_ptr<wxEvent> cloned(original->Clone());
    auto* clone = dynamic_cast<QuorWxHeaderEvent*>(cloned.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->GetEventType(), HeaderTrack);
    EXPECT_EQ(clone->GetId(), 7);
    EXPECT_EQ(clone->column(), 3);
    EXPECT_EQ(clone->point(), wxPoint(12, 34));
    EXPECT_EQ(clone->item().width, 140);
    EXPECT_EQ(clone->item().sort, QuorWxHeaderSort::Descending);
    EXPECT_EQ(clone->item().text, L"Speed");
    ASSERT_TRUE(clone->item().hasAttributes());
    EXPECT_NE(clone->item().attributesIfAny(), original->item().attributesIfAny());

    original.reset();
    EXPECT_EQ(clone->item().attributesIfAny()->textColour, *wxRED);
    EXPECT_TRUE(clone->item().attributesIfAny()->font.IsOk());
}

TEST(QuorWxHeaderSort, ConvertsToAndFromTheModelSortMode)
{
    using quor::ModelSortMode;
    EXPECT_EQ(headerSortFromMode(ModelSortMode::Ascending), QuorWxHeaderSort::Ascending);
    EXPECT_EQ(headerSortFromMode(ModelSortMode::Descending), QuorWxHeaderSort::Descending);
    EXPECT_EQ(headerSortFromMode(static_cast<ModelSortMode>(7)), QuorWxHeaderSort::None);
    EXPECT_EQ(modeFromHeaderSort(QuorWxHeaderSort::Descending), ModelSortMode::Descending);
    EXPECT_EQ(modeFromHeaderSort(static_cast<QuorWxHeaderSort>(-1)), ModelSortMode::None);
}

TEST(QuorWxHeaderCtrl, InsertedItemsStartAt80PixelsAndTakeTheMaskedFields)
{
    HeaderFrame host(0);
    QuorWxHeaderCtrl& header = *host.header;
    EXPECT_EQ(header.GetName(), "headerCtrl");

    QuorWxHeaderItem item;
    item.mask = QuorWxHeaderItem::MaskText | QuorWxHeaderItem::MaskAlignment;
    item.text = L"Lap";
    item.width = 300;
    item.alignment = QuorWxHeaderItem::AlignRight;
    item.sort = QuorWxHeaderSort::Ascending;
    EXPECT_EQ(header.InsertItem(0, item), 0);
    EXPECT_EQ(header.InsertItem(9, item), 1) << "an index past the end appends";
    EXPECT_EQ(header.insertColumn(0, L"First"), 0);
    ASSERT_EQ(header.itemCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(header.itemWidth(i), QuorWxHeaderCtrl::kInitialItemWidth);

    QuorWxHeaderItem read;
    read.mask = QuorWxHeaderItem::MaskText | QuorWxHeaderItem::MaskAlignment;
    ASSERT_TRUE(header.GetItem(1, read));
    EXPECT_EQ(read.text, L"Lap");
    EXPECT_EQ(read.alignment, QuorWxHeaderItem::AlignRight);
    EXPECT_EQ(read.width, 80);
    EXPECT_EQ(read.sort, QuorWxHeaderSort::Ascending);
    EXPECT_EQ(header.itemAlignment(0), QuorWxHeaderItem::AlignLeft);
    EXPECT_FALSE(header.GetItem(3, read));
    const quor::String huge(std::wstring(100000, L'x'));
    header.setItemText(2, huge);
    ASSERT_TRUE(header.GetItem(2, read));
    EXPECT_EQ(read.text.length(), 512u) << "captions are read back cut";
    EXPECT_EQ(header.itemText(2), huge);
    quor::test::pixel(drawHeader(header), 2, 2); // a huge caption draws without trouble

    // A set without the alignment bit makes the item left-aligned, and the arrow is the item's.
    QuorWxHeaderItem plain;
    plain.mask = QuorWxHeaderItem::MaskText;
    plain.text = L"Time";
    EXPECT_TRUE(header.SetItem(1, plain));
    EXPECT_EQ(header.itemText(1), L"Time");
    EXPECT_EQ(header.itemAlignment(1), QuorWxHeaderItem::AlignLeft);
    EXPECT_EQ(header.sortIndicator(1), QuorWxHeaderSort::None);
    EXPECT_FALSE(header.SetItem(-1, plain));

    header.setItemWidth(0, -5);
    EXPECT_EQ(header.itemWidth(0), 0);

    {
        quor::test::CapturedLog log;
        EXPECT_EQ(header.InsertItem(-1, item), -1);
        ASSERT_EQ(log.texts().size(), 1u);
        EXPECT_EQ(log.texts()[0], "Failed to insert the item 'Lap' into header control!");
    }
    EXPECT_EQ(header.itemCount(), 3);

    header.deleteFirstItem();
    EXPECT_EQ(header.itemCount(), 2);
    EXPECT_EQ(header.itemText(0), L"Time");
    header.deleteFirstItem();
    header.deleteFirstItem();
    header.deleteFirstItem();
    EXPECT_EQ(header.itemCount(), 0);
}

TEST(QuorWxHeaderCtrl, SortIndicatorOnOneItemClearsTheOthers)
{
    HeaderFrame host;
    QuorWxHeaderCtrl& header = *host.header;
    header.setSortArrow(0, QuorWxHeaderSort::Descending);
    header.setSortArrow(2, QuorWxHeaderSort::Ascending);
    header.setSortArrow(1, static_cast<QuorWxHeaderSort>(5));
    EXPECT_EQ(header.sortIndicator(1), QuorWxHeaderSort::None);

    header.setSortIndicatorOnly(1, QuorWxHeaderSort::Ascending);
    EXPECT_EQ(header.sortIndicator(0), QuorWxHeaderSort::None);
    EXPECT_EQ(header.sortIndicator(1), QuorWxHeaderSort::Ascending);
    EXPECT_EQ(header.sortIndicator(2), QuorWxHeaderSort::None);
    EXPECT_EQ(header.sortIndicator(9), QuorWxHeaderSort::None);
}

TEST(QuorWxHeaderCtrl, ClicksNeedPressAndReleaseOnOneItemAndRightClicksNameTheItemOrMinusOne)
{
    struct Case {
        const char* what;
        int downX;
        int upX;
        std::vector<Reported> expected;
    };
    const std::vector<Case> cases = {
        {"press and release on the first item", 30, 40, {{kClick, 0, 80, {40, 10}}}},
        {"press and release on the last item", 200, 230, {{kClick, 2, 80, {230, 10}}}},
        {"press on one item, release on another", 30, 120, {}},
        {"press past the last item", 300, 300, {}},
        {"press on an item, release past the last", 200, 300, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeaderFrame host;
        host.mouse(wxEVT_LEFT_DOWN, c.downX);
        EXPECT_EQ(host.header->pressedItem(), host.header->itemAt(wxPoint(c.downX, 10)));
        host.mouse(wxEVT_MOTION, c.upX);
        host.mouse(wxEVT_LEFT_UP, c.upX);
        EXPECT_EQ(host.events, c.expected);
        EXPECT_EQ(host.header->pressedItem(), -1);
        EXPECT_FALSE(host.header->HasCapture());
    }

    HeaderFrame host;
    host.mouse(wxEVT_RIGHT_UP, 130, 12);
    host.mouse(wxEVT_RIGHT_UP, 350, 5);
    // A right click between press and release cancels the click.
    host.mouse(wxEVT_LEFT_DOWN, 20);
    host.mouse(wxEVT_RIGHT_UP, 20);
    host.mouse(wxEVT_LEFT_UP, 20);
    EXPECT_EQ(host.events,
              (std::vector<Reported>{{kRight, 1, 0, {130, 12}}, {kRight, -1, 0, {350, 5}}, {kRight, 0, 0, {20, 10}}}));

    // The toolkit's context-menu request of the control goes no further than the control.
    int parentMenus = 0;
    host.frame->Bind(wxEVT_CONTEXT_MENU, [&](wxContextMenuEvent&) { ++parentMenus; });
    wxContextMenuEvent menu(wxEVT_CONTEXT_MENU, host.header->GetId(), wxPoint(0, 0));
    menu.SetEventObject(host.header);
    host.header->ProcessWindowEvent(menu);
    EXPECT_EQ(parentMenus, 0);
}

TEST(QuorWxHeaderCtrl, DividerDragsReportBeginTrackAndEndWithTheWidthAlreadyApplied)
{
    HeaderFrame host;
    const int grip = host.header->dividerGrip();
    ASSERT_GE(grip, 1);
    EXPECT_EQ(host.header->dividerAt(80), 0);
    EXPECT_EQ(host.header->dividerAt(80 - grip), 0);
    EXPECT_EQ(host.header->dividerAt(80 + grip), -1);
    EXPECT_EQ(host.header->dividerAt(40), -1);

    // Grabbed 2 pixels left of the divider: the width follows the pointer keeping that distance.
    std::vector<int> widthsSeen;
    host.header->Bind(HeaderTrack, [&](QuorWxHeaderEvent& event) {
        widthsSeen.push_back(host.header->itemWidth(event.column()));
        event.Skip();
    });
    host.mouse(wxEVT_LEFT_DOWN, 158);
    EXPECT_EQ(host.header->trackedItem(), 1);
    EXPECT_EQ(host.header->pressedItem(), -1);
    host.mouse(wxEVT_MOTION, 200);
    host.mouse(wxEVT_MOTION, 200); // no change, no track event
    host.mouse(wxEVT_MOTION, 60);  // past the item's left edge: width 0
    host.mouse(wxEVT_LEFT_UP, 128);
    EXPECT_EQ(host.events, (std::vector<Reported>{{kBegin, 1, 80, {158, 10}},
                                                  {kTrack, 1, 122, {200, 10}},
                                                  {kTrack, 1, 0, {60, 10}},
                                                  {kEnd, 1, 50, {128, 0}}}));
    EXPECT_EQ(widthsSeen, (std::vector<int>{122, 0}));
    EXPECT_EQ(host.header->itemWidth(1), 50);
    EXPECT_EQ(host.header->trackedItem(), -1);
    EXPECT_FALSE(host.header->HasCapture());

    // A vetoed begin starts nothing (and clicks nothing); a vetoed track ends the drag where it is.
    host.events.clear();
    host.vetoBegin = true;
    host.mouse(wxEVT_LEFT_DOWN, 80);
    host.mouse(wxEVT_MOTION, 120);
    host.mouse(wxEVT_LEFT_UP, 120);
    EXPECT_EQ(host.events, (std::vector<Reported>{{kBegin, 0, 80, {80, 10}}}));
    EXPECT_EQ(host.header->itemWidth(0), 80);

    host.events.clear();
    host.vetoBegin = false;
    host.vetoTrack = true;
    host.mouse(wxEVT_LEFT_DOWN, 80);
    host.mouse(wxEVT_MOTION, 100);
    host.mouse(wxEVT_MOTION, 140);
    host.mouse(wxEVT_LEFT_UP, 140);
    EXPECT_EQ(host.events, (std::vector<Reported>{
                               {kBegin, 0, 80, {80, 10}}, {kTrack, 0, 100, {100, 10}}, {kEnd, 0, 100, {100, 0}}}));
    EXPECT_EQ(host.header->itemWidth(0), 100);
    EXPECT_EQ(host.header->trackedItem(), -1);
}

TEST(QuorWxHeaderCtrl, ScrollOffsetMovesItemsLeft)
{
    HeaderFrame host;
    QuorWxHeaderCtrl& header = *host.header;
    header.setScrollOffset(30);
    EXPECT_EQ(header.scrollOffset(), -30);
    EXPECT_EQ(header.itemRect(0), wxRect(-30, 0, 80, header.GetClientSize().y));
    EXPECT_EQ(header.itemAt(wxPoint(49, 5)), 0);
    EXPECT_EQ(header.itemAt(wxPoint(50, 5)), 1);
    EXPECT_EQ(header.dividerAt(130), 1);
    EXPECT_EQ(header.itemAt(wxPoint(210, 5)), -1);
    host.mouse(wxEVT_RIGHT_UP, 60);
    EXPECT_EQ(host.events.back().column, 1);
    header.setScrollOffset(0);
    EXPECT_EQ(header.itemAt(wxPoint(210, 5)), 2);
}

TEST(QuorWxHeaderCtrl, DefaultAttributesAreTheGuiFontWithoutColours)
{
    const wxVisualAttributes attributes = QuorWxHeaderCtrl::GetClassDefaultAttributes();
    EXPECT_EQ(attributes.font, wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    EXPECT_FALSE(attributes.colFg.IsOk());
    EXPECT_FALSE(attributes.colBg.IsOk());
    HeaderFrame host;
    EXPECT_EQ(host.header->GetFont(), wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    EXPECT_GT(host.header->GetBestSize().y, 10);
}

namespace header_ctrl_test {

// The x range of the pixels in the item's caption band that differ from the item's background, the divider column
// left out.
std::pair<int, int> captionColumns(const wxImage& image, const wxRect& item, const wxColour& background)
{
    int first = -1;
    int last = -1;
    for (int x = item.x; x < item.GetRight(); ++x)
        for (int y = item.y + 3; y < item.GetBottom() - 1; ++y)
            if (wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)) != background) {
                if (first < 0)
                    first = x;
                last = x;
            }
    return {first, last};
}

} // namespace header_ctrl_test

TEST(QuorWxHeaderCtrl, DarkThemeDrawsFlatItemsInTheStateColours)
{
    quor::test::ThemeScope theme(1);
    HeaderFrame host;
    QuorWxHeaderCtrl& header = *host.header;
    for (int i = 0; i < 3; ++i) {
        header.setItemWidth(i, 120);
        header.setItemText(i, L"WWW");
    }
    QuorWxHeaderItem centred;
    centred.mask = QuorWxHeaderItem::MaskText | QuorWxHeaderItem::MaskAlignment;
    centred.text = L"WWW";
    centred.alignment = QuorWxHeaderItem::AlignCentre;
    header.SetItem(1, centred);
    QuorWxHeaderItem right = centred;
    right.alignment = QuorWxHeaderItem::AlignRight;
    header.SetItem(2, right);
    header.setSortArrow(0, QuorWxHeaderSort::Ascending);
    header.setSortArrow(1, QuorWxHeaderSort::Descending);

    const int h = header.GetClientSize().y;
    const int o = h / 8;
    const wxColour window = builtin(wxSYS_COLOUR_WINDOW);
    const wxColour shadow = builtin(wxSYS_COLOUR_BTNSHADOW);
    const wxColour arrow = builtin(wxSYS_COLOUR_BTNTEXT);
    {
        const wxImage image = drawHeader(header).ConvertToImage();
        auto at = [&](int x, int y) { return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)); };
        EXPECT_EQ(at(1, h - 2), window);
        EXPECT_EQ(at(119, h / 2), shadow) << "divider on the item's last column";
        EXPECT_EQ(at(239, 0), shadow);
        EXPECT_EQ(at(380, h / 2), window) << "strip past the last item";
        // Ascending: tip at the top centre, arms lower; descending the other way up.
        EXPECT_EQ(at(60, 1), arrow);
        EXPECT_EQ(at(60 - o, o + 1), arrow);
        EXPECT_EQ(at(60 + o, o + 1), arrow);
        EXPECT_EQ(at(180, o + 1), arrow);
        EXPECT_EQ(at(180 - o, 1), arrow);

        // Captions: centred in item 1; right-aligned draws left with the flat margin, like left-aligned.
        wxMemoryDC measure;
        measure.SetFont(header.GetFont());
        const int textWidth = measure.GetTextExtent(L"WWW").x;
        const int margin = quor::gui::wx::ScaleForDpi(&header, 4);
        const auto [centreFirst, centreLast] = captionColumns(image, wxRect(120, 0, 119, h), window);
        EXPECT_NEAR((centreFirst + centreLast) / 2.0, 180, 3);
        EXPECT_NEAR(centreLast - centreFirst + 1, textWidth, 3);
        const auto [rightFirst, rightLast] = captionColumns(image, wxRect(240, 0, 119, h), window);
        EXPECT_NEAR(rightFirst, 240 + margin, 2);
        EXPECT_NEAR(rightLast - rightFirst + 1, textWidth, 3);
        const auto [leftFirst, leftLast] = captionColumns(image, wxRect(0, o + 3, 119, h - o - 3), window);
        EXPECT_NEAR(leftFirst, margin, 2);
    }

    // Hot item on the button face; the pressed item on the highlight while the control has the focus, else on
    // the shadow colour.
    host.mouse(wxEVT_MOTION, 130);
    EXPECT_EQ(header.hotItem(), 1);
    EXPECT_EQ(quor::test::pixel(drawHeader(header), 125, h - 2), builtin(wxSYS_COLOUR_BTNFACE));
    host.mouse(wxEVT_LEFT_DOWN, 250);
    const bool focused = header.HasFocus();
    EXPECT_EQ(quor::test::pixel(drawHeader(header), 245, h - 2), focused ? builtin(wxSYS_COLOUR_HIGHLIGHT) : shadow);
    host.frame->SetFocus();
    if (focused && !header.HasFocus())
        EXPECT_EQ(quor::test::pixel(drawHeader(header), 245, h - 2), shadow);
    host.mouse(wxEVT_MOTION, 130);
    EXPECT_EQ(quor::test::pixel(drawHeader(header), 245, h - 2), window) << "pressed look only while over the item";
    host.mouse(wxEVT_LEFT_UP, 130);
    header.Disable();
    EXPECT_EQ(quor::test::pixel(drawHeader(header), 245, h - 2), builtin(wxSYS_COLOUR_BTNFACE));
}

TEST(QuorWxHeaderCtrl, LightThemeDrawsTheToolkitHeaderButtons)
{
    quor::test::ThemeScope theme(0);
    HeaderFrame host;
    QuorWxHeaderCtrl& header = *host.header;
    for (int i = 0; i < 3; ++i)
        header.setItemText(i, L"");
    const wxImage image = drawHeader(header).ConvertToImage();
    const wxColour window = builtin(wxSYS_COLOUR_WINDOW);
    const int h = header.GetClientSize().y;
    EXPECT_EQ(quor::test::pixel(drawHeader(header), 300, h / 2), window) << "strip past the last item";
    // The renderer paints every pixel of each button (the canvas was black), and not all in the window colour.
    for (int item = 0; item < 3; ++item) {
        SCOPED_TRACE(item);
        EXPECT_EQ(columnsOfColour(image, item * 80, item * 80 + 80, 0, h, *wxBLACK).first, -1);
        bool drawnOtherThanWindow = false;
        for (int x = item * 80; x < item * 80 + 80; ++x)
            for (int y = 0; y < h; ++y)
                drawnOtherThanWindow |=
                    wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)) != window;
        EXPECT_TRUE(drawnOtherThanWindow);
    }
}

TEST(QuorWxHeaderCtrl, PointerInputClicksAndDragsADivider)
{
    quor::test::DisplayInputLock input;
    HeaderFrame host;
    ASSERT_TRUE(quor::test::showWithPointerOn(*host.frame));
    wxUIActionSimulator sim;
    const wxPoint origin = host.header->GetScreenPosition();

    sim.MouseMove(origin + wxPoint(40, 10));
    quor::test::pumpFor(std::chrono::milliseconds(30));
    sim.MouseClick();
    ASSERT_TRUE(quor::test::pumpUntil([&] { return !host.events.empty(); }));
    EXPECT_EQ(host.events.front().type, kClick);
    EXPECT_EQ(host.events.front().column, 0);

    host.events.clear();
    sim.MouseMove(origin + wxPoint(79, 10));
    quor::test::pumpFor(std::chrono::milliseconds(30));
    sim.MouseDown();
    quor::test::pumpUntil([&] { return host.header->trackedItem() == 0; });
    sim.MouseMove(origin + wxPoint(110, 10));
    quor::test::pumpUntil([&] { return host.header->itemWidth(0) == 111; });
    sim.MouseMove(origin + wxPoint(129, 10));
    quor::test::pumpUntil([&] { return host.header->itemWidth(0) == 130; });
    sim.MouseUp();
    ASSERT_TRUE(quor::test::pumpUntil([&] { return !host.events.empty() && host.events.back().type == kEnd; }));
    EXPECT_EQ(host.events.front().type, kBegin);
    EXPECT_GE(host.events.size(), 3u);
    EXPECT_EQ(host.events.back().width, 130);
    EXPECT_EQ(host.header->itemWidth(0), 130);
}

#undef kBegin
#undef kTrack
#undef kEnd
#undef kClick
#undef kRight
