#include "gui/wx/AuiToolBar.h"

#include "core/gui/Icon.h"
#include "gui/tests/support/DisplayScaleScope.h"
#include "gui/tests/support/GuiTestWindows.h"
#include "gui/tests/support/ThemeScope.h"
#include "gui/wx/Action.h"
#include "gui/wx/ActionHandler.h"
#include "gui/wx/DpiScale.h"
#include "tools/testmain/TestSupport.h"
#include "units/colour/SmartColour.h"

#include <gtest/gtest.h>

#include <memory>

#include <wx/aui/framemanager.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/settings.h>

using quor::builtinColour;
using quor::gui::wx::Action;
using quor::gui::wx::ActionHandler;
using quor::gui::wx::AuiToolBar;
using quor::gui::wx::AuiToolbarArt;
using quor::gui::wx::Icon;

namespace aui_toolbar_test {

wxColour mix(const wxColour& from, const wxColour& to, double fraction)
{
    auto channel = [fraction](unsigned char a, unsigned char b) {
        return static_cast<unsigned char>(a + (b - a) * fraction);
    };
    return wxColour(channel(from.Red(), to.Red()), channel(from.Green(), to.Green()), channel(from.Blue(), to.Blue()));
}

const wxColour kBackdrop(0, 0, 255);

// Draws one tool of the art into a bitmap filled with the backdrop colour.
wxBitmap drawTool(AuiToolbarArt& art, wxWindow* window, const wxAuiToolBarItem& item, const wxRect& rect, bool dropDown)
{
    wxBitmap bitmap(rect.GetRight() + 10, rect.GetBottom() + 10);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(wxBrush(kBackdrop));
    dc.Clear();
    if (dropDown)
        art.DrawDropDownButton(dc, window, item, rect);
    else
        art.DrawButton(dc, window, item, rect);
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

TEST(AuiToolbarArt, ColoursFollowTheTheme)
{
    for (int theme : {0, 1}) {
        quor::test::ThemeScope scope(theme);
        AuiToolbarArt art;
        const wxColour face = builtinColour(wxSYS_COLOUR_BTNFACE);
        EXPECT_EQ(art.fillColour(), mix(face, builtinColour(wxSYS_COLOUR_HIGHLIGHT), 0.6)) << theme;
        EXPECT_EQ(art.highlightColour(), mix(face, builtinColour(wxSYS_COLOUR_BTNTEXT), 0.2)) << theme;
        std::unique_ptr<wxAuiToolBarArt> clone(art.Clone());
        auto* copy = dynamic_cast<AuiToolbarArt*>(clone.get());
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->fillColour(), art.fillColour());
        EXPECT_EQ(copy->highlightColour(), art.highlightColour());
    }
}

TEST(AuiToolbarArt, StateColoursAndTheButtonsTheyFill)
{
    wxFrame frame(nullptr, wxID_ANY, "art");
    AuiToolbarArt art;
    const wxColour highlight = art.highlightColour();
    const wxColour fill = art.fillColour();
    const wxColour hoveredChecked = mix(mix(highlight, fill, 0.7), builtinColour(wxSYS_COLOUR_BTNFACE), 0.2);
    struct Case {
        int state;
        bool sticky;
        wxColour colour;
        // The colour inside the button once drawn: the backdrop where no rectangle is drawn.
        wxColour inside;
    };
    const Case cases[] = {
        {0, false, highlight, kBackdrop},
        {wxAUI_BUTTON_STATE_CHECKED, false, fill, fill},
        {wxAUI_BUTTON_STATE_CHECKED | wxAUI_BUTTON_STATE_HOVER, false, hoveredChecked, hoveredChecked},
        {wxAUI_BUTTON_STATE_CHECKED, true, hoveredChecked, hoveredChecked},
        {wxAUI_BUTTON_STATE_HOVER, false, highlight, highlight},
        {wxAUI_BUTTON_STATE_PRESSED | wxAUI_BUTTON_STATE_CHECKED, false, highlight, highlight},
        {wxAUI_BUTTON_STATE_DISABLED | wxAUI_BUTTON_STATE_CHECKED, false, highlight, kBackdrop},
    };
    const wxRect rect(4, 4, 30, 24);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "state " << c.state << " sticky " << c.sticky);
        wxAuiToolBarItem item;
        item.SetKind(wxITEM_CHECK);
        item.SetState(c.state);
        item.SetSticky(c.sticky);
        EXPECT_EQ(art.stateColour(item), c.colour);
        const wxBitmap drawn = drawTool(art, &frame, item, rect, false);
        EXPECT_EQ(quor::test::pixel(drawn, rect.x + rect.width / 2, rect.y + rect.height / 2), c.inside);
        if (c.inside != kBackdrop) {
            EXPECT_EQ(quor::test::pixel(drawn, rect.x, rect.y + 5), builtinColour(wxSYS_COLOUR_BTNFACE));
        }
        EXPECT_EQ(quor::test::pixel(drawn, rect.x - 2, rect.y - 2), kBackdrop);
        // The art's own highlight colour is restored after each tool.
        EXPECT_EQ(art.highlightColour(), highlight);
    }
}

TEST(AuiToolbarArt, DropDownArrowsAreMadeOncePerScaleAndNeedAToolBitmap)
{
    wxFrame frame(nullptr, wxID_ANY, "arrows");
    AuiToolbarArt art;
    EXPECT_EQ(art.arrowScale(), 0);
    const wxRect rect(0, 0, 40, 24);
    const int dropDown = frame.FromDIP(art.GetElementSize(wxAUI_TBART_DROPDOWN_SIZE));
    const wxRect arrowRect(rect.x + rect.width - dropDown - 1, rect.y, dropDown + 1, rect.height);

    wxAuiToolBarItem item;
    item.SetKind(wxITEM_NORMAL);
    item.SetHasDropDown(true);
    item.SetState(wxAUI_BUTTON_STATE_HOVER);
    // Without a valid tool bitmap only the state background is drawn: no arrow.
    wxBitmap drawn = drawTool(art, &frame, item, rect, true);
    EXPECT_EQ(art.arrowScale(), static_cast<int>(quor::gui::wx::IconScalePercent(&frame)));
    const wxPoint arrowCentre(arrowRect.x + arrowRect.width / 2, arrowRect.y + arrowRect.height / 2);
    EXPECT_EQ(quor::test::pixel(drawn, arrowCentre.x, arrowCentre.y), art.highlightColour());

    item.SetBitmap(Icon::fromSvgPath("M 2,2 14,2 14,14 2,14 z", *wxRED).bundle());
    drawn = drawTool(art, &frame, item, rect, true);
    // The arrow is a triangle pointing down, in the window text colour, centred in its part.
    bool arrowSeen = false;
    for (int dy = -3; dy <= 3 && !arrowSeen; ++dy)
        arrowSeen = quor::test::pixel(drawn, arrowCentre.x, arrowCentre.y + dy) == builtinColour(wxSYS_COLOUR_BTNTEXT);
    EXPECT_TRUE(arrowSeen);

    // On a display of another scale the arrows are made again at the next drop-down button.
    {
        quor::test::DisplayScaleScope display(192);
        drawTool(art, &frame, item, rect, true);
        EXPECT_EQ(art.arrowScale(), 200);
    }
    art.UpdateColoursFromSystem();
    EXPECT_EQ(art.arrowScale(), 0);
}

TEST(AuiToolBar, PlainBackgroundFillsTheClientAreaWithTheWindowColour)
{
    for (int theme : {0, 1}) {
        quor::test::ThemeScope scope(theme);
        wxFrame frame(nullptr, wxID_ANY, "plain");
        auto* toolBar = new AuiToolBar(&frame, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                       wxAUI_TB_DEFAULT_STYLE | wxAUI_TB_PLAIN_BACKGROUND);
        toolBar->SetArtProvider(new AuiToolbarArt);
        toolBar->SetSize(200, 30);
        wxBitmap bitmap(200, 30);
        wxMemoryDC dc(bitmap);
        toolBar->draw(dc);
        dc.SelectObject(wxNullBitmap);
        for (const wxPoint& p : {wxPoint(0, 0), wxPoint(199, 29), wxPoint(100, 15)})
            EXPECT_EQ(quor::test::pixel(bitmap, p.x, p.y), builtinColour(wxSYS_COLOUR_BTNFACE)) << theme;
    }
}

TEST(AuiToolBar, ACheckedActionToolIsPaintedInTheFillColour)
{
    wxFrame frame(nullptr, wxID_ANY, "checked", wxDefaultPosition, wxSize(300, 100));
    auto* toolBar = new AuiToolBar(&frame, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                   wxAUI_TB_DEFAULT_STYLE | wxAUI_TB_PLAIN_BACKGROUND);
    auto* art = new AuiToolbarArt;
    toolBar->SetArtProvider(art);
    Action action;
    action.init(&frame, L"&Grid", L"", Icon::fromSvgPath("M 4,4 12,4 12,12 4,12 z", *wxBLACK));
    action.setCheckable();
    action.addToToolBar(*toolBar);
    action.setChecked(true);
    ASSERT_TRUE(quor::test::pumpUntil([] { return !ActionHandler::instance().isUpdatePending(); }));
    toolBar->SetSize(toolBar->GetBestSize());
    const wxRect rect = toolBar->GetToolRect(action.id());
    ASSERT_FALSE(rect.IsEmpty());

    const wxSize size = toolBar->GetClientSize();
    wxBitmap bitmap(size.x, size.y);
    wxMemoryDC dc(bitmap);
    toolBar->draw(dc);
    dc.SelectObject(wxNullBitmap);
    EXPECT_EQ(quor::test::pixel(bitmap, rect.x + 2, rect.y + 2), art->fillColour());
    ActionHandler::instance().removeHandler(toolBar);
}

} // namespace aui_toolbar_test
