#include "core/models/DequeModel.h"
#include "core/models/ForwardingModelProxy.h"
#include "core/models/ModelProxyTraits.h"
#include "core/models/VectorModel.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

namespace quor {
namespace {

struct Item {
    String name;
    int value = 0;
};

using Traits = FieldTraits<Item>;
using List = DequeModel<Item, Traits>;

// Two columns: the name (editable through role 5) and the value (display value and sort value, attribute 42).
Traits makeTraits()
{
    Traits traits;
    auto& name = traits.addColumn(String(L"Name"));
    name.displayText = [](const Item& item) { return item.name; };
    name.setDataByRole[ModelRole::Display] = [](Item& item, const Variant& value) {
        item.name = value.toString();
        return true;
    };
    name.secondText = String(L"second");
    auto& value = traits.addColumn(String(L"Value"));
    value.withRole(ModelRole::DisplayValue, [](const Item& item) { return Variant(item.value); });
    value.withRole(ModelRole::SortValue, [](const Item& item) { return Variant(item.value); });
    value.attribute = 42;
    value.extraFlags = ItemFlags::Highlighted;
    value.columnData = [](int role) {
        return role == ModelRole::ToolTip ? Variant(L"values") : detail::invalidVariant();
    };
    return traits;
}

void fill(List& list, const std::string& names)
{
    int value = int(names.size());
    for (char c : names)
        list.items().push_back(Item{String(std::string(1, c)), value--});
}

std::string namesOf(const Model& model)
{
    std::string names;
    for (int row = 0; row < model.rowCount(ModelIndex::root()); ++row)
        names += model.text(ModelIndex(row, 0), ModelRole::Display).ToStdString();
    return names;
}

struct AccessRecorder {
    std::vector<std::string> events;
    void watch(Model& model)
    {
        model.rowsInserted.connect([this](const ModelIndex&, int first, int last) {
            events.push_back("inserted(" + std::to_string(first) + "," + std::to_string(last) + ")");
        });
        model.rowsRemoved.connect([this](const ModelIndex&, int first, int last) {
            events.push_back("removed(" + std::to_string(first) + "," + std::to_string(last) + ")");
        });
        model.changed.connect(
            [this](const ModelSelection& s, Model*) { events.push_back(s.isEmpty() ? "changed(all)" : "changed"); });
    }
};

using EventTexts = std::vector<std::string>;

TEST(RandomAccessModel, ColumnsAnswerThroughTheTraits)
{
    List list(makeTraits());
    fill(list, "AB");
    EXPECT_EQ(list.columnCount(ModelIndex::root()), 2);
    EXPECT_EQ(list.rowCount(ModelIndex(5, 0)), 2); // any parent
    EXPECT_FALSE(list.hasChildren(ModelIndex(0, 0)));
    EXPECT_EQ(list.columnHeaderText(1, ModelIndex::root()), L"Value");
    EXPECT_EQ(list.columnHeaderData(ModelIndex(-1, 0), ModelRole::Edit).toString(), L"second");
    EXPECT_EQ(list.columnHeaderData(ModelIndex(-1, 1), ModelRole::ColumnAttribute).toInt(), 42);
    EXPECT_FALSE(list.columnHeaderData(ModelIndex(-1, 2), ModelRole::Display).isValid());

    EXPECT_EQ(list.text(ModelIndex(0, 0), ModelRole::Display), L"A");
    EXPECT_EQ(list.text(ModelIndex(0, 0), ModelRole::Edit), L"A");    // falls back to the display text
    EXPECT_EQ(list.text(ModelIndex(1, 1), ModelRole::Display), L"1"); // from the display value
    EXPECT_EQ(list.data(ModelIndex(0, 1), ModelRole::ColumnAttribute).toInt(), 42);
    EXPECT_EQ(list.data(ModelIndex(0, 0), ModelRole::ColumnAttribute).toInt(), -1);
    EXPECT_EQ(list.data(ModelIndex(-1, 1), ModelRole::ToolTip).toString(), L"values");
    EXPECT_EQ(list.data(ModelIndex(-1, 1), ModelRole::ColumnAttribute).toInt(), 42);
    EXPECT_EQ(list.columnData(ModelIndex(1, 1), ModelRole::DisplayValue).toInt(), 1);
    EXPECT_EQ(list.text(ModelIndex(2, 0), ModelRole::Display), String());
    EXPECT_FALSE(list.data(ModelIndex(2, 0), ModelRole::Display).isValid());

    EXPECT_EQ(list.flags(ModelIndex(0, 0)).bits(), 7u);
    EXPECT_EQ(list.flags(ModelIndex(0, 1)).bits(), 0x47u);
    EXPECT_EQ(list.flags(ModelIndex(2, 0)).bits(), 0u); // the traits' flags for the row past the end

    wxColour colour;
    EXPECT_FALSE(list.colour(ModelIndex(0, 1), ModelRole::BackgroundColour, colour));
    list.traits().setHighlightColour(wxColour(1, 2, 3));
    ASSERT_TRUE(list.colour(ModelIndex(0, 1), ModelRole::BackgroundColour, colour));
    EXPECT_EQ(colour, wxColour(1, 2, 3));
    EXPECT_FALSE(list.colour(ModelIndex(0, 0), ModelRole::BackgroundColour, colour)); // not highlighted

    EXPECT_EQ(list.findIndex(String(L"b"), ModelRole::Display, false), ModelIndex(1, 0));
    EXPECT_FALSE(list.findIndex(String(L"b"), ModelRole::Display, true).isValid());
    EXPECT_EQ(list.findIndex(String(L"B"), ModelRole::Display, true), ModelIndex(1, 0));
}

TEST(RandomAccessModel, SetDataEditsAnItemOrAppendsThePrototype)
{
    List list(makeTraits());
    fill(list, "AB");
    AccessRecorder recorder;
    recorder.watch(list);

    EXPECT_TRUE(list.setData(ModelIndex(1, 0), ModelRole::Display, Variant(L"b")));
    EXPECT_EQ(recorder.events, (EventTexts{"changed"}));
    EXPECT_FALSE(list.setData(ModelIndex(2, 0), ModelRole::Display, Variant(L"C"))); // no prototype
    EXPECT_FALSE(list.setData(ModelIndex(0, 1), ModelRole::Display, Variant(L"x"))); // column refuses
    EXPECT_EQ(list.count(), 2);

    const Item prototype{String(L"new"), 7};
    list.setPrototype(&prototype);
    recorder.events.clear();
    EXPECT_TRUE(list.setData(ModelIndex(2, 0), ModelRole::Display, Variant(L"C")));
    EXPECT_EQ(recorder.events, (EventTexts{"inserted(2,2)", "changed(all)", "changed"}));
    EXPECT_EQ(namesOf(list), "AbC");
    EXPECT_EQ(list.at(2).value, 7);
    EXPECT_FALSE(list.setData(ModelIndex(5, 0), ModelRole::Display, Variant(L"D")));
}

TEST(RandomAccessModel, RemovingRows)
{
    List list(makeTraits());
    fill(list, "ABCDEF");
    AccessRecorder recorder;
    recorder.watch(list);

    ModelSelection scattered;
    scattered.append(ModelIndex(4, 0));
    scattered.append(ModelIndex(1, 0));
    scattered.append(ModelIndex(4, 1));
    EXPECT_TRUE(list.removeRows(scattered));
    EXPECT_EQ(namesOf(list), "ACDF");
    EXPECT_EQ(recorder.events, (EventTexts{"removed(4,4)", "removed(1,1)", "changed(all)"}));

    recorder.events.clear();
    EXPECT_TRUE(list.removeRows(ModelSelection()));
    EXPECT_TRUE(recorder.events.empty());

    EXPECT_TRUE(list.removeRows(ModelSelection(ModelIndex(1, -1), ModelIndex(2, -1)))); // one run, one signal
    EXPECT_EQ(namesOf(list), "AF");
    EXPECT_EQ(recorder.events, (EventTexts{"removed(1,2)", "changed(all)"}));

    recorder.events.clear();
    EXPECT_FALSE(list.removeRow(2, ModelIndex::root()));
    EXPECT_TRUE(list.removeRow(0, ModelIndex::root()));
    EXPECT_EQ(recorder.events, (EventTexts{"removed(0,0)", "changed(all)"}));

    recorder.events.clear();
    list.clear();
    list.clear();
    EXPECT_EQ(recorder.events, (EventTexts{"removed(0,0)", "changed(all)", "changed(all)"}));
}

TEST(RandomAccessModel, MovingRows)
{
    struct Case {
        const char* start;
        std::vector<int> rows;
        int delta;
        bool moved;
        const char* result;
    };
    const Case cases[] = {
        {"ABCDE", {2, 3}, -1, true, "ACDBE"}, {"ABCDE", {0, 3}, -1, false, "ABCDE"},
        {"ABCDE", {1, 4}, 1, false, "ABCDE"}, {"ABCDE", {1, 2}, 1, true, "ADBCE"},
        {"ABCDE", {}, 1, false, "ABCDE"},
    };
    for (const Case& c : cases) {
        List list(makeTraits());
        fill(list, c.start);
        ModelSelection selection;
        for (int row : c.rows)
            selection.add(ModelIndex(row, -1));
        EXPECT_EQ(list.moveRows(selection, c.delta), c.moved) << c.result;
        EXPECT_EQ(namesOf(list), c.result);
    }
}

TEST(RandomAccessModel, MovingRowsToATarget)
{
    struct Case {
        std::vector<int> rows;
        int target;
        const char* result;
        int answer;
    };
    const Case cases[] = {
        {{1, 3}, 5, "ACEBDF", 3}, {{3, 4}, 1, "ADEBCF", 1},  {{1, 4}, 3, "ACBEDF", 2}, {{1, 3}, 3, "ACBDEF", 2},
        {{2, 3}, 0, "CDABEF", 0}, {{0, 2}, -1, "BDEFAC", 4}, {{}, 2, "ABCDEF", -1},
    };
    for (const Case& c : cases) {
        VectorModel<Item, Traits> list(makeTraits());
        for (char ch : std::string("ABCDEF"))
            list.items().push_back(Item{String(std::string(1, ch)), 0});
        ModelSelection selection;
        for (int row : c.rows)
            selection.add(ModelIndex(row, -1));
        EXPECT_EQ(list.moveRowsTo(selection, c.target), c.answer) << c.result;
        EXPECT_EQ(namesOf(list), c.result);
    }
}

TEST(RandomAccessModel, LargeSelectionsTakeOnePass)
{
    constexpr int Rows = 200000;
    List list(makeTraits());
    for (int i = 0; i < Rows; ++i)
        list.items().push_back(Item{String(), i});
    // Built with append: the checked adds of a selection compare each entry with all before it.
    auto range = [](int first, int last) {
        ModelSelection selection;
        for (int row = first; row <= last; ++row)
            selection.append(ModelIndex(row, -1));
        return selection;
    };
    EXPECT_EQ(list.moveRowsTo(range(0, Rows / 2 - 1), -1), Rows / 2);
    EXPECT_EQ(list.at(0).value, Rows / 2);
    EXPECT_TRUE(list.removeRows(range(1, Rows - 2)));
    EXPECT_EQ(list.count(), 2);
}

TEST(RandomAccessModel, ContainerOperationsAnnounceThemselves)
{
    List list(makeTraits());
    AccessRecorder recorder;
    recorder.watch(list);
    list.append(Item{String(L"A"), 1});
    list.insert(0, Item{String(L"B"), 2});
    EXPECT_TRUE(list.replace(1, Item{String(L"C"), 3}));
    EXPECT_FALSE(list.replace(2, Item{}));
    list.assign(std::deque<Item>{Item{String(L"X"), 0}});
    EXPECT_EQ(recorder.events, (EventTexts{"inserted(0,0)", "changed(all)", "inserted(0,0)", "changed(all)", "changed",
                                       "removed(0,1)", "inserted(0,0)", "changed(all)"}));
    EXPECT_EQ(namesOf(list), "X");
}

TEST(RandomAccessModel, SortPolicyOrdersRowsOfAProxyByTheTraits)
{
    List list(makeTraits());
    fill(list, "CAB"); // values 3, 2, 1
    ForwardingModelProxy proxy;
    proxy.setSourceModel(&list);
    ModelRowMap rows;
    rows.assignIdentity(3);

    list.sort(&proxy, rows, 0, ModelSortMode::Ascending); // by name
    EXPECT_EQ(std::vector<int>(rows.begin(), rows.end()), (std::vector<int>{1, 2, 0}));
    list.sort(&proxy, rows, int(0x80000001u), ModelSortMode::Descending); // by value, bit 31 ignored
    EXPECT_EQ(std::vector<int>(rows.begin(), rows.end()), (std::vector<int>{0, 1, 2}));
    list.sort(&proxy, rows, 0, ModelSortMode::None);
    EXPECT_EQ(std::vector<int>(rows.begin(), rows.end()), (std::vector<int>{0, 1, 2}));
}

// Editors: the traits' editor function receives the cell mapped into the list, also from a proxy's index.
TEST(RandomAccessModel, EditorsAreMadeForTheListsOwnIndex)
{
    List list(makeTraits());
    fill(list, "AB");
    std::vector<FieldTraitsEditorParams> made;
    std::vector<const Item*> items;
    list.traits().columns()[0].editor = [&](Item* item, const FieldTraitsEditorParams& params) -> wxWindow* {
        made.push_back(params);
        items.push_back(item);
        return nullptr;
    };
    ForwardingModelProxy proxy;
    proxy.setSourceModel(&list);
    EXPECT_FALSE(list.usesSourceModel());

    gui::wx::ModelEditorStyle style;
    style.alignment = 1;
    list.createEditor(nullptr, proxy, ModelIndex(1, 0), style, nullptr);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0].model, &list);
    EXPECT_EQ(made[0].index, ModelIndex(1, 0));
    EXPECT_EQ(made[0].alignment, 1);
    EXPECT_FALSE(made[0].newItem);
    EXPECT_EQ(items[0], &list.at(1));

    list.createEditor(nullptr, list, ModelIndex(2, 0), style, nullptr); // no prototype: no editor
    EXPECT_EQ(made.size(), 1u);
    const Item prototype;
    list.setPrototype(&prototype);
    list.createEditor(nullptr, list, ModelIndex(2, 0), style, nullptr);
    ASSERT_EQ(made.size(), 2u);
    EXPECT_TRUE(made[1].newItem);
    EXPECT_EQ(items[1], nullptr);
}

// Other columns over the same items.
struct Doubled {
    static Traits traits()
    {
        Traits traits;
        traits.addColumn(String(L"Twice")).displayText = [](const Item& item) {
            return String::Format(L"%d", item.value * 2);
        };
        return traits;
    }
};

using TraitsProxy = RandomAccessModelProxy<List, Traits>;

TEST(ModelProxyTraits, ShowsTheItemsOfItsSourceWithItsOwnColumns)
{
    List list(makeTraits());
    TraitsProxy proxy(Doubled::traits());
    AccessRecorder recorder;
    recorder.watch(proxy);
    proxy.setSourceModel(&list); // empty: no rowsInserted
    EXPECT_EQ(recorder.events, (EventTexts{"changed(all)"}));

    fill(list, "ABC");
    TraitsProxy second(Doubled::traits());
    AccessRecorder secondRecorder;
    secondRecorder.watch(second);
    second.setSourceModel(&list);
    EXPECT_EQ(secondRecorder.events, (EventTexts{"inserted(0,2)", "changed(all)"}));

    EXPECT_EQ(second.columnCount(ModelIndex::root()), 1);
    EXPECT_EQ(second.rowCount(ModelIndex::root()), 3);
    EXPECT_EQ(second.text(ModelIndex(0, 0), ModelRole::Display), L"6");
    EXPECT_EQ(second.columnHeaderText(0, ModelIndex::root()), L"Twice");
    EXPECT_EQ(second.typedSource(), &list);

    // Its own traits refuse the edit: it goes on to the source's column 0.
    EXPECT_TRUE(second.setData(ModelIndex(1, 0), ModelRole::Display, Variant(L"b")));
    EXPECT_EQ(list.at(1).name, L"b");

    // The source's signals come through unchanged.
    recorder.events.clear();
    list.append(Item{String(L"D"), 4});
    EXPECT_EQ(recorder.events, (EventTexts{"inserted(3,3)", "changed(all)"}));
}

TEST(ModelProxyTraits, RefusesASourceOfAnotherTypeAndSurvivesItsSource)
{
    TraitsProxy proxy(Doubled::traits());
    {
        List list(makeTraits());
        fill(list, "AB");
        proxy.setSourceModel(&list);
        VectorModel<Item, Traits> other(makeTraits());
        EXPECT_THROW(proxy.setSourceModel(&other), std::bad_cast);
        EXPECT_EQ(proxy.sourceModel(), &list);
        EXPECT_EQ(proxy.rowCount(ModelIndex::root()), 2);
    }
    EXPECT_EQ(proxy.sourceModel(), nullptr);
    EXPECT_EQ(proxy.typedSource(), nullptr);
    EXPECT_EQ(proxy.rowCount(ModelIndex::root()), 0);
    EXPECT_EQ(proxy.text(ModelIndex(0, 0), ModelRole::Display), String());
    EXPECT_FALSE(proxy.setData(ModelIndex(0, 0), ModelRole::Display, Variant(L"x")));
    EXPECT_EQ(proxy.flags(ModelIndex(0, 0)).bits(), 0u);
}

TEST(ForwardingModelProxy, PassesEverythingOnUnchanged)
{
    List list(makeTraits());
    fill(list, "AB");
    ForwardingModelProxy proxy;
    proxy.setSourceModel(&list);
    AccessRecorder recorder;
    recorder.watch(proxy);
    int columns = 0;
    proxy.columnsRemoved.connect([&](const ModelIndex&, int first, int last) { columns += last - first + 1; });

    list.emitRowsInserted(ModelIndex::root(), 0, 1);
    list.emitRowsRemoved(ModelIndex::root(), 1, 1);
    list.emitColumnsRemoved(ModelIndex::root(), 0, 1);
    list.notifyChanged(ModelSelection(ModelIndex(1, 0)));
    list.notifyChanged();
    EXPECT_EQ(recorder.events, (EventTexts{"inserted(0,1)", "removed(1,1)", "changed", "changed(all)"}));
    EXPECT_EQ(columns, 2);

    const ModelSelection selection(ModelIndex(0, 0), ModelIndex(1, 1));
    EXPECT_EQ(proxy.mapSelectionToSource(selection), selection);
    EXPECT_EQ(proxy.mapToSource(ModelIndex(1, 1)), ModelIndex(1, 1));
    EXPECT_EQ(proxy.text(ModelIndex(1, 0), ModelRole::Display), L"B");
}

} // namespace
} // namespace quor
