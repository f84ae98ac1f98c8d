#include "maths/OrvexMathAst.h"

#include <algorithm>

#include "maths/MathVMException.h"

namespace zel {

namespace {

quor::String astTextFromUtf8(std::string_view utf8)
{
    return quor::String::fromMultiByte(65001, utf8.data(), utf8.size());
}

// The label a comparison or logic node carries in the logger's tree; these are operators, not functions.
const char* orvexOperatorLabel(MathOp op)
{
    switch (op) {
    case MathOp::Not:
        return "not";
    case MathOp::LogicalAnd:
        return "and";
    case MathOp::LogicalOr:
        return "or";
    case MathOp::Equal:
        return "eq";
    case MathOp::NotEqual:
        return "ne";
    case MathOp::Greater:
        return "gt";
    case MathOp::Less:
        return "lt";
    case MathOp::GreaterEqual:
        return "ge";
    case MathOp::LessEqual:
        return "le";
    default:
        return nullptr;
    }
}

} // namespace

// ---- AstStack ----

void OrvexMath::AstStack::reset()
{
    m_nodes.clear();
    m_stack.clear();
    m_errors.clear();
    m_highestInput = -1;
}

OrvexMath::AstNode* OrvexMath::AstStack::append(AstNode node)
{
    if (m_nodes.size() >= kMaxNodes)
        throw MathVMException(quor::String("list too long"));
    if (node.kind == code(MathOp::InputVariable))
        m_highestInput = std::max(m_highestInput, static_cast<int64_t>(node.value));
    m_nodes.push_back(std::move(node));
    return &m_nodes.back();
}

OrvexMath::AstNode* OrvexMath::AstStack::pop()
{
    if (m_stack.empty()) {
        addError(quor::String("Stack underflow"));
        return nullptr;
    }
    AstNode* node = m_stack.back();
    m_stack.pop_back();
    return node;
}

OrvexMath::AstNode* OrvexMath::AstStack::pushLeaf(AstNode node)
{
    AstNode* stored = append(std::move(node));
    push(stored);
    return stored;
}

OrvexMath::AstNode* OrvexMath::AstStack::addNode(AstNode node)
{
    return append(std::move(node));
}

OrvexMath::AstNode* OrvexMath::AstStack::reduce(AstNode node, int32_t count)
{
    AstNode* stored = append(std::move(node));
    std::vector<AstNode*> children;
    for (int32_t i = 0; i < count; ++i) {
        AstNode* child = pop();
        if (!child)
            break;
        children.push_back(child);
    }
    std::reverse(children.begin(), children.end());
    stored->children = std::move(children);
    push(stored);
    return stored;
}

bool OrvexMath::AstStack::isConstant(const AstNode* node)
{
    // Iterative: a tree from a long script may be deeper than the call stack allows.
    std::vector<const AstNode*> pending;
    if (node)
        pending.push_back(node);
    while (!pending.empty()) {
        const AstNode* at = pending.back();
        pending.pop_back();
        switch (static_cast<MathOp>(at->kind)) {
        case MathOp::Channel:
        case MathOp::ChannelReference:
        case MathOp::Variable:
        case MathOp::InputVariable:
            return false;
        default:
            break;
        }
        for (const AstNode* child : at->children)
            if (child)
                pending.push_back(child);
    }
    return true;
}

void OrvexMath::AstStack::addError(const quor::String& message, int32_t position, int32_t length)
{
    m_errors.push_back(Error{position, length, message});
}

// ---- AstBuilder ----

void OrvexMath::AstBuilder::reset()
{
    AstStack::reset();
    m_channelNames.clear();
}

OrvexMath::AstNode* OrvexMath::AstBuilder::finish()
{
    const std::vector<AstNode*>& nodes = roots();
    if (nodes.empty())
        return nullptr;
    if (nodes.size() == 1)
        return nodes.front();
    return reduce(AstNode(code(MathOp::Statements)), static_cast<int32_t>(nodes.size()));
}

void OrvexMath::AstBuilder::setSource(const quor::String& script)
{
    reset();
    m_source = script;
}

void OrvexMath::AstBuilder::pushNumber(MathOp kind, uint64_t bits, const MathSpan& span)
{
    AstNode node(code(kind), bits);
    node.position = span.position;
    node.length = span.length;
    pushLeaf(std::move(node));
}

void OrvexMath::AstBuilder::pushConstant(std::string_view name, MathOp kind, uint64_t bits, const MathSpan& span)
{
    AstNode node(code(kind), bits, astTextFromUtf8(name));
    node.position = span.position;
    node.length = span.length;
    pushLeaf(std::move(node));
}

void OrvexMath::AstBuilder::pushChannel(std::string_view name, const MathSpan& span)
{
    const quor::String text = astTextFromUtf8(name);
    const auto found = std::find(m_channelNames.begin(), m_channelNames.end(), text);
    const auto index = static_cast<uint64_t>(found - m_channelNames.begin());
    if (found == m_channelNames.end())
        m_channelNames.push_back(text);
    AstNode node(code(MathOp::Channel), index, text);
    node.position = span.position;
    node.length = span.length;
    pushLeaf(std::move(node));
}

void OrvexMath::AstBuilder::pushVariable(std::string_view name, const MathSpan& span)
{
    AstNode node(code(MathOp::Variable), 0, astTextFromUtf8(name));
    node.position = span.position;
    node.length = span.length;
    pushLeaf(std::move(node));
}

void OrvexMath::AstBuilder::pushInput(uint32_t index, const MathSpan& span)
{
    AstNode node(code(MathOp::InputVariable), index);
    node.position = span.position;
    node.length = span.length;
    pushLeaf(std::move(node));
}

void OrvexMath::AstBuilder::convertUnits(std::string_view unitText, const MathSpan& span)
{
    AstNode node(code(MathOp::Units), 0, astTextFromUtf8(unitText));
    node.position = span.position;
    node.length = span.length;
    reduce(std::move(node), 1);
}

void OrvexMath::AstBuilder::callFunction(std::string_view name, int32_t argumentCount, const MathSpan& span)
{
    AstNode node(code(MathOp::FunctionCall), 0, astTextFromUtf8(name));
    node.position = span.position;
    node.length = span.length;
    reduce(std::move(node), std::max(argumentCount, 0));
}

void OrvexMath::AstBuilder::appendOperator(MathOp op, int64_t operand, const MathSpan& span)
{
    // Input left after the last statement: the parser reports it; the tree has nothing to add.
    if (op == MathOp::Return)
        return;
    const int32_t operands = operandCount(code(op));
    if (operands < 0) {
        addError(quor::String("Instruction not supported"), span.position, span.length);
        return;
    }
    AstNode node(code(op), static_cast<uint64_t>(operand));
    if (const char* label = orvexOperatorLabel(op))
        node.name = quor::String(label);
    node.position = span.position;
    node.length = span.length;
    reduce(std::move(node), operands);
}

} // namespace zel
