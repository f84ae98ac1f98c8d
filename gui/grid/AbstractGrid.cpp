#include "gui/grid/AbstractGrid.h"

#include "core/objects/DestroyLater.h"

#include "core/objects/MessageDelegate.h"
#include "core/objects/MessageDelegateServer.h"
#include "gui/grid/GridAxis.h"
#include "gui/grid/GridCellRenderer.h"
#include "gui/grid/GridHeader.h"
#include "gui/grid/GridHeaderAxisAdapter.h"
#include "gui/grid/GridViewport.h"
#include "gui/wx/App.h"
#include "gui/wx/AutoScroller.h"
#include "gui/wx/HandlerBoundary.h"
#include "units/colour/ColourGroup.h"

#include <wx/dcclient.h>
#include <wx/event.h>
#include <wx/settings.h>
#include <wx/weakref.h>

#include <algorithm>
#include <climits>
#include <cmath>

namespace quor::gui::wx {

namespace {

IColourSource* systemSource(int index)
{
    return ColourGroupSystem::instance().at(index);
}

int clampInt(long long value)
{
    return int(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

} // namespace

// ---- Construction ---------------------------------------------------------------------------------------------

AbstractGrid::AbstractGrid(wxWindow* parent, GridAxis* columnAxis, GridAxis* rowAxis, long style)
    : m_columnAxis(columnAxis), m_rowAxis(rowAxis)
{
    create(parent, style | wxWANTS_CHARS, String(L"panel"));
    m_defaultRenderer = new DefaultGridCellRenderer;
    m_renderer = m_defaultRenderer.get();

    m_lineColour = SmartColour::tint(systemSource(wxSYS_COLOUR_WINDOW), systemSource(wxSYS_COLOUR_WINDOWTEXT), 0.1);
    m_alternateBackground =
        SmartColour::tint(systemSource(wxSYS_COLOUR_WINDOW), systemSource(wxSYS_COLOUR_HIGHLIGHT), 0.05);
    m_cellBackground = SmartColour(int(wxSYS_COLOUR_WINDOW));
    m_textColour = SmartColour(int(wxSYS_COLOUR_WINDOWTEXT));
    m_selectionBackground = SmartColour(int(wxSYS_COLOUR_HIGHLIGHT));
    m_selectionText = SmartColour(int(wxSYS_COLOUR_HIGHLIGHTTEXT));
    m_inactiveBackground = SmartColour(int(wxSYS_COLOUR_BTNFACE));
    m_inactiveText = SmartColour(int(wxSYS_COLOUR_GRAYTEXT));
    m_inactiveSelectionBackground =
        SmartColour::tint(systemSource(wxSYS_COLOUR_BTNFACE), systemSource(wxSYS_COLOUR_HIGHLIGHT), 0.05);
    m_inactiveSelectionText =
        SmartColour::tint(systemSource(wxSYS_COLOUR_GRAYTEXT), systemSource(wxSYS_COLOUR_HIGHLIGHTTEXT), 0.05);

    SetMinSize(wxSize(128, 16));
    SetScrollRate(16, 16);
    SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));

    m_viewport = new GridViewport(this, wxBORDER_NONE);
    m_viewport->SetBackgroundColour(m_cellBackground.toWxColour());
    m_viewport->SetFont(GetFont());
    SetTargetWindow(m_viewport);
    m_viewport->SetSize(GetClientSize());

    m_colourWatch = std::make_unique<SmartColourWatchList>(this);
    for (SmartColour* colour : {&m_lineColour, &m_alternateBackground, &m_cellBackground, &m_textColour,
                                &m_selectionBackground, &m_selectionText, &m_inactiveBackground, &m_inactiveText,
                                &m_inactiveSelectionBackground, &m_inactiveSelectionText})
        m_colourWatch->add(*colour);
    if (App* app = App::instance())
        app->focusChanged.connect(this, &AbstractGrid::onAppFocusChanged);

    updateRowHeight();
    m_autoScroller = std::make_unique<AutoScroller>();
    m_autoScroller->setCallback(this, [](void* context, const wxPoint*, int orientation, int direction) {
        auto* grid = static_cast<AbstractGrid*>(context);
        callAtBoundary([&] { grid->onAutoScroll(orientation, direction); });
    });
    m_viewport->Bind(wxEVT_NAVIGATION_KEY, [this](wxNavigationKeyEvent& event) {
        if (!callAtBoundary([&] { onEditorNavigate(event); }))
            event.Skip(false);
    });
    setCellBackground(m_cellBackground);

    Bind(wxEVT_SYS_COLOUR_CHANGED, [this](wxSysColourChangedEvent& event) {
        event.Skip();
        callAtBoundary([&] { onSysColourChanged(); });
    });
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
        if (!callAtBoundary([&] { onClose(event); }))
            event.Skip();
    });
    Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent& event) { callAtBoundary([&] { onContextMenu(event); }); });
    Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& event) { callAtBoundary([&] { onKeyDown(event); }); });
    Bind(wxEVT_KEY_UP, [this](wxKeyEvent& event) { callAtBoundary([&] { onKeyUp(event); }); });
    Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent& event) { event.Skip(); });
}

AbstractGrid::~AbstractGrid()
{
    // The viewport goes first, while the grid it forwards to is whole; an open editor is its child and goes with
    // it.
    if (m_viewport) {
        if (m_viewport->HasCapture())
            m_viewport->ReleaseMouse();
        m_viewport->detachGrid();
        m_viewport->Destroy();
        m_viewport = nullptr;
    }
    if (App* app = App::instance())
        app->focusChanged.disconnect(static_cast<const quor::GuardedObject*>(this));
    m_columnHeader = nullptr;
    m_rowHeader = nullptr;
    m_columnHeaderRef = nullptr;
    m_rowHeaderRef = nullptr;
    m_colourWatch.reset();
    if (m_autoScroller)
        m_autoScroller->stop();
    m_autoScroller.reset();
    m_dragEvent.reset();
    m_editor = nullptr;
    m_renderer = nullptr;
    m_defaultRenderer = nullptr;
}

// ---- Axes -----------------------------------------------------------------------------------------------------

GridAxis* AbstractGrid::columnAxis() const
{
    if (!m_columnAxis)
        m_columnAxis = std::make_unique<GridAxisVariable>();
    return m_columnAxis.get();
}

GridAxis* AbstractGrid::rowAxis() const
{
    if (!m_rowAxis) {
        auto axis = std::make_unique<GridAxisFixed>();
        axis->setDefaultSize(16.0f);
        axis->setMinimumSize(10.0f);
        m_rowAxis = std::move(axis);
    }
    return m_rowAxis.get();
}

int AbstractGrid::columnCount() const
{
    return columnAxis()->count();
}

int AbstractGrid::rowCount() const
{
    return rowAxis()->count();
}

void AbstractGrid::setColumnAxis(GridAxis* axis)
{
    if (axis && axis != m_columnAxis.get())
        m_columnAxis.reset(axis);
    fitAxesToView();
}

void AbstractGrid::setRowAxis(GridAxis* axis)
{
    if (axis && axis != m_rowAxis.get())
        m_rowAxis.reset(axis);
    fitAxesToView();
}

// ---- Base hooks -----------------------------------------------------------------------------------------------

String AbstractGrid::cellText(int, int) const
{
    return String();
}

String AbstractGrid::cellToolTip(int row, int column) const
{
    return cellText(row, column);
}

int AbstractGrid::columnSpan(int, int column) const
{
    return column == -1 ? columnCount() : 1;
}

int AbstractGrid::rowSpan(int row, int) const
{
    return row == -1 ? rowCount() : 1;
}

void AbstractGrid::setColumnHeader(GridHeader* header)
{
    m_columnHeader = header;
    m_columnHeaderRef = header;
    updateColumnHeaderSizes();
    layoutHeaders();
    if (GridHeader* live = m_columnHeader.get())
        columnResized.connect(live, [live](int column, int width) { live->setSectionSize(column, float(width)); });
    updateLayout();
}

void AbstractGrid::setRowHeader(GridHeader* header)
{
    m_rowHeader = header;
    m_rowHeaderRef = header;
    updateRowHeaderSizes();
    layoutHeaders();
    if (GridHeader* live = m_rowHeader.get())
        rowResized.connect(live, [live](int row, int height) { live->setSectionSize(row, float(height)); });
    updateLayout();
}

void AbstractGrid::setRowCount(int count)
{
    rowAxis()->setCount(std::max(count, 0));
    updateLayout();
}

void AbstractGrid::setColumnCount(int count)
{
    columnAxis()->setCount(std::max(count, 0));
    updateLayout();
}

wxRect AbstractGrid::cellRect(int row, int column) const
{
    const int cs = columnSpan(row, column);
    const int rs = rowSpan(row, column);
    const int c = std::max(column, 0);
    const int r = std::max(row, 0);
    const GridAxis* cols = columnAxis();
    const GridAxis* rows = rowAxis();
    const int x = cols->position(c);
    const int y = rows->position(r);
    const long long width = (long long)cols->position(clampInt((long long)c + cs)) - cols->separatorWidth() - x;
    const long long height = (long long)rows->position(clampInt((long long)r + rs)) - rows->separatorWidth() - y;
    return wxRect(x, y, clampInt(width), clampInt(height));
}

int AbstractGrid::cellState(int row, int column) const
{
    if (m_hoverTracking && row >= 0 && row == m_hoverCell.x && (m_selectionUnit == 1 || column == m_hoverCell.y))
        return GridCellCurrent;
    return 0;
}

quor::Model* AbstractGrid::model() const
{
    return nullptr;
}

quor::ModelIndex AbstractGrid::indexAt(int x, int y) const
{
    int row = -1;
    int column = -1;
    hitTest(x, y, &row, &column);
    return index(row, column);
}

quor::ModelIndex AbstractGrid::index(int row, int column) const
{
    return quor::ModelIndex(row, int(unsigned(column) & 0x7FFFFFFFu));
}

quor::ModelIndex AbstractGrid::sourceIndexAt(int row, int column) const
{
    return index(row, column);
}

quor::ModelIndex AbstractGrid::fromSourceIndex(const quor::ModelIndex& index) const
{
    return index;
}

quor::ModelIndex AbstractGrid::toSourceIndex(const quor::ModelIndex& index) const
{
    return index;
}

quor::ModelSelection& AbstractGrid::selection()
{
    return m_selection;
}

quor::ModelSelection& AbstractGrid::sourceSelection()
{
    return m_sourceSelection;
}

int AbstractGrid::freezeUpdates(bool begin)
{
    m_batchDepth = begin ? m_batchDepth + 1 : std::max(m_batchDepth - 1, 0);
    return m_batchDepth;
}

void AbstractGrid::refreshCells()
{
    m_fullRepaint = true;
    Refresh(true);
    if (m_viewport)
        m_viewport->Refresh(false);
}

void AbstractGrid::updateLayout()
{
    if (m_batchDepth > 0)
        return;
    refreshCells();
    updateColumnHeaderSizes();
    fitStretchColumn(m_stretchColumn);
    updateVirtualSize();
    Refresh(true);
}

void AbstractGrid::onCellsChanged(const quor::ModelSelection& cells)
{
    if (!cells.isEmpty()) {
        refreshSelectedCells(cells);
        if (m_viewport)
            m_viewport->Refresh(false);
    } else {
        refreshCells();
        updateLayout();
    }
}

void AbstractGrid::refreshSelectedCells(const quor::ModelSelection& cells)
{
    for (const quor::ModelIndex& index : cells)
        m_dirtyCells.append(index);
}

void AbstractGrid::fitStretchColumn(int column)
{
    if (m_stretchColumn == -2)
        column = columnCount() - 1;
    if (column < 0 || column > columnCount() - 1)
        return;
    GridAxis* cols = columnAxis();
    const int separator = cols->separatorWidth();
    long long sum = 0;
    for (int i = 0; i < columnCount(); ++i)
        if (i != column)
            sum = (long long)(double(cols->size(i)) + separator + double(sum));
    const long long width = (long long)contentRect().width - separator - sum;
    setColWidth(column, float(std::max<long long>(width, 5)));
    layoutHeaders();
    updateVirtualSize();
}

void AbstractGrid::setSelectionUnit(int unit)
{
    clearSelection();
    m_selectionUnit = unit;
}

void AbstractGrid::setSelectionMode(int mode)
{
    clearSelection();
    m_selectionMode = mode;
}

void AbstractGrid::setEditTriggers(int bits)
{
    m_editTriggers = bits;
}

void AbstractGrid::setSelection(const quor::ModelSelection&)
{
}

bool AbstractGrid::moveCursor(int, int)
{
    return false;
}

void AbstractGrid::ensureSelectionVisible()
{
}

void AbstractGrid::ensureVisible(const quor::ModelIndex&)
{
}

bool AbstractGrid::deleteSelection()
{
    return false;
}

void AbstractGrid::editCurrent(bool)
{
}

void AbstractGrid::clearSelection()
{
}

bool AbstractGrid::isSelected(int, int) const
{
    return false;
}

bool AbstractGrid::tabStaysInGrid(wxKeyEvent&)
{
    return false;
}

wxWindow* AbstractGrid::createEditor(int, int)
{
    return nullptr;
}

void AbstractGrid::destroyEditor(wxWindow* editor, int, int)
{
    if (!editor)
        return;
    // Destroyed after the current event, when it still exists then; hidden at once.
    editor->Hide();
    destroyLater(editor);
}

GridAxisGridAdapter* AbstractGrid::createAxisHeader(int orientation, int size)
{
    return GridAxisGridAdapter::create(this, orientation, size);
}

GenericGridAxisGridAdapter* AbstractGrid::createModelAxisHeader(quor::Model* model, int orientation)
{
    return GenericGridAxisGridAdapter::create(this, model, orientation);
}

void AbstractGrid::onSysColourChanged()
{
    refreshCells();
}

void AbstractGrid::colourChanged(IColourSource*)
{
    refreshCells();
}

// ---- Geometry -------------------------------------------------------------------------------------------------

wxRect AbstractGrid::rowRect(int row) const
{
    if (row < 0)
        return wxRect();
    const GridAxis* rows = rowAxis();
    const int span = rowSpan(row, 0);
    const int y = rows->position(row);
    const long long height =
        (long long)rows->position(clampInt((long long)row + span)) - (long long)span * rows->separatorWidth() - y;
    return wxRect(0, y, columnAxis()->totalSize(), clampInt(height));
}

wxRect AbstractGrid::cellViewRect(int row, int column) const
{
    wxRect rect = cellRect(row, column);
    const wxPoint start = viewStart();
    rect.Offset(-start.x, -start.y);
    return rect;
}

void AbstractGrid::hitTest(int x, int y, int* row, int* column) const
{
    int c = columnAxis()->indexAt(x);
    int r = rowAxis()->indexAt(y);
    if (column) {
        while (c >= 0 && columnSpan(r, c) == 0)
            --c;
        *column = c;
    }
    if (row) {
        while (r >= 0 && rowSpan(r, c) == 0)
            --r;
        *row = r;
    }
}

void AbstractGrid::hitTestView(const wxPoint& point, int* row, int* column) const
{
    const wxPoint start = viewStart();
    hitTest(point.x + start.x, point.y + start.y, row, column);
}

bool AbstractGrid::isCellVisible(int row, int column) const
{
    const wxRect visible = cellViewRect(row, column).Intersect(wxRect(wxPoint(0, 0), m_viewport->GetClientSize()));
    return visible.width > 0 && visible.height > 0;
}

void AbstractGrid::visibleRowRange(int& first, int& last) const
{
    const wxPoint start = viewStart();
    const wxSize client = m_viewport->GetClientSize();
    hitTest(start.x, start.y, &first, nullptr);
    hitTest(start.x, clampInt((long long)start.y + client.y), &last, nullptr);
    if (last < 0 || last >= rowCount())
        last = rowCount() - 1;
}

wxPoint AbstractGrid::viewStart() const
{
    int x = 0;
    int y = 0;
    int ux = 0;
    int uy = 0;
    GetViewStart(&x, &y);
    GetScrollPixelsPerUnit(&ux, &uy);
    return wxPoint(clampInt((long long)x * ux), clampInt((long long)y * uy));
}

wxRect AbstractGrid::contentRect() const
{
    wxRect rect(wxPoint(0, 0), GetClientSize());
    if (GridHeader* header = m_rowHeader.get()) {
        const int w = header->size().x;
        rect.x += w;
        rect.width = std::max(rect.width - w, 0);
    }
    if (GridHeader* header = m_columnHeader.get()) {
        const int h = header->size().y;
        rect.y += h;
        rect.height = std::max(rect.height - h, 0);
    }
    return rect;
}

wxSize AbstractGrid::availableForTarget(const wxSize& clientSize) const
{
    wxSize size = clientSize;
    if (GridHeader* header = m_rowHeader.get())
        size.x = std::max(size.x - header->size().x, 0);
    if (GridHeader* header = m_columnHeader.get())
        size.y = std::max(size.y - header->size().y, 0);
    return size;
}

void AbstractGrid::ensureCellVisible(int row, int column)
{
    if (!m_viewport)
        return;
    wxRect cell = cellRect(row, column);
    const wxSize view = m_viewport->GetClientSize();
    cell.width = std::min(cell.width, view.x);
    cell.height = std::min(cell.height, view.y);
    const wxPoint start = viewStart();
    int ux = 1;
    int uy = 1;
    GetScrollPixelsPerUnit(&ux, &uy);
    ux = std::max(ux, 1);
    uy = std::max(uy, 1);
    int unitX = -1;
    int unitY = -1;
    if ((long long)start.x + view.x < (long long)cell.x + cell.width - 1) {
        const long long target = (long long)cell.x + cell.width - view.x + columnAxis()->separatorWidth();
        unitX = clampInt((target + ux - 1) / ux);
    } else if (cell.x < start.x) {
        unitX = std::max(cell.x, 0) / ux;
    }
    if ((long long)start.y + view.y < (long long)cell.y + cell.height - 1) {
        const long long target = (long long)cell.y + cell.height - view.y + rowAxis()->separatorWidth();
        unitY = clampInt((target + uy - 1) / uy);
    } else if (cell.y < start.y) {
        unitY = std::max(cell.y, 0) / uy;
    }
    if (unitX < 0 && unitY < 0)
        return;
    Scroll(unitX, unitY);
    refreshCells();
}

void AbstractGrid::scrollToPixel(const wxPoint& point)
{
    int ux = 1;
    int uy = 1;
    GetScrollPixelsPerUnit(&ux, &uy);
    Scroll(point.x / std::max(ux, 1), point.y / std::max(uy, 1));
    refreshCells();
}

// ---- Scrolling and layout -------------------------------------------------------------------------------------

void AbstractGrid::viewStartChanged(int, int)
{
    // The buffer keeps the still-visible part and draws the uncovered strips on the next paint.
    if (m_viewport)
        m_viewport->Refresh(false);
    layoutHeaders();
    const wxPoint start = viewStart();
    scrolled.emit(start.x, start.y);
}

void AbstractGrid::onScrollWin(wxScrollWinEvent& event)
{
    callAtBoundary([&] { onScroll(event); });
}

void AbstractGrid::onScroll(wxScrollWinEvent& event)
{
    handleScrollWin(event);
}

void AbstractGrid::onPanelSize(wxSizeEvent& event)
{
    callAtBoundary([&] { onSize(event); });
}

void AbstractGrid::onSize(wxSizeEvent& event)
{
    const bool freeze = !IsFrozen();
    if (freeze)
        Freeze();
    ScrolledWindow::onPanelSize(event);
    relayoutAll();
    AdjustScrollbars();
    if (freeze)
        Thaw();
}

void AbstractGrid::onPanelPaint(wxPaintEvent& event)
{
    ScrolledWindow::onPanelPaint(event);
    onPaint();
}

void AbstractGrid::onPaint()
{
}

void AbstractGrid::updateVirtualSize()
{
    setVirtualSize(columnAxis()->totalSize(), rowAxis()->totalSize());
}

void AbstractGrid::placeViewport()
{
    if (m_viewport)
        m_viewport->SetSize(contentRect(), wxSIZE_AUTO);
}

void AbstractGrid::layoutHeaders()
{
    const wxRect r = contentRect();
    const wxPoint start = viewStart();
    if (GridHeader* header = m_columnHeader.get()) {
        header->setRect(wxRect(r.x, 0, r.width, header->size().y));
        header->scrollTo(start.x);
        placeViewport();
    }
    if (GridHeader* header = m_rowHeader.get()) {
        header->setRect(wxRect(0, r.y, header->size().x, r.height));
        header->scrollTo(start.y);
        placeViewport();
    }
    if (m_cornerWindow) {
        const int w = m_rowHeader ? m_rowHeader->size().x : 0;
        const int h = m_columnHeader ? m_columnHeader->size().y : 0;
        m_cornerWindow->SetSize(0, 0, w, h);
    }
}

void AbstractGrid::fitAxesToView()
{
    placeViewport();
    GridAxis* cols = columnAxis();
    GridAxis* rows = rowAxis();
    const int columnTotal = cols->totalSize();
    const int rowTotal = rows->totalSize();
    const wxSize avail = availableForTarget(GetClientSize());
    cols->fitToLength(std::max(avail.x, 0));
    rows->fitToLength(std::max(avail.y, 0));
    updateVirtualSize();
    if (cols->totalSize() != columnTotal || rows->totalSize() != rowTotal) {
        refreshCells();
        updateColumnHeaderSizes();
        updateRowHeaderSizes();
        positionEditor();
    }
}

void AbstractGrid::relayoutAll()
{
    placeViewport();
    fitStretchColumn(m_stretchColumn);
    fitAxesToView();
    layoutHeaders();
    positionEditor();
}

namespace {

// Gives the header the axis's sizes: one uniform size, or each section's.
void copyAxisSizes(GridHeader* header, const GridAxis* axis)
{
    if (!header)
        return;
    if (axis->isUniform()) {
        header->setUniformSize(axis->defaultSize());
        return;
    }
    const int n = std::min(axis->count(), header->count());
    for (int i = 0; i < n; ++i)
        header->setSectionSize(i, axis->size(i));
}

} // namespace

void AbstractGrid::updateColumnHeaderSizes()
{
    copyAxisSizes(m_columnHeader.get(), columnAxis());
}

void AbstractGrid::updateRowHeaderSizes()
{
    copyAxisSizes(m_rowHeader.get(), rowAxis());
}

void AbstractGrid::updateHeaders()
{
    for (GridHeader* header : {m_columnHeader.get(), m_rowHeader.get()})
        if (header && header->window())
            header->window()->Update();
}

void AbstractGrid::setCornerWindow(wxWindow* window)
{
    if (m_cornerWindow && m_cornerWindow != window)
        m_cornerWindow->Destroy();
    m_cornerWindow = window;
    if (window)
        window->Reparent(this);
    layoutHeaders();
}

wxSize AbstractGrid::DoGetBestSize() const
{
    long long width = columnAxis()->totalSize();
    long long height = rowAxis()->totalSize();
    if (GridHeader* header = m_rowHeader.get())
        width += header->window() ? header->window()->GetBestSize().x : header->size().x;
    if (GridHeader* header = m_columnHeader.get())
        height += header->window() ? header->window()->GetBestSize().y : header->size().y;
    return wxSize(clampInt(width), clampInt(height));
}

// ---- Sizes ----------------------------------------------------------------------------------------------------

void AbstractGrid::setColWidth(int column, float width)
{
    GridAxis* cols = columnAxis();
    const float minimum = std::max(cols->minimumSize(), 0.0f);
    const bool clamped = width < minimum;
    if (clamped)
        width = minimum;
    const float old = cols->size(column);
    const bool changed = cols->setSize(column, width);
    if (changed && std::fabs(double(width) - double(old)) > 0.0001) {
        onColumnResize(column);
        updateLayout();
    } else if (!changed && !clamped) {
        return;
    }
    quor::GuardedPtr<AbstractGrid> self(this);
    MessageDelegateServer::instance().post(new MessageDelegate0([self] {
        if (AbstractGrid* grid = self.get())
            grid->updateColumnHeaderSizes();
    }));
}

void AbstractGrid::resizeColumnFromHeader(int column, float width)
{
    GridAxis* cols = columnAxis();
    const float minimum = std::max(cols->minimumSize(), 0.0f);
    const float w = std::max(minimum, width);
    const int stretch = m_stretchColumn == -2 ? columnCount() - 1 : m_stretchColumn;
    if (column >= 0 && column == stretch) {
        const int last = columnCount() - 1;
        if (column == last)
            return;
        const float lastWidth = cols->size(last) - float(int(w) - int(cols->size(column)));
        if (lastWidth <= 0.0f)
            return;
        setColWidth(last, std::max(minimum, lastWidth));
        return;
    }
    setColWidth(column, w);
}

void AbstractGrid::onColumnResize(int column)
{
    columnResized.emit(column, int(columnAxis()->size(column)));
    layoutHeaders();
    const int stretch = m_stretchColumn == -2 ? columnCount() - 1 : m_stretchColumn;
    if (column == stretch)
        updateVirtualSize();
    else
        fitStretchColumn(m_stretchColumn);
    positionEditor();
    quor::GuardedPtr<AbstractGrid> self(this);
    MessageDelegateServer::instance().post(new MessageDelegate0([self] {
        if (AbstractGrid* grid = self.get())
            grid->layoutHeaders();
    }));
}

void AbstractGrid::onRowResize(int row)
{
    rowResized.emit(row, int(rowAxis()->size(row)));
    layoutHeaders();
    positionEditor();
}

void AbstractGrid::setRowHeightAt(int row, float height)
{
    height = std::max(height, 0.0f);
    if (height != rowAxis()->size(row)) {
        rowAxis()->setSize(row, height);
        onRowResize(row);
        updateLayout();
    }
}

void AbstractGrid::setDefaultColumnWidth(float width)
{
    columnAxis()->setDefaultSize(width);
    positionEditor();
    updateLayout();
}

void AbstractGrid::setMinimumColumnWidth(float width)
{
    columnAxis()->setMinimumSize(width);
    positionEditor();
    updateLayout();
}

void AbstractGrid::setSeparatorWidth(int width)
{
    columnAxis()->setSeparatorWidth(width);
    rowAxis()->setSeparatorWidth(width);
    positionEditor();
    updateLayout();
}

void AbstractGrid::setRowHeight(float height)
{
    int ux = 16;
    GetScrollPixelsPerUnit(&ux, nullptr);
    // The view scrolls by whole rows.
    SetScrollRate(ux, std::max(int(height), 1));
    rowAxis()->setDefaultSize(height);
    positionEditor();
    updateLayout();
}

void AbstractGrid::updateRowHeight()
{
    if (m_renderer)
        setRowHeight(float(m_renderer->preferredHeight(this)));
}

void AbstractGrid::setRowHeightFollowsFont()
{
    m_rowHeightFollowsFont = true;
    updateRowHeight();
}

// ---- Renderers ------------------------------------------------------------------------------------------------

void AbstractGrid::setDefaultRenderer(quor::RCPtr<IGridCellRenderer> renderer)
{
    if (!renderer)
        renderer = new DefaultGridCellRenderer;
    if (renderer.get() != m_defaultRenderer.get()) {
        m_defaultRenderer = renderer;
        m_renderer = m_defaultRenderer.get();
    }
    updateRowHeight();
    refreshCells();
}

void AbstractGrid::setRenderer(IGridCellRenderer* renderer)
{
    if (renderer != m_renderer) {
        if (renderer) {
            m_renderer = renderer;
            m_defaultRenderer = nullptr;
        } else {
            m_defaultRenderer = new DefaultGridCellRenderer;
            m_renderer = m_defaultRenderer.get();
        }
    }
    updateRowHeight();
    refreshCells();
}

// ---- Options --------------------------------------------------------------------------------------------------

void AbstractGrid::setStretchColumn(int column)
{
    m_stretchColumn = column;
    fitStretchColumn(column);
}

void AbstractGrid::setColumnAlignment(int alignment, int column)
{
    if (column < 0)
        return;
    if (int(m_columnAlignments.size()) <= column)
        m_columnAlignments.resize(column + 1, -1);
    m_columnAlignments[column] = alignment;
    if (GridHeader* header = m_columnHeader.get())
        header->setAlignment(column, alignment);
    refreshCells();
}

void AbstractGrid::setDefaultAlignment(int alignment)
{
    m_defaultAlignment = alignment;
    refreshCells();
}

int AbstractGrid::columnAlignment(int column) const
{
    if (column >= 0 && column < int(m_columnAlignments.size()) && m_columnAlignments[column] != -1)
        return m_columnAlignments[column];
    return m_defaultAlignment;
}

void AbstractGrid::setVerticalCentre()
{
    m_verticalAlignment = 1;
    refreshCells();
}

void AbstractGrid::setEllipsize(bool on)
{
    m_ellipsize = on;
    refreshCells();
}

void AbstractGrid::disableGreyOut()
{
    m_greyWhenDisabled = false;
    refreshCells();
}

void AbstractGrid::setHideScrollBars()
{
    m_hideScrollBars = true;
    setOwnScrollBars(false);
}

void AbstractGrid::setAlternateRows(bool on)
{
    m_alternateRows = on;
    refreshCells();
}

void AbstractGrid::setInactiveLook(bool on)
{
    m_inactiveLook = on;
    refreshCells();
}

void AbstractGrid::setDimUnfocusedSelection(bool on)
{
    m_dimUnfocusedSelection = on;
    refreshCells();
}

void AbstractGrid::setHideInactiveSelection(bool on)
{
    m_hideInactiveSelection = on;
    refreshCells();
}

// ---- Colours --------------------------------------------------------------------------------------------------

void AbstractGrid::storeColour(SmartColour& field, const SmartColour& colour)
{
    field = colour;
    refreshCells();
}

void AbstractGrid::setLineColour(const SmartColour& colour)
{
    m_lineColour = colour;
    updateLayout();
}

void AbstractGrid::setAlternateBackground(const SmartColour& colour)
{
    storeColour(m_alternateBackground, colour);
}

void AbstractGrid::setCellBackground(const SmartColour& colour)
{
    if (&colour != &m_cellBackground)
        m_cellBackground = colour;
    const wxColour value = m_cellBackground.toWxColour();
    ScrolledWindow::SetBackgroundColour(value);
    if (m_viewport)
        m_viewport->SetBackgroundColour(value);
    refreshCells();
}

void AbstractGrid::setTextColour(const SmartColour& colour)
{
    storeColour(m_textColour, colour);
}

void AbstractGrid::setSelectionBackground(const SmartColour& colour)
{
    storeColour(m_selectionBackground, colour);
}

void AbstractGrid::setSelectionText(const SmartColour& colour)
{
    storeColour(m_selectionText, colour);
}

wxColour AbstractGrid::currentBackground() const
{
    if (!m_greyWhenDisabled || (IsEnabled() && !m_inactiveLook))
        return m_cellBackground.toWxColour();
    return m_inactiveBackground.toWxColour();
}

wxColour AbstractGrid::currentText() const
{
    if (!m_greyWhenDisabled || (IsEnabled() && !m_inactiveLook))
        return m_textColour.toWxColour();
    return m_inactiveText.toWxColour();
}

bool AbstractGrid::SetBackgroundColour(const wxColour& colour)
{
    setCellBackground(SmartColour(colour));
    return ScrolledWindow::SetBackgroundColour(colour);
}

bool AbstractGrid::SetForegroundColour(const wxColour& colour)
{
    setTextColour(SmartColour(colour));
    return ScrolledWindow::SetForegroundColour(colour);
}

bool AbstractGrid::SetFont(const wxFont& font)
{
    if (!ScrolledWindow::SetFont(font))
        return false;
    if (m_viewport)
        m_viewport->SetFont(font);
    if (m_rowHeightFollowsFont)
        updateRowHeight();
    return true;
}

// ---- Focus and enabling ---------------------------------------------------------------------------------------

wxSize AbstractGrid::GetWindowBorderSize() const
{
    return isBordered() ? wxSize(2, 2) : wxSize(0, 0);
}

bool AbstractGrid::Enable(bool enable)
{
    const bool changed = ScrolledWindow::Enable(enable);
    if (changed)
        refreshCells();
    return changed;
}

void AbstractGrid::DoEnable(bool enable)
{
    ScrolledWindow::DoEnable(enable);
    refreshCells();
}

bool AbstractGrid::HasFocus() const
{
    if (wxWindow::FindFocus() == this)
        return true;
    return m_viewport && m_viewport->HasFocus();
}

void AbstractGrid::Update()
{
    ScrolledWindow::Update();
    if (m_viewport)
        m_viewport->Update();
}

void AbstractGrid::onAppFocusChanged(wxWindow*, wxWindow* current)
{
    if (current && IsShownOnScreen()) {
        bool inGrid = false;
        for (wxWindow* w = current; w; w = w->GetParent()) {
            if (w == this) {
                inGrid = true;
                break;
            }
        }
        if (inGrid != m_hasFocus) {
            m_hasFocus = inGrid;
            refreshCells();
            if (!inGrid && m_closeEditorOnFocusLoss)
                closeEditorFromHost(quor::CloseEditorAction::Discard);
        }
    } else if (!IsShownOnScreen()) {
        m_hasFocus = false;
    }
    const bool focus = HasFocus();
    if (focus != m_lastFocusState) {
        m_lastFocusState = focus;
        Refresh(false);
    }
}

} // namespace quor::gui::wx
