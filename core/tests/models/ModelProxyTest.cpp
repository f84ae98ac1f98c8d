#include "core/models/ModelProxy.h"
#include "core/models/Model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace quor {
namespace {

// A flat source of texts whose owner announces its changes by hand.
class Source : public Model {
public:
    explicit Source(int rows) : m_rows(rows) {}
    int rowCount(const ModelIndex&) const override { return m_rows; }
    int columnCount(const ModelIndex&) const override { return 2; }
    String text(const ModelIndex& index, int) const override
    {
        return isValidIndex(index) ? String::Format(L"r%d", index.row()) : String();
    }
    ItemFlags flags(const ModelIndex& index) const override
    {
        return isValidIndex(index) ? ItemFlags(ItemFlags::Default | ItemFlags::CheckBox) : ItemFlags(0);
    }
    String columnHeaderText(int column, const ModelIndex&) const override { return String::Format(L"c%d", column); }
    String rowHeaderText(int row, const ModelIndex&) const override { return String::Format(L"h%d", row); }
    bool setColumnHeaderData(const ModelIndex& index, int, const Variant& value) override
    {
        headerWrites.push_back(String::Format(L"%d,%d=", index.row(), index.column()) + value.toString());
        return true;
    }
    std::vector<String> headerWrites;

    void insertRows(int first, int last)
    {
        m_rows += last - first + 1;
        emitRowsInserted(ModelIndex::root(), first, last);
    }

private:
    int m_rows;
};

// Shows the source's odd rows only: proxy row p is source row 2p + 1.
class OddRows : public ModelProxy {
public:
    OddRows() = default;
    OddRows(const OddRows&) = default;

    int rowCount(const ModelIndex&) const override
    {
        Model* source = sourceModel();
        return source ? source->rowCount(ModelIndex::root()) / 2 : 0;
    }
    ModelIndex mapToSource(const ModelIndex& index) const override
    {
        if (index.row() < 0)
            return index;
        return ModelIndex(index.row() * 2 + 1, index.column());
    }
    ModelIndex mapFromSource(const ModelIndex& index) const override
    {
        if (index.row() < 0)
            return index;
        if (index.row() % 2 == 0)
            return ModelIndex();
        return ModelIndex(index.row() / 2, index.column());
    }
};

// Records what a model announces.
struct AnnouncementRecorder {
    std::vector<std::string> events;
    std::vector<ModelSelection> changes;

    void watch(Model& model)
    {
        model.changed.connect([this](const ModelSelection& s, Model*) {
            events.push_back(s.isEmpty() ? "changed(all)" : "changed");
            changes.push_back(s);
        });
        model.rowsInserted.connect([this](const ModelIndex& parent, int first, int last) {
            events.push_back("rowsInserted(" + std::to_string(parent.row()) + "," + std::to_string(first) + "," +
                             std::to_string(last) + ")");
        });
        model.aboutToReset.connect([this] { events.push_back("aboutToReset"); });
        model.resetDone.connect([this] { events.push_back("resetDone"); });
        model.sourceChanged.connect(
            [this](Model*, Model* source) { events.push_back(source ? "sourceChanged" : "sourceChanged(null)"); });
    }
};

TEST(ModelProxy, WithoutSourceAnswersNeutralValues)
{
    OddRows proxy;
    const ModelIndex& root = ModelIndex::root();
    EXPECT_EQ(proxy.sourceModel(), nullptr);
    EXPECT_EQ(proxy.rowCount(root), 0);
    EXPECT_EQ(proxy.columnCount(root), 1);
    EXPECT_EQ(proxy.text(ModelIndex(0, 0), ModelRole::Display), String());
    EXPECT_EQ(proxy.flags(ModelIndex(0, 0)), ItemFlags(7));
    EXPECT_EQ(proxy.rootModel(), &proxy);
}

TEST(ModelProxy, ForwardsQueriesThroughTheMapping)
{
    Source source(6);
    OddRows proxy;
    proxy.setSourceModel(&source);
    EXPECT_EQ(proxy.rowCount(ModelIndex::root()), 3);
    EXPECT_EQ(proxy.columnCount(ModelIndex::root()), 2);
    EXPECT_EQ(proxy.text(ModelIndex(1, 0), ModelRole::Display), L"r3");
    EXPECT_EQ(proxy.flags(ModelIndex(2, 0)).bits(), 0x27u);
    EXPECT_EQ(proxy.flags(ModelIndex(3, 0)).bits(), 0u); // maps past the source's rows
    EXPECT_EQ(proxy.rootModel(), &source);
}

TEST(ModelProxy, HeadersAreAnsweredAndWrittenByTheSource)
{
    Source source(6);
    OddRows proxy;
    proxy.setSourceModel(&source);
    // Column headers keep the caller's row; row headers keep the caller's column.
    EXPECT_EQ(proxy.columnHeaderData(ModelIndex(-1, 1), ModelRole::Display).toString(), L"c1");
    EXPECT_EQ(proxy.rowHeaderData(ModelIndex(1, -1), ModelRole::Display).toString(), L"h3");
    EXPECT_EQ(proxy.rowHeaderData(ModelIndex(1, -1), ModelRole::ToolTip).type(), Variant::Type::Invalid);
    EXPECT_TRUE(proxy.setColumnHeaderData(ModelIndex(-1, 1), ModelRole::Display, Variant(L"x")));
    EXPECT_EQ(source.headerWrites, (std::vector<String>{L"-1,1=x"}));
    EXPECT_FALSE(OddRows().setColumnHeaderData(ModelIndex(-1, 1), ModelRole::Display, Variant(L"x")));
}

TEST(ModelProxy, SetSourceModelAnnouncesOnceAndNeverConnectsTwice)
{
    Source source(4);
    OddRows proxy;
    AnnouncementRecorder recorder;
    recorder.watch(proxy);

    proxy.setSourceModel(&source);
    proxy.setSourceModel(&source);
    EXPECT_EQ(recorder.events,
              (std::vector<std::string>{"sourceChanged", "changed(all)", "sourceChanged", "changed(all)"}));
    recorder.events.clear();
    source.notifyChanged();
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"changed(all)"}));

    recorder.events.clear();
    proxy.setSourceModel(nullptr);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"sourceChanged(null)", "changed(all)"}));
    EXPECT_EQ(proxy.rowCount(ModelIndex::root()), 0);
    recorder.events.clear();
    source.notifyChanged();
    source.insertRows(4, 4);
    EXPECT_TRUE(recorder.events.empty());
}

TEST(ModelProxy, RowInsertionsArriveInProxyRows)
{
    Source source(5);
    OddRows proxy;
    proxy.setSourceModel(&source);
    AnnouncementRecorder recorder;
    recorder.watch(proxy);

    source.insertRows(5, 5); // visible as proxy row 2
    source.insertRows(6, 6); // hidden
    source.insertRows(7, 9); // several rows: left to the following change notification
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"rowsInserted(-1,2,2)"}));
}

TEST(ModelProxy, SourceChangesAreMappedOrDropped)
{
    Source source(6);
    OddRows proxy;
    proxy.setSourceModel(&source);
    AnnouncementRecorder recorder;
    recorder.watch(proxy);

    source.notifyChanged(ModelSelection(ModelIndex(2, 0))); // hidden: nothing
    EXPECT_TRUE(recorder.events.empty());

    ModelSelection cells;
    cells.add(ModelIndex(2, 0));
    cells.add(ModelIndex(3, 1));
    source.notifyChanged(cells);
    ASSERT_EQ(recorder.changes.size(), 1u);
    EXPECT_EQ(recorder.changes[0], ModelSelection(ModelIndex(1, 1)));

    source.notifyChanged(ModelSelection());
    EXPECT_EQ(recorder.events.back(), "changed(all)");
}

TEST(ModelProxy, ResetIsPassedOn)
{
    Source source(2);
    OddRows proxy;
    proxy.setSourceModel(&source);
    AnnouncementRecorder recorder;
    recorder.watch(proxy);
    source.aboutToReset.emit();
    source.endReset();
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"aboutToReset", "resetDone", "changed(all)", "changed(all)"}));
}

TEST(ModelProxy, DeadSourceGivesNeutralAnswersAndCanBeReplaced)
{
    auto source = std::make_unique<Source>(4);
    OddRows proxy;
    proxy.setSourceModel(source.get());
    source.reset();
    EXPECT_EQ(proxy.sourceModel(), nullptr);
    EXPECT_EQ(proxy.flags(ModelIndex(0, 0)), ItemFlags(7));
    EXPECT_EQ(proxy.rowCount(ModelIndex::root()), 0);
    EXPECT_EQ(proxy.text(ModelIndex(0, 0), ModelRole::Display), String());
    EXPECT_EQ(proxy.rootModel(), &proxy);

    Source next(2);
    proxy.setSourceModel(&next);
    EXPECT_EQ(proxy.rowCount(ModelIndex::root()), 1);
}

TEST(ModelProxy, ProxyDestroyedBeforeItsSourceIsForgotten)
{
    Source source(4);
    auto proxy = std::make_unique<OddRows>();
    proxy->setSourceModel(&source);
    proxy.reset();
    source.notifyChanged();
    source.insertRows(4, 4);
    source.aboutToReset.emit();
    source.endReset();
}

TEST(ModelProxy, CopyForwardsToTheSameSourceButListensOnlyAfterSetSource)
{
    Source source(4);
    OddRows original;
    original.setSourceModel(&source);
    AnnouncementRecorder recorder;
    recorder.watch(original);

    OddRows copy(original);
    EXPECT_EQ(copy.sourceModel(), &source);
    EXPECT_EQ(copy.text(ModelIndex(0, 0), ModelRole::Display), L"r1");

    source.notifyChanged();
    EXPECT_EQ(recorder.events.size(), 1u); // only the original listens

    recorder.events.clear();
    copy.notifyChanged(); // the copy's signals reach the original's observers
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"changed(all)"}));

    recorder.events.clear();
    copy.setSourceModel(&source);
    source.notifyChanged();
    EXPECT_EQ(std::count(recorder.events.begin(), recorder.events.end(), "changed(all)"), 3); // 1 + 2 relays
}

} // namespace
} // namespace quor
