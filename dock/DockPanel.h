// Windows that host a tree of dock components. DockPanel is the generic panel and is itself a component, so
// panels nest; MainDockPanel is the root panel of a whole layout and receives the drags over it.
#pragma once

#include "core/objects/Signal.h"
#include "dock/DockComponent.h"
#include "gui/wx/IDragHandler.h"

#include <vector>

#include <wx/panel.h>
#include <wx/sizer.h>

class DragFrame;
class wxSizeEvent;

// The sizer through which a dock panel hands its client area to its root component.
class DockWxSizerAdapter : public wxSizer {
public:
    // The root's minimum size after updating its size hints; (0, 0) without a root.
    wxSize CalcMin() override;
    // The root takes the sizer's whole area and lays out.
    void RepositionChildren(const wxSize& minSize) override;
    bool AreAnyItemsShown() const override { return true; }

    void setRoot(const DockComponentRef& root);
    DockComponent* root() const { return m_root.get(); }

private:
    DockComponentRef m_root;
};

class DockPanel : public wxPanel, public DockComponent {
public:
    explicit DockPanel(wxWindow* parent);
    ~DockPanel() override;

    // The window in which the components' windows live.
    virtual wxWindow* contentWindow();
    // Moves every window info of the tree into a temporary list (released with it), empties the root, lays out.
    virtual void clear();
    // Layout coordinates to the panel's window coordinates, and back.
    virtual wxRect fromLayoutRect(const wxRect& rect);
    virtual wxRect toLayoutRect(const wxRect& rect);
    virtual wxRect layoutToScreenRect(const wxRect& rect);
    virtual void notifyLayoutChanged();

    // DockComponent
    void collectChildren(std::vector<DockComponent*>& children) override;
    void serialize(quor::Archive& archive) override;
    void serializeAutoHide(quor::Archive& archive) override;
    void updateSizeHints() override {}
    void layout() override;
    void onDockPanelChanged(DockPanel*, DockPanel*) override {}
    void updateFlags() override;
    void takeChild(const DockComponentRef& root) override;
    void replaceChild(DockComponent* previous, const DockComponentRef& replacement) override;
    bool canDrop(DockPosition position, IDragDockSource* source, wxRect* hintRect) override;
    bool drop(IDragDockSource& source, DockPosition position) override;
    void prune() override;
    void moveWindowsTo(DockedWindowList& list) override;
    DockComponent* hitTest(int x, int y, DockComponent* exclude) override;
    void show(bool visible) override;
    bool isEmpty() const override;
    DockComponent* findByInfo(const DockedWindowInfoRef& info) override;
    DockComponent* findByWindow(wxWindow* window) override;
    DockComponent* findByTarget(DockedWindowTarget* target) override;

    DockComponent* root() const { return m_root.get(); }
    DockWxSizerAdapter* sizerAdapter() const { return m_sizer; }
    MainDockPanel* mainDockPanel() const { return m_mainDockPanel; }
    void setMainDockPanel(MainDockPanel* main) { m_mainDockPanel = main; }

    // Suspends or resumes layout; resuming runs a layout asked for meanwhile.
    void setLayoutEnabled(bool enabled);
    bool isLayoutEnabled() const { return m_layoutEnabled; }
    bool isLayoutPending() const { return m_layoutPending; }

    // The panel's permissions, and-ed with those of its main panel when that is another panel.
    bool allowDrag() const;
    bool allowResize() const;
    bool allowClose() const;
    bool allowAutoHide() const;
    void setAllowDrag(bool allow) { m_allowDrag = allow; }
    void setAllowResize(bool allow) { m_allowResize = allow; }
    void setAllowClose(bool allow) { m_allowClose = allow; }
    void setAllowAutoHide(bool allow) { m_allowAutoHide = allow; }

    // The drag frame showing the component's caption, on the content window.
    DragFrame* createDragFrame(DockComponent* component, const quor::gui::wx::Icon& icon);

    // Asks every dock panel, oldest first, for the component that shows the window.
    static DockComponent* findDockComponent(wxWindow* window);
    // Every live dock panel in creation order.
    static const std::vector<DockPanel*>& panels();

protected:
    void copyRootLayout();

    void onPanelSize(wxSizeEvent& event);

private:
    DockWxSizerAdapter* m_sizer;
    DockComponentRef m_root;
    bool m_layoutPending = true;
    bool m_layoutEnabled = true;
    MainDockPanel* m_mainDockPanel = nullptr;
    bool m_allowDrag = true;
    bool m_allowResize = true;
    bool m_allowClose = true;
    bool m_allowAutoHide = true;
};

// The root panel of a whole layout: the docking layout of the main window or the placed layout of a work page.
class MainDockPanel : public DockPanel, public quor::gui::wx::IDragHandler {
public:
    // Mode 1 is the placed layout; the docking layout passes another value.
    MainDockPanel(wxWindow* parent, int mode);
    ~MainDockPanel() override;

    virtual wxWindow* hostWindow() = 0;
    virtual wxRect screenLayoutRect();
    virtual wxRect layoutRect();
    // Docks the component from code, exactly as a drop without the mouse; a null target is this panel.
    virtual bool add(const DockComponentRef& component, DockPosition position, DockComponent* target = nullptr);
    virtual bool dockAt(IDragDockSource& source, DockComponent* target, DockPosition position) = 0;
    virtual void clampPoint(int& x, int& y);
    virtual bool setAutoHide(DockComponent* component, bool pin, bool restoreState);
    virtual void retractAutoHidePanel(bool animated);
    virtual void removeAutoHide(DockComponent* component);
    virtual bool isAutoHidden(DockComponent* component);
    virtual void registerAutoHide(quor::Archive& archive, DockComponent* component);
    virtual void onSelectionChanged();
    virtual bool isAutoHideShown(DockComponent* component);
    virtual void startAutoHideTimer(int milliseconds);
    virtual wxRect snapRect(const wxRect& rect, int edges, DockComponent* exclude);
    virtual wxRect clampRect(const wxRect& rect, int edges);
    virtual void updateFractions();
    // Lays the panel out at its new size with its window updates frozen.
    virtual void onSize(wxSizeEvent& event);

    // DockPanel
    wxWindow* contentWindow() override;
    void notifyLayoutChanged() override;
    // DockComponent
    bool drop(IDragDockSource& source, DockPosition position) override;
    void prune() override;
    void serialize(quor::Archive& archive) override;
    // IDragHandler: a drag over the main panel starts after the usual threshold.
    bool startsImmediately(const quor::gui::wx::DragInfo& info) override;

    int mode() const { return m_mode; }
    DockComponent* activeComponent() const { return m_activeComponent.get(); }
    void setActiveComponent(DockComponent* component) { m_activeComponent = component; }
    const std::vector<DockPanel*>& subPanels() const { return m_subPanels; }
    void addSubPanel(DockPanel* panel);

    // The first sub panel under the screen point, else this panel, else null.
    DockPanel* panelAt(const wxPoint& screenPoint);
    // The same with the window under the point given (a drag looks it up leaving out its own frames): a panel
    // counts when the point lies in it and the window is the panel or inside it.
    DockPanel* panelAt(const wxPoint& screenPoint, wxWindow* under);
    // Clamps the first and the last pixel of the layout with clampPoint.
    void clampLayout(DockLayout& layout);

    // Whether a size change of the panel is being laid out: its windows do not paint meanwhile, and a change of the
    // layout is announced once when it ends.
    bool isSizing() const { return m_sizingDepth > 0; }

    quor::Signal<> layoutChanged;

protected:
    // Marks the layout of a size change of the panel for its length.
    class SizingScope {
    public:
        explicit SizingScope(MainDockPanel& panel) : m_panel(panel) { ++m_panel.m_sizingDepth; }
        ~SizingScope()
        {
            if (!m_finished)
                --m_panel.m_sizingDepth;
        }
        SizingScope(const SizingScope&) = delete;
        SizingScope& operator=(const SizingScope&) = delete;
        // Ends the scope; ending the outermost one repaints the whole panel and announces a layout change made
        // meanwhile.
        void finish();

    private:
        MainDockPanel& m_panel;
        bool m_finished = false;
    };

    // Lays the panel out at its new size and takes the layout area as the panel's own rectangle.
    void applySize();

private:
    std::vector<DockPanel*> m_subPanels;
    int m_sizingDepth = 0;
    bool m_changedWhileSizing = false;
    int m_mode;
    quor::GuardedPtr<DockComponent> m_activeComponent;
};
