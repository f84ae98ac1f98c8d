#include "maths/MathOptimizer.h"

#include <algorithm>
#include <utility>

#include "maths/MathVMException.h"

namespace zel {

namespace {

[[noreturn]] void raiseOptimizerError(const char* text)
{
    throw MathVMException(quor::String(text));
}

bool isOptimizerPush(int32_t opcode)
{
    switch (static_cast<MathOp>(opcode)) {
    case MathOp::Integer:
    case MathOp::UnsignedInteger:
    case MathOp::Real:
    case MathOp::Channel:
    case MathOp::ChannelReference:
    case MathOp::Variable:
    case MathOp::InputVariable:
        return true;
    default:
        return false;
    }
}

bool isImmediateArithmetic(MathOp op)
{
    return op == MathOp::Add || op == MathOp::Subtract || op == MathOp::Multiply || op == MathOp::Divide;
}

} // namespace

MathOptimizer::MathOptimizer(ConstantChannelQuery constantChannel) : m_constantChannel(std::move(constantChannel))
{
}

int MathOptimizer::arity(const MathInstruction& instruction)
{
    const int32_t opcode = instruction.opcode;
    if (isOptimizerPush(opcode))
        return 0;
    const auto op = static_cast<MathOp>(opcode);
    if (isUnaryOperator(op) || isImmediate(op) || op == MathOp::Units)
        return 1;
    if (isBinaryOperator(op) || isAssignment(op))
        return 2;
    if (op == MathOp::FunctionCall)
        return static_cast<int32_t>(instruction.extra);
    raiseOptimizerError("MathProgram::getArity unhandled instruction type");
}

double MathOptimizer::valueAsReal(Entry& entry)
{
    if (!isConstant(entry))
        raiseOptimizerError("Optimizer internal error");
    const double value = kernel::toReal(entry.kind, entry.value);
    entry.kind = kernel::kReal;
    entry.value = kernel::bitsFromReal(value);
    return value;
}

MathOptimizer::Entry& MathOptimizer::top(size_t depth)
{
    // A program whose operators take more operands than were pushed is malformed; never read outside the stack.
    if (m_stack.size() <= depth)
        raiseOptimizerError("Optimizer internal error");
    return m_stack[m_stack.size() - 1 - depth];
}

void MathOptimizer::markTopUnknown()
{
    top() = Entry{};
}

void MathOptimizer::push(const MathInstruction& instruction)
{
    m_stack.push_back(Entry{instruction.opcode, instruction.operand, instruction.extra});
}

void MathOptimizer::erase(MathInstruction* at, MathInstruction*& end)
{
    std::move(at + 1, end, at);
    --end;
}

MathInstruction* MathOptimizer::subtreeStart(MathInstruction* last) const
{
    // Iterative, so that a deeply nested program cannot exhaust the call stack: "needed" counts the instructions
    // still to step over.
    MathInstruction* at = last;
    int64_t needed = 1;
    while (needed > 0) {
        if (at < m_begin)
            return nullptr;
        needed += arity(*at) - 1;
        --at;
    }
    return at < m_begin ? nullptr : at;
}

void MathOptimizer::collapse(MathInstruction*& current, MathInstruction*& end, int count)
{
    Entry& result = top();
    if (!isConstant(result))
        raiseOptimizerError("Optimizer: unexpected fold of non-const result.");
    if (current - m_begin < count)
        raiseOptimizerError("Optimizer: unexpected fold of non-const expression.");
    MathInstruction* first = current - count;
    for (MathInstruction* at = first; at < current; ++at)
        if (!kernel::isValueType(at->opcode))
            raiseOptimizerError("Optimizer: unexpected fold of non-const expression.");
    first->opcode = result.kind;
    first->operand = result.value;
    first->extra = result.extra;
    // The operator's span covers its whole construct, so the folded push keeps it.
    first->position = current->position;
    first->length = current->length;
    std::move(current + 1, end, first + 1);
    end -= count;
    current = first;
}

bool MathOptimizer::foldBinary(MathInstruction*& current, MathInstruction*& end)
{
    const auto op = static_cast<MathOp>(current->opcode);
    Entry& right = top(0);
    Entry& left = top(1);
    const bool leftConstant = isConstant(left);
    const bool rightConstant = isConstant(right);

    if (leftConstant && rightConstant && isBinaryOperator(op)) {
        kernel::Scalar value{left.kind, left.value};
        kernel::applyBinary(op, value, kernel::Scalar{right.kind, right.value});
        left.kind = value.kind;
        left.value = value.bits;
        m_stack.pop_back();
        collapse(current, end, 2);
        return true;
    }

    if (rightConstant && isImmediateArithmetic(op)) {
        const double immediate = valueAsReal(right);
        MathInstruction& pushed = current[-1];
        switch (op) {
        case MathOp::Multiply:
            pushed.opcode = code(MathOp::MultiplyImmediate);
            pushed.operand = kernel::bitsFromReal(immediate);
            break;
        case MathOp::Divide:
            pushed.opcode = code(MathOp::MultiplyImmediate);
            pushed.operand = kernel::bitsFromReal(1.0 / immediate);
            break;
        case MathOp::Add:
            pushed.opcode = code(MathOp::AddImmediate);
            pushed.operand = kernel::bitsFromReal(immediate);
            break;
        default:
            pushed.opcode = code(MathOp::AddImmediate);
            pushed.operand = kernel::bitsFromReal(-immediate);
            break;
        }
        pushed.extra = 0;
        // The immediate takes the span of the operator it replaces.
        pushed.position = current->position;
        pushed.length = current->length;
        m_stack.pop_back();
        erase(current, end);
        --current;
        markTopUnknown();
        return false;
    }

    if (leftConstant && isImmediateArithmetic(op)) {
        const double immediate = valueAsReal(left);
        switch (op) {
        case MathOp::Multiply:
            current->opcode = code(MathOp::MultiplyImmediate);
            break;
        case MathOp::Divide:
            current->opcode = code(MathOp::ImmediateDivide);
            break;
        case MathOp::Add:
            current->opcode = code(MathOp::AddImmediate);
            break;
        default:
            current->opcode = code(MathOp::ImmediateSubtract);
            break;
        }
        current->operand = kernel::bitsFromReal(immediate);
        current->extra = 0;
        m_stack.erase(m_stack.end() - 2);
        MathInstruction* leftPush = subtreeStart(current - 1);
        if (!leftPush || !kernel::isValueType(leftPush->opcode))
            raiseOptimizerError("Optimizer internal error");
        erase(leftPush, end);
        --current;
        markTopUnknown();
        return false;
    }

    left = Entry{};
    m_stack.pop_back();
    return false;
}

size_t MathOptimizer::optimise(MathInstruction* begin, size_t count)
{
    m_stack.clear();
    m_begin = begin;
    MathInstruction* const last = begin + count;
    // The instructions kept so far are [begin, out). Each one read is moved to out and handled there, so a fold only
    // moves the instructions of the construct it folds, never the rest of the program behind it.
    MathInstruction* out = begin;
    for (MathInstruction* read = begin; read < last; ++read) {
        if (out != read)
            *out = *read;
        MathInstruction* current = out;
        MathInstruction* end = out + 1;
        const auto op = static_cast<MathOp>(current->opcode);
        switch (op) {
        case MathOp::Integer:
        case MathOp::UnsignedInteger:
        case MathOp::Real:
        case MathOp::Channel:
        case MathOp::Variable:
        case MathOp::InputVariable:
            push(*current);
            break;
        case MathOp::ChannelReference: {
            double value = 0.0;
            if (m_constantChannel && m_constantChannel(current->operand, value)) {
                current->opcode = kernel::kReal;
                current->operand = kernel::bitsFromReal(value);
                current->extra = 0;
            }
            push(*current);
            break;
        }
        case MathOp::Negate:
        case MathOp::Not:
        case MathOp::BitNot: {
            Entry& operand = top();
            if (isConstant(operand)) {
                kernel::Scalar value{operand.kind, operand.value};
                kernel::applyUnary(op, value);
                operand.kind = value.kind;
                operand.value = value.bits;
                collapse(current, end, 1);
            } else {
                markTopUnknown();
            }
            break;
        }
        case MathOp::Units:
            raiseOptimizerError("Unresolved Units.");
        case MathOp::FunctionCall: {
            // Calls are never folded: their arguments leave the stack and an unknown result takes their place.
            const auto arguments = static_cast<int32_t>(current->extra);
            if (arguments < 0 || size_t(arguments) > m_stack.size())
                raiseOptimizerError("Optimizer internal error");
            m_stack.resize(m_stack.size() - size_t(arguments));
            m_stack.push_back(Entry{});
            break;
        }
        case MathOp::MultiplyImmediate:
        case MathOp::AddImmediate:
        case MathOp::ImmediateSubtract:
        case MathOp::ImmediateDivide:
            markTopUnknown();
            break;
        case MathOp::Return:
            return size_t(std::move(read + 1, last, out + 1) - begin);
        default:
            if (isBinaryOperator(op) || isAssignment(op)) {
                foldBinary(current, end);
                break;
            }
            raiseOptimizerError("Unhandled Instruction.");
        }
        out = end;
    }
    return size_t(out - begin);
}

void MathOptimizer::optimise(std::vector<MathInstruction>& program)
{
    program.resize(optimise(program.data(), program.size()));
}

} // namespace zel
