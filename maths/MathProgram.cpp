#include "maths/MathProgram.h"

#include <bit>

#include "maths/MathInfo.h"
#include "maths/MathVMException.h"

namespace zel {

namespace {

quor::String programText(std::string_view text)
{
    return quor::String::fromMultiByte(65001, text.data(), text.size());
}

[[noreturn]] void failResolve(const char* text, std::string_view name, const MathInstruction& at)
{
    throw MathVMException(quor::String(text) + programText(name), at.position, at.length);
}

const std::string kNoVariableName;

} // namespace

MathProgram::MathProgram() = default;

MathProgram::MathProgram(quor::RCPtr<MathInfo> info) : m_info(std::move(info))
{
}

MathProgram::~MathProgram() = default;

void MathProgram::setMathInfo(quor::RCPtr<MathInfo> info)
{
    m_info = std::move(info);
}

void MathProgram::reset()
{
    m_source.clear();
    m_instructions.clear();
    m_messages.clear();
    m_variables.clear();
    m_channelNames.clear();
    m_unitTexts.clear();
    m_functionNames.clear();
    m_variableIndexes.clear();
    m_channelIndexes.clear();
    m_unitIndexes.clear();
    m_functionIndexes.clear();
    m_namedConstants.clear();
    m_operandKinds.clear();
    m_usesLayers = false;
    m_resolved = false;
}

void MathProgram::setSource(const quor::String& script)
{
    m_source = script;
    // Scripts hold about one instruction per five characters; growing the list in steps costs more than this.
    m_instructions.reserve(m_instructions.size() + script.length() / 5 + 4);
}

void MathProgram::append(MathOp op, uint64_t operand, uint64_t extra, const MathSpan& span)
{
    m_instructions.push_back(MathInstruction{span.position, span.length, code(op), operand, extra});
}

size_t MathProgram::nameIndex(std::vector<std::string>& names, std::unordered_map<std::string, size_t>& indexes,
                              std::string_view name)
{
    const auto [found, added] = indexes.try_emplace(std::string(name), names.size());
    if (added)
        names.emplace_back(name);
    return found->second;
}

void MathProgram::pushNumber(MathOp kind, uint64_t bits, const MathSpan& span)
{
    append(kind, bits, 0, span);
    m_operandKinds.push_back(kind);
}

void MathProgram::pushConstant(std::string_view name, MathOp kind, uint64_t bits, const MathSpan& span)
{
    m_namedConstants.push_back(NamedConstant{m_instructions.size(), std::string(name)});
    append(kind, bits, 0, span);
    m_operandKinds.push_back(kind);
}

void MathProgram::pushChannel(std::string_view name, const MathSpan& span)
{
    append(MathOp::Channel, nameIndex(m_channelNames, m_channelIndexes, name), 0, span);
    m_operandKinds.push_back(MathOp::Channel);
}

void MathProgram::pushVariable(std::string_view name, const MathSpan& span)
{
    append(MathOp::Variable, nameIndex(m_variables, m_variableIndexes, name), 0, span);
    m_operandKinds.push_back(MathOp::Variable);
}

void MathProgram::pushInput(uint32_t index, const MathSpan& span)
{
    append(MathOp::InputVariable, index, 0, span);
    m_operandKinds.push_back(MathOp::InputVariable);
}

void MathProgram::convertUnits(std::string_view unitText, const MathSpan& span)
{
    append(MathOp::Units, nameIndex(m_unitTexts, m_unitIndexes, unitText), 0, span);
    if (!m_operandKinds.empty())
        m_operandKinds.back() = MathOp::Units;
}

void MathProgram::callFunction(std::string_view name, int32_t argumentCount, const MathSpan& span)
{
    append(MathOp::FunctionCall, nameIndex(m_functionNames, m_functionIndexes, name),
           static_cast<uint64_t>(argumentCount), span);
    const size_t pops = std::min(m_operandKinds.size(), static_cast<size_t>(std::max(argumentCount, 0)));
    m_operandKinds.resize(m_operandKinds.size() - pops);
    m_operandKinds.push_back(MathOp::FunctionCall);
}

void MathProgram::appendOperator(MathOp op, int64_t operand, const MathSpan& span)
{
    if (op == MathOp::Layer) {
        // The layer is recorded on the channel push it applies to; no layer instruction stays in the program.
        m_usesLayers = true;
        if (!m_instructions.empty() && m_instructions.back().opcode == code(MathOp::Channel))
            m_instructions.back().extra = static_cast<uint64_t>(operand) + 1;
        return;
    }
    if (op == MathOp::Return) {
        append(op, 0, 0, span);
        m_operandKinds.clear();
        return;
    }
    if (isAssignment(op) && m_operandKinds.size() >= 2 &&
        m_operandKinds[m_operandKinds.size() - 2] != MathOp::Variable) {
        m_messages.push_back(
            Message{span.position, span.length, "operator=: assignment to a non-variable is not allowed."});
    }
    append(op, static_cast<uint64_t>(operand), 0, span);
    const size_t pops = std::min(m_operandKinds.size(), size_t(isUnaryOperator(op) ? 1 : 2));
    m_operandKinds.resize(m_operandKinds.size() - pops);
    m_operandKinds.push_back(op);
}

void MathProgram::addMessage(const quor::String& text, const MathSpan& span)
{
    m_messages.push_back(Message{span.position, span.length, text});
}

const std::string& MathProgram::variableName(size_t n) const
{
    return n < m_variables.size() ? m_variables[n] : kNoVariableName;
}

int MathProgram::getArity(const MathInstruction& instruction)
{
    return MathOptimizer::arity(instruction);
}

void MathProgram::resolve(MathResolver& resolver)
{
    // Rewritten in place: instructions are written at `write`, which stays at or behind `read` except where a unit
    // conversion needs two instructions for one.
    size_t write = 0;
    auto emit = [&](const MathInstruction& instruction, size_t& read) {
        if (write > read) {
            // The unread rest moves up by one.
            m_instructions.insert(m_instructions.begin() + static_cast<std::ptrdiff_t>(write), instruction);
            ++read;
        } else {
            m_instructions[write] = instruction;
        }
        ++write;
    };
    // Static units by index into unitNames (-1 for none), one per operand on the evaluation stack.
    std::vector<std::string> unitNames;
    std::unordered_map<std::string, int32_t> unitIndexes;
    auto unitIndex = [&](const std::string& unit) -> int32_t {
        if (unit.empty())
            return -1;
        const auto [found, added] = unitIndexes.try_emplace(unit, static_cast<int32_t>(unitNames.size()));
        if (added)
            unitNames.push_back(unit);
        return found->second;
    };
    std::vector<int32_t> units;
    auto popUnits = [&units](size_t count) { units.resize(units.size() - std::min(units.size(), count)); };
    // Each name is asked for once: channels by name and layer, functions by name and argument count.
    struct ResolvedChannel {
        uint64_t handle;
        int32_t unit;
    };
    std::unordered_map<uint64_t, ResolvedChannel> channels;
    std::unordered_map<uint64_t, uint64_t> functions;
    size_t nextConstant = 0;

    for (size_t read = 0, original = 0; read < m_instructions.size(); ++read, ++original) {
        MathInstruction instruction = m_instructions[read];
        const MathOp op = mathOpFromCode(instruction.opcode);
        switch (op) {
        case MathOp::Channel: {
            const uint64_t key = (instruction.operand << 32) | (instruction.extra & 0xFFFFFFFFu);
            auto found = channels.find(key);
            if (found == channels.end()) {
                const std::string& name = m_channelNames.at(instruction.operand);
                const int32_t layer = static_cast<int32_t>(instruction.extra) - 1;
                uint64_t handle = 0;
                std::string unit;
                if (!resolver.resolveChannel(name, layer, handle, unit))
                    failResolve("Undefined channel: ", name, instruction);
                found = channels.emplace(key, ResolvedChannel{handle, unitIndex(unit)}).first;
            }
            instruction.opcode = code(MathOp::ChannelReference);
            instruction.operand = found->second.handle;
            units.push_back(found->second.unit);
            break;
        }
        case MathOp::Integer:
        case MathOp::UnsignedInteger:
        case MathOp::Real:
            if (nextConstant < m_namedConstants.size() && m_namedConstants[nextConstant].instruction == original) {
                const std::string& name = m_namedConstants[nextConstant++].name;
                MathOp kind = MathOp::Real;
                uint64_t bits = 0;
                if (!resolver.resolveConstant(name, kind, bits))
                    failResolve("Undefined constant: ", name, instruction);
                instruction.opcode = code(kind);
                instruction.operand = bits;
            }
            units.push_back(-1);
            break;
        case MathOp::Variable:
            units.push_back(-1);
            break;
        case MathOp::InputVariable:
            if (!resolver.resolveInput(static_cast<uint32_t>(instruction.operand))) {
                throw MathVMException(quor::String("Input variable ") +
                                          quor::String(std::to_string(instruction.operand + 1)) + " not handled.",
                                      instruction.position, instruction.length);
            }
            units.push_back(-1);
            break;
        case MathOp::Units: {
            const std::string& text = m_unitTexts.at(instruction.operand);
            if (!resolver.findUnit(text)) {
                // Left in place: the optimiser refuses unresolved units.
                if (!units.empty())
                    units.back() = -1;
                break;
            }
            if (units.empty() || units.back() < 0) {
                // A value without a unit is only tagged.
                if (!units.empty())
                    units.back() = unitIndex(text);
                continue;
            }
            double gain = 1.0;
            double offset = 0.0;
            resolver.unitConversion(unitNames[static_cast<size_t>(units.back())], text, gain, offset);
            units.back() = unitIndex(text);
            if (gain != 1.0) {
                emit(MathInstruction{instruction.position, instruction.length, code(MathOp::MultiplyImmediate),
                                     std::bit_cast<uint64_t>(gain), 0},
                     read);
            }
            if (offset != 0.0) {
                emit(MathInstruction{instruction.position, instruction.length, code(MathOp::AddImmediate),
                                     std::bit_cast<uint64_t>(offset), 0},
                     read);
            }
            continue;
        }
        case MathOp::FunctionCall: {
            const auto count = static_cast<int32_t>(instruction.extra);
            const uint64_t key = (instruction.operand << 32) | static_cast<uint32_t>(count);
            auto found = functions.find(key);
            if (found == functions.end()) {
                const std::string& name = m_functionNames.at(instruction.operand);
                const MathResolver::Function function = resolver.resolveFunction(name, count);
                if (!function.found) {
                    failResolve(function.nameKnown ? "Incorrect number of arguments for function: "
                                                   : "Undefined function: ",
                                name, instruction);
                }
                found = functions.emplace(key, function.handle).first;
            }
            instruction.operand = found->second;
            popUnits(static_cast<size_t>(std::max(count, 0)));
            units.push_back(-1);
            break;
        }
        case MathOp::Return:
            units.clear();
            break;
        default:
            popUnits(static_cast<size_t>(getArity(instruction)));
            units.push_back(-1);
            break;
        }
        emit(instruction, read);
    }
    m_instructions.resize(write);
    m_resolved = true;
}

void MathProgram::ensureReturn()
{
    if (m_instructions.empty() || m_instructions.back().opcode != code(MathOp::Return))
        append(MathOp::Return, 0, 0, MathSpan{});
}

void MathProgram::optimise(MathOptimizer::ConstantChannelQuery constantChannel)
{
    ensureReturn();
    MathOptimizer optimizer(std::move(constantChannel));
    optimizer.optimise(m_instructions);
}

void MathProgram::link(MathLinker& linker)
{
    ensureReturn();
    for (size_t i = 0; i < m_instructions.size(); ++i)
        linker.link(m_instructions[i], i);
}

} // namespace zel
