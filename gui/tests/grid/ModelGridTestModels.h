// Models for the tests of the model-bound grids: a flat table whose cells answer generated texts unless a test
// sets flags, check states, colours, spans or faults on them, and a recorder of the grid's signals.
#pragma once

#include "core/diag/Exception.h"
#include "core/models/Model.h"

#include <wx/colour.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace quor::test {

// A flat table of rows × columns with texts "r<row>c<column>" (tool tips "tip r<row>c<column>"). Counts may be set
// to anything, negative ones included, to see what a grid makes of a faulty model.
class GridTableModel : public Model {
public:
    GridTableModel(int rows, int columns) : m_rows(rows), m_columns(columns) {}

    using Cell = std::pair<int, int>;

    int rowCount(const ModelIndex&) const override
    {
        if (throwOnCount)
            throw Exception(String(L"rowCount failed"));
        return m_rows;
    }
    int columnCount(const ModelIndex&) const override { return m_columns; }
    String text(const ModelIndex& index, int role) const override
    {
        if (throwOnText)
            throw Exception(String(L"text failed"));
        if (!holds(index))
            return String();
        if (role == ModelRole::Display) {
            auto it = texts.find(cell(index));
            if (it != texts.end())
                return it->second;
            return String::Format(L"r%dc%d", index.row(), index.column());
        }
        if (role == ModelRole::ToolTip)
            return String::Format(L"tip r%dc%d", index.row(), index.column());
        return String();
    }
    Variant data(const ModelIndex& index, int role) const override
    {
        if (role == ModelRole::CheckState) {
            auto it = checks.find(cell(index));
            return Variant(it == checks.end() ? 0 : it->second);
        }
        if (role == ModelRole::SortValue)
            return Variant(index.row());
        return Variant(text(index, role));
    }
    bool setData(const ModelIndex& index, int role, const Variant& value) override
    {
        if (role != ModelRole::CheckState || !holds(index) || refuseWrites)
            return false;
        bool ok = false;
        checks[cell(index)] = value.toBool(&ok) ? 1 : 0;
        writes.push_back(cell(index));
        return true;
    }
    ItemFlags flags(const ModelIndex& index) const override
    {
        if (!holds(index))
            return ItemFlags(0);
        auto it = flagBits.find(cell(index));
        return ItemFlags(it == flagBits.end() ? defaultFlags : it->second);
    }
    bool colour(const ModelIndex& index, int role, wxColour& colour) const override
    {
        auto& map = role == ModelRole::BackgroundColour ? backgrounds : foregrounds;
        auto it = map.find(cell(index));
        if (it == map.end())
            return false;
        colour = it->second;
        return true;
    }
    int columnSpan(const ModelIndex& index) const override
    {
        auto it = columnSpans.find(cell(index));
        return it == columnSpans.end() ? 1 : it->second;
    }
    int rowSpan(const ModelIndex& index) const override
    {
        auto it = rowSpans.find(cell(index));
        return it == rowSpans.end() ? 1 : it->second;
    }
    bool removeRows(ModelSelection selection) override
    {
        removeCalls.push_back(selection);
        return removeAnswer;
    }

    // Changes the counts without any announcement.
    void setShape(int rows, int columns)
    {
        m_rows = rows;
        m_columns = columns;
    }
    // Inserts / removes rows first..last and announces them.
    void insertRows(int first, int last)
    {
        m_rows += last - first + 1;
        emitRowsInserted(ModelIndex::root(), first, last);
    }
    void removeRowsAnnounced(int first, int last)
    {
        m_rows -= last - first + 1;
        emitRowsRemoved(ModelIndex::root(), first, last);
    }
    // Replaces the whole content with rows × columns and announces the reset.
    void resetTo(int rows, int columns)
    {
        aboutToReset.emit();
        setShape(rows, columns);
        endReset();
    }

    static Cell cell(const ModelIndex& index) { return {index.row(), index.column()}; }

    std::uint32_t defaultFlags = ItemFlags::Default;
    std::map<Cell, std::uint32_t> flagBits;
    std::map<Cell, int> checks;
    std::map<Cell, String> texts;
    std::map<Cell, wxColour> backgrounds;
    std::map<Cell, wxColour> foregrounds;
    std::map<Cell, int> columnSpans;
    std::map<Cell, int> rowSpans;
    std::vector<Cell> writes;
    std::vector<ModelSelection> removeCalls;
    bool removeAnswer = true;
    bool refuseWrites = false;
    bool throwOnText = false;
    bool throwOnCount = false;

private:
    bool holds(const ModelIndex& index) const
    {
        return index.row() >= 0 && index.row() < m_rows && index.column() >= 0 && index.column() < m_columns;
    }

    int m_rows;
    int m_columns;
};

// The rows and columns of a selection as "row:column" texts (whole rows "row:*", whole columns "*:column").
inline std::vector<std::string> cellsOf(const ModelSelection& selection)
{
    std::vector<std::string> out;
    for (const ModelIndex& index : selection) {
        const std::string row = index.row() < 0 ? std::string("*") : std::to_string(index.row());
        const std::string column = index.isWholeRow() ? std::string("*") : std::to_string(index.column());
        out.push_back(row + ":" + column);
    }
    return out;
}

} // namespace quor::test
