// A proxy that lays the rows of a flat list out row by row in a fixed number of columns, like words on a page
// (the icon picker shows one icon per cell this way).
#pragma once

#include "core/models/ModelProxy.h"

namespace quor {

// Proxy cell (r, c) shows column 0 of source row r * columns + c; the cells past the last source row are empty
// (they map to the invalid index). Any change of the source's rows or columns resets the proxy.
class ModelProxyReflow : public ModelProxy {
public:
    // columns below 1 throws quor::Exception.
    explicit ModelProxyReflow(int columns = 1);
    ModelProxyReflow(const ModelProxyReflow& other) = default;
    ~ModelProxyReflow() override;

    int columns() const noexcept { return m_columns; }
    // Lays the list out in n columns and announces a whole-model change; n below 1 throws quor::Exception
    // "ModelProxyReflow: Invalid number of columns." and keeps the old count.
    void setColumns(int n);
    void setColumnCount(int n) { setColumns(n); }

    // The source's row count divided by the columns, rounded up (0 without source).
    int rowCount(const ModelIndex& parent) const override;
    int columnCount(const ModelIndex& parent) const override;
    ModelIndex mapToSource(const ModelIndex& index) const override;
    ModelIndex mapFromSource(const ModelIndex& index) const override;

    // A change naming a whole source column touches every cell: it becomes a whole-model change.
    void onSourceChanged(const ModelSelection& selection, Model* model) override;
    void onSourceRowsInserted(const ModelIndex& parent, int first, int last) override;
    void onSourceRowsRemoved(const ModelIndex& parent, int first, int last) override;
    void onSourceColumnsInserted(const ModelIndex& parent, int first, int last) override;
    void onSourceColumnsRemoved(const ModelIndex& parent, int first, int last) override;

private:
    int m_columns;
};

} // namespace quor
