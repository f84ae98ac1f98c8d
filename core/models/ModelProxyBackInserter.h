// A proxy that shows a flat model plus one empty row after its last row; writing into that row appends a row to
// the model first.
#pragma once

#include "core/models/ModelProxy.h"

namespace quor {

// The append row is the row whose number equals the source's row count, asked with an index without node, while
// the append row is shown and the source is alive. Every other request goes to the source unchanged; while the
// source is gone the proxy is empty.
class ModelProxyBackInserter : public ModelProxy {
public:
    explicit ModelProxyBackInserter(bool showAppendRow = true) : m_showAppendRow(showAppendRow) {}
    ModelProxyBackInserter(const ModelProxyBackInserter& other) = default;
    ~ModelProxyBackInserter() override;

    bool showAppendRow() const noexcept { return m_showAppendRow; }
    // Whether index addresses the append row.
    bool isAppendRow(const ModelIndex& index) const;

    int rowCount(const ModelIndex& parent) const override;
    ModelIndex index(int row, int column, const ModelIndex& parent) const override;
    // The append row is selectable, editable and enabled.
    ItemFlags flags(const ModelIndex& index) const override;
    // On the append row: asks the source to insert a row at the end, then writes into the source's row past its
    // former last row.
    bool setData(const ModelIndex& index, int role, const Variant& value) override;
    void itemEdited(const ModelIndex& index, int first, int second) override;

    ModelIndex mapToSource(const ModelIndex& index) const override;
    ModelIndex mapFromSource(const ModelIndex& index) const override;
    ModelSelection mapSelectionToSource(const ModelSelection& selection) const override;
    ModelSelection mapSelectionFromSource(const ModelSelection& selection) const override;
    ModelSelection mapSelectionFromRoot(const ModelSelection& selection) const override;
    ModelSelection mapSelectionToRoot(const ModelSelection& selection) const override;

    // Row and column ranges are announced as they are: the source's rows keep their numbers here.
    void onSourceRowsInserted(const ModelIndex& parent, int first, int last) override;
    void onSourceRowsRemoved(const ModelIndex& parent, int first, int last) override;
    void onSourceColumnsInserted(const ModelIndex& parent, int first, int last) override;
    void onSourceColumnsRemoved(const ModelIndex& parent, int first, int last) override;

private:
    // Asks the source for a row at its end and answers the source index of the appended row in the index's column.
    ModelIndex appendSourceRow(Model& source, const ModelIndex& index);

    bool m_showAppendRow;
};

} // namespace quor
