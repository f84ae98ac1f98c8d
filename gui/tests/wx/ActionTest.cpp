#include "gui/wx/Action.h"

#include "core/diag/Logger.h"
#include "gui/tests/support/IconFixtures.h"
#include "gui/wx/ActionHandler.h"
#include "gui/wx/AuiToolBar.h"
#include "gui/wx/IconVariants.h"
#include "gui/wx/MenuPopup.h"
#include "tools/testmain/GuiTestApp.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <wx/aui/framemanager.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/sizer.h>

using quor::String;
using quor::gui::wx::Action;
using quor::gui::wx::ActionEventArgs;
using quor::gui::wx::ActionHandler;
using quor::gui::wx::AuiToolBar;
using quor::gui::wx::MenuBar;
using quor::gui::wx::MenuItem;
using quor::gui::wx::MenuPopup;

namespace action_test {

ActionHandler& handler()
{
    return ActionHandler::instance();
}

bool settle()
{
    return quor::test::pumpUntil([] { return !handler().isUpdatePending(); });
}

// Lines written to the log while it lives.
class LogRecorder {
public:
    LogRecorder()
    {
        class Policy : public quor::logging::LoggerPolicy {
        public:
            explicit Policy(std::vector<std::string>& lines) : m_lines(lines) {}
            void write(const std::string& line) override { m_lines.push_back(line); }
            void flush() override {}

        private:
            std::vector<std::string>& m_lines;
        };
        quor::logging::setGlobalLogger(std::make_unique<quor::logging::Logger>(std::make_unique<Policy>(lines)));
    }
    ~LogRecorder() { quor::logging::setGlobalLogger(nullptr); }
    LogRecorder(const LogRecorder&) = delete;
    LogRecorder& operator=(const LogRecorder&) = delete;

    std::vector<std::string> lines;
};

// A frame registered with the handler, with a menu bar of one menu and a toolbar.
class ActionFrame {
public:
    ActionFrame()
    {
        menu = new MenuPopup;
        auto* bar = new MenuBar;
        bar->Append(menu, L"&File");
        frame.SetMenuBar(bar);
        toolBar = new AuiToolBar(&frame);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(toolBar, 0, wxEXPAND);
        frame.SetSizer(sizer);
        handler().addWindow(&frame);
    }
    ~ActionFrame()
    {
        handler().removeHandler(toolBar);
        handler().removeMenu(menu);
        handler().removeWindow(&frame);
    }
    ActionFrame(const ActionFrame&) = delete;
    ActionFrame& operator=(const ActionFrame&) = delete;

    // Sends a menu command to the window as the toolkit does for an accelerator (no event object) or for a
    // command of the given object; answers whether the command was consumed.
    static bool sendCommand(wxWindow* window, int id, wxObject* object = nullptr)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(object);
        return window->GetEventHandler()->ProcessEvent(event);
    }

    wxFrame frame{nullptr, wxID_ANY, "actions"};
    MenuPopup* menu = nullptr;
    AuiToolBar* toolBar = nullptr;
};

// Counts the runs of an action and answers them with a chosen handled flag.
struct RunCounter {
    explicit RunCounter(Action& action, bool handled = true) : handled(handled)
    {
        action.signal().connect([this](bool checkedNow, ActionEventArgs& args) {
            ++runs;
            checked.push_back(checkedNow);
            flags.push_back(args.flags);
            withEvent.push_back(args.event != nullptr);
            args.handled = this->handled;
        });
    }
    bool handled;
    int runs = 0;
    std::vector<bool> checked;
    std::vector<int> flags;
    std::vector<bool> withEvent;
};

TEST(Action, FreshIdsAreDistinctAndNeverInTheToolkitsReservedRange)
{
    // The toolkit's counter skips its reserved range only when it meets the range's lower end; an id registered
    // inside the range must not lead the next fresh ids into it.
    ASSERT_LT(wxGetCurrentId(), wxID_LOWEST);
    wxRegisterId(wxID_LOWEST + 100);
    std::vector<std::unique_ptr<Action>> actions;
    std::set<int> ids;
    for (int i = 0; i < 20; ++i) {
        actions.push_back(std::make_unique<Action>());
        const int id = actions.back()->id();
        EXPECT_TRUE(id < wxID_LOWEST || id > wxID_HIGHEST) << id;
        EXPECT_TRUE(ids.insert(id).second) << id;
        EXPECT_EQ(handler().findAction(id), actions.back().get());
    }
    Action stock(wxID_SAVE);
    EXPECT_EQ(stock.id(), wxID_SAVE);
    EXPECT_EQ(handler().findAction(wxID_SAVE), &stock);
    actions.clear();
    EXPECT_EQ(handler().findAction(*ids.begin()), nullptr);
}

TEST(Action, InitReadsTheAcceleratorOfTheLabel)
{
    struct Case {
        const wchar_t* label;
        int flags;
        int keyCode;
        const wchar_t* plain;
    };
    const Case cases[] = {
        {L"&Save Project\tCtrl-S", wxACCEL_CTRL, 'S', L"Save Project"},
        {L"Select &All\tCtrl-A", wxACCEL_CTRL, 'A', L"Select All"},
        {L"&Close\tShift+Alt+F4", wxACCEL_SHIFT | wxACCEL_ALT, WXK_F4, L"Close"},
        {L"Zoom &In\tCtrl++", wxACCEL_CTRL, '+', L"Zoom In"},
        {L"Zoom &Out\tCtrl--", wxACCEL_CTRL, '-', L"Zoom Out"},
        {L"&Delete\tDel", 0, WXK_DELETE, L"Delete"},
        {L"Fish && &Chips", 0, 0, L"Fish & Chips"},
        {L"&&&Both && more&", 0, 0, L"&Both & more"},
        {L"", 0, 0, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(String(c.label).ToStdString());
        Action action;
        action.init(nullptr, c.label, L"help");
        EXPECT_EQ(action.label(), String(c.label));
        EXPECT_EQ(action.accelerator().GetKeyCode(), c.keyCode);
        EXPECT_EQ(action.plainLabel(), String(c.plain));
        EXPECT_EQ(action.defaultAccelerator().GetKeyCode(), c.keyCode);
        if (c.keyCode == 0) {
            EXPECT_FALSE(action.hasAccelerator());
            EXPECT_TRUE(action.accelText().empty());
            EXPECT_TRUE(action.menuLabel().empty());
            EXPECT_EQ(action.toolLabel(), action.plainLabel());
            continue;
        }
        EXPECT_EQ(action.accelerator().GetFlags(), c.flags);
        EXPECT_EQ(action.accelerator().GetCommand(), action.id());
        const String text = wxAcceleratorEntry(c.flags, c.keyCode).ToString();
        EXPECT_EQ(action.accelText(), text);
        EXPECT_EQ(action.menuLabel(), L"\t" + text);
        EXPECT_EQ(action.toolLabel(), String(c.plain) + L" (" + text + L")");
        EXPECT_EQ(action.toolTip(), action.toolLabel());
    }
}

TEST(Action, LaterAcceleratorsAndLabelsRefreshTheCachedTexts)
{
    Action action;
    action.init(nullptr, L"&Save\tCtrl-S");
    EXPECT_EQ(action.toolLabel(), L"Save (" + wxAcceleratorEntry(wxACCEL_CTRL, 'S').ToString() + L")");

    action.setAccelerator(wxACCEL_CTRL | wxACCEL_SHIFT, 'S');
    const String shifted = wxAcceleratorEntry(wxACCEL_CTRL | wxACCEL_SHIFT, 'S').ToString();
    EXPECT_EQ(action.toolLabel(), L"Save (" + shifted + L")");
    EXPECT_EQ(action.defaultAccelerator().GetFlags(), wxACCEL_CTRL);

    action.setLabel(L"Save &As");
    EXPECT_EQ(action.plainLabel(), L"Save As");
    EXPECT_EQ(action.toolLabel(), L"Save As (" + shifted + L")");

    action.setAccelerator(0, 0);
    EXPECT_EQ(action.toolLabel(), L"Save As");
    action.setToolTip(L"Writes the file");
    EXPECT_EQ(action.toolTip(), L"Writes the file");
}

TEST(Action, UnreadableAcceleratorTextGivesNoneAndALogLine)
{
    const wchar_t* labels[] = {L"Save\tCtrl-", L"Save\tBogus+Q",     L"Save\t",           L"Save\tCtrl+NoSuchKey",
                               L"Save\t\t",    L"Save\tCtrl+Shift+", L"Save\tCtrl+Ctrl+S"};
    for (const wchar_t* label : labels) {
        SCOPED_TRACE(String(label).ToStdString());
        LogRecorder log;
        Action action;
        action.init(nullptr, label);
        EXPECT_FALSE(action.hasAccelerator());
        EXPECT_FALSE(action.defaultAccelerator().GetKeyCode() != 0);
        EXPECT_EQ(action.label(), String(label));
        EXPECT_EQ(action.plainLabel(), L"Save");
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].find("<Warning>"), std::string::npos) << log.lines[0];
        EXPECT_NE(log.lines[0].find("cannot be read"), std::string::npos) << log.lines[0];
    }
}

TEST(Action, TenEnableChangesPostOneUpdateAndItsItemsShowTheLastValue)
{
    ActionFrame window;
    Action action;
    action.init(&window.frame, L"&Save\tCtrl-S");
    MenuItem* item = action.appendToMenu(*window.menu);
    action.addToToolBar(*window.toolBar);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(item->IsEnabled());

    const uint64_t posted = handler().updatesPosted();
    const uint64_t run = handler().updatesRun();
    for (int i = 0; i < 10; ++i)
        action.setEnabled(i % 2 == 0);
    EXPECT_FALSE(action.isEnabled());
    EXPECT_EQ(handler().updatesPosted(), posted + 1);
    EXPECT_EQ(handler().updatesRun(), run);
    EXPECT_TRUE(item->IsEnabled());

    ASSERT_TRUE(settle());
    EXPECT_EQ(handler().updatesRun(), run + 1);
    EXPECT_FALSE(item->IsEnabled());
    EXPECT_TRUE(window.toolBar->FindTool(action.id())->GetState() & wxAUI_BUTTON_STATE_DISABLED);

    // Unchanged states post nothing.
    action.setEnabled(false);
    EXPECT_EQ(handler().updatesPosted(), posted + 1);
    action.setEnabled(true);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(item->IsEnabled());
    EXPECT_FALSE(window.toolBar->FindTool(action.id())->GetState() & wxAUI_BUTTON_STATE_DISABLED);
}

TEST(Action, MixedChangesBeforeADispatchCostOneEventAndOneFullUpdate)
{
    ActionFrame window;
    Action first;
    Action second;
    first.init(&window.frame, L"&First");
    second.init(&window.frame, L"&Second");
    MenuItem* item = first.appendToMenu(*window.menu);
    second.appendToMenu(*window.menu);
    ASSERT_TRUE(settle());

    const uint64_t posted = handler().updatesPosted();
    const uint64_t run = handler().updatesRun();
    second.setEnabled(false);
    first.setLabel(L"&Renamed");
    first.setHelp(L"new help");
    second.setEnabled(true);
    second.setEnabled(false);
    EXPECT_EQ(handler().updatesPosted(), posted + 1);
    ASSERT_TRUE(settle());
    EXPECT_EQ(handler().updatesRun(), run + 1);
    EXPECT_EQ(item->GetItemLabel(), L"&Renamed");
    EXPECT_EQ(item->GetHelp(), L"new help");
    EXPECT_FALSE(window.menu->FindItem(second.id())->IsEnabled());
}

TEST(Action, CheckedStateEmitsOnChangeOnlyAndRunsToggleFirst)
{
    ActionFrame window;
    Action action;
    action.init(&window.frame, L"&Grid");
    action.setCheckable();
    MenuItem* item = action.appendToMenu(*window.menu);
    RunCounter counter(action);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(item->IsCheckable());

    action.setChecked(false);
    EXPECT_EQ(counter.runs, 0);
    action.setChecked(true);
    EXPECT_EQ(counter.runs, 1);
    action.setChecked(true);
    EXPECT_EQ(counter.runs, 1);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(item->IsChecked());

    // Chosen from the menu: toggled before the slots run, which see the new state.
    item->function()();
    EXPECT_EQ(counter.runs, 2);
    EXPECT_EQ(counter.checked.back(), false);
    EXPECT_FALSE(action.isChecked());
    EXPECT_FALSE(counter.withEvent.back());
    ASSERT_TRUE(settle());
    EXPECT_FALSE(item->IsChecked());
    EXPECT_EQ(handler().lastCommandId(), action.id());
    EXPECT_TRUE(handler().lastHandled());
}

TEST(ActionHandler, DropDownActionsRunFromTheirArrowNotFromPlainCommands)
{
    ActionFrame window;
    Action action;
    action.init(&window.frame, L"&Layouts");
    action.setDropDown();
    action.addToToolBar(*window.toolBar);
    RunCounter counter(action);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(window.toolBar->FindTool(action.id())->HasDropDown());

    EXPECT_TRUE(ActionFrame::sendCommand(&window.frame, action.id()));
    EXPECT_EQ(counter.runs, 0);

    for (bool arrow : {true, false}) {
        wxAuiToolBarEvent press(wxEVT_AUITOOLBAR_TOOL_DROPDOWN, action.id());
        press.SetEventObject(window.toolBar);
        press.SetToolId(action.id());
        press.SetDropDownClicked(arrow);
        EXPECT_TRUE(window.toolBar->GetEventHandler()->ProcessEvent(press));
        EXPECT_FALSE(press.GetSkipped());
    }
    EXPECT_EQ(counter.flags, (std::vector<int>{ActionEventArgs::kDropDownPart, 0}));
    EXPECT_EQ(handler().lastCommandId(), action.id());

    // A press that no slot handles goes on to the toolbar's ordinary click.
    counter.handled = false;
    wxAuiToolBarEvent press(wxEVT_AUITOOLBAR_TOOL_DROPDOWN, action.id());
    press.SetEventObject(window.toolBar);
    window.toolBar->GetEventHandler()->ProcessEvent(press);
    EXPECT_TRUE(press.GetSkipped());
    EXPECT_FALSE(handler().lastHandled());
    EXPECT_EQ(counter.runs, 3);
}

TEST(ActionHandler, ACommandRunsItsActionOnceAtTheLowestRegisteredWindow)
{
    ActionFrame window;
    Action action;
    action.init(&window.frame, L"&Zoom");
    action.addToToolBar(*window.toolBar);
    RunCounter counter(action);
    int ordinary = 0;
    window.frame.Bind(
        wxEVT_MENU,
        [&](wxCommandEvent& event) {
            ++ordinary;
            event.Skip();
        },
        action.id());
    ASSERT_TRUE(settle());

    for (bool handled : {true, false}) {
        SCOPED_TRACE(handled);
        counter.handled = handled;
        const int runs = counter.runs;
        const int seen = ordinary;
        // A tool click: the toolbar sends the command to itself and it travels up to the frame.
        wxCommandEvent click(wxEVT_MENU, action.id());
        click.SetEventObject(window.toolBar);
        window.toolBar->GetEventHandler()->ProcessEvent(click);
        EXPECT_EQ(counter.runs, runs + 1);
        EXPECT_EQ(ordinary, seen + (handled ? 0 : 1));
    }

    // Commands whose id belongs to no action reach the ordinary handlers unchanged.
    int others = 0;
    window.frame.Bind(
        wxEVT_MENU, [&](wxCommandEvent&) { ++others; }, 31999);
    EXPECT_TRUE(ActionFrame::sendCommand(&window.frame, 31999));
    EXPECT_EQ(others, 1);
}

TEST(ActionHandler, AWindowRegisteredTwiceMustBeRemovedTwice)
{
    wxFrame frame(nullptr, wxID_ANY, "twice");
    Action action;
    action.init(&frame, L"&Run");
    RunCounter counter(action);
    handler().addWindow(&frame);
    handler().addWindow(&frame);
    handler().removeWindow(&frame);
    EXPECT_TRUE(ActionFrame::sendCommand(&frame, action.id()));
    EXPECT_EQ(counter.runs, 1);
    handler().removeWindow(&frame);
    EXPECT_FALSE(ActionFrame::sendCommand(&frame, action.id()));
    EXPECT_EQ(counter.runs, 1);
    handler().removeWindow(&frame); // one removal too many does nothing
}

TEST(ActionHandler, DisabledActionsIgnoreTheirAccelerators)
{
    ActionFrame window;
    Action action;
    action.init(&window.frame, L"&Delete\tDel");
    RunCounter counter(action);
    action.setEnabled(false);
    ASSERT_TRUE(settle());
    // The toolkit's accelerator tables send the command whatever the state of the menu item.
    EXPECT_FALSE(ActionFrame::sendCommand(&window.frame, action.id()));
    EXPECT_EQ(counter.runs, 0);
    action.setEnabled(true);
    EXPECT_TRUE(ActionFrame::sendCommand(&window.frame, action.id()));
    EXPECT_EQ(counter.runs, 1);
}

TEST(ActionHandler, AWindowWhoseActionsLostEveryAcceleratorGetsAnEmptyTable)
{
    ActionFrame window;
    auto action = std::make_unique<Action>();
    action->init(&window.frame, L"&Save\tCtrl-S");
    ASSERT_TRUE(settle());
    wxKeyEvent ctrlS(wxEVT_KEY_DOWN);
    ctrlS.m_keyCode = 'S';
    ctrlS.m_controlDown = true;
    EXPECT_EQ(window.frame.GetAcceleratorTable()->GetCommand(ctrlS), action->id());

    // A changed accelerator replaces the old one.
    action->setAccelerator(wxACCEL_CTRL, 'W');
    ASSERT_TRUE(settle());
    EXPECT_EQ(window.frame.GetAcceleratorTable()->GetCommand(ctrlS), -1);

    // The last one gone: the old keys must stop running the command.
    action->setAccelerator(0, 0);
    ASSERT_TRUE(settle());
    EXPECT_FALSE(window.frame.GetAcceleratorTable()->IsOk());

    action->setAccelerator(wxACCEL_CTRL, 'S');
    ASSERT_TRUE(settle());
    EXPECT_EQ(window.frame.GetAcceleratorTable()->GetCommand(ctrlS), action->id());
    // Destroyed with its accelerator: its window keeps no key for it.
    action.reset();
    handler().requestRebuild();
    ASSERT_TRUE(settle());
    EXPECT_FALSE(window.frame.GetAcceleratorTable()->IsOk());
}

TEST(ActionHandler, ExceptionsOfSlotsEndAtTheCommand)
{
    ActionFrame window;
    Action action;
    action.init(&window.frame, L"&Fail");
    MenuItem* item = action.appendToMenu(*window.menu);
    action.signal().connect([](bool, ActionEventArgs&) { throw std::runtime_error("slot failed"); });
    ASSERT_TRUE(settle());
    quor::test::GuiTestApp* app = quor::test::guiTestApp();
    ASSERT_NE(app, nullptr);
    const size_t reported = app->reportedExceptions.size();

    EXPECT_TRUE(ActionFrame::sendCommand(&window.frame, action.id()));
    ASSERT_EQ(app->reportedExceptions.size(), reported + 1);
    EXPECT_EQ(app->reportedExceptions.back(), L"slot failed");

    // From the menu: the menu consumes the command and reports.
    wxCommandEvent chosen(wxEVT_MENU, item->GetId());
    chosen.SetEventObject(window.menu);
    EXPECT_TRUE(window.menu->ProcessEvent(chosen));
    EXPECT_EQ(app->reportedExceptions.size(), reported + 2);

    // Run from code, the exception reaches the caller.
    ActionEventArgs args(&action);
    EXPECT_THROW(handler().invoke(args), std::runtime_error);
}

TEST(ActionHandler, RemovingAMenuAlsoDropsItsSubmenus)
{
    ActionFrame window;
    Action top;
    Action nested;
    top.init(&window.frame, L"&Top");
    nested.init(&window.frame, L"&Nested");
    MenuPopup popup;
    top.appendToMenu(popup);
    MenuPopup* sub = popup.appendSubMenu(L"&More", quor::gui::wx::Icon());
    MenuItem* nestedItem = nested.appendToMenu(*sub);
    ASSERT_TRUE(settle());

    handler().removeMenu(&popup);
    nested.setLabel(L"&Renamed");
    ASSERT_TRUE(settle());
    EXPECT_EQ(nestedItem->GetItemLabel(), L"&Nested");
}

TEST(ActionHandler, DestroyedMenusAndToolBarsAreDroppedSilently)
{
    ActionFrame window;
    Action action;
    action.init(&window.frame, L"&Go");
    {
        MenuPopup popup;
        action.appendToMenu(popup);
        auto* extra = new AuiToolBar(&window.frame);
        action.addToToolBar(*extra);
        ASSERT_TRUE(settle());
        // The toolbar goes without removing itself: its bindings go with it, the handler keeps a stale entry in
        // its window list only.
        handler().removeWindow(extra);
        extra->Destroy();
    }
    action.setLabel(L"&Gone"); // ASan reports any use of the destroyed menu or toolbar
    action.setEnabled(false);
    ASSERT_TRUE(settle());
    SUCCEED();
}

TEST(ActionHandler, ToolBarsRefreshAtOnceAndMenusStillFollow)
{
    ActionFrame window;
    Action action;
    action.init(&window.frame, L"&Old");
    MenuItem* item = action.appendToMenu(*window.menu);
    action.addToToolBar(*window.toolBar);
    ASSERT_TRUE(settle());

    action.setLabel(L"&New");
    handler().refreshToolBars();
    EXPECT_EQ(window.toolBar->FindTool(action.id())->GetLabel(), L"New");
    EXPECT_EQ(item->GetItemLabel(), L"&Old");
    ASSERT_TRUE(settle());
    EXPECT_EQ(item->GetItemLabel(), L"&New");
}

TEST(ActionHandler, InvokeRecordsTheLastCommandAndNotifiesFirst)
{
    Action action;
    RunCounter counter(action, false);
    std::vector<int> order;
    auto connection = handler().notification.connect([&](ActionEventArgs& args) {
        order.push_back(args.action->id());
        EXPECT_FALSE(args.handled);
    });
    handler().resetLastCommand();
    EXPECT_EQ(handler().lastCommandId(), -1);

    ActionEventArgs args(&action);
    EXPECT_FALSE(handler().invoke(args));
    EXPECT_EQ(order, std::vector<int>{action.id()});
    EXPECT_EQ(handler().lastCommandId(), action.id());
    EXPECT_FALSE(handler().lastHandled());

    ActionEventArgs empty(nullptr);
    EXPECT_FALSE(handler().invoke(empty));
    EXPECT_EQ(counter.runs, 1);
    handler().notification.disconnect(connection.slot());
}

TEST(Action, ToolsAreAddedOnlyForActionsWithAnOwnerAndFollowTheAction)
{
    ActionFrame window;
    Action orphan;
    orphan.init(nullptr, L"&Orphan");
    orphan.addToToolBar(*window.toolBar);
    EXPECT_EQ(window.toolBar->FindTool(orphan.id()), nullptr);

    Action toggle;
    toggle.init(&window.frame, L"&Grid\tCtrl-G", L"Shows the grid");
    toggle.setCheckable();
    toggle.addToToolBar(*window.toolBar);
    wxAuiToolBarItem* tool = window.toolBar->FindTool(toggle.id());
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->GetKind(), wxITEM_CHECK);
    EXPECT_EQ(tool->GetLabel(), toggle.toolLabel());
    EXPECT_EQ(tool->GetShortHelp(), toggle.toolTip());
    EXPECT_EQ(tool->GetLongHelp(), L"Shows the grid");

    toggle.setChecked(true);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(tool->GetState() & wxAUI_BUTTON_STATE_CHECKED);
    // A checkable tool cannot have a drop-down: the flag is not applied (and the toolkit does not assert).
    toggle.setDropDown();
    ASSERT_TRUE(settle());
    EXPECT_FALSE(tool->HasDropDown());
}

// The disabled picture an action gives its tool is the faded copy of the picture the tool shows (colour kept, half
// the opacity), not a grey silhouette, so that a toolbar drawn by any art shows disabled tools recognisably: the
// system's toolbar, and the toolkit's own toolbar drawn by the toolkit's art.
TEST(Action, DisabledToolsGetTheFadedCopyOfTheirPicture)
{
    using quor::gui::wx::Icon;
    using quor::test::pixelWithAlpha;
    using quor::test::solidBitmap;
    ActionFrame window;
    auto* toolkitBar = new wxAuiToolBar(&window.frame);
    const Icon plain = Icon::fromBitmap(solidBitmap(16, 16, wxColour(200, 40, 40)));
    const Icon checkedPicture = Icon::fromBitmap(solidBitmap(16, 16, wxColour(30, 90, 200)));
    struct Case {
        bool checked;
        wxColour colour;
    };
    wxImage sheet(2 * 24, 2 * 24);
    for (const Case& c : {Case{false, wxColour(200, 40, 40)}, Case{true, wxColour(30, 90, 200)}}) {
        for (wxAuiToolBar* bar : {static_cast<wxAuiToolBar*>(window.toolBar), toolkitBar}) {
            SCOPED_TRACE(testing::Message() << "checked " << c.checked << ", toolkit's bar " << (bar == toolkitBar));
            Action action;
            action.init(&window.frame, L"&Run", L"", plain);
            if (c.checked) {
                action.setCheckable();
                action.setCheckedIcon(checkedPicture);
                action.setChecked(true);
            }
            action.addToToolBar(*bar);
            action.setEnabled(false);
            ASSERT_TRUE(settle());
            wxAuiToolBarItem* tool = bar->FindTool(action.id());
            ASSERT_NE(tool, nullptr);
            EXPECT_TRUE(tool->GetState() & wxAUI_BUTTON_STATE_DISABLED);
            const wxBitmap shown = tool->GetBitmapFor(bar);
            const wxBitmap disabled = tool->GetDisabledBitmapFor(bar);
            ASSERT_TRUE(disabled.IsOk());
            EXPECT_EQ(disabled.GetSize(), shown.GetSize());
            EXPECT_EQ(pixelWithAlpha(shown, 8, 8), c.colour);
            EXPECT_EQ(pixelWithAlpha(disabled, 8, 8), pixelWithAlpha(quor::gui::wx::fadeBitmap(shown), 8, 8));
            // Not greyed: the colour stays within rounding of the picture's, at half the opacity.
            const wxColour pixel = pixelWithAlpha(disabled, 8, 8);
            EXPECT_EQ(pixel.Alpha(), 126);
            EXPECT_NEAR(pixel.Red(), c.colour.Red(), 3);
            EXPECT_NEAR(pixel.Green(), c.colour.Green(), 3);
            EXPECT_NEAR(pixel.Blue(), c.colour.Blue(), 3);

            if (bar == toolkitBar) {
                // The toolkit's art draws the disabled tool from that picture: half the colour over white.
                wxBitmap canvas(24, 24, 24);
                {
                    wxMemoryDC dc(canvas);
                    dc.SetBackground(*wxWHITE_BRUSH);
                    dc.Clear();
                    wxAuiGenericToolBarArt art;
                    art.DrawButton(dc, bar, *tool, wxRect(0, 0, 24, 24));
                }
                const wxImage drawn = canvas.ConvertToImage();
                const auto half = [](unsigned char v) { return (v * 126 + 255 * 129) / 255; };
                EXPECT_NEAR(drawn.GetRed(12, 12), half(c.colour.Red()), 4);
                EXPECT_NEAR(drawn.GetGreen(12, 12), half(c.colour.Green()), 4);
                EXPECT_NEAR(drawn.GetBlue(12, 12), half(c.colour.Blue()), 4);
                sheet.Paste(drawn, c.checked ? 24 : 0, 24);
                sheet.Paste(shown.ConvertToImage(), (c.checked ? 24 : 0) + 4, 4);
            }
            bar->DeleteTool(action.id());
        }
    }
    handler().removeHandler(toolkitBar);
    if (const char* shots = std::getenv("TELVIO_SHOTS")) {
        sheet.Rescale(sheet.GetWidth() * 4, sheet.GetHeight() * 4, wxIMAGE_QUALITY_NEAREST);
        sheet.SaveFile(std::string(shots) + "/icons19b-toolkit-art-disabled.png", wxBITMAP_TYPE_PNG);
    }
}

TEST(Action, MenuItemsFollowLabelAcceleratorKindAndState)
{
    ActionFrame window;
    Action action;
    action.init(&window.frame, L"&Export\tCtrl-E", L"Exports the data");
    MenuItem* item = action.appendToMenu(*window.menu);
    ASSERT_TRUE(settle());
    EXPECT_EQ(item->GetItemLabelText(), L"Export");
    const std::unique_ptr<wxAcceleratorEntry> accelerator(item->GetAccel());
    ASSERT_NE(accelerator, nullptr);
    EXPECT_EQ(accelerator->GetKeyCode(), 'E');
    EXPECT_EQ(item->GetHelp(), L"Exports the data");
    EXPECT_FALSE(item->IsCheckable());

    action.setAccelerator(0, 0);
    action.setCheckable();
    action.setChecked(true);
    action.setEnabled(false);
    ASSERT_TRUE(settle());
    EXPECT_EQ(item->GetAccel(), nullptr);
    EXPECT_TRUE(item->IsCheckable());
    EXPECT_TRUE(item->IsChecked());
    EXPECT_FALSE(item->IsEnabled());
    // Taken out and put back at the same place.
    EXPECT_EQ(window.menu->FindItemByPosition(0), item);
}

} // namespace action_test
