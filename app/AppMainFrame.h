// The main window of the program until its full form exists: a themed frame titled with the product title, whose
// content is the docking area, with a status bar; it is the docking framework's host while it lives. Its geometry
// is kept under "AppMainFrame/geometry".
#pragma once

#include "dock/DockHost.h"
#include "gui/wx/Frame.h"

class MainDockPanelDocking;
class MainDocumentPanel;
class wxCloseEvent;

namespace quor {
class SettingsProperties;
}

class AppMainFrame : public quor::gui::wx::Frame, public DockHost {
public:
    AppMainFrame();
    ~AppMainFrame() override;

    // The product name and its three-part version: the title while no project is open.
    static const quor::String& productTitle();
    // Field 0 of the status bar.
    void setStatusText(const quor::String& text);

    MainDockPanelDocking* dockingLayout() const { return m_docking; }
    MainDocumentPanel* documentPanel() const { return m_documents; }

private:
    quor::SettingsProperties settings();
    void onClose(wxCloseEvent& event);

    MainDockPanelDocking* m_docking = nullptr;
    MainDocumentPanel* m_documents = nullptr;
};
