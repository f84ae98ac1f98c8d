// The virtual grid window: a scrolled window showing a rectangular array of cells whose geometry comes from two
// grid axes, whose contents come from virtual hooks that derived grids override, and whose cells are drawn by a
// cell renderer into an off-screen buffer. It stores no cell data.
#pragma once

#include "core/models/ModelEditorHost.h"
#include "core/models/ModelIndex.h"
#include "core/models/ModelSelection.h"
#include "core/objects/GuardedPtr.h"
#include "core/objects/RCPtr.h"
#include "core/objects/Signal.h"
#include "core/text/String.h"
#include "gui/grid/GridCell.h"
#include "gui/layout/ScrolledWindow.h"
#include "units/colour/SmartColour.h"

#include <wx/bitmap.h>

#include <memory>
#include <vector>

class wxCloseEvent;
class wxContextMenuEvent;
class wxKeyEvent;
class wxMouseEvent;
class wxNavigationKeyEvent;
class wxScrollWinEvent;
class wxSizeEvent;

namespace quor {
class Model;
}

namespace quor::gui {
class GridAxis;
}

namespace quor::gui::wx {

class AutoScroller;
class GenericGridAxisGridAdapter;
class GridAxisGridAdapter;
class GridHeader;
class GridViewport;
class IGridCellRenderer;

class AbstractGrid : public ScrolledWindow, public IColourObserver, public quor::ModelEditorHost {
public:
    // Either axis may be null: a variable column axis and a fixed row axis (16 px rows) are made on first use.
    AbstractGrid(wxWindow* parent, GridAxis* columnAxis = nullptr, GridAxis* rowAxis = nullptr, long style = 0);
    ~AbstractGrid() override;

    // ---- Axes and counts
    GridAxis* columnAxis() const;
    GridAxis* rowAxis() const;
    int columnCount() const;
    int rowCount() const;
    int lastColumn() const { return columnCount() - 1; }
    // Takes ownership; the old axis is deleted unless it is the same.
    void setColumnAxis(GridAxis* axis);
    void setRowAxis(GridAxis* axis);

    // ---- Virtual hooks: data and structure
    virtual String cellText(int row, int column) const;
    virtual String cellToolTip(int row, int column) const;
    virtual int columnSpan(int row, int column) const;
    virtual int rowSpan(int row, int column) const;
    virtual void setColumnHeader(GridHeader* header);
    virtual void setRowHeader(GridHeader* header);
    // A header grid that follows this grid's axis of the orientation (4 columns, 8 rows), installed as its header.
    GridAxisGridAdapter* createAxisHeader(int orientation, int size);
    // A header grid showing the model, installed as the header of the orientation.
    GenericGridAxisGridAdapter* createModelAxisHeader(quor::Model* model, int orientation);
    virtual void setRowCount(int count);
    virtual void setColumnCount(int count);
    virtual wxRect cellRect(int row, int column) const;
    virtual int cellState(int row, int column) const;
    virtual quor::Model* model() const;
    virtual quor::ModelIndex indexAt(int x, int y) const;
    virtual quor::ModelIndex index(int row, int column) const;
    virtual quor::ModelIndex sourceIndexAt(int row, int column) const;
    virtual quor::ModelIndex fromSourceIndex(const quor::ModelIndex& index) const;
    virtual quor::ModelIndex toSourceIndex(const quor::ModelIndex& index) const;
    virtual quor::ModelSelection& selection();
    virtual quor::ModelSelection& sourceSelection();
    virtual int freezeUpdates(bool begin);
    virtual void refreshCells();
    virtual void updateLayout();
    virtual void onCellsChanged(const quor::ModelSelection& cells);
    virtual void refreshSelectedCells(const quor::ModelSelection& cells);
    virtual void fitStretchColumn(int column);
    virtual void setSelectionUnit(int unit);
    virtual void setSelectionMode(int mode);
    virtual void setEditTriggers(int bits);
    virtual void setSelection(const quor::ModelSelection& selection);
    virtual bool moveCursor(int dx, int dy);
    virtual void ensureSelectionVisible();
    virtual void ensureVisible(const quor::ModelIndex& index);
    virtual bool deleteSelection();
    virtual int findRowWithPrefix(const String& text, int column, int fromRow);
    virtual bool selectRowWithPrefix(const String& text, int column, int fromRow);
    virtual int findRow(const String& text, int column, int fromRow);
    virtual int selectRow(const String& text, int column, int fromRow);
    virtual void editCurrent(bool setFocus);
    virtual void clearSelection();
    virtual bool isSelected(int row, int column) const;
    virtual void cellColours(const GridCellContext& context, wxColour* background, wxColour* foreground);
    virtual wxWindow* startEdit(int row, int column, bool setFocus);
    virtual bool attachEditor(wxWindow* editor, int row, int column, bool setFocus);
    virtual bool tabStaysInGrid(wxKeyEvent& event);
    virtual void drawCell(GridCellContext& context, wxDC& dc, const wxRect& rect);
    virtual wxRect editorRect(GridCellContext& context);

    // ---- Virtual hooks: painting, input, editing (called by the viewport and the toolkit)
    virtual void onSysColourChanged();
    virtual void onClose(wxCloseEvent& event);
    virtual void onPaint();
    virtual void paintViewport();
    virtual void updateBuffer(wxDC& dc);
    virtual void blitBuffer(wxDC& bufferDC, wxDC& paintDC);
    virtual void onViewportMouse(wxMouseEvent& event);
    virtual void fitAxesToView();
    virtual void onCaptureLost();
    virtual void onSize(wxSizeEvent& event);
    virtual void paintRect(wxDC& dc, const wxRect& rect);
    virtual void drawOverlay(wxDC& dc, const wxRect& rect);
    virtual void drawGridLines(wxDC& dc, const wxRect& rect);
    virtual void drawAllCells(wxDC& dc, const wxRect& rect);
    virtual void drawCells(wxDC& dc, const wxRect& rect);
    virtual void onContextMenu(wxContextMenuEvent& event);
    virtual void onCellPress(GridCellEvent& event);
    virtual void onCellRelease(GridCellEvent& event);
    virtual void onCellClick(GridCellEvent& event);
    virtual void onCellDoubleClick(GridCellEvent& event);
    virtual void onCellDrag(GridCellEvent& event);
    virtual void onColumnResize(int column);
    virtual void onRowResize(int row);
    virtual void onScroll(wxScrollWinEvent& event);
    virtual void onHoverEnter(const GridCellEvent& cell);
    virtual void onHoverLeave(const wxPoint& cell, wxMouseEvent& event);
    virtual void onEditorClosed(wxCloseEvent& event);
    virtual void onEditorNavigate(wxNavigationKeyEvent& event);
    virtual wxWindow* createEditor(int row, int column);
    virtual void closeEditor(wxWindow*& editor, quor::CloseEditorAction action);
    virtual void destroyEditor(wxWindow* editor, int row, int column);
    virtual void onCharHook(wxKeyEvent& event);
    virtual void onKeyDown(wxKeyEvent& event);
    virtual void onKeyUp(wxKeyEvent& event);
    virtual void onAutoScroll(int orientation, int direction);

    // ---- Sizes
    void setColWidth(int column, float width);
    void resizeColumnFromHeader(int column, float width);
    void setRowHeightAt(int row, float height);
    void setDefaultColumnWidth(float width);
    void setMinimumColumnWidth(float width);
    void setRowHeight(float height);
    void updateRowHeight();
    void setRowHeightFollowsFont();
    void setSeparatorWidth(int width);

    // ---- Renderers
    void setDefaultRenderer(quor::RCPtr<IGridCellRenderer> renderer);
    // Not owned: the caller keeps it alive.
    void setRenderer(IGridCellRenderer* renderer);
    IGridCellRenderer* renderer() const { return m_renderer; }

    // ---- Options
    void setStretchColumn(int column);
    void setStretchLastColumn() { setStretchColumn(-2); }
    int stretchColumn() const { return m_stretchColumn; }
    void setColumnAlignment(int alignment, int column);
    void setDefaultAlignment(int alignment);
    int columnAlignment(int column) const;
    void setVerticalCentre();
    int verticalAlignment() const { return m_verticalAlignment; }
    void setEllipsize(bool on = true);
    bool ellipsize() const { return m_ellipsize; }
    void enableCellToolTips(bool on = true) { m_toolTips = on; }
    void disableGreyOut();
    void setHideScrollBars();
    void showInactiveSelection() { m_hideInactiveSelection = false; }
    void setAlternateRows(bool on);
    bool alternateRows() const { return m_alternateRows; }
    void setHoverTracking(bool on) { m_hoverTracking = on; }
    bool hoverTracking() const { return m_hoverTracking; }
    void setInactiveLook(bool on);
    void setDimUnfocusedSelection(bool on);
    void setHideInactiveSelection(bool on);
    void setCloseEditorOnFocusLoss(bool on) { m_closeEditorOnFocusLoss = on; }
    void setDeleteKeyEnabled(bool on) { m_deleteKeyEnabled = on; }
    void setAutoScrollOnDrag(bool on) { m_autoScrollOnDrag = on; }
    int editTriggers() const { return m_editTriggers; }
    int selectionUnit() const { return m_selectionUnit; }
    int selectionMode() const { return m_selectionMode; }

    // ---- Colours
    void setLineColour(const SmartColour& colour);
    void setAlternateBackground(const SmartColour& colour);
    void setCellBackground(const SmartColour& colour);
    void setTextColour(const SmartColour& colour);
    void setSelectionBackground(const SmartColour& colour);
    void setSelectionText(const SmartColour& colour);
    wxColour currentBackground() const;
    wxColour currentText() const;
    const SmartColour& lineColour() const { return m_lineColour; }
    const SmartColour& alternateBackground() const { return m_alternateBackground; }
    const SmartColour& cellBackground() const { return m_cellBackground; }
    const SmartColour& textColour() const { return m_textColour; }
    const SmartColour& selectionBackground() const { return m_selectionBackground; }
    const SmartColour& selectionText() const { return m_selectionText; }
    const SmartColour& inactiveBackground() const { return m_inactiveBackground; }
    const SmartColour& inactiveText() const { return m_inactiveText; }
    const SmartColour& inactiveSelectionBackground() const { return m_inactiveSelectionBackground; }
    const SmartColour& inactiveSelectionText() const { return m_inactiveSelectionText; }

    // ---- Geometry (content coordinates unless said otherwise)
    wxRect rowRect(int row) const;
    wxRect cellViewRect(int row, int column) const;
    void hitTest(int x, int y, int* row, int* column) const;
    void hitTestView(const wxPoint& point, int* row, int* column) const;
    bool isCellVisible(int row, int column) const;
    void visibleRowRange(int& first, int& last) const;
    // The view start in pixels.
    wxPoint viewStart() const;
    // The client rectangle less the live headers.
    wxRect contentRect() const;
    void ensureCellVisible(int row, int column);
    void scrollToPixel(const wxPoint& point);

    // ---- Layout
    void layoutHeaders();
    void updateVirtualSize();
    void placeViewport();
    void relayoutAll();
    void updateColumnHeaderSizes();
    void updateRowHeaderSizes();
    void updateHeaders();
    void setCornerWindow(wxWindow* window);
    GridHeader* columnHeader() const { return m_columnHeader.get(); }
    GridHeader* rowHeader() const { return m_rowHeader.get(); }
    GridViewport* viewport() const { return m_viewport; }
    wxWindow* cornerWindow() const { return m_cornerWindow; }

    // ---- Editing
    bool editCellAt(int row, int column);
    bool editNext();
    bool editPrevious();
    void positionEditor();
    void closeEditorFromHost(quor::CloseEditorAction action) override;
    bool isOnCheckBox(const quor::ModelIndex& index, const wxPoint& point);
    wxWindow* editor() const { return m_editor; }
    int editRow() const { return m_editRow; }
    int editColumn() const { return m_editColumn; }

    // ---- Paint state (tests and derived grids)
    const wxBitmap& buffer() const { return m_buffer; }
    wxSize bufferSize() const { return m_bufferSize; }
    wxSize bufferCapacity() const { return m_bufferCapacity; }
    bool fullRepaintPending() const { return m_fullRepaint; }
    const quor::ModelSelection& dirtyCells() const { return m_dirtyCells; }
    bool gridHasFocus() const { return m_hasFocus; }
    wxPoint hoverCell() const { return m_hoverCell; }

    // ---- Toolkit overrides
    wxSize GetWindowBorderSize() const override;
    bool Enable(bool enable = true) override;
    bool HasFocus() const override;
    bool AcceptsFocus() const override { return true; }
    void Update() override;
    bool SetBackgroundColour(const wxColour& colour) override;
    bool SetForegroundColour(const wxColour& colour) override;
    bool SetFont(const wxFont& font) override;

    // IColourObserver
    void colourChanged(IColourSource* changed) override;

    // ---- Signals
    Signal<int, int> scrolled;
    Signal<GridCellEvent&> cellPressed;
    Signal<GridCellEvent&> cellClicked;
    Signal<GridCellEvent&> cellDoubleClicked;
    Signal<int, int> contextMenuRequested;
    Signal<int, int> columnResized;
    Signal<int, int> rowResized;
    Signal<wxWindow*, quor::CloseEditorAction, bool&, bool&> editorClosing;

    // The process-wide record of the last double click on any grid (time stamp and screen position).
    static void recordDoubleClick(long timestamp, const wxPoint& position);

protected:
    void DoEnable(bool enable) override;
    wxSize DoGetBestSize() const override;
    wxSize availableForTarget(const wxSize& clientSize) const override;
    void viewStartChanged(int dx, int dy) override;
    void onScrollWin(wxScrollWinEvent& event) override;
    void onPanelSize(wxSizeEvent& event) override;
    void onPanelPaint(wxPaintEvent& event) override;

    void onAppFocusChanged(wxWindow* previous, wxWindow* current);
    void storeColour(SmartColour& field, const SmartColour& colour);
    GridCellEvent makeCellEvent(int row, int column, const wxPoint& position, wxMouseEvent* event) const;
    void replayKeyToEditor(wxKeyEvent& event);

    // Geometry and renderers
    mutable std::unique_ptr<GridAxis> m_columnAxis;
    mutable std::unique_ptr<GridAxis> m_rowAxis;
    quor::RCPtr<IGridCellRenderer> m_defaultRenderer;
    IGridCellRenderer* m_renderer = nullptr;

    // Child windows
    GridViewport* m_viewport = nullptr;
    quor::GuardedPtr<GridHeader> m_columnHeader;
    quor::GuardedPtr<GridHeader> m_rowHeader;
    quor::RCPtr<GridHeader> m_columnHeaderRef;
    quor::RCPtr<GridHeader> m_rowHeaderRef;
    wxWindow* m_cornerWindow = nullptr;

    // Options
    int m_editTriggers = 0x16;
    int m_selectionUnit = 0;
    int m_selectionMode = 1;
    bool m_alternateRows = false;
    int m_stretchColumn = -1;
    bool m_hoverTracking = false;
    bool m_toolTips = true;
    bool m_rowHeightFollowsFont = false;
    bool m_ellipsize = false;
    int m_verticalAlignment = 0;
    int m_defaultAlignment = 0;
    std::vector<int> m_columnAlignments;
    bool m_greyWhenDisabled = true;
    bool m_inactiveLook = false;
    bool m_closeEditorOnFocusLoss = false;
    bool m_deleteKeyEnabled = true;
    bool m_dimUnfocusedSelection = true;
    bool m_hideInactiveSelection = false;
    bool m_hideScrollBars = false;
    bool m_hideHorizontalScrollBar = false;
    bool m_themedBorder = true;

    // Colours
    SmartColour m_lineColour;
    SmartColour m_alternateBackground;
    SmartColour m_cellBackground;
    SmartColour m_textColour;
    SmartColour m_selectionBackground;
    SmartColour m_selectionText;
    SmartColour m_inactiveBackground;
    SmartColour m_inactiveText;
    SmartColour m_inactiveSelectionBackground;
    SmartColour m_inactiveSelectionText;
    std::unique_ptr<SmartColourWatchList> m_colourWatch;

    // State
    int m_batchDepth = 0;
    bool m_hasFocus = false;
    bool m_lastFocusState = false;
    bool m_fullRepaint = true;
    quor::ModelSelection m_dirtyCells;
    wxBitmap m_buffer;
    wxBitmap m_spareBuffer; // swapped with the buffer when a scroll shifts the contents
    wxSize m_bufferSize;
    wxSize m_bufferCapacity;
    wxPoint m_lastViewStart;
    quor::ModelSelection m_selection;
    quor::ModelSelection m_sourceSelection;

    // Mouse and editing state
    bool m_captured = false;
    bool m_selecting = false;
    bool m_columnResizeArmed = false;
    bool m_rowResizeArmed = false;
    int m_resizeIndex = -1;
    int m_resizeStart = -1;
    int m_resizeStartSize = 0;
    wxPoint m_toolTipCell{-1, -1}; // (row, column)
    wxPoint m_hoverCell{-1, -1};   // (row, column)
    wxPoint m_pressCell{-1, -1};   // (column, row)
    bool m_pressMoved = false;
    bool m_pressedWasSelected = false;
    bool m_autoScrollOnDrag = false;
    bool m_dragging = false;
    wxPoint m_dragCell{-1, -1}; // (row, column)
    std::unique_ptr<wxMouseEvent> m_dragEvent;
    std::unique_ptr<AutoScroller> m_autoScroller;
    wxWindow* m_editor = nullptr;
    int m_editRow = -1;
    int m_editColumn = -1;
};

} // namespace quor::gui::wx
