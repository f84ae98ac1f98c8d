#include "gui/grid/AbstractModelGrid.h"

#include "core/diag/Exception.h"
#include "core/models/Model.h"
#include "core/models/ModelEditorFactory.h"
#include "core/objects/DestroyLater.h"
#include "core/text/String.h"
#include "gui/grid/GridAxis.h"
#include "gui/grid/GridHeader.h"
#include "gui/grid/GridHeaderViewAdapter.h"
#include "gui/grid/GridViewport.h"
#include "gui/wx/App.h"
#include "gui/wx/FreezeScope.h"
#include "gui/wx/HandlerBoundary.h"

#include <wx/brush.h>
#include <wx/dc.h>
#include <wx/pen.h>

#include <algorithm>

namespace quor::gui::wx {

namespace {

// Whether the index addresses something the model has: a whole column needs only its column, anything else the
// model's own test.
bool modelHasIndex(const Model& model, const ModelIndex& index)
{
    if (!index.isValid())
        return false;
    if (index.row() == -1) {
        const int column = index.column();
        return column >= 0 && column < model.columnCount(ModelIndex::root());
    }
    return model.isValidIndex(index);
}

// The selection without the indexes the model does not have; the marks stay when they exist there.
ModelSelection selectionAttachedTo(const ModelSelection& selection, const Model& model)
{
    // The entries of a selection are distinct already: appending them skips the containment test, which costs a
    // hash lookup per entry on large selections.
    ModelSelection result;
    for (const ModelIndex& entry : selection) {
        if (modelHasIndex(model, entry))
            result.append(entry);
    }
    const ModelIndex anchor = modelHasIndex(model, selection.anchor()) ? selection.anchor() : result.at(0);
    const ModelIndex current = modelHasIndex(model, selection.current()) ? selection.current() : result.at(0);
    result.setMarks(anchor, current);
    return result;
}

// Per channel half way from c towards d.
wxColour halfWayColour(const wxColour& c, const wxColour& d)
{
    auto mix = [](int a, int b) { return (unsigned char)(a + (b - a) / 2); };
    return wxColour(mix(c.Red(), d.Red()), mix(c.Green(), d.Green()), mix(c.Blue(), d.Blue()),
                    mix(c.Alpha(), d.Alpha()));
}

// More cells than this in a selection change repaint the whole view instead of each cell.
constexpr int kMaxCellsRepaintedOneByOne = 256;

} // namespace

AbstractModelGrid::AbstractModelGrid(wxWindow* parent, long style) : AbstractGrid(parent, nullptr, nullptr, style)
{
    construct();
}

AbstractModelGrid::AbstractModelGrid(wxWindow* parent, GridAxis* columnAxis, GridAxis* rowAxis, long style)
    : AbstractGrid(parent, columnAxis, rowAxis, style)
{
    construct();
}

void AbstractModelGrid::construct()
{
    m_refreshRequested.connect(this, &AbstractModelGrid::onCoalescedRefresh);
}

AbstractModelGrid::~AbstractModelGrid()
{
    if (Model* model = liveModel())
        disconnectModel(*model);
}

// ---- binding

void AbstractModelGrid::connectModel(Model& model)
{
    model.changed.connect(this, &AbstractModelGrid::onModelChanged);
    model.rowsInserted.connect(this, &AbstractModelGrid::onRowsInserted);
    model.rowsRemoved.connect(this, &AbstractModelGrid::onRowsRemoved);
    model.sourceChanged.connect(this, [this](Model*, Model*) { onSourceChanged(); });
    model.resetDone.connect(this, &AbstractModelGrid::onModelReset);
}

void AbstractModelGrid::disconnectModel(Model& model)
{
    model.changed.disconnect(this);
    model.rowsInserted.disconnect(this);
    model.rowsRemoved.disconnect(this);
    model.sourceChanged.disconnect(this);
    model.resetDone.disconnect(this);
}

void AbstractModelGrid::setModel(Model* model)
{
    Model* old = liveModel();
    if (old && old == model)
        return;
    if (old)
        disconnectModel(*old);
    clearSelection();
    m_model.reset();
    rowAxis()->setCount(0);
    m_model = model;
    modelUpdated();
    if (GridHeader* header = columnHeader())
        header->setModel(model);
    if (GridHeader* header = rowHeader())
        header->setModel(model);
    if (model)
        connectModel(*model);
    updateLayout();
    fullRefresh();
    modelChanged.emit(model);
}

void AbstractModelGrid::clearModel()
{
    clearSelection();
    if (GridHeader* header = columnHeader())
        header->setModel(nullptr);
    if (GridHeader* header = rowHeader())
        header->setModel(nullptr);
    if (Model* model = liveModel())
        disconnectModel(*model);
    m_model.reset();
    rowAxis()->setCount(0);
    updateLayout();
    refreshCells();
    Refresh();
    modelChanged.emit(nullptr);
}

void AbstractModelGrid::setEditorFactory(ModelEditorFactory* factory)
{
    m_editorFactory = factory;
}

void AbstractModelGrid::modelUpdated()
{
    updateLayout();
}

void AbstractModelGrid::updateCounts()
{
    Model* model = liveModel();
    if (!model)
        return;
    columnAxis()->setCount(std::max(model->columnCount(ModelIndex::root()), 0));
    rowAxis()->setCount(std::max(model->rowCount(ModelIndex::root()), 0));
}

void AbstractModelGrid::updateLayout()
{
    updateCounts();
    AbstractGrid::updateLayout();
}

void AbstractModelGrid::fullRefresh()
{
    Model* model = liveModel();
    if (!model)
        return;
    columnAxis()->setCount(std::max(model->columnCount(ModelIndex::root()), 0));
    if (GridHeader* header = columnHeader()) {
        header->setModel(model);
        updateColumnHeaderSizes();
    }
    placeViewport();
    if (GridHeader* header = columnHeader())
        header->window()->Refresh();
    if (GridHeader* header = rowHeader())
        header->window()->Refresh();
    modelUpdated();
}

// ---- model notifications

void AbstractModelGrid::requestCoalescedRefresh()
{
    if (m_refreshPending)
        return;
    m_refreshPending = true;
    App* app = App::instance();
    if (!app || !app->postDelegate(m_refreshRequested))
        onCoalescedRefresh();
}

void AbstractModelGrid::onCoalescedRefresh()
{
    m_refreshPending = false;
    fullRefresh();
    reconcileSelection();
}

void AbstractModelGrid::repaintVisibleRowsFrom(const ModelIndex& /*parent*/, int first, bool rowsRemoved)
{
    // Rows that left the end of the model keep their old pixels unless the whole view is redrawn.
    const long long viewBottom = (long long)viewStart().y + viewport()->GetClientSize().y;
    if (rowsRemoved && rowAxis()->totalSize() < viewBottom && rowAxis()->position(std::max(first, 0)) < viewBottom) {
        refreshCells();
        Refresh();
        return;
    }
    int firstVisible = 0;
    int lastVisible = 0;
    visibleRowRange(firstVisible, lastVisible);
    if (first > lastVisible)
        return;
    ModelSelection rows;
    for (int row = std::max(first, firstVisible); row <= lastVisible; ++row)
        rows.append(ModelIndex(row, -1));
    if (!rows.isEmpty())
        onCellsChanged(rows);
}

void AbstractModelGrid::onRowsInserted(const ModelIndex& parent, int first, int /*last*/)
{
    if (m_coalesceUpdates) {
        requestCoalescedRefresh();
        return;
    }
    updateCounts();
    updateVirtualSize();
    repaintVisibleRowsFrom(parent, first, false);
    updateSelection();
}

void AbstractModelGrid::onRowsRemoved(const ModelIndex& parent, int first, int /*last*/)
{
    if (m_coalesceUpdates) {
        requestCoalescedRefresh();
        return;
    }
    updateCounts();
    updateVirtualSize();
    repaintVisibleRowsFrom(parent, first, true);
    updateSelection();
}

void AbstractModelGrid::onModelChanged(const ModelSelection& cells)
{
    if (m_coalesceUpdates) {
        requestCoalescedRefresh();
        return;
    }
    onCellsChanged(cells);
}

void AbstractModelGrid::onSourceChanged()
{
    updateLayout();
}

void AbstractModelGrid::onModelReset()
{
    if (m_coalesceUpdates) {
        requestCoalescedRefresh();
        return;
    }
    fullRefresh();
    reconcileSelection();
}

void AbstractModelGrid::onCellsChanged(const ModelSelection& cells)
{
    AbstractGrid::onCellsChanged(cells);
    Model* model = liveModel();
    if (!m_keepSelectionOnChange || !model) {
        updateSelection();
        return;
    }
    bool selectedRowVisible = false;
    int firstVisible = 0;
    int lastVisible = 0;
    visibleRowRange(firstVisible, lastVisible);
    for (const ModelIndex& entry : m_selection) {
        if (entry.row() >= firstVisible && entry.row() <= lastVisible) {
            selectedRowVisible = true;
            break;
        }
    }
    const ModelSelection source = selectionAttachedTo(m_sourceSelection, *model->rootModel());
    if (!(source == m_sourceSelection)) {
        m_sourceSelection = source;
        closeEditorFromHost(CloseEditorAction::Discard);
    }
    setSelection(model->mapSelectionFromRoot(source));
    if (selectedRowVisible)
        ensureSelectionVisible();
}

void AbstractModelGrid::updateSelection()
{
    const ModelSelection before = m_sourceSelection;
    if (Model* model = liveModel())
        m_sourceSelection = selectionAttachedTo(model->mapSelectionToRoot(m_selection), *model->rootModel());
    else
        m_sourceSelection.clear();
    if (!(before == m_sourceSelection))
        sourceSelectionChanged.emit(m_sourceSelection);
}

void AbstractModelGrid::reconcileSelection()
{
    Model* model = liveModel();
    if (!model) {
        clearSelection();
        return;
    }
    bool anyGone = false;
    for (const ModelIndex& entry : m_selection) {
        if (!modelHasIndex(*model, entry)) {
            anyGone = true;
            break;
        }
    }
    if (anyGone)
        setSelection(selectionAttachedTo(m_selection, *model));
    else
        updateSelection();
}

// ---- selection

ModelIndex AbstractModelGrid::unitIndex(const ModelIndex& index) const
{
    switch (selectionUnit()) {
    case 1: {
        ModelIndex row = index;
        row.replaceColumn(-1);
        return row;
    }
    case 2:
        return ModelIndex(-1, index.column(), index.holdsNode() ? index.node() : nullptr);
    default:
        return index;
    }
}

ModelSelection AbstractModelGrid::normalised(const ModelSelection& selection, const Model& model) const
{
    const int unit = selectionUnit();
    const bool rows = unit == 1 || (unit == 3 && selection.count() > 1);
    ModelSelection result;
    auto widen = [&](const ModelIndex& index) -> ModelIndex {
        if (rows) {
            ModelIndex row = index;
            row.replaceColumn(-1);
            return row;
        }
        if (unit == 2)
            return ModelIndex(-1, index.column(), index.holdsNode() ? index.node() : nullptr);
        return index;
    };
    // Widening can make two entries equal; until the first entry changes, the distinct entries are appended as
    // they are.
    bool anyWidened = false;
    for (const ModelIndex& entry : selection) {
        if (rows && entry.row() == -1)
            continue;
        if (unit == 2 && entry.isWholeRow())
            continue;
        ModelIndex widened = widen(entry);
        if (!modelHasIndex(model, widened))
            continue;
        anyWidened = anyWidened || !(widened == entry);
        if (anyWidened)
            result.add(widened);
        else
            result.append(widened);
    }
    ModelIndex anchor = selection.anchor().isValid() ? widen(selection.anchor()) : ModelIndex();
    ModelIndex current = selection.current().isValid() ? widen(selection.current()) : ModelIndex();
    if (!modelHasIndex(model, anchor))
        anchor = result.at(0);
    if (!modelHasIndex(model, current))
        current = result.at(0);
    result.setMarks(anchor, current);
    return result;
}

void AbstractModelGrid::repaintSelectionChange(const ModelSelection& before, const ModelSelection& after)
{
    if (before.count() + after.count() > kMaxCellsRepaintedOneByOne) {
        refreshCells();
    } else {
        refreshSelectedCells(before);
        refreshSelectedCells(after);
    }
    Refresh(false);
}

void AbstractModelGrid::keepMarks()
{
    if (!m_selection.contains(m_anchor) || !m_anchor.isValid())
        m_anchor = m_selection.anchor();
    if (m_selection.isEmpty())
        m_cursor = ModelIndex();
    else if (!m_cursor.isValid() || !m_selection.contains(m_cursor))
        m_cursor = m_selection.anchor();
}

void AbstractModelGrid::followSelectionWithEditor()
{
    if (!editor())
        return;
    Model* model = liveModel();
    const ModelIndex first = model ? model->mapFromRoot(m_sourceSelection.at(0)) : ModelIndex();
    if (!first.isValid()) {
        closeEditorFromHost(CloseEditorAction::Commit);
        return;
    }
    const wxRect before = editor()->GetRect();
    m_editRow = first.row();
    if (!first.isWholeRow())
        m_editColumn = first.column();
    positionEditor();
    if (!editor())
        return;
    const wxRect after = editor()->GetRect();
    if (after != before) {
        // Scroll by the editor's displacement so that it keeps its place on the screen.
        const wxPoint start = viewStart();
        scrollToPixel(start + (after.GetPosition() - before.GetPosition()));
        positionEditor();
    }
}

void AbstractModelGrid::setSelection(const ModelSelection& selection)
{
    Model* model = liveModel();
    if (!model || selection == m_selection)
        return;
    const ModelSelection before = m_selection;
    m_selection = normalised(selection, *model);
    const ModelSelection source = selectionAttachedTo(model->mapSelectionToRoot(m_selection), *model->rootModel());
    const bool sourceChanged = !(source == m_sourceSelection);
    const GuardedPtr<AbstractModelGrid> self(this);
    if (sourceChanged) {
        m_sourceSelection = source;
        if (editor())
            closeEditorFromHost(CloseEditorAction::Commit);
    }
    followSelectionWithEditor();
    selectionChanged.emit(m_selection);
    if (!self)
        return;
    if (sourceChanged)
        sourceSelectionChanged.emit(m_sourceSelection);
    if (!self)
        return;
    repaintSelectionChange(before, m_selection);
    keepMarks();
}

void AbstractModelGrid::adoptSourceSelection(const ModelSelection& sourceSelection, bool closeEditor)
{
    Model* model = liveModel();
    if (!model)
        return;
    if (closeEditor && editor())
        closeEditorFromHost(CloseEditorAction::Commit);
    const GuardedPtr<AbstractModelGrid> self(this);
    m_sourceSelection = normalised(sourceSelection, *model->rootModel());
    const ModelSelection before = m_selection;
    m_selection = normalised(model->mapSelectionFromRoot(m_sourceSelection), *model);
    repaintSelectionChange(before, m_selection);
    keepMarks();
    selectionChanged.emit(m_selection);
    if (!self)
        return;
    sourceSelectionChanged.emit(m_sourceSelection);
    if (!self)
        return;
    Refresh(false);
}

void AbstractModelGrid::setSourceSelection(const ModelSelection& selection)
{
    adoptSourceSelection(selection, true);
}

void AbstractModelGrid::setSelectionFrom(const ModelSelection& selection, Model* from)
{
    Model* model = liveModel();
    if (!model || !from)
        return;
    setSelection(model->mapSelectionFromModel(from, selection));
}

ModelSelection AbstractModelGrid::selectionIn(Model* target)
{
    Model* model = liveModel();
    if (!model || !target)
        return ModelSelection();
    return model->mapSelectionToModel(m_selection, target);
}

void AbstractModelGrid::clearSelection()
{
    if (editor())
        closeEditorFromHost(CloseEditorAction::Commit);
    if (!m_selection.isEmpty()) {
        if (liveModel()) {
            setSelection(ModelSelection());
        } else {
            // Without a model setSelection does nothing; the selection still has to go.
            const ModelSelection before = m_selection;
            m_selection.clear();
            m_sourceSelection.clear();
            repaintSelectionChange(before, m_selection);
            selectionChanged.emit(m_selection);
        }
    }
    m_anchor = ModelIndex();
    m_cursor = ModelIndex();
    m_dragPending = false;
}

bool AbstractModelGrid::isSelected(int row, int column) const
{
    return m_selection.contains(index(row, column));
}

void AbstractModelGrid::ensureVisible(const ModelIndex& index)
{
    if (!index.isValid() || index.row() < 0)
        return;
    int column = index.column();
    if (column < 0) {
        // A whole row keeps the horizontal position.
        int row = -1;
        hitTest(viewStart().x, 0, &row, &column);
        column = std::clamp(column, 0, std::max(columnCount() - 1, 0));
    }
    ensureCellVisible(index.row(), column);
}

void AbstractModelGrid::ensureSelectionVisible()
{
    if (!m_selection.isEmpty())
        ensureVisible(m_selection.at(0));
}

void AbstractModelGrid::ensureSourceIndexVisible(const ModelIndex& sourceIndex)
{
    if (Model* model = liveModel())
        ensureVisible(model->mapFromRoot(sourceIndex));
}

void AbstractModelGrid::ensureSourceSelectionVisible(const ModelSelection& sourceSelection)
{
    if (!sourceSelection.isEmpty())
        ensureSourceIndexVisible(sourceSelection.at(0));
}

void AbstractModelGrid::expandAll(bool /*expand*/)
{
}

void AbstractModelGrid::expandCollapse(const ModelIndex& /*index*/, bool /*expand*/)
{
}

// ---- cell queries

Model* AbstractModelGrid::model() const
{
    return liveModel();
}

ModelIndex AbstractModelGrid::index(int row, int column) const
{
    Model* model = liveModel();
    if (!model)
        return ModelIndex();
    return model->index(row, column, ModelIndex::root());
}

ModelIndex AbstractModelGrid::indexAt(int x, int y) const
{
    int row = -1;
    int column = -1;
    hitTest(x, y, &row, &column);
    return index(row, column);
}

ModelIndex AbstractModelGrid::indexAtClientPoint(int x, int y)
{
    const wxPoint start = viewStart();
    return indexAt(x + start.x, y + start.y);
}

ModelIndex AbstractModelGrid::sourceIndexAt(int row, int column) const
{
    return toSourceIndex(index(row, column));
}

ModelIndex AbstractModelGrid::toSourceIndex(const ModelIndex& index) const
{
    Model* model = liveModel();
    return model ? model->mapToRoot(index) : ModelIndex();
}

ModelIndex AbstractModelGrid::fromSourceIndex(const ModelIndex& index) const
{
    Model* model = liveModel();
    return model ? model->mapFromRoot(index) : ModelIndex();
}

String AbstractModelGrid::cellText(int row, int column) const
{
    Model* model = liveModel();
    if (!model)
        return String();
    return model->text(index(row, column), ModelRole::Display);
}

String AbstractModelGrid::cellToolTip(int row, int column) const
{
    Model* model = liveModel();
    if (!model)
        return String();
    return model->text(index(row, column), ModelRole::ToolTip);
}

int AbstractModelGrid::columnSpan(int row, int column) const
{
    if (column < 0)
        return AbstractGrid::columnSpan(row, column);
    Model* model = liveModel();
    if (!model)
        return 0;
    // A span may cover the cells up to the last column, never beyond; a negative one reads as no span.
    const int span = model->columnSpan(index(row, column));
    return std::clamp(span, 0, std::max(columnCount() - column, 0));
}

int AbstractModelGrid::rowSpan(int row, int column) const
{
    if (row < 0)
        return AbstractGrid::rowSpan(row, column);
    Model* model = liveModel();
    if (!model)
        return 0;
    const int span = model->rowSpan(index(row, column));
    return std::clamp(span, 0, std::max(rowCount() - row, 0));
}

int AbstractModelGrid::cellState(int row, int column) const
{
    int state = AbstractGrid::cellState(row, column);
    Model* model = liveModel();
    if (!model)
        return state;
    const ModelIndex cell = index(row, column);
    const ItemFlags flags = model->flags(cell);
    if (flags.has(ItemFlags::CheckBox)) {
        state |= GridCellCheckable;
        bool ok = false;
        const int check = model->data(cell, ModelRole::CheckState).toInt(&ok);
        if (ok && check == 1)
            state |= GridCellChecked;
        else if (ok && check == 2)
            state |= GridCellUndetermined;
    }
    // The model's flag 0x40 draws the item greyed.
    if (flags.has(0x40))
        state |= GridCellDisabled;
    if (m_selection.contains(cell))
        state |= GridCellSelected;
    return state;
}

void AbstractModelGrid::cellColours(const GridCellContext& context, wxColour* background, wxColour* foreground)
{
    AbstractGrid::cellColours(context, background, foreground);
    Model* model = liveModel();
    if (!model || context.has(GridCellSelected))
        return;
    const ModelIndex cell = index(int(context.row), int(context.column));
    auto dim = [this] { return m_greyWhenDisabled && !IsEnabled(); };
    if (background) {
        wxColour colour = cellBackground().toWxColour();
        if (model->colour(cell, ModelRole::BackgroundColour, colour)) {
            if (dim())
                colour = halfWayColour(colour, inactiveBackground().toWxColour());
            *background = wxColour(colour.Red(), colour.Green(), colour.Blue());
        }
    }
    if (foreground) {
        wxColour colour = textColour().toWxColour();
        if (model->colour(cell, ModelRole::TextColour, colour)) {
            if (dim())
                colour = halfWayColour(colour, inactiveText().toWxColour());
            *foreground = wxColour(colour.Red(), colour.Green(), colour.Blue());
        }
    }
}

// ---- editors

wxWindow* AbstractModelGrid::createEditor(int row, int column)
{
    Model* model = liveModel();
    if (row == -1 || column == -1 || !m_editorFactory || !model)
        return nullptr;
    const ModelIndex cell = index(row, column);
    if (!model->flags(cell).has(ItemFlags::Editable))
        return nullptr;
    if (!m_editWithMultipleSelection && m_selection.count() >= 2)
        return nullptr;
    FreezeScope freeze(viewport());
    ModelEditorStyle style;
    style.alignment = columnAlignment(column);
    style.layout = verticalAlignment();
    if (m_editorFactory->usesSourceModel())
        return m_editorFactory->createEditor(viewport(), *model->rootModel(), model->mapToRoot(cell), style, this);
    return m_editorFactory->createEditor(viewport(), *model, cell, style, this);
}

void AbstractModelGrid::destroyEditor(wxWindow* editor, int row, int column)
{
    if (!m_editorFactory) {
        AbstractGrid::destroyEditor(editor, row, column);
        return;
    }
    Model* model = liveModel();
    if (!model) {
        // The factory cannot dispose of an editor of a dead model: the editor goes anyway, and the fault is logged.
        destroyLater(editor);
        try {
            throw Exception(translate(String(L"Model must not be destroyed before the editor")));
        } catch (...) {
            reportCaughtException();
        }
        return;
    }
    const ModelIndex cell = index(row, column);
    if (m_editorFactory->usesSourceModel())
        m_editorFactory->destroyEditor(editor, *model->rootModel(), model->mapToRoot(cell));
    else
        m_editorFactory->destroyEditor(editor, *model, cell);
}

void AbstractModelGrid::editCurrent(bool setFocus)
{
    if (m_selection.isEmpty())
        return;
    const ModelIndex first = m_selection.at(0);
    startEdit(first.row(), first.column(), setFocus);
}

// ---- markers

wxRect AbstractModelGrid::adjustMarkerRect(const wxRect& rect, const ModelIndex& /*index*/)
{
    return rect;
}

void AbstractModelGrid::setInsertMarker(const ModelIndex& index, bool before)
{
    m_insertMarker = index;
    m_insertBefore = before ? 1 : 0;
    refreshCells();
    Refresh(false);
}

void AbstractModelGrid::setDropMarker(const ModelIndex& index)
{
    m_dropMarker = index;
    refreshCells();
    Refresh(false);
}

void AbstractModelGrid::clearDropMarkers()
{
    m_insertMarker = ModelIndex();
    m_dropMarker = ModelIndex();
    refreshCells();
    Refresh(false);
}

wxRect AbstractModelGrid::markerRect(const ModelIndex& marker)
{
    const int row = marker.row();
    const int column = marker.column();
    wxRect rect = marker.isWholeRow() ? rowRect(row) : cellRect(row, column);
    if (column <= 0) {
        const wxRect adjusted = adjustMarkerRect(cellRect(row, std::max(column, 0)), marker);
        const int right = rect.GetRight();
        const int bottom = rect.GetBottom();
        rect.SetLeft(adjusted.GetLeft());
        rect.SetTop(adjusted.GetTop());
        rect.SetRight(right);
        rect.SetBottom(bottom);
    }
    return rect;
}

void AbstractModelGrid::drawOverlay(wxDC& dc, const wxRect& rect)
{
    AbstractGrid::drawOverlay(dc, rect);
    const bool insert = m_insertMarker.isValid() && m_insertMarker.row() >= 0;
    const ModelIndex& marker = m_dropMarker.isValid() && m_dropMarker.row() >= 0 ? m_dropMarker : m_insertMarker;
    if (!marker.isValid() || marker.row() < 0 || marker.row() >= rowCount())
        return;
    const wxRect area = markerRect(marker);
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.SetPen(wxPen(builtinColour(13), 3, wxPENSTYLE_SOLID));
    if (insert) {
        const int y = m_insertBefore ? area.y : area.y + area.height;
        dc.DrawLine(area.x, y, area.x + area.width - 1, y);
    } else {
        dc.DrawRectangle(area.x, area.y, area.width, area.height + 1);
    }
    dc.SetPen(wxNullPen);
    dc.SetBrush(wxNullBrush);
}

HeaderViewGridAdapter* AbstractModelGrid::createHeaderView()
{
    return HeaderViewGridAdapter::create(this);
}

} // namespace quor::gui::wx
