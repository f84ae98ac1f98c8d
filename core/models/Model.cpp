#include "core/models/Model.h"

#include "core/diag/Exception.h"

#include <wx/colour.h>

#include <cwctype>

namespace quor {

// ---- ModelIndex ----

const ModelIndex& ModelIndex::invalid() noexcept
{
    static const ModelIndex s_invalid;
    return s_invalid;
}

const ModelIndex& ModelIndex::root() noexcept
{
    static const ModelIndex s_root;
    return s_root;
}

void ModelIndex::setRow(int row, const Model* model)
{
    if (row == m_row)
        return;
    if (!model) {
        if (m_node)
            throw Exception(String(L"ModelIndex::setRow suspicious state"));
        m_row = row;
        return;
    }
    *this = model->index(row, column(), model->parent(*this));
}

// ---- Model ----

namespace {

Variant invalidVariant()
{
    Variant value;
    value.reset();
    return value;
}

// The selection of a whole-model change notification, shared by every model.
const ModelSelection& emptySelection()
{
    static const ModelSelection s_empty;
    return s_empty;
}

// Case-insensitive order of two texts; a zero character orders before every other character (it separates), and a
// text that is a prefix of the other orders first.
int compareNoCase(const String& a, const String& b)
{
    const std::size_t n = std::min(a.length(), b.length());
    const wchar_t* pa = a.wc_str();
    const wchar_t* pb = b.wc_str();
    for (std::size_t i = 0; i < n; ++i) {
        const wchar_t ca = pa[i];
        const wchar_t cb = pb[i];
        if (ca == cb)
            continue;
        if (ca == 0 || cb == 0)
            return ca == 0 ? -1 : 1;
        const wint_t la = std::towlower(wint_t(ca));
        const wint_t lb = std::towlower(wint_t(cb));
        if (la != lb)
            return la < lb ? -1 : 1;
    }
    if (a.length() == b.length())
        return 0;
    return a.length() < b.length() ? -1 : 1;
}

} // namespace

Model::Model(const Model& other) : RefCountedGuardedObject(other), m_notifyDepth(other.m_notifyDepth)
{
    changed.impl()->connectSlotsOf(*other.changed.impl());
    rowsInserted.impl()->connectSlotsOf(*other.rowsInserted.impl());
    rowsRemoved.impl()->connectSlotsOf(*other.rowsRemoved.impl());
    columnsInserted.impl()->connectSlotsOf(*other.columnsInserted.impl());
    columnsRemoved.impl()->connectSlotsOf(*other.columnsRemoved.impl());
    aboutToReset.impl()->connectSlotsOf(*other.aboutToReset.impl());
    resetDone.impl()->connectSlotsOf(*other.resetDone.impl());
    sourceChanged.impl()->connectSlotsOf(*other.sourceChanged.impl());
}

Model::~Model() = default;

String Model::text(const ModelIndex& index, int role) const
{
    if (Model* source = sourceModel())
        return source->text(mapToSource(index), role);
    return String();
}

Variant Model::data(const ModelIndex& index, int role) const
{
    if (Model* source = sourceModel())
        return source->data(mapToSource(index), role);
    return invalidVariant();
}

bool Model::setData(const ModelIndex& index, int role, const Variant& value)
{
    if (Model* source = sourceModel())
        return source->setData(mapToSource(index), role, value);
    return false;
}

Variant Model::columnHeaderData(const ModelIndex& index, int role) const
{
    if (Model* source = sourceModel()) {
        ModelIndex mapped = mapToSource(index);
        mapped.setRow(index.row(), source);
        return source->columnHeaderData(mapped, role);
    }
    if (role == ModelRole::Display)
        return Variant(columnHeaderText(index.column(), ModelIndex::root()));
    return invalidVariant();
}

bool Model::setColumnHeaderData(const ModelIndex& index, int role, const Variant& value)
{
    if (Model* source = sourceModel()) {
        ModelIndex mapped = mapToSource(index);
        mapped.setRow(index.row(), source);
        return source->setColumnHeaderData(mapped, role, value);
    }
    return false;
}

namespace {

// A header index mapped into the source keeps the caller's column (the source's node bit stays).
ModelIndex mapRowHeaderIndex(const Model& model, const ModelIndex& index)
{
    ModelIndex mapped = model.mapToSource(index);
    mapped.replaceColumn(index.column());
    return mapped;
}

} // namespace

Variant Model::rowHeaderData(const ModelIndex& index, int role) const
{
    if (Model* source = sourceModel())
        return source->rowHeaderData(mapRowHeaderIndex(*this, index), role);
    if (role == ModelRole::Display)
        return Variant(rowHeaderText(index.row(), ModelIndex::root()));
    return invalidVariant();
}

bool Model::setRowHeaderData(const ModelIndex& index, int role, const Variant& value)
{
    if (Model* source = sourceModel())
        return source->setRowHeaderData(mapRowHeaderIndex(*this, index), role, value);
    return false;
}

void Model::itemEdited(const ModelIndex& index, int first, int second)
{
    if (Model* source = sourceModel())
        source->itemEdited(mapToSource(index), first, second);
}

ModelIndex Model::findIndex(const String& text, int role, bool exact) const
{
    if (Model* source = sourceModel())
        return source->findIndex(text, role, exact);
    const ModelIndex& root = ModelIndex::root();
    const int rows = rowCount(root);
    for (int row = 0; row < rows; ++row) {
        ModelIndex candidate = index(row, 0, root);
        const String value = this->text(candidate, role);
        if (exact ? value == text : (value.length() == text.length() && value.CmpNoCase(text) == 0))
            return candidate;
    }
    return ModelIndex();
}

int Model::rowCount(const ModelIndex& parent) const
{
    if (Model* source = sourceModel())
        return source->rowCount(mapToSource(parent));
    return 0;
}

String Model::rowHeaderText(int row, const ModelIndex& parent) const
{
    if (Model* source = sourceModel())
        return source->rowHeaderText(row, mapToSource(parent));
    return String();
}

int Model::columnCount(const ModelIndex& parent) const
{
    if (Model* source = sourceModel())
        return source->columnCount(mapToSource(parent));
    return 1;
}

String Model::columnHeaderText(int column, const ModelIndex& parent) const
{
    if (Model* source = sourceModel())
        return source->columnHeaderText(column, mapToSource(parent));
    return String();
}

ItemFlags Model::flags(const ModelIndex& index) const
{
    if (Model* source = sourceModel()) {
        const ModelIndex mapped = mapToSource(index);
        if (!mapped.isValid())
            return ItemFlags(0);
        return source->flags(mapped);
    }
    return ItemFlags();
}

Variant Model::columnData(const ModelIndex& index, int role) const
{
    if (Model* source = sourceModel())
        return source->columnData(mapToSource(index), role);
    return invalidVariant();
}

bool Model::colour(const ModelIndex& index, int role, wxColour& colour) const
{
    if (Model* source = sourceModel())
        return source->colour(mapToSource(index), role, colour);
    return false;
}

bool Model::hasChildren(const ModelIndex& index) const
{
    if (Model* source = sourceModel())
        return source->hasChildren(mapToSource(index));
    return false;
}

bool Model::isExpandable(const ModelIndex& index) const
{
    if (Model* source = sourceModel())
        return source->isExpandable(mapToSource(index));
    return hasChildren(index);
}

int Model::columnSpan(const ModelIndex& index) const
{
    if (Model* source = sourceModel())
        return source->columnSpan(mapToSource(index));
    return 1;
}

int Model::rowSpan(const ModelIndex& index) const
{
    if (Model* source = sourceModel())
        return source->rowSpan(mapToSource(index));
    return 1;
}

ModelIndex Model::index(int row, int column, const ModelIndex& /*parent*/) const
{
    return ModelIndex(row, column);
}

ModelIndex Model::parent(const ModelIndex& index) const
{
    if (Model* source = sourceModel())
        return source->parent(mapToSource(index));
    return ModelIndex();
}

void Model::emitChanged(const ModelSelection& selection)
{
    // Models that re-notify each other in a loop stop here: depth 100 is the last that still emits.
    if (m_notifyDepth > MaxNotifyDepth)
        return;
    // A slot may release the last reference to this model: the depth is restored only while the model lives, and
    // the signal's implementation is held for the emission.
    const GuardedPtr<Model> self(this);
    const std::shared_ptr<Signal<const ModelSelection&, Model*>::Impl> impl = changed.impl();
    ++m_notifyDepth;
    struct RestoreDepth {
        const GuardedPtr<Model>& self;
        ~RestoreDepth()
        {
            if (Model* model = self.get())
                --model->m_notifyDepth;
        }
    } restore{self};
    impl->emit(selection, this);
}

void Model::notifyChanged()
{
    emitChanged(emptySelection());
}

void Model::notifyChanged(const ModelSelection& selection)
{
    emitChanged(selection);
}

bool Model::insertRow(int /*row*/, const ModelIndex& /*parent*/)
{
    return false;
}

bool Model::removeRow(int /*row*/, const ModelIndex& /*parent*/)
{
    return false;
}

bool Model::isExpanded(const ModelIndex& index) const
{
    if (Model* source = sourceModel()) {
        const ModelIndex mapped = mapToSource(index);
        if (mapped.isValid())
            return source->isExpanded(mapped);
    }
    return index == ModelIndex::root();
}

void Model::setExpanded(const ModelIndex& index, bool expanded)
{
    if (Model* source = sourceModel()) {
        const ModelIndex mapped = mapToSource(index);
        if (mapped.isValid())
            source->setExpanded(mapped, expanded);
    }
}

void Model::addAtSelection(ModelSelection selection)
{
    if (Model* source = sourceModel())
        source->addAtSelection(mapSelectionToSource(selection));
}

bool Model::removeRows(ModelSelection selection)
{
    if (Model* source = sourceModel()) {
        ModelSelection mapped = mapSelectionToSource(selection);
        if (!mapped.isEmpty())
            return source->removeRows(std::move(mapped));
    }
    return false;
}

bool Model::moveRows(ModelSelection selection, int delta)
{
    if (Model* source = sourceModel()) {
        ModelSelection mapped = mapSelectionToSource(selection);
        if (!mapped.isEmpty())
            return source->moveRows(std::move(mapped), delta);
    }
    return false;
}

bool Model::dropItems(int action, const ModelIndex& target, ModelSelection selection, ModelSelection* result)
{
    Model* source = sourceModel();
    if (!source)
        return false;
    const ModelIndex mappedTarget = mapToSource(target);
    ModelSelection mapped = mapSelectionToSource(selection);
    if (mapped.isEmpty() || !mappedTarget.isValid())
        return false;
    if (!source->dropItems(action, mappedTarget, std::move(mapped), result))
        return false;
    if (result)
        *result = mapSelectionFromSource(*result);
    return true;
}

int Model::compare(const ModelIndex& a, const ModelIndex& b) const
{
    if (Model* source = sourceModel())
        return source->compare(mapToSource(a), mapToSource(b));
    const Variant first = data(a, ModelRole::SortValue);
    if (!first.isValid() || first.isNull())
        return compareNoCase(text(a, ModelRole::Display), text(b, ModelRole::Display));
    const Variant second = data(b, ModelRole::SortValue);
    if (first < second)
        return -1;
    return second < first ? 1 : 0;
}

bool Model::sortKey(const ModelIndex& index, Variant& key) const
{
    if (Model* source = sourceModel())
        return source->sortKey(mapToSource(index), key);
    return false;
}

bool Model::isValidIndex(const ModelIndex& index) const
{
    if (index.row() < 0 || index.isHeader())
        return false;
    const ModelIndex parentIndex = parent(index);
    return index.row() < rowCount(parentIndex) && index.column() < columnCount(parentIndex);
}

bool Model::isRowOpen(const ModelIndex& index) const
{
    if (Model* source = sourceModel())
        return source->isRowOpen(mapToSource(index));
    return false;
}

namespace {

// A candidate of the depth-first walk: an index the model really has.
bool exists(const Model& model, const ModelIndex& index)
{
    return index.isValid() && model.isValidIndex(index);
}

} // namespace

ModelIndex Model::nextIndex(const ModelIndex& index) const
{
    const ModelIndex& root = ModelIndex::root();
    if (!index.isValid())
        return this->index(0, 0, root);
    const int column = index.column();
    // Only a row that has children is descended into: flat models answer the same row count for every parent.
    if (hasChildren(index)) {
        ModelIndex child = this->index(0, column, index);
        if (exists(*this, child) && !(child == index))
            return child;
    }
    ModelIndex sibling = this->index(index.row() + 1, column, parent(index));
    if (exists(*this, sibling))
        return sibling;
    for (ModelIndex p = parent(index); p.isValid();) {
        ModelIndex grandParent = parent(p);
        ModelIndex next = this->index(p.row() + 1, column, grandParent);
        if (exists(*this, next))
            return next;
        if (grandParent == p)
            break;
        p = std::move(grandParent);
    }
    return ModelIndex();
}

ModelIndex Model::previousIndex(const ModelIndex& index) const
{
    const ModelIndex& root = ModelIndex::root();
    ModelIndex current;
    if (!index.isValid()) {
        const int rows = rowCount(root);
        if (rows <= 0)
            return ModelIndex();
        current = this->index(rows - 1, 0, root);
    } else {
        ModelIndex p = parent(index);
        if (index.row() == 0)
            return p.isValid() ? p : ModelIndex();
        current = this->index(index.row() - 1, index.column(), p);
        if (!current.isValid())
            return ModelIndex();
    }
    // Down to the last descendant. Only rows with children are descended into (flat models answer the same row
    // count for every parent, which would never end).
    while (hasChildren(current)) {
        const int rows = rowCount(current);
        if (rows <= 0)
            break;
        ModelIndex last = this->index(rows - 1, current.column(), current);
        if (!last.isValid() || last == current)
            break;
        current = std::move(last);
    }
    return current;
}

Model* Model::rootModel() const
{
    if (Model* source = sourceModel())
        return source->rootModel();
    return const_cast<Model*>(this);
}

Model* Model::sourceModel() const
{
    return nullptr;
}

ModelIndex Model::mapToSource(const ModelIndex& index) const
{
    return index;
}

ModelIndex Model::mapFromSource(const ModelIndex& index) const
{
    return index;
}

ModelIndex Model::mapToRoot(const ModelIndex& index) const
{
    Model* source = sourceModel();
    if (!source)
        return index;
    ModelIndex mapped = mapToSource(index);
    if (!mapped.isValid())
        return mapped;
    return source->mapToRoot(mapped);
}

ModelIndex Model::mapFromRoot(const ModelIndex& index) const
{
    Model* source = sourceModel();
    if (!source)
        return index;
    return mapFromSource(source->mapFromRoot(index));
}

namespace {

// Maps each entry with map and selects the valid results; the marks are mapped too when mapMarks is set, else
// they end as the last index selected.
template <class Map> ModelSelection mapEach(const ModelSelection& selection, Map map, bool mapMarks)
{
    ModelSelection result;
    for (const ModelIndex& entry : selection) {
        ModelIndex mapped = map(entry);
        if (mapped.isValid())
            result.select(mapped);
    }
    if (mapMarks)
        result.setMarks(map(selection.anchor()), map(selection.current()));
    return result;
}

} // namespace

ModelSelection Model::mapSelectionFromRoot(const ModelSelection& selection) const
{
    if (!sourceModel())
        return selection;
    return mapEach(
        selection, [this](const ModelIndex& i) { return mapFromRoot(i); }, false);
}

ModelSelection Model::mapSelectionToRoot(const ModelSelection& selection) const
{
    if (!sourceModel())
        return selection;
    return mapEach(
        selection, [this](const ModelIndex& i) { return mapToRoot(i); }, false);
}

ModelSelection Model::mapSelectionFromSource(const ModelSelection& selection) const
{
    if (!sourceModel())
        return selection;
    return mapEach(
        selection, [this](const ModelIndex& i) { return mapFromSource(i); }, true);
}

ModelSelection Model::mapSelectionToSource(const ModelSelection& selection) const
{
    if (!sourceModel())
        return selection;
    return mapEach(
        selection, [this](const ModelIndex& i) { return mapToSource(i); }, true);
}

ModelIndex Model::mapToModel(const ModelIndex& index, const Model* target) const
{
    if (target == this)
        return index;
    Model* source = sourceModel();
    if (!source)
        return ModelIndex();
    ModelIndex mapped = mapToSource(index);
    if (target == source)
        return mapped;
    return source->mapToModel(mapped, target);
}

ModelIndex Model::mapFromModel(const Model* from, const ModelIndex& index) const
{
    if (from == this)
        return index;
    Model* source = sourceModel();
    if (!source)
        return ModelIndex();
    if (from == source)
        return mapFromSource(index);
    ModelIndex mapped = source->mapFromModel(from, index);
    if (!mapped.isValid())
        return mapped;
    return mapFromSource(mapped);
}

ModelSelection Model::mapSelectionToModel(const ModelSelection& selection, const Model* target) const
{
    if (target == this)
        return selection;
    Model* source = sourceModel();
    if (!source)
        return ModelSelection();
    ModelSelection mapped = mapSelectionToSource(selection);
    if (target == source)
        return mapped;
    return source->mapSelectionToModel(mapped, target);
}

ModelSelection Model::mapSelectionFromModel(const Model* from, const ModelSelection& selection) const
{
    if (from == this)
        return selection;
    Model* source = sourceModel();
    if (!source)
        return ModelSelection();
    if (from == source)
        return mapSelectionFromSource(selection);
    return mapSelectionFromSource(source->mapSelectionFromModel(from, selection));
}

void Model::sourceModelChanged(Model* newSource)
{
    sourceChanged.emit(this, newSource);
}

void Model::endReset()
{
    resetDone.emit();
    notifyChanged();
}

ModelIndex Model::rootIndex(int row, int column) const
{
    return mapToRoot(index(row, column, ModelIndex::root()));
}

bool Model::offsetIndex(ModelIndex& index, int columnDelta, int rowDelta) const
{
    const ModelIndex parentIndex = parent(index);
    int row = index.row();
    if (row >= 0) {
        row += rowDelta;
        if (row < 0)
            return false;
    }
    int column = index.column();
    if (column >= 0) {
        column += columnDelta;
        if (column < 0)
            return false;
    }
    if (column >= columnCount(parentIndex) || row >= rowCount(parentIndex))
        return false;
    ModelIndex moved = this->index(row, column, parentIndex);
    if (!moved.isValid())
        return false;
    index = std::move(moved);
    return true;
}

} // namespace quor
