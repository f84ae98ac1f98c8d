#include "gui/wx/TextInputKey.h"

#include <wx/event.h>

namespace quor::gui::wx {

namespace {

bool isOneOf(int code, std::initializer_list<int> codes)
{
    for (int candidate : codes)
        if (candidate == code)
            return true;
    return false;
}

} // namespace

bool isTextInputKey(const wxKeyEvent& event)
{
    if (event.GetEventType() != wxEVT_KEY_DOWN && event.GetEventType() != wxEVT_CHAR_HOOK)
        return false;
    if (event.AltDown() || event.ControlDown() || event.RawControlDown())
        return false;
    const int code = event.GetKeyCode();
    if (isOneOf(code, {WXK_HOME, WXK_END, WXK_INSERT, WXK_DELETE, WXK_NUMPAD_HOME, WXK_NUMPAD_END, WXK_NUMPAD_INSERT,
                       WXK_NUMPAD_DELETE}))
        return event.GetModifiers() == wxMOD_NONE;
    if (isOneOf(code, {WXK_TAB, WXK_RETURN, WXK_NUMPAD_ENTER, WXK_NUMPAD_TAB, WXK_LEFT, WXK_RIGHT, WXK_UP, WXK_DOWN,
                       WXK_NUMPAD_LEFT, WXK_NUMPAD_RIGHT, WXK_NUMPAD_UP, WXK_NUMPAD_DOWN}))
        return false;
    // One printable character: a code point that is neither a control character nor DEL.
    const wxChar unicode = event.GetUnicodeKey();
    return unicode != WXK_NONE && unicode >= 0x20 && unicode != 0x7F && !(unicode >= 0x80 && unicode < 0xA0);
}

} // namespace quor::gui::wx
