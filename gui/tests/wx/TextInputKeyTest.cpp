#include "gui/wx/TextInputKey.h"

#include <gtest/gtest.h>

#include <wx/event.h>

namespace textinputkey_test {

TEST(TextInputKey, KeysATextFieldConsumes)
{
    enum Modifier { none = 0, shift = 1, ctrl = 2, alt = 4 };
    const struct {
        int code;
        wxChar unicode;
        int modifiers;
        bool expected;
        const char* what;
    } cases[] = {
        {'A', 'a', none, true, "a letter"},
        {'A', 'A', shift, true, "a capital"},
        {' ', ' ', none, true, "space"},
        {WXK_NONE, 0xE9, none, true, "a letter of another layout"},
        {'A', 'A', ctrl, false, "Ctrl with a letter"},
        {'A', 'a', alt, false, "Alt with a letter"},
        {WXK_HOME, WXK_NONE, none, true, "Home"},
        {WXK_END, WXK_NONE, none, true, "End"},
        {WXK_INSERT, WXK_NONE, none, true, "Insert"},
        {WXK_DELETE, WXK_DELETE, none, true, "Delete"},
        {WXK_NUMPAD_DELETE, WXK_NONE, none, true, "keypad Delete"},
        {WXK_HOME, WXK_NONE, shift, false, "Shift+Home"},
        {WXK_DELETE, WXK_DELETE, ctrl, false, "Ctrl+Delete"},
        {WXK_TAB, WXK_TAB, none, false, "Tab"},
        {WXK_RETURN, WXK_RETURN, none, false, "Enter"},
        {WXK_NUMPAD_ENTER, WXK_NONE, none, false, "keypad Enter"},
        {WXK_LEFT, WXK_NONE, none, false, "an arrow"},
        {WXK_ESCAPE, WXK_ESCAPE, none, false, "Escape"},
        {WXK_BACK, WXK_BACK, none, false, "Backspace"},
        {WXK_F5, WXK_NONE, none, false, "a function key"},
    };
    for (const auto& c : cases) {
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = c.code;
        event.m_uniChar = c.unicode;
        event.SetShiftDown(c.modifiers & shift);
        event.SetControlDown(c.modifiers & ctrl);
        event.SetRawControlDown(c.modifiers & ctrl);
        event.SetAltDown(c.modifiers & alt);
        EXPECT_EQ(quor::gui::wx::isTextInputKey(event), c.expected) << c.what;
    }
    wxKeyEvent released(wxEVT_KEY_UP);
    released.m_keyCode = 'A';
    released.m_uniChar = 'a';
    EXPECT_FALSE(quor::gui::wx::isTextInputKey(released));
}

} // namespace textinputkey_test
