#include "gui/wx/Dialog.h"

#include "core/objects/GuardedPtr.h"
#include "gui/tests/support/GuiTestWindows.h"
#include "gui/tests/support/ThemeScope.h"
#include "tools/testmain/TestSupport.h"
#include "units/colour/SmartColour.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

using quor::gui::wx::Dialog;

namespace {

// A dialog with OK, Apply, Cancel and one custom button, counting its signals and data transfers.
class ProbeDialog : public Dialog {
public:
    explicit ProbeDialog(wxWindow* parent = nullptr) : Dialog(parent, L"Probe")
    {
        auto* sizer = new wxBoxSizer(wxHORIZONTAL);
        edit = new wxTextCtrl(this, wxID_ANY, "");
        sizer->Add(edit);
        for (int id : {int(wxID_OK), int(wxID_APPLY), int(wxID_CANCEL), kCustomId}) {
            auto* button = new wxButton(this, id, id == kCustomId ? wxString("Custom") : wxString());
            sizer->Add(button);
        }
        SetSizerAndFit(sizer);
        accepted.connect(this, [this] { ++acceptedCount; });
        rejected.connect(this, [this] { ++rejectedCount; });
        closed.connect(this, [this] { ++closedCount; });
    }

    bool Validate() override { return valid; }
    bool TransferDataFromWindow() override
    {
        ++transfers;
        return true;
    }

    void press(int id)
    {
        wxCommandEvent click(wxEVT_BUTTON, id);
        wxWindow* button = FindWindow(id);
        click.SetEventObject(button);
        button->ProcessWindowEvent(click);
    }
    void escape() { hook(WXK_ESCAPE); }
    // Sends the key to the dialog's char hook; answers whether it went on (was skipped).
    bool hook(int keyCode)
    {
        wxKeyEvent key(wxEVT_CHAR_HOOK);
        key.m_keyCode = keyCode;
        key.SetEventObject(this);
        ProcessWindowEvent(key);
        return key.GetSkipped();
    }

    static constexpr int kCustomId = wxID_HIGHEST + 17;
    wxTextCtrl* edit = nullptr;
    bool valid = true;
    int acceptedCount = 0;
    int rejectedCount = 0;
    int closedCount = 0;
    int transfers = 0;
};

TEST(Dialog, EscapeCloseBoxAndCancelEndAModalDialogWithTheCancelCodeAndOneRejected)
{
    const struct {
        const char* way;
        std::function<void(ProbeDialog&)> act;
    } cases[] = {
        {"Escape", [](ProbeDialog& d) { d.escape(); }},
        {"close box", [](ProbeDialog& d) { d.Close(); }},
        {"Cancel button", [](ProbeDialog& d) { d.press(wxID_CANCEL); }},
        {"Cancel twice",
         [](ProbeDialog& d) {
             d.press(wxID_CANCEL);
             d.press(wxID_CANCEL);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.way);
        ProbeDialog dialog;
        dialog.CallAfter([&] { c.act(dialog); });
        EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
        EXPECT_EQ(dialog.rejectedCount, 1);
        EXPECT_EQ(dialog.acceptedCount, 0);
        EXPECT_EQ(dialog.closedCount, 0);
        EXPECT_TRUE(dialog.isEnded());
        EXPECT_FALSE(dialog.isEnding());
    }
}

TEST(Dialog, OkEndsWithTheAffirmativeCodeAndShowingAgainClearsTheEnd)
{
    ProbeDialog dialog;
    dialog.CallAfter([&] { dialog.press(wxID_OK); });
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    EXPECT_EQ(dialog.acceptedCount, 1);
    EXPECT_EQ(dialog.rejectedCount, 0);

    // A second showing may be rejected again: once per showing.
    dialog.CallAfter([&] {
        EXPECT_FALSE(dialog.isEnded());
        dialog.escape();
    });
    EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
    EXPECT_EQ(dialog.rejectedCount, 1);
}

TEST(Dialog, EscapeTypedOnTheKeyboardCancels)
{
    quor::test::DisplayInputLock inputTurn;
    ProbeDialog dialog;
    dialog.CallAfter([&] {
        dialog.Raise();
        wxUIActionSimulator input;
        input.MouseMove(dialog.GetScreenRect().GetLeftTop() + wxPoint(10, 10));
        quor::test::focusWindow(dialog.edit);
        input.Char(WXK_ESCAPE);
        if (!quor::test::pumpUntil([&] { return !dialog.IsModal(); })) {
            ADD_FAILURE() << "Escape did not end the dialog";
            dialog.EndModal(wxID_ABORT);
        }
    });
    EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
    EXPECT_EQ(dialog.rejectedCount, 1);
}

TEST(Dialog, EscapeThatTheSubclassDeclinesReachesTheFocusedControl)
{
    quor::test::DisplayInputLock inputTurn;
    struct KeepOpen : ProbeDialog {
        bool onEscapeKey(wxKeyEvent&) override { return false; }
    } dialog;
    int escapes = 0;
    dialog.edit->Bind(wxEVT_KEY_DOWN, [&](wxKeyEvent& event) {
        escapes += event.GetKeyCode() == WXK_ESCAPE;
        event.Skip();
    });
    dialog.Show();
    dialog.Raise();
    wxUIActionSimulator input;
    input.MouseMove(dialog.GetScreenRect().GetLeftTop() + wxPoint(10, 10));
    ASSERT_TRUE(quor::test::focusWindow(dialog.edit));
    input.Char(WXK_ESCAPE);
    EXPECT_TRUE(quor::test::pumpUntil([&] { return escapes == 1; }));
    quor::test::pumpFor(std::chrono::milliseconds(30));
    EXPECT_TRUE(dialog.IsShown());
    EXPECT_EQ(dialog.rejectedCount, 0);
    dialog.Hide();
}

TEST(Dialog, EnterPressesTheDefaultButtonUnlessTheFocusedFieldTakesIt)
{
    quor::test::DisplayInputLock inputTurn;
    ProbeDialog dialog;
    auto* notes = new wxTextCtrl(&dialog, wxID_ANY, "", wxPoint(0, 60), wxSize(100, 50), wxTE_MULTILINE);
    dialog.SetDefaultItem(dialog.FindWindow(wxID_OK));
    ASSERT_TRUE(quor::test::showWithPointerOn(dialog));

    ASSERT_TRUE(quor::test::focusWindow(notes));
    EXPECT_TRUE(dialog.hook(WXK_RETURN)); // a multi-line field keeps Enter
    EXPECT_EQ(dialog.acceptedCount, 0);

    ASSERT_TRUE(quor::test::focusWindow(dialog.edit));
    EXPECT_FALSE(dialog.hook(WXK_RETURN));
    EXPECT_EQ(dialog.acceptedCount, 1);
    EXPECT_FALSE(dialog.IsShown());
}

TEST(Dialog, ApplyValidatesAndTransfersWhileTheDialogStaysOpen)
{
    ProbeDialog dialog;
    dialog.Show();
    dialog.press(wxID_APPLY);
    EXPECT_TRUE(dialog.IsShown());
    EXPECT_EQ(dialog.transfers, 1);
    dialog.valid = false;
    dialog.press(wxID_APPLY);
    EXPECT_EQ(dialog.transfers, 1);
    EXPECT_FALSE(dialog.isEnded());
    EXPECT_EQ(dialog.acceptedCount + dialog.rejectedCount, 0);
    dialog.Hide();
}

TEST(Dialog, CustomButtonsAreLeftToTheirOwnHandlers)
{
    ProbeDialog dialog;
    int custom = 0;
    dialog.Bind(
        wxEVT_BUTTON, [&](wxCommandEvent&) { ++custom; }, ProbeDialog::kCustomId);
    dialog.Show();
    dialog.press(ProbeDialog::kCustomId);
    EXPECT_EQ(custom, 1);
    EXPECT_TRUE(dialog.IsShown());
    EXPECT_FALSE(dialog.isEnded());
    dialog.Hide();
}

TEST(Dialog, SlotThatDestroysAModelessDialogDuringEndDialogIsSurvived)
{
    // ASan reports any touch of the dead dialog after the slot deleted it.
    auto* dialog = new ProbeDialog;
    dialog->Show();
    quor::GuardedPtr<Dialog> alive(dialog);
    dialog->accepted.connect([dialog] { delete dialog; });
    dialog->endDialog(wxID_OK);
    EXPECT_FALSE(alive.isAlive());
}

TEST(Dialog, EndDialogCalledAgainFromASlotReturnsAtOnce)
{
    ProbeDialog dialog;
    dialog.Show();
    dialog.accepted.connect([&] { dialog.endDialog(wxID_CANCEL); });
    dialog.endDialog(wxID_OK);
    EXPECT_EQ(dialog.acceptedCount, 1);
    EXPECT_EQ(dialog.rejectedCount, 0);
    EXPECT_EQ(dialog.GetReturnCode(), wxID_OK);
    EXPECT_FALSE(dialog.IsShown());
}

TEST(Dialog, ModelessDialogThatDestroysItselfOnCloseGoesWhenEndedOrHidden)
{
    {
        auto* dialog = new ProbeDialog;
        dialog->setDestroyOnClose(true);
        quor::GuardedPtr<Dialog> alive(dialog);
        dialog->Show();
        dialog->press(wxID_OK);
        // Ending hid the dialog; the close that hiding issues arrives while it is ending.
        EXPECT_EQ(dialog->acceptedCount, 1);
        EXPECT_EQ(dialog->rejectedCount, 0);
        EXPECT_EQ(dialog->closedCount, 1);
        EXPECT_TRUE(quor::test::destroyedSoon(alive));
    }
    {
        auto* dialog = new ProbeDialog;
        dialog->setDestroyOnClose(true);
        quor::GuardedPtr<Dialog> alive(dialog);
        dialog->Show();
        dialog->Show(false); // hiding closes it: a close that is not an end is a Cancel
        EXPECT_EQ(dialog->rejectedCount, 1);
        EXPECT_TRUE(quor::test::destroyedSoon(alive));
    }
}

TEST(Dialog, TakesTheThemeColours)
{
    for (int theme : {0, 1}) {
        quor::test::ThemeScope scope(theme);
        ProbeDialog dialog;
        EXPECT_EQ(dialog.GetBackgroundColour(), quor::builtinColour(wxSYS_COLOUR_BTNFACE)) << theme;
        EXPECT_EQ(dialog.GetForegroundColour(), quor::builtinColour(wxSYS_COLOUR_BTNTEXT)) << theme;
    }
}

} // namespace
