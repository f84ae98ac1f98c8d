#include "maths/OrvexMath.h"

#include "maths/MathKernels.h"
#include "maths/MathParse.h"
#include "maths/MathVMException.h"
#include "maths/OrvexMathAst.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace zel {
namespace {

using RtNode = OrvexMath::AstNode;

const std::vector<quor::String> kRtNames{quor::String("a"), quor::String("b"), quor::String("c")};

// The shape of a tree: operators and calls with their children, leaves as the writer writes them.
std::string rtShape(const RtNode& node, const std::vector<quor::String>& names)
{
    if (node.children.empty() && node.kind != code(MathOp::FunctionCall)) {
        quor::String leaf;
        OrvexMath::writeMathsNode(node, 0, leaf, &names);
        return leaf.ToStdString(wxConvUTF8);
    }
    std::string text =
        node.kind == code(MathOp::FunctionCall) ? node.name.ToStdString() : kindName(static_cast<MathOp>(node.kind));
    text += "(";
    for (size_t i = 0; i < node.children.size(); ++i)
        text += (i ? "," : "") + rtShape(*node.children[i], names);
    return text + ")";
}

// Builds a tree in postfix order, the way the token reader does.
struct RtTree {
    OrvexMath::AstStack stack;
    RtTree& ch(uint64_t ordinal)
    {
        stack.pushLeaf(RtNode(code(MathOp::InputVariable), ordinal));
        return *this;
    }
    RtTree& num(double value)
    {
        stack.pushLeaf(RtNode(code(MathOp::Real), kernel::bitsFromReal(value)));
        return *this;
    }
    RtTree& op(MathOp kind, int32_t count = 2)
    {
        stack.reduce(RtNode(code(kind)), count);
        return *this;
    }
    RtTree& call(const char* name, int32_t count)
    {
        stack.reduce(RtNode(code(MathOp::FunctionCall), 0, quor::String(name)), count);
        return *this;
    }
};

TEST(OrvexMath, WrittenTreesReadBackAsTheSameTree)
{
    using Build = std::function<void(RtTree&)>;
    const Build trees[] = {
        [](RtTree& t) { t.ch(0).ch(1).op(MathOp::Add).ch(2).op(MathOp::Subtract); },
        [](RtTree& t) { t.ch(0).ch(1).ch(2).op(MathOp::Subtract).op(MathOp::Subtract); },
        [](RtTree& t) { t.ch(0).ch(1).op(MathOp::Multiply).ch(2).op(MathOp::Divide); },
        [](RtTree& t) { t.ch(0).ch(1).ch(2).op(MathOp::Multiply).op(MathOp::Divide); },
        [](RtTree& t) { t.ch(0).ch(1).op(MathOp::Add).ch(2).op(MathOp::Multiply); },
        [](RtTree& t) { t.ch(0).ch(1).ch(2).op(MathOp::Multiply).op(MathOp::Add); },
        [](RtTree& t) { t.ch(0).ch(1).ch(2).op(MathOp::Add).op(MathOp::Subtract); },
        [](RtTree& t) { t.ch(0).ch(1).op(MathOp::Power).ch(2).op(MathOp::Power); },
        [](RtTree& t) { t.ch(0).ch(1).ch(2).op(MathOp::Power).op(MathOp::Power); },
        [](RtTree& t) { t.ch(0).ch(1).op(MathOp::Multiply).ch(2).op(MathOp::Power); },
        [](RtTree& t) { t.ch(0).ch(1).ch(2).op(MathOp::Power).op(MathOp::Multiply); },
        [](RtTree& t) { t.ch(0).ch(1).op(MathOp::Power).ch(2).op(MathOp::Divide); },
        [](RtTree& t) { t.ch(0).ch(1).op(MathOp::Add).num(2).op(MathOp::Power); },
        [](RtTree& t) { t.ch(0).op(MathOp::Negate, 1).num(2).op(MathOp::Power); },
        [](RtTree& t) { t.ch(0).num(2).op(MathOp::Power).op(MathOp::Negate, 1); },
        [](RtTree& t) { t.ch(0).ch(1).op(MathOp::Negate, 1).op(MathOp::Power); },
        [](RtTree& t) { t.ch(0).ch(1).op(MathOp::Add).op(MathOp::Negate, 1).ch(2).op(MathOp::Multiply); },
        [](RtTree& t) { t.ch(0).ch(1).op(MathOp::Negate, 1).op(MathOp::Subtract); },
        [](RtTree& t) { t.ch(0).ch(1).op(MathOp::Add).call("sin", 1).num(2.5).op(MathOp::Multiply); },
        [](RtTree& t) { t.ch(0).ch(1).ch(2).op(MathOp::Multiply).num(3).call("min", 3); },
        [](RtTree& t) { t.ch(0).ch(1).call("pow", 2).ch(2).call("sqrt", 1).op(MathOp::Divide); },
        [](RtTree& t) { t.ch(0).ch(5).op(MathOp::Add); },
        [](RtTree& t) {
            t.ch(0).ch(1).op(MathOp::Add).ch(2).num(2).op(MathOp::Subtract).op(MathOp::Multiply);
            t.ch(0).num(2).op(MathOp::Power).num(1e-7).op(MathOp::Add).op(MathOp::Divide);
        },
    };
    for (const Build& build : trees) {
        RtTree tree;
        build(tree);
        ASSERT_EQ(tree.stack.roots().size(), 1u);
        const RtNode& original = *tree.stack.latest();
        quor::String text;
        OrvexMath::writeMathsNode(original, 0, text, &kRtNames);
        const std::string shape = rtShape(original, kRtNames);

        OrvexMath::AstBuilder builder;
        const MathParseResult parsed = parseMaths(text, builder, nullptr, MathConstantLookup());
        ASSERT_TRUE(parsed.ok) << text.ToStdString() << ": " << parsed.message.ToStdString();
        const RtNode* read = builder.finish();
        ASSERT_TRUE(read) << text.ToStdString();
        EXPECT_EQ(rtShape(*read, builder.channelNames()), shape) << text.ToStdString();
        quor::String again;
        OrvexMath::writeMathsNode(*read, 0, again, &builder.channelNames());
        EXPECT_EQ(again, text);
    }
}

TEST(OrvexMath, AstBuilderSurvivesLongAndMalformedScripts)
{
    // More nodes than the list holds: the parse fails with the builder's text instead of growing without bound.
    std::string longScript = "'a'";
    for (int i = 0; i < 40000; ++i)
        longScript += " + 'a'";
    OrvexMath::AstBuilder builder;
    MathParseResult parsed = parseMaths(quor::String(longScript), builder, nullptr, MathConstantLookup());
    EXPECT_FALSE(parsed.ok);
    EXPECT_EQ(parsed.message, quor::String("list too long"));

    // Whatever the parser makes of broken scripts, finishing and writing the tree either works or raises a maths
    // exception.
    const char* const scripts[] = {
        "",       ";",       "'a' 'b'",   "min(",         "(((", "'a' +",          "-",       "a = ",
        "x[km/h", "f(1,,2)", "1 ? 2 : 3", "layer(1, 'a'", "$0",  "'a'; 'b'; sin(", "))) + 2", "!~-'a'"};
    for (const char* script : scripts) {
        parsed = parseMaths(quor::String(script), builder, nullptr, MathConstantLookup());
        try {
            if (const RtNode* root = builder.finish()) {
                quor::String text;
                OrvexMath::writeMathsNode(*root, 0, text, &builder.channelNames());
            }
        } catch (const MathVMException&) {
        }
    }
}

} // namespace
} // namespace zel
