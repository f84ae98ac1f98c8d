// A proxy that transposes a table and/or mirrors its rows or columns.
#pragma once

#include "core/models/ModelProxy.h"

#include <cstdint>

namespace quor {

// Cells move by the orientation flags: mirroring is applied in this proxy's own rows and columns, then the
// transpose exchanges row and column. Whole rows and whole columns stay whole (a transposed whole row is a whole
// column of the source). Header texts keep their section numbers; only the transpose exchanges row and column
// headers. Any change of the source's rows or columns resets the proxy.
class ModelProxyOrient : public ModelProxy {
public:
    enum : std::uint32_t {
        Transpose = 0x1,     // proxy rows are source columns and proxy columns are source rows
        MirrorColumns = 0x2, // proxy column c shows column columnCount - 1 - c
        MirrorRows = 0x4,    // proxy row r shows row rowCount - 1 - r
    };

    explicit ModelProxyOrient(std::uint32_t orientation = 0) : m_orientation(orientation) {}
    ModelProxyOrient(const ModelProxyOrient& other) = default;
    ~ModelProxyOrient() override;

    std::uint32_t orientation() const noexcept { return m_orientation; }
    // A new value is stored and announced as a whole-model change.
    void setOrientation(std::uint32_t orientation);

    int rowCount(const ModelIndex& parent) const override;
    int columnCount(const ModelIndex& parent) const override;
    String rowHeaderText(int row, const ModelIndex& parent) const override;
    String columnHeaderText(int column, const ModelIndex& parent) const override;
    Variant columnHeaderData(const ModelIndex& index, int role) const override;
    bool setColumnHeaderData(const ModelIndex& index, int role, const Variant& value) override;
    Variant rowHeaderData(const ModelIndex& index, int role) const override;
    bool setRowHeaderData(const ModelIndex& index, int role, const Variant& value) override;

    ModelIndex mapToSource(const ModelIndex& index) const override;
    ModelIndex mapFromSource(const ModelIndex& index) const override;
    ModelSelection mapSelectionToSource(const ModelSelection& selection) const override;
    ModelSelection mapSelectionFromSource(const ModelSelection& selection) const override;
    ModelSelection mapSelectionFromRoot(const ModelSelection& selection) const override;
    ModelSelection mapSelectionToRoot(const ModelSelection& selection) const override;

    void onSourceRowsInserted(const ModelIndex& parent, int first, int last) override;
    void onSourceRowsRemoved(const ModelIndex& parent, int first, int last) override;
    void onSourceColumnsInserted(const ModelIndex& parent, int first, int last) override;
    void onSourceColumnsRemoved(const ModelIndex& parent, int first, int last) override;

private:
    bool transposed() const noexcept { return (m_orientation & Transpose) != 0; }
    // Mirrors a row and a column of this proxy by the flags; -1 (whole row or column) and headers stay.
    void mirror(int& row, int& column) const;
    // The source index of a header cell: row and column exchanged by the transpose, never mirrored.
    ModelIndex headerToSource(const ModelIndex& index) const;
    template <class Map> ModelSelection mapSelection(const ModelSelection& selection, Map map) const;

    std::uint32_t m_orientation;
};

} // namespace quor
