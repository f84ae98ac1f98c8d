// The address of a cell of a model: row, column word and an optional counted tree node, plus the node base that
// tree models hang on their indexes.
#pragma once

#include "core/objects/RCObject.h"

#include <cstdint>
#include <utility>

namespace quor {

class Model;

// Base of the nodes that tree models attach to their indexes; by convention the node of the row's parent, so the
// row counts among that node's children. Counted: the last release calls onLastRelease, then deletes the node.
class ModelPrivate : public RCObject {
public:
    ~ModelPrivate() override = default;
    // Whether this node and other denote the same item; the base answers identity.
    virtual bool equals(const ModelPrivate* other) const { return this == other; }
};

// A value that addresses one cell, a whole row (column -1), a whole column (row -1) or a header cell of a model.
// The column word keeps the column in bits 0-29, the header flag in bit 30 and "holds a node reference" in bit 31;
// the column read by all code is the low 31 bits sign-extended, so the all-ones value reads -1 (whole row).
class ModelIndex {
public:
    static constexpr std::uint32_t HeaderFlag = 0x40000000u;
    static constexpr std::uint32_t NodeFlag = 0x80000000u;
    static constexpr std::uint32_t ColumnMask = 0x7FFFFFFFu;
    // The column word of a whole-row index (reads as column -1).
    static constexpr std::uint32_t WholeRow = 0x7FFFFFFFu;

    // The invalid index {row -1, whole row, no node}.
    ModelIndex() noexcept = default;
    // Bit 31 of the column is cleared, then set exactly when node is not null (which takes one reference).
    ModelIndex(int row, int column, ModelPrivate* node = nullptr) noexcept
        : m_row(row), m_column((std::uint32_t(column) & ColumnMask) | (node ? NodeFlag : 0u)), m_node(node)
    {
        if (m_node)
            m_node->addRef();
    }
    ModelIndex(const ModelIndex& other) noexcept : m_row(other.m_row), m_column(other.m_column), m_node(other.m_node)
    {
        if (holdsNode())
            m_node->addRef();
    }
    ModelIndex(ModelIndex&& other) noexcept
        : m_row(other.m_row), m_column(other.m_column), m_node(std::exchange(other.m_node, nullptr))
    {
        other.m_column &= ~NodeFlag;
    }
    ~ModelIndex() { release(); }

    ModelIndex& operator=(const ModelIndex& other)
    {
        ModelIndex(other).swap(*this);
        return *this;
    }
    ModelIndex& operator=(ModelIndex&& other) noexcept
    {
        ModelIndex(std::move(other)).swap(*this);
        return *this;
    }

    // The two shared constants of the invalid value: the answer of operations that have nothing, and the parent
    // that callers pass for top-level rows. They compare equal.
    static const ModelIndex& invalid() noexcept;
    static const ModelIndex& root() noexcept;

    int row() const noexcept { return m_row; }
    // The low 31 bits of the column word sign-extended from bit 30.
    int column() const noexcept { return std::int32_t(m_column << 1) >> 1; }
    std::uint32_t columnWord() const noexcept { return m_column; }
    ModelPrivate* node() const noexcept { return m_node; }
    // Bit 31: the index holds a counted reference on its node.
    bool holdsNode() const noexcept { return (m_column & NodeFlag) != 0 && m_node; }
    bool isWholeRow() const noexcept { return (m_column & ColumnMask) == WholeRow; }
    bool isWholeColumn() const noexcept { return m_row == -1; }
    // A header cell: bit 30 set in a column that is not the whole-row value.
    bool isHeader() const noexcept { return (m_column & HeaderFlag) != 0 && !isWholeRow(); }

    // Not equal to the invalid index.
    bool isValid() const noexcept { return !(*this == invalid()); }

    // Moves the index to another row. Without a model only an index without node can move (else throws
    // quor::Exception "ModelIndex::setRow suspicious state" and stays unchanged); with a model the index becomes
    // the model's index for the new row, the same column and the index's parent.
    void setRow(int row, const Model* model);
    // Replaces the low 31 bits of the column word by those of column; bit 31 (and the node) stay.
    void replaceColumn(int column) noexcept { m_column = (m_column & NodeFlag) | (std::uint32_t(column) & ColumnMask); }

    void swap(ModelIndex& other) noexcept
    {
        std::swap(m_row, other.m_row);
        std::swap(m_column, other.m_column);
        std::swap(m_node, other.m_node);
    }

    // Rows equal, low 31 column bits equal, and the same node (or both hold nodes that `equals` accepts).
    friend bool operator==(const ModelIndex& a, const ModelIndex& b) noexcept
    {
        if (a.m_row != b.m_row || ((a.m_column ^ b.m_column) & ColumnMask) != 0)
            return false;
        return sameNode(a, b);
    }

    // The node test of equality: same pointer, or both hold non-null nodes and a's node accepts b's.
    static bool sameNode(const ModelIndex& a, const ModelIndex& b) noexcept
    {
        if (a.m_node == b.m_node)
            return true;
        return a.holdsNode() && b.holdsNode() && a.m_node->equals(b.m_node);
    }

private:
    void release() noexcept
    {
        if (holdsNode())
            m_node->releaseRef();
        m_node = nullptr;
    }

    std::int32_t m_row = -1;
    std::uint32_t m_column = WholeRow;
    ModelPrivate* m_node = nullptr;
};

} // namespace quor
