#include "gui/grid/GridViewport.h"

#include "gui/grid/AbstractGrid.h"
#include "gui/tests/support/GuiTestWindows.h"

#include <gtest/gtest.h>

#include <wx/dialog.h>

#include <vector>

using quor::gui::wx::AbstractGrid;
using quor::gui::wx::GridViewport;

namespace {

class VpGrid : public AbstractGrid {
public:
    explicit VpGrid(wxWindow* parent) : AbstractGrid(parent) {}
    void onKeyDown(wxKeyEvent& event) override
    {
        keys.push_back(event.GetKeyCode());
        AbstractGrid::onKeyDown(event);
    }
    std::vector<int> keys;
};

wxKeyEvent keyEvent(wxEventType type, int code, int unicode, int modifiers)
{
    wxKeyEvent event(type);
    event.m_keyCode = code;
    event.m_uniChar = unicode;
    event.m_altDown = (modifiers & GridViewport::kAlt) != 0;
    event.m_controlDown = (modifiers & GridViewport::kCtrl) != 0;
    event.m_shiftDown = (modifiers & GridViewport::kShift) != 0;
    return event;
}

} // namespace

TEST(GridViewport, EditingKeysAreTypingAndTheDirectKeys)
{
    auto* dialog = new wxDialog(nullptr, wxID_ANY, "keys");
    auto* grid = new VpGrid(dialog);
    GridViewport* viewport = grid->viewport();
    struct Case {
        int code;
        int unicode;
        int modifiers;
        bool editing;
    };
    const int shift = GridViewport::kShift;
    const int ctrl = GridViewport::kCtrl;
    const int alt = GridViewport::kAlt;
    for (const Case c :
         {Case{'A', 'A', shift, true}, Case{WXK_DELETE, WXK_NONE, 0, true}, Case{WXK_HOME, WXK_NONE, 0, true},
          Case{WXK_ESCAPE, WXK_ESCAPE, 0, true}, Case{'C', 'C', ctrl, false}, Case{'F', 'F', alt, false},
          Case{WXK_TAB, WXK_TAB, 0, false}, Case{WXK_RETURN, WXK_RETURN, 0, false}, Case{WXK_LEFT, WXK_NONE, 0, false},
          Case{WXK_DELETE, WXK_NONE, shift, false}, Case{WXK_ESCAPE, WXK_ESCAPE, shift, false}}) {
        EXPECT_EQ(viewport->isEditingKey(keyEvent(wxEVT_KEY_DOWN, c.code, c.unicode, c.modifiers)), c.editing)
            << c.code << " " << c.modifiers;
    }
    EXPECT_FALSE(viewport->isEditingKey(keyEvent(wxEVT_KEY_UP, 'A', 'A', 0))); // key-ups are never routed
    dialog->Destroy();
}

TEST(GridViewport, RoutedEscapeNeverReachesTheDialog)
{
    auto* dialog = new wxDialog(nullptr, wxID_ANY, "route");
    auto* grid = new VpGrid(dialog);
    int dialogHooks = 0;
    dialog->Bind(wxEVT_CHAR_HOOK, [&](wxKeyEvent& event) {
        ++dialogHooks;
        event.Skip(false);
    });
    GridViewport* viewport = grid->viewport();
    auto hook = [&] {
        wxKeyEvent event = keyEvent(wxEVT_CHAR_HOOK, WXK_ESCAPE, WXK_ESCAPE, 0);
        event.SetEventObject(viewport);
        viewport->ProcessWindowEvent(event);
    };
    hook();
    EXPECT_EQ(dialogHooks, 1);
    viewport->setRouteEditingKeys(true);
    hook();
    EXPECT_EQ(dialogHooks, 1);
    viewport->directKeys().clear();
    hook();
    EXPECT_EQ(dialogHooks, 2);
    dialog->Destroy();
}
