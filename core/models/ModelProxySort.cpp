#include "core/models/ModelProxySort.h"

#include "core/objects/ScopeGuard.h"
#include "core/props/SettingsProperty.h"
#include "core/xml/Dom.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <numeric>
#include <utility>

namespace quor {

namespace {

using Rows = std::vector<std::int32_t>;
using Kind = Variant::Type;

// The entries of a row map as one contiguous vector (the map's blocks are contiguous inside).
void copyOut(const ModelRowMap& map, Rows& out)
{
    out.clear();
    out.reserve(map.size());
    const std::size_t blockSize = map.blockSize();
    for (std::size_t start = 0; start < map.size(); start += blockSize) {
        const std::int32_t* block = &map[start];
        out.insert(out.end(), block, block + std::min(blockSize, map.size() - start));
    }
}

void copyIn(const Rows& rows, ModelRowMap& map)
{
    map.resize(rows.size());
    const std::size_t blockSize = map.blockSize();
    for (std::size_t start = 0; start < rows.size(); start += blockSize) {
        const std::size_t n = std::min(blockSize, rows.size() - start);
        std::copy_n(rows.data() + start, n, &map[start]);
    }
}

bool isReal(Kind kind)
{
    return kind == Kind::Double || kind == Kind::Float;
}

bool isInteger(Kind kind)
{
    return kind == Kind::Bool || kind == Kind::Int || kind == Kind::UInt || kind == Kind::Int64 || kind == Kind::UInt64;
}

bool isText(Kind kind)
{
    return kind == Kind::String || kind == Kind::StdString;
}

// Sorts positions 0..n-1 by before (a strict order of positions), then applies the order to rows.
template <class Before> void sortByPositions(Rows& rows, Before before)
{
    std::vector<std::uint32_t> order(rows.size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), before);
    Rows sorted(rows.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        sorted[i] = rows[order[i]];
    rows.swap(sorted);
}

// Stable sort of rows by keys fetched once: wide integers and texts take a direct path, anything else is ordered
// by Variant comparison of the keys.
void sortByKeys(Rows& rows, std::vector<Variant>& keys, bool descending)
{
    bool allInteger = true;
    bool allText = true;
    bool wide = false;
    for (const Variant& key : keys) {
        const Kind kind = key.type();
        allText = allText && isText(kind);
        if (isInteger(kind)) {
            if (kind == Kind::UInt64 && key.toUInt64() > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
                wide = true;
        } else {
            allInteger = false;
        }
    }
    if (allInteger && wide) {
        std::vector<__int128> values(keys.size());
        for (std::size_t i = 0; i < keys.size(); ++i) {
            const Kind kind = keys[i].type();
            const bool isSigned = kind == Kind::Bool || kind == Kind::Int || kind == Kind::Int64;
            values[i] = isSigned ? __int128(keys[i].toInt64()) : __int128(keys[i].toUInt64());
        }
        if (descending)
            sortByPositions(rows, [&](std::uint32_t a, std::uint32_t b) { return values[b] < values[a]; });
        else
            sortByPositions(rows, [&](std::uint32_t a, std::uint32_t b) { return values[a] < values[b]; });
    } else if (allText) {
        std::vector<String> texts(keys.size());
        for (std::size_t i = 0; i < keys.size(); ++i)
            texts[i] = keys[i].toString();
        keys.clear();
        if (descending)
            sortByPositions(rows, [&](std::uint32_t a, std::uint32_t b) { return texts[b].compare(texts[a]) < 0; });
        else
            sortByPositions(rows, [&](std::uint32_t a, std::uint32_t b) { return texts[a].compare(texts[b]) < 0; });
    } else if (descending) {
        sortByPositions(rows, [&](std::uint32_t a, std::uint32_t b) { return keys[b] < keys[a]; });
    } else {
        sortByPositions(rows, [&](std::uint32_t a, std::uint32_t b) { return keys[a] < keys[b]; });
    }
}

// Runs of consecutive values of sorted positions, as (first, last) pairs in ascending order.
std::vector<std::pair<int, int>> runsOf(const Rows& positions)
{
    std::vector<std::pair<int, int>> runs;
    for (std::int32_t position : positions) {
        if (!runs.empty() && runs.back().second + 1 == position)
            runs.back().second = position;
        else
            runs.emplace_back(position, position);
    }
    return runs;
}

// A sort key as an unsigned number in the wanted order, with its row.
struct OrderedKey {
    std::uint64_t key;
    std::int32_t row;
};

constexpr std::uint64_t kSignBit = std::uint64_t(1) << 63;

// The bits of a real that order as unsigned numbers the way the reals order (-0 and +0 equal; no NaN).
std::uint64_t orderedBits(double value)
{
    if (value == 0)
        value = 0; // -0 orders with +0
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return (bits & kSignBit) ? ~bits : bits | kSignBit;
}

std::uint64_t orderedBits(std::int64_t value)
{
    return std::uint64_t(value) ^ kSignBit;
}

// Memory of the built-in sort kept between sorts: buffers of millions of keys freshly allocated for every sort
// cost more in page faults than the sort itself. Sorts run on the GUI thread; a sort started from inside another
// one (a source's key function sorting something else) uses buffers of its own.
struct SortScratch {
    std::vector<OrderedKey> items;
    std::vector<OrderedKey> buffer;
    bool busy = false;
};

class ScratchLease {
public:
    ScratchLease() : m_shared(shared()), m_scratch(m_shared.busy ? m_own : m_shared)
    {
        m_owner = !m_shared.busy;
        m_shared.busy = true;
    }
    ScratchLease(const ScratchLease&) = delete;
    ScratchLease& operator=(const ScratchLease&) = delete;
    ~ScratchLease()
    {
        if (m_owner)
            m_shared.busy = false;
    }
    SortScratch& operator*() const { return m_scratch; }
    SortScratch* operator->() const { return &m_scratch; }

private:
    static SortScratch& shared()
    {
        thread_local SortScratch s_scratch;
        return s_scratch;
    }

    SortScratch m_own;
    SortScratch& m_shared;
    SortScratch& m_scratch;
    bool m_owner = false;
};

// Stable least-significant-digit radix sort by key; digits that are the same in every key are skipped.
void radixSort(std::vector<OrderedKey>& items, std::vector<OrderedKey>& scratch)
{
    constexpr int kDigitBits = 11;
    constexpr int kPasses = (64 + kDigitBits - 1) / kDigitBits;
    constexpr std::size_t kBuckets = std::size_t(1) << kDigitBits;
    const std::size_t n = items.size();
    if (n < 2)
        return;
    std::vector<std::size_t> counts(kPasses * kBuckets, 0);
    for (const OrderedKey& item : items)
        for (int pass = 0; pass < kPasses; ++pass)
            ++counts[std::size_t(pass) * kBuckets + ((item.key >> (pass * kDigitBits)) & (kBuckets - 1))];
    OrderedKey* from = items.data();
    OrderedKey* to = nullptr;
    for (int pass = 0; pass < kPasses; ++pass) {
        std::size_t* count = counts.data() + std::size_t(pass) * kBuckets;
        const int shift = pass * kDigitBits;
        if (count[(from[0].key >> shift) & (kBuckets - 1)] == n)
            continue;
        if (!to) {
            if (scratch.size() < n)
                scratch.resize(n);
            to = scratch.data();
        }
        std::size_t offset = 0;
        for (std::size_t bucket = 0; bucket < kBuckets; ++bucket)
            offset += std::exchange(count[bucket], offset);
        for (std::size_t i = 0; i < n; ++i)
            to[count[(from[i].key >> shift) & (kBuckets - 1)]++] = from[i];
        std::swap(from, to);
    }
    if (from != items.data())
        std::copy_n(from, n, items.data());
}

const wchar_t* const kStateElement = L"sorting";
const wchar_t* const kColumnAttribute = L"col";
const wchar_t* const kModeAttribute = L"mode";

} // namespace

ModelProxySort::ModelProxySort() = default;

ModelProxySort::~ModelProxySort() = default;

// ---- model operations ----

int ModelProxySort::rowCount(const ModelIndex& parent) const
{
    Model* source = sourceModel();
    if (source && parent == ModelIndex::root())
        return source->rowCount(ModelIndex::root());
    return ModelProxy::rowCount(parent);
}

int ModelProxySort::columnCount(const ModelIndex& parent) const
{
    Model* source = sourceModel();
    if (source && parent == ModelIndex::root())
        return source->columnCount(ModelIndex::root());
    return ModelProxy::columnCount(parent);
}

ModelIndex ModelProxySort::index(int row, int column, const ModelIndex& parent) const
{
    if (isSorting())
        return parent == ModelIndex::root() ? ModelIndex(row, column) : ModelIndex();
    if (Model* source = sourceModel())
        return source->index(row, column, parent);
    return ModelIndex();
}

ModelIndex ModelProxySort::mapToSource(const ModelIndex& index) const
{
    Model* source = sourceModel();
    if (!source)
        return ModelIndex();
    if (!isSorting() || !index.isValid())
        return index;
    ensureSorted();
    const int row = index.row();
    // A whole column stays a whole column; a row past the map has no source row.
    if (row >= 0 && std::size_t(row) >= m_rows.size())
        return ModelIndex();
    return source->index(row < 0 ? -1 : m_rows[std::size_t(row)], index.column(), ModelIndex::root());
}

ModelIndex ModelProxySort::mapFromSource(const ModelIndex& index) const
{
    if (!isSorting() || !index.isValid())
        return index;
    Model* source = sourceModel();
    if (!source)
        return ModelIndex();
    ensureSorted();
    if (!(source->parent(index) == ModelIndex::root()))
        return ModelIndex();
    const int row = index.row();
    if (row < 0)
        return ModelIndex(-1, index.column());
    const std::int32_t position = positionOf(row);
    if (position < 0)
        return ModelIndex();
    return ModelIndex(position, index.column());
}

bool ModelProxySort::rearrangesRows() const
{
    if (!isSorting())
        return false;
    ensureSorted();
    return true;
}

ModelSelection ModelProxySort::mapSelectionToRoot(const ModelSelection& selection) const
{
    Model* source = sourceModel();
    if (!source)
        return selection;
    if (!isSorting())
        return source->mapSelectionToRoot(selection);
    ensureSorted();
    ModelSelection mapped;
    for (const ModelIndex& entry : selection) {
        const int row = entry.row();
        if (row >= 0 && std::size_t(row) >= m_rows.size())
            continue;
        mapped.select(source->index(row < 0 ? -1 : m_rows[std::size_t(row)], entry.column(), ModelIndex::root()));
    }
    return source->mapSelectionToRoot(mapped);
}

void ModelProxySort::sourceModelChanged(Model* newSource)
{
    // Row numbers of the old source mean nothing in the new one: start from source order.
    m_rows.clear();
    invalidate();
    ModelProxy::sourceModelChanged(newSource);
}

// ---- source notifications ----

void ModelProxySort::onSourceRowsInserted(const ModelIndex& parent, int first, int last)
{
    if (!sourceModel())
        return;
    if (!isSorting()) {
        rowsInserted.emit(parent, first, last);
        return;
    }
    // Rows below a tree source's top level are not shown while sorting.
    if (!(parent == ModelIndex::root()))
        return;
    if (insertIncrementally(first, last))
        return;
    shiftForInsertion(first, last);
    invalidate();
    announceReset();
}

void ModelProxySort::onSourceRowsRemoved(const ModelIndex& parent, int first, int last)
{
    if (!sourceModel())
        return;
    if (!isSorting()) {
        rowsRemoved.emit(parent, first, last);
        return;
    }
    if (!(parent == ModelIndex::root()))
        return;
    if (removeIncrementally(first, last))
        return;
    shiftForRemoval(first, last);
    invalidate();
    announceReset();
}

void ModelProxySort::onSourceColumnsInserted(const ModelIndex& parent, int first, int last)
{
    columnsInserted.emit(parent, first, last);
}

void ModelProxySort::onSourceColumnsRemoved(const ModelIndex& parent, int first, int last)
{
    columnsRemoved.emit(parent, first, last);
}

void ModelProxySort::onSourceReset()
{
    // Observers re-read the model when the reset ends: the order must already be due for a rebuild then.
    invalidate();
    ModelProxy::onSourceReset();
}

void ModelProxySort::onSourceChanged(const ModelSelection& selection, Model* model)
{
    Model* source = sourceModel();
    if (!source || !isSorting()) {
        ModelProxy::onSourceChanged(selection, model);
        return;
    }
    if (selection.isEmpty() || !m_mapValid) {
        invalidate();
        ModelProxy::onSourceChanged(selection, model);
        return;
    }
    std::vector<std::int32_t> rows;
    if (!mapMatchesSource() || !changedSortRows(selection, rows)) {
        // The whole sort column changed, or rows came or went unannounced: everything may move.
        invalidate();
        notifyChanged();
        return;
    }
    bool moved = false;
    {
        // A compare or a policy that throws leaves the order half changed: rebuild it on the next mapping.
        const auto dropOrder = onScopeFailure([this] { invalidate(); });
        if (rows.size() == 1 && !m_sortPolicy)
            moved = repositionRow(rows.front());
        else if (!rows.empty())
            moved = resortChanged();
    }
    // Rows that moved shift every row between their old and new places: repaint everything.
    if (moved)
        notifyChanged();
    else
        ModelProxy::onSourceChanged(selection, model);
}

// ---- sorting ----

void ModelProxySort::setSort(int column, ModelSortMode mode)
{
    applySort(column, mode);
    notifyChanged();
}

void ModelProxySort::setSortMode(ModelSortMode mode)
{
    applySort(m_sortColumn, mode);
    notifyChanged();
}

void ModelProxySort::setSortMode(bool ascending)
{
    setSortMode(ascending ? ModelSortMode::Ascending : ModelSortMode::None);
}

void ModelProxySort::setSortPolicy(ModelSortPolicy* policy)
{
    m_sortPolicy = policy;
}

void ModelProxySort::invalidate()
{
    m_mapValid = false;
    m_positionsValid = false;
}

void ModelProxySort::ensureSorted() const
{
    if (!m_mapValid)
        rebuildMap();
}

void ModelProxySort::applySort(int column, ModelSortMode mode)
{
    // While unsorted the source order was shown: ties of the next sort keep that order.
    if (m_sortMode == ModelSortMode::None && mode != ModelSortMode::None)
        m_rows.clear();
    m_sortColumn = column;
    m_sortMode = mode;
    invalidate();
}

void ModelProxySort::rebuildMap() const
{
    Model* source = sourceModel();
    if (!source) {
        m_rows.clear();
        m_positions.clear();
        m_positionsValid = false;
        return;
    }
    if (!isSorting())
        return;
    const std::size_t n = std::size_t(std::max(source->rowCount(ModelIndex::root()), 0));
    Rows rows;
    copyOut(m_rows, rows);
    const std::size_t count = rows.size();
    if (n > count) {
        // New rows join in source order after the rows already placed.
        rows.resize(n);
        std::iota(rows.begin() + long(count), rows.end(), std::int32_t(count));
    } else if (n < count) {
        rows.erase(std::remove_if(rows.begin(), rows.end(),
                                  [n](std::int32_t row) { return row < 0 || std::size_t(row) >= n; }),
                   rows.end());
    }
    m_positionsValid = false;
    if (m_sortPolicy) {
        copyIn(rows, m_rows);
        m_sortPolicy->sort(source, m_rows, m_sortColumn, m_sortMode);
    } else {
        sortRows(rows);
        copyIn(rows, m_rows);
    }
    m_mapValid = true;
}

void ModelProxySort::sortRows(std::vector<std::int32_t>& rows) const
{
    Model* source = sourceModel();
    if (!source || rows.size() < 2)
        return;
    if (m_sortMode != ModelSortMode::Ascending && m_sortMode != ModelSortMode::Descending)
        return;
    const bool descending = m_sortMode == ModelSortMode::Descending;
    const ModelIndex& root = ModelIndex::root();
    // Keys fetched once per row when the source orders cells by them. Reals and integers that fit in 64 bits
    // become unsigned numbers of the same order and are radix sorted; other keys are sorted as Variants.
    const ScratchLease scratch;
    std::vector<OrderedKey>& items = scratch->items;
    items.clear();
    items.reserve(rows.size());
    Rows nans;
    enum class Typed { Unknown, Real, Integer, No } typed = Typed::Unknown;
    Variant key;
    for (std::int32_t row : rows) {
        if (!source->sortKey(source->index(row, m_sortColumn, root), key)) {
            typed = Typed::No;
            items.clear();
            break;
        }
        const Kind kind = key.type();
        std::uint64_t bits = 0;
        if (isReal(kind) && typed != Typed::Integer) {
            typed = Typed::Real;
            const double value = key.toDouble();
            if (std::isnan(value)) {
                nans.push_back(row);
                continue;
            }
            bits = orderedBits(value);
        } else if (isInteger(kind) && typed != Typed::Real &&
                   (kind != Kind::UInt64 ||
                    key.toUInt64() <= std::uint64_t(std::numeric_limits<std::int64_t>::max()))) {
            typed = Typed::Integer;
            bits = orderedBits(kind == Kind::UInt64 ? std::int64_t(key.toUInt64()) : key.toInt64());
        } else {
            // Mixed or other kinds: the Variant order below.
            items.clear();
            std::vector<Variant> keys;
            keys.reserve(rows.size());
            for (std::int32_t r : rows) {
                Variant k;
                source->sortKey(source->index(r, m_sortColumn, root), k);
                keys.push_back(std::move(k));
            }
            sortByKeys(rows, keys, descending);
            return;
        }
        items.push_back({descending ? ~bits : bits, row});
    }
    if (typed == Typed::No) {
        std::stable_sort(rows.begin(), rows.end(), [this](std::int32_t a, std::int32_t b) { return before(a, b); });
        return;
    }
    radixSort(items, scratch->buffer);
    // NaN orders before every number.
    auto out = rows.begin();
    if (!descending)
        out = std::copy(nans.begin(), nans.end(), out);
    for (const OrderedKey& item : items)
        *out++ = item.row;
    if (descending)
        std::copy(nans.begin(), nans.end(), out);
}

bool ModelProxySort::before(std::int32_t a, std::int32_t b) const
{
    Model* source = sourceModel();
    const ModelIndex& root = ModelIndex::root();
    const int c = source->compare(source->index(a, m_sortColumn, root), source->index(b, m_sortColumn, root));
    return m_sortMode == ModelSortMode::Descending ? c > 0 : c < 0;
}

void ModelProxySort::ensurePositions() const
{
    if (m_positionsValid)
        return;
    Rows rows;
    copyOut(m_rows, rows);
    m_positions.assign(rows.size(), -1);
    // From the back, so that a row a policy left twice in the map maps to its first place.
    for (std::size_t p = rows.size(); p-- > 0;) {
        const std::int32_t row = rows[p];
        if (row >= 0 && std::size_t(row) < m_positions.size())
            m_positions[std::size_t(row)] = std::int32_t(p);
    }
    m_positionsValid = true;
}

std::int32_t ModelProxySort::positionOf(std::int32_t sourceRow) const
{
    ensurePositions();
    if (sourceRow < 0 || std::size_t(sourceRow) >= m_positions.size())
        return -1;
    return m_positions[std::size_t(sourceRow)];
}

bool ModelProxySort::mapMatchesSource() const
{
    Model* source = sourceModel();
    return source && std::size_t(std::max(source->rowCount(ModelIndex::root()), 0)) == m_rows.size();
}

bool ModelProxySort::insertIncrementally(int first, int last)
{
    Model* source = sourceModel();
    const std::size_t count = m_rows.size();
    if (!m_mapValid || first < 0 || last < first || std::size_t(first) > count)
        return false;
    const std::size_t added = std::size_t(last - first) + 1;
    if (std::size_t(std::max(source->rowCount(ModelIndex::root()), 0)) != count + added)
        return false;

    Rows old;
    copyOut(m_rows, old);
    for (std::int32_t& row : old)
        if (row >= first)
            row += std::int32_t(added);
    Rows fresh(added);
    std::iota(fresh.begin(), fresh.end(), first);

    Rows positions;
    bool oldRowsMoved = false;
    {
        // A compare or a policy that throws leaves the order half changed: rebuild it on the next mapping.
        const auto dropOrder = onScopeFailure([this] { invalidate(); });
        if (m_sortPolicy) {
            // The policy sorts whole maps only: append the new rows and let it order everything.
            Rows appended = old;
            appended.insert(appended.end(), fresh.begin(), fresh.end());
            copyIn(appended, m_rows);
            m_positionsValid = false;
            m_sortPolicy->sort(source, m_rows, m_sortColumn, m_sortMode);
            ensurePositions();
            for (std::int32_t row : fresh)
                positions.push_back(m_positions[std::size_t(row)]);
            std::sort(positions.begin(), positions.end());
            if (!positions.empty() && positions.front() < 0)
                return false;
            // A policy need not be stable: rows that compare equal may come back in another order. Announcing
            // only the new rows would then leave observers with the old rows in their old order.
            oldRowsMoved = !keepsRelativeOrder(old, first, last);
        } else {
            // Sort the new rows among themselves, then merge: each goes after the rows that compare equal to it,
            // as a stable sort of the old order followed by the new rows would place it.
            sortRows(fresh);
            Rows merged;
            merged.reserve(count + added);
            auto from = old.begin();
            for (std::int32_t row : fresh) {
                const auto at = std::upper_bound(from, old.end(), row,
                                                 [this](std::int32_t a, std::int32_t b) { return before(a, b); });
                merged.insert(merged.end(), from, at);
                positions.push_back(std::int32_t(merged.size()));
                merged.push_back(row);
                from = at;
            }
            merged.insert(merged.end(), from, old.end());
            copyIn(merged, m_rows);
            m_positionsValid = false;
        }
    }
    if (oldRowsMoved)
        announceReset();
    else
        announceInserted(positions);
    return true;
}

bool ModelProxySort::keepsRelativeOrder(const std::vector<std::int32_t>& old, int first, int last) const
{
    std::size_t next = 0;
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const std::int32_t row = m_rows[i];
        if (row >= first && row <= last)
            continue;
        if (next == old.size() || old[next] != row)
            return false;
        ++next;
    }
    return next == old.size();
}

bool ModelProxySort::removeIncrementally(int first, int last)
{
    Model* source = sourceModel();
    const std::size_t count = m_rows.size();
    if (!m_mapValid || first < 0 || last < first || std::size_t(last) >= count)
        return false;
    const std::size_t removed = std::size_t(last - first) + 1;
    if (std::size_t(std::max(source->rowCount(ModelIndex::root()), 0)) != count - removed)
        return false;
    ensurePositions();
    Rows positions;
    positions.reserve(removed);
    for (int row = first; row <= last; ++row) {
        const std::int32_t position = m_positions[std::size_t(row)];
        if (position < 0)
            return false;
        positions.push_back(position);
    }
    shiftForRemoval(first, last);
    announceRemoved(positions);
    return true;
}

void ModelProxySort::shiftForInsertion(int first, int last)
{
    Model* source = sourceModel();
    const std::size_t count = m_rows.size();
    if (!source || first < 0 || last < first || std::size_t(first) > count)
        return;
    const std::size_t added = std::size_t(last - first) + 1;
    if (std::size_t(std::max(source->rowCount(ModelIndex::root()), 0)) != count + added)
        return;
    Rows rows;
    copyOut(m_rows, rows);
    for (std::int32_t& row : rows)
        if (row >= first)
            row += std::int32_t(added);
    for (int row = first; row <= last; ++row)
        rows.push_back(row);
    copyIn(rows, m_rows);
    m_positionsValid = false;
}

void ModelProxySort::shiftForRemoval(int first, int last)
{
    const std::size_t count = m_rows.size();
    if (first < 0 || last < first || std::size_t(last) >= count)
        return;
    const std::int32_t removed = last - first + 1;
    Rows rows;
    copyOut(m_rows, rows);
    std::size_t kept = 0;
    for (std::int32_t row : rows) {
        if (row >= first && row <= last)
            continue;
        rows[kept++] = row > last ? row - removed : row;
    }
    rows.resize(kept);
    copyIn(rows, m_rows);
    m_positionsValid = false;
}

bool ModelProxySort::changedSortRows(const ModelSelection& selection, std::vector<std::int32_t>& rows) const
{
    Model* source = sourceModel();
    for (const ModelIndex& entry : selection) {
        if (entry.isHeader())
            continue;
        const int column = entry.column();
        if (column != -1 && column != m_sortColumn)
            continue;
        if (entry.row() < 0)
            return false;
        if (!(source->parent(entry) == ModelIndex::root()))
            continue;
        if (std::size_t(entry.row()) >= m_rows.size())
            return false;
        rows.push_back(entry.row());
    }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return true;
}

bool ModelProxySort::repositionRow(std::int32_t sourceRow)
{
    const std::int32_t position = positionOf(sourceRow);
    if (position < 0)
        return resortChanged();
    // Still in order with both neighbours: a stable sort leaves it where it is.
    const std::size_t at = std::size_t(position);
    if ((at == 0 || !before(sourceRow, m_rows[at - 1])) &&
        (at + 1 >= m_rows.size() || !before(m_rows[at + 1], sourceRow)))
        return false;
    Rows rows;
    copyOut(m_rows, rows);
    rows.erase(rows.begin() + position);
    // The rest is still sorted. Among the rows equal to the changed one, those that were above it stay above:
    // the place a stable sort of the whole map would give it.
    const auto low = std::lower_bound(rows.begin(), rows.end(), sourceRow,
                                      [this](std::int32_t a, std::int32_t b) { return before(a, b); });
    const auto high =
        std::upper_bound(low, rows.end(), sourceRow, [this](std::int32_t a, std::int32_t b) { return before(a, b); });
    const std::ptrdiff_t target = std::clamp<std::ptrdiff_t>(position, low - rows.begin(), high - rows.begin());
    if (target == position)
        return false;
    rows.insert(rows.begin() + target, sourceRow);
    copyIn(rows, m_rows);
    m_positionsValid = false;
    return true;
}

bool ModelProxySort::resortChanged()
{
    Model* source = sourceModel();
    Rows before;
    copyOut(m_rows, before);
    Rows after;
    if (m_sortPolicy) {
        ModelRowMap sorted(m_rows);
        m_sortPolicy->sort(source, sorted, m_sortColumn, m_sortMode);
        copyOut(sorted, after);
        if (after == before)
            return false;
        m_rows = std::move(sorted);
    } else {
        after = before;
        sortRows(after);
        if (after == before)
            return false;
        copyIn(after, m_rows);
    }
    m_positionsValid = false;
    return true;
}

void ModelProxySort::announceInserted(std::vector<std::int32_t>& positions)
{
    const auto runs = runsOf(positions);
    if (runs.size() > kMaxAnnouncedRuns) {
        announceReset();
        return;
    }
    // Ascending final positions: each run lands where the earlier ones already are.
    for (const auto& [first, last] : runs)
        rowsInserted.emit(ModelIndex::root(), first, last);
}

void ModelProxySort::announceRemoved(std::vector<std::int32_t>& positions)
{
    std::sort(positions.begin(), positions.end());
    const auto runs = runsOf(positions);
    if (runs.size() > kMaxAnnouncedRuns) {
        announceReset();
        return;
    }
    // Old positions from the bottom up, so that each run is still where the observer has it.
    for (auto run = runs.rbegin(); run != runs.rend(); ++run)
        rowsRemoved.emit(ModelIndex::root(), run->first, run->second);
}

void ModelProxySort::announceReset()
{
    aboutToReset.emit();
    endReset();
}

// ---- saved state ----

std::shared_ptr<SettingsProperty> ModelProxySort::stateSetting(const String& key)
{
    const GuardedPtr<ModelProxySort> self(this);
    return std::make_shared<SettingsPropertyLambda>(
        key,
        [self]() -> Variant {
            const ModelProxySort* proxy = self.get();
            return Variant(proxy ? proxy->saveState() : String());
        },
        [self](const Variant& value) {
            if (ModelProxySort* proxy = self.get())
                proxy->restoreState(value.toString());
        });
}

String ModelProxySort::saveState() const
{
    try {
        Dom dom;
        auto element = std::make_unique<DomElement>(String(kStateElement));
        element->setAttribute(String(kColumnAttribute), String::Format(L"%d", m_sortColumn));
        element->setAttribute(String(kModeAttribute), sortModeName(m_sortMode));
        dom.documentRoot()->appendChild(std::move(element));
        String text;
        dom.toString(text);
        return text;
    } catch (...) {
        return String();
    }
}

void ModelProxySort::restoreState(const String& text)
{
    int column = m_sortColumn;
    ModelSortMode mode = m_sortMode;
    try {
        Dom dom;
        if (!dom.parse(text).ok)
            return;
        const DomElement* element = dom.documentRoot()->findChildElement(String(kStateElement));
        if (!element)
            return;
        bool found = false;
        const String& columnText = element->attribute(String(kColumnAttribute), &found);
        if (found)
            column = columnText.toInt();
        const String& modeText = element->attribute(String(kModeAttribute), &found);
        if (found)
            mode = sortModeFromName(modeText);
    } catch (...) {
        // An unreadable state leaves the sorting as it is.
        return;
    }
    if (column == m_sortColumn && mode == m_sortMode)
        return;
    applySort(column, mode);
    notifyChanged();
}

} // namespace quor
