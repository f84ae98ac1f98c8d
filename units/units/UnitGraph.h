// Tree of the units of one quantity, each unit hanging under the unit it is defined against; converts between
// units by walking the tree. Built for one conversion and dropped afterwards.
#pragma once

#include "units/units/UnitConversion.h"

#include <cstdint>
#include <vector>

namespace quor::units {

struct Unit;
class UnitQuantity;

class UnitGraph {
public:
    // One node per unit in the quantity's order; the root is the first unit with factor 1, offset 0 and no
    // relativeTo. Throws quor::Exception when there is no root or a relativeTo names no unit of the quantity.
    explicit UnitGraph(const UnitQuantity& quantity);

    // a and b must be records of the quantity itself (compared by address); false when either is not.
    bool convert(const Unit& a, const Unit& b, UnitConversion& out);
    // Walks from node from to node to along decreasing distances, composing each edge's conversion into inout.
    // Throws quor::Exception when the walk does not arrive within node count + 1 steps.
    void pathConversion(int from, int to, UnitConversion& inout) const;

private:
    static constexpr std::uint32_t Unreached = 0xFFFFFFFFu;
    static constexpr int None = -1;

    struct Node {
        int parent = None;
        int firstChild = None;
        int nextSibling = None;
        const Unit* unit = nullptr;
        std::uint32_t distance = Unreached;
    };

    int nodeOf(const Unit& unit) const;
    void spreadDistances(int from, int stop);

    std::vector<Node> m_nodes;
};

} // namespace quor::units
