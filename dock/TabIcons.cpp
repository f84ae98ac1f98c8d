#include "dock/TabIcons.h"

#include "gui/wx/HandlerBoundary.h"
#include "gui/wx/MessageBox.h"

#include <wx/defs.h>

namespace {

TabIconPicker& installedPicker()
{
    static TabIconPicker s_picker;
    return s_picker;
}

bool iconDialogStandIn(wxWindow* parent, const quor::String&, quor::gui::wx::Icon&)
{
    quor::gui::wx::msgbox::AppMessageBox(quor::translate(L"The icon dialog is not available yet."),
                                         wxOK | wxICON_INFORMATION, parent);
    return false;
}

} // namespace

void setTabIconPicker(TabIconPicker picker)
{
    installedPicker() = std::move(picker);
}

bool pickTabIconDialog(wxWindow* parent, quor::gui::wx::Icon& out)
{
    const quor::String caption = quor::translate(L"Select Tab Icon");
    quor::gui::wx::Icon chosen;
    bool confirmed = false;
    quor::gui::wx::callAtBoundary([&] {
        const TabIconPicker& picker = installedPicker();
        confirmed = picker ? picker(parent, caption, chosen) : iconDialogStandIn(parent, caption, chosen);
    });
    if (!confirmed)
        return false;
    out = chosen;
    return true;
}
