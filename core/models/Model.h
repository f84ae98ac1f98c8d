// The one item-model interface of the system: every grid, tree, list, combo-box popup and property grid shows a
// quor::Model, either a source model or a stack of proxies over one.
#pragma once

#include "core/models/ModelIndex.h"
#include "core/models/ModelSelection.h"
#include "core/objects/RefCountedGuardedObject.h"
#include "core/objects/Signal.h"
#include "core/text/String.h"
#include "core/value/Variant.h"

#include <cstdint>

class wxColour;

namespace quor {

// The item data roles the framework gives a meaning; other numbers are free for models and views to agree on.
struct ModelRole {
    enum : int {
        Display = 5,          // display text; also the default source of header texts
        Edit = 6,             // edit text
        ToolTip = 8,          // tool-tip or help text
        CheckState = 9,       // integer: 1 checked, 2 mixed, anything else unchecked
        Decoration = 10,      // the cell's icon (Icon or Bitmap)
        OpenDecoration = 11,  // icon of an open (expanded) tree row
        ColumnAttribute = 12, // integer attribute of the column
        DisplayValue = 13,    // Variant from which column-traits models make the display text
        SortValue = 14,       // what compare compares
        TextColour = 15,
        BackgroundColour = 16,
        Identifier = 17, // identifier text of the item
    };
};

// The set of flags of an item (a 32-bit word; 7 by default).
class ItemFlags {
public:
    enum : std::uint32_t {
        Selectable = 0x01,
        Editable = 0x02,
        Enabled = 0x04,       // set for every existing item
        ShowsDefault = 0x08,  // the item shows its default value
        Category = 0x10,      // a group row
        CheckBox = 0x20,      // the cell shows a check box (state in ModelRole::CheckState)
        Highlighted = 0x40,   // the column's highlight colour is the background
        ReadOnlyCheck = 0x80, // the check box cannot be toggled
        Default = Selectable | Editable | Enabled,
    };

    constexpr ItemFlags(std::uint32_t bits = Default) noexcept : m_bits(bits) {}
    constexpr std::uint32_t bits() const noexcept { return m_bits; }
    constexpr bool has(std::uint32_t bit) const noexcept { return (m_bits & bit) == bit && bit != 0; }
    constexpr ItemFlags withBits(std::uint32_t bits) const noexcept { return ItemFlags(m_bits | bits); }
    constexpr ItemFlags withoutBits(std::uint32_t bits) const noexcept { return ItemFlags(m_bits & ~bits); }
    friend constexpr bool operator==(ItemFlags a, ItemFlags b) noexcept { return a.m_bits == b.m_bits; }

private:
    std::uint32_t m_bits;
};

// Base of every model. A model answers data by role for cells addressed by ModelIndex, reports its changes through
// eight signals and may have a source model: then every operation it does not answer itself is forwarded to the
// source with the index mapped by mapToSource (indexes the source answers are not mapped back). Created, changed,
// notified and destroyed on the GUI thread only; shared through reference counting, observed through guarded
// pointers.
class Model : public RefCountedGuardedObject {
public:
    using RangeSignal = Signal<const ModelIndex&, int, int>;

    // The changed cells (empty: anything may have changed) and this model.
    Signal<const ModelSelection&, Model*> changed;
    // Parent, first, last.
    RangeSignal rowsInserted;
    RangeSignal rowsRemoved;
    RangeSignal columnsInserted;
    RangeSignal columnsRemoved;
    // Emitted by the owner before it replaces the whole content.
    Signal<> aboutToReset;
    // Emitted by endReset after the content was replaced.
    Signal<> resetDone;
    // This model and its new source.
    Signal<Model*, Model*> sourceChanged;

    Model& operator=(const Model&) = delete;
    ~Model() override = 0;

    // ---- data ----

    virtual String text(const ModelIndex& index, int role) const;
    virtual Variant data(const ModelIndex& index, int role) const;
    virtual bool setData(const ModelIndex& index, int role, const Variant& value);
    // Without a source: role Display gives columnHeaderText of the index's column.
    virtual Variant columnHeaderData(const ModelIndex& index, int role) const;
    virtual bool setColumnHeaderData(const ModelIndex& index, int role, const Variant& value);
    // Without a source: role Display gives rowHeaderText of the index's row.
    virtual Variant rowHeaderData(const ModelIndex& index, int role) const;
    virtual bool setRowHeaderData(const ModelIndex& index, int role, const Variant& value);
    virtual void itemEdited(const ModelIndex& index, int first, int second);
    // Without a source: the first top-level row whose column-0 text for the role matches (exact: same text,
    // case-sensitive; else ignoring case), or the invalid index.
    virtual ModelIndex findIndex(const String& text, int role, bool exact) const;

    // ---- shape ----

    virtual int rowCount(const ModelIndex& parent) const;
    virtual String rowHeaderText(int row, const ModelIndex& parent) const;
    virtual int columnCount(const ModelIndex& parent) const;
    virtual String columnHeaderText(int column, const ModelIndex& parent) const;
    virtual ItemFlags flags(const ModelIndex& index) const;
    virtual Variant columnData(const ModelIndex& index, int role) const;
    // Roles TextColour and BackgroundColour; answers whether the model gives a colour.
    virtual bool colour(const ModelIndex& index, int role, wxColour& colour) const;
    virtual bool hasChildren(const ModelIndex& index) const;
    virtual bool isExpandable(const ModelIndex& index) const;
    virtual int columnSpan(const ModelIndex& index) const;
    virtual int rowSpan(const ModelIndex& index) const;
    // {row, column, no node}; the parent is ignored.
    virtual ModelIndex index(int row, int column, const ModelIndex& parent) const;
    virtual ModelIndex parent(const ModelIndex& index) const;

    // ---- change notification ----

    // Emits `changed` with the shared empty selection (anything may have changed).
    virtual void notifyChanged();
    // Emits `changed` with the changed cells. Nested emissions of one model stop after depth 100.
    virtual void notifyChanged(const ModelSelection& selection);

    // ---- editing ----

    virtual bool insertRow(int row, const ModelIndex& parent);
    virtual bool removeRow(int row, const ModelIndex& parent);
    virtual bool isExpanded(const ModelIndex& index) const;
    virtual void setExpanded(const ModelIndex& index, bool expanded);
    virtual void addAtSelection(ModelSelection selection);
    virtual bool removeRows(ModelSelection selection);
    // delta -1 moves the rows up by one, +1 down by one.
    virtual bool moveRows(ModelSelection selection, int delta);
    // action says where the dropped rows go relative to the target; result, when given, receives the dropped
    // rows in this model's coordinates.
    virtual bool dropItems(int action, const ModelIndex& target, ModelSelection selection, ModelSelection* result);
    // Without a source: sort values (role SortValue) compared as Variants, or else display texts ignoring case.
    virtual int compare(const ModelIndex& a, const ModelIndex& b) const;
    // The key by which compare orders the cell, so that a sort of many rows fetches each key once instead of
    // calling compare per pair: a model whose compare of two cells of a column is the order of their keys
    // (Variant operator<) fills key and answers true. With a source the mapped index is forwarded; without one
    // the answer is false (compare decides pair by pair).
    virtual bool sortKey(const ModelIndex& index, Variant& key) const;
    // Row in 0..rowCount(parent)-1, not a header, column below columnCount(parent) (a whole row counts).
    virtual bool isValidIndex(const ModelIndex& index) const;
    virtual bool isRowOpen(const ModelIndex& index) const;
    // Depth-first pre-order successor and predecessor; the column stays.
    virtual ModelIndex nextIndex(const ModelIndex& index) const;
    virtual ModelIndex previousIndex(const ModelIndex& index) const;

    // ---- the source chain ----

    // The model at the end of the source chain.
    virtual Model* rootModel() const;
    // Null for a model without source (and for a proxy whose source has gone).
    virtual Model* sourceModel() const;
    virtual ModelIndex mapToSource(const ModelIndex& index) const;
    virtual ModelIndex mapFromSource(const ModelIndex& index) const;
    virtual ModelIndex mapToRoot(const ModelIndex& index) const;
    virtual ModelIndex mapFromRoot(const ModelIndex& index) const;
    virtual ModelSelection mapSelectionFromRoot(const ModelSelection& selection) const;
    virtual ModelSelection mapSelectionToRoot(const ModelSelection& selection) const;
    virtual ModelSelection mapSelectionFromSource(const ModelSelection& selection) const;
    virtual ModelSelection mapSelectionToSource(const ModelSelection& selection) const;
    // Maps along the chain down to target (the invalid index / an empty selection when target is not in it).
    virtual ModelIndex mapToModel(const ModelIndex& index, const Model* target) const;
    virtual ModelIndex mapFromModel(const Model* from, const ModelIndex& index) const;
    virtual ModelSelection mapSelectionToModel(const ModelSelection& selection, const Model* target) const;
    virtual ModelSelection mapSelectionFromModel(const Model* from, const ModelSelection& selection) const;
    // Emits sourceChanged (this model, newSource).
    virtual void sourceModelChanged(Model* newSource);

    // ---- non-virtual helpers ----

    // Ends a reset: emits resetDone, then notifyChanged. The owner emits aboutToReset before changing content.
    void endReset();
    void emitRowsInserted(const ModelIndex& parent, int first, int last) { rowsInserted.emit(parent, first, last); }
    void emitRowsRemoved(const ModelIndex& parent, int first, int last) { rowsRemoved.emit(parent, first, last); }
    void emitColumnsInserted(const ModelIndex& parent, int first, int last)
    {
        columnsInserted.emit(parent, first, last);
    }
    void emitColumnsRemoved(const ModelIndex& parent, int first, int last) { columnsRemoved.emit(parent, first, last); }
    // mapToRoot of index (row, column, root index).
    ModelIndex rootIndex(int row, int column) const;
    // Moves an index within its parent by the deltas (a whole row / whole column keeps its -1); answers whether
    // the moved index is valid. On failure the index is unchanged.
    bool offsetIndex(ModelIndex& index, int columnDelta, int rowDelta) const;

    // Number of `changed` emissions of this model now running.
    std::uint64_t notifyDepth() const noexcept { return m_notifyDepth; }

    // The deepest nesting at which notifyChanged still emits.
    static constexpr std::uint64_t MaxNotifyDepth = 100;

protected:
    Model() = default;
    // The copy's signals get their own slot lists referring to the same slot objects, so the observers of the
    // copied model also hear the copy.
    Model(const Model& other);

private:
    void emitChanged(const ModelSelection& selection);

    std::uint64_t m_notifyDepth = 0;
};

} // namespace quor
