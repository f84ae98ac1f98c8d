// How the model-bound grid answers the user: presses, drags, releases, keys, check boxes, double clicks, the
// context menu and the drag-and-drop markers.
#include "core/models/Model.h"
#include "gui/grid/AbstractModelGrid.h"
#include "gui/grid/GridCellRenderer.h"
#include "gui/grid/GridViewport.h"
#include "gui/wx/DpiScale.h"

#include <wx/event.h>
#include <wx/settings.h>

namespace quor::gui::wx {

namespace {

// Whether anything is connected to the signal (slots of receivers that died count until the next emission).
template <class S> bool signalHasSlots(const S& signal)
{
    return signal.impl()->nodeCount() > 0;
}

// The system's drag threshold along one axis, scaled for the window; a toolkit without the metric gives 4.
int modelGridDragThreshold(wxWindow* window, wxSystemMetric metric)
{
    const int value = wxSystemSettings::GetMetric(metric, window);
    return ScaleForDpi(window, value > 0 ? value : 4);
}

bool isEnterKeyCode(int key)
{
    return key == WXK_RETURN || key == WXK_NUMPAD_ENTER;
}

} // namespace

void AbstractModelGrid::emitClicked(const ModelIndex& index)
{
    const GuardedPtr<AbstractModelGrid> self(this);
    if (signalHasSlots(clicked))
        clicked.emit(index);
    if (self && signalHasSlots(sourceClicked))
        sourceClicked.emit(toSourceIndex(index));
}

ModelSelection AbstractModelGrid::pressSelection(const ModelIndex& index, bool ctrl, bool shift)
{
    Model& model = *liveModel();
    const bool anchorValid = m_anchor.isValid();
    ModelSelection selection;
    auto single = [&] {
        selection = ModelSelection(index);
        m_anchor = index;
        m_cursor = index;
    };
    auto toggled = [&](ModelIndex pressed) {
        selection = m_selection;
        selection.toggle(pressed);
        selection.setMarks(pressed, pressed);
    };
    switch (selectionMode()) {
    case 1:
        selection = ModelSelection(index);
        m_cursor = index;
        break;
    case 2:
        toggled(index);
        m_cursor = index;
        break;
    case 3:
        if (shift && anchorValid) {
            selection.selectRange(m_anchor, index, model);
            m_cursor = index;
        } else {
            single();
        }
        break;
    case 4:
    case 5: {
        const bool extended = selectionMode() == 4;
        if (ctrl || (!extended && !(shift && anchorValid))) {
            ModelIndex pressed = index;
            // Cells whose selection holds whole rows toggle whole rows too.
            if (ctrl && selectionUnit() == 3 && m_selection.at(0).isWholeRow())
                pressed.replaceColumn(-1);
            toggled(pressed);
            m_anchor = pressed;
            m_cursor = pressed;
        } else if (shift && anchorValid) {
            if (!extended)
                selection = m_selection;
            selection.selectRange(m_anchor, index, model);
            m_cursor = index;
        } else {
            single();
        }
        break;
    }
    default:
        break;
    }
    return selection;
}

void AbstractModelGrid::onCellPress(GridCellEvent& event)
{
    if (!liveModel())
        return;
    const GuardedPtr<AbstractModelGrid> self(this);
    AbstractGrid::onCellPress(event);
    if (!self)
        return;
    const ModelIndex cell = index(event.row, event.column);
    if (!m_clickOnRelease) {
        emitClicked(cell);
        if (!self)
            return;
    }
    if (!liveModel())
        return;
    const ModelIndex pressed = unitIndex(cell);
    m_dragBaseSelection.clear();
    m_dragBaseFilled = false;
    m_dragStarted = false;
    wxMouseEvent* mouse = event.event;
    const bool right = mouse && (mouse->GetEventType() == wxEVT_RIGHT_DOWN);
    const bool ctrl = mouse && mouse->ControlDown();
    const bool shift = mouse && mouse->ShiftDown();
    if (right) {
        if (m_selection.contains(pressed) || !m_rightClickSelects)
            return;
    } else if (signalHasSlots(beginDrag)) {
        m_pressPoint = event.position;
        if (selectionMode() == 1) {
            setSelection(ModelSelection(pressed));
            if (!self)
                return;
            m_dragPending = true;
            m_pressedIndex = pressed;
            return;
        }
        if (m_selection.contains(pressed) && (!ctrl || !mouse)) {
            m_dragPending = true;
            m_pressedIndex = pressed;
            return;
        }
        m_dragPending = false;
    }
    if (pressed.row() == -1 || event.column == -1) {
        clearSelection();
        return;
    }
    const ModelSelection selection = pressSelection(pressed, ctrl, shift);
    if (selection.isEmpty())
        clearSelection();
    else
        setSelection(selection);
}

void AbstractModelGrid::startDrag(GridCellEvent& event)
{
    m_hoverCell = wxPoint(-1, -1);
    m_pressCell = wxPoint(-1, -1);
    m_dragStarted = true;
    beginDrag.emit(event);
}

void AbstractModelGrid::onCellDrag(GridCellEvent& event)
{
    Model* model = liveModel();
    if (!model || m_selection.isEmpty())
        return;
    if (m_dragPending) {
        if (!m_immediateDrag) {
            const int dx = event.position.x - m_pressPoint.x;
            const int dy = event.position.y - m_pressPoint.y;
            const int tx = modelGridDragThreshold(this, wxSYS_DRAG_X);
            const int ty = modelGridDragThreshold(this, wxSYS_DRAG_Y);
            if (dx * dx + dy * dy <= tx * tx + ty * ty)
                return;
        }
        // One drag per press: the moves that follow belong to it.
        m_dragPending = false;
        m_pressedIndex = ModelIndex();
        startDrag(event);
        return;
    }
    if (m_immediateDrag) {
        if (!m_dragStarted)
            startDrag(event);
        return;
    }
    if (m_dragStarted)
        return;
    const ModelIndex cell = index(event.row, event.column);
    if (!cell.isValid() || (cell == m_anchor && m_selection.count() == 1))
        return;
    ModelSelection selection;
    const int mode = selectionMode();
    if (mode == 1 || !m_anchor.isValid()) {
        selection = ModelSelection(cell);
    } else if (mode == 2 || mode == 3) {
        selection.selectRange(m_anchor, cell, *model);
    } else if (mode == 4 || mode == 5) {
        if (!m_dragBaseFilled) {
            m_dragBaseSelection = m_selection;
            m_dragBaseFilled = true;
        }
        selection = m_dragBaseSelection;
        if (m_selection.contains(m_anchor))
            selection.selectRange(m_anchor, cell, *model);
        else
            selection.deselectRange(m_anchor, cell, *model);
    } else {
        return;
    }
    setSelection(selection);
}

void AbstractModelGrid::onCellRelease(GridCellEvent& event)
{
    if (m_dragPending) {
        m_dragPending = false;
        if (m_pressedIndex.isValid()) {
            const ModelIndex pressed = m_pressedIndex;
            m_pressedIndex = ModelIndex();
            setSelection(ModelSelection(pressed));
        }
    }
    AbstractGrid::onCellRelease(event);
}

void AbstractModelGrid::onCaptureLost()
{
    if (m_dragPending) {
        m_dragPending = false;
        if (m_pressedIndex.isValid()) {
            const ModelIndex pressed = m_pressedIndex;
            m_pressedIndex = ModelIndex();
            setSelection(ModelSelection(pressed));
        }
    }
    AbstractGrid::onCaptureLost();
}

void AbstractModelGrid::onCellClick(GridCellEvent& event)
{
    const GuardedPtr<AbstractModelGrid> self(this);
    Model* model = liveModel();
    if (model) {
        const ModelIndex cell = index(event.row, event.column);
        if (m_clickOnRelease) {
            emitClicked(cell);
            if (!self)
                return;
            model = liveModel();
        }
        const ItemFlags flags = model ? model->flags(cell) : ItemFlags(0);
        if (flags.has(ItemFlags::CheckBox) && !flags.has(ItemFlags::ReadOnlyCheck) && renderer()) {
            CheckBoxPlacement placement;
            placement.alignment = columnAlignment(event.column);
            placement.window = this;
            const wxRect box = renderer()->checkBoxRect(cellRect(event.row, event.column), placement);
            if (box.Contains(event.position)) {
                toggleCheck(cell);
                if (!self)
                    return;
            }
        }
    }
    AbstractGrid::onCellClick(event);
}

void AbstractModelGrid::onCellDoubleClick(GridCellEvent& event)
{
    if (!liveModel())
        return;
    const GuardedPtr<AbstractModelGrid> self(this);
    const ModelIndex cell = index(event.row, event.column);
    if (signalHasSlots(doubleClicked))
        doubleClicked.emit(cell);
    if (!self)
        return;
    if (signalHasSlots(activated))
        activated.emit(cell);
    if (!self)
        return;
    if (signalHasSlots(sourceActivated))
        sourceActivated.emit(toSourceIndex(cell));
    if (!self)
        return;
    if (m_doubleClickTogglesCheck)
        toggleCheck(cell);
    if (!self)
        return;
    AbstractGrid::onCellDoubleClick(event);
}

void AbstractModelGrid::toggleCheck(const ModelIndex& index)
{
    Model* model = liveModel();
    if (!model || !index.isValid())
        return;
    const ItemFlags flags = model->flags(index);
    if (!flags.has(ItemFlags::CheckBox) || flags.has(ItemFlags::ReadOnlyCheck))
        return;
    bool ok = false;
    // Set (1) and undetermined (2) both read as checked, so both become clear.
    const bool checked = model->data(index, ModelRole::CheckState).toInt(&ok) != 0 && ok;
    if (!model->setData(index, ModelRole::CheckState, Variant(!checked)))
        return;
    if (index.row() >= 0 && !index.isWholeRow()) {
        refreshSelectedCells(ModelSelection(ModelIndex(index.row(), index.column())));
        Refresh(false);
    }
    checkToggled.emit(index, !checked);
}

// ---- keys

void AbstractModelGrid::onKeyDown(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    m_enterDown = isEnterKeyCode(key);
    if (key == WXK_RETURN || key == WXK_SPACE) {
        if (m_enterTogglesCheck && !m_selection.isEmpty())
            toggleCheck(m_selection.at(0));
        event.Skip();
        AbstractGrid::onKeyDown(event);
        return;
    }
    int dx = 0;
    int dy = 0;
    switch (key) {
    case WXK_LEFT:
    case WXK_NUMPAD_LEFT:
        dx = -1;
        break;
    case WXK_RIGHT:
    case WXK_NUMPAD_RIGHT:
        dx = 1;
        break;
    case WXK_UP:
    case WXK_NUMPAD_UP:
        dy = -1;
        break;
    case WXK_DOWN:
    case WXK_NUMPAD_DOWN:
        dy = 1;
        break;
    default:
        event.Skip();
        AbstractGrid::onKeyDown(event);
        return;
    }
    if (!m_selection.isEmpty() && dx != 0 && columnCount() == 1) {
        expandCollapse(m_selection.at(0), dx > 0);
        return;
    }
    const int mode = selectionMode();
    const GuardedPtr<AbstractModelGrid> self(this);
    if (event.ShiftDown() && mode >= 2 && mode <= 5)
        extendSelection(dx, dy);
    else
        moveCursor(dx, dy);
    if (self && !HasFocus())
        viewport()->SetFocus();
}

void AbstractModelGrid::onKeyUp(wxKeyEvent& event)
{
    if (!isEnterKeyCode(event.GetKeyCode())) {
        AbstractGrid::onKeyUp(event);
        return;
    }
    const bool wasDown = m_enterDown;
    m_enterDown = false;
    if (wasDown && signalHasSlots(activated) && !m_selection.isEmpty()) {
        activated.emit(m_selection.at(0));
        return;
    }
    event.Skip();
}

bool AbstractModelGrid::moveCursor(int dx, int dy)
{
    Model* model = liveModel();
    if (!model)
        return false;
    if (m_selection.isEmpty()) {
        const int rows = model->rowCount(ModelIndex::root());
        if (rows <= 0 || model->columnCount(ModelIndex::root()) <= 0)
            return false;
        setSelection(ModelSelection(index(dy > 0 ? 0 : rows - 1, 0)));
        ensureSelectionVisible();
        return true;
    }
    ModelSelection moved = m_selection;
    if (m_moveFromCurrent) {
        const ModelIndex current = m_selection.current().isValid() ? m_selection.current() : m_selection.at(0);
        moved = ModelSelection(current);
    }
    if (!moved.offset(*model, dx, dy))
        return false;
    setSelection(moved);
    ensureSelectionVisible();
    return true;
}

void AbstractModelGrid::extendSelection(int dx, int dy)
{
    Model* model = liveModel();
    if (!model || m_selection.isEmpty())
        return;
    ModelIndex current = m_selection.current().isValid() ? m_selection.current() : m_selection.at(0);
    if (!model->offsetIndex(current, dx, dy))
        return;
    const ModelIndex anchor = m_selection.anchor().isValid() ? m_selection.anchor() : m_selection.at(0);
    ModelSelection range;
    range.selectRange(anchor, current, *model);
    setSelection(range);
    ensureVisible(current);
}

bool AbstractModelGrid::deleteSelection()
{
    Model* model = liveModel();
    if (!model)
        return false;
    return model->removeRows(m_selection);
}

bool AbstractModelGrid::tabStaysInGrid(wxKeyEvent& /*event*/)
{
    Model* model = liveModel();
    if (!model || m_selection.count() != 1)
        return false;
    const ItemFlags flags = model->flags(m_selection.at(0));
    return flags.has(ItemFlags::CheckBox) && flags.has(ItemFlags::Editable);
}

void AbstractModelGrid::onContextMenu(wxContextMenuEvent& event)
{
    AbstractGrid::onContextMenu(event);
    const GuardedPtr<AbstractModelGrid> self(this);
    const ModelIndex first = m_sourceSelection.at(0);
    if (signalHasSlots(contextMenu)) {
        event.Skip(false);
        contextMenu.emit(first);
        if (!self)
            return;
    }
    if (signalHasSlots(contextMenuAt)) {
        event.Skip(false);
        contextMenuAt.emit(first, event.GetPosition());
    }
}

} // namespace quor::gui::wx
