// The child window of the virtual grid in which the cells are drawn and clicked; it forwards painting, mouse,
// capture-loss and key events to its grid and can route editing keys past the dialog's key handling.
#pragma once

#include "gui/wx/Panel.h"

#include <set>
#include <utility>

class wxKeyEvent;
class wxMouseEvent;

namespace quor::gui::wx {

class AbstractGrid;

class GridViewport : public Panel {
public:
    // Modifier bits of a key combination.
    static constexpr int kAlt = 1;
    static constexpr int kCtrl = 2;
    static constexpr int kShift = 4;
    // {key code, modifier bits}, ordered by modifiers, then key code.
    struct KeyCombination {
        int key = 0;
        int modifiers = 0;
        friend bool operator<(const KeyCombination& a, const KeyCombination& b)
        {
            return a.modifiers != b.modifiers ? a.modifiers < b.modifiers : a.key < b.key;
        }
    };

    GridViewport(AbstractGrid* grid, long style);
    ~GridViewport() override;

    // While set, editing keys (typing, Home/End/Insert/Delete, the direct keys) go to the grid and are kept from
    // the dialog's key handling (Escape no longer cancels a dialog).
    void setRouteEditingKeys(bool route) { m_routeEditingKeys = route; }
    bool routeEditingKeys() const { return m_routeEditingKeys; }
    std::set<KeyCombination>& directKeys() { return m_directKeys; }
    // Whether the key press counts as an editing key by the rules above.
    bool isEditingKey(const wxKeyEvent& event) const;

    // The grid is being destroyed: events that still arrive are no longer forwarded.
    void detachGrid() { m_grid = nullptr; }

    bool AcceptsFocus() const override { return true; }
    bool AcceptsFocusFromKeyboard() const override { return true; }

protected:
    void onPaint(wxPaintEvent& event) override;
    virtual void onMouse(wxMouseEvent& event);
    virtual void onCaptureLost();

private:
    void onCharHook(wxKeyEvent& event);

    AbstractGrid* m_grid;
    bool m_routeEditingKeys = false;
    std::set<KeyCombination> m_directKeys;
};

} // namespace quor::gui::wx
