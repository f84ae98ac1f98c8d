// Column-list traits of the list models: each column of a list of items described by small functions of the item
// (texts, data and set-data by role, flags, colours, editors).
#pragma once

#include "core/models/Model.h"
#include "core/models/ModelEditorFactory.h"
#include "core/models/ModelEditorHost.h"

#include <wx/colour.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

class wxWindow;

namespace quor {

namespace detail {

inline Variant invalidVariant()
{
    Variant value;
    value.reset();
    return value;
}

// Case-insensitive order of two texts, a prefix first.
inline int compareTextNoCase(const String& a, const String& b)
{
    const int order = a.CmpNoCase(b);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

} // namespace detail

// What the editor-creation function of a column receives.
struct FieldTraitsEditorParams {
    Model* model = nullptr;
    wxWindow* parent = nullptr;
    // The edited cell in the list model's own coordinates.
    ModelIndex index;
    gui::wx::ModelEditorStyle style;
    ModelEditorHost* host = nullptr;
    // Start the editor with an empty text.
    bool clearText = false;
    // 1: centred.
    int alignment = 0;
    // The editor is for the row just past the end (a new item made from the prototype when the edit is stored).
    bool newItem = false;
};

// One column of a FieldTraits list: every function is optional.
template <class T> struct FieldTraitsColumn {
    using TextFunction = std::function<String(const T&)>;
    using DataFunction = std::function<Variant(const T&, const ModelIndex&, int role)>;
    using SetDataFunction = std::function<bool(T&, const ModelIndex&, int role, const Variant&)>;
    using FlagsFunction = std::function<ItemFlags(const T&, const ModelIndex&)>;
    // item is null for the row past the end.
    using EditorFunction = std::function<wxWindow*(T* item, const FieldTraitsEditorParams&)>;
    using RoleDataFunction = std::function<Variant(const T&)>;
    using RoleSetDataFunction = std::function<bool(T&, const Variant&)>;
    using ColourFunction = std::function<bool(const T&, wxColour&)>;
    using ColumnDataFunction = std::function<Variant(int role)>;
    using CompareFunction = std::function<int(const T&, const T&)>;

    // The header text, unless nameFunction is set.
    String name;
    std::function<String()> nameFunction;
    // The header's second text (role 6).
    String secondText;
    TextFunction displayText;
    TextFunction editText;
    DataFunction data;
    SetDataFunction setData;
    FlagsFunction flags;
    EditorFunction editor;
    std::map<int, TextFunction> textByRole;
    std::map<int, RoleDataFunction> dataByRole;
    std::map<int, RoleSetDataFunction> setDataByRole;
    std::map<int, ColourFunction> colourByRole;
    // The data of the column as a whole (row -1).
    ColumnDataFunction columnData;
    // Orders two items in this column; without it the sort values (role 14) or else the display texts decide.
    CompareFunction compare;
    // Role 12.
    int attribute = -1;
    // Or'ed with the default flags 7 when there is no flags function.
    std::uint32_t extraFlags = 0;

    // Turns a function of the item into the column's data function for one role.
    template <class F> static RoleDataFunction GetDataRoleFunction(F f)
    {
        return [f = std::move(f)](const T& item) { return Variant(f(item)); };
    }

    FieldTraitsColumn& withDisplay(TextFunction f)
    {
        displayText = std::move(f);
        return *this;
    }
    FieldTraitsColumn& withRole(int role, RoleDataFunction f)
    {
        dataByRole[role] = std::move(f);
        return *this;
    }
    FieldTraitsColumn& withSetRole(int role, RoleSetDataFunction f)
    {
        setDataByRole[role] = std::move(f);
        return *this;
    }
};

// The column-list kind of traits: the columns of a list of T, the flags of the row past the end and the colour of
// highlighted cells.
template <class T> class FieldTraits {
public:
    using item_type = T;
    using Column = FieldTraitsColumn<T>;

    FieldTraits() = default;
    explicit FieldTraits(std::vector<Column> columns) : m_columns(std::move(columns)) {}

    std::vector<Column>& columns() noexcept { return m_columns; }
    const std::vector<Column>& columns() const noexcept { return m_columns; }
    Column& addColumn(String name)
    {
        Column& column = m_columns.emplace_back();
        column.name = std::move(name);
        return column;
    }
    // The column of an index, null for a header-flagged or unknown column.
    const Column* column(int number) const noexcept
    {
        if (number < 0 || std::size_t(number) >= m_columns.size())
            return nullptr;
        return &m_columns[std::size_t(number)];
    }

    void setInvalidFlags(ItemFlags flags) noexcept { m_invalidFlags = flags; }
    ItemFlags invalidFlags() const noexcept { return m_invalidFlags; }
    void setHighlightColour(std::optional<wxColour> colour) { m_highlight = std::move(colour); }
    const std::optional<wxColour>& highlightColour() const noexcept { return m_highlight; }

    // ---- what the list models ask ----

    std::size_t columnCount() const noexcept { return m_columns.size(); }

    String columnName(int number) const
    {
        const Column* c = column(number);
        if (!c)
            return String();
        return c->nameFunction ? c->nameFunction() : c->name;
    }

    Variant columnHeaderData(int number, int role) const
    {
        const Column* c = column(number);
        if (!c)
            return detail::invalidVariant();
        switch (role) {
        case ModelRole::Display:
            return Variant(columnName(number));
        case ModelRole::Edit:
            return Variant(c->secondText);
        case ModelRole::ColumnAttribute:
            return Variant(c->attribute);
        default:
            return detail::invalidVariant();
        }
    }

    // The column as a whole (an index of row -1).
    Variant columnLevelData(int number, int role) const
    {
        const Column* c = column(number);
        if (c && c->columnData) {
            Variant value = c->columnData(role);
            if (value.isValid())
                return value;
        }
        if (role == ModelRole::ColumnAttribute)
            return Variant(c ? c->attribute : -1);
        return detail::invalidVariant();
    }

    String text(const T& item, const ModelIndex& index, int role) const
    {
        const Column* c = column(index.column());
        if (role == ModelRole::Display) {
            if (c && c->displayText)
                return c->displayText(item);
            return data(item, index, ModelRole::DisplayValue).toString();
        }
        if (role == ModelRole::Edit) {
            if (c && c->editText)
                return c->editText(item);
            return text(item, index, ModelRole::Display);
        }
        if (c) {
            auto it = c->textByRole.find(role);
            if (it != c->textByRole.end() && it->second)
                return it->second(item);
        }
        return String();
    }

    Variant data(const T& item, const ModelIndex& index, int role) const
    {
        const Column* c = column(index.column());
        if (c && c->data) {
            Variant value = c->data(item, index, role);
            if (value.isValid())
                return value;
        }
        if (c) {
            auto it = c->dataByRole.find(role);
            if (it != c->dataByRole.end() && it->second)
                return it->second(item);
        }
        if (role == ModelRole::ColumnAttribute)
            return Variant(c ? c->attribute : -1);
        return detail::invalidVariant();
    }

    bool setData(T& item, const ModelIndex& index, int role, const Variant& value) const
    {
        const Column* c = column(index.column());
        if (!c)
            return false;
        if (c->setData && c->setData(item, index, role, value))
            return true;
        auto it = c->setDataByRole.find(role);
        if (it != c->setDataByRole.end() && it->second)
            return it->second(item, value);
        return false;
    }

    ItemFlags flags(const T& item, const ModelIndex& index) const
    {
        const Column* c = column(index.column());
        if (!c)
            return ItemFlags();
        if (c->flags)
            return c->flags(item, index);
        return ItemFlags(ItemFlags::Default | c->extraFlags);
    }

    bool colour(const T& item, const ModelIndex& index, int role, wxColour& colour) const
    {
        if (const Column* c = column(index.column())) {
            auto it = c->colourByRole.find(role);
            if (it != c->colourByRole.end() && it->second)
                return it->second(item, colour);
        }
        if (role == ModelRole::BackgroundColour && m_highlight && flags(item, index).has(ItemFlags::Highlighted)) {
            colour = *m_highlight;
            return true;
        }
        return false;
    }

    // The order of two items in a column: the column's compare function, else their sort values (role 14) as
    // Variants, else their display texts ignoring case.
    int compare(const T& a, const T& b, int number) const
    {
        const Column* c = column(number);
        if (c && c->compare)
            return c->compare(a, b);
        const ModelIndex index(0, number);
        const Variant first = data(a, index, ModelRole::SortValue);
        if (!first.isValid() || first.isNull())
            return detail::compareTextNoCase(text(a, index, ModelRole::Display), text(b, index, ModelRole::Display));
        const Variant second = data(b, index, ModelRole::SortValue);
        if (first < second)
            return -1;
        return second < first ? 1 : 0;
    }

    // The in-place editor of a cell; item is null for the row past the end.
    wxWindow* createEditor(T* item, const FieldTraitsEditorParams& params) const
    {
        const Column* c = column(params.index.column());
        if (!c || !c->editor)
            return nullptr;
        return c->editor(item, params);
    }

private:
    std::vector<Column> m_columns;
    ItemFlags m_invalidFlags = ItemFlags(0);
    std::optional<wxColour> m_highlight;
};

} // namespace quor
