#include "maths/MathOptimizer.h"

#include "maths/MathVMException.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace zel {
namespace {

using Program = std::vector<MathInstruction>;

MathInstruction optInstr(MathOp op, uint64_t operand = 0, uint64_t extra = 0)
{
    MathInstruction instruction;
    instruction.opcode = code(op);
    instruction.operand = operand;
    instruction.extra = extra;
    return instruction;
}
MathInstruction optReal(double value)
{
    return optInstr(MathOp::Real, kernel::bitsFromReal(value));
}
MathInstruction optInt(int64_t value)
{
    return optInstr(MathOp::Integer, static_cast<uint64_t>(value));
}
MathInstruction optUint(uint64_t value)
{
    return optInstr(MathOp::UnsignedInteger, value);
}
// A value unknown at compile time: a variable push with its number.
MathInstruction optVar(uint64_t number = 0)
{
    return optInstr(MathOp::Variable, number);
}
MathInstruction optCall(uint64_t arguments)
{
    return optInstr(MathOp::FunctionCall, 0x1234, arguments);
}

// A readable form of a program: one word per instruction, immediates and reals with their value.
std::string optText(const Program& program)
{
    std::string text;
    for (const MathInstruction& instruction : program) {
        if (!text.empty())
            text += ' ';
        const auto op = static_cast<MathOp>(instruction.opcode);
        switch (op) {
        case MathOp::Real:
        case MathOp::MultiplyImmediate:
        case MathOp::AddImmediate:
        case MathOp::ImmediateSubtract:
        case MathOp::ImmediateDivide: {
            char buffer[64];
            std::snprintf(buffer, sizeof buffer, "%g", kernel::realFromBits(instruction.operand));
            text += std::string(op == MathOp::Real ? "r" : kindName(op)) + buffer;
            break;
        }
        case MathOp::Integer:
            text += "i" + std::to_string(static_cast<int64_t>(instruction.operand));
            break;
        case MathOp::UnsignedInteger:
            text += "u" + std::to_string(instruction.operand);
            break;
        case MathOp::Variable:
            text += "v" + std::to_string(instruction.operand);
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

std::string optimised(Program program)
{
    MathOptimizer optimizer;
    optimizer.optimise(program);
    return optText(program);
}

std::string optFailure(Program program, MathOptimizer::ConstantChannelQuery query = {})
{
    try {
        MathOptimizer optimizer(std::move(query));
        optimizer.optimise(program);
    } catch (const MathVMException& e) {
        return e.message().ToStdString();
    }
    return "no failure";
}

TEST(MathOptimizer, FoldsAndRewritesBinaryInstructions)
{
    struct Case {
        const char* what;
        Program program;
        std::string expected;
    };
    const Case cases[] = {
        {"x * 2", {optVar(), optInt(2), optInstr(MathOp::Multiply)}, "v0 *imm2"},
        {"x / 4", {optVar(), optInt(4), optInstr(MathOp::Divide)}, "v0 *imm0.25"},
        {"x - 3", {optVar(), optInt(3), optInstr(MathOp::Subtract)}, "v0 +imm-3"},
        {"x + 0.5", {optVar(), optReal(0.5), optInstr(MathOp::Add)}, "v0 +imm0.5"},
        {"2 - x", {optInt(2), optVar(), optInstr(MathOp::Subtract)}, "v0 imm-2"},
        {"8 / x", {optInt(8), optVar(), optInstr(MathOp::Divide)}, "v0 imm/8"},
        {"3 * x", {optInt(3), optVar(), optInstr(MathOp::Multiply)}, "v0 *imm3"},
        {"3 + x", {optInt(3), optVar(), optInstr(MathOp::Add)}, "v0 +imm3"},
        {"2 + 3 * 4", {optInt(2), optInt(3), optInt(4), optInstr(MathOp::Multiply), optInstr(MathOp::Add)}, "r14"},
        {"x / 0", {optVar(), optInt(0), optInstr(MathOp::Divide)}, "v0 *imminf"},
        {"x / -0.0", {optVar(), optReal(-0.0), optInstr(MathOp::Divide)}, "v0 *imm-inf"},
        {"x % 3", {optVar(), optInt(3), optInstr(MathOp::Remainder)}, "v0 i3 %"},
        {"x << 2", {optVar(), optInt(2), optInstr(MathOp::ShiftLeft)}, "v0 i2 <<"},
        {"x == 1", {optVar(), optInt(1), optInstr(MathOp::Equal)}, "v0 i1 =="},
        {"1 && 0.0", {optInt(1), optReal(0.0), optInstr(MathOp::LogicalAnd)}, "i0"},
        {"0.5 || 0", {optReal(0.5), optInt(0), optInstr(MathOp::LogicalOr)}, "i1"},
        {"NaN && 1 is true", {optReal(std::nan("")), optInt(1), optInstr(MathOp::LogicalAnd)}, "i1"},
        {"7 % 0", {optInt(7), optInt(0), optInstr(MathOp::Remainder)}, "i-9223372036854775808"},
        {"7 / 2 in doubles", {optInt(7), optInt(2), optInstr(MathOp::Divide)}, "r3.5"},
        {"-1 < 1u exactly", {optInt(-1), optUint(1), optInstr(MathOp::Less)}, "i1"},
        {"f(x) * 2", {optVar(), optCall(1), optInt(2), optInstr(MathOp::Multiply)}, "v0 call1 *imm2"},
        {"2 * f(x, y)", {optInt(2), optVar(0), optVar(1), optCall(2), optInstr(MathOp::Multiply)}, "v0 v1 call2 *imm2"},
        {"2 * (x + 1): the subtree is stepped over",
         {optInt(2), optVar(), optInt(1), optInstr(MathOp::Add), optInstr(MathOp::Multiply)},
         "v0 +imm1 *imm2"},
        {"10 - (x - y)",
         {optInt(10), optVar(0), optVar(1), optInstr(MathOp::Subtract), optInstr(MathOp::Subtract)},
         "v0 v1 - imm-10"},
        {"(x + 1) * (2 * 3)",
         {optVar(), optInt(1), optInstr(MathOp::Add), optInt(2), optInt(3), optInstr(MathOp::Multiply),
          optInstr(MathOp::Multiply)},
         "v0 +imm1 *imm6"},
        {"x = 2 keeps the assignment", {optVar(), optInt(2), optInstr(MathOp::Assign)}, "v0 i2 ="},
        {"x += 2 keeps the assignment", {optVar(), optInt(2), optInstr(MathOp::AddAssign)}, "v0 i2 +="},
        {"-(3) folds", {optInt(3), optInstr(MathOp::Negate)}, "i-3"},
        {"-x stays", {optVar(), optInstr(MathOp::Negate)}, "v0 -"},
        {"!0.5 folds to 0", {optReal(0.5), optInstr(MathOp::Not)}, "i0"},
        {"~0 folds", {optInt(0), optInstr(MathOp::BitNot)}, "i-1"},
        {"-x * 2", {optVar(), optInstr(MathOp::Negate), optInt(2), optInstr(MathOp::Multiply)}, "v0 - *imm2"},
        {"(x * 2) * 3 does not fold the immediate",
         {optVar(), optInt(2), optInstr(MathOp::Multiply), optInt(3), optInstr(MathOp::Multiply)},
         "v0 *imm2 *imm3"},
        {"return ends the walk; later instructions stay",
         {optInt(1), optInt(2), optInstr(MathOp::Add), optInstr(MathOp::Return), optInt(3), optInt(4),
          optInstr(MathOp::Add)},
         "r3 Return i3 i4 +"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(optimised(c.program), c.expected) << c.what;
}

TEST(MathOptimizer, KnownValueStackFollowsTheProgram)
{
    MathOptimizer optimizer;
    Program program{optVar(), optInt(3), optInstr(MathOp::Remainder), optInt(5), optInt(6), optInstr(MathOp::Add)};
    optimizer.optimise(program);
    ASSERT_EQ(optimizer.stack().size(), 2u);
    EXPECT_EQ(optimizer.stack()[0].kind, 0); // x % 3: unknown
    EXPECT_EQ(optimizer.stack()[1].kind, code(MathOp::Real));
    EXPECT_EQ(kernel::realFromBits(optimizer.stack()[1].value), 11.0);
}

TEST(MathOptimizer, ConstantChannelsFoldLikeLiterals)
{
    int asked = 0;
    auto query = [&asked](uint64_t channel, double& value) {
        ++asked;
        if (channel != 7)
            return false;
        value = 2.5;
        return true;
    };
    MathOptimizer optimizer(query);
    Program program{optInstr(MathOp::ChannelReference, 7), optInt(2), optInstr(MathOp::Multiply),
                    optInstr(MathOp::ChannelReference, 8), optInstr(MathOp::Add)};
    optimizer.optimise(program);
    ASSERT_EQ(program.size(), 2u);
    EXPECT_EQ(program[0].opcode, code(MathOp::ChannelReference));
    EXPECT_EQ(program[0].operand, 8u);
    EXPECT_EQ(program[1].opcode, code(MathOp::AddImmediate));
    EXPECT_EQ(kernel::realFromBits(program[1].operand), 5.0);
    EXPECT_EQ(asked, 2);
}

TEST(MathOptimizer, FoldedPushesKeepTheExtraWordAndTheConstructsSpan)
{
    Program program{optInstr(MathOp::Integer, 4, 99), optInt(1), optInstr(MathOp::Add)};
    program[0].position = 0;
    program[0].length = 1;
    program[2].position = 0;
    program[2].length = 5;
    MathOptimizer optimizer;
    optimizer.optimise(program);
    ASSERT_EQ(program.size(), 1u);
    EXPECT_EQ(program[0].extra, 99u);
    EXPECT_EQ(program[0].position, 0);
    EXPECT_EQ(program[0].length, 5);
}

TEST(MathOptimizer, ReportsWhatItCannotOptimise)
{
    EXPECT_EQ(optFailure({optVar(), optInstr(MathOp::Units)}), "Unresolved Units.");
    EXPECT_EQ(optFailure({optInstr(MathOp::Error)}), "Unhandled Instruction.");
    EXPECT_EQ(optFailure({optInstr(MathOp::Statements)}), "Unhandled Instruction.");
    EXPECT_EQ(optFailure({optInstr(MathOp::Layer)}), "Unhandled Instruction.");
    // Malformed programs fail instead of reading outside the stack.
    EXPECT_EQ(optFailure({optInt(1), optInstr(MathOp::Add)}), "Optimizer internal error");
    EXPECT_EQ(optFailure({optInstr(MathOp::Negate)}), "Optimizer internal error");
    EXPECT_EQ(optFailure({optVar(), optCall(3)}), "Optimizer internal error");
    EXPECT_EQ(optFailure({optCall(uint64_t(-1))}), "Optimizer internal error");
    EXPECT_EQ(optFailure({optInstr(MathOp::MultiplyImmediate)}), "Optimizer internal error");
}

TEST(MathOptimizer, CollapseChecksItsInstructions)
{
    auto collapseFailure = [](Program program, int count) {
        MathOptimizer optimizer;
        MathInstruction* begin = program.data();
        optimizer.optimise(begin, program.size() - 1); // the last instruction is left for the collapse
        MathInstruction* current = begin + program.size() - 1;
        MathInstruction* end = begin + program.size();
        try {
            optimizer.collapse(current, end, count);
        } catch (const MathVMException& e) {
            return e.message().ToStdString();
        }
        return std::string("no failure");
    };
    EXPECT_EQ(collapseFailure({optInt(5), optVar(), optInstr(MathOp::Negate)}, 1),
              "Optimizer: unexpected fold of non-const result.");
    EXPECT_EQ(collapseFailure({optVar(), optInt(5), optInstr(MathOp::Add)}, 2),
              "Optimizer: unexpected fold of non-const expression.");
    EXPECT_EQ(collapseFailure({optInt(5), optInstr(MathOp::Negate)}, 2),
              "Optimizer: unexpected fold of non-const expression.");
}

TEST(MathOptimizer, ValueAsRealConvertsNumbersOnly)
{
    MathOptimizer::Entry entry{code(MathOp::UnsignedInteger), uint64_t(1) << 63, 0};
    EXPECT_EQ(MathOptimizer::valueAsReal(entry), 9223372036854775808.0);
    EXPECT_EQ(entry.kind, code(MathOp::Real));
    MathOptimizer::Entry unknown;
    EXPECT_THROW(MathOptimizer::valueAsReal(unknown), MathVMException);
}

TEST(MathOptimizer, DeepSubtreesAreSteppedOverWithoutRecursion)
{
    // 2 * (x + x + ... + x) with 200,000 terms: step 3 walks back over the whole right operand.
    Program program{optInt(2), optVar()};
    const int terms = 200000;
    for (int i = 1; i < terms; ++i) {
        program.push_back(optVar());
        program.push_back(optInstr(MathOp::Add));
    }
    program.push_back(optInstr(MathOp::Multiply));
    MathOptimizer optimizer;
    optimizer.optimise(program);
    ASSERT_EQ(program.size(), size_t(2 * terms));
    EXPECT_EQ(program.front().opcode, code(MathOp::Variable));
    EXPECT_EQ(program.back().opcode, code(MathOp::MultiplyImmediate));
}

TEST(MathOptimizer, ArityOfInstructions)
{
    EXPECT_EQ(MathOptimizer::arity(optReal(1)), 0);
    EXPECT_EQ(MathOptimizer::arity(optInstr(MathOp::InputVariable)), 0);
    EXPECT_EQ(MathOptimizer::arity(optInstr(MathOp::BitNot)), 1);
    EXPECT_EQ(MathOptimizer::arity(optInstr(MathOp::ImmediateDivide)), 1);
    EXPECT_EQ(MathOptimizer::arity(optInstr(MathOp::LessEqual)), 2);
    EXPECT_EQ(MathOptimizer::arity(optInstr(MathOp::BitXorAssign)), 2);
    EXPECT_EQ(MathOptimizer::arity(optCall(5)), 5);
    EXPECT_THROW(MathOptimizer::arity(optInstr(MathOp::Return)), MathVMException);
}

} // namespace
} // namespace zel
