// Data-store figures: building a setup-sized tree item by item, and resolving references while the document changes.
#include "platform/store/Ox5.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

OX5_Item* appendOne(OX5_Item* parent, uint16_t tid)
{
    OX5_appendItems(parent, tid, 1);
    return OX5_getItem(parent, tid, OX5_INDEX_LAST);
}

void giveValues(OX5_Item* item, const std::string& name, uint32_t n)
{
    uint16_t small = static_cast<uint16_t>(n);
    double real = n * 0.5;
    OX5_setUtf8(item, 1002, name.c_str());
    OX5_setValue(item, 8000, &small, 2);
    OX5_setValue(item, 10000, &n, 4);
    OX5_setValue(item, 12000, &real, 8);
}

// A setup-like tree of 100,000 items: a logger with 20,000 sources of 2 sub-inputs each and 40,000 channels,
// four values per item, built through appendItems + getItem(last) as the callers do.
void BM_StoreBuildSetup(benchmark::State& state)
{
    for (auto _ : state) {
        OX5_Session* session = OX5_newSession();
        OX5_addRefCount(session);
        OX5_enableUndo(session, 0);
        OX5_Item* logger = appendOne(OX5_getRoot(session), 33);
        uint32_t n = 1;
        std::string name;
        for (uint32_t i = 0; i < 20000; ++i) {
            name = "Source " + std::to_string(i);
            OX5_Item* source = appendOne(logger, 100);
            giveValues(source, name, n++);
            for (int k = 0; k < 2; ++k)
                giveValues(appendOne(source, 233), name, n++);
        }
        for (uint32_t i = 0; i < 40000; ++i) {
            name = "Channel " + std::to_string(i);
            giveValues(appendOne(logger, 107), name, n++);
        }
        benchmark::DoNotOptimize(OX5_getItem(logger, 107, 39999));
        state.counters["items"] = n;
        OX5_remRefCount(session);
    }
    state.SetItemsProcessed(state.iterations() * 100001);
}
BENCHMARK(BM_StoreBuildSetup)->Unit(benchmark::kMillisecond);

// 5,000 items: 4,500 named channels and 500 users with a name-keyed reference each. One iteration makes 1,000
// edits (a channel renamed, which drops the name index) and resolves all 500 references after each edit.
void BM_StoreRefResolve(benchmark::State& state)
{
    OX5_Session* session = OX5_newSession();
    OX5_addRefCount(session);
    OX5_enableUndo(session, 0);
    OX5_Item* root = OX5_getRoot(session);
    OX5_appendItems(root, 107, 4500);
    OX5_appendItems(root, 130, 500);
    for (int i = 0; i < 4500; ++i)
        OX5_setUtf8(OX5_getItem(root, 107, i), 1002, ("Channel " + std::to_string(i)).c_str());
    std::vector<OX5_Item*> users;
    for (int i = 0; i < 500; ++i) {
        users.push_back(OX5_getItem(root, 130, i));
        OX5_createReference(users.back(), 1, 1002, OX5_getItem(root, 107, i * 9));
    }
    OX5_Item* edited = OX5_getItem(root, 107, 4499);

    int64_t resolved = 0;
    for (auto _ : state) {
        for (int edit = 0; edit < 1000; ++edit) {
            OX5_setUtf8(edited, 1002, edit % 2 ? "Channel 4499" : "Renamed");
            for (OX5_Item* user : users)
                resolved += OX5_getReference(user, 1) != nullptr;
        }
    }
    if (resolved != static_cast<int64_t>(state.iterations()) * 1000 * 500)
        state.SkipWithError("a reference did not resolve");
    state.SetItemsProcessed(state.iterations() * 1000);
    state.counters["edits"] = 1000;
    OX5_remRefCount(session);
}
BENCHMARK(BM_StoreRefResolve)->Unit(benchmark::kMillisecond);

} // namespace
