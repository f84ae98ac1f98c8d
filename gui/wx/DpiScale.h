// The display-scale helpers of the widget library: lengths written at 96 DPI scaled to the DPI of a window or
// device context, the percent at which icons are drawn for a window, the default sizer border and text height.
#pragma once

class wxDC;
class wxSize;
class wxWindow;

namespace quor::gui::wx {

// Where the helpers learn the scale of a display. The default asks the toolkit; tests install their own to cover
// any scale on the one display they have.
class IDisplayScale {
public:
    virtual ~IDisplayScale() = default;
    // Pixels per inch of the window in the toolkit's logical pixels: the window's DPI divided by its content scale
    // factor (96 at 100 %). A null window means the screen.
    virtual unsigned windowDpi(wxWindow* window) const = 0;
    // Device pixels per logical pixel of the window (1 unless the desktop scales whole windows); null: the screen.
    virtual double contentScale(wxWindow* window) const = 0;
    // Pixels per inch of the device context in its logical pixels.
    virtual unsigned dcDpi(const wxDC& dc) const = 0;
};

// Installs the scale source the helpers use and returns the previous one; null restores the toolkit's. The caller
// keeps ownership and restores the previous source before destroying its own.
IDisplayScale* setDisplayScale(IDisplayScale* scale);

// The logical DPI of the window; of the screen when the window is null.
unsigned WindowDpi(wxWindow* window);
// The logical DPI of the screen.
unsigned ScreenDpi();
// WindowDpi × 100 ÷ 96: 100 at 96 DPI, 125 at 120, 150 at 144, 200 at 192.
unsigned DpiScalePercent(wxWindow* window);
// length × DpiScalePercent ÷ 100, truncated.
unsigned ScaleForDpi(wxWindow* window, unsigned length);
// The same for signed lengths; a negative length (the toolkit's default size) passes unscaled.
int ScaleForDpi(wxWindow* window, int length);
double ScaleForDpi(wxWindow* window, double length);
// The inverse of ScaleForDpi for doubles.
double UnscaleForDpi(wxWindow* window, double length);
// length × 100 ÷ percent; a percent of 0 counts as 100.
double UnscaleByPercent(double length, unsigned percent);
// Each component scaled like ScaleForDpi; negative components (wxDefaultCoord) pass unchanged.
wxSize ScaleSizeForDpi(wxWindow* window, const wxSize& size);
// The DPI percent of a device context.
unsigned DcScalePercent(const wxDC& dc);
wxSize ScaleSizeForDc(const wxDC& dc, const wxSize& size);
// The percent at which icons are drawn for the window: its DPI percent times its content scale factor, so that
// the bitmap has one pixel per device pixel. A null window means the application's top window, else the screen.
unsigned IconScalePercent(wxWindow* window);
// The content scale factor of the window (the application's top window when null).
double IconContentScale(wxWindow* window);
// The border of nearly every sizer item: 5 pixels at 96 DPI on the application's top window, computed once.
unsigned DefaultBorder();
// The height of "Tp" in the device context's current font.
int TextHeight(wxDC& dc);
// TextHeight of the default GUI font on the screen, measured once.
int DefaultTextHeight();

} // namespace quor::gui::wx
