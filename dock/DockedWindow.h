// The leaf of a docking layout that shows views: it holds one window info per view, shows the active one in its
// own panel, takes part in drags, drops and resizing, and keeps its views in the workspace record.
#pragma once

#include "core/objects/GuardedPtr.h"
#include "dock/DockButton.h"
#include "dock/DockComponent.h"
#include "dock/DockedWindowInfo.h"
#include "dock/DockedWindowPanel.h"
#include "dock/DragInterfaces.h"
#include "gui/wx/Panel.h"

#include <functional>

class AppPanel;
class DockCaption;
class DockTabStrip;
class wxBoxSizer;
class wxEvent;

class DockedWindow : public DockComponent, public IDragDockSource, public IDraggable, public IDragResizable {
public:
    // Empty, as the component registry creates it for a layout read.
    DockedWindow();
    // Around one window info (a tab dragged out of a tab strip).
    explicit DockedWindow(const DockedWindowInfoRef& info);
    // Around a view, with an info carrying the view's best size.
    DockedWindow(AppPanel* view, const quor::String& title, const quor::gui::wx::Icon& icon, unsigned attributes);
    ~DockedWindow() override;

    // DockComponent
    void collectChildren(std::vector<DockComponent*>& children) override;
    void serialize(quor::Archive& archive) override;
    void serializeAutoHide(quor::Archive& archive) override;
    void updateSizeHints() override;
    void layout() override;
    DockedWindow* asDockedWindow() override { return this; }
    void onDockPanelChanged(DockPanel* previous, DockPanel* current) override;
    void updateFlags() override;
    void takeChild(const DockComponentRef&) override {}
    void replaceChild(DockComponent*, const DockComponentRef&) override {}
    bool canDrop(DockPosition position, IDragDockSource* source, wxRect* hintRect) override;
    bool drop(IDragDockSource& source, DockPosition position) override;
    void onStateChanged(int state, int previous) override;
    void prune() override;
    void moveWindowsTo(DockedWindowList& list) override;
    quor::String title() const override;
    quor::gui::wx::Icon icon() const override;
    void show(bool visible) override;
    void focus() override;
    bool activateWindow(wxWindow* window) override;
    bool activateInfo(const DockedWindowInfoRef& info) override;
    void setWindowTitle(const DockedWindowInfoRef& info, const quor::String& title) override;
    DockedWindowInfoRef findInfoByWindow(wxWindow* window) override;
    DockComponent* findByInfo(const DockedWindowInfoRef& info) override;
    DockComponent* findByWindow(wxWindow* window) override;
    DockComponent* findByTarget(DockedWindowTarget* target) override;
    void setShowTitleBar(bool show) override;
    void setShowBorder(bool show) override;
    bool showTitleBar() const override { return m_showTitleBar; }
    bool showBorder() const override { return m_showBorder; }
    void raise() override;
    wxWindow* window() const override;
    DockedWindowInfoRef findInfoByTitle(const quor::String& title) override;

    // IDragDockSource
    void dragFinished(bool notDropped) override;
    wxDataObject* dataObject() override;
    void draggedComponents(std::vector<DockComponent*>& components) override;
    DragFrame* beginDrag() override;
    void dragGeometry(DockLayout& layout) override;
    // IDraggable
    void startDrag(int button, const wxPoint& screenPoint) override;
    // IDragResizable
    void resizeTo(int edges, const wxRect& screenRect) override;
    wxRect resizeRect() override;
    void endResize() override;
    bool beginMove(int button, const wxPoint& screenPoint) override;

    // Appends and activates the info, recomputes the size hints and builds the panel.
    void addWindow(const DockedWindowInfoRef& info);
    // Hides (non-destructive close) or removes the info; a docked window left without infos leaves the tree and
    // is released after the current event.
    void closeWindow(const DockedWindowInfoRef& info);
    void closeActive();
    // Delivers the event to the view when exactly one view is docked here.
    void forwardToSingleView(wxEvent& event);

    DockedWindowList& windows() { return m_windows; }
    DockedWindowPanel* panel() const { return m_panel; }
    DockCaption* caption() const { return m_caption.get(); }
    DockTabStrip* tabStrip() const { return m_tabStrip; }
    const DockButtonRef& closeButton() const { return m_closeButton; }
    const DockButtonRef& pinButton() const { return m_pinButton; }
    // The caption shows the active view's buttons again (views call it after adding theirs).
    void refreshCaptionButtons();
    // Pins the window into or out of auto-hide; whether the main panel took it.
    bool onPinToggled(bool checked);
    void updatePinButton();
    void updateCloseButton();
    void updateResizeHandles();
    bool isActive() const { return m_active; }
    // The window the panel is created under: the dock panel's content window, else the active view's parent.
    wxWindow* hostWindow() const;

private:
    void createPanel();
    void buildPanel();
    void buildFrame();
    void attachWindows(const DockedWindowList& list);
    void notifyView(const DockedWindowInfoRef& info);
    void onActiveChanged(DockedWindowInfo* previous, DockedWindowInfo* current);
    // Gives the active view the keyboard focus once the current event has been handled (at most one call waits).
    void focusActiveLater();
    void onFocusChanged(wxWindow* focused);
    void updateTabStrip();
    void reparentPanel(wxWindow* parent);
    bool isPlacedLayout() const;
    wxSize addChrome(wxSize size) const;
    void destroyPanel();

    DockedWindowPanel* m_panel = nullptr;
    quor::GuardedPtr<DockCaption> m_caption;
    DockTabStrip* m_tabStrip = nullptr;
    DockButtonRef m_closeButton;
    DockButtonRef m_pinButton;
    wxBoxSizer* m_outerSizer = nullptr;
    wxBoxSizer* m_innerSizer = nullptr;
    DockedWindowList m_windows;
    bool m_active = false;
    bool m_focusPending = false;
    bool m_showTitleBar = true;
    bool m_showBorder = true;
};
