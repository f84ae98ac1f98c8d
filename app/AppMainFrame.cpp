#include "app/AppMainFrame.h"

#include "gui/wx/App.h"
#include "gui/wx/Panel.h"
#include "gui/wx/SettingsProperties.h"

#include <wx/sizer.h>

AppMainFrame::AppMainFrame()
    : quor::gui::wx::Frame(nullptr, quor::gui::wx::App::applicationTitle(), wxSize(1280, 800), wxDEFAULT_FRAME_STYLE,
                           quor::String(L"AppMainFrame"))
{
    setSettingsKey(L"AppMainFrame");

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
    properties.add(geometrySetting());
    return properties;
}

void AppMainFrame::onClose(wxCloseEvent& event)
{
    settings().saveToAppSettings();
    event.Skip();
}
