#include "gui/wx/TextFitting.h"

#include <gtest/gtest.h>

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/settings.h>

namespace textfitting_test {

using quor::String;
using quor::gui::wx::EllipsizeText;

TEST(TextFitting, EllipsizeTextCutsTheEndUntilTheTextFits)
{
    wxBitmap bitmap(200, 40, 24);
    wxMemoryDC dc(bitmap);
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    auto width = [&dc](const wchar_t* text) { return dc.GetTextExtent(text).x; };
    ASSERT_LT(width(L"abc\u2026"), width(L"abcdef")); // the font is what the cases assume

    const struct {
        const wchar_t* text;
        int width;
        const wchar_t* expected;
    } cases[] = {
        {L"abcdef", width(L"abcdef"), L"abcdef"},       // fits: unchanged
        {L"abcdef", width(L"abc\u2026"), L"abc\u2026"}, // three characters and the ellipsis fit
        {L"abcdef", width(L"abc\u2026") - 1, L"ab\u2026"},
        {L"abcdef", 3, L"a\u2026"}, // first cut to three characters, then as far as one and the ellipsis
        {L"W", 1, L"W"},            // one character is never cut
        {L"abcdef", 0, L""},        // cut to no characters
        {L"abcdef", -1, L""},       // a negative width empties the text
        {L"", 50, L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EllipsizeText(String(c.text), c.width, dc), String(c.expected)) << c.width;
}

} // namespace textfitting_test
