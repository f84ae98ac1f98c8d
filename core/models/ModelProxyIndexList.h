// A flat model that shows an explicit list of indexes of another model (the matches of a model search).
#pragma once

#include "core/models/Model.h"
#include "core/objects/GuardedPtr.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace quor {

// Row r shows the source index entries()[r]; texts, data and flags come through the forwarding defaults. It does
// not listen to the source: the owner fills it and announces the change. While the source is gone it is empty.
// Finding the row of a source index takes time proportional to the entries sharing its row and column, not to
// the whole list.
class ModelProxyIndexList : public Model {
public:
    ModelProxyIndexList() = default;
    ~ModelProxyIndexList() override;

    // Empties the list, then shows indexes of model (null allowed).
    void setSource(Model* model);
    // Releases and removes every entry.
    void clear();
    bool isEmpty() const noexcept { return m_entries.empty(); }
    // Adds a source index as the last row.
    void append(const ModelIndex& sourceIndex);
    const std::vector<ModelIndex>& entries() const noexcept { return m_entries; }

    // The number of entries for every parent (0 while the source is gone).
    int rowCount(const ModelIndex& parent) const override;
    // The list is flat: every row hangs at the root and has no children, whatever the source's shape.
    ModelIndex parent(const ModelIndex& index) const override;
    bool hasChildren(const ModelIndex& index) const override;
    bool isExpandable(const ModelIndex& index) const override;

    Model* sourceModel() const override;
    // The entry of the index's row, or the invalid index.
    ModelIndex mapToSource(const ModelIndex& index) const override;
    // {position of the first entry equal to the index, the index's column}, or the invalid index.
    ModelIndex mapFromSource(const ModelIndex& index) const override;
    ModelIndex mapToRoot(const ModelIndex& index) const override;
    ModelIndex mapFromRoot(const ModelIndex& index) const override;

private:
    static std::uint64_t keyOf(const ModelIndex& index) noexcept;

    struct Chain {
        std::int32_t first;
        std::int32_t last;
    };

    GuardedPtr<Model> m_source;
    std::vector<ModelIndex> m_entries;
    // Entries sharing a row and column are chained in list order: the first position per key, and for each
    // entry the next position with the same key (-1 at the end).
    std::unordered_map<std::uint64_t, Chain> m_chains;
    std::vector<std::int32_t> m_next;
};

} // namespace quor
