// The dock component that holds one plain window without caption, tabs or buttons: how the document area takes its
// place in the main docking layout beside the docked views.
#pragma once

#include "core/objects/GuardedPtr.h"
#include "dock/DockComponent.h"

#include <wx/weakref.h>
#include <wx/window.h>

class wxSizer;

namespace quor::gui::wx {
class Panel;
}

class DockDocument : public DockComponent {
public:
    DockDocument() = default;
    explicit DockDocument(wxWindow* window);
    // Destroys the host panel, and with it the hosted window.
    ~DockDocument() override;

    // Moves the window into a new host panel under the window's current parent and shows it.
    void setWindow(wxWindow* window);
    wxWindow* hostedWindow() const { return m_window.get(); }
    quor::gui::wx::Panel* host() const { return m_host.get(); }

    // DockComponent
    void collectChildren(std::vector<DockComponent*>& children) override { children.clear(); }
    // The layout record, then the hosted window as the element "window".
    void serialize(quor::Archive& archive) override;
    void serializeAutoHide(quor::Archive&) override {}
    void updateSizeHints() override;
    void layout() override;
    void onDockPanelChanged(DockPanel* previous, DockPanel* current) override;
    void updateFlags() override {}
    void takeChild(const DockComponentRef&) override {}
    void replaceChild(DockComponent*, const DockComponentRef&) override {}
    // Every side; never Inside or Insert.
    bool canDrop(DockPosition position, IDragDockSource* source, wxRect* hintRect) override;
    bool drop(IDragDockSource& source, DockPosition position) override;
    void moveWindowsTo(DockedWindowList&) override {}
    void show(bool visible) override;
    void focus() override;
    DockComponent* findByInfo(const DockedWindowInfoRef& info) override;
    DockComponent* findByWindow(wxWindow* window) override;
    void setFramed(bool framed) override;

private:
    // Observed: the window may be destroyed by its owner before the component goes.
    wxWeakRef<wxWindow> m_window;
    quor::GuardedPtr<quor::gui::wx::Panel> m_host;
    wxSizer* m_sizer = nullptr;
};
