// A child scroll-bar control that a scrolled panel uses in place of native window scroll bars; its scroll events
// rise to the panel, which turns them into window scroll events.
#pragma once

#include "core/objects/GuardedObject.h"

#include <wx/scrolbar.h>

namespace quor::gui::wx {

// The toolkit's scroll bar (GTK's dark variant draws it dark) with a freeze flag held while the window scrolls.
class WindowScrollBar : public wxScrollBar, public quor::GuardedObject {
public:
    // orient: wxVERTICAL (8) for a vertical bar, any other value horizontal.
    WindowScrollBar(wxWindow* parent, int orient);

    // Freezes or thaws the bar when the flag changes.
    void setFrozen(bool frozen);
    bool isFrozen() const { return m_frozen; }

    bool CanBeOutsideClientArea() const override { return true; }

private:
    bool m_frozen = false;
};

} // namespace quor::gui::wx
