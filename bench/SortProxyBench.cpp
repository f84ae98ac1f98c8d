// Sorting a million rows through the sorting proxy against a plain stable sort of the same keys.
#include "core/models/Model.h"
#include "core/models/ModelProxySort.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace {

constexpr int RowCount = 1000000;
// Keys come from this many distinct values, so most keys have many equal neighbours.
constexpr int DistinctKeys = 1000;

// One column of keys over a vector; with keys on it hands its keys to sorts, else it is compared pair by pair.
template <class T> class KeyModel : public quor::Model {
public:
    KeyModel(std::vector<T> keys, bool giveKeys) : m_keys(std::move(keys)), m_giveKeys(giveKeys) {}

    int rowCount(const quor::ModelIndex&) const override { return int(m_keys.size()); }
    int columnCount(const quor::ModelIndex&) const override { return 1; }
    quor::Variant data(const quor::ModelIndex& index, int role) const override
    {
        if (!holds(index) || (role != quor::ModelRole::SortValue && role != quor::ModelRole::Display))
            return quor::Variant();
        return quor::Variant(m_keys[std::size_t(index.row())]);
    }
    int compare(const quor::ModelIndex& a, const quor::ModelIndex& b) const override
    {
        if (!holds(a) || !holds(b))
            return quor::Model::compare(a, b);
        const T x = m_keys[std::size_t(a.row())];
        const T y = m_keys[std::size_t(b.row())];
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    bool sortKey(const quor::ModelIndex& index, quor::Variant& key) const override
    {
        if (!m_giveKeys || !holds(index))
            return false;
        key = quor::Variant(m_keys[std::size_t(index.row())]);
        return true;
    }

    // Inserts one key at row and announces it.
    void insert(int row, T key)
    {
        m_keys.insert(m_keys.begin() + row, key);
        emitRowsInserted(quor::ModelIndex::root(), row, row);
    }

private:
    bool holds(const quor::ModelIndex& index) const
    {
        return index.row() >= 0 && std::size_t(index.row()) < m_keys.size() && index.column() == 0;
    }

    std::vector<T> m_keys;
    bool m_giveKeys;
};

template <class T> std::vector<T> makeKeys()
{
    std::mt19937 random(12345);
    std::uniform_int_distribution<int> pick(0, DistinctKeys - 1);
    std::vector<T> keys(RowCount);
    for (T& key : keys) {
        if constexpr (std::is_floating_point_v<T>)
            key = T(pick(random)) * T(0.25);
        else
            key = T(pick(random));
    }
    return keys;
}

// A grid's header clicks: the same proxy sorts the whole source again, alternately ascending and descending.
template <class T> void sortThroughProxy(benchmark::State& state, bool giveKeys)
{
    KeyModel<T> model(makeKeys<T>(), giveKeys);
    quor::ModelProxySort proxy;
    proxy.setSourceModel(&model);
    bool ascending = true;
    for (auto _ : state) {
        proxy.setSort(0, ascending ? quor::ModelSortMode::Ascending : quor::ModelSortMode::Descending);
        proxy.ensureSorted();
        benchmark::DoNotOptimize(proxy.mapToSource(quor::ModelIndex(0, 0)));
        ascending = !ascending;
    }
    state.SetItemsProcessed(state.iterations() * RowCount);
}

// The first sort of a new proxy: its row map and every buffer are fresh memory.
template <class T> void sortThroughNewProxy(benchmark::State& state)
{
    KeyModel<T> model(makeKeys<T>(), true);
    for (auto _ : state) {
        quor::ModelProxySort proxy;
        proxy.setSourceModel(&model);
        proxy.setSort(0, quor::ModelSortMode::Ascending);
        proxy.ensureSorted();
        benchmark::DoNotOptimize(proxy.mapToSource(quor::ModelIndex(0, 0)));
    }
    state.SetItemsProcessed(state.iterations() * RowCount);
}

template <class T> void stableSortKeys(benchmark::State& state)
{
    const std::vector<T> keys = makeKeys<T>();
    std::vector<T> work;
    for (auto _ : state) {
        state.PauseTiming();
        work = keys;
        state.ResumeTiming();
        std::stable_sort(work.begin(), work.end());
        benchmark::DoNotOptimize(work.data());
    }
    state.SetItemsProcessed(state.iterations() * RowCount);
}

// Argument 0: double keys; 1: integer keys.
void BM_SortProxy(benchmark::State& state)
{
    if (state.range(0) == 0)
        sortThroughProxy<double>(state, true);
    else
        sortThroughProxy<int>(state, true);
}
BENCHMARK(BM_SortProxy)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_SortProxyNew(benchmark::State& state)
{
    if (state.range(0) == 0)
        sortThroughNewProxy<double>(state);
    else
        sortThroughNewProxy<int>(state);
}
BENCHMARK(BM_SortProxyNew)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_StableSortBaseline(benchmark::State& state)
{
    if (state.range(0) == 0)
        stableSortKeys<double>(state);
    else
        stableSortKeys<int>(state);
}
BENCHMARK(BM_StableSortBaseline)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// For comparison: a source that gives no keys is compared pair by pair through its compare.
void BM_SortProxyByCompare(benchmark::State& state)
{
    sortThroughProxy<double>(state, false);
}
BENCHMARK(BM_SortProxyByCompare)->Unit(benchmark::kMillisecond)->Iterations(3);

// One row inserted into a sorted proxy of a million rows: merged in, not re-sorted.
void BM_SortProxyInsertRow(benchmark::State& state)
{
    KeyModel<double> model(makeKeys<double>(), true);
    quor::ModelProxySort proxy;
    proxy.setSourceModel(&model);
    proxy.setSort(0, quor::ModelSortMode::Ascending);
    proxy.ensureSorted();
    std::mt19937 random(7);
    for (auto _ : state) {
        const int row = int(random() % std::uint32_t(model.rowCount(quor::ModelIndex::root())));
        model.insert(row, double(random() % DistinctKeys) * 0.25);
    }
}
BENCHMARK(BM_SortProxyInsertRow)->Unit(benchmark::kMicrosecond)->Iterations(200);

} // namespace
