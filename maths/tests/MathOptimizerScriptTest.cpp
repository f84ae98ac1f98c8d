#include "maths/MathOptimizer.h"

#include "maths/MathConstant.h"
#include "maths/MathParse.h"
#include "maths/MathProgram.h"
#include "maths/MathVMException.h"

#include <gtest/gtest.h>

#include <string>

namespace zel {
namespace {

// The built-in constants, as a compile information would give them.
bool scriptConstant(std::string_view name, MathOp& kind, uint64_t& bits)
{
    const MathConstant* constant = findConstant(quor::String::fromMultiByte(65001, name.data(), name.size()));
    if (!constant)
        return false;
    kind = static_cast<MathOp>(constant->kind);
    bits = constant->bits();
    return true;
}

// The optimised program of a script as words ("r14 Return"), or the failure's text.
std::string scriptOptimised(const std::string& script)
{
    MathProgram program;
    const MathParseResult parsed = parseMaths(quor::String::fromMultiByte(65001, script.c_str()), program, nullptr,
                                              MathConstantLookup(&scriptConstant));
    if (!parsed.ok)
        return "parse: " + parsed.message.ToStdString();
    try {
        program.optimise();
    } catch (const MathVMException& e) {
        return "error: " + e.message().ToStdString();
    }
    std::string text;
    for (const MathInstruction& instruction : program.instructions()) {
        if (!text.empty())
            text += ' ';
        const auto op = static_cast<MathOp>(instruction.opcode);
        char buffer[64];
        switch (op) {
        case MathOp::Real:
        case MathOp::MultiplyImmediate:
        case MathOp::AddImmediate:
        case MathOp::ImmediateSubtract:
        case MathOp::ImmediateDivide:
            std::snprintf(buffer, sizeof buffer, "%g", kernel::realFromBits(instruction.operand));
            text += std::string(op == MathOp::Real ? "r" : kindName(op)) + buffer;
            break;
        case MathOp::Integer:
            text += "i" + std::to_string(static_cast<int64_t>(instruction.operand));
            break;
        case MathOp::UnsignedInteger:
            text += "u" + std::to_string(instruction.operand);
            break;
        case MathOp::Channel:
            text += "ch";
            break;
        case MathOp::FunctionCall:
            text += "call" + std::to_string(instruction.extra);
            break;
        default:
            text += kindName(op);
        }
    }
    return text;
}

TEST(MathOptimizer, FoldsScripts)
{
    struct Case {
        const char* script;
        std::string expected;
    };
    const Case cases[] = {
        {"2 + 3 * 4", "r14 Return"},
        {"'x' / 0", "ch *imminf Return"},
        {"'x' / -0.0", "ch *imm-inf Return"},
        {"1 && 0.0", "i0 Return"},
        {"0.5 || 0", "i1 Return"},
        {"'x' * 2", "ch *imm2 Return"},
        {"'x' / 4", "ch *imm0.25 Return"},
        {"'x' - 3", "ch +imm-3 Return"},
        {"2 - 'x'", "ch imm-2 Return"},
        {"8 / 'x'", "ch imm/8 Return"},
        {"'x' % 3", "ch i3 % Return"},
        {"'x' << 2", "ch i2 << Return"},
        {"'x' == 1", "ch i1 == Return"},
        {"sqrt('x') * 2", "ch call1 *imm2 Return"},
        {"2 * min('x', 'y', 3)", "ch ch i3 call3 *imm2 Return"},
        {"-2 ** 2", "r4 Return"},
        {"2 ** 3 ** 2", "r64 Return"},
        {"PI * 2", "r6.28319 Return"},
        {"true + 1", "r2 Return"},
        {"7 % 2 + 0x10", "r17 Return"},
        {"~0u", "u18446744073709551615 Return"},
        {"!(3 > 2)", "i0 Return"},
        {"-9223372036854775808 % -1", "i0 Return"},
        {"'x' + -40.0", "ch +imm-40 Return"},
        {"(1 + 2) * 'x' + 3 * 4", "ch *imm3 +imm12 Return"},
        {"'x'[km/h]", "error: Unresolved Units."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scriptOptimised(c.script), c.expected) << c.script;
}

} // namespace
} // namespace zel
