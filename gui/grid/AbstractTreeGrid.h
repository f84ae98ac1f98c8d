// A hierarchical model shown as a grid: a tree proxy flattens the expanded part of the model into rows, and the
// first column is indented by depth and carries the expand/collapse glyphs.
#pragma once

#include "core/models/ModelProxyTree.h"
#include "gui/grid/AbstractModelGrid.h"

namespace quor {
class ModelProxy;
}

namespace quor::gui::wx {

class AbstractTreeGrid : public AbstractModelGrid {
public:
    AbstractTreeGrid(wxWindow* parent, long style);
    ~AbstractTreeGrid() override;

    // Expands the ancestors of a root-source index, then expands or collapses the node itself.
    virtual void setSourceExpanded(const quor::ModelIndex& sourceIndex, bool expand);
    // Whether the node of an index of the top model is expanded.
    virtual bool isExpanded(const quor::ModelIndex& index) const;
    virtual bool isSourceExpanded(const quor::ModelIndex& sourceIndex) const;
    // The depth of a node for a column-0 or whole-row index of the top model, else 0.
    virtual int level(const quor::ModelIndex& index) const;
    virtual void drawIndentBackground(GridCellContext& context, const wxRect& rect);
    virtual void drawExpander(GridCellContext& context, const wxRect& rect, bool expanded);
    // Emits expandedChanged with the tree-proxy index mapped into the top model.
    virtual void notifyExpanded(const quor::ModelIndex& treeIndex, bool expanded);

    // ---- Overrides
    // Column 0 gives the content area right of the expander.
    wxRect cellRect(int row, int column) const override;
    quor::Model* model() const override;
    quor::ModelIndex toSourceIndex(const quor::ModelIndex& index) const override;
    void drawCell(GridCellContext& context, wxDC& dc, const wxRect& rect) override;
    wxRect editorRect(GridCellContext& context) override;
    void onCellPress(GridCellEvent& event) override;
    void onCellDoubleClick(GridCellEvent& event) override;
    // The model becomes the tree proxy's source; the grid shows the top model.
    void setModel(quor::Model* model) override;
    void expandAll(bool expand) override;
    void expandCollapse(const quor::ModelIndex& index, bool expand) override;
    void clearModel() override;
    void ensureSourceIndexVisible(const quor::ModelIndex& sourceIndex) override;
    void ensureSourceSelectionVisible(const quor::ModelSelection& sourceSelection) override;
    wxRect adjustMarkerRect(const wxRect& rect, const quor::ModelIndex& index) override;

    // A sort or filter proxy over the flattened rows (not owned; null removes it).
    void setTopProxy(quor::ModelProxy* proxy);
    void setIndent(int indent);
    int indent() const { return m_indent; }
    // Operations on indexes of the tree proxy.
    void toggleExpanded(const quor::ModelIndex& treeIndex);
    void setExpanded(const quor::ModelIndex& treeIndex, bool expand);
    // Scrolls so that the node's last child and then the node itself are visible.
    void revealChildren(const quor::ModelIndex& treeIndex);
    void updateMetrics();
    void setDoubleClickExpands(bool on) { m_doubleClickExpands = on; }

    quor::ModelProxyTree& treeProxy() { return m_treeProxy; }
    quor::Model* topModel() const { return m_topModel; }
    wxSize glyphSize() const { return m_glyphSize; }

    // Geometry of a first-column cell from its rectangle R: the indented rectangle I, the glyph box G and the
    // content rectangle C (Algorithms of the tree grid).
    wxRect indentedRect(const wxRect& cell, const quor::ModelIndex& index) const;
    wxRect glyphRect(const wxRect& indented) const;
    wxRect treeContentRect(const wxRect& indented) const;

    // A node of the top model was expanded (true) or collapsed (false) through this grid.
    Signal<const quor::ModelIndex&, bool> expandedChanged;

protected:
    // The top-model index of a cell mapped into the tree proxy.
    quor::ModelIndex toTree(const quor::ModelIndex& topIndex) const;
    quor::ModelIndex fromTree(const quor::ModelIndex& treeIndex) const;
    void rebind();

    quor::ModelProxyTree m_treeProxy;
    quor::Model* m_topModel = nullptr;
    int m_indent = 10;
    int m_glyphMarginLeft = 3;
    int m_glyphMarginRight = 3;
    int m_scaledIndent = 10;
    int m_scaledGlyphMarginLeft = 3;
    int m_scaledGlyphMarginRight = 3;
    bool m_doubleClickExpands = true;
    wxSize m_glyphSize{0, 0};
};

} // namespace quor::gui::wx
