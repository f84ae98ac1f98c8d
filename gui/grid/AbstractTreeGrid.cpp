#include "gui/grid/AbstractTreeGrid.h"

#include "core/models/ModelProxy.h"
#include "gui/grid/GridCellRenderer.h"
#include "gui/wx/DpiScale.h"
#include "gui/wx/FreezeScope.h"

#include <wx/dc.h>
#include <wx/renderer.h>

#include <algorithm>
#include <optional>

namespace quor::gui::wx {

AbstractTreeGrid::AbstractTreeGrid(wxWindow* parent, long style) : AbstractModelGrid(parent, style)
{
    m_topModel = &m_treeProxy;
    setRowHeightFollowsFont();
    updateMetrics();
}

AbstractTreeGrid::~AbstractTreeGrid()
{
    // The tree proxy goes before the model-bound grid: nothing of it may reach the grid meanwhile.
    if (Model* bound = liveModel())
        disconnectModel(*bound);
}

void AbstractTreeGrid::updateMetrics()
{
    m_glyphSize = wxRendererNative::Get().GetExpanderSize(this);
    if (m_glyphSize.x <= 0 || m_glyphSize.y <= 0) {
        const int side = ScaleForDpi(this, 10);
        m_glyphSize = wxSize(side, side);
    }
    m_scaledIndent = ScaleForDpi(this, m_indent);
    m_scaledGlyphMarginLeft = ScaleForDpi(this, m_glyphMarginLeft);
    m_scaledGlyphMarginRight = ScaleForDpi(this, m_glyphMarginRight);
}

void AbstractTreeGrid::setIndent(int indent)
{
    if (indent == m_indent)
        return;
    m_indent = indent;
    updateMetrics();
    refreshCells();
}

// ---- binding

void AbstractTreeGrid::rebind()
{
    AbstractModelGrid::setModel(m_topModel);
    m_treeProxy.notifyChanged();
}

void AbstractTreeGrid::setModel(Model* model)
{
    // Rows of another tree are other items: the selection does not carry over.
    if (model != m_treeProxy.sourceModel())
        clearSelection();
    m_treeProxy.setSourceModel(model);
    rebind();
}

void AbstractTreeGrid::setTopProxy(ModelProxy* proxy)
{
    clearSelection();
    if (proxy) {
        m_topModel = proxy;
        proxy->setSourceModel(&m_treeProxy);
    } else {
        m_topModel = &m_treeProxy;
    }
    rebind();
}

void AbstractTreeGrid::clearModel()
{
    AbstractModelGrid::clearModel();
}

Model* AbstractTreeGrid::model() const
{
    return m_topModel;
}

ModelIndex AbstractTreeGrid::toSourceIndex(const ModelIndex& index) const
{
    return m_topModel->mapToRoot(index);
}

ModelIndex AbstractTreeGrid::toTree(const ModelIndex& topIndex) const
{
    if (m_topModel == &m_treeProxy)
        return topIndex;
    return m_topModel->mapToModel(topIndex, &m_treeProxy);
}

ModelIndex AbstractTreeGrid::fromTree(const ModelIndex& treeIndex) const
{
    if (m_topModel == &m_treeProxy)
        return treeIndex;
    return m_topModel->mapFromModel(&m_treeProxy, treeIndex);
}

// ---- expansion

bool AbstractTreeGrid::isExpanded(const ModelIndex& index) const
{
    const ModelIndex tree = toTree(index);
    return tree.isValid() && m_treeProxy.isRowOpen(tree);
}

bool AbstractTreeGrid::isSourceExpanded(const ModelIndex& sourceIndex) const
{
    const ModelIndex tree = m_treeProxy.mapFromRoot(sourceIndex);
    return tree.isValid() && m_treeProxy.isRowOpen(tree);
}

int AbstractTreeGrid::level(const ModelIndex& index) const
{
    if (!index.isValid() || (index.column() != 0 && !index.isWholeRow()))
        return 0;
    const ModelIndex tree = toTree(index);
    return tree.isValid() ? m_treeProxy.indentLevel(tree) : 0;
}

void AbstractTreeGrid::notifyExpanded(const ModelIndex& treeIndex, bool expanded)
{
    if (expandedChanged.impl()->nodeCount() == 0)
        return;
    expandedChanged.emit(fromTree(treeIndex), expanded);
}

void AbstractTreeGrid::toggleExpanded(const ModelIndex& treeIndex)
{
    if (!treeIndex.isValid())
        return;
    const bool before = m_treeProxy.isRowOpen(treeIndex);
    m_treeProxy.toggleRow(treeIndex);
    const bool after = m_treeProxy.isRowOpen(treeIndex);
    if (before == after)
        return;
    if (after)
        revealChildren(treeIndex);
    notifyExpanded(treeIndex, after);
}

void AbstractTreeGrid::setExpanded(const ModelIndex& treeIndex, bool expand)
{
    if (!treeIndex.isValid())
        return;
    const bool changed = expand ? m_treeProxy.expandRow(treeIndex) : m_treeProxy.collapseRow(treeIndex);
    if (!changed)
        return;
    if (expand)
        revealChildren(treeIndex);
    notifyExpanded(treeIndex, expand);
}

void AbstractTreeGrid::revealChildren(const ModelIndex& treeIndex)
{
    Model* source = m_treeProxy.sourceModel();
    if (!source)
        return;
    const ModelIndex node = m_treeProxy.mapToSource(treeIndex);
    if (!node.isValid())
        return;
    const int children = source->rowCount(node);
    if (children <= 0)
        return;
    const ModelIndex lastChild = fromTree(m_treeProxy.mapFromSource(source->index(children - 1, 0, node)));
    const ModelIndex top = fromTree(treeIndex);
    std::optional<FreezeScope> freeze;
    if (!IsBeingDeleted())
        freeze.emplace(this);
    ensureVisible(lastChild);
    ensureVisible(top);
}

void AbstractTreeGrid::setSourceExpanded(const ModelIndex& sourceIndex, bool expand)
{
    m_treeProxy.revealIndex(sourceIndex);
    setExpanded(m_treeProxy.mapFromRoot(sourceIndex), expand);
}

void AbstractTreeGrid::expandAll(bool expand)
{
    m_treeProxy.setAllExpanded(expand);
}

void AbstractTreeGrid::expandCollapse(const ModelIndex& index, bool expand)
{
    setExpanded(toTree(index), expand);
}

void AbstractTreeGrid::ensureSourceIndexVisible(const ModelIndex& sourceIndex)
{
    m_treeProxy.revealIndex(sourceIndex);
    AbstractModelGrid::ensureSourceIndexVisible(sourceIndex);
}

void AbstractTreeGrid::ensureSourceSelectionVisible(const ModelSelection& sourceSelection)
{
    for (const ModelIndex& entry : sourceSelection)
        m_treeProxy.revealIndex(entry);
    if (!sourceSelection.isEmpty())
        ensureSourceIndexVisible(sourceSelection.at(0));
}

// ---- geometry

wxRect AbstractTreeGrid::indentedRect(const wxRect& cell, const ModelIndex& index) const
{
    const int shift = std::max(level(index), 0) * m_scaledIndent;
    wxRect indented = cell;
    indented.x += shift;
    indented.width = std::max(cell.width - shift, 0);
    return indented;
}

wxRect AbstractTreeGrid::glyphRect(const wxRect& indented) const
{
    return wxRect(indented.x + m_scaledGlyphMarginLeft, indented.y + std::max(0, (indented.height - m_glyphSize.y) / 2),
                  m_glyphSize.x, m_glyphSize.y);
}

wxRect AbstractTreeGrid::treeContentRect(const wxRect& indented) const
{
    const int shift = m_scaledGlyphMarginLeft + m_glyphSize.x + m_scaledGlyphMarginRight - 1;
    wxRect content = indented;
    content.x += shift;
    content.width = std::max(indented.width - shift, 0);
    return content;
}

wxRect AbstractTreeGrid::adjustMarkerRect(const wxRect& rect, const ModelIndex& index)
{
    return indentedRect(rect, index);
}

wxRect AbstractTreeGrid::cellRect(int row, int column) const
{
    const wxRect cell = AbstractGrid::cellRect(row, column);
    if (column != 0)
        return cell;
    const wxRect indented = indentedRect(cell, index(row, column));
    if (indented.width < 1)
        return cell;
    return treeContentRect(indented);
}

wxRect AbstractTreeGrid::editorRect(GridCellContext& context)
{
    const int row = int(context.row);
    const int column = int(context.column);
    // The context may already hold the narrowed rectangle: start again from the whole cell on the screen.
    wxRect cell = AbstractGrid::cellRect(row, column);
    cell.Offset(-viewStart());
    wxRect rect = indentedRect(cell, index(row, column));
    if (column == 0)
        rect = treeContentRect(rect);
    context.cellRect = rect;
    context.contentRect = rect;
    return renderer() ? renderer()->editorRect(context) : rect;
}

// ---- painting

void AbstractTreeGrid::drawIndentBackground(GridCellContext& context, const wxRect& rect)
{
    wxDC& dc = *context.dc;
    dc.SetBrush(wxBrush(context.background, wxBRUSHSTYLE_SOLID));
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(rect);
}

void AbstractTreeGrid::drawExpander(GridCellContext& context, const wxRect& rect, bool expanded)
{
    wxRendererNative::Get().DrawTreeItemButton(this, *context.dc, rect, expanded ? int(wxCONTROL_EXPANDED) : 0);
}

void AbstractTreeGrid::drawCell(GridCellContext& context, wxDC& dc, const wxRect& rect)
{
    const int row = int(context.row);
    if (context.column != 0 || !liveModel()) {
        AbstractModelGrid::drawCell(context, dc, rect);
        return;
    }
    const wxRect cell = AbstractGrid::cellRect(row, 0);
    const ModelIndex topIndex = index(row, 0);
    const wxRect indented = indentedRect(cell, topIndex);
    if (indented.width < 1) {
        AbstractModelGrid::drawCell(context, dc, rect);
        return;
    }
    // The grid clipped to the content area; the indent band and the glyph lie left of it.
    dc.DestroyClippingRegion();
    dc.SetClippingRegion(cell);
    const wxRect glyph = glyphRect(indented);
    const wxRect content = treeContentRect(indented);
    cellColours(context, &context.background, &context.foreground);
    const ModelIndex tree = toTree(topIndex);
    const bool hasChildren = tree.isValid() && m_treeProxy.hasChildren(tree);
    const bool expanded = hasChildren && m_treeProxy.isRowOpen(tree);
    if (expanded)
        context.state |= GridCellExpanded;
    drawIndentBackground(context, wxRect(cell.x, cell.y, content.x - cell.x, cell.height));
    if (hasChildren)
        drawExpander(context, glyph, expanded);
    context.cellRect = content;
    context.contentRect = content;
    AbstractModelGrid::drawCell(context, dc, content);
}

// ---- mouse

void AbstractTreeGrid::onCellPress(GridCellEvent& event)
{
    const GuardedPtr<AbstractTreeGrid> self(this);
    AbstractModelGrid::onCellPress(event);
    if (!self || !liveModel() || event.column != 0 || event.row < 0)
        return;
    if (event.event && event.event->GetEventType() == wxEVT_RIGHT_DOWN)
        return;
    const ModelIndex topIndex = index(event.row, event.column);
    const wxRect indented = indentedRect(AbstractGrid::cellRect(event.row, event.column), topIndex);
    if (indented.width <= 0)
        return;
    // The glyph's hit box is 3 pixels larger on every side than the glyph.
    if (glyphRect(indented).Inflate(3).Contains(event.position))
        toggleExpanded(toTree(topIndex));
}

void AbstractTreeGrid::onCellDoubleClick(GridCellEvent& event)
{
    const Model* boundTop = liveModel();
    const Model* boundSource = m_treeProxy.sourceModel();
    const GuardedPtr<AbstractTreeGrid> self(this);
    AbstractModelGrid::onCellDoubleClick(event);
    if (!self || !boundTop || liveModel() != boundTop || m_treeProxy.sourceModel() != boundSource)
        return;
    if (m_doubleClickExpands)
        toggleExpanded(toTree(index(event.row, event.column)));
}

} // namespace quor::gui::wx
