#include "gui/wx/DialogButton.h"

#include <wx/defs.h>
#include <wx/stockitem.h>

namespace quor::gui::wx {

String stockButtonLabel(int id)
{
    if (wxIsStockID(id))
        return wxGetStockLabel(id, wxSTOCK_WITH_MNEMONIC);
    switch (id) {
    case wxID_RESET:
        return L"&Reset";
    case wxID_MORE:
        return L"&More";
    case wxID_SETUP:
        return L"&Setup";
    default:
        return String();
    }
}

} // namespace quor::gui::wx
