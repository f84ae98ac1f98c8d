#include "units/units/UnitGraph.h"

#include "core/diag/Exception.h"
#include "units/units/UnitQuantity.h"

namespace quor::units {

UnitGraph::UnitGraph(const UnitQuantity& quantity)
{
    const std::vector<Unit>& units = quantity.units;
    m_nodes.resize(units.size());
    int root = None;
    for (size_t i = 0; i < units.size(); ++i) {
        m_nodes[i].unit = &units[i];
        if (root == None && units[i].factor == 1.0 && units[i].offset == 0.0 && units[i].relativeTo.empty())
            root = int(i);
    }
    if (root == None) {
        throw Exception(translate(L"UnitGraph: Root (identity scaled) unit not defined for quantity '%1' (\"%2\")")
                            .arg(quantity.id)
                            .arg(quantity.displayName())
                            .str());
    }
    m_nodes[size_t(root)].parent = root;

    for (size_t i = 0; i < m_nodes.size(); ++i) {
        const Unit& unit = units[i];
        int parent = root;
        if (!unit.relativeTo.empty()) {
            const UnitID reference(unit.relativeTo, unit.id.quantity);
            parent = None;
            for (size_t j = 0; j < m_nodes.size(); ++j) {
                if (units[j].id == reference) {
                    parent = int(j);
                    break;
                }
            }
            if (parent == None) {
                throw Exception(translate(L"UnitGraph: Relative unit '%0' not found for quantity '%1' (\"%2\")")
                                    .arg(reference.toString())
                                    .arg(quantity.id)
                                    .arg(quantity.displayName())
                                    .str());
            }
        } else if (int(i) == root) {
            continue;
        }
        Node& node = m_nodes[i];
        node.parent = parent;
        node.nextSibling = m_nodes[size_t(parent)].firstChild;
        m_nodes[size_t(parent)].firstChild = int(i);
    }
}

int UnitGraph::nodeOf(const Unit& unit) const
{
    for (size_t i = 0; i < m_nodes.size(); ++i)
        if (m_nodes[i].unit == &unit)
            return int(i);
    return None;
}

void UnitGraph::spreadDistances(int from, int stop)
{
    // Depth first with an explicit stack so a long chain of document units cannot exhaust the call stack. On a
    // tree every node keeps the length of its one path to from, whatever the visiting order.
    std::vector<int> pending{from};
    while (!pending.empty()) {
        const int p = pending.back();
        pending.pop_back();
        if (p == stop)
            continue;
        const std::uint32_t d = m_nodes[size_t(p)].distance + 1;
        auto reach = [&](int q) {
            if (q != None && m_nodes[size_t(q)].distance > d) {
                m_nodes[size_t(q)].distance = d;
                pending.push_back(q);
            }
        };
        reach(m_nodes[size_t(p)].parent);
        for (int child = m_nodes[size_t(p)].firstChild; child != None; child = m_nodes[size_t(child)].nextSibling)
            reach(child);
    }
}

bool UnitGraph::convert(const Unit& a, const Unit& b, UnitConversion& out)
{
    const int from = nodeOf(a);
    const int to = nodeOf(b);
    if (from == None || to == None)
        return false;
    for (Node& node : m_nodes)
        node.distance = Unreached;
    m_nodes[size_t(to)].distance = 0;
    spreadDistances(to, from);
    UnitConversion result;
    pathConversion(from, to, result);
    out = result;
    return true;
}

void UnitGraph::pathConversion(int from, int to, UnitConversion& inout) const
{
    size_t budget = m_nodes.size() + 1;
    int p = from;
    while (p != to) {
        if (budget-- == 0) {
            throw Exception(translate(L"UnitGraph::pathConversion: Infinite loop detected converting %0 to %1")
                                .arg(m_nodes[size_t(from)].unit->id.toString())
                                .arg(m_nodes[size_t(to)].unit->id.toString())
                                .str());
        }
        const Node& node = m_nodes[size_t(p)];
        int q = node.parent != None ? node.parent : node.firstChild;
        for (int child = node.firstChild; child != None; child = m_nodes[size_t(child)].nextSibling) {
            if (q == None || m_nodes[size_t(child)].distance < m_nodes[size_t(q)].distance)
                q = child;
        }
        if (q == None) {
            // A node without parent and children cannot occur in a built graph; treat it as a walk that never
            // arrives.
            budget = 0;
            continue;
        }
        const Unit& step = q == node.parent ? *node.unit : *m_nodes[size_t(q)].unit;
        const UnitConversion edge{step.relFactor, step.relOffset};
        inout = inout.then(q == node.parent ? edge.inverse() : edge);
        p = q;
    }
}

} // namespace quor::units
