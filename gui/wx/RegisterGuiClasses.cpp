#include "gui/wx/RegisterGuiClasses.h"

#include <wx/image.h>
#include <wx/imagpng.h>

namespace quor::gui::wx {

void registerGuiClasses()
{
    static bool s_registered = false;
    if (s_registered)
        return;
    s_registered = true;

    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
}

} // namespace quor::gui::wx
