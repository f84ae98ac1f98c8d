#include "gui/wx/DpiScale.h"

#include "gui/wx/TopWindow.h"

#include <cmath>
#include <mutex>

#include <wx/app.h>
#include <wx/dc.h>
#include <wx/dcclient.h>
#include <wx/dcscreen.h>
#include <wx/settings.h>
#include <wx/window.h>

namespace quor::gui::wx {

namespace {

constexpr unsigned kBaseDpi = 96;

// The toolkit's answer: on GTK a window's DPI grows with the desktop's whole-window scale, which the toolkit's
// logical pixels already apply, so the logical DPI is the DPI divided by the content scale factor.
class ToolkitDisplayScale final : public IDisplayScale {
public:
    unsigned windowDpi(wxWindow* window) const override
    {
        if (!window)
            return logical(wxScreenDC().GetPPI().y, screenScale());
        wxWindowDC dc(window);
        return logical(dc.GetPPI().y, window->GetContentScaleFactor());
    }
    double contentScale(wxWindow* window) const override
    {
        return window ? window->GetContentScaleFactor() : screenScale();
    }
    unsigned dcDpi(const wxDC& dc) const override { return logical(dc.GetPPI().y, dc.GetContentScaleFactor()); }

private:
    static double screenScale()
    {
        const wxWindow* top = topWindow();
        return top ? top->GetContentScaleFactor() : 1.0;
    }
    static unsigned logical(int ppi, double scale)
    {
        if (ppi <= 0)
            return kBaseDpi;
        if (scale <= 1.0)
            return unsigned(ppi);
        return unsigned(std::lround(ppi / scale));
    }
};

ToolkitDisplayScale s_toolkitScale;
IDisplayScale* s_scale = &s_toolkitScale;

} // namespace

wxWindow* topWindow()
{
    return wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
}

IDisplayScale* setDisplayScale(IDisplayScale* scale)
{
    IDisplayScale* previous = s_scale;
    s_scale = scale ? scale : &s_toolkitScale;
    return previous == &s_toolkitScale ? nullptr : previous;
}

unsigned WindowDpi(wxWindow* window)
{
    return s_scale->windowDpi(window);
}

unsigned ScreenDpi()
{
    return s_scale->windowDpi(nullptr);
}

unsigned DpiScalePercent(wxWindow* window)
{
    return WindowDpi(window) * 100u / kBaseDpi;
}

unsigned ScaleForDpi(wxWindow* window, unsigned length)
{
    return length * DpiScalePercent(window) / 100u;
}

int ScaleForDpi(wxWindow* window, int length)
{
    return length < 0 ? length : int(ScaleForDpi(window, unsigned(length)));
}

double ScaleForDpi(wxWindow* window, double length)
{
    return double(DpiScalePercent(window)) * length / 100.0;
}

double UnscaleForDpi(wxWindow* window, double length)
{
    return UnscaleByPercent(length, DpiScalePercent(window));
}

double UnscaleByPercent(double length, unsigned percent)
{
    return length * 100.0 / double(percent == 0 ? 100u : percent);
}

namespace {

wxSize scaleSize(const wxSize& size, unsigned percent)
{
    auto scale = [percent](int component) {
        return component < 0 ? component : int(percent * unsigned(component) / 100u);
    };
    return wxSize(scale(size.x), scale(size.y));
}

} // namespace

wxSize ScaleSizeForDpi(wxWindow* window, const wxSize& size)
{
    return scaleSize(size, DpiScalePercent(window));
}

unsigned DcScalePercent(const wxDC& dc)
{
    return s_scale->dcDpi(dc) * 100u / kBaseDpi;
}

wxSize ScaleSizeForDc(const wxDC& dc, const wxSize& size)
{
    return scaleSize(size, DcScalePercent(dc));
}

double IconContentScale(wxWindow* window)
{
    const double scale = s_scale->contentScale(window ? window : topWindow());
    return scale > 0.0 ? scale : 1.0;
}

unsigned IconScalePercent(wxWindow* window)
{
    if (!window)
        window = topWindow();
    return unsigned(std::lround(DpiScalePercent(window) * IconContentScale(window)));
}

unsigned DefaultBorder()
{
    static std::once_flag s_once;
    static unsigned s_border = 0;
    std::call_once(s_once, [] { s_border = ScaleForDpi(topWindow(), 5u); });
    return s_border;
}

int TextHeight(wxDC& dc)
{
    wxCoord width = 0;
    wxCoord height = 0;
    dc.GetTextExtent(wxString("Tp"), &width, &height);
    return height;
}

int DefaultTextHeight()
{
    static int s_height = -1;
    if (s_height < 0) {
        wxScreenDC dc;
        dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
        s_height = TextHeight(dc);
    }
    return s_height;
}

} // namespace quor::gui::wx
