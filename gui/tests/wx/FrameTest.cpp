#include "gui/wx/Frame.h"

#include "core/diag/Exception.h"
#include "core/props/SettingsProperty.h"
#include "gui/tests/support/GuiTestWindows.h"
#include "gui/tests/support/ThemeScope.h"
#include "gui/wx/Action.h"
#include "gui/wx/ActionHandler.h"
#include "gui/wx/MenuPopup.h"
#include "tools/testmain/TestSupport.h"
#include "units/colour/SmartColour.h"

#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>
#include <wx/uiaction.h>

using quor::String;
using quor::gui::wx::Action;
using quor::gui::wx::ActionEventArgs;
using quor::gui::wx::ActionHandler;
using quor::gui::wx::Frame;
using quor::gui::wx::MenuBar;
using quor::gui::wx::MenuPopup;

namespace frame_test {

// A shown frame whose menu bar shows one action, with a focused text field in its client area.
class TypingFrame {
public:
    explicit TypingFrame(const String& actionLabel)
    {
        frame = new Frame(nullptr, L"typing");
        auto* menu = new MenuPopup;
        auto* bar = new MenuBar;
        bar->Append(menu, L"&File");
        frame->SetMenuBar(bar);
        text = new wxTextCtrl(frame, wxID_ANY);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(text, 0, wxEXPAND | wxALL, 10);
        frame->SetSizer(sizer);
        frame->SetSize(wxSize(400, 200));
        action.init(frame, actionLabel);
        action.appendToMenu(*menu);
        ActionHandler::instance().addWindow(frame);
        action.signal().connect([this](bool, ActionEventArgs& args) {
            ++runs;
            args.handled = handled;
        });
        text->Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) {
            if (event.GetKeyCode() == 'S' || event.GetKeyCode() == 'X')
                ++keysInText;
            event.Skip();
        });
        shown = quor::test::showWithPointer(*frame) && quor::test::focusWindow(text);
        quor::test::pumpUntil([] { return !ActionHandler::instance().isUpdatePending(); });
    }
    ~TypingFrame()
    {
        ActionHandler::instance().removeMenu(frame->GetMenuBar()->GetMenu(0));
        ActionHandler::instance().removeWindow(frame);
        delete frame;
    }
    TypingFrame(const TypingFrame&) = delete;
    TypingFrame& operator=(const TypingFrame&) = delete;

    Action action;
    Frame* frame = nullptr;
    wxTextCtrl* text = nullptr;
    bool shown = false;
    bool handled = true;
    int runs = 0;
    int keysInText = 0;
};

TEST(Frame, AcceleratorsRunTheirActionOnceAndUnhandledKeysReachTheFocusedField)
{
    struct Case {
        const wchar_t* label;
        int key;
        int modifiers;
        bool handled;
        // What the field shows afterwards.
        const wchar_t* typed;
    };
    const Case cases[] = {
        {L"&Save\tCtrl-S", 's', wxMOD_CONTROL, true, L""},
        {L"&Save\tCtrl-S", 's', wxMOD_CONTROL, false, L""},
        {L"E&xtra\tX", 'x', wxMOD_NONE, true, L""},
        {L"E&xtra\tX", 'x', wxMOD_NONE, false, L"x"},
    };
    quor::test::DisplayInputLock inputTurn;
    for (const Case& c : cases) {
        SCOPED_TRACE(String(c.label).ToStdString() + (c.handled ? " handled" : " not handled"));
        TypingFrame window(c.label);
        ASSERT_TRUE(window.shown);
        window.handled = c.handled;
        wxUIActionSimulator input;
        input.Char(c.key, c.modifiers);
        quor::test::pumpUntil([&] { return window.runs > 0; }, std::chrono::milliseconds(2000));
        quor::test::pumpFor(std::chrono::milliseconds(150));
        EXPECT_EQ(window.runs, 1);
        EXPECT_EQ(ActionHandler::instance().lastCommandId(), window.action.id());
        EXPECT_EQ(ActionHandler::instance().lastHandled(), c.handled);
        // A handled key is consumed; one nobody handled goes on to the field.
        EXPECT_EQ(window.keysInText, c.handled ? 0 : 1);
        EXPECT_EQ(window.text->GetValue(), String(c.typed));
    }
}

TEST(Frame, GeometryNeedsASettingsKey)
{
    Frame frame(nullptr, L"geometry");
    try {
        frame.geometrySettingKey();
        ADD_FAILURE() << "no exception";
    } catch (const quor::InternalException& e) {
        EXPECT_EQ(e.message(), L"geometrySettingKey: Must set a default via setSettingsKey first");
    }
    EXPECT_THROW(frame.geometrySetting(), quor::InternalException);

    frame.setSettingsKey(L"MainFrame");
    EXPECT_EQ(frame.geometrySettingKey(), L"MainFrame/geometry");
    EXPECT_EQ(frame.geometrySetting()->key(), L"MainFrame/geometry");
    EXPECT_EQ(frame.geometrySetting(L"Other/geometry")->key(), L"Other/geometry");
}

TEST(Frame, ConstructorsSetTheThemeColoursAndThePopupStyle)
{
    for (int theme : {0, 1}) {
        quor::test::ThemeScope scope(theme);
        Frame plain(nullptr, L"plain");
        EXPECT_EQ(plain.GetBackgroundColour(), quor::builtinColour(wxSYS_COLOUR_BTNFACE)) << theme;
        EXPECT_EQ(plain.GetForegroundColour(), quor::builtinColour(wxSYS_COLOUR_BTNTEXT)) << theme;
        EXPECT_EQ(plain.GetName(), L"frame");
    }
    Frame popup(nullptr, L"popup", wxPoint(10, 10), wxSize(100, 50), wxDEFAULT_FRAME_STYLE, L"note");
    EXPECT_EQ(popup.GetWindowStyleFlag() & Frame::kPopupStyle, Frame::kPopupStyle);
    EXPECT_FALSE(popup.HasFlag(wxCAPTION));
    EXPECT_EQ(popup.GetName(), L"note");
    Frame sized(nullptr, L"sized", wxSize(300, 200), wxDEFAULT_FRAME_STYLE, L"main");
    EXPECT_EQ(sized.GetName(), L"main");
}

TEST(Frame, DarkThemeDrawsALineAboveTheTopmostChild)
{
    struct Case {
        int theme;
        int childY;
        bool secondChild;
        int row;
    };
    const Case cases[] = {
        {1, 6, false, 5},     {1, 6, true, 2},   // a second child placed higher wins
        {0, 6, false, -1},    {1, 0, false, -1}, // no free row between the menu bar and the child
        {1, 1000, false, -1},                    // children at 1000 or below never count
        {1, 999, false, 998},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "theme " << c.theme << " y " << c.childY << " second " << c.secondChild);
        quor::test::ThemeScope scope(c.theme);
        Frame frame(nullptr, L"line", wxSize(300, 1200), wxDEFAULT_FRAME_STYLE, L"line");
        auto* child = new wxWindow(&frame, wxID_ANY, wxPoint(0, c.childY), wxSize(50, 10));
        if (c.secondChild)
            new wxWindow(&frame, wxID_ANY, wxPoint(60, 3), wxSize(50, 10));
        (void)child;
        EXPECT_EQ(frame.lineRow(), c.row);

        const wxSize client = frame.GetClientSize();
        wxBitmap bitmap(client.x, std::max(client.y, 1100));
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxRED_BRUSH);
        dc.Clear();
        frame.draw(dc);
        dc.SelectObject(wxNullBitmap);
        if (c.row >= 0) {
            EXPECT_EQ(quor::test::pixel(bitmap, 10, c.row), quor::builtinColour(wxSYS_COLOUR_BTNFACE));
            EXPECT_EQ(quor::test::pixel(bitmap, 10, c.row + 1), *wxRED);
        } else {
            for (int y : {0, 1, 5, 998})
                EXPECT_EQ(quor::test::pixel(bitmap, 10, y), *wxRED) << y;
        }
    }
}

TEST(Frame, AShownToolBarIsTheTopmostChildAndAHiddenOneIsNot)
{
    quor::test::ThemeScope scope(1);
    Frame frame(nullptr, L"toolbar", wxSize(300, 300), wxDEFAULT_FRAME_STYLE, L"toolbar");
    wxToolBar* toolBar = frame.CreateToolBar();
    auto* child = new wxWindow(&frame, wxID_ANY, wxPoint(0, 1000), wxSize(50, 10));
    (void)child;
    EXPECT_EQ(frame.lineWindow(), toolBar);
    toolBar->Hide();
    EXPECT_EQ(frame.lineWindow(), nullptr);
    EXPECT_EQ(frame.lineRow(), -1);
}

TEST(Frame, MenuBarItemsWithFunctionsRunFromMenuCommandsOnly)
{
    Frame frame(nullptr, L"menus");
    // Bound before the menu bar arrives, so that the menu bar's handler is asked first.
    int others = 0;
    frame.Bind(wxEVT_MENU, [&](wxCommandEvent&) { ++others; });
    auto* bar = new MenuBar;
    auto* menu = new wxMenu; // a plain menu: its commands reach the frame
    bar->Append(menu, L"&Edit");
    frame.SetMenuBar(bar);
    auto* item = new quor::gui::wx::MenuItem(menu, wxID_ANY, L"&Copy", L"");
    int runs = 0;
    item->setFunction([&] { ++runs; });
    menu->Append(item);
    auto* plain = menu->Append(wxID_ANY, L"&Plain");

    EXPECT_TRUE(menu->SendEvent(item->GetId()));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(others, 0);
    EXPECT_TRUE(menu->SendEvent(plain->GetId()));
    EXPECT_EQ(others, 1);
    // The same id from an accelerator table (no event object) is not the menu bar's.
    wxCommandEvent accelerator(wxEVT_MENU, item->GetId());
    frame.GetEventHandler()->ProcessEvent(accelerator);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(others, 2);
}

} // namespace frame_test
