// The syntax tree of logger-side maths: its nodes, the stack builder that makes them in postfix order, and the
// builder that the maths parser drives to make such a tree from script text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "core/text/String.h"
#include "maths/IMathProgramBuilder.h"
#include "maths/OrvexMath.h"

namespace zel {

// A node of the tree: a kind (the maths language's codes), a constant value (the bits of an integer or a double,
// the ordinal of a channel or input), a name (function, channel, variable, unit or the label of a comparison), its
// children in source order and a value type that starts as the kind.
struct OrvexMath::AstNode {
    int32_t kind = 0;
    uint64_t value = 0;
    quor::String name;
    std::vector<AstNode*> children;
    int32_t valueType = 0;
    int32_t position = -1;
    int32_t length = 0;

    AstNode() = default;
    AstNode(int32_t nodeKind, uint64_t nodeValue = 0, quor::String nodeName = quor::String())
        : kind(nodeKind), value(nodeValue), name(std::move(nodeName)), valueType(nodeKind)
    {
    }
};

// Builds a tree in postfix order: leaves are pushed, an operator node takes the latest n nodes as its children. The
// nodes live in the builder's list (at most kMaxNodes; one more raises MathVMException "list too long").
class OrvexMath::AstStack {
public:
    static constexpr size_t kMaxNodes = 65536;

    struct Error {
        int32_t position = -1;
        int32_t length = 0;
        quor::String message;
    };

    AstStack() = default;
    AstStack(const AstStack&) = delete;
    AstStack& operator=(const AstStack&) = delete;
    virtual ~AstStack() = default;

    // Empties the node list, the stack, the errors and the input tracking.
    virtual void reset();

    // Records the node and pushes it; an input node (32) raises the highest input index seen.
    AstNode* pushLeaf(AstNode node);
    // Records the node without pushing it.
    AstNode* addNode(AstNode node);
    // Pops count nodes as the node's children (in source order) and pushes the node. Popping from an empty stack
    // records "Stack underflow" instead of raising.
    AstNode* reduce(AstNode node, int32_t count);

    // True when no node of the subtree is a channel, channel reference, variable or input (28, 29, 31, 32).
    static bool isConstant(const AstNode* node);

    void addError(const quor::String& message, int32_t position = -1, int32_t length = 0);
    const std::vector<Error>& errors() const { return m_errors; }

    // The nodes on the stack, bottom first: the roots of what was built.
    const std::vector<AstNode*>& roots() const { return m_stack; }
    // The node on top of the stack; null when it is empty.
    AstNode* latest() const { return m_stack.empty() ? nullptr : m_stack.back(); }
    size_t nodeCount() const { return m_nodes.size(); }
    // The highest input index of the tree's input nodes; -1 when there is none.
    int64_t highestInput() const { return m_highestInput; }

protected:
    AstNode* append(AstNode node);
    AstNode* pop();
    void push(AstNode* node) { m_stack.push_back(node); }

private:
    std::deque<AstNode> m_nodes;
    std::vector<AstNode*> m_stack;
    std::vector<Error> m_errors;
    int64_t m_highestInput = -1;
};

// Makes a tree from maths script text for the logger compiler: operators stay operator nodes with the operand counts
// of operandCount (not, and, or and the comparisons carry their name as a label only), channels are numbered in
// order of first use, and finish wraps two or more statements into one statements node (54).
class OrvexMath::AstBuilder : public OrvexMath::AstStack, public IMathProgramBuilder {
public:
    void reset() override;

    // The channel names in order of first use; a channel node's value is its index here.
    const std::vector<quor::String>& channelNames() const { return m_channelNames; }
    const quor::String& source() const { return m_source; }

    // Wraps the roots into one statements node when there are two or more; answers the single root (null when
    // nothing was built).
    AstNode* finish();

    // ---- IMathProgramBuilder ----
    void setSource(const quor::String& script) override;
    void pushNumber(MathOp kind, uint64_t bits, const MathSpan& span) override;
    void pushConstant(std::string_view name, MathOp kind, uint64_t bits, const MathSpan& span) override;
    void pushChannel(std::string_view name, const MathSpan& span) override;
    void pushVariable(std::string_view name, const MathSpan& span) override;
    void pushInput(uint32_t index, const MathSpan& span) override;
    void convertUnits(std::string_view unitText, const MathSpan& span) override;
    void callFunction(std::string_view name, int32_t argumentCount, const MathSpan& span) override;
    void appendOperator(MathOp code, int64_t operand, const MathSpan& span) override;

private:
    quor::String m_source;
    std::vector<quor::String> m_channelNames;
};

} // namespace zel
