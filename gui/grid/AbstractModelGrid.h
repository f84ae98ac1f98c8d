// The virtual grid as a view of a quor::Model: every hook answered from the model, the selection logic of presses,
// drags and keys, a second copy of the selection in the bottom model of the proxy chain (so it survives sort and
// filter proxies), in-place editors from the model's editor factory, and typed signals for the user's actions.
#pragma once

#include "core/models/ModelIndex.h"
#include "core/models/ModelSelection.h"
#include "core/objects/GuardedPtr.h"
#include "core/objects/Signal.h"
#include "gui/grid/AbstractGrid.h"

#include <wx/gdicmn.h>

namespace quor {
class Model;
}

namespace quor::gui::wx {

class HeaderViewGridAdapter;
class ModelEditorFactory;

class AbstractModelGrid : public AbstractGrid {
public:
    AbstractModelGrid(wxWindow* parent, long style);
    // A null axis means the grid's default one.
    AbstractModelGrid(wxWindow* parent, GridAxis* columnAxis, GridAxis* rowAxis, long style);
    ~AbstractModelGrid() override;

    // ---- Binding and queries
    // Binds the grid to the model (null unbinds); the grid never owns it and turns inert when it dies.
    virtual void setModel(quor::Model* model);
    // A header view over the grid's model, following its model changes, installed as the column header.
    HeaderViewGridAdapter* createHeaderView();
    // The model index under a client point of the viewport (scroll offset added).
    virtual quor::ModelIndex indexAtClientPoint(int x, int y);
    // Selects by indexes of the root source model.
    virtual void setSourceSelection(const quor::ModelSelection& selection);
    // Selects a selection expressed in another model of the same proxy chain.
    virtual void setSelectionFrom(const quor::ModelSelection& selection, quor::Model* from);
    // Shift+arrow: the range from the selection's anchor to its current index moved by (dx, dy).
    virtual void extendSelection(int dx, int dy);
    // Tree grids expand or collapse every node / one node; nothing here.
    virtual void expandAll(bool expand);
    virtual void expandCollapse(const quor::ModelIndex& index, bool expand);
    // The selection mapped into target (empty without a model).
    virtual quor::ModelSelection selectionIn(quor::Model* target);
    virtual void setEditorFactory(ModelEditorFactory* factory);
    // The grid base's layout update, after a model is bound and after every full refresh.
    virtual void modelUpdated();
    virtual void clearModel();
    virtual void ensureSourceIndexVisible(const quor::ModelIndex& sourceIndex);
    virtual void ensureSourceSelectionVisible(const quor::ModelSelection& sourceSelection);
    // The rectangle a drop marker starts from; tree grids indent it.
    virtual wxRect adjustMarkerRect(const wxRect& rect, const quor::ModelIndex& index);
    // Flips the check state of a checkable cell whose state is not fixed.
    virtual void toggleCheck(const quor::ModelIndex& index);
    // Drag-and-drop feedback: an insert line above (before) or below a row, or a frame around a row or cell.
    virtual void setInsertMarker(const quor::ModelIndex& index, bool before);
    virtual void setDropMarker(const quor::ModelIndex& index);
    virtual void clearDropMarkers();
    // After a full refresh: drops selected indexes the model no longer has.
    virtual void reconcileSelection();
    virtual void startDrag(GridCellEvent& event);
    virtual void onRowsInserted(const quor::ModelIndex& parent, int first, int last);
    virtual void onRowsRemoved(const quor::ModelIndex& parent, int first, int last);
    virtual void onModelChanged(const quor::ModelSelection& cells);
    virtual void onSourceChanged();
    virtual void onModelReset();

    // Recomputes the source selection from the selection; views call it after changing models behind the grid.
    void updateSelection();
    bool hasSelection() const { return !m_selection.isEmpty(); }
    bool hasSourceSelection() const { return !m_sourceSelection.isEmpty(); }
    ModelEditorFactory* editorFactory() const { return m_editorFactory; }

    // ---- Options
    void setRightClickSelects(bool on) { m_rightClickSelects = on; }
    void setImmediateDrag(bool on) { m_immediateDrag = on; }
    void setEnterTogglesCheck(bool on) { m_enterTogglesCheck = on; }
    void setDoubleClickTogglesCheck(bool on) { m_doubleClickTogglesCheck = on; }
    void setEditWithMultipleSelection(bool on) { m_editWithMultipleSelection = on; }
    void setKeepSelectionOnChange(bool on) { m_keepSelectionOnChange = on; }
    void setClickOnRelease(bool on) { m_clickOnRelease = on; }
    void setMoveFromCurrent(bool on) { m_moveFromCurrent = on; }
    bool coalesceUpdates() const { return m_coalesceUpdates; }
    const quor::ModelIndex& anchor() const { return m_anchor; }
    const quor::ModelIndex& cursor() const { return m_cursor; }
    const quor::ModelIndex& insertMarker() const { return m_insertMarker; }
    const quor::ModelIndex& dropMarker() const { return m_dropMarker; }
    bool refreshPending() const { return m_refreshPending; }

    // ---- Overrides of the grid base
    String cellText(int row, int column) const override;
    String cellToolTip(int row, int column) const override;
    int columnSpan(int row, int column) const override;
    int rowSpan(int row, int column) const override;
    int cellState(int row, int column) const override;
    quor::Model* model() const override;
    quor::ModelIndex indexAt(int x, int y) const override;
    quor::ModelIndex index(int row, int column) const override;
    quor::ModelIndex sourceIndexAt(int row, int column) const override;
    quor::ModelIndex fromSourceIndex(const quor::ModelIndex& index) const override;
    quor::ModelIndex toSourceIndex(const quor::ModelIndex& index) const override;
    void updateLayout() override;
    void onCellsChanged(const quor::ModelSelection& cells) override;
    void setSelection(const quor::ModelSelection& selection) override;
    bool moveCursor(int dx, int dy) override;
    void ensureSelectionVisible() override;
    void ensureVisible(const quor::ModelIndex& index) override;
    bool deleteSelection() override;
    void editCurrent(bool setFocus) override;
    void clearSelection() override;
    bool isSelected(int row, int column) const override;
    void cellColours(const GridCellContext& context, wxColour* background, wxColour* foreground) override;
    bool tabStaysInGrid(wxKeyEvent& event) override;
    void onCellRelease(GridCellEvent& event) override;
    void onCaptureLost() override;
    void drawOverlay(wxDC& dc, const wxRect& rect) override;
    void onContextMenu(wxContextMenuEvent& event) override;
    void onCellPress(GridCellEvent& event) override;
    void onCellClick(GridCellEvent& event) override;
    void onCellDoubleClick(GridCellEvent& event) override;
    void onCellDrag(GridCellEvent& event) override;
    wxWindow* createEditor(int row, int column) override;
    void destroyEditor(wxWindow* editor, int row, int column) override;
    void onKeyDown(wxKeyEvent& event) override;
    void onKeyUp(wxKeyEvent& event) override;

    // ---- Signals
    Signal<const quor::ModelSelection&> selectionChanged;
    Signal<const quor::ModelSelection&> sourceSelectionChanged;
    Signal<const quor::ModelIndex&> clicked;
    Signal<const quor::ModelIndex&> doubleClicked;
    Signal<const quor::ModelIndex&> activated;
    Signal<const quor::ModelIndex&> sourceClicked;
    Signal<const quor::ModelIndex&> sourceActivated;
    Signal<GridCellEvent&> beginDrag;
    Signal<quor::Model*> modelChanged;
    Signal<const quor::ModelIndex&> contextMenu;
    Signal<const quor::ModelIndex&, wxPoint> contextMenuAt;
    Signal<const quor::ModelIndex&, bool> checkToggled;

protected:
    // The bound model while it is alive.
    quor::Model* liveModel() const { return m_model.get(); }
    // Model notifications collapse into one full refresh posted to the GUI thread.
    void setCoalesceUpdates(bool on) { m_coalesceUpdates = on; }
    // Column and row counts from the model (negative counts read as 0).
    void updateCounts();
    // Column count, headers, viewport and layout from the model.
    void fullRefresh();
    // The selection normalised by the selection unit, without indexes the model does not have.
    quor::ModelSelection normalised(const quor::ModelSelection& selection, const quor::Model& model) const;
    // The index re-made for the selection unit: whole columns in unit 2, whole rows in unit 1.
    quor::ModelIndex unitIndex(const quor::ModelIndex& index) const;
    void repaintSelectionChange(const quor::ModelSelection& before, const quor::ModelSelection& after);

    void connectModel(quor::Model& model);
    void disconnectModel(quor::Model& model);

private:
    void construct();
    void requestCoalescedRefresh();
    void onCoalescedRefresh();
    void repaintVisibleRowsFrom(const quor::ModelIndex& parent, int first, bool rowsRemoved);
    void adoptSourceSelection(const quor::ModelSelection& sourceSelection, bool closeEditor);
    void followSelectionWithEditor();
    void keepMarks();
    void emitClicked(const quor::ModelIndex& index);
    // The rectangle of a marker in content coordinates.
    wxRect markerRect(const quor::ModelIndex& marker);
    quor::ModelSelection pressSelection(const quor::ModelIndex& index, bool ctrl, bool shift);

    quor::GuardedPtr<quor::Model> m_model;
    ModelEditorFactory* m_editorFactory = nullptr;
    bool m_rightClickSelects = true;
    bool m_dragPending = false;
    bool m_immediateDrag = false;
    // A drag began since the last press: further moves of that press start nothing.
    bool m_dragStarted = false;
    quor::ModelIndex m_pressedIndex;
    quor::ModelSelection m_dragBaseSelection;
    bool m_dragBaseFilled = false;
    quor::ModelIndex m_anchor;
    quor::ModelIndex m_cursor;
    Signal<> m_refreshRequested;
    bool m_refreshPending = false;
    bool m_coalesceUpdates = false;
    quor::ModelIndex m_insertMarker;
    int m_insertBefore = 0;
    quor::ModelIndex m_dropMarker;
    bool m_enterTogglesCheck = true;
    bool m_doubleClickTogglesCheck = true;
    bool m_editWithMultipleSelection = true;
    bool m_keepSelectionOnChange = false;
    bool m_clickOnRelease = false;
    wxPoint m_pressPoint{0, 0};
    bool m_moveFromCurrent = false;
    bool m_enterDown = false;
};

} // namespace quor::gui::wx
