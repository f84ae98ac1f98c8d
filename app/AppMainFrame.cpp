#include "app/AppMainFrame.h"

#include "gui/wx/App.h"
#include "gui/wx/GeometrySetting.h"
#include "gui/wx/Panel.h"
#include "units/colour/SmartColour.h"

#include <wx/settings.h>
#include <wx/sizer.h>

AppMainFrame::AppMainFrame()
    : wxFrame(nullptr, wxID_ANY, quor::gui::wx::App::applicationTitle(), wxDefaultPosition, wxSize(1280, 800),
              wxDEFAULT_FRAME_STYLE, "AppMainFrame")
{
    SetBackgroundColour(quor::builtinColour(wxSYS_COLOUR_BTNFACE));
    SetForegroundColour(quor::builtinColour(wxSYS_COLOUR_BTNTEXT));
    quor::gui::wx::App::applyTitleBarTheme(this);

    auto* content = new quor::gui::wx::Panel(this, 0L, quor::String(L"content"));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(content, 1, wxEXPAND);
    SetSizer(sizer);

    settings().loadFromAppSettings();
    Bind(wxEVT_CLOSE_WINDOW, &AppMainFrame::onClose, this);
}

quor::SettingsProperties AppMainFrame::settings()
{
    quor::SettingsProperties properties;
    properties.add(quor::gui::wx::GeometrySetting(L"AppMainFrame/geometry", this));
    return properties;
}

void AppMainFrame::onClose(wxCloseEvent& event)
{
    settings().saveToAppSettings();
    event.Skip();
}
