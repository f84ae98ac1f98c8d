// The placed layout: the main dock panel of a work page, whose docked windows lie at free rectangles on a scrollable
// canvas, may overlap, snap to each other and to the canvas edges, and follow the page's size in stretch mode.
#pragma once

#include "core/objects/Signal.h"
#include "core/text/String.h"
#include "dock/DockPanel.h"
#include "dock/DragInterfaces.h"
#include "dock/PlacedLayoutGeometry.h"

#include <memory>
#include <vector>

#include <wx/scrolwin.h>
#include <wx/weakref.h>

class DockDropTracker;
class MainDockPanelPlaced;
class wxChildFocusEvent;
class wxMouseEvent;
class wxScrollWinEvent;
class wxUpdateUIEvent;

namespace quor::gui::wx {
class MenuPopup;
}

// The scrolled canvas of a placed layout, on which its docked windows lie.
class MainDockPanelPlacedInternal : public wxScrolledWindow {
public:
    // Pixels per scroll unit in both directions.
    static constexpr int kScrollRate = 10;

    explicit MainDockPanelPlacedInternal(MainDockPanelPlaced* owner);

    // A request to scroll to (0, 0) is ignored (the toolkit asks for it when the virtual size changes); any other
    // request scrolls and, when the view moved, has the owner follow with its selection frame.
    void Scroll(int x, int y) override;
    void Scroll(const wxPoint& point) override { Scroll(point.x, point.y); }

    MainDockPanelPlaced* owner() const { return m_owner; }

private:
    // Consumed: a focused window on the canvas must not make the canvas scroll to it.
    void onChildFocus(wxChildFocusEvent& event);

    MainDockPanelPlaced* m_owner;
};

class MainDockPanelPlaced : public MainDockPanel, public IDragResizable {
public:
    // Offset between windows inserted one after another without a drop.
    static constexpr int kCascadeStep = 20;
    // Extent of a dropped window that has neither a best nor a minimum size.
    static constexpr int kDefaultExtent = 200;
    // Smallest minimum size of a selection.
    static constexpr int kSelectionMinExtent = 32;

    explicit MainDockPanelPlaced(wxWindow* parent);
    ~MainDockPanelPlaced() override;

    // Places one of several windows dropped together; nothing here, a work page moves it to a free area.
    virtual void placeNewWindow(DockComponent* component, const wxPoint& insertionPoint);
    // The clipboard commands; nothing here, a work page copies and pastes through the helpers below.
    virtual void copySelection();
    virtual void paste();
    // "&Copy", "&Clear Selection", a separator and "&Close Selected Windows".
    virtual void appendContextMenuItems(quor::gui::wx::MenuPopup& menu);
    virtual void showContextMenu();

    // wxWindow: hides the windows before the panel, shows them after it.
    bool Show(bool show = true) override;

    // DockPanel: layout coordinates are the canvas's logical coordinates, unaffected by scrolling.
    wxRect fromLayoutRect(const wxRect& rect) override;
    wxRect toLayoutRect(const wxRect& rect) override;
    wxRect layoutToScreenRect(const wxRect& rect) override;

    // MainDockPanel
    wxWindow* hostWindow() override;
    wxRect screenLayoutRect() override;
    // The canvas's position and client size.
    wxRect layoutRect() override;
    // Inserts at the cascade point, which then advances by 20 in both directions and returns to (0, 0) once
    // it passes the panel's height less 200.
    bool add(const DockComponentRef& component, DockPosition position, DockComponent* target = nullptr) override;
    // Places the source's components that are not on the page yet at the insertion point: their best size (else
    // their minimum, else 200 × 200), clamped into the canvas.
    bool dockAt(IDragDockSource& source, DockComponent* target, DockPosition position) override;
    // Into [0, virtual width − 1] × [0, virtual height − 1].
    void clampPoint(int& x, int& y) override;
    void onSelectionChanged() override;
    // Snaps the named edges (top, left, right, bottom in that order) to the canvas or to the first other window.
    wxRect snapRect(const wxRect& rect, int edges, DockComponent* exclude) override;
    // Limits only the named edges to the virtual area; the opposite edges stay.
    wxRect clampRect(const wxRect& rect, int edges) override;
    // Recomputes every window's fractions from its rectangle and the layout area.
    void updateFractions() override;
    void onSize(wxSizeEvent& event) override;

    // DockComponent
    void collectChildren(std::vector<DockComponent*>& children) override;
    // Attribute "is_stretch_mode", the main panel's record and element "components" with one child per window.
    void serialize(quor::Archive& archive) override;
    // After a read: degenerate fractions are rebuilt from the windows' bounding rectangle; in stretch mode the
    // windows follow their fractions and the virtual size is updated once the current event is handled.
    void serializeAutoHide(quor::Archive& archive) override;
    void layout() override;
    void updateFlags() override;
    void takeChild(const DockComponentRef& child) override;
    void replaceChild(DockComponent* previous, const DockComponentRef& replacement) override;
    void prune() override;
    void moveWindowsTo(DockedWindowList& list) override;
    // The topmost window at the layout point, by the canvas's stacking order.
    DockComponent* hitTest(int x, int y, DockComponent* exclude) override;
    void show(bool visible) override;
    bool isEmpty() const override;
    DockComponent* findByInfo(const DockedWindowInfoRef& info) override;
    DockComponent* findByWindow(wxWindow* window) override;
    DockComponent* findByTarget(DockedWindowTarget* target) override;

    // IDragHandler: a window of this page dragged by its caption moves with the mouse and snaps; anything else
    // dragged shows its drag frame. In both cases a drop tracker shows the sites of the window under the mouse
    // (Inside: as a tab; Insert: into its view, when the view takes it); a release on a site drops there, anywhere
    // else on the page the dragged windows that are not on it yet go to the drag frame's position.
    bool startsImmediately(const quor::gui::wx::DragInfo& info) override;
    void onDragStart(const quor::gui::wx::DragInfo& info) override;
    void onDragMove(const quor::gui::wx::DragInfo& info) override;
    bool onDrop(bool cancelled, const quor::gui::wx::DragInfo& info) override;
    void onDragEnd(bool notDropped, const quor::gui::wx::DragInfo& info) override;

    // IDragResizable: the selection as a whole (screen coordinates).
    void resizeTo(int edges, const wxRect& screenRect) override;
    wxRect resizeRect() override;
    void endResize() override;

    MainDockPanelPlacedInternal* canvas() const { return m_canvas; }
    // The drop targeting of the drag in progress; null between drags.
    DockDropTracker* dropTracker() const { return m_dropTracker.get(); }
    // The placed windows in order of addition (the order of the record); entries may be empty while pruning.
    const std::vector<DockComponentRef>& windows() const { return m_windows; }

    bool isStretchMode() const { return m_stretchMode; }
    // Switching stretch mode on takes the current rectangles as the windows' fractions.
    void setStretchMode(bool stretch);
    // The union of the windows' layout rectangles (empty rectangles ignored); empty without windows.
    wxRect contentBoundingRect() const;
    // From the smallest left and top to the largest right and bottom edge, in canvas window coordinates;
    // (0, 0, 0, 0) without windows.
    wxRect contentRectOnCanvas();
    // The screen point, in canvas client coordinates, becomes where the next dropped window goes.
    void setInsertionPoint(const wxPoint& screenPoint);
    wxPoint insertionPoint() const { return m_insertionPoint; }
    wxPoint cascadePoint() const { return m_cascadePoint; }

    // Snaps one edge to the canvas rectangle, else to the first other window in list order it snaps to.
    bool snapToNeighbours(int edge, wxRect& rect, DockComponent* exclude);
    // Sets every window from its fractions of the client size; an axis on which any window would leave its
    // minimum or maximum size is left as it is, and degenerate fractions stop the whole relayout.
    void relayoutByFractions();
    // Windows that follow the canvas's size are not a change of the layout: no layout-changed announcement then.
    void notifyLayoutChanged() override;
    // The canvas's virtual size becomes the extent of the windows (at least 1 × 1), the view start kept inside it.
    // Deferred while a selection moves.
    void updateVirtualSize();
    void showWindows(bool show);

    // Moves the window to the top-left of the first free area of the page, or to (20, 20) when none holds it; its
    // size stays. Answers the size of the free list the search ran over. The free list is kept for the next
    // placement, which then subtracts only the windows added since.
    std::size_t placeInFreeArea(DockComponent* window);

    // The selection: the windows whose selected flag is set.
    std::vector<DockComponent*> selectedWindows() const;
    void clearSelection();
    void selectWindows(const std::vector<DockComponent*>& components);
    void closeSelectedWindows();
    // The selection frame and grab handles are not built: these keep the selection's bounds only.
    void updateSelectionFrame();
    void showSelectionFrame(bool show);
    // Nesting of selection moves: virtual-size updates wait until the outermost move ends.
    void beginSelectionMove();
    void endSelectionMove();

    // The clipboard text of the selected windows: XML whose root element "components" holds one "component" record
    // per selected window, in list order.
    quor::String selectionRecord();
    // Reads the "component" records of the text's "components" element onto the page, keeping their recorded
    // rectangles, and selects them. Records read before a failure stay; a quor::Exception is raised for text that
    // does not read.
    std::vector<DockComponent*> pasteRecord(const quor::String& text);
    // selectionRecord onto the clipboard as Unicode text; false when the clipboard cannot be opened.
    bool copySelectionToClipboard();
    // pasteRecord of the clipboard's Unicode text; a failure is shown as "Failed to paste:\n" and its message.
    void pasteFromClipboard();
    // Whether the clipboard offers Unicode text whose first element is "components".
    static bool clipboardHoldsComponents();
    // Whether the first element of the text, after white space, declarations, processing instructions, comments
    // and a document type, is named exactly "components".
    static bool startsWithComponentsElement(const quor::String& text);

    // Emitted through the GUI thread's queue after a read; connected to updateVirtualSize.
    quor::Signal<> deferredUpdate;

protected:
    void onCanvasLeftDown(wxMouseEvent& event);
    void onCanvasSize(wxSizeEvent& event);
    void onCanvasScroll(wxScrollWinEvent& event);
    void onUpdateUi(wxUpdateUIEvent& event);

private:
    // The components a drag moves on this page: a docked window of this page dragged by itself; empty for anything
    // else (a dragged tab, a window of another layout).
    std::vector<DockComponent*> movedComponents(const quor::gui::wx::DragInfo& info);
    // Moves the dragged window of this page with the mouse, snapped; its size stays.
    void moveDragged(DockComponent* component, const quor::gui::wx::DragInfo& info);
    void sizeCanvas();
    // Rebuilds the fractions of every window from the bounding rectangle of all of them.
    void fractionsFromBoundingRect();

    MainDockPanelPlacedInternal* m_canvas = nullptr;
    std::vector<DockComponentRef> m_windows;
    wxPoint m_dragStart;
    wxPoint m_insertionPoint;
    bool m_pruning = false;
    int m_moveDepth = 0;
    bool m_virtualSizePending = false;
    // The client size at the last virtual-size update when the content fitted inside it; (-1, -1) otherwise.
    wxSize m_fittedClient{-1, -1};
    struct SelectedWindow {
        DockComponent* component;
        wxRect rect;
    };
    std::vector<SelectedWindow> m_selection;
    wxRect m_selectionBounds;
    wxSize m_selectionMinSize{kSelectionMinExtent, kSelectionMinExtent};
    std::vector<wxRect> m_scratchRects;
    bool m_stretchMode = true;
    bool m_followingCanvasSize = false;
    wxPoint m_cascadePoint;
    wxPoint m_lastCanvasScreenPos{-1, -1};
    wxWeakRef<wxWindow> m_dragFrame;
    std::unique_ptr<DockDropTracker> m_dropTracker;
    placed::FreeList m_freeList;
    // The other windows' rectangles of the last placement, kept to place the next without allocating.
    std::vector<wxRect> m_occupiedRects;
};
