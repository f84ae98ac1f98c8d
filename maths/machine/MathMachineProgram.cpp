#include "maths/machine/MathMachineProgram.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "maths/MathProgram.h"
#include "maths/MathVMException.h"
#include "maths/machine/MathChannelTlsData.h"
#include "maths/machine/MathOperators.h"

namespace zel {

namespace {

[[noreturn]] void failAt(const quor::String& text, const MathInstruction& at)
{
    throw MathVMException(text, at.position, at.length);
}

quor::String machineText(std::string_view text)
{
    return quor::String::fromMultiByte(65001, text.data(), text.size());
}

bool isMachinePush(MathOp op)
{
    return isConstantKind(op) || op == MathOp::ChannelReference || op == MathOp::Variable ||
           op == MathOp::InputVariable;
}

// The operand count of an instruction the machine runs.
int machineArity(const MathInstruction& instruction)
{
    const auto op = mathOpFromCode(instruction.opcode);
    if (isMachinePush(op))
        return 0;
    if (isUnaryOperator(op) || isImmediate(op))
        return 1;
    if (isBinaryOperator(op) || isAssignment(op))
        return 2;
    if (op == MathOp::FunctionCall)
        return static_cast<int>(static_cast<int32_t>(instruction.extra));
    failAt("Unhandled Instruction.", instruction);
}

// Finds the scope's stack segment for an evaluation and gives it back when the evaluation ends, so that
// evaluations nested on one thread each have their own.
MathThreadData::Segment& acquireSegment(MathThreadData& thread)
{
    if (thread.segments.size() <= thread.depth)
        thread.segments.push_back(std::make_unique<MathThreadData::Segment>());
    return *thread.segments[thread.depth++];
}

} // namespace

// ---- MathMachineProgram ----

MathMachineProgram::MathMachineProgram() = default;
MathMachineProgram::~MathMachineProgram() = default;

void MathMachineProgram::reset()
{
    m_instructions.clear();
    m_steps.clear();
    m_ranges.clear();
    m_states.clear();
    m_variableNames.clear();
    m_stackDepth = 0;
    m_linked = false;
}

size_t MathMachineProgram::depthOf(uint32_t begin, uint32_t end) const
{
    size_t depth = 0;
    size_t deepest = 0;
    for (uint32_t i = begin; i < end; ++i) {
        int32_t call = m_steps[i].jumpTo;
        while (call >= 0 && uint32_t(call) >= end)
            call = m_steps[size_t(call)].jumpTo;
        if (call >= 0) {
            const Step& step = m_steps[size_t(call)];
            for (int32_t k = 0; k < step.argumentCount; ++k) {
                const Range& range = m_ranges[size_t(step.firstRange + k)];
                deepest = std::max(deepest, depth + 1 + depthOf(range.begin, range.end));
            }
            ++depth;
            deepest = std::max(deepest, depth);
            i = uint32_t(call);
            continue;
        }
        if (m_steps[i].opcode == code(MathOp::Return))
            break;
        const int arity = machineArity(m_instructions[i]);
        depth = depth - size_t(arity) + 1;
        deepest = std::max(deepest, depth);
    }
    return deepest;
}

void MathMachineProgram::link(MathProgram& program, const MathLinkOptions& options)
{
    reset();
    struct NoLinker : MathLinker {
        void link(MathInstruction&, size_t) override {}
    } ensureReturn;
    program.link(ensureReturn);

    std::vector<MathInstruction> instructions = program.instructions();
    const size_t n = instructions.size();
    std::vector<Step> steps(n);
    std::vector<Range> ranges;
    std::vector<std::unique_ptr<MathCallState>> states;
    // The start of each operand subtree, found by stack simulation: starts[d] is where the value at depth d began.
    std::vector<uint32_t> starts;
    bool ended = false;

    for (size_t i = 0; i < n && !ended; ++i) {
        const MathInstruction& instruction = instructions[i];
        const MathOp op = mathOpFromCode(instruction.opcode);
        Step& step = steps[i];
        step.opcode = instruction.opcode;
        step.operand = instruction.operand;
        if (op == MathOp::Return) {
            ended = true;
            break;
        }
        const int arity = machineArity(instruction);
        if (arity < 0 || starts.size() < size_t(arity))
            failAt("Stack underflow", instruction);
        if (op == MathOp::Variable && instruction.operand >= program.variableCount())
            failAt("Unhandled Instruction.", instruction);
        uint32_t start = uint32_t(i);
        if (arity > 0)
            start = starts[starts.size() - size_t(arity)];

        if (op == MathOp::FunctionCall) {
            const auto* function = reinterpret_cast<const MathFunction*>(instruction.operand);
            if (!function)
                failAt("Unhandled Instruction.", instruction);
            step.function = function;
            step.handler = function->boundHandler();
            step.argumentCount = arity;
            if ((function->flags & MathFunction::kFixedRate) && !(options.sampleRate > 0.0))
                failAt(function->name + quor::String(" requires a fixed-rate input; enable resampling"), instruction);

            // The arguments' ranges, and their values when they are single constant pushes after folding.
            std::vector<MathOptimizer::Entry> arguments(static_cast<size_t>(arity));
            const size_t firstRange = ranges.size();
            for (int k = 0; k < arity; ++k) {
                const uint32_t begin = starts[starts.size() - size_t(arity) + size_t(k)];
                const uint32_t end =
                    k + 1 < arity ? starts[starts.size() - size_t(arity) + size_t(k) + 1] : uint32_t(i);
                ranges.push_back(Range{begin, end});
                const MathInstruction& only = instructions[begin];
                if (end == begin + 1 && isConstantKind(mathOpFromCode(only.opcode)))
                    arguments[size_t(k)] = MathOptimizer::Entry{only.opcode, only.operand, only.extra};
                if ((function->constantArguments >> k) & 1u && !MathOptimizer::isConstant(arguments[size_t(k)])) {
                    failAt(function->name + quor::String(": argument ") + quor::String(std::to_string(k + 1)) +
                               " must be a constant",
                           instruction);
                }
            }
            if (function->flags & MathFunction::kLazy) {
                step.firstRange = int32_t(firstRange);
                if (arity > 0) {
                    // The dispatcher jumps from the first argument instruction to the call. Calls whose arguments
                    // start at the same instruction chain from the outermost to the inner ones.
                    Step& head = steps[start];
                    step.jumpTo = head.jumpTo;
                    head.jumpTo = int32_t(i);
                    if (start == i)
                        step.jumpTo = -1;
                }
            } else {
                ranges.resize(firstRange);
            }
            if (!step.handler)
                failAt(quor::String("Undefined function: ") + function->name, instruction);
            MathLink link(*function, instruction, std::move(arguments), options.sampleRate);
            if (const MathFunction::LinkHandler linkHandler = function->boundLinkHandler())
                linkHandler(link);
            states.push_back(link.takeState());
            step.state = states.back().get();
        }
        starts.resize(starts.size() - size_t(arity));
        starts.push_back(start);
    }
    if (starts.empty())
        throw MathVMException(quor::String("Stack underflow"));

    m_instructions = std::move(instructions);
    m_steps = std::move(steps);
    m_ranges = std::move(ranges);
    m_states = std::move(states);
    m_variableNames.clear();
    for (size_t v = 0; v < program.variableCount(); ++v)
        m_variableNames.push_back(program.variableName(v));
    m_stackDepth = depthOf(0, uint32_t(m_instructions.size()));
    m_linked = true;
}

void MathMachineProgram::clearState()
{
    for (const auto& state : m_states)
        if (state)
            state->clear();
}

size_t MathMachineProgram::evaluate(MathInputs& inputs, int64_t first, size_t count, double* out)
{
    const int64_t total = inputs.sampleCount();
    if (first < 0 || first >= total || count == 0)
        return 0;
    count = std::min(count, size_t(total - first));
    MathEvaluation evaluation(*this, inputs, MathChannelTlsData::instance().current());
    size_t done = 0;
    while (done < count) {
        const size_t n = std::min(kMathBlockSize, count - done);
        const MathValueBlock& block = evaluation.run(first + int64_t(done), n);
        block.toReals(out + done);
        done += n;
    }
    return done;
}

void MathMachineProgram::evaluateBlock(MathInputs& inputs, int64_t first, size_t count, MathValueBlock& out)
{
    if (count == 0 || count > kMathBlockSize || first < 0 || first + int64_t(count) > inputs.sampleCount()) {
        out.setUniform(kernel::kReal, 0);
        if (count == 0)
            return;
        throw MathVMException(quor::String("Unspecified Error"));
    }
    MathEvaluation evaluation(*this, inputs, MathChannelTlsData::instance().current());
    const MathValueBlock& block = evaluation.run(first, count);
    std::memcpy(static_cast<void*>(&out), &block, sizeof(MathValueBlock));
}

// ---- MathEvaluation ----

MathEvaluation::MathEvaluation(const MathMachineProgram& program, MathInputs& inputs, MathThreadData& thread)
    : m_program(program), m_inputs(inputs), m_thread(thread), m_sampleCount(inputs.sampleCount())
{
    if (!program.linked())
        throw MathVMException(quor::String("Unspecified Error"));
    MathThreadData::Segment& segment = acquireSegment(thread);
    // Sized before anything runs: handlers hold references into the stack, so it never grows while they run.
    try {
        if (segment.stack.size() < program.m_stackDepth + 1)
            segment.stack.resize(program.m_stackDepth + 1);
    } catch (...) {
        --thread.depth;
        throw;
    }
    m_stack = &segment.stack;
    m_variables = &segment.variables;
    m_assigned = &segment.assigned;
}

MathEvaluation::~MathEvaluation()
{
    --m_thread.depth;
}

void MathEvaluation::enterScope(int64_t first, size_t count)
{
    const size_t variables = m_program.m_variableNames.size();
    const size_t base = m_scopes.size() * variables;
    m_scopes.push_back(Scope{first, count, base});
    if (m_variables->size() < base + variables) {
        m_variables->resize(base + variables);
        m_assigned->resize(base + variables);
    }
    std::fill(m_assigned->begin() + std::ptrdiff_t(base), m_assigned->begin() + std::ptrdiff_t(base + variables), 0);
}

void MathEvaluation::leaveScope()
{
    m_scopes.pop_back();
}

const MathValueBlock& MathEvaluation::run(int64_t first, size_t count)
{
    m_scopes.clear();
    enterScope(first, count);
    const size_t top = runRange(0, uint32_t(m_program.m_steps.size()), first, count, 0);
    // Earlier statements leave their values below the last one: the last statement's value is the result.
    MathValueBlock& result = (*m_stack)[top - 1];
    if (result.uniformType == kMathVariableTag)
        failNoValue(size_t(result.variable));
    return result;
}

void MathEvaluation::failNoValue(size_t variable) const
{
    const std::string& name = variable < m_program.m_variableNames.size() ? m_program.m_variableNames[variable] : "";
    throw MathVMException(quor::String("Variable ") + machineText(name) + " has no value");
}

void MathEvaluation::pushVariable(MathValueBlock& block, size_t variable, size_t count)
{
    const size_t slot = m_scopes.back().base + variable;
    if ((*m_assigned)[slot]) {
        const MathValueBlock& value = (*m_variables)[slot];
        block.uniformType = value.uniformType;
        block.constant = value.constant;
        const size_t n = value.constant ? 1 : count;
        std::memcpy(block.values, value.values, n * sizeof(uint64_t));
        if (!value.uniformType)
            std::memcpy(block.tags, value.tags, n * sizeof(int32_t));
    } else {
        block.uniformType = kMathVariableTag;
        block.constant = true;
    }
    block.count = uint32_t(count);
    block.variable = int32_t(variable);
}

void MathEvaluation::assign(const MathInstruction& instruction, int32_t opcode, MathValueBlock& target,
                            MathValueBlock& value)
{
    if (target.variable < 0)
        failAt("operator=: assignment to a non-variable is not allowed.", instruction);
    if (value.uniformType == kMathVariableTag)
        failNoValue(size_t(value.variable));
    const auto op = static_cast<MathOp>(opcode);
    const size_t variable = size_t(target.variable);
    if (op == MathOp::Assign) {
        std::memcpy(static_cast<void*>(&target), &value, sizeof(MathValueBlock));
    } else {
        if (target.uniformType == kMathVariableTag)
            failNoValue(variable);
        blockops::compoundAssign(op, target, value);
    }
    target.variable = int32_t(variable);
    const size_t slot = m_scopes.back().base + variable;
    std::memcpy(static_cast<void*>(&(*m_variables)[slot]), &target, sizeof(MathValueBlock));
    (*m_assigned)[slot] = 1;
    // The value of an assignment is the stored value, not the variable: it cannot be assigned to again.
    target.variable = -1;
}

void MathEvaluation::evaluateArgument(const MathInstruction& call, int32_t k, int64_t first, size_t count,
                                      MathValueBlock& out)
{
    const size_t index = size_t(&call - m_program.m_instructions.data());
    const MathMachineProgram::Step& step = m_program.m_steps.at(index);
    if (step.firstRange < 0 || k < 0 || k >= step.argumentCount)
        failAt("Unspecified Error", call);
    if (count == 0 || count > kMathBlockSize || first < 0 || first + int64_t(count) > m_sampleCount)
        failAt("Unspecified Error", call);
    const MathMachineProgram::Range& range = m_program.m_ranges[size_t(step.firstRange + k)];
    // An argument may be evaluated for other samples than the statements around it, so it sees only the variables
    // it assigns itself: a variable of the enclosing script has no value there, whichever samples are asked for.
    enterScope(first, count);
    const size_t top = m_callTop;
    try {
        runRange(range.begin, range.end, first, count, top);
    } catch (...) {
        leaveScope();
        throw;
    }
    leaveScope();
    MathValueBlock& value = (*m_stack)[top];
    if (value.uniformType == kMathVariableTag)
        failNoValue(size_t(value.variable));
    std::memcpy(static_cast<void*>(&out), &value, sizeof(MathValueBlock));
    out.variable = -1;
}

size_t MathEvaluation::runRange(uint32_t begin, uint32_t end, int64_t first, size_t count, size_t top)
{
    const std::vector<MathMachineProgram::Step>& steps = m_program.m_steps;
    const std::vector<MathInstruction>& instructions = m_program.m_instructions;
    MathValueBlock* stack = m_stack->data();
    size_t sp = top;
    auto checkValue = [this](const MathValueBlock& block) {
        if (block.uniformType == kMathVariableTag)
            failNoValue(size_t(block.variable));
    };

    for (uint32_t i = begin; i < end; ++i) {
        const MathMachineProgram::Step* step = &steps[i];
        int32_t jump = step->jumpTo;
        while (jump >= 0 && uint32_t(jump) >= end)
            jump = steps[size_t(jump)].jumpTo;
        if (jump >= 0) {
            // A lazy call: its arguments are not evaluated here; the handler evaluates them itself.
            i = uint32_t(jump);
            step = &steps[i];
        }
        const auto op = static_cast<MathOp>(step->opcode);
        switch (op) {
        case MathOp::Integer:
        case MathOp::UnsignedInteger:
        case MathOp::Real:
            stack[sp++].setConstant(step->opcode, step->operand, count);
            break;
        case MathOp::ChannelReference: {
            MathValueBlock& block = stack[sp++];
            block.setUniform(kernel::kReal, count);
            m_inputs.readChannel(step->operand, first, count, block);
            block.count = uint32_t(count);
            block.variable = -1;
            break;
        }
        case MathOp::InputVariable: {
            MathValueBlock& block = stack[sp++];
            block.setUniform(kernel::kReal, count);
            m_inputs.readInputVariable(uint32_t(step->operand), first, count, block);
            block.count = uint32_t(count);
            block.variable = -1;
            break;
        }
        case MathOp::Variable:
            pushVariable(stack[sp++], size_t(step->operand), count);
            break;
        case MathOp::Negate:
        case MathOp::Not:
        case MathOp::BitNot:
            checkValue(stack[sp - 1]);
            blockops::unary(op, stack[sp - 1]);
            stack[sp - 1].variable = -1;
            break;
        case MathOp::MultiplyImmediate:
        case MathOp::AddImmediate:
        case MathOp::ImmediateSubtract:
        case MathOp::ImmediateDivide:
            checkValue(stack[sp - 1]);
            blockops::immediate(op, stack[sp - 1], kernel::realFromBits(step->operand));
            stack[sp - 1].variable = -1;
            break;
        case MathOp::FunctionCall: {
            const int32_t arguments = step->argumentCount;
            const MathInstruction& instruction = instructions[i];
            if (step->firstRange >= 0) {
                MathValueBlock& result = stack[sp];
                result.setUniform(kernel::kReal, count);
                const size_t savedTop = m_callTop;
                m_callTop = sp + 1;
                MathCall call(*this, *step->function, instruction, step->state, &result, arguments, first, count);
                step->handler(call);
                m_callTop = savedTop;
                ++sp;
            } else {
                MathValueBlock* argumentBlocks = stack + sp - size_t(arguments);
                for (int32_t k = 0; k < arguments; ++k)
                    checkValue(argumentBlocks[k]);
                if (arguments == 0) {
                    argumentBlocks->setUniform(kernel::kReal, count);
                    ++sp;
                }
                const size_t savedTop = m_callTop;
                m_callTop = sp;
                MathCall call(*this, *step->function, instruction, step->state, argumentBlocks, arguments, first,
                              count);
                step->handler(call);
                m_callTop = savedTop;
                sp -= size_t(std::max(arguments, 1) - 1);
            }
            MathValueBlock& result = stack[sp - 1];
            result.count = uint32_t(count);
            result.variable = -1;
            break;
        }
        case MathOp::Return:
            return sp;
        default:
            if (isBinaryOperator(op)) {
                checkValue(stack[sp - 2]);
                checkValue(stack[sp - 1]);
                blockops::binary(op, stack[sp - 2], stack[sp - 1]);
                stack[sp - 2].variable = -1;
                --sp;
            } else if (isAssignment(op)) {
                assign(instructions[i], step->opcode, stack[sp - 2], stack[sp - 1]);
                --sp;
            } else {
                failAt("Unhandled Instruction.", instructions[i]);
            }
            break;
        }
    }
    return sp;
}

} // namespace zel
