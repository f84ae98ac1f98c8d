#include "core/models/ModelProxyTree.h"

#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

namespace quor {

// A source row that has been expanded at least once. `count` is the number of flat rows below it when it is
// expanded (its source row count plus the counts of its expanded children); it is kept while the node is
// collapsed and recomputed when it is expanded again. The children form a treap ordered by source row whose
// nodes also carry `sum`, the total shown by their treap subtree (an expanded child shows its count, a collapsed
// one nothing).
class ModelProxyTree::Node {
public:
    static constexpr std::uint32_t ExpandedBit = 0x80000000u;

    ModelIndex index;
    int row = -1;
    std::uint32_t state = 0;
    std::int64_t count = 0;
    Node* parent = nullptr;
    Node* children = nullptr;
    // Links and annotation of the sibling treap this node belongs to.
    Node* left = nullptr;
    Node* right = nullptr;
    std::uint32_t priority = 0;
    std::int64_t sum = 0;

    bool expanded() const noexcept { return (state & ExpandedBit) != 0; }
    void setExpandedBit(bool on) noexcept { state = on ? (state | ExpandedBit) : (state & ~ExpandedBit); }
    int depth() const noexcept { return int(state & ~ExpandedBit); }
    std::int64_t shown() const noexcept { return expanded() ? count : 0; }
};

namespace {

using Node = ModelProxyTree::Node;

std::int64_t sumOf(const Node* t) noexcept
{
    return t ? t->sum : 0;
}

void update(Node* t) noexcept
{
    t->sum = sumOf(t->left) + sumOf(t->right) + t->shown();
}

// Splits t into the nodes with rows below `row` and the others.
void split(Node* t, int row, Node*& below, Node*& rest)
{
    if (!t) {
        below = rest = nullptr;
        return;
    }
    if (t->row < row) {
        split(t->right, row, t->right, rest);
        below = t;
    } else {
        split(t->left, row, below, t->left);
        rest = t;
    }
    update(t);
}

// Joins two treaps whose rows are all ordered a before b.
Node* merge(Node* a, Node* b)
{
    if (!a)
        return b;
    if (!b)
        return a;
    if (a->priority > b->priority) {
        a->right = merge(a->right, b);
        update(a);
        return a;
    }
    b->left = merge(a, b->left);
    update(b);
    return b;
}

Node* findChild(Node* t, int row) noexcept
{
    while (t && t->row != row)
        t = row < t->row ? t->left : t->right;
    return t;
}

// What the children with rows below `row` show.
std::int64_t shownBefore(const Node* t, int row) noexcept
{
    std::int64_t total = 0;
    while (t) {
        if (t->row < row) {
            total += sumOf(t->left) + t->shown();
            t = t->right;
        } else {
            t = t->left;
        }
    }
    return total;
}

// Adds delta to the annotation of every treap node on the way to the child with the given row.
void addAlongPath(Node* t, int row, std::int64_t delta) noexcept
{
    while (t) {
        t->sum += delta;
        if (t->row == row)
            return;
        t = row < t->row ? t->left : t->right;
    }
}

// Every node of a treap, for bulk work that does not depend on order.
template <class F> void forEachInTreap(Node* t, F&& f)
{
    std::vector<Node*> stack;
    if (t)
        stack.push_back(t);
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        if (n->left)
            stack.push_back(n->left);
        if (n->right)
            stack.push_back(n->right);
        f(n);
    }
}

// Deletes a treap of nodes with everything below them, without recursion.
void deleteTreap(Node* t)
{
    // forEachInTreap takes a node's links before handing it over, so the node may be deleted there.
    std::vector<Node*> treaps;
    if (t)
        treaps.push_back(t);
    while (!treaps.empty()) {
        Node* top = treaps.back();
        treaps.pop_back();
        forEachInTreap(top, [&treaps](Node* n) {
            if (n->children)
                treaps.push_back(n->children);
            delete n;
        });
    }
}

// Source ancestors of an index from the top down (the index itself not included). A source whose parent chain
// does not end is cut off rather than followed for ever.
std::vector<ModelIndex> ancestorsOf(const Model& source, const ModelIndex& index)
{
    constexpr std::size_t MaxDepth = 1u << 20;
    std::vector<ModelIndex> chain;
    for (ModelIndex p = source.parent(index); p.isValid() && chain.size() < MaxDepth; p = source.parent(p))
        chain.push_back(p);
    std::reverse(chain.begin(), chain.end());
    return chain;
}

int clampToInt(std::int64_t value) noexcept
{
    return int(std::clamp<std::int64_t>(value, 0, INT_MAX));
}

} // namespace

ModelProxyTree::ModelProxyTree() : m_root(new Node)
{
    m_root->index = ModelIndex::root();
}

ModelProxyTree::~ModelProxyTree()
{
    deleteTreap(m_root->children);
    delete m_root;
}

std::uint32_t ModelProxyTree::nextPriority()
{
    // xorshift32: balance only needs priorities that do not follow the insertion order.
    m_seed ^= m_seed << 13;
    m_seed ^= m_seed >> 17;
    m_seed ^= m_seed << 5;
    return m_seed;
}

void ModelProxyTree::invalidateCache() const
{
    m_cachedRow = -1;
    m_cachedNode = nullptr;
    m_cachedSourceRow = -1;
}

template <class F> bool ModelProxyTree::callSource(F&& f)
{
    struct Busy {
        int& depth;
        ~Busy() { --depth; }
    };
    {
        ++m_busy;
        Busy busy{m_busy};
        f();
    }
    if (m_busy == 0 && (m_rebuildPending || !sourceModel())) {
        m_rebuildPending = false;
        rebuild();
        return false;
    }
    return true;
}

// ---- lookups ----

ModelProxyTree::Location ModelProxyTree::locate(int flatRow) const
{
    if (!sourceModel() || flatRow < 0 || flatRow >= m_root->count)
        return {};
    if (m_cachedNode && m_cachedRow == flatRow)
        return {m_cachedNode, m_cachedSourceRow};
    Node* node = m_root;
    std::int64_t a = flatRow;
    for (;;) {
        Node* t = node->children;
        Node* below = nullptr;
        std::int64_t passed = 0;
        while (t) {
            const std::int64_t leftSum = sumOf(t->left);
            const std::int64_t position = t->row + passed + leftSum;
            if (a <= position) {
                t = t->left;
            } else if (a <= position + t->shown()) {
                below = t;
                a -= position + 1;
                break;
            } else {
                passed += leftSum + t->shown();
                t = t->right;
            }
        }
        if (!below) {
            const std::int64_t sourceRow = a - passed;
            if (sourceRow < 0 || sourceRow > INT_MAX)
                return {};
            m_cachedRow = flatRow;
            m_cachedNode = node;
            m_cachedSourceRow = int(sourceRow);
            return {node, int(sourceRow)};
        }
        node = below;
    }
}

ModelProxyTree::Node* ModelProxyTree::findNode(const ModelIndex& sourceIndex) const
{
    Model* source = sourceModel();
    if (!source)
        return nullptr;
    if (!sourceIndex.isValid())
        return m_root;
    Node* node = m_root;
    std::vector<ModelIndex> chain = ancestorsOf(*source, sourceIndex);
    chain.push_back(sourceIndex);
    for (const ModelIndex& step : chain) {
        node = findChild(node->children, step.row());
        if (!node)
            return nullptr;
    }
    return node;
}

std::int64_t ModelProxyTree::flatRowOf(const ModelIndex& sourceIndex, Node** nodeOut) const
{
    if (nodeOut)
        *nodeOut = nullptr;
    Model* source = sourceModel();
    if (!source || !sourceIndex.isValid() || sourceIndex.row() < 0)
        return -1;
    Node* node = m_root;
    std::int64_t flat = 0;
    for (const ModelIndex& ancestor : ancestorsOf(*source, sourceIndex)) {
        const int row = ancestor.row();
        if (row < 0)
            return -1;
        flat += row + shownBefore(node->children, row);
        Node* child = findChild(node->children, row);
        if (!child || !child->expanded())
            return -1;
        flat += 1;
        node = child;
    }
    const int row = sourceIndex.row();
    flat += row + shownBefore(node->children, row);
    if (flat >= m_root->count)
        return -1;
    if (nodeOut)
        *nodeOut = findChild(node->children, row);
    return flat;
}

std::int64_t ModelProxyTree::flatRowUnder(const ModelIndex& parent, int row, bool includeBelow) const
{
    if (row < 0)
        return -1;
    Node* node = m_root;
    std::int64_t flat = 0;
    if (parent.isValid()) {
        const std::int64_t parentRow = flatRowOf(parent, &node);
        if (parentRow < 0 || !node || !node->expanded())
            return -1;
        flat = parentRow + 1;
    }
    flat += row + shownBefore(node->children, row);
    if (includeBelow) {
        if (Node* child = findChild(node->children, row))
            flat += child->shown();
    }
    return flat;
}

// ---- counting ----

void ModelProxyTree::propagate(Node* node, std::int64_t delta)
{
    while (delta != 0 && node != m_root) {
        if (!node->expanded())
            return;
        Node* parent = node->parent;
        addAlongPath(parent->children, node->row, delta);
        parent->count += delta;
        node = parent;
    }
}

std::int64_t ModelProxyTree::recountNode(Node* node)
{
    Model* source = sourceModel();
    std::int64_t total = source ? std::max(0, source->rowCount(node->index)) : 0;
    // Post-order over the children's treap: an expanded child is recounted before the sums above it.
    struct Frame {
        Node* t;
        bool visited;
    };
    std::vector<Frame> stack;
    if (node->children)
        stack.push_back({node->children, false});
    while (!stack.empty()) {
        Frame& frame = stack.back();
        Node* t = frame.t;
        if (!frame.visited) {
            frame.visited = true;
            if (t->left)
                stack.push_back({t->left, false});
            if (t->right)
                stack.push_back({t->right, false});
            continue;
        }
        stack.pop_back();
        if (t->expanded())
            recountNode(t);
        update(t);
    }
    total += sumOf(node->children);
    node->count = total;
    return total;
}

void ModelProxyTree::recount()
{
    invalidateCache();
    if (!sourceModel()) {
        clearNodes();
        return;
    }
    {
        ++m_busy;
        struct Busy {
            int& depth;
            ~Busy() { --depth; }
        } busy{m_busy};
        recountNode(m_root);
    }
    // A reset announced while the counts were read is caught up now.
    if (m_busy == 0 && m_rebuildPending) {
        m_rebuildPending = false;
        rebuild();
    }
}

void ModelProxyTree::clearNodes()
{
    // Callers up the stack may hold nodes while the proxy calls into the source: the clearing waits for them.
    if (m_busy > 0) {
        m_rebuildPending = true;
        return;
    }
    deleteTreap(m_root->children);
    m_root->children = nullptr;
    m_root->count = 0;
    invalidateCache();
}

void ModelProxyTree::rebuild()
{
    if (m_busy > 0) {
        m_rebuildPending = true;
        return;
    }
    clearNodes();
    recount();
    restoreExpansion();
}

// ---- Model ----

int ModelProxyTree::rowCount(const ModelIndex& /*parent*/) const
{
    return sourceModel() ? clampToInt(m_root->count) : 0;
}

ModelIndex ModelProxyTree::parent(const ModelIndex& /*index*/) const
{
    return ModelIndex::root();
}

ModelIndex ModelProxyTree::mapToSource(const ModelIndex& index) const
{
    Model* source = sourceModel();
    if (!source)
        return ModelIndex();
    const Location at = locate(index.row());
    if (!at.node)
        return ModelIndex();
    return source->index(at.sourceRow, index.column(), at.node->index);
}

ModelIndex ModelProxyTree::mapFromSource(const ModelIndex& index) const
{
    const std::int64_t flat = flatRowOf(index, nullptr);
    if (flat < 0 || flat > INT_MAX)
        return ModelIndex();
    return ModelIndex(int(flat), index.column());
}

ModelIndex ModelProxyTree::mapToRoot(const ModelIndex& index) const
{
    Model* source = sourceModel();
    if (!source)
        return ModelIndex();
    return source->mapToRoot(mapToSource(index));
}

ModelIndex ModelProxyTree::mapFromRoot(const ModelIndex& index) const
{
    Model* source = sourceModel();
    if (!source)
        return ModelIndex();
    return mapFromSource(source->mapFromRoot(index));
}

bool ModelProxyTree::isRowOpen(const ModelIndex& index) const
{
    const Location at = locate(index.row());
    if (!at.node)
        return false;
    const Node* child = findChild(at.node->children, at.sourceRow);
    return child && child->expanded();
}

bool ModelProxyTree::dropItems(int action, const ModelIndex& target, ModelSelection selection, ModelSelection* result)
{
    ModelSelection dropped;
    if (!ModelProxy::dropItems(action, target, std::move(selection), &dropped))
        return false;
    if (result)
        *result = dropped;
    for (const ModelIndex& item : dropped)
        syncExpansion(mapToSource(item));
    return true;
}

void ModelProxyTree::sourceModelChanged(Model* newSource)
{
    rebuild();
    ModelProxy::sourceModelChanged(newSource);
}

// ---- source notifications ----

void ModelProxyTree::onSourceRowsInserted(const ModelIndex& parent, int first, int last)
{
    Model* source = sourceModel();
    if (m_busy > 0 || !source || first < 0 || last < first)
        return;
    Node* node = findNode(parent);
    if (!node)
        return;
    const int added = last - first + 1;
    // The children at and after the insertion move down with their source rows; the order is kept.
    Node* before = nullptr;
    Node* after = nullptr;
    split(node->children, first, before, after);
    forEachInTreap(after, [&](Node* child) {
        child->row += added;
        child->index.setRow(child->row, source);
    });
    node->children = merge(before, after);
    node->count += added;
    propagate(node, added);
    invalidateCache();

    const std::int64_t firstRow = flatRowUnder(parent, first, false);
    const std::int64_t lastRow = flatRowUnder(parent, last, true);
    if (firstRow < 0 || lastRow < firstRow || lastRow > INT_MAX)
        return;
    rowsInserted.emit(ModelIndex::root(), int(firstRow), int(lastRow));
    if (node == m_root) {
        // New top-level rows may arrive expanded; the last first, so that earlier flat rows stay where they are.
        bool changedAny = false;
        for (int row = last; row >= first; --row) {
            Model* current = sourceModel();
            if (!current)
                break;
            changedAny |= syncExpansion_i(current->index(row, 0, parent));
        }
        if (changedAny)
            notifyChanged();
    }
}

void ModelProxyTree::onSourceRowsRemoved(const ModelIndex& parent, int first, int last)
{
    Model* source = sourceModel();
    if (m_busy > 0 || !source || first < 0 || last < first)
        return;
    Node* node = findNode(parent);
    if (!node)
        return;
    // The flat rows are taken from the layout before the removal.
    const std::int64_t firstRow = flatRowUnder(parent, first, false);
    const std::int64_t lastRow = flatRowUnder(parent, last, true);

    const int removed = last - first + 1;
    Node* before = nullptr;
    Node* rest = nullptr;
    Node* gone = nullptr;
    Node* after = nullptr;
    split(node->children, first, before, rest);
    split(rest, int(std::min<std::int64_t>(std::int64_t(last) + 1, INT_MAX)), gone, after);
    const std::int64_t goneShown = sumOf(gone);
    deleteTreap(gone);
    forEachInTreap(after, [&](Node* child) {
        child->row -= removed;
        child->index.setRow(child->row, source);
    });
    node->children = merge(before, after);
    node->count -= removed + goneShown;
    propagate(node, -(removed + goneShown));
    invalidateCache();

    if (firstRow >= 0 && lastRow >= firstRow && lastRow <= INT_MAX)
        rowsRemoved.emit(ModelIndex::root(), int(firstRow), int(lastRow));
}

void ModelProxyTree::onSourceColumnsInserted(const ModelIndex& /*parent*/, int first, int last)
{
    columnsInserted.emit(ModelIndex::root(), first, last);
}

void ModelProxyTree::onSourceColumnsRemoved(const ModelIndex& /*parent*/, int first, int last)
{
    columnsRemoved.emit(ModelIndex::root(), first, last);
}

void ModelProxyTree::onSourceAboutToReset()
{
    aboutToReset.emit();
}

void ModelProxyTree::onSourceReset()
{
    rebuild();
    endReset();
    notifyChanged();
}

void ModelProxyTree::onSourceChanged(const ModelSelection& selection, Model* model)
{
    // A change that the source announces while this proxy is calling into it (setExpanded) is followed by the
    // proxy's own recount of the affected node.
    if (m_busy == 0)
        recount();
    ModelProxy::onSourceChanged(selection, model);
}

// ---- expansion ----

bool ModelProxyTree::setExpanded_i(Node* node, int row, int column, bool expand)
{
    Model* source = sourceModel();
    if (!source)
        return false;
    Node* child = findChild(node->children, row);
    if (!child) {
        if (!expand)
            return false;
        child = new Node;
        child->index = source->index(row, column, node->index);
        child->row = row;
        child->state = std::uint32_t(node->depth() + 1) & ~Node::ExpandedBit;
        child->parent = node;
        child->priority = nextPriority();
        Node* before = nullptr;
        Node* after = nullptr;
        split(node->children, row, before, after);
        node->children = merge(merge(before, child), after);
    } else if (child->expanded() == expand) {
        return false;
    }
    invalidateCache();
    const ModelIndex childIndex = child->index;
    if (!callSource([&] {
            if (Model* current = sourceModel())
                current->setExpanded(childIndex, expand);
        }))
        return true;
    // The source may have filled the row's children while it expanded it: its count is read afresh.
    const std::int64_t before = child->shown();
    child->setExpandedBit(expand);
    if (expand) {
        ++m_busy;
        struct Busy {
            int& depth;
            ~Busy() { --depth; }
        } busy{m_busy};
        recountNode(child);
    }
    const std::int64_t delta = child->shown() - before;
    addAlongPath(node->children, row, delta);
    node->count += delta;
    propagate(node, delta);
    invalidateCache();
    return true;
}

bool ModelProxyTree::setRowExpanded_i(const ModelIndex& index, bool expand, bool notify)
{
    if (!sourceModel() || !isExpandable(index))
        return false;
    const Location at = locate(index.row());
    if (!at.node || !setExpanded_i(at.node, at.sourceRow, index.column(), expand))
        return false;
    if (notify)
        notifyChanged();
    return true;
}

bool ModelProxyTree::expandRow(const ModelIndex& index)
{
    return setRowExpanded_i(index, true, true);
}

bool ModelProxyTree::collapseRow(const ModelIndex& index)
{
    return setRowExpanded_i(index, false, true);
}

void ModelProxyTree::setRowExpanded(const ModelIndex& index, bool expanded)
{
    if (expanded)
        expandRow(index);
    else
        collapseRow(index);
}

void ModelProxyTree::toggleRow(const ModelIndex& index)
{
    if (!sourceModel() || !hasChildren(index))
        return;
    const Location at = locate(index.row());
    if (!at.node)
        return;
    const Node* child = findChild(at.node->children, at.sourceRow);
    const bool expand = !(child && child->expanded());
    if (setExpanded_i(at.node, at.sourceRow, index.column(), expand))
        notifyChanged();
}

void ModelProxyTree::setAllExpanded(bool expanded)
{
    // One whole-model change at the end instead of one per row.
    bool changedAny = false;
    if (expanded) {
        for (int row = 0; row < rowCount(ModelIndex::root()); ++row)
            changedAny |= setRowExpanded_i(ModelIndex(row, 0), true, false);
    } else {
        for (int row = rowCount(ModelIndex::root()) - 1; row >= 0;) {
            changedAny |= setRowExpanded_i(ModelIndex(row, 0), false, false);
            row = std::min(row - 1, rowCount(ModelIndex::root()) - 1);
        }
    }
    if (changedAny)
        notifyChanged();
}

void ModelProxyTree::revealIndex(const ModelIndex& rootIndex)
{
    Model* source = sourceModel();
    if (!source)
        return;
    const ModelIndex sourceIndex = source->mapFromRoot(rootIndex);
    if (!sourceIndex.isValid())
        return;
    for (const ModelIndex& ancestor : ancestorsOf(*source, sourceIndex)) {
        if (!sourceModel())
            return;
        const ModelIndex flat = mapFromSource(ancestor);
        if (flat.isValid())
            expandRow(flat);
    }
}

int ModelProxyTree::indentLevel(const ModelIndex& index) const
{
    Model* source = sourceModel();
    if (!source)
        return 0;
    const ModelIndex sourceIndex = mapToSource(index);
    if (!sourceIndex.isValid())
        return 0;
    int level = 0;
    for (const ModelIndex& ancestor : ancestorsOf(*source, sourceIndex)) {
        if (!source->flags(ancestor).has(ItemFlags::Category))
            ++level;
    }
    return level;
}

bool ModelProxyTree::syncExpansion_i(const ModelIndex& sourceIndex)
{
    // Depth-first without recursion: a source may be deep.
    bool changedAny = false;
    std::vector<ModelIndex> pending{sourceIndex};
    while (!pending.empty()) {
        const ModelIndex current = std::move(pending.back());
        pending.pop_back();
        Model* source = sourceModel();
        if (!source)
            break;
        const ModelIndex flat = mapFromSource(current);
        if (!flat.isValid())
            continue;
        if (source->isExpanded(current)) {
            changedAny |= setRowExpanded_i(flat, true, false);
            source = sourceModel();
            if (source && source->isExpandable(current)) {
                const int rows = source->rowCount(current);
                for (int row = rows - 1; row >= 0; --row)
                    pending.push_back(source->index(row, 0, current));
            }
        } else {
            changedAny |= setRowExpanded_i(flat, false, false);
        }
    }
    return changedAny;
}

void ModelProxyTree::syncExpansion(const ModelIndex& sourceIndex)
{
    if (syncExpansion_i(sourceIndex))
        notifyChanged();
}

void ModelProxyTree::restoreExpansion()
{
    Model* source = sourceModel();
    if (!source)
        return;
    const int rows = source->rowCount(ModelIndex::root());
    for (int row = 0; row < rows; ++row) {
        source = sourceModel();
        if (!source)
            return;
        syncExpansion_i(source->index(row, 0, ModelIndex::root()));
    }
}

} // namespace quor
