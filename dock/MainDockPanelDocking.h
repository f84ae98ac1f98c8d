// The docking layout of the main window: docked windows beside each other and beside the window's edges, split by
// sashes and moved by drag and drop. Drops, code (MainDockPanel::add) and a saved workspace change its tree.
#pragma once

#include "dock/DockPanel.h"

#include <memory>

class DockDropTracker;
class DragFrame;

namespace quor::gui::wx {
class Panel;
}

class MainDockPanelDocking : public MainDockPanel {
public:
    explicit MainDockPanelDocking(wxWindow* parent);
    ~MainDockPanelDocking() override;

    // MainDockPanel
    wxWindow* hostWindow() override;
    wxRect layoutRect() override;
    bool dockAt(IDragDockSource& source, DockComponent* target, DockPosition position) override;
    // Auto-hide strips are not built: pinning changes nothing and says so in the log.
    bool setAutoHide(DockComponent* component, bool pin, bool restoreState) override;
    void retractAutoHidePanel(bool animated) override;
    void removeAutoHide(DockComponent* component) override;
    bool isAutoHidden(DockComponent* component) override;
    // A component read as auto-hidden keeps that state (and so its record) but is left out of the layout.
    void registerAutoHide(quor::Archive& archive, DockComponent* component) override;
    bool isAutoHideShown(DockComponent* component) override;
    void startAutoHideTimer(int milliseconds) override;
    // Lays the panel out at its new size with its painting held until the end (see isSizing).
    void onSize(wxSizeEvent& event) override;
    // DockPanel
    void clear() override;
    wxRect layoutToScreenRect(const wxRect& rect) override;
    // DockComponent
    void serialize(quor::Archive& archive) override;
    void layout() override;
    // IDragHandler: a drag of a dock source over the panel shows the sites and the hint; the release drops.
    void onDragStart(const quor::gui::wx::DragInfo& info) override;
    void onDragMove(const quor::gui::wx::DragInfo& info) override;
    bool onDrop(bool cancelled, const quor::gui::wx::DragInfo& info) override;
    void onDragEnd(bool notDropped, const quor::gui::wx::DragInfo& info) override;

    // Places the content and host panels on the layout area.
    void relayout();
    // Brings the view forward in the docked window that holds it; false when no docked window holds it.
    bool showWindow(wxWindow* window);

    quor::gui::wx::Panel* contentPanel() const { return m_contentPanel; }
    quor::gui::wx::Panel* hostPanel() const { return m_hostPanel; }
    // The tracker of the drag in progress, or null.
    DockDropTracker* dropTracker() const { return m_dropTracker.get(); }
    // The frame following the mouse during the drag in progress, or null.
    DragFrame* dragFrame() const;

private:
    // The first component the source drags, held; empty when there is none or it is the target or gone.
    DockComponentRef firstDragged(IDragDockSource& source, DockComponent* target);
    void destroyDragFrame();

    quor::gui::wx::Panel* m_contentPanel;
    quor::gui::wx::Panel* m_hostPanel;
    std::unique_ptr<DockDropTracker> m_dropTracker;
    bool m_autoHideLogged = false;
};
