// Expanding and collapsing whole trees through the tree-flattening proxy, and mapping rows of a large expanded tree.
#include "core/models/ModelProxyTree.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using quor::Model;
using quor::ModelIndex;
using quor::ModelPrivate;

// A two-level tree: `wide` top rows with `deep` children each. Indexes carry the parent's node: the shared root
// node for top rows, the top row's own node for its children.
class WideTree : public Model {
public:
    struct Node : ModelPrivate {
        int row = -1;
    };

    WideTree(int wide, int deep) : m_deep(deep), m_root(new Node)
    {
        m_root->addRef();
        for (int i = 0; i < wide; ++i) {
            auto* node = new Node;
            node->row = i;
            node->addRef();
            m_nodes.push_back(node);
        }
    }
    ~WideTree() override
    {
        for (Node* node : m_nodes)
            node->releaseRef();
        m_root->releaseRef();
    }

    int rowCount(const ModelIndex& parent) const override
    {
        if (!parent.isValid())
            return int(m_nodes.size());
        return parent.node() == m_root ? m_deep : 0;
    }
    ModelIndex index(int row, int column, const ModelIndex& parent) const override
    {
        if (!parent.isValid())
            return ModelIndex(row, column, m_root);
        if (parent.node() == m_root && parent.row() >= 0 && parent.row() < int(m_nodes.size()))
            return ModelIndex(row, column, m_nodes[std::size_t(parent.row())]);
        return ModelIndex();
    }
    ModelIndex parent(const ModelIndex& index) const override
    {
        if (!index.isValid() || index.node() == m_root || !index.node())
            return ModelIndex();
        return ModelIndex(static_cast<Node*>(index.node())->row, 0, m_root);
    }
    bool hasChildren(const ModelIndex& index) const override { return index.node() == m_root && m_deep > 0; }

private:
    int m_deep;
    Node* m_root;
    std::vector<Node*> m_nodes;
};

void BM_TreeExpandCollapseAll(benchmark::State& state)
{
    WideTree tree(int(state.range(0)), 4);
    quor::ModelProxyTree proxy;
    proxy.setSourceModel(&tree);
    for (auto _ : state) {
        proxy.setAllExpanded(true);
        proxy.setAllExpanded(false);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TreeExpandCollapseAll)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_TreeMapRows(benchmark::State& state)
{
    WideTree tree(int(state.range(0)), 4);
    quor::ModelProxyTree proxy;
    proxy.setSourceModel(&tree);
    proxy.setAllExpanded(true);
    const int rows = proxy.rowCount(ModelIndex::root());
    int row = 0;
    for (auto _ : state) {
        const ModelIndex source = proxy.mapToSource(ModelIndex(row, 0));
        benchmark::DoNotOptimize(proxy.mapFromSource(source));
        row = (row + 7919) % rows;
    }
}
BENCHMARK(BM_TreeMapRows)->Arg(100000)->Arg(1000000);

} // namespace
