#include "gui/wx/MessageBox.h"

#include "core/objects/GuardedPtr.h"
#include "core/tests/support/CapturedLog.h"
#include "gui/tests/support/GuiTestWindows.h"
#include "gui/tests/support/ThemeScope.h"
#include "gui/wx/Button.h"
#include "gui/wx/CheckBox.h"
#include "gui/wx/CustomDialog.h"
#include "gui/wx/RichTextEdit.h"
#include "gui/wx/TextEdit.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <wx/msgdlg.h>
#include <wx/testing.h>
#include <wx/uiaction.h>

using namespace quor::gui::wx;
using namespace quor::gui::wx::msgbox;

namespace {

// The custom dialog that runs modally now, or null.
CustomDialog* runningBox()
{
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* dialog = dynamic_cast<CustomDialog*>(window); dialog && dialog->IsModal())
            return dialog;
    return nullptr;
}

template <class T> std::vector<T*> childrenOf(wxWindow* window)
{
    std::vector<T*> found;
    for (wxWindow* child : window->GetChildren()) {
        if (auto* typed = dynamic_cast<T*>(child))
            found.push_back(typed);
        for (T* deeper : childrenOf<T>(child))
            found.push_back(deeper);
    }
    return found;
}

// Runs the action inside the modal loop of the next custom box, once it is shown. The action should end the box;
// one that does not (a failed check, a lost key) is ended with wxID_ABORT after a while, so no test hangs.
void whenBoxRuns(std::function<void(CustomDialog&)> action)
{
    wxTheApp->CallAfter([action] {
        if (!quor::test::pumpUntil([] { return runningBox() && runningBox()->IsShownOnScreen(); })) {
            ADD_FAILURE() << "no box came up";
            if (CustomDialog* box = runningBox())
                box->EndModal(wxID_ABORT);
            return;
        }
        CustomDialog* box = runningBox();
        quor::GuardedPtr<Dialog> alive(box);
        action(*box);
        if (!quor::test::pumpUntil([&] { return !alive.isAlive() || !alive->IsModal(); })) {
            ADD_FAILURE() << "the box did not end";
            alive->EndModal(wxID_ABORT);
        }
    });
}

void click(wxWindow* button)
{
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->ProcessWindowEvent(event);
}

TEST(MessageBox, ButtonsOfTheDarkPlainBoxFollowTheStyle)
{
    struct Case {
        long style;
        std::vector<int> ids;
        int defaultId;
    } const cases[] = {
        {wxYES | wxNO | wxNO_DEFAULT, {wxID_YES, wxID_NO}, wxID_NO},
        {wxYES | wxNO, {wxID_YES, wxID_NO}, 0},
        {wxOK, {wxID_OK}, 0},
        {wxOK | wxCANCEL | wxCANCEL_DEFAULT, {wxID_OK, wxID_CANCEL}, wxID_CANCEL},
        {wxYES | wxNO | wxCANCEL | wxHELP, {wxID_YES, wxID_NO, wxID_CANCEL, wxID_HELP}, 0},
        {wxCLOSE | wxAPPLY | wxRESET, {wxID_APPLY, wxID_CLOSE, wxID_RESET}, 0},
        {wxICON_ERROR, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "style 0x" << std::hex << c.style);
        const std::vector<DialogButton> buttons = messageBoxButtons(c.style);
        ASSERT_EQ(buttons.size(), c.ids.size());
        for (size_t i = 0; i < buttons.size(); ++i) {
            EXPECT_EQ(buttons[i].id, c.ids[i]);
            EXPECT_EQ(buttons[i].flags, buttons[i].id == c.defaultId ? DialogButton::kDefault : 0);
            EXPECT_EQ(buttons[i].placement, 0x200);
            EXPECT_FALSE(buttons[i].label.empty());
        }
    }
}

TEST(MessageBox, IconOfTheDarkPlainBoxFollowsTheStyle)
{
    const struct {
        long style;
        const wchar_t* name;
    } cases[] = {
        {wxICON_WARNING | wxICON_ERROR, L"warning.48x48"},
        {wxICON_ERROR, L"error.48x48"},
        {wxICON_QUESTION | wxYES, L"question.48x48"},
        {wxICON_INFORMATION, L"info.48x48"},
        {wxICON_AUTH_NEEDED, L"lock.48x48"},
        {wxICON_NONE | wxOK, L""},
        {wxYES | wxNO, L"question.48x48"},
        {wxOK, L"info.48x48"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(messageBoxIconName(c.style), c.name) << std::hex << c.style;
}

TEST(MessageBox, DarkYesNoBoxWithNoDefaultAnswersNoOnEnterAndLogsTwice)
{
    quor::test::DisplayInputLock inputTurn;
    quor::test::ThemeScope dark(1);
    quor::test::CapturedLog log;
    std::vector<int> order;
    int defaultId = 0;
    whenBoxRuns([&](CustomDialog& box) {
        for (Button* button : childrenOf<Button>(&box))
            order.push_back(button->GetId());
        defaultId = box.GetDefaultItem() ? box.GetDefaultItem()->GetId() : 0;
        box.Raise();
        wxUIActionSimulator input;
        input.MouseMove(box.GetScreenRect().GetLeftTop() + wxPoint(20, 20));
        quor::test::pumpFor(std::chrono::milliseconds(50));
        input.Char(WXK_RETURN);
    });
    EXPECT_EQ(AppMessageBox(L"Delete the layer?", wxYES | wxNO | wxNO_DEFAULT | wxICON_QUESTION), wxID_NO);
    EXPECT_EQ(order, (std::vector<int>{wxID_YES, wxID_NO}));
    EXPECT_EQ(defaultId, wxID_NO);
    EXPECT_EQ(log.levelTexts(),
              (std::vector<std::string>{"<Info> :AppMessageBox: Message: Delete the layer?",
                                        "<Info> :AppCustomMessageBox: Quor Telvio: Delete the layer?"}));
}

TEST(MessageBox, LightThemeShowsTheNativeBoxAndLogsByIcon)
{
    quor::test::ThemeScope light(0);
    const struct {
        long style;
        const char* line;
    } cases[] = {
        {wxOK | wxICON_ERROR, "<Error> :AppMessageBox: Error: text"},
        {wxOK | wxICON_WARNING, "<Warning> :AppMessageBox: Warning: text"},
        {wxOK, "<Info> :AppMessageBox: Message: text"},
    };
    for (const auto& c : cases) {
        quor::test::CapturedLog log;
        int result = 0;
        wxTEST_DIALOG(result = AppMessageBox(L"text", c.style), wxExpectModal<wxMessageDialog>(wxID_OK));
        EXPECT_EQ(result, wxID_OK);
        EXPECT_EQ(log.levelTexts(), (std::vector<std::string>{c.line}));
    }
}

TEST(MessageBox, QuietCounterSilencesTheQuietAwareBoxesOnThisThreadOnly)
{
    quor::test::ThemeScope light(0);
    {
        QuietScope quiet;
        EXPECT_EQ(QuietDepth(), 1);
        // Any dialog shown here fails the test: the hook expects none.
        wxTestingModalHook noDialog(__FILE__, __LINE__, "quiet boxes");
        EXPECT_EQ(AppWarningBox(L"first", wxOK), wxID_CANCEL);
        EXPECT_EQ(AppErrorBox(L"second"), wxID_CANCEL);
        EXPECT_EQ(lastSuppressedMessage(), L"second");
        std::thread other([] { EXPECT_EQ(QuietDepth(), 0); });
        other.join();
    }
    EXPECT_EQ(QuietDepth(), 0);
    int result = 0;
    wxTEST_DIALOG(result = AppWarningBox(L"shown", wxOK), wxExpectModal<wxMessageDialog>(wxID_OK));
    EXPECT_EQ(result, wxID_OK);
}

TEST(MessageBox, CustomBoxTitleNamesTheApplicationOnce)
{
    const struct {
        const wchar_t* caption;
        const wchar_t* title;
    } cases[] = {
        {L"Export", L"Export - Quor Telvio"},
        {L"", L"Quor Telvio"},
        {L"Quor Telvio: Export", L"Quor Telvio: Export"},
    };
    for (const auto& c : cases) {
        quor::String title;
        whenBoxRuns([&](CustomDialog& box) {
            title = box.GetTitle();
            click(box.FindWindow(wxID_OK));
        });
        DialogButton ok;
        ok.id = wxID_OK;
        EXPECT_EQ(AppCustomMessageBox(L"message", Icon(), {ok}, nullptr, c.caption), wxID_OK);
        EXPECT_EQ(title, c.title);
    }
}

TEST(MessageBox, CustomButtonsEndTheBoxWithTheirIdUnlessTheyKeepItOpen)
{
    DialogButton keep;
    keep.id = wxID_HIGHEST + 1;
    keep.label = L"Keep";
    keep.flags = DialogButton::kKeepOpen;
    DialogButton retry;
    retry.id = wxID_HIGHEST + 2;
    retry.label = L"Retry";
    bool stillOpen = false;
    whenBoxRuns([&](CustomDialog& box) {
        click(box.FindWindow(keep.id));
        stillOpen = box.IsModal() && !box.isEnded();
        click(box.FindWindow(retry.id));
    });
    EXPECT_EQ(AppCustomMessageBox(L"message", Icon(), {keep, retry}), retry.id);
    EXPECT_TRUE(stillOpen);
}

TEST(MessageBox, CollapsibleDetailsOpenHiddenAtTheirSizeAndOneClickShowsThem)
{
    wxSize size;
    bool hiddenFirst = false;
    bool shownAfter = false;
    quor::String before, after;
    whenBoxRuns([&](CustomDialog& box) {
        size = box.GetSize();
        auto* details = childrenOf<RichTextEdit>(&box).at(0);
        auto* toggle = box.FindWindow(L"details");
        hiddenFirst = !details->IsShown();
        before = toggle->GetLabel();
        click(toggle);
        shownAfter = details->IsShown();
        after = toggle->GetLabel();
        click(box.FindWindow(wxID_OK));
    });
    DialogButton ok;
    ok.id = wxID_OK;
    EXPECT_EQ(AppDetailedMessageBox(L"Import failed.", L"line 3: bad value", wxICON_ERROR, {ok}, true), wxID_OK);
    EXPECT_EQ(size, wxSize(540, 320));
    EXPECT_TRUE(hiddenFirst);
    EXPECT_EQ(before, L"Details >>");
    EXPECT_TRUE(shownAfter);
    EXPECT_EQ(after, L"Details <<");
}

TEST(MessageBox, TextFromUserIsEmptyWhenCancelledAndEnterAccepts)
{
    quor::test::DisplayInputLock inputTurn;
    whenBoxRuns([](CustomDialog& box) {
        childrenOf<TextEdit>(&box).at(0)->setText(L"typed");
        click(box.FindWindow(wxID_CANCEL));
    });
    EXPECT_EQ(AppGetTextFromUser(L"Name?", L"default", Icon()), L"");

    whenBoxRuns([](CustomDialog& box) {
        TextEdit* edit = childrenOf<TextEdit>(&box).at(0);
        box.Raise();
        wxUIActionSimulator input;
        input.MouseMove(box.GetScreenRect().GetLeftTop() + wxPoint(20, 20));
        // The box gives the entry the focus with its text selected: typing replaces the default.
        ASSERT_TRUE(quor::test::pumpUntil([edit] { return wxWindow::FindFocus() == edit; }));
        input.Text("lap");
        input.Char(WXK_RETURN);
    });
    EXPECT_EQ(AppGetTextFromUser(L"Name?", L"default", Icon()), L"lap");
}

TEST(MessageBox, PasswordIsMaskedUntilTheCheckBoxShowsIt)
{
    bool maskedFirst = false;
    bool shownAfter = false;
    whenBoxRuns([&](CustomDialog& box) {
        TextEdit* edit = childrenOf<TextEdit>(&box).at(0);
        CheckBox* show = childrenOf<CheckBox>(&box).at(0);
        maskedFirst = edit->isPassword();
        show->SetValue(true);
        wxCommandEvent toggle(wxEVT_CHECKBOX, show->GetId());
        toggle.SetEventObject(show);
        toggle.SetInt(1);
        show->ProcessWindowEvent(toggle);
        shownAfter = !edit->isPassword();
        edit->setText(L"secret");
        click(box.FindWindow(wxID_OK));
    });
    EXPECT_EQ(AppGetPasswordFromUser(nullptr, L"Password?", Icon()), L"secret");
    EXPECT_TRUE(maskedFirst);
    EXPECT_TRUE(shownAfter);
}

TEST(MessageBox, BoxesCalledOffTheGuiThreadLogAnErrorAndAnswerCancel)
{
    quor::test::CapturedLog log;
    int plain = 0, custom = 0;
    quor::String text = L"x";
    std::thread worker([&] {
        plain = AppMessageBox(L"from a worker", wxOK);
        custom = AppCustomMessageBox(L"from a worker", Icon(), {});
        text = AppGetTextFromUser(L"from a worker");
    });
    worker.join();
    EXPECT_EQ(plain, wxID_CANCEL);
    EXPECT_EQ(custom, wxID_CANCEL);
    EXPECT_EQ(text, L"");
    ASSERT_EQ(log.levelTexts().size(), 3u);
    EXPECT_EQ(log.levelTexts()[0], "<Error> :AppMessageBox called off the GUI thread, not shown: from a worker");
}

} // namespace
