#include "gui/wx/Button.h"

#include "gui/wx/App.h"

#include <wx/settings.h>

namespace quor::gui::wx {

namespace {

Icon& affirmativeStockIcon()
{
    static Icon s_icon;
    return s_icon;
}

Icon& cancelStockIcon()
{
    static Icon s_icon;
    return s_icon;
}

} // namespace

wxIMPLEMENT_DYNAMIC_CLASS(Button, ButtonBase);

Button::Button()
{
    Bind(wxEVT_BUTTON, &Button::onClicked, this);
}

Button::Button(wxWindow* parent, const String& label, long style, wxWindowID id)
    : ButtonBase(parent, id, label, wxDefaultPosition, wxDefaultSize, style, wxDefaultValidator, L"button")
{
    Bind(wxEVT_BUTTON, &Button::onClicked, this);
    applyTheme();
}

Button::Button(wxWindow* parent, const Icon& icon, const String& label, long style, wxWindowID id)
    : ButtonBase(parent, id, label, wxDefaultPosition, wxDefaultSize, label.empty() ? style | wxBU_NOTEXT : style,
                 wxDefaultValidator, L"button")
{
    Bind(wxEVT_BUTTON, &Button::onClicked, this);
    setIcon(icon);
    // An icon without a source gives an invalid bitmap here, which leaves the button without bitmaps.
    DoSetBitmap(icon.disabled().bitmap(this), Disabled);
    applyTheme();
    // The best size was taken before the bitmap existed.
    SetInitialSize();
}

Button::~Button() = default;

void Button::applyTheme()
{
    if (GetBitmap(Normal).IsOk() && !GetLabel().empty())
        DoSetBitmapMargins(-3, -3);
    if (App::isDarkTheme()) {
        SetForegroundColour(builtinColour(wxSYS_COLOUR_BTNTEXT));
        SetBackgroundColour(builtinColour(wxSYS_COLOUR_BTNFACE));
    }
}

void Button::onClicked(wxCommandEvent& event)
{
    if (clicked.impl()->nodeCount() == 0) {
        event.Skip();
        return;
    }
    clicked.emit();
}

void Button::setStockIcons(const Icon& affirmative, const Icon& cancel)
{
    affirmativeStockIcon() = affirmative;
    cancelStockIcon() = cancel;
    // The icons' bitmaps must go while the toolkit still runs, not with the process's statics.
    static bool s_releaseAtExit = false;
    if (!s_releaseAtExit && (affirmative.source() || cancel.source())) {
        if (App* app = App::instance()) {
            s_releaseAtExit = true;
            app->exiting.connect([] {
                affirmativeStockIcon() = Icon();
                cancelStockIcon() = Icon();
            });
        }
    }
}

const Icon& Button::affirmativeIcon()
{
    return affirmativeStockIcon();
}

const Icon& Button::cancelIcon()
{
    return cancelStockIcon();
}

Button* CreateOkButton(wxWindow* parent, const String& label)
{
    const Icon& icon = Button::affirmativeIcon();
    if (icon.source())
        return new Button(parent, icon, label, 0, wxID_OK);
    return new Button(parent, label, 0, wxID_OK);
}

Button* CreateOkButton(wxWindow* parent)
{
    return CreateOkButton(parent, translate(L"&Ok"));
}

Button* CreateCancelButton(wxWindow* parent, const String& label)
{
    const Icon& icon = Button::cancelIcon();
    if (icon.source())
        return new Button(parent, icon, label, 0, wxID_CANCEL);
    return new Button(parent, label, 0, wxID_CANCEL);
}

Button* CreateCancelButton(wxWindow* parent)
{
    return CreateCancelButton(parent, translate(L"&Cancel"));
}

} // namespace quor::gui::wx
