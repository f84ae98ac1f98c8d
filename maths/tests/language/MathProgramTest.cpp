#include <gtest/gtest.h>

#include <bit>
#include <map>
#include <string>
#include <vector>

#include "maths/MathConstant.h"
#include "maths/MathFunction.h"
#include "maths/MathInfo.h"
#include "maths/MathParse.h"
#include "maths/MathProgram.h"
#include "maths/MathProgramResolver.h"
#include "maths/MathVMException.h"
#include "units/units/BuiltInUnits.h"
#include "units/units/UnitsModel.h"

namespace zel {
namespace {

// Channels "Speed" (km/h), "Lat" (no unit) and "Const"; functions by name and argument count; units km/h, m/s, deg.
class TableResolver : public MathResolver {
public:
    bool resolveChannel(std::string_view name, int32_t layer, uint64_t& handle, std::string& unit) override
    {
        layers.push_back(layer);
        if (name == "Speed") {
            handle = 1;
            unit = "km/h";
            return true;
        }
        if (name == "Lat" || name == "Const") {
            handle = name == "Lat" ? 2 : 3;
            unit.clear();
            return true;
        }
        return false;
    }
    Function resolveFunction(std::string_view name, int32_t count) override
    {
        if (name == "sin")
            return count == 1 ? Function{100, true, true} : Function{0, false, true};
        if (name == "min")
            return count >= 2 ? Function{101, true, true} : Function{0, false, true};
        return {};
    }
    bool resolveConstant(std::string_view name, MathOp& kind, uint64_t& bits) override
    {
        if (name == "PI") {
            kind = MathOp::Real;
            bits = std::bit_cast<uint64_t>(3.25);
            return true;
        }
        if (name != "true")
            return false;
        kind = MathOp::Integer;
        bits = 1;
        return true;
    }
    bool findUnit(std::string_view unit) override { return unit == "km/h" || unit == "m/s" || unit == "deg"; }
    void unitConversion(std::string_view from, std::string_view to, double& gain, double& offset) override
    {
        if (from == "km/h" && to == "m/s")
            gain = 1 / 3.6;
        if (from == "deg" && to == "km/h")
            offset = 5; // only to see an offset instruction
        if (from == "km/h" && to == "deg") {
            gain = 2; // one bracket becoming two instructions
            offset = 3;
        }
    }

    std::vector<int32_t> layers;
};

MathProgram build(const std::string& script)
{
    MathProgram program;
    const MathParseResult result = parseMathsUtf8(script, program, nullptr, {});
    EXPECT_TRUE(result.ok) << script << ": " << result.message.utf8_str();
    return program;
}

std::string opcodes(const MathProgram& program)
{
    std::string text;
    for (const MathInstruction& instruction : program.instructions()) {
        if (!text.empty())
            text += ' ';
        text += std::to_string(instruction.opcode);
    }
    return text;
}

std::string resolveFailure(const std::string& script, int32_t* position = nullptr)
{
    MathProgram program = build(script);
    TableResolver resolver;
    try {
        program.resolve(resolver);
    } catch (const MathVMException& e) {
        if (position)
            *position = e.position();
        return std::string(e.message().utf8_str());
    }
    return "resolved";
}

TEST(MathProgram, BuildMessagesForAssignmentsToNonVariables)
{
    for (const char* script : {"'Speed' = 1", "1 = 2", "x + 1 = 2", "sin(1) += 2"}) {
        const MathProgram program = build(script);
        ASSERT_EQ(program.messages().size(), 1u) << script;
        EXPECT_EQ(program.messages()[0].text, "operator=: assignment to a non-variable is not allowed.") << script;
        EXPECT_EQ(program.messages()[0].position, 0) << script;
    }
    EXPECT_TRUE(build("x = 1; y = x = 2").messages().empty());
    const MathProgram program = build("x = 1; y = 2; x + y");
    EXPECT_EQ(program.variableCount(), 2u);
    EXPECT_EQ(program.variableName(1), "y");
    EXPECT_EQ(program.variableName(2), "");
}

TEST(MathProgram, LayerIsRecordedOnTheChannelPush)
{
    MathProgram program = build("layer(2, 'Speed') - 'Speed'");
    EXPECT_TRUE(program.usesLayers());
    EXPECT_EQ(opcodes(program), "28 28 7");
    EXPECT_EQ(program.instructions()[0].extra, 3u);
    EXPECT_EQ(program.instructions()[1].extra, 0u);
    TableResolver resolver;
    program.resolve(resolver);
    EXPECT_EQ(opcodes(program), "29 29 7");
    EXPECT_EQ(program.instructions()[0].extra, 3u);
    // The same name in another layer is another channel; a name read twice is asked for once.
    EXPECT_EQ(resolver.layers, (std::vector<int32_t>{2, -1}));
    program = build("'Speed' * 'Speed' + layer(0, 'Speed')");
    resolver.layers.clear();
    program.resolve(resolver);
    EXPECT_EQ(resolver.layers, (std::vector<int32_t>{-1, 0}));
    EXPECT_FALSE(build("'Speed'").usesLayers());

    program = build("layer(x, 'Speed')");
    ASSERT_EQ(program.messages().size(), 1u);
    EXPECT_EQ(program.messages()[0].text, "layer: expected a layer number and a quoted channel name");
}

TEST(MathProgram, ResolveFailuresCarryTheirTextAndPosition)
{
    const struct {
        const char* script;
        const char* message;
        int32_t position;
    } cases[] = {
        {"1 + 'Missing'", "Undefined channel: Missing", 4},
        {"2 * nosuch(1)", "Undefined function: nosuch", 4},
        {"sin(1, 2)", "Incorrect number of arguments for function: sin", 0},
        {"min(1)", "Incorrect number of arguments for function: min", 0},
        {"1 + Pi", "Undefined constant: Pi", 4},
        {"'Speed' + $3", "Input variable 3 not handled.", 10},
    };
    for (const auto& c : cases) {
        int32_t position = -5;
        EXPECT_EQ(resolveFailure(c.script, &position), c.message) << c.script;
        EXPECT_EQ(position, c.position) << c.script;
    }
    EXPECT_EQ(resolveFailure("min(1, 2, 3) + sin(true)"), "resolved");
}

TEST(MathProgram, UnitsConvertTagOrStayUnresolved)
{
    MathProgram program = build("'Speed'[m/s]");
    TableResolver resolver;
    program.resolve(resolver);
    ASSERT_EQ(opcodes(program), "29 34");
    EXPECT_DOUBLE_EQ(std::bit_cast<double>(program.instructions()[1].operand), 1 / 3.6);

    // A value without a unit is only tagged; the second bracket then converts from the tag.
    program = build("'Lat'[deg][km/h]");
    program.resolve(resolver);
    EXPECT_EQ(opcodes(program), "29 35");

    program = build("'Speed'[km/h]");
    program.resolve(resolver);
    EXPECT_EQ(opcodes(program), "29");

    // A conversion with gain and offset takes two instructions in place of one, before and after a tag.
    program = build("'Speed'[deg] * 'Lat'[deg][km/h] - 'Speed'[deg] + PI");
    program.resolve(resolver);
    EXPECT_EQ(opcodes(program), "29 34 35 29 35 8 29 34 35 7 27 6");
    EXPECT_EQ(std::bit_cast<double>(program.instructions()[1].operand), 2.0);
    EXPECT_EQ(std::bit_cast<double>(program.instructions()[2].operand), 3.0);
    EXPECT_EQ(std::bit_cast<double>(program.instructions()[10].operand), 3.25);

    program = build("'Speed'[furlong]");
    program.resolve(resolver);
    EXPECT_EQ(opcodes(program), "29 30");
    try {
        program.optimise();
        ADD_FAILURE() << "unresolved units were accepted";
    } catch (const MathVMException& e) {
        EXPECT_EQ(e.message(), "Unresolved Units.");
    }
}

TEST(MathProgram, OptimiseFoldsConstantsAndEndsWithReturn)
{
    MathProgram program = build("2 + 3 * 4");
    TableResolver resolver;
    program.resolve(resolver);
    program.optimise();
    ASSERT_EQ(opcodes(program), "27 53");
    EXPECT_EQ(std::bit_cast<double>(program.instructions()[0].operand), 14.0);

    program = build("'Speed' + true");
    program.resolve(resolver);
    EXPECT_EQ(opcodes(program), "29 25 6");
    program.optimise();
    EXPECT_EQ(opcodes(program), "29 35 53");
}

TEST(MathProgram, ArityOfInstructions)
{
    EXPECT_EQ(MathProgram::getArity({-1, 0, code(MathOp::Channel), 0, 0}), 0);
    EXPECT_EQ(MathProgram::getArity({-1, 0, code(MathOp::Negate), 0, 0}), 1);
    EXPECT_EQ(MathProgram::getArity({-1, 0, code(MathOp::ImmediateDivide), 0, 0}), 1);
    EXPECT_EQ(MathProgram::getArity({-1, 0, code(MathOp::LessEqual), 0, 0}), 2);
    EXPECT_EQ(MathProgram::getArity({-1, 0, code(MathOp::BitXorAssign), 0, 0}), 2);
    EXPECT_EQ(MathProgram::getArity({-1, 0, code(MathOp::FunctionCall), 0, 5}), 5);
    try {
        MathProgram::getArity({-1, 0, code(MathOp::Semicolon), 0, 0});
        ADD_FAILURE();
    } catch (const MathVMException& e) {
        EXPECT_EQ(e.message(), "MathProgram::getArity unhandled instruction type");
    }
}

TEST(MathProgram, ResetDropsTheBuild)
{
    MathProgram program = build("layer(1, 'a') = 1");
    quor::RCPtr<MathInfo> info(new MathInfo);
    program.setMathInfo(info);
    program.reset();
    EXPECT_EQ(program.mathInfo().get(), info.get());
    EXPECT_TRUE(program.instructions().empty());
    EXPECT_TRUE(program.messages().empty());
    EXPECT_FALSE(program.usesLayers());
    EXPECT_TRUE(program.channelNames().empty());
}

// Channels from a fixed list; everything else from the compile information.
class InfoChannelResolver : public MathInfoResolver {
public:
    using MathInfoResolver::MathInfoResolver;
    bool resolveChannel(std::string_view name, int32_t, uint64_t& handle, std::string& unit) override
    {
        handle = 7;
        unit = name == "Speed" ? "km/h" : "";
        return name == "Speed" || name == "Lat";
    }
};

TEST(MathProgram, ResolvesAgainstCompileInformation)
{
    quor::RCPtr<MathInfo> info(new MathInfo);
    appendBuiltinConstants(info->constants);
    info->units = std::make_shared<quor::units::UnitsModel>(quor::units::builtInUnits());
    InfoChannelResolver resolver(info);

    MathProgram program = build("'Speed'[m/s] + min(1, 2, 3) + sqrt(true)");
    program.resolve(resolver);
    EXPECT_EQ(opcodes(program), "29 34 25 25 25 33 6 25 33 6");
    EXPECT_NEAR(std::bit_cast<double>(program.instructions()[1].operand), 1 / 3.6, 1e-12);
    const auto* min = reinterpret_cast<const MathFunction*>(program.instructions()[5].operand);
    ASSERT_NE(min, nullptr);
    EXPECT_EQ(min->name, "min");

    const struct {
        const char* script;
        const char* message;
    } failures[] = {
        {"sqrt(1, 2)", "Incorrect number of arguments for function: sqrt"},
        {"nosuch(1)", "Undefined function: nosuch"},
        {"pi", "Undefined constant: pi"},
        {"'Nope'", "Undefined channel: Nope"},
    };
    for (const auto& f : failures) {
        MathProgram failing = build(f.script);
        try {
            failing.resolve(resolver);
            ADD_FAILURE() << f.script;
        } catch (const MathVMException& e) {
            EXPECT_EQ(std::string(e.message().utf8_str()), f.message);
        }
    }
    // A unit the model does not know stays for the optimiser to refuse.
    program = build("'Lat'[nounit]");
    program.resolve(resolver);
    EXPECT_EQ(opcodes(program), "29 30");
}

} // namespace
} // namespace zel
