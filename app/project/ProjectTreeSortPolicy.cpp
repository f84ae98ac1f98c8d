#include "app/project/ProjectTreeSortPolicy.h"

#include <algorithm>
#include <vector>

#include "core/models/Model.h"
#include "core/models/ModelRowMap.h"

namespace quor {

namespace {

// One flat row as the comparison needs it: its chain of tree indexes from the top-level ancestor down to the row,
// and the text of the row in the sort column.
struct FlatRowKey {
    int32_t sourceRow = 0;
    std::vector<ModelIndex> chain;
    String text;
};

// wxWidgets' case-insensitive comparison; pieces end at embedded zero characters, and a prefix is the lesser.
int compareNoCase(const String& a, const String& b)
{
    return a.CmpNoCase(b);
}

} // namespace

void FlatTreeModelSortPolicy::sort(Model* source, ModelRowMap& rows, int column, ModelSortMode mode)
{
    if (!source || (mode != ModelSortMode::Ascending && mode != ModelSortMode::Descending))
        return;
    const bool ascending = mode == ModelSortMode::Ascending;
    const Model* tree = source->rootModel();
    if (!tree)
        tree = source;

    std::vector<FlatRowKey> keys(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        FlatRowKey& key = keys[i];
        key.sourceRow = rows[i];
        ModelIndex index = source->mapToRoot(source->index(key.sourceRow, 0, ModelIndex()));
        for (ModelIndex at = index; at.isValid(); at = tree->parent(at))
            key.chain.push_back(at);
        std::reverse(key.chain.begin(), key.chain.end());
        ModelIndex cell = index;
        cell.replaceColumn(column);
        key.text = tree->text(cell, ModelRole::Display);
    }

    auto textOf = [&](const ModelIndex& index) {
        ModelIndex cell = index;
        cell.replaceColumn(column);
        return tree->text(cell, ModelRole::Display);
    };
    // Siblings: the model's order above the natural-order depth, else their texts.
    auto siblingsBefore = [&](const FlatRowKey& a, const FlatRowKey& b, size_t level) {
        const ModelIndex& x = a.chain[level];
        const ModelIndex& y = b.chain[level];
        if (m_naturalDepth > 0 && int32_t(level) < m_naturalDepth)
            return x.row() < y.row();
        const String textA = level + 1 == a.chain.size() ? a.text : textOf(x);
        const String textB = level + 1 == b.chain.size() ? b.text : textOf(y);
        const int order = compareNoCase(textA, textB);
        return ascending ? order < 0 : order > 0;
    };
    auto before = [&](const FlatRowKey& a, const FlatRowKey& b) {
        const size_t common = std::min(a.chain.size(), b.chain.size());
        for (size_t level = 0; level < common; ++level) {
            if (!(a.chain[level] == b.chain[level]))
                return siblingsBefore(a, b, level);
        }
        // One chain holds the other: the ancestor comes first.
        return a.chain.size() < b.chain.size();
    };
    std::stable_sort(keys.begin(), keys.end(), before);
    for (size_t i = 0; i < keys.size(); ++i)
        rows[i] = keys[i].sourceRow;
}

} // namespace quor
