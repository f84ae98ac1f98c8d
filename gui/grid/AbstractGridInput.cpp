// Mouse, keyboard and in-place editing of the virtual grid: hover, tool tips, separator resizing, press, click and
// double-click detection, drag tracking with auto-scroll, navigation keys, edit triggers and the one open editor.
#include "gui/grid/AbstractGrid.h"

#include "core/diag/Logger.h"
#include "gui/grid/GridAxis.h"
#include "gui/grid/GridCellRenderer.h"
#include "gui/grid/GridViewport.h"
#include "gui/wx/AutoScroller.h"
#include "gui/wx/FreezeScope.h"
#include "gui/wx/HandlerBoundary.h"

#include <wx/dcclient.h>
#include <wx/settings.h>
#include <wx/window.h>

#include <algorithm>
#include <cstdlib>

namespace quor::gui::wx {

namespace {

struct DoubleClickRecord {
    long timestamp = 0;
    wxPoint position{-100000, -100000};
    bool valid = false;
};

DoubleClickRecord& lastDoubleClick()
{
    static DoubleClickRecord record;
    return record;
}

bool isPress(const wxMouseEvent& event)
{
    return event.ButtonDown();
}

} // namespace

void AbstractGrid::recordDoubleClick(long timestamp, const wxPoint& position)
{
    lastDoubleClick() = DoubleClickRecord{timestamp, position, true};
}

GridCellEvent AbstractGrid::makeCellEvent(int row, int column, const wxPoint& position, wxMouseEvent* event) const
{
    GridCellEvent cell;
    cell.column = std::clamp(column, 0, std::max(columnCount() - 1, 0));
    cell.row = std::clamp(row, 0, std::max(rowCount() - 1, 0));
    cell.position = position;
    cell.event = event;
    return cell;
}

void AbstractGrid::onViewportMouse(wxMouseEvent& event)
{
    quor::GuardedPtr<AbstractGrid> self(this);
    const wxPoint start = viewStart();
    const wxPoint p(event.GetPosition().x + start.x, event.GetPosition().y + start.y);
    int row = -1;
    int column = -1;
    hitTest(p.x, p.y, &row, &column);

    if (m_toolTips && row >= 0 && column >= 0 && row < rowCount() && column < columnCount() &&
        wxPoint(row, column) != m_toolTipCell) {
        m_viewport->UnsetToolTip();
        const String tip = cellToolTip(row, column);
        if (!tip.empty())
            m_viewport->SetToolTip(tip);
    }
    m_toolTipCell = wxPoint(row, column);

    int hoverRow = row;
    int hoverColumn = column;
    if (column < 0 || column >= columnCount())
        hoverColumn = -1;
    if (row < 0 || row >= rowCount())
        hoverRow = -1;
    GridCellEvent cell = makeCellEvent(row, column, p, &event);
    const wxEventType type = event.GetEventType();

    if (type == wxEVT_LEAVE_WINDOW) {
        if (m_hoverCell != wxPoint(-1, -1)) {
            const wxPoint old = m_hoverCell;
            onHoverLeave(old, event);
            if (!self)
                return;
            m_hoverCell = wxPoint(-1, -1);
        }
        m_viewport->SetCursor(wxNullCursor);
        event.Skip();
        return;
    }
    const wxPoint hover(hoverRow, hoverColumn);
    if (hover != m_hoverCell) {
        const wxPoint old = m_hoverCell;
        if (old != wxPoint(-1, -1)) {
            onHoverLeave(old, event);
            if (!self)
                return;
        }
        m_hoverCell = hover;
        if (hoverRow >= 0 || hoverColumn >= 0) {
            onHoverEnter(cell);
            if (!self)
                return;
        }
    }
    if (type == wxEVT_MOUSEWHEEL)
        return;

    if (isPress(event)) {
        if (!m_captured) {
            if (!m_viewport->HasCapture())
                m_viewport->CaptureMouse();
            m_viewport->SetFocus();
            m_captured = true;
        }
        event.Skip();
    } else if (event.ButtonUp()) {
        if (m_captured) {
            m_captured = false;
            if (m_viewport->HasCapture())
                m_viewport->ReleaseMouse();
        }
        event.Skip();
    }

    if (type == wxEVT_MOTION && !event.Dragging()) {
        m_columnResizeArmed = false;
        m_rowResizeArmed = false;
        const GridAxis* cols = columnAxis();
        const GridAxis* rows = rowAxis();
        if (p.x > cols->separatorWidth() + 3 && cols->distanceToBoundary(p.x) <= 3) {
            const int i = cols->indexAt(cols->boundaryAt(p.x) + cols->separatorWidth()) - 1;
            if (cols->isResizable(i)) {
                m_viewport->SetCursor(wxCursor(wxCURSOR_SIZEWE));
                m_columnResizeArmed = true;
                m_resizeIndex = i;
            }
        }
        if (!m_columnResizeArmed && p.y > rows->separatorWidth() + 3 && rows->distanceToBoundary(p.y) <= 3) {
            const int i = rows->indexAt(rows->boundaryAt(p.y) + rows->separatorWidth()) - 1;
            if (rows->isResizable(i)) {
                m_viewport->SetCursor(wxCursor(wxCURSOR_SIZENS));
                m_rowResizeArmed = true;
                m_resizeIndex = i;
            }
        }
        if (!m_columnResizeArmed && !m_rowResizeArmed && !event.LeftIsDown()) {
            if (m_viewport->HasCapture())
                m_viewport->ReleaseMouse();
            m_captured = false;
            m_viewport->SetCursor(wxNullCursor);
        }
    } else if (type == wxEVT_LEFT_UP) {
        m_selecting = false;
        if (m_viewport->HasCapture())
            m_viewport->ReleaseMouse();
        m_captured = false;
    } else if (isPress(event)) {
        if (event.LeftDown() && m_columnResizeArmed) {
            if (!m_viewport->HasCapture())
                m_viewport->CaptureMouse();
            m_captured = true;
            m_resizeStart = p.x;
            m_resizeStartSize = int(columnAxis()->size(m_resizeIndex));
        } else if (event.LeftDown() && m_rowResizeArmed) {
            if (!m_viewport->HasCapture())
                m_viewport->CaptureMouse();
            m_captured = true;
            m_resizeStart = p.y;
            m_resizeStartSize = int(rowAxis()->size(m_resizeIndex));
        } else {
            if (event.LeftDown())
                m_selecting = true;
            if (event.RightDown() && !wxRect(wxPoint(0, 0), m_viewport->GetClientSize()).Contains(event.GetPosition()))
                return;
            cellPressed.emit(cell);
            if (!self)
                return;
            onCellPress(cell);
            if (!self)
                return;
        }
    } else if (event.ButtonDClick()) {
        m_selecting = false;
        if (m_viewport->HasCapture())
            m_viewport->ReleaseMouse();
        m_captured = false;
        cellDoubleClicked.emit(cell);
        if (!self)
            return;
        onCellDoubleClick(cell);
        if (!self)
            return;
    } else {
        event.Skip();
    }

    // Click detection: a press and a release on the same cell.
    if (event.LeftDown() && !m_columnResizeArmed && !m_rowResizeArmed) {
        m_pressCell = wxPoint(column, row);
        m_pressMoved = false;
    } else if (m_pressCell != wxPoint(-1, -1) && m_pressCell != wxPoint(column, row)) {
        m_pressCell = wxPoint(-1, -1);
        m_pressMoved = true;
    }
    if (event.LeftUp()) {
        onCellRelease(cell);
        if (!self)
            return;
        if (m_pressCell == wxPoint(column, row) && m_pressCell != wxPoint(-1, -1)) {
            onCellClick(cell);
            if (!self)
                return;
        }
        m_pressCell = wxPoint(-1, -1);
    }

    // Dragging with a button held.
    if (type == wxEVT_MOTION && event.Dragging() && (m_captured || m_viewport->HasCapture())) {
        if (m_columnResizeArmed || m_rowResizeArmed) {
            const bool columns = m_columnResizeArmed;
            GridAxis* axis = columns ? columnAxis() : rowAxis();
            int size = m_resizeStartSize + ((columns ? p.x : p.y) - m_resizeStart);
            if (size < 2)
                size = 1;
            size = std::max(size, int(axis->minimumSize()));
            axis->setSize(m_resizeIndex, float(size));
            if (columns)
                onColumnResize(m_resizeIndex);
            else
                onRowResize(m_resizeIndex);
            if (!self)
                return;
            updateLayout();
            Update();
        } else if (m_selecting) {
            m_dragging = true;
            if (!m_autoScrollOnDrag) {
                onCellDrag(cell);
                if (!self)
                    return;
                ensureCellVisible(cell.row, cell.column);
            } else {
                if (!m_autoScroller->isRunning()) {
                    onCellDrag(cell);
                    if (!self)
                        return;
                    m_dragCell = wxPoint(cell.row, cell.column);
                }
                m_dragEvent = std::make_unique<wxMouseEvent>(event);
                m_autoScroller->update(this, m_viewport->ClientToScreen(event.GetPosition()));
                const wxRect client(wxPoint(0, 0), m_viewport->GetClientSize());
                const bool insideX = event.GetPosition().x >= client.x && event.GetPosition().x < client.GetRight() + 1;
                const bool insideY =
                    event.GetPosition().y >= client.y && event.GetPosition().y < client.GetBottom() + 1;
                if (insideX || insideY) {
                    GridCellEvent dragged = cell;
                    if (!insideX)
                        dragged.column = m_dragCell.y >= 0 ? m_dragCell.y : cell.column;
                    if (!insideY)
                        dragged.row = m_dragCell.x >= 0 ? m_dragCell.x : cell.row;
                    m_dragCell = wxPoint(dragged.row, dragged.column);
                    onCellDrag(dragged);
                    if (!self)
                        return;
                    ensureCellVisible(dragged.row, dragged.column);
                }
            }
        }
    }
}

void AbstractGrid::onAutoScroll(int orientation, int direction)
{
    if (!m_dragEvent)
        return;
    const int step = direction > 0 ? 1 : direction < 0 ? -1 : 0;
    int row = m_dragCell.x;
    int column = m_dragCell.y;
    if (orientation == wxHORIZONTAL)
        column += step;
    else
        row += step;
    row = std::clamp(row, 0, std::max(rowCount() - 1, 0));
    column = std::clamp(column, 0, std::max(columnCount() - 1, 0));
    m_toolTipCell = wxPoint(row, column);
    m_dragCell = wxPoint(row, column);
    GridCellEvent cell = makeCellEvent(row, column, m_dragEvent->GetPosition(), m_dragEvent.get());
    quor::GuardedPtr<AbstractGrid> self(this);
    onCellDrag(cell);
    if (self)
        ensureCellVisible(row, column);
}

void AbstractGrid::onCellRelease(GridCellEvent&)
{
    if (m_autoScroller)
        m_autoScroller->stop();
    m_dragging = false;
    m_dragEvent.reset();
}

void AbstractGrid::onCaptureLost()
{
    if (m_autoScroller)
        m_autoScroller->stop();
    m_dragging = false;
    m_dragEvent.reset();
    m_captured = false;
    m_selecting = false;
    m_columnResizeArmed = false;
    m_rowResizeArmed = false;
    m_resizeIndex = 0;
    m_viewport->SetCursor(wxNullCursor);
}

void AbstractGrid::onCellPress(GridCellEvent& cell)
{
    m_pressedWasSelected = isSelected(cell.row, cell.column);
    const bool left = cell.event && cell.event->LeftDown();
    if (left) {
        bool edit = (m_editTriggers & 0x01) != 0;
        if (!edit && (m_editTriggers & 0x02) && m_pressedWasSelected)
            edit = true;
        if (!edit && (m_editTriggers & 0x08) && m_pressedWasSelected && lastDoubleClick().valid) {
            const DoubleClickRecord& last = lastDoubleClick();
            const wxPoint screen = m_viewport->ClientToScreen(cell.event->GetPosition());
            const int dxLimit = wxSystemSettings::GetMetric(wxSYS_DCLICK_X);
            const int dyLimit = wxSystemSettings::GetMetric(wxSYS_DCLICK_Y);
            const int time = wxSystemSettings::GetMetric(wxSYS_DCLICK_MSEC);
            const long elapsed = cell.event->GetTimestamp() - last.timestamp;
            if (std::abs(screen.x - last.position.x) <= std::max(dxLimit, 1) &&
                std::abs(screen.y - last.position.y) <= std::max(dyLimit, 1) && elapsed >= 0 &&
                elapsed <= (time > 0 ? time : 400))
                edit = true;
        }
        if (edit) {
            startEdit(cell.row, cell.column, true);
            return;
        }
    }
    closeEditorFromHost(quor::CloseEditorAction::Commit);
}

void AbstractGrid::onCellClick(GridCellEvent& cell)
{
    if (selection().count() < 2 && ((m_editTriggers & 0x20) || ((m_editTriggers & 0x40) && m_pressedWasSelected))) {
        quor::GuardedPtr<AbstractGrid> self(this);
        startEdit(cell.row, cell.column, true);
        if (!self)
            return;
    }
    cellClicked.emit(cell);
}

void AbstractGrid::onCellDoubleClick(GridCellEvent& cell)
{
    if (m_editTriggers & 0x04)
        startEdit(cell.row, cell.column, true);
    if (cell.event)
        recordDoubleClick(cell.event->GetTimestamp(), m_viewport->ClientToScreen(cell.event->GetPosition()));
}

void AbstractGrid::onCellDrag(GridCellEvent&)
{
}

void AbstractGrid::onHoverEnter(const GridCellEvent& cell)
{
    if (!m_hoverTracking)
        return;
    quor::ModelSelection cells(m_selectionUnit == 1 ? quor::ModelIndex(cell.row, -1)
                                                    : quor::ModelIndex(cell.row, cell.column));
    refreshSelectedCells(cells);
    m_viewport->Refresh(false);
}

void AbstractGrid::onHoverLeave(const wxPoint& cell, wxMouseEvent&)
{
    if (!m_hoverTracking || cell.x < 0)
        return;
    quor::ModelSelection cells(m_selectionUnit == 1 ? quor::ModelIndex(cell.x, -1)
                                                    : quor::ModelIndex(cell.x, std::max(cell.y, 0)));
    refreshSelectedCells(cells);
    m_viewport->Refresh(false);
}

void AbstractGrid::onContextMenu(wxContextMenuEvent& event)
{
    const wxPoint client = ScreenToClient(event.GetPosition());
    if (contextMenuRequested.impl()->nodeCount() == 0)
        event.Skip();
    else
        contextMenuRequested.emit(client.x, client.y);
}

// ---- Keyboard -------------------------------------------------------------------------------------------------

void AbstractGrid::replayKeyToEditor(wxKeyEvent& event)
{
    if (!m_editor)
        return;
    wxWindow* target = m_editor;
    // The key goes to the editor's focused descendant when it has one.
    if (wxWindow* focus = wxWindow::FindFocus()) {
        for (wxWindow* w = focus; w; w = w->GetParent())
            if (w == m_editor) {
                target = focus;
                break;
            }
    }
    wxKeyEvent down(event);
    down.SetEventType(wxEVT_KEY_DOWN);
    down.SetEventObject(target);
    down.SetId(target->GetId());
    wxKeyEvent character(down);
    character.SetEventType(wxEVT_CHAR);
    wxKeyEvent up(down);
    up.SetEventType(wxEVT_KEY_UP);
    quor::GuardedPtr<AbstractGrid> self(this);
    if (!target->GetEventHandler()->ProcessEvent(down) && self && m_editor)
        target->GetEventHandler()->ProcessEvent(character);
    if (self && m_editor)
        target->GetEventHandler()->ProcessEvent(up);
}

void AbstractGrid::onKeyDown(wxKeyEvent& event)
{
    quor::GuardedPtr<AbstractGrid> self(this);
    const int key = event.GetKeyCode();
    const bool ctrl = event.ControlDown();
    const bool shift = event.ShiftDown();
    const bool alt = event.AltDown();
    const bool meta = event.MetaDown();
    switch (key) {
    case WXK_BACK:
    case WXK_DELETE:
    case WXK_NUMPAD_DELETE:
        if (m_deleteKeyEnabled && deleteSelection())
            return;
        break;
    case WXK_TAB:
        if (!ctrl && !alt && !meta) {
            if (tabStaysInGrid(event)) {
                event.StopPropagation();
                if (shift)
                    editPrevious();
                else
                    editNext();
            } else {
                // The focus moves to the next or previous control, as Tab would move it from the grid window.
                Navigate(wxNavigationKeyEvent::FromTab | (shift ? 0 : wxNavigationKeyEvent::IsForward));
            }
            return;
        }
        break;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
    case WXK_F2:
        if (m_editTriggers & 0x10) {
            editCurrent(true);
            return;
        }
        break;
    case WXK_ESCAPE:
        closeEditorFromHost(quor::CloseEditorAction::Discard);
        if (!self)
            return;
        break;
    case WXK_HOME:
    case WXK_END:
    case WXK_NUMPAD_HOME:
    case WXK_NUMPAD_END: {
        const quor::ModelIndex first = selection().at(0);
        const int column = first.isValid() ? std::max(first.column(), 0) : 0;
        const bool home = key == WXK_HOME || key == WXK_NUMPAD_HOME;
        const int targetRow = home ? 0 : std::max(rowCount() - 1, 0);
        if (rowCount() > 0) {
            quor::ModelSelection next;
            if (shift && !ctrl && !alt && !meta && first.isValid()) {
                const quor::ModelIndex target = index(targetRow, column);
                if (model())
                    next.selectRange(first, target, *model());
                else
                    next.selectRange(first, target);
            } else {
                next.select(index(targetRow, column));
            }
            setSelection(next);
            if (!self)
                return;
            ensureSelectionVisible();
        }
        break;
    }
    case WXK_LEFT:
    case WXK_NUMPAD_LEFT:
        moveCursor(-1, 0);
        return;
    case WXK_UP:
    case WXK_NUMPAD_UP:
        moveCursor(0, -1);
        return;
    case WXK_RIGHT:
    case WXK_NUMPAD_RIGHT:
        moveCursor(1, 0);
        return;
    case WXK_DOWN:
    case WXK_NUMPAD_DOWN:
        moveCursor(0, 1);
        return;
    case WXK_PAGEUP:
    case WXK_NUMPAD_PAGEUP:
        ScrollPages(-1);
        break;
    case WXK_PAGEDOWN:
    case WXK_NUMPAD_PAGEDOWN:
        ScrollPages(1);
        break;
    default:
        break;
    }
    if (!self)
        return;
    if ((m_editTriggers & 0x80) && event.GetUnicodeKey() != WXK_NONE && !ctrl && !alt) {
        editCurrent(true);
        if (self && m_editor) {
            m_editor->SetFocus();
            replayKeyToEditor(event);
        }
    }
    if (self)
        event.Skip();
}

void AbstractGrid::onKeyUp(wxKeyEvent& event)
{
    if (event.GetKeyCode() == WXK_TAB)
        event.StopPropagation();
    else
        event.Skip();
}

void AbstractGrid::onCharHook(wxKeyEvent& event)
{
    if (event.GetKeyCode() == WXK_ESCAPE && m_editor) {
        closeEditorFromHost(quor::CloseEditorAction::Discard);
        event.Skip(false);
        return;
    }
    event.Skip();
}

void AbstractGrid::onClose(wxCloseEvent& event)
{
    closeEditorFromHost(quor::CloseEditorAction::Discard);
    event.Skip();
}

// ---- Editing --------------------------------------------------------------------------------------------------

wxWindow* AbstractGrid::startEdit(int row, int column, bool setFocus)
{
    if (m_editor && row == m_editRow && column == m_editColumn) {
        if (setFocus)
            m_editor->SetFocus();
        return m_editor;
    }
    quor::GuardedPtr<AbstractGrid> self(this);
    if (attachEditor(nullptr, row, column, false) && self)
        attachEditor(createEditor(row, column), row, column, setFocus);
    return self ? m_editor : nullptr;
}

bool AbstractGrid::attachEditor(wxWindow* editor, int row, int column, bool setFocus)
{
    FreezeScope freeze(m_viewport);
    if (m_editor) {
        closeEditorFromHost(quor::CloseEditorAction::Commit);
        if (m_editor)
            return false;
    }
    m_editRow = row;
    m_editColumn = column;
    m_editor = editor;
    if (editor) {
        editor->Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
            if (!callAtBoundary([&] { onEditorClosed(event); }))
                event.Skip();
        });
        positionEditor();
        editor->Show();
        if (setFocus)
            editor->SetFocus();
    }
    Refresh(true);
    return true;
}

void AbstractGrid::positionEditor()
{
    if (!m_editor || !m_viewport)
        return;
    wxClientDC dc(m_viewport);
    dc.SetFont(m_viewport->GetFont());
    const wxRect view = cellViewRect(m_editRow, m_editColumn);
    GridCellContext context(this, &dc, view, m_editRow, m_editColumn, 0);
    const wxRect rect = editorRect(context);
    m_editor->SetSize(rect, wxSIZE_AUTO);
}

void AbstractGrid::closeEditorFromHost(quor::CloseEditorAction action)
{
    if (!m_editor)
        return;
    if (m_editRow >= 0 && m_editColumn >= 0) {
        quor::ModelSelection cell(quor::ModelIndex(m_editRow, m_editColumn));
        refreshSelectedCells(cell);
    }
    if (wxWindow* focus = wxWindow::FindFocus()) {
        for (wxWindow* w = focus; w; w = w->GetParent()) {
            if (w == m_editor) {
                if (m_viewport)
                    m_viewport->SetFocus();
                break;
            }
        }
    }
    quor::GuardedPtr<AbstractGrid> self(this);
    wxWindow* editor = m_editor;
    closeEditor(editor, action);
    if (self)
        Refresh(true);
}

void AbstractGrid::closeEditor(wxWindow*& editor, quor::CloseEditorAction action)
{
    quor::GuardedPtr<AbstractGrid> self(this);
    wxWeakRef<wxWindow> alive(editor);
    // A failing transfer or slot (an editor whose model died) is logged; the editor is still closed and destroyed.
    if (action == quor::CloseEditorAction::Commit && alive) {
        try {
            editor->TransferDataFromWindow();
        } catch (...) {
            reportCaughtException();
        }
    }
    bool keep = false;
    bool handled = false;
    if (alive && self) {
        try {
            editorClosing.emit(editor, action, keep, handled);
        } catch (...) {
            keep = false;
            reportCaughtException();
        }
    }
    if (!self)
        return;
    if (alive && !keep) {
        destroyEditor(editor, m_editRow, m_editColumn);
        handled = true;
    }
    if (!keep || !alive) {
        m_editor = nullptr;
        editor = nullptr;
    }
}

void AbstractGrid::onEditorClosed(wxCloseEvent& event)
{
    event.Skip();
    if (m_editRow >= 0 && m_editColumn >= 0) {
        quor::ModelSelection cell(quor::ModelIndex(m_editRow, m_editColumn));
        refreshSelectedCells(cell);
    }
    m_editor = nullptr;
    if (m_viewport)
        m_viewport->SetFocus();
}

void AbstractGrid::onEditorNavigate(wxNavigationKeyEvent& event)
{
    if (!m_editor) {
        event.Skip();
        return;
    }
    if (event.GetDirection())
        editNext();
    else
        editPrevious();
}

bool AbstractGrid::editNext()
{
    if (m_editColumn < columnCount() - 1)
        return editCellAt(m_editRow, m_editColumn + 1);
    if (m_editRow < rowCount() - 1)
        return editCellAt(m_editRow + 1, 0);
    return false;
}

bool AbstractGrid::editPrevious()
{
    if (m_editColumn >= 1)
        return editCellAt(m_editRow, m_editColumn - 1);
    if (m_editRow >= 1)
        return editCellAt(m_editRow - 1, columnCount() - 1);
    return false;
}

bool AbstractGrid::editCellAt(int row, int column)
{
    quor::GuardedPtr<AbstractGrid> self(this);
    setSelection(quor::ModelSelection(index(row, column)));
    if (!self)
        return false;
    return startEdit(row, column, true) != nullptr;
}

bool AbstractGrid::isOnCheckBox(const quor::ModelIndex& index, const wxPoint& point)
{
    const wxRect cell = cellRect(index.row(), index.column());
    const wxRect box = m_renderer ? m_renderer->checkBoxRect(cell, {columnAlignment(index.column()), this})
                                  : gridCheckBoxRect(cell, {columnAlignment(index.column()), this});
    return box.Contains(point);
}

// ---- Finding rows by text -------------------------------------------------------------------------------------

int AbstractGrid::findRowWithPrefix(const String& text, int column, int fromRow)
{
    const size_t length = text.length();
    for (int r = std::max(fromRow, 0); r < rowCount(); ++r) {
        const String cell = cellText(r, column);
        if (cell.length() >= length && cell.Left(length).CmpNoCase(text) == 0)
            return r;
    }
    return -1;
}

bool AbstractGrid::selectRowWithPrefix(const String& text, int column, int fromRow)
{
    const int row = findRowWithPrefix(text, column, fromRow);
    if (row < 0)
        return false;
    setSelection(quor::ModelSelection(index(row, column)));
    ensureSelectionVisible();
    SetFocus();
    return true;
}

int AbstractGrid::findRow(const String& text, int column, int fromRow)
{
    for (int r = std::max(fromRow, 0); r < rowCount(); ++r) {
        wxString cell = cellText(r, column);
        cell.Trim(true);
        if (cell.length() == text.length() && cell.CmpNoCase(text) == 0)
            return r;
    }
    return -1;
}

int AbstractGrid::selectRow(const String& text, int column, int fromRow)
{
    const int row = findRow(text, column, fromRow);
    if (row >= 0) {
        setSelection(quor::ModelSelection(index(row, column)));
        ensureSelectionVisible();
        SetFocus();
    }
    return row;
}

} // namespace quor::gui::wx
