#include "app/frame/AppMainFrame.h"

#include "app/App.h"
#include "app/AppConstants.h"
#include "app/StatusBar.h"
#include "dock/MainDockPanelDocking.h"
#include "dock/MainDocumentPanel.h"
#include "gui/wx/App.h"
#include "gui/wx/SettingsProperties.h"

#include <wx/sizer.h>

AppMainFrame* g_appMainFrame = nullptr;

class AppMainFrame::ModalDepthHook {};

AppMainFrame::AppMainFrame()
    : quor::gui::wx::Frame(nullptr, productTitle(), wxSize(1280, 800), wxDEFAULT_FRAME_STYLE,
                           quor::String(L"AppMainFrame"))
{
    setSettingsKey(L"AppMainFrame");
    DockHost::install(this);
    g_appMainFrame = this;

    m_docking = new MainDockPanelDocking(this);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_docking, 1, wxEXPAND);
    SetSizer(sizer);
    m_documents = new MainDocumentPanel(m_docking->hostWindow(), m_docking);
    m_documents->ensureTab();

    m_statusBar = new StatusBar(this);
    SetStatusBar(m_statusBar);
    setStatusText(L"Ready");

    settings().loadFromAppSettings();
    Bind(wxEVT_CLOSE_WINDOW, &AppMainFrame::onClose, this);
}

AppMainFrame::~AppMainFrame()
{
    if (g_appMainFrame == this)
        g_appMainFrame = nullptr;
    if (&DockHost::instance() == this)
        DockHost::install(nullptr);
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

bool AppMainFrame::isModified() const
{
    return m_modified;
}

void AppMainFrame::setModified(bool modified)
{
    m_modified = modified;
}

void AppMainFrame::suppressModified(bool begin)
{
    DockHost::suppressModified(begin);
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
