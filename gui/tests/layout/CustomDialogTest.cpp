#include "gui/wx/CustomDialog.h"

#include "core/objects/GuardedPtr.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <wx/app.h>

using quor::gui::wx::CustomDialog;

namespace {

void endCustomDialogBy(CustomDialog& dialog, const std::string& how)
{
    if (how == "ok" || how == "cancel") {
        wxCommandEvent click(wxEVT_BUTTON, how == "ok" ? wxID_OK : wxID_CANCEL);
        click.SetEventObject(&dialog);
        dialog.ProcessWindowEvent(click);
    } else if (how == "escape") {
        wxKeyEvent key(wxEVT_CHAR_HOOK);
        key.m_keyCode = WXK_ESCAPE;
        key.SetEventObject(&dialog);
        dialog.ProcessWindowEvent(key);
    } else {
        dialog.Close();
    }
}

TEST(CustomDialog, ModalDialogEndsAtOnceWithTheToolkitIds)
{
    struct Case {
        const char* how;
        int code;
    };
    for (const Case& c : {Case{"ok", 5100}, Case{"cancel", 5101}, Case{"escape", 5101}, Case{"close box", 5101}}) {
        CustomDialog dialog(nullptr, "Question", "Go on?");
        int notifications = 0;
        dialog.accepted.connect([&] { ++notifications; });
        dialog.rejected.connect([&] { ++notifications; });
        bool ran = false;
        wxTheApp->CallAfter([&] {
            if (!quor::test::pumpUntil([&] { return dialog.IsModal() && dialog.IsShownOnScreen(); })) {
                ADD_FAILURE() << "the dialog did not come up";
                dialog.EndModal(wxID_ABORT);
                return;
            }
            ran = true;
            endCustomDialogBy(dialog, c.how);
            if (!quor::test::pumpUntil([&] { return !dialog.IsModal(); })) {
                ADD_FAILURE() << "the dialog did not end";
                dialog.EndModal(wxID_ABORT);
            }
        });
        EXPECT_EQ(dialog.ShowModal(), c.code) << c.how;
        EXPECT_TRUE(ran);
        EXPECT_EQ(notifications, 0) << c.how;
    }
}

TEST(CustomDialog, ModelessDialogStillEndsThroughTheBase)
{
    CustomDialog dialog(nullptr, "Question", "Go on?");
    int rejected = 0;
    dialog.rejected.connect([&] { ++rejected; });
    dialog.Show();
    endCustomDialogBy(dialog, "cancel");
    EXPECT_EQ(rejected, 1);
    EXPECT_FALSE(dialog.IsShown());
    EXPECT_EQ(dialog.GetReturnCode(), wxID_CANCEL);
}

} // namespace
