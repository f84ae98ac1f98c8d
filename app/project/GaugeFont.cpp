#include "app/project/GaugeFont.h"

#include <wx/font.h>

wxFont GaugeFontSelection::font(const wxFont& base) const
{
    wxFont result(base);
    if (!result.IsOk())
        return result;
    if (!faceName.empty())
        result.SetFaceName(faceName);
    if (pointSize > 0)
        result.SetPointSize(pointSize);
    if (weight >= wxFONTWEIGHT_THIN && weight <= wxFONTWEIGHT_MAX)
        result.SetNumericWeight(weight);
    if (italic == 0 || italic == 1)
        result.SetStyle(italic ? wxFONTSTYLE_ITALIC : wxFONTSTYLE_NORMAL);
    return result;
}
