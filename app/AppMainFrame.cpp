#include "app/AppMainFrame.h"

#include "app/App.h"
#include "app/AppConstants.h"
#include "app/StatusBar.h"
#include "dock/MainDockPanelDocking.h"
#include "dock/MainDocumentPanel.h"
#include "gui/wx/App.h"
#include "gui/wx/SettingsProperties.h"

#include <wx/sizer.h>

AppMainFrame::AppMainFrame()
    : quor::gui::wx::Frame(nullptr, productTitle(), wxSize(1280, 800), wxDEFAULT_FRAME_STYLE,
                           quor::String(L"AppMainFrame"))
{
    setSettingsKey(L"AppMainFrame");
    DockHost::install(this);

    // The docking layout fills the client area; the document area docks itself on its right and starts with one
    // tab.
    m_docking = new MainDockPanelDocking(this);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_docking, 1, wxEXPAND);
    SetSizer(sizer);
    m_documents = new MainDocumentPanel(m_docking->hostWindow(), m_docking);
    m_documents->ensureTab();

    SetStatusBar(new StatusBar(this));
    setStatusText(L"Ready");

    settings().loadFromAppSettings();
    Bind(wxEVT_CLOSE_WINDOW, &AppMainFrame::onClose, this);
}

AppMainFrame::~AppMainFrame()
{
    if (&DockHost::instance() == this)
        DockHost::install(nullptr);
    // The run's temporary files go with the main window, unless another instance still uses the folder.
    if (App* app = App::instance())
        app->deleteTempFiles();
}

const quor::String& AppMainFrame::productTitle()
{
    return zel::productTitle;
}

void AppMainFrame::setStatusText(const quor::String& text)
{
    if (wxStatusBar* bar = GetStatusBar())
        bar->SetStatusText(text, 0);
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
