#include "core/models/ModelProxySort.h"
#include "core/models/ModelProxyHide.h"
#include "core/models/ModelRowMap.h"
#include "core/props/SettingsProperty.h"
#include "core/tests/support/ProxyTestModels.h"
#include "core/xml/Dom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace quor {
namespace {

// A flat list of values. Column 0 holds the value (its sort value), column 1 the row's tag, which follows the row
// when rows are inserted or removed. With keys on it hands its sort values to sorts as keys; compare and sortKey
// calls are counted.
class ValueModel : public Model {
public:
    explicit ValueModel(std::vector<Variant> values = {}, bool keys = true) : m_keys(keys)
    {
        for (Variant& value : values)
            m_rows.push_back({std::move(value), m_nextTag++});
    }

    int rowCount(const ModelIndex&) const override { return int(m_rows.size()); }
    int columnCount(const ModelIndex&) const override { return 2; }
    Variant data(const ModelIndex& index, int role) const override
    {
        if (!holds(index) || (role != ModelRole::SortValue && role != ModelRole::Display))
            return Variant();
        const Row& row = m_rows[std::size_t(index.row())];
        return index.column() == 0 ? row.value : Variant(row.tag);
    }
    String text(const ModelIndex& index, int role) const override { return data(index, role).toString(); }
    int compare(const ModelIndex& a, const ModelIndex& b) const override
    {
        ++compares;
        return Model::compare(a, b);
    }
    bool sortKey(const ModelIndex& index, Variant& key) const override
    {
        ++keyFetches;
        if (!m_keys || !holds(index))
            return false;
        key = data(index, ModelRole::SortValue);
        return true;
    }

    // Inserts values at row and announces them as one range.
    void insert(int row, const std::vector<Variant>& values)
    {
        for (std::size_t i = 0; i < values.size(); ++i)
            m_rows.insert(m_rows.begin() + row + long(i), Row{values[i], m_nextTag++});
        emitRowsInserted(ModelIndex::root(), row, row + int(values.size()) - 1);
    }
    void remove(int first, int last)
    {
        m_rows.erase(m_rows.begin() + first, m_rows.begin() + last + 1);
        emitRowsRemoved(ModelIndex::root(), first, last);
    }
    void set(int row, const Variant& value)
    {
        m_rows[std::size_t(row)].value = value;
        notifyChanged(ModelSelection(ModelIndex(row, 0)));
    }
    // Drops the last rows without a removal notice, then announces a whole-model change.
    void truncateQuietly(int count)
    {
        m_rows.resize(std::size_t(count));
        notifyChanged();
    }
    void reset(std::vector<Variant> values)
    {
        aboutToReset.emit();
        m_rows.clear();
        for (Variant& value : values)
            m_rows.push_back({std::move(value), m_nextTag++});
        endReset();
    }

    mutable int compares = 0;
    mutable int keyFetches = 0;

private:
    struct Row {
        Variant value;
        int tag;
    };
    bool holds(const ModelIndex& index) const
    {
        return index.row() >= 0 && std::size_t(index.row()) < m_rows.size() && index.column() >= 0 &&
               index.column() < 2;
    }

    bool m_keys;
    int m_nextTag = 0;
    std::vector<Row> m_rows;
};

std::vector<Variant> numbers(std::initializer_list<double> values)
{
    std::vector<Variant> result;
    for (double value : values)
        result.emplace_back(value);
    return result;
}

using quor::test::tags;

// Every proxy row maps to the source and back to itself, and every source row is shown once.
void expectMappingRoundTrips(const Model& proxy)
{
    const Model* source = proxy.sourceModel();
    ASSERT_NE(source, nullptr);
    const int rows = proxy.rowCount(ModelIndex::root());
    ASSERT_EQ(rows, source->rowCount(ModelIndex::root()));
    std::vector<int> seen(std::size_t(rows), 0);
    for (int row = 0; row < rows; ++row) {
        const ModelIndex mapped = proxy.mapToSource(proxy.index(row, 1, ModelIndex::root()));
        ASSERT_TRUE(mapped.row() >= 0 && mapped.row() < rows) << "proxy row " << row;
        ++seen[std::size_t(mapped.row())];
        EXPECT_EQ(proxy.mapFromSource(mapped), ModelIndex(row, 1)) << "proxy row " << row;
    }
    for (int count : seen)
        EXPECT_EQ(count, 1);
}

struct SortEvents {
    std::vector<std::string> list;

    static std::string range(const char* name, int first, int last)
    {
        return std::string(name) + "(" + std::to_string(first) + "," + std::to_string(last) + ")";
    }
    void watch(Model& model)
    {
        model.changed.connect([this](const ModelSelection& s, Model*) {
            std::string text = s.isEmpty() ? "changed(all)" : "changed";
            for (const ModelIndex& index : s)
                text += " " + std::to_string(index.row()) + ":" + std::to_string(index.column());
            list.push_back(text);
        });
        model.rowsInserted.connect(
            [this](const ModelIndex&, int f, int l) { list.push_back(range("inserted", f, l)); });
        model.rowsRemoved.connect([this](const ModelIndex&, int f, int l) { list.push_back(range("removed", f, l)); });
        model.columnsInserted.connect(
            [this](const ModelIndex&, int f, int l) { list.push_back(range("columnsInserted", f, l)); });
        model.aboutToReset.connect([this] { list.push_back("aboutToReset"); });
        model.resetDone.connect([this] { list.push_back("resetDone"); });
    }
};

using Strings = std::vector<std::string>;

// What a proxy announces when observers must read it again from scratch.
const Strings kResetAnnouncement{"aboutToReset", "resetDone", "changed(all)"};

// A proxy sorting its source ascending by column 0 (through a policy when one is given), watched from the start of
// its order on by a recorder of its signals and by a mirror of its tags kept from those signals alone.
struct WatchedSort {
    explicit WatchedSort(Model& source, ModelSortPolicy* policy = nullptr)
    {
        proxy.setSourceModel(&source);
        proxy.setSortPolicy(policy);
        proxy.setSort(0, ModelSortMode::Ascending);
        proxy.ensureSorted();
        mirror.watch(proxy, 1);
        events.watch(proxy);
    }
    WatchedSort(const WatchedSort&) = delete;
    WatchedSort& operator=(const WatchedSort&) = delete;

    ModelProxySort proxy;
    test::SignalMirror mirror;
    SortEvents events;
};

// The built-in sort gives the same order whether the source hands out keys or is asked pair by pair.
class SortPaths : public ::testing::TestWithParam<bool> {};

TEST_P(SortPaths, TiesKeepTheirOrderInBothDirections)
{
    ValueModel source(numbers({2, 1, 2, 1, 3}), GetParam());
    ModelProxySort proxy;
    proxy.setSourceModel(&source);
    EXPECT_EQ(tags(proxy), (std::vector<int>{0, 1, 2, 3, 4})); // unsorted: source order

    proxy.setSort(0, ModelSortMode::Ascending);
    EXPECT_EQ(tags(proxy), (std::vector<int>{1, 3, 0, 2, 4}));
    // Descending is not the reverse: equal rows keep the order they had on screen.
    proxy.setSortMode(ModelSortMode::Descending);
    EXPECT_EQ(tags(proxy), (std::vector<int>{4, 0, 2, 1, 3}));
    expectMappingRoundTrips(proxy);

    ValueModel same(numbers({5, 5, 5, 5}), GetParam());
    ModelProxySort flat;
    flat.setSourceModel(&same);
    for (ModelSortMode mode : {ModelSortMode::Ascending, ModelSortMode::Descending}) {
        flat.setSort(0, mode);
        EXPECT_EQ(tags(flat), (std::vector<int>{0, 1, 2, 3}));
    }
}

TEST_P(SortPaths, KeyKindsOrderAsVariantComparison)
{
    const double nan = std::nan("");
    const std::uint64_t huge = std::numeric_limits<std::uint64_t>::max();
    struct Case {
        const char* name;
        std::vector<Variant> values;
        std::vector<int> ascending;
    };
    const std::vector<Case> cases = {
        {"reals with NaN", {Variant(2.5), Variant(nan), Variant(-1.0), Variant(2.5f), Variant(nan)}, {1, 4, 2, 0, 3}},
        {"signed zeros tie", {Variant(0.0), Variant(-0.0), Variant(-2.0), Variant(0.0f)}, {2, 0, 1, 3}},
        {"reals then an integer", {Variant(0.5), Variant(-1.5), Variant(2), Variant(-0.0)}, {1, 3, 0, 2}},
        {"integers", {Variant(3), Variant(-7LL), Variant(3u), Variant(true), Variant(0ULL)}, {1, 4, 3, 0, 2}},
        {"wide unsigned", {Variant(huge), Variant(-1), Variant(1ULL << 63), Variant(0)}, {1, 3, 2, 0}},
        {"texts", {Variant(L"b"), Variant("a"), Variant(L"B"), Variant(L"b")}, {2, 1, 0, 3}},
        {"mixed", {Variant(L"x"), Variant(2), Variant(1.5), Variant(L"10")}, {2, 3, 1, 0}},
    };
    for (const Case& c : cases) {
        ValueModel source(c.values, GetParam());
        ModelProxySort proxy;
        proxy.setSourceModel(&source);
        proxy.setSort(0, ModelSortMode::Ascending);
        const std::vector<int> ascending = tags(proxy);
        // Leaving the unsorted state starts again from source order.
        proxy.setSort(0, ModelSortMode::None);
        proxy.setSort(0, ModelSortMode::Descending);
        const std::vector<int> descending = tags(proxy);
        ValueModel reference(c.values, false);
        ModelProxySort byCompare;
        byCompare.setSourceModel(&reference);
        byCompare.setSort(0, ModelSortMode::Descending);
        EXPECT_EQ(descending, tags(byCompare)) << c.name;
        EXPECT_EQ(ascending, c.ascending) << c.name;
    }
}

TEST_P(SortPaths, InsertedRowsMergeInAndAreAnnouncedWhereTheyAppear)
{
    ValueModel source(numbers({1, 2, 3}), GetParam());
    ModelProxySort proxy;
    proxy.setSourceModel(&source);
    proxy.setSort(0, ModelSortMode::Ascending);
    ASSERT_EQ(tags(proxy), (std::vector<int>{0, 1, 2}));
    SortEvents events;
    events.watch(proxy);

    source.insert(1, numbers({2, 0})); // tags 3 and 4
    EXPECT_EQ(events.list, (Strings{"inserted(0,0)", "inserted(3,3)"}));
    // The new 2 goes after the 2 already shown, as a stable sort of old rows then new rows places it.
    EXPECT_EQ(tags(proxy), (std::vector<int>{4, 0, 1, 3, 2}));
    expectMappingRoundTrips(proxy);

    proxy.setSortMode(ModelSortMode::Descending);
    ASSERT_EQ(tags(proxy), (std::vector<int>{2, 1, 3, 0, 4}));
    events.list.clear();
    source.insert(5, numbers({2}));
    EXPECT_EQ(events.list, (Strings{"inserted(3,3)"}));
    EXPECT_EQ(tags(proxy), (std::vector<int>{2, 1, 3, 5, 0, 4}));
}

TEST_P(SortPaths, ChangedCellsMoveTheirRows)
{
    ValueModel source(numbers({1, 2, 2, 3}), GetParam());
    ModelProxySort proxy;
    proxy.setSourceModel(&source);
    proxy.setSort(0, ModelSortMode::Ascending);
    ASSERT_EQ(tags(proxy), (std::vector<int>{0, 1, 2, 3}));
    SortEvents events;
    events.watch(proxy);

    // A value that keeps its place: only the changed cell is announced, at its proxy row.
    source.set(3, Variant(2.0));
    EXPECT_EQ(events.list, (Strings{"changed 3:0"}));
    EXPECT_EQ(tags(proxy), (std::vector<int>{0, 1, 2, 3}));

    // Moving rows shift the rows between: the whole model is announced.
    events.list.clear();
    source.set(0, Variant(2.0)); // joins the 2s; it was above them, so it stays above them
    EXPECT_EQ(tags(proxy), (std::vector<int>{0, 1, 2, 3}));
    source.set(1, Variant(9.0));
    EXPECT_EQ(tags(proxy), (std::vector<int>{0, 2, 3, 1}));
    EXPECT_EQ(events.list, (Strings{"changed 0:0", "changed(all)"}));
    expectMappingRoundTrips(proxy);
}

INSTANTIATE_TEST_SUITE_P(ModelProxySort, SortPaths, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "keys" : "compare"; });

TEST(ModelProxySort, UnsortedPassesIndexesAndNotificationsThrough)
{
    ValueModel source(numbers({3, 1, 2}));
    ModelProxySort proxy;
    proxy.setSourceModel(&source);
    SortEvents events;
    events.watch(proxy);
    EXPECT_EQ(proxy.index(2, 1, ModelIndex::root()), source.index(2, 1, ModelIndex::root()));
    EXPECT_EQ(proxy.mapToSource(ModelIndex(2, 1)), ModelIndex(2, 1));
    EXPECT_EQ(proxy.mapFromSource(ModelIndex(2, 1)), ModelIndex(2, 1));
    source.insert(1, numbers({7, 8}));
    source.remove(0, 0);
    source.set(1, Variant(4.0));
    source.emitColumnsInserted(ModelIndex::root(), 2, 2);
    EXPECT_EQ(events.list, (Strings{"inserted(1,2)", "removed(0,0)", "changed 1:0", "columnsInserted(2,2)"}));
    EXPECT_EQ(source.compares + source.keyFetches, 0);
}

TEST(ModelProxySort, InsertingAndRemovingDoNotResortEverything)
{
    std::vector<Variant> values;
    for (int i = 0; i < 1000; ++i)
        values.emplace_back(double((i * 7919) % 100));
    ValueModel source(values);
    ModelProxySort proxy;
    proxy.setSourceModel(&source);
    proxy.setSort(0, ModelSortMode::Ascending);
    proxy.ensureSorted();
    SortEvents events;
    events.watch(proxy);

    source.compares = source.keyFetches = 0;
    for (int i = 0; i < 20; ++i)
        source.insert(i * 40, numbers({double(i * 5)}));
    // Each row costs a binary search, not a sort of 1,000 rows.
    EXPECT_LE(source.compares, 20 * 12);
    EXPECT_LE(source.keyFetches, 20);
    expectMappingRoundTrips(proxy);

    // Removing many rows at once compares nothing; rows scattered over more runs than are announced one by one
    // arrive as a reset.
    source.compares = source.keyFetches = 0;
    events.list.clear();
    const std::vector<int> before = tags(proxy);
    source.remove(0, 499);
    EXPECT_EQ(source.compares + source.keyFetches, 0);
    EXPECT_EQ(events.list, kResetAnnouncement);
    // What is left keeps its relative order.
    std::vector<int> expected;
    const std::vector<int> after = tags(proxy);
    for (int tag : before)
        if (std::find(after.begin(), after.end(), tag) != after.end())
            expected.push_back(tag);
    EXPECT_EQ(after, expected);
    expectMappingRoundTrips(proxy);
}

// Source ranges whose rows land one apart in the proxy: one run per row. Up to the limit each run is announced
// (insertions top down at their new rows, removals bottom up at their old rows); past it, a reset.
TEST(ModelProxySort, ScatteredRowsArriveAsRunsUpToTheLimit)
{
    const std::size_t limit = ModelProxySort::kMaxAnnouncedRuns;
    for (std::size_t runs : {limit - 1, limit, limit + 1}) {
        const bool asRuns = runs <= limit;
        const std::string name = std::to_string(runs) + " runs";
        // Odd values shown; the inserted rows take the even values, each between two shown ones.
        std::vector<Variant> odd, even;
        for (std::size_t i = 0; i < runs; ++i) {
            odd.emplace_back(double(2 * i + 1));
            even.emplace_back(double(2 * i));
        }

        ValueModel growing(odd);
        WatchedSort inserting(growing);
        growing.insert(int(runs), even);
        Strings expected;
        for (std::size_t i = 0; i < runs; ++i)
            expected.push_back(SortEvents::range("inserted", int(2 * i), int(2 * i)));
        EXPECT_EQ(inserting.events.list, asRuns ? expected : kResetAnnouncement) << name;
        EXPECT_EQ(inserting.mirror.rows, test::rowTexts(inserting.proxy, 1)) << name;

        // The even rows first in the source, then the odd ones: removing the first range takes every other row.
        std::vector<Variant> values = even;
        values.insert(values.end(), odd.begin(), odd.end());
        ValueModel shrinking(values);
        WatchedSort removing(shrinking);
        shrinking.remove(0, int(runs) - 1);
        expected.clear();
        for (std::size_t i = runs; i-- > 0;)
            expected.push_back(SortEvents::range("removed", int(2 * i), int(2 * i)));
        const Strings& removed = removing.events.list;
        EXPECT_EQ(removed, asRuns ? expected : kResetAnnouncement) << name;
        if (asRuns) {
            EXPECT_LE(removed.size(), ModelProxySort::kMaxAnnouncedRuns) << name;
            for (const std::string& event : removed)
                EXPECT_EQ(event.rfind("removed(", 0), 0u) << event;
        }
        EXPECT_EQ(removing.mirror.rows, test::rowTexts(removing.proxy, 1)) << name;
        expectMappingRoundTrips(removing.proxy);
    }
}

TEST(ModelProxySort, RemovalsAreAnnouncedBottomUpAtTheirOldRows)
{
    ValueModel source(numbers({5, 1, 4, 2, 3}));
    ModelProxySort proxy;
    proxy.setSourceModel(&source);
    proxy.setSort(0, ModelSortMode::Ascending); // shows tags 1 3 4 2 0
    ASSERT_EQ(tags(proxy), (std::vector<int>{1, 3, 4, 2, 0}));
    SortEvents events;
    events.watch(proxy);
    source.remove(1, 3); // tags 1, 2, 3: proxy rows 0, 3, 1
    EXPECT_EQ(events.list, (Strings{"removed(3,3)", "removed(0,1)"}));
    EXPECT_EQ(tags(proxy), (std::vector<int>{4, 0}));
    expectMappingRoundTrips(proxy);
}

TEST(ModelProxySort, ShrinkingSourceKeepsTheOrderOfTheRest)
{
    ValueModel source(numbers({1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
    ModelProxySort proxy;
    proxy.setSourceModel(&source);
    proxy.setSort(0, ModelSortMode::Ascending);
    source.set(9, Variant(0.0));
    source.set(6, Variant(0.0));
    source.set(2, Variant(0.0));
    ASSERT_EQ(tags(proxy), (std::vector<int>{9, 6, 2, 0, 1, 3, 4, 5, 7, 8}));
    source.truncateQuietly(6); // no removal notice: rows 6 to 9 simply go
    EXPECT_EQ(tags(proxy), (std::vector<int>{2, 0, 1, 3, 4, 5}));
    expectMappingRoundTrips(proxy);
}

TEST(ModelProxySort, SourceResetIsSortedWhenObserversLook)
{
    ValueModel source(numbers({3, 2, 1}));
    ModelProxySort proxy;
    proxy.setSourceModel(&source);
    proxy.setSort(0, ModelSortMode::Ascending);
    ASSERT_EQ(tags(proxy), (std::vector<int>{2, 1, 0}));
    std::vector<int> seen;
    proxy.resetDone.connect([&] { seen = tags(proxy); });
    source.reset(numbers({9, 7, 8, 6}));
    EXPECT_EQ(seen, (std::vector<int>{6, 4, 5, 3}));
}

TEST(ModelProxySort, GoneSourceAnswersNeutralValues)
{
    ModelProxySort proxy;
    {
        ValueModel source(numbers({3, 2, 1}));
        proxy.setSourceModel(&source);
        proxy.setSort(0, ModelSortMode::Ascending);
        ASSERT_EQ(tags(proxy), (std::vector<int>{2, 1, 0}));
    }
    EXPECT_EQ(proxy.sourceModel(), nullptr);
    EXPECT_EQ(proxy.rowCount(ModelIndex::root()), 0);
    EXPECT_EQ(proxy.columnCount(ModelIndex::root()), 1);
    EXPECT_FALSE(proxy.mapToSource(ModelIndex(0, 0)).isValid());
    EXPECT_FALSE(proxy.mapFromSource(ModelIndex(0, 0)).isValid());
    EXPECT_FALSE(proxy.mapToRoot(ModelIndex(0, 0)).isValid());
    EXPECT_FALSE(proxy.mapFromRoot(ModelIndex(0, 0)).isValid());
    EXPECT_FALSE(proxy.data(ModelIndex(0, 0), ModelRole::SortValue).isValid());
    EXPECT_EQ(proxy.flags(ModelIndex(0, 0)), ItemFlags(7));
    proxy.setSort(1, ModelSortMode::Descending);
    proxy.ensureSorted();
    EXPECT_EQ(proxy.rowCount(ModelIndex::root()), 0);
}

TEST(ModelProxySort, MapsOnlyTopLevelRowsWhileSorting)
{
    ValueModel source(numbers({2, 1}));
    ModelProxySort proxy;
    proxy.setSourceModel(&source);
    proxy.setSort(0, ModelSortMode::Ascending);
    EXPECT_FALSE(proxy.index(0, 0, ModelIndex(1, 0)).isValid());
    EXPECT_FALSE(proxy.mapToSource(ModelIndex(2, 0)).isValid()); // past the last row
    EXPECT_FALSE(proxy.mapFromSource(ModelIndex(2, 0)).isValid());
    EXPECT_EQ(proxy.mapToSource(ModelIndex(-1, 1)), ModelIndex(-1, 1)); // a whole column stays one
    EXPECT_EQ(proxy.mapFromSource(ModelIndex(-1, 1)), ModelIndex(-1, 1));
    EXPECT_EQ(proxy.mapToSource(ModelIndex(0, -1)), ModelIndex(1, -1));
}

// Orders rows by descending source row number, ignoring values.
struct ReversePolicy : ModelSortPolicy {
    int calls = 0;
    void sort(Model*, ModelRowMap& rows, int, ModelSortMode mode) override
    {
        ++calls;
        if (mode != ModelSortMode::None)
            std::sort(rows.begin(), rows.end(), std::greater<>());
    }
};

TEST(ModelProxySort, PolicyAppliesFromTheNextRebuild)
{
    ValueModel source(numbers({2, 1, 3}));
    ModelProxySort proxy;
    proxy.setSourceModel(&source);
    proxy.setSort(0, ModelSortMode::Ascending);
    ASSERT_EQ(tags(proxy), (std::vector<int>{1, 0, 2}));
    ReversePolicy policy;
    SortEvents events;
    events.watch(proxy);
    proxy.setSortPolicy(&policy);
    EXPECT_EQ(tags(proxy), (std::vector<int>{1, 0, 2}));
    EXPECT_TRUE(events.list.empty());
    proxy.setSort(1, ModelSortMode::Ascending);
    EXPECT_EQ(tags(proxy), (std::vector<int>{2, 1, 0}));
    source.insert(3, numbers({0}));
    EXPECT_EQ(events.list.back(), "inserted(0,0)");
    EXPECT_EQ(tags(proxy), (std::vector<int>{3, 2, 1, 0}));
    expectMappingRoundTrips(proxy);
}

// A valid but unstable policy: sorts by value and hands rows of equal value back in the reverse of the order the
// map had them in, so every sort moves the tied rows already shown.
struct TieFlippingPolicy : ModelSortPolicy {
    void sort(Model* source, ModelRowMap& rows, int column, ModelSortMode mode) override
    {
        if (mode == ModelSortMode::None)
            return;
        auto value = [&](std::int32_t row) {
            return source->data(source->index(row, column, ModelIndex::root()), ModelRole::SortValue).toDouble();
        };
        std::vector<std::int32_t> order(rows.begin(), rows.end());
        std::stable_sort(order.begin(), order.end(), [&](std::int32_t a, std::int32_t b) {
            return mode == ModelSortMode::Ascending ? value(a) < value(b) : value(b) < value(a);
        });
        for (auto run = order.begin(); run != order.end();) {
            const auto end =
                std::find_if(run, order.end(), [&](std::int32_t row) { return value(row) != value(*run); });
            std::reverse(run, end);
            run = end;
        }
        std::copy(order.begin(), order.end(), rows.begin());
    }
};

// An observer fed only by the proxy's signals shows what the proxy shows, also when the policy moved old rows.
TEST(ModelProxySort, InsertionUnderAnUnstablePolicyKeepsObserversInStep)
{
    struct Case {
        const char* name;
        std::vector<Variant> values;
        double inserted;
        std::vector<int> after;
        Strings events;
    };
    const std::vector<Case> cases = {
        // The tied 1s and 2s swap places: the old rows moved, so the insertion is announced as a reset.
        {"old ties flip", numbers({1, 1, 2, 2}), 3, {0, 1, 2, 3, 4}, kResetAnnouncement},
        // Only the new row ties with an old one: the old rows keep their order and the row is announced.
        {"new row ties", numbers({1, 2}), 2, {0, 2, 1}, {"inserted(1,1)"}},
    };
    for (const Case& c : cases) {
        ValueModel source(c.values);
        TieFlippingPolicy policy;
        WatchedSort sorted(source, &policy);
        source.insert(int(c.values.size()), numbers({c.inserted}));
        EXPECT_EQ(tags(sorted.proxy), c.after) << c.name;
        EXPECT_EQ(sorted.events.list, c.events) << c.name;
        EXPECT_EQ(sorted.mirror.rows, test::rowTexts(sorted.proxy, 1)) << c.name;
        expectMappingRoundTrips(sorted.proxy);
    }
}

TEST(ModelProxySort, StateSavesAndRestores)
{
    ModelProxySort proxy;
    proxy.setSort(3, ModelSortMode::Descending);
    const String saved = proxy.saveState();
    Dom dom;
    ASSERT_TRUE(dom.parse(saved).ok) << saved;
    const DomElement* element = dom.documentRoot()->findChildElement(L"sorting");
    ASSERT_NE(element, nullptr) << saved;
    EXPECT_EQ(element->attribute(L"col"), L"3");
    EXPECT_EQ(element->attribute(L"mode"), L"Descending");

    ModelProxySort other;
    SortEvents events;
    events.watch(other);
    other.restoreState(saved);
    EXPECT_EQ(other.sortColumn(), 3);
    EXPECT_EQ(other.sortMode(), ModelSortMode::Descending);
    EXPECT_EQ(events.list, (Strings{"changed(all)"}));

    struct Case {
        const char* text;
        int column;
        ModelSortMode mode;
    };
    const std::vector<Case> cases = {
        {"", 3, ModelSortMode::Descending},                                         // unreadable
        {"<sorting col=", 3, ModelSortMode::Descending},                            // unreadable
        {"<other col=\"1\" mode=\"Ascending\"/>", 3, ModelSortMode::Descending},    // no "sorting"
        {"<sorting col=\"x1\" mode=\"Ascending\"/>", 3, ModelSortMode::Descending}, // bad number
        {"<sorting col=\"3\" mode=\"Descending\"/>", 3, ModelSortMode::Descending}, // already current
        {"<sorting mode=\"Ascending\"/>", 3, ModelSortMode::Ascending},
        {"<sorting col=\"2\" mode=\"Sideways\"/>", 2, ModelSortMode::None},
    };
    for (const Case& c : cases) {
        other.setSort(3, ModelSortMode::Descending);
        events.list.clear();
        other.restoreState(String(c.text));
        EXPECT_EQ(other.sortColumn(), c.column) << c.text;
        EXPECT_EQ(other.sortMode(), c.mode) << c.text;
        const bool differs = c.column != 3 || c.mode != ModelSortMode::Descending;
        EXPECT_EQ(events.list.size(), differs ? 1u : 0u) << c.text;
    }
}

TEST(ModelProxySort, StateSettingFollowsTheProxy)
{
    auto proxy = std::make_unique<ModelProxySort>();
    const std::shared_ptr<SettingsProperty> setting = proxy->stateSetting(L"grid/sort");
    EXPECT_EQ(setting->key(), L"grid/sort");
    proxy->setSort(2, ModelSortMode::Ascending);
    const Variant saved = setting->get();
    EXPECT_EQ(saved.type(), Variant::Type::String);
    proxy->setSort(0, ModelSortMode::None);
    setting->set(saved);
    EXPECT_EQ(proxy->sortColumn(), 2);
    EXPECT_EQ(proxy->sortMode(), ModelSortMode::Ascending);
    proxy.reset();
    EXPECT_EQ(setting->get().toString(), String());
    setting->set(saved); // nothing to apply it to
}

// A filter over the values of column 0: hides values above a limit.
ModelRowFilter hideAbove(double limit)
{
    return [limit](Model* source, int row) {
        return source->data(source->index(row, 0, ModelIndex::root()), ModelRole::SortValue).toDouble() > limit;
    };
}

TEST(ModelProxySort, SortOverHideRoundTripsIndexesSelectionsAndChanges)
{
    ValueModel source(numbers({5, 9, 1, 4, 9, 2, 3}));
    ModelProxyHide hide;
    hide.setSourceModel(&source);
    hide.setFilter(hideAbove(8));
    hide.setHidingEnabled(true);
    ModelProxySort sort;
    sort.setSourceModel(&hide);
    sort.setSort(0, ModelSortMode::Ascending);
    ASSERT_EQ(tags(sort), (std::vector<int>{2, 5, 6, 3, 0}));

    for (int row = 0; row < 5; ++row) {
        const ModelIndex atRoot = sort.mapToRoot(ModelIndex(row, 0));
        EXPECT_EQ(atRoot.row(), tags(sort)[std::size_t(row)]);
        EXPECT_EQ(sort.mapFromRoot(atRoot), ModelIndex(row, 0));
    }
    EXPECT_FALSE(sort.mapFromRoot(ModelIndex(1, 0)).isValid()); // hidden in the middle proxy

    ModelSelection selection;
    selection.select(ModelIndex(0, -1));
    selection.select(ModelIndex(3, 0));
    const ModelSelection atRoot = sort.mapSelectionToRoot(selection);
    ASSERT_EQ(atRoot.count(), 2);
    EXPECT_EQ(atRoot.at(0), ModelIndex(2, -1));
    EXPECT_EQ(atRoot.at(1), ModelIndex(3, 0));
    EXPECT_EQ(sort.mapSelectionFromRoot(atRoot), selection);
    EXPECT_EQ(sort.mapSelectionToModel(selection, &source), atRoot);
    EXPECT_EQ(sort.mapSelectionFromModel(&source, atRoot), selection);
    const ModelSelection column(ModelIndex(-1, 1));
    EXPECT_EQ(sort.mapSelectionToRoot(column), column);
    EXPECT_EQ(sort.mapSelectionFromRoot(column), column);

    SortEvents events;
    events.watch(sort);
    source.insert(1, numbers({2.5, 10, 0})); // tags 7, 8 (hidden), 9
    EXPECT_EQ(events.list, (Strings{"inserted(0,0)", "inserted(3,3)"}));
    EXPECT_EQ(tags(sort), (std::vector<int>{9, 2, 5, 7, 6, 3, 0}));
    expectMappingRoundTrips(sort);

    events.list.clear();
    source.remove(0, 2); // tags 0, 7, 8
    EXPECT_EQ(events.list, (Strings{"removed(6,6)", "removed(3,3)"}));
    EXPECT_EQ(tags(sort), (std::vector<int>{9, 2, 5, 6, 3}));

    events.list.clear();
    source.set(3, Variant(20.0)); // tag 3 becomes hidden
    EXPECT_EQ(tags(sort), (std::vector<int>{9, 2, 5, 6}));
    EXPECT_FALSE(events.list.empty());
    expectMappingRoundTrips(sort);
}

} // namespace
} // namespace quor
