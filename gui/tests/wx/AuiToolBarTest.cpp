#include "gui/wx/AuiToolBar.h"

#include "core/gui/Icon.h"
#include "gui/tests/support/DisplayScaleScope.h"
#include "gui/tests/support/GuiTestWindows.h"
#include "gui/tests/support/ThemeScope.h"
#include "gui/wx/Action.h"
#include "gui/wx/ActionHandler.h"
#include "gui/wx/DpiScale.h"
#include "gui/wx/IconLookup.h"
#include "gui/wx/ResourceIndex.h"
#include "tools/testmain/TestSupport.h"
#include "units/colour/SmartColour.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <set>

#include <wx/aui/framemanager.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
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

// The program's own icons on tools, in both themes and with the system's art as with the toolkit's: an enabled tool
// shows its picture (several colours besides the background), and a disabled one the same picture faded halfway
// into the background rather than a flat grey shape.
TEST(AuiToolBar, ToolsShowTheProgramsIconsAndDisabledOnesFaded)
{
    quor::gui::wx::ResourceIndex resources;
    ASSERT_GT(quor::gui::wx::registerEmbeddedResources(resources), 0u);
    const quor::gui::wx::IconLookup lookup(resources);
    for (int theme : {0, 1}) {
        for (bool systemArt : {true, false}) {
            SCOPED_TRACE(testing::Message() << (theme ? "dark" : "light") << (systemArt ? " system art" : ""));
            quor::test::ThemeScope scope(theme);
            wxFrame frame(nullptr, wxID_ANY, "icons", wxDefaultPosition, wxSize(300, 100));
            auto* toolBar = new AuiToolBar(&frame, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                           wxAUI_TB_DEFAULT_STYLE | wxAUI_TB_PLAIN_BACKGROUND);
            if (systemArt)
                toolBar->SetArtProvider(new AuiToolbarArt);
            toolBar->SetToolBitmapSize(frame.FromDIP(wxSize(16, 16)));
            // "save" fills most of its square: greyed in one colour it would be a plain square.
            Action save;
            Action open;
            save.init(&frame, L"&Save", L"", lookup.themed(L"save", theme));
            open.init(&frame, L"&Open", L"", lookup.themed(L"open-add", theme));
            save.addToToolBar(*toolBar);
            open.addToToolBar(*toolBar);
            toolBar->Realize();
            // Room to the right of the tools shows the bare background.
            toolBar->SetSize(toolBar->GetBestSize() + wxSize(20, 0));

            const auto paint = [&] {
                EXPECT_TRUE(quor::test::pumpUntil([] { return !ActionHandler::instance().isUpdatePending(); }));
                const wxSize size = toolBar->GetClientSize();
                wxBitmap bitmap(size.x, size.y, 24);
                {
                    wxMemoryDC dc(bitmap);
                    toolBar->draw(dc);
                }
                return bitmap.ConvertToImage();
            };
            const wxImage enabled = paint();
            save.setEnabled(false);
            const wxImage disabled = paint();
            const char* shots = std::getenv("TELVIO_SHOTS");
            if (shots && systemArt) {
                wxImage both(enabled.GetWidth(), enabled.GetHeight() * 2);
                both.Paste(enabled, 0, 0);
                both.Paste(disabled, 0, enabled.GetHeight());
                both.Rescale(both.GetWidth() * 3, both.GetHeight() * 3, wxIMAGE_QUALITY_NORMAL);
                both.SaveFile(std::string(shots) + (theme ? "/icons19-tools-dark.png" : "/icons19-tools-light.png"),
                              wxBITMAP_TYPE_PNG);
            }

            const int backX = enabled.GetWidth() - 3;
            for (Action* action : {&save, &open}) {
                const wxRect rect = toolBar->GetToolRect(action->id());
                ASSERT_FALSE(rect.IsEmpty());
                std::set<unsigned long> colours;
                for (int y = rect.y + 1; y < rect.GetBottom(); ++y) {
                    const unsigned long back =
                        wxColour(enabled.GetRed(backX, y), enabled.GetGreen(backX, y), enabled.GetBlue(backX, y))
                            .GetRGB();
                    for (int x = rect.x + 1; x < rect.GetRight(); ++x) {
                        const unsigned long colour =
                            wxColour(enabled.GetRed(x, y), enabled.GetGreen(x, y), enabled.GetBlue(x, y)).GetRGB();
                        if (colour != back)
                            colours.insert(colour);
                    }
                }
                EXPECT_GE(colours.size(), 3u) << action->label();
            }

            // Each pixel of the disabled tool lies halfway between the enabled tool and the background beside it.
            const wxRect rect = toolBar->GetToolRect(save.id());
            int differing = 0;
            for (int y = rect.y; y <= rect.GetBottom(); ++y) {
                const unsigned char back[3] = {enabled.GetRed(backX, y), enabled.GetGreen(backX, y),
                                               enabled.GetBlue(backX, y)};
                for (int x = rect.x; x <= rect.GetRight(); ++x) {
                    const unsigned char before[3] = {enabled.GetRed(x, y), enabled.GetGreen(x, y),
                                                     enabled.GetBlue(x, y)};
                    const unsigned char after[3] = {disabled.GetRed(x, y), disabled.GetGreen(x, y),
                                                    disabled.GetBlue(x, y)};
                    for (int c = 0; c < 3; ++c)
                        ASSERT_NEAR(after[c], (before[c] + back[c]) / 2.0, 3.0) << x << "," << y << " channel " << c;
                    differing += after[0] != back[0] || after[1] != back[1] || after[2] != back[2];
                }
            }
            EXPECT_GT(differing, 20);
            ActionHandler::instance().removeHandler(toolBar);
        }
    }
}

} // namespace aui_toolbar_test
