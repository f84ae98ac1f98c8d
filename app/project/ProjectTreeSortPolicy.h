// The sort order of a tree shown as a flat, sortable list: parents before their children, every subtree kept
// together, and only siblings change places (by text, ignoring case, below a depth that keeps the model's order).
#pragma once

#include <cstdint>

#include "core/models/ModelSortPolicy.h"

namespace quor {

class FlatTreeModelSortPolicy : public ModelSortPolicy {
public:
    // Rows with fewer ancestors than naturalDepth keep the model's order; deeper rows are ordered by their text.
    explicit FlatTreeModelSortPolicy(int32_t naturalDepth = 0) : m_naturalDepth(naturalDepth) {}

    int32_t naturalDepth() const { return m_naturalDepth; }
    void setNaturalDepth(int32_t depth) { m_naturalDepth = depth; }

    // source is the flattened tree (its rows map to the tree model at the end of its source chain).
    void sort(Model* source, ModelRowMap& rows, int column, ModelSortMode mode) override;

private:
    int32_t m_naturalDepth;
};

} // namespace quor
