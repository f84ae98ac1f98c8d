#include "core/models/ModelProxyHide.h"
#include "core/tests/support/ProxyTestModels.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace quor {
namespace {

// A flat list of integers in column 0 (their sort value and text); column 1 holds the row's tag, which follows
// the row when rows are inserted or removed.
class NumberModel : public Model {
public:
    explicit NumberModel(std::vector<int> values)
    {
        for (int value : values)
            m_rows.push_back({value, m_nextTag++});
    }

    int rowCount(const ModelIndex&) const override { return int(m_rows.size()); }
    int columnCount(const ModelIndex&) const override { return 2; }
    Variant data(const ModelIndex& index, int role) const override
    {
        if (index.row() < 0 || index.row() >= int(m_rows.size()) || role != ModelRole::SortValue)
            return Variant();
        const Row& row = m_rows[std::size_t(index.row())];
        return Variant(index.column() == 0 ? row.value : row.tag);
    }

    void insert(int row, const std::vector<int>& values)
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
    void reset(std::vector<int> values)
    {
        aboutToReset.emit();
        m_rows.clear();
        for (int value : values)
            m_rows.push_back({value, m_nextTag++});
        endReset();
    }
    void set(int row, int value)
    {
        m_rows[std::size_t(row)].value = value;
        notifyChanged(ModelSelection(ModelIndex(row, 0)));
    }

private:
    struct Row {
        int value;
        int tag;
    };
    int m_nextTag = 0;
    std::vector<Row> m_rows;
};

int valueAt(Model* model, int row)
{
    return model->data(model->index(row, 0, ModelIndex::root()), ModelRole::SortValue).toInt();
}

ModelRowFilter hideValues(std::set<int> hidden)
{
    return [hidden](Model* source, int row) { return hidden.count(valueAt(source, row)) != 0; };
}

using quor::test::tags;

struct Events {
    std::vector<std::string> list;
    void watch(Model& model)
    {
        model.changed.connect([this](const ModelSelection& s, Model*) {
            std::string text = s.isEmpty() ? "changed(all)" : "changed";
            for (const ModelIndex& index : s)
                text += " " + std::to_string(index.row()) + ":" + std::to_string(index.column());
            list.push_back(text);
        });
        model.rowsInserted.connect([this](const ModelIndex&, int f, int l) {
            list.push_back("inserted(" + std::to_string(f) + "," + std::to_string(l) + ")");
        });
        model.rowsRemoved.connect([this](const ModelIndex&, int f, int l) {
            list.push_back("removed(" + std::to_string(f) + "," + std::to_string(l) + ")");
        });
        model.aboutToReset.connect([this] { list.push_back("aboutToReset"); });
        model.resetDone.connect([this] { list.push_back("resetDone"); });
    }
};

using Strings = std::vector<std::string>;

TEST(ModelProxyHide, MapsVisibleRowsBothWays)
{
    NumberModel source({0, 1, 2, 3, 4});
    ModelProxyHide proxy;
    proxy.setFilter(hideValues({1, 3}));
    proxy.setSourceModel(&source);
    ASSERT_EQ(proxy.rowCount(ModelIndex::root()), 3);
    EXPECT_EQ(proxy.rowCount(ModelIndex(0, 0)), 3); // meant for flat sources
    EXPECT_EQ(tags(proxy), (std::vector<int>{0, 2, 4}));
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(proxy.mapToSource(ModelIndex(row, 1)), ModelIndex(row * 2, 1));
        EXPECT_EQ(proxy.mapFromSource(ModelIndex(row * 2, 1)), ModelIndex(row, 1));
    }
    EXPECT_EQ(proxy.proxyRow(3), -1);
    EXPECT_EQ(proxy.proxyRow(7), -1);
    EXPECT_EQ(proxy.proxyRow(-1), -1);
    EXPECT_EQ(proxy.sourceRow(3), -1);
    // A hidden row, or a row past the visible ones, maps to nothing rather than to a whole column.
    EXPECT_FALSE(proxy.mapFromSource(ModelIndex(3, 0)).isValid());
    EXPECT_FALSE(proxy.mapToSource(ModelIndex(3, 0)).isValid());
    EXPECT_EQ(proxy.mapFromSource(ModelIndex(-1, 1)), ModelIndex(-1, 1));

    ModelSelection selection;
    selection.select(ModelIndex(2, -1));
    selection.select(ModelIndex(1, 0));
    const ModelSelection atRoot = proxy.mapSelectionToRoot(selection);
    ASSERT_EQ(atRoot.count(), 2);
    EXPECT_EQ(atRoot.at(0), ModelIndex(4, -1));
    EXPECT_EQ(atRoot.at(1), ModelIndex(2, 0));
    EXPECT_EQ(proxy.mapSelectionFromRoot(atRoot), selection);
    ModelSelection withHidden = atRoot;
    withHidden.select(ModelIndex(3, 0));
    EXPECT_EQ(proxy.mapSelectionFromRoot(withHidden), selection);
}

TEST(ModelProxyHide, SwitchingHidingAnnouncesAndPassesThrough)
{
    NumberModel source({0, 1, 2});
    ModelProxyHide proxy;
    proxy.setSourceModel(&source);
    EXPECT_EQ(proxy.rowCount(ModelIndex::root()), 3); // no filter: not active
    proxy.setFilter(hideValues({1}));
    EXPECT_EQ(proxy.rowCount(ModelIndex::root()), 3); // a new filter waits for a recomputation

    Events events;
    events.watch(proxy);
    proxy.setHidingEnabled(true);
    EXPECT_EQ(events.list, (Strings{"changed(all)", "changed(all)"})); // rows differ, then the setter's own
    EXPECT_EQ(tags(proxy), (std::vector<int>{0, 2}));

    events.list.clear();
    proxy.setHidingEnabled(false);
    EXPECT_EQ(events.list, (Strings{"changed(all)", "changed(all)"}));
    EXPECT_EQ(proxy.rowCount(ModelIndex::root()), 3);
    EXPECT_EQ(proxy.mapToSource(ModelIndex(1, 0)), ModelIndex(1, 0));
    EXPECT_EQ(proxy.mapFromSource(ModelIndex(1, 0)), ModelIndex(1, 0));

    events.list.clear();
    proxy.setHidingEnabled(true); // compared with the pass-through view shown until now
    EXPECT_EQ(events.list, (Strings{"changed(all)", "changed(all)"}));
    EXPECT_EQ(tags(proxy), (std::vector<int>{0, 2}));

    // A filter removed while hiding stays on shows every row from the next recomputation on.
    proxy.setFilter(nullptr);
    EXPECT_EQ(proxy.rowCount(ModelIndex::root()), 2);
    events.list.clear();
    proxy.refilter();
    EXPECT_EQ(events.list, (Strings{"changed(all)"}));
    EXPECT_EQ(proxy.rowCount(ModelIndex::root()), 3);
}

TEST(ModelProxyHide, SourceRowChangesArriveAtTheVisibleRows)
{
    NumberModel source({0, 1, 2, 3});
    ModelProxyHide proxy;
    proxy.setFilter(hideValues({1, 9}));
    proxy.setSourceModel(&source);
    proxy.setHidingEnabled(true);
    Events events;
    events.watch(proxy);

    struct Step {
        const char* name;
        std::function<void()> change;
        Strings events;
        std::vector<int> tags;
    };
    const std::vector<Step> steps = {
        {"insert visible and hidden",
         [&] {
             source.insert(1, {5, 9, 6});
         },
         {"inserted(1,2)"},
         {0, 4, 6, 2, 3}},
        {"insert hidden only", [&] { source.insert(0, {9}); }, {}, {0, 4, 6, 2, 3}},
        {"remove a mixed range", [&] { source.remove(2, 5); }, {"removed(1,2)"}, {0, 2, 3}},
        {"remove hidden only", [&] { source.remove(0, 0); }, {}, {0, 2, 3}},
        {"cell keeps its row visible", [&] { source.set(2, 4); }, {"changed 2:0"}, {0, 2, 3}},
        {"cell hides its row", [&] { source.set(2, 9); }, {"changed(all)"}, {0, 2}},
        {"remove a visible row", [&] { source.remove(1, 1); }, {"removed(1,1)"}, {0}},
    };
    for (const Step& step : steps) {
        events.list.clear();
        step.change();
        EXPECT_EQ(events.list, step.events) << step.name;
        EXPECT_EQ(tags(proxy), step.tags) << step.name;
    }
}

TEST(ModelProxyHide, SourceResetIsFilteredWhenObserversLook)
{
    NumberModel source({0, 1, 2});
    ModelProxyHide proxy;
    proxy.setFilter(hideValues({1}));
    proxy.setSourceModel(&source);
    std::vector<int> seen;
    proxy.resetDone.connect([&] { seen = tags(proxy); });
    Events events;
    events.watch(proxy);
    source.reset({1, 1, 5, 1, 6});
    EXPECT_EQ(seen, (std::vector<int>{5, 7}));
    EXPECT_EQ(events.list, (Strings{"aboutToReset", "resetDone", "changed(all)", "changed(all)"}));
}

TEST(ModelProxyHide, InsertionThatChangesOtherRowsResets)
{
    NumberModel source({1, 2, 3});
    ModelProxyHide proxy;
    // Hides every row below the first row's value: an insertion at the top changes what else is hidden.
    proxy.setFilter([](Model* model, int row) { return valueAt(model, row) < valueAt(model, 0); });
    proxy.setSourceModel(&source);
    ASSERT_EQ(tags(proxy), (std::vector<int>{0, 1, 2}));
    Events events;
    events.watch(proxy);
    source.insert(0, {3});
    EXPECT_EQ(events.list, (Strings{"aboutToReset", "resetDone", "changed(all)"}));
    EXPECT_EQ(tags(proxy), (std::vector<int>{3, 2}));
}

TEST(ModelProxyHide, WithoutFilterInsertionsPassThrough)
{
    NumberModel source({1, 2});
    ModelProxyHide proxy;
    proxy.setSourceModel(&source);
    Events events;
    events.watch(proxy);
    source.insert(1, {7, 8});
    source.remove(0, 0);
    EXPECT_EQ(events.list, (Strings{"inserted(1,2)", "removed(0,0)"}));
    EXPECT_EQ(tags(proxy), (std::vector<int>{2, 3, 1}));
}

TEST(ModelProxyHide, ThrowingFilterKeepsTheVisibleRows)
{
    NumberModel source({0, 1, 2});
    ModelProxyHide proxy;
    proxy.setFilter(hideValues({1}));
    proxy.setSourceModel(&source);
    ASSERT_EQ(tags(proxy), (std::vector<int>{0, 2}));
    proxy.setFilter([](Model*, int row) -> bool {
        if (row == 1)
            throw std::runtime_error("filter failed");
        return false;
    });
    EXPECT_THROW(proxy.refilter(), std::runtime_error);
    EXPECT_EQ(tags(proxy), (std::vector<int>{0, 2}));
}

TEST(ModelProxyHide, GoneSourceAnswersNeutralValues)
{
    ModelProxyHide proxy;
    {
        NumberModel source({0, 1, 2});
        proxy.setFilter(hideValues({1}));
        proxy.setSourceModel(&source);
        ASSERT_EQ(proxy.rowCount(ModelIndex::root()), 2);
    }
    EXPECT_EQ(proxy.rowCount(ModelIndex::root()), 0);
    EXPECT_FALSE(proxy.mapToSource(ModelIndex(0, 0)).isValid());
    EXPECT_FALSE(proxy.mapFromSource(ModelIndex(0, 0)).isValid());
    EXPECT_FALSE(proxy.mapToRoot(ModelIndex(0, 0)).isValid());
    EXPECT_FALSE(proxy.data(ModelIndex(0, 0), ModelRole::SortValue).isValid());
    proxy.refilter();
    proxy.setHidingEnabled(true);
    EXPECT_EQ(proxy.rowCount(ModelIndex::root()), 0);
}

} // namespace
} // namespace quor
