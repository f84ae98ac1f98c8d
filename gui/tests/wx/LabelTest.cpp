#include "gui/wx/Label.h"

#include "gui/tests/support/GuiTestWindows.h"
#include "gui/tests/support/ThemeScope.h"
#include "gui/wx/Panel.h"
#include "tools/testmain/TestSupport.h"
#include "units/colour/SmartColour.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/settings.h>
#include <wx/sizer.h>

using quor::gui::wx::Label;
using quor::gui::wx::LabelDivider;

namespace {

int distance(const wxColour& a, const wxColour& b)
{
    return std::abs(a.Red() - b.Red()) + std::abs(a.Green() - b.Green()) + std::abs(a.Blue() - b.Blue());
}

// Draws the label's own painting over a background of the given colour.
wxImage render(Label& label, const wxColour& background)
{
    const wxSize size = label.GetClientSize();
    wxBitmap bitmap(size.x, size.y, 24);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(wxBrush(background));
        dc.Clear();
        label.draw(dc);
    }
    return bitmap.ConvertToImage();
}

// The colour of the pixel that differs most from the background: the core of a glyph stroke.
wxColour strongestInk(const wxImage& image, const wxColour& background)
{
    wxColour best = background;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x) {
            const wxColour c(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
            if (distance(c, background) > distance(best, background))
                best = c;
        }
    return best;
}

class WrapTopPanel : public quor::gui::wx::Panel {
public:
    using Panel::Panel;
    bool Layout() override
    {
        ++layouts;
        return Panel::Layout();
    }
    int layouts = 0;
};

TEST(Label, PaintsItselfInTheDarkThemeAsADividerOrWhenAsked)
{
    wxFrame frame(nullptr, wxID_ANY, "labels");
    {
        quor::test::ThemeScope light(0);
        Label plain(&frame, L"text");
        EXPECT_FALSE(plain.paintsItself());
        plain.enableCache(); // a cache alone does not take over the painting
        EXPECT_FALSE(plain.paintsItself());
        plain.setOwnerDraw();
        EXPECT_TRUE(plain.paintsItself());
        LabelDivider divider(&frame, L"Group");
        EXPECT_TRUE(divider.paintsItself());
    }
    quor::test::ThemeScope dark(1);
    Label plain(&frame, L"text");
    EXPECT_TRUE(plain.paintsItself());
}

TEST(Label, DarkThemeLabelDrawsItsForegroundAndGreyWhenDisabled)
{
    quor::test::ThemeScope dark(1);
    wxFrame frame(nullptr, wxID_ANY, "labels");
    auto* panel = new quor::gui::wx::Panel(&frame);
    auto* label = new Label(panel, L"HHHH IIII");
    label->SetSize(label->GetBestSize());
    const wxColour background = panel->GetBackgroundColour();
    const wxColour text = quor::builtinColour(wxSYS_COLOUR_BTNTEXT);
    const wxColour grey = quor::builtinColour(wxSYS_COLOUR_GRAYTEXT);
    ASSERT_EQ(label->GetForegroundColour(), text); // inherited from the themed panel
    ASSERT_GT(distance(text, grey), 60);

    EXPECT_LT(distance(strongestInk(render(*label, background), background), text), 40);
    label->Disable();
    EXPECT_LT(distance(strongestInk(render(*label, background), background), grey), 40);
    label->Enable();
    label->enableCache(); // the cached path draws the same
    EXPECT_LT(distance(strongestInk(render(*label, background), background), text), 40);
}

TEST(Label, DividerLineStartsAfterTheTextAtHalfTheHeight)
{
    wxFrame frame(nullptr, wxID_ANY, "dividers");
    const wxColour line = quor::builtinColour(wxSYS_COLOUR_BTNSHADOW);
    const wxColour background(255, 255, 255);
    for (const int height : {12, 13}) {
        LabelDivider empty(&frame, L"");
        empty.SetSize(80, height);
        const wxImage image = render(empty, background);
        const int row = height / 2;
        SCOPED_TRACE(height);
        for (const int x : {0, 40, 79})
            EXPECT_EQ(wxColour(image.GetRed(x, row), image.GetGreen(x, row), image.GetBlue(x, row)), line) << x;
        EXPECT_EQ(wxColour(image.GetRed(40, row - 1), image.GetGreen(40, row - 1), image.GetBlue(40, row - 1)),
                  background);
        EXPECT_EQ(wxColour(image.GetRed(40, row + 1), image.GetGreen(40, row + 1), image.GetBlue(40, row + 1)),
                  background);
    }

    LabelDivider titled(&frame, L"&File");
    titled.SetSize(200, 20);
    wxMemoryDC measure;
    wxBitmap scratch(1, 1);
    measure.SelectObject(scratch);
    measure.SetFont(titled.GetFont());
    const int start = measure.GetTextExtent("File").x + measure.GetFontMetrics().averageWidth;
    const wxImage image = render(titled, background);
    auto at = [&](int x) { return wxColour(image.GetRed(x, 10), image.GetGreen(x, 10), image.GetBlue(x, 10)); };
    EXPECT_NE(at(start - 1), line);
    EXPECT_EQ(at(start), line);
    EXPECT_EQ(at(199), line);
}

TEST(Label, ResizesOfAWrappedLabelGiveOneLayoutOfTheTopWindowAfterTheEvent)
{
    wxFrame frame(nullptr, wxID_ANY, "wrap", wxDefaultPosition, wxSize(400, 300));
    auto* top = new WrapTopPanel(&frame);
    auto* inner = new quor::gui::wx::Panel(top);
    const quor::String text(L"one two three four five six seven eight nine ten eleven twelve");
    auto* label = new Label(inner, text);
    label->setWrap(true);
    auto* innerSizer = new wxBoxSizer(wxVERTICAL);
    innerSizer->Add(label, 0, wxEXPAND);
    inner->SetSizer(innerSizer);
    auto* topSizer = new wxBoxSizer(wxVERTICAL);
    topSizer->Add(inner, 1, wxEXPAND);
    top->SetSizer(topSizer);
    quor::test::pumpFor(std::chrono::milliseconds(30));
    top->layouts = 0;

    const int oneLine = label->GetCharHeight();
    for (int i = 0; i < 10; ++i)
        label->SetSize(60 + i, oneLine);
    EXPECT_TRUE(label->isLayoutPending());
    EXPECT_GT(label->GetMinSize().y, 2 * oneLine); // wrapped into several lines
    EXPECT_EQ(label->fullText(), text);
    EXPECT_EQ(top->layouts, 0);
    ASSERT_TRUE(quor::test::pumpUntil([&] { return !label->isLayoutPending(); }));
    quor::test::pumpFor(std::chrono::milliseconds(30));
    EXPECT_EQ(top->layouts, 1);

    // Wider again: wrapped from the full text, the earlier breaks are gone.
    label->SetSize(2000, oneLine);
    EXPECT_EQ(label->GetLabel(), text);
    EXPECT_EQ(label->fullText(), text);
}

TEST(Label, SetLabelByTheProgramKeepsTheFullText)
{
    wxFrame frame(nullptr, wxID_ANY, "text");
    Label label(&frame, L"first");
    label.SetLabel(L"second");
    EXPECT_EQ(label.fullText(), L"second");
    EXPECT_EQ(label.GetLabel(), L"second");
}

} // namespace
