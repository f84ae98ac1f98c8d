#include "core/models/ModelProxyReflow.h"

#include "core/diag/Exception.h"

#include <cstdint>

namespace quor {

namespace {

void checkColumns(int n)
{
    if (n < 1)
        throw Exception(String(L"ModelProxyReflow: Invalid number of columns."));
}

} // namespace

ModelProxyReflow::ModelProxyReflow(int columns) : m_columns(columns)
{
    checkColumns(columns);
}

ModelProxyReflow::~ModelProxyReflow() = default;

void ModelProxyReflow::setColumns(int n)
{
    checkColumns(n);
    if (n == m_columns)
        return;
    m_columns = n;
    notifyChanged();
}

int ModelProxyReflow::rowCount(const ModelIndex& /*parent*/) const
{
    Model* source = sourceModel();
    const int n = source ? source->rowCount(ModelIndex::root()) : 0;
    if (n <= 0)
        return 0;
    return int((std::int64_t(n) + m_columns - 1) / m_columns);
}

int ModelProxyReflow::columnCount(const ModelIndex& /*parent*/) const
{
    return m_columns;
}

ModelIndex ModelProxyReflow::mapToSource(const ModelIndex& index) const
{
    // Whole rows, whole columns and headers cover several source rows or none: they have no single source index.
    const int row = index.row();
    const int column = index.column();
    Model* source = sourceModel();
    if (!source || row < 0 || column < 0 || column >= m_columns)
        return ModelIndex();
    const std::int64_t s = std::int64_t(row) * m_columns + column;
    if (s >= source->rowCount(ModelIndex::root()))
        return ModelIndex();
    return ModelIndex(int(s), 0);
}

ModelIndex ModelProxyReflow::mapFromSource(const ModelIndex& index) const
{
    const int row = index.row();
    if (row < 0)
        return ModelIndex();
    return ModelIndex(row / m_columns, row % m_columns);
}

void ModelProxyReflow::onSourceChanged(const ModelSelection& selection, Model* model)
{
    for (const ModelIndex& entry : selection) {
        if (entry.row() < 0) {
            notifyChanged();
            return;
        }
    }
    ModelProxy::onSourceChanged(selection, model);
}

void ModelProxyReflow::onSourceRowsInserted(const ModelIndex& /*parent*/, int /*first*/, int /*last*/)
{
    endReset();
}

void ModelProxyReflow::onSourceRowsRemoved(const ModelIndex& /*parent*/, int /*first*/, int /*last*/)
{
    endReset();
}

void ModelProxyReflow::onSourceColumnsInserted(const ModelIndex& /*parent*/, int /*first*/, int /*last*/)
{
    endReset();
}

void ModelProxyReflow::onSourceColumnsRemoved(const ModelIndex& /*parent*/, int /*first*/, int /*last*/)
{
    endReset();
}

} // namespace quor
