// A proxy that turns the row headers or the column headers of its source into a model of their own, so that a
// separate grid can show them (a frozen header column or row next to a scrolling grid).
#pragma once

#include "core/models/ModelProxy.h"

#include <cstdint>

namespace quor {

// Vertical: one column whose row r is the source's row header r. Horizontal: one row whose column c is the
// source's column header c. Every cell answers its header as text; no cell maps to a source cell, so a selection
// in a header grid never reaches the source.
class ModelProxyHeader : public ModelProxy {
public:
    // The toolkit's orientation values (wxVERTICAL, wxHORIZONTAL).
    enum : std::uint32_t {
        Horizontal = 4, // list the source's column headers
        Vertical = 8,   // list the source's row headers
    };

    explicit ModelProxyHeader(std::uint32_t orientation) : m_orientation(orientation) {}
    ModelProxyHeader(const ModelProxyHeader& other) = default;
    ~ModelProxyHeader() override;

    std::uint32_t orientation() const noexcept { return m_orientation; }
    // A new value re-announces the source (sourceChanged) and the whole model.
    void setOrientation(std::uint32_t orientation);
    // The flags answered for every cell (selectable and enabled, not editable, at first).
    ItemFlags itemFlags() const noexcept { return ItemFlags(m_itemFlags); }
    void setItemFlags(ItemFlags flags) noexcept { m_itemFlags = flags.bits(); }

    // The source's header as a String Variant (the empty text while the source is gone).
    Variant data(const ModelIndex& index, int role) const override;
    String text(const ModelIndex& index, int role) const override;
    ItemFlags flags(const ModelIndex& index) const override;
    int rowCount(const ModelIndex& parent) const override;
    int columnCount(const ModelIndex& parent) const override;

    ModelIndex mapToSource(const ModelIndex& index) const override;
    ModelIndex mapFromSource(const ModelIndex& index) const override;
    ModelSelection mapSelectionFromRoot(const ModelSelection& selection) const override;
    ModelSelection mapSelectionToRoot(const ModelSelection& selection) const override;
    ModelSelection mapSelectionFromSource(const ModelSelection& selection) const override;
    ModelSelection mapSelectionToSource(const ModelSelection& selection) const override;

    // Row changes matter only to a vertical header, column changes only to a horizontal one; any cell change of
    // the source may change a header.
    void onSourceRowsInserted(const ModelIndex& parent, int first, int last) override;
    void onSourceRowsRemoved(const ModelIndex& parent, int first, int last) override;
    void onSourceColumnsInserted(const ModelIndex& parent, int first, int last) override;
    void onSourceColumnsRemoved(const ModelIndex& parent, int first, int last) override;
    void onSourceChanged(const ModelSelection& selection, Model* model) override;

private:
    bool vertical() const noexcept { return m_orientation == Vertical; }
    void reannounce();

    std::uint32_t m_orientation;
    std::uint32_t m_itemFlags = ItemFlags::Selectable | ItemFlags::Enabled;
};

} // namespace quor
