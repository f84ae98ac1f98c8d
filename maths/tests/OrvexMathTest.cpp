#include "maths/OrvexMath.h"

#include "maths/IMathProgramBuilder.h"
#include "maths/MathKernels.h"
#include "maths/MathVMException.h"
#include "maths/OrvexMathAst.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace zel {
namespace {

using Token = OrvexMath::Token;
using Tokens = std::vector<Token>;
using Node = OrvexMath::AstNode;

Token tok(int32_t kind)
{
    return Token{kind, 0};
}
Token tokNumber(double value)
{
    return Token{OrvexMath::kTokenNumber, kernel::bitsFromReal(value)};
}
Token tokChannel(int32_t ordinal)
{
    return Token{-ordinal, 0};
}

const std::vector<quor::String> kOrvexNames{quor::String("a"), quor::String("b"), quor::String("c")};

// The script text of the tokens, or "error: <message>".
std::string tokenText(const Tokens& tokens, const std::vector<quor::String>& names = kOrvexNames)
{
    try {
        const OrvexMath::Conversion result = OrvexMath::convert(tokens, names);
        if (!result.ok)
            return "error: " + result.message.ToStdString();
        return result.text.ToStdString(wxConvUTF8);
    } catch (const MathVMException& e) {
        return "error: " + e.message().ToStdString();
    }
}

// A tree in prefix notation, for checking the shape the token parser built.
std::string treeText(const Node* node)
{
    if (!node)
        return "null";
    std::string text =
        node->kind == code(MathOp::FunctionCall) ? node->name.ToStdString() : kindName(static_cast<MathOp>(node->kind));
    if (node->kind == code(MathOp::Real))
        text = std::to_string(kernel::realFromBits(node->value)).substr(0, 3);
    if (node->kind == code(MathOp::InputVariable))
        text = "$" + std::to_string(node->value);
    if (node->children.empty())
        return text;
    text += "(";
    for (size_t i = 0; i < node->children.size(); ++i)
        text += (i ? "," : "") + treeText(node->children[i]);
    return text + ")";
}

std::string parsedTree(const Tokens& tokens)
{
    OrvexMath::AstStack stack;
    try {
        if (!OrvexMath::parseTokenMaths(tokens, stack))
            return "false";
    } catch (const MathVMException& e) {
        return "error: " + e.message().ToStdString();
    }
    return treeText(stack.latest());
}

TEST(OrvexMath, OperandCountsAndPrecedenceClasses)
{
    struct Row {
        int32_t first, last, operands, precedence; // precedence -1: raises
    };
    const Row rows[] = {
        {0, 0, -1, 0},   {1, 2, -1, -1},  {3, 5, 1, 2},    {6, 7, 2, 4},    {8, 9, 2, 3},
        {10, 11, 2, 5},  {12, 13, 2, 3},  {14, 14, 2, 8},  {15, 15, 2, 10}, {16, 16, 2, 9},
        {17, 17, 2, 11}, {18, 18, 2, 12}, {19, 20, 2, 7},  {21, 24, 2, 6},  {25, 29, 0, 0},
        {30, 30, 1, 1},  {31, 32, 0, 0},  {33, 33, -1, 1}, {34, 34, 1, 3},  {35, 36, 1, 4},
        {37, 37, 1, 3},  {38, 48, 2, 14}, {49, 51, 1, 1},  {52, 52, 0, 1},  {53, 200, -1, -1},
    };
    for (const Row& row : rows) {
        for (int32_t c = row.first; c <= row.last; ++c) {
            EXPECT_EQ(OrvexMath::operandCount(c), row.operands) << "code " << c;
            if (row.precedence < 0) {
                try {
                    OrvexMath::GetPrecedenceOf(c);
                    ADD_FAILURE() << "code " << c << " has a class";
                } catch (const MathVMException& e) {
                    EXPECT_EQ(e.message(), quor::String("GetPrecedenceOf: operator not handled")) << "code " << c;
                }
            } else {
                EXPECT_EQ(OrvexMath::GetPrecedenceOf(c), row.precedence) << "code " << c;
            }
        }
    }
    EXPECT_EQ(OrvexMath::operandCount(-1), -1);
    EXPECT_THROW(OrvexMath::GetPrecedenceOf(-1), MathVMException);
}

TEST(OrvexMath, FunctionNameTable)
{
    EXPECT_EQ(OrvexMath::functionNames().size(), 20u);
    EXPECT_EQ(OrvexMath::findFunctionKind("sqrt"), 21);
    EXPECT_EQ(OrvexMath::findFunctionKind("PI"), 17);
    EXPECT_FALSE(OrvexMath::findFunctionKind("pi"));
    EXPECT_FALSE(OrvexMath::findFunctionKind("if"));
    EXPECT_STREQ(OrvexMath::functionName(43), "filter_avg");
    EXPECT_STREQ(OrvexMath::functionName(17), "PI");
    EXPECT_EQ(OrvexMath::functionName(24), nullptr);
}

TEST(OrvexMath, TokenFormReadsAndWritesScripts)
{
    using K = OrvexMath::TokenKind;
    struct Case {
        const char* what;
        Tokens tokens;
        std::string tree; // prefix form of the tree, "false" or "error: ..."
        std::string text; // the script the conversion writes
    };
    const Case cases[] = {
        {"empty", {}, "false", ""},
        {"leading filler", {tok(K::kTokenFiller), tokChannel(0)}, "false", ""},
        {"fillers after consumed tokens",
         {tokChannel(0), tok(K::kTokenFiller), tok(K::kTokenPlus), tok(K::kTokenFiller), tokChannel(1)},
         "+($0,$1)",
         "'a' + 'b'"},
        {"one level, left to right",
         {tokChannel(0), tok(K::kTokenPlus), tokChannel(1), tok(K::kTokenTimes), tokChannel(2)},
         "*(+($0,$1),$2)",
         "('a' + 'b') * 'c'"},
        {"sin without brackets", {tok(19), tokNumber(0.5)}, "sin(0.5)", "sin(0.5)"},
        {"pow call",
         {tok(K::kTokenPow), tok(K::kTokenOpen), tokChannel(0), tok(K::kTokenComma), tokChannel(1),
          tok(K::kTokenClose)},
         "pow($0,$1)",
         "pow('a', 'b')"},
        {"pow with one argument",
         {tok(K::kTokenPow), tok(K::kTokenOpen), tokChannel(0), tok(K::kTokenClose)},
         "error: Syntax Error: pow function: Expected at least 2 arguments",
         "error: Syntax Error: pow function: Expected at least 2 arguments"},
        {"pow between terms", {tokChannel(0), tok(K::kTokenPow), tokNumber(2)}, "**($0,2.0)", "'a' ** (2)"},
        {"min with one argument",
         {tok(K::kTokenMin), tok(K::kTokenOpen), tokChannel(0), tok(K::kTokenClose)},
         "error: Syntax Error: min function: Expected at least 2 arguments",
         "error: Syntax Error: min function: Expected at least 2 arguments"},
        {"min without arguments",
         {tok(K::kTokenMin), tok(K::kTokenOpen), tok(K::kTokenClose)},
         "error: Syntax Error: min function: Expected at least 2 arguments",
         "error: Syntax Error: min function: Expected at least 2 arguments"},
        {"max of three",
         {tok(K::kTokenMax), tok(K::kTokenOpen), tokChannel(0), tok(K::kTokenComma), tokChannel(1), tok(K::kTokenComma),
          tokNumber(3), tok(K::kTokenClose)},
         "max($0,$1,3.0)",
         "max('a', 'b', 3)"},
        {"derivative: constant, then a channel without a comma",
         {tok(K::kTokenDerivative), tokNumber(0.5), tokChannel(0)},
         "derivative(0.5,$0)",
         "derivative('a', 0.5)"},
        {"derivative of a channel", {tok(K::kTokenDerivative), tokChannel(0)}, "derivative($0)", "derivative('a')"},
        {"derivative of a constant alone",
         {tok(K::kTokenDerivative), tok(K::kTokenOpen), tokNumber(0.5), tok(K::kTokenClose)},
         "error: Syntax Error: derivative function: Expected at least 2 arguments",
         "error: Syntax Error: derivative function: Expected at least 2 arguments"},
        {"integrate with a comma in brackets",
         {tok(K::kTokenIntegrate), tok(K::kTokenOpen), tokNumber(1), tok(K::kTokenComma), tokChannel(1),
          tok(K::kTokenClose)},
         "integrate(1.0,$1)",
         "integrate('b', 1)"},
        {"pi", {tok(K::kTokenPi)}, "pi", "PI"},
        {"pi with brackets", {tok(K::kTokenPi), tok(K::kTokenOpen), tok(K::kTokenClose)}, "pi", "PI"},
        {"channel beyond the names", {tokChannel(2)}, "$2", "'c'"},
        {"negation of a sum",
         {tok(K::kTokenMinus), tok(K::kTokenOpen), tokChannel(0), tok(K::kTokenPlus), tokChannel(1),
          tok(K::kTokenClose)},
         "-(+($0,$1))",
         "-('a' + 'b')"},
        {"plus makes no node", {tok(K::kTokenPlus), tokChannel(0)}, "$0", "'a'"},
        {"difference of a bracketed difference",
         {tokChannel(0), tok(K::kTokenMinus), tok(K::kTokenOpen), tokChannel(1), tok(K::kTokenMinus), tokChannel(2),
          tok(K::kTokenClose)},
         "-($0,-($1,$2))",
         "'a' - ('b' - 'c')"},
        {"tokens after the expression are not examined", {tokChannel(0), tok(K::kTokenClose), tok(99)}, "$0", "'a'"},
        {"operator at the end",
         {tokChannel(0), tok(K::kTokenPlus)},
         "error: Syntax Error: Binary op: Expected term",
         "error: Syntax Error: Binary op: Expected term"},
        {"negation at the end",
         {tok(K::kTokenMinus)},
         "error: Syntax Error: Negation: Expected term",
         "error: Syntax Error: Negation: Expected term"},
        {"open bracket at the end",
         {tok(K::kTokenOpen)},
         "error: Syntax Error: (...): Expected Expression",
         "error: Syntax Error: (...): Expected Expression"},
        {"unclosed bracket",
         {tok(K::kTokenOpen), tokChannel(0)},
         "error: Syntax Error: Expected ')'",
         "error: Syntax Error: Expected ')'"},
        {"function without its term",
         {tok(13)},
         "error: Syntax Error: cos function: Expected term",
         "error: Syntax Error: cos function: Expected term"},
        {"pow without brackets",
         {tok(K::kTokenPow), tokChannel(0)},
         "error: Syntax Error: Expected '('",
         "error: Syntax Error: Expected '('"},
        {"unknown kind as a term", {tok(8)}, "false", ""},
        {"channel ordinal of the most negative kind: its low 8 bits name it",
         {Token{INT32_MIN, 0}},
         "$2147483648",
         "'a'"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parsedTree(c.tokens), c.tree) << c.what;
        EXPECT_EQ(tokenText(c.tokens), c.text) << c.what;
    }
}

TEST(OrvexMath, ChannelReferencesBeyondTheNamesAreInputs)
{
    const Tokens tokens{tokChannel(2)};
    EXPECT_EQ(tokenText(tokens, {quor::String("a"), quor::String("b")}), "$3");
    EXPECT_EQ(tokenText(tokens, {}), "$3");
    quor::String output;
    OrvexMath::writeChannelReference(255, output, nullptr);
    EXPECT_EQ(output, quor::String("$256"));
}

// Builds a tree by hand: leaves and operators in postfix order.
class OrvexTree {
public:
    OrvexTree& leaf(int32_t kind, uint64_t value = 0)
    {
        m_stack.pushLeaf(Node(kind, value));
        return *this;
    }
    OrvexTree& channel(uint64_t ordinal) { return leaf(code(MathOp::InputVariable), ordinal); }
    OrvexTree& real(double value) { return leaf(code(MathOp::Real), kernel::bitsFromReal(value)); }
    OrvexTree& op(MathOp kind, int32_t count)
    {
        m_stack.reduce(Node(code(kind)), count);
        return *this;
    }
    OrvexTree& call(const char* name, int32_t count)
    {
        m_stack.reduce(Node(code(MathOp::FunctionCall), 0, quor::String(name)), count);
        return *this;
    }
    std::string text()
    {
        quor::String output;
        try {
            OrvexMath::writeMathsNode(*m_stack.latest(), 0, output, &kOrvexNames);
        } catch (const MathVMException& e) {
            return "error: " + e.message().ToStdString();
        }
        return output.ToStdString(wxConvUTF8);
    }

private:
    OrvexMath::AstStack m_stack;
};

TEST(OrvexMath, WriterBracketsByPrecedenceClass)
{
    EXPECT_EQ(OrvexTree().channel(0).channel(1).op(MathOp::Multiply, 2).channel(2).op(MathOp::Power, 2).text(),
              "'a' * 'b' ** ('c')");
    EXPECT_EQ(OrvexTree().channel(0).channel(1).op(MathOp::Power, 2).channel(2).op(MathOp::Power, 2).text(),
              "'a' ** ('b') ** ('c')");
    EXPECT_EQ(OrvexTree().channel(0).channel(1).channel(2).op(MathOp::Power, 2).op(MathOp::Power, 2).text(),
              "'a' ** ('b' ** ('c'))");
    EXPECT_EQ(OrvexTree().channel(0).channel(1).channel(2).op(MathOp::Add, 2).op(MathOp::Power, 2).text(),
              "'a' ** ('b' + 'c')");
    EXPECT_EQ(OrvexTree().channel(0).channel(1).op(MathOp::Negate, 1).op(MathOp::Power, 2).text(), "'a' ** (-'b')");
    EXPECT_EQ(OrvexTree().channel(0).op(MathOp::Negate, 1).real(2).op(MathOp::Power, 2).text(), "-'a' ** (2)");
    EXPECT_EQ(OrvexTree().channel(0).channel(1).channel(2).op(MathOp::Divide, 2).op(MathOp::Multiply, 2).text(),
              "'a' * ('b' / 'c')");
    EXPECT_EQ(OrvexTree().channel(0).channel(1).op(MathOp::Divide, 2).channel(2).op(MathOp::Multiply, 2).text(),
              "'a' / 'b' * 'c'");
    EXPECT_EQ(OrvexTree().channel(0).channel(1).channel(2).op(MathOp::Multiply, 2).op(MathOp::Add, 2).text(),
              "'a' + ('b' * 'c')");
    EXPECT_EQ(OrvexTree().channel(0).channel(1).op(MathOp::Add, 2).op(MathOp::Negate, 1).text(), "-('a' + 'b')");
    EXPECT_EQ(OrvexTree().channel(0).op(MathOp::Negate, 1).op(MathOp::Negate, 1).text(), "--'a'");
    EXPECT_EQ(
        OrvexTree().channel(0).channel(1).op(MathOp::Add, 2).call("sin", 1).real(2).op(MathOp::Multiply, 2).text(),
        "sin('a' + 'b') * 2");
    EXPECT_EQ(OrvexTree().channel(0).real(0.25).call("filter_avg", 2).text(), "filter_avg(0.25, 'a')");
    EXPECT_EQ(OrvexTree().call("pi", 0).text(), "PI");
    EXPECT_EQ(OrvexTree().channel(0).call("if", 1).text(), "");
    // Constants keep every digit; integers are written as numbers.
    EXPECT_EQ(OrvexTree().real(0.1234567).text(), "0.1234567");
    EXPECT_EQ(OrvexTree().real(1234567.0).text(), "1234567");
    EXPECT_EQ(OrvexTree().real(-2.5e-7).text(), "-2.5e-07");
    EXPECT_EQ(OrvexTree().leaf(code(MathOp::Integer), uint64_t(-3)).text(), "-3");
    EXPECT_EQ(OrvexTree().leaf(code(MathOp::UnsignedInteger), 7).text(), "7");
    EXPECT_EQ(OrvexTree().leaf(code(MathOp::UnsignedInteger), ~uint64_t(0)).text(), "18446744073709551615");
    EXPECT_EQ(OrvexTree().leaf(code(MathOp::Integer), (uint64_t(1) << 53) + 1).text(), "9007199254740993");
    // Nodes the writer cannot write.
    EXPECT_EQ(OrvexTree().channel(0).op(MathOp::Add, 1).text(), "error: Not enough terms in AST for operation");
    EXPECT_EQ(OrvexTree().op(MathOp::Negate, 0).text(), "error: Not enough terms in AST for operation");
    EXPECT_EQ(OrvexTree().channel(0).channel(1).op(MathOp::Less, 2).text(), "error: Instruction not supported");
    EXPECT_EQ(OrvexTree().leaf(code(MathOp::Return)).text(), "");
}

TEST(OrvexMath, AstStackEdgeCases)
{
    OrvexMath::AstStack stack;
    // Popping more than the stack holds is recorded, not raised.
    stack.pushLeaf(Node(code(MathOp::InputVariable), 4));
    Node* sum = stack.reduce(Node(code(MathOp::Add)), 2);
    ASSERT_EQ(stack.errors().size(), 1u);
    EXPECT_EQ(stack.errors()[0].message, quor::String("Stack underflow"));
    EXPECT_EQ(stack.errors()[0].position, -1);
    EXPECT_EQ(sum->children.size(), 1u);
    EXPECT_EQ(stack.highestInput(), 4);
    EXPECT_FALSE(OrvexMath::AstStack::isConstant(sum));

    // Children come out in source order.
    stack.reset();
    EXPECT_TRUE(stack.errors().empty());
    EXPECT_EQ(stack.highestInput(), -1);
    stack.pushLeaf(Node(code(MathOp::Real), kernel::bitsFromReal(1)));
    stack.pushLeaf(Node(code(MathOp::Real), kernel::bitsFromReal(2)));
    Node* difference = stack.reduce(Node(code(MathOp::Subtract)), 2);
    EXPECT_EQ(treeText(difference), "-(1.0,2.0)");
    EXPECT_TRUE(OrvexMath::AstStack::isConstant(difference));
    Node* unpushed = stack.addNode(Node(code(MathOp::Variable)));
    EXPECT_EQ(stack.latest(), difference);
    EXPECT_FALSE(OrvexMath::AstStack::isConstant(unpushed));
    EXPECT_EQ(stack.nodeCount(), 4u);
}

TEST(OrvexMath, AstStackHoldsAtMostItsLimit)
{
    OrvexMath::AstStack stack;
    for (size_t i = 0; i < OrvexMath::AstStack::kMaxNodes; ++i)
        stack.addNode(Node(code(MathOp::Real)));
    try {
        stack.pushLeaf(Node(code(MathOp::Real)));
        ADD_FAILURE() << "one node beyond the limit was accepted";
    } catch (const MathVMException& e) {
        EXPECT_EQ(e.message(), quor::String("list too long"));
    }
    EXPECT_EQ(stack.nodeCount(), OrvexMath::AstStack::kMaxNodes);
    EXPECT_TRUE(stack.roots().empty());

    // A long token program fails cleanly at the limit.
    Tokens tokens{tokChannel(0)};
    for (int i = 0; i < 40000; ++i) {
        tokens.push_back(tok(OrvexMath::kTokenPlus));
        tokens.push_back(tokChannel(1));
    }
    EXPECT_EQ(tokenText(tokens), "error: list too long");
}

TEST(OrvexMath, BadTokenProgramsNeverCrash)
{
    // Random token sequences over every kind the form knows and some it does not: each either converts or raises
    // a maths exception.
    const int32_t kinds[] = {0,  -1, -300, 1,  2,  3,  4,  5,  6,  7,  10,  13, 16, 17,
                             18, 19, 23,   24, 25, 26, 40, 41, 42, 43, 255, 8,  99, -2};
    std::mt19937 random(1234);
    std::uniform_int_distribution<size_t> pick(0, std::size(kinds) - 1);
    std::uniform_int_distribution<int> length(0, 24);
    int converted = 0;
    for (int round = 0; round < 3000; ++round) {
        Tokens tokens;
        const int n = length(random);
        for (int i = 0; i < n; ++i)
            tokens.push_back(Token{kinds[pick(random)], kernel::bitsFromReal(1.5)});
        const std::string text = tokenText(tokens);
        if (text.rfind("error: ", 0) != 0)
            ++converted;
    }
    EXPECT_GT(converted, 0);

    // Nesting is bounded with a clear error instead of exhausting the call stack.
    auto nested = [](int depth) {
        Tokens tokens;
        for (int i = 0; i < depth; ++i)
            tokens.push_back(tok(i % 2 ? OrvexMath::kTokenOpen : OrvexMath::kTokenMinus));
        tokens.push_back(tokChannel(0));
        for (int i = 0; i < depth / 2; ++i)
            tokens.push_back(tok(OrvexMath::kTokenClose));
        return tokens;
    };
    EXPECT_EQ(tokenText(nested(4)), "--'a'");
    EXPECT_EQ(tokenText(nested(998)).substr(0, 4), "----");
    EXPECT_EQ(tokenText(nested(100000)), "error: Syntax Error: Expression nested too deeply");

    // A long chain builds a deep tree; writing it needs no deep recursion.
    Tokens chain{tokChannel(0)};
    for (int i = 0; i < 30000; ++i) {
        chain.push_back(tok(OrvexMath::kTokenMinus));
        chain.push_back(tokChannel(1));
    }
    const std::string text = tokenText(chain);
    EXPECT_EQ(text.size(), 3 + 30000 * 6u);
    EXPECT_EQ(text.substr(text.size() - 9), "'b' - 'b'");
}

TEST(OrvexMath, AstBuilderKeepsOperatorsAndWrapsStatements)
{
    // The calls the parser makes for  'rpm' > 3000 && !x; $2 * 'rpm'  in postfix order.
    OrvexMath::AstBuilder builder;
    builder.setSource(quor::String("'rpm' > 3000 && !x; $2 * 'rpm'"));
    builder.pushChannel("rpm", MathSpan{0, 5});
    builder.pushNumber(MathOp::Integer, 3000, MathSpan{8, 4});
    builder.appendOperator(MathOp::Greater, 0, MathSpan{0, 12});
    builder.pushVariable("x", MathSpan{17, 1});
    builder.appendOperator(MathOp::Not, 0, MathSpan{16, 2});
    builder.appendOperator(MathOp::LogicalAnd, 0, MathSpan{0, 18});
    builder.pushInput(1, MathSpan{20, 2});
    builder.pushChannel("rpm", MathSpan{25, 5});
    builder.appendOperator(MathOp::Multiply, 0, MathSpan{20, 10});
    builder.appendOperator(MathOp::Return, 0, MathSpan{30, 0});
    ASSERT_EQ(builder.roots().size(), 2u);
    const Node* script = builder.finish();
    ASSERT_TRUE(script);
    EXPECT_EQ(script->kind, code(MathOp::Statements));
    EXPECT_EQ(treeText(script), "Statements(&&(>(Channel,Integer),!(Variable)),*($1,Channel))");
    const Node* logic = script->children[0];
    EXPECT_EQ(logic->name, quor::String("and"));
    EXPECT_EQ(logic->children[0]->name, quor::String("gt"));
    EXPECT_EQ(logic->children[1]->name, quor::String("not"));
    EXPECT_EQ(logic->valueType, code(MathOp::LogicalAnd));
    EXPECT_EQ(logic->position, 0);
    EXPECT_EQ(logic->length, 18);
    // Channels are numbered by first use and written by name.
    EXPECT_EQ(builder.channelNames(), (std::vector<quor::String>{quor::String("rpm")}));
    quor::String text;
    OrvexMath::writeMathsNode(*script->children[1], 0, text, &builder.channelNames());
    EXPECT_EQ(text, quor::String("$2 * 'rpm'"));
    EXPECT_EQ(builder.highestInput(), 1);
    EXPECT_TRUE(builder.errors().empty());

    // One statement is its own root; a code that is no operator is recorded, not raised.
    builder.setSource(quor::String("2"));
    EXPECT_TRUE(builder.channelNames().empty());
    builder.pushNumber(MathOp::Real, kernel::bitsFromReal(2), MathSpan{0, 1});
    builder.appendOperator(MathOp::Error, 0, MathSpan{0, 1});
    EXPECT_EQ(builder.finish()->kind, code(MathOp::Real));
    ASSERT_EQ(builder.errors().size(), 1u);
    EXPECT_EQ(builder.errors()[0].message, quor::String("Instruction not supported"));

    // Units and calls take their operands; a layer construct keeps its number.
    builder.setSource(quor::String("layer(1, 'a')[km/h] + min(1, 2, 3)"));
    builder.pushChannel("a", MathSpan{9, 3});
    builder.appendOperator(MathOp::Layer, 1, MathSpan{0, 13});
    builder.convertUnits("km/h", MathSpan{13, 6});
    builder.pushNumber(MathOp::Integer, 1, MathSpan{});
    builder.pushNumber(MathOp::Integer, 2, MathSpan{});
    builder.pushNumber(MathOp::Integer, 3, MathSpan{});
    builder.callFunction("min", 3, MathSpan{});
    builder.appendOperator(MathOp::Add, 0, MathSpan{});
    const Node* sum = builder.finish();
    EXPECT_EQ(treeText(sum), "+(Units(Layer(Channel)),min(Integer,Integer,Integer))");
    EXPECT_EQ(sum->children[0]->name, quor::String("km/h"));
    EXPECT_EQ(sum->children[0]->children[0]->value, 1u);
    builder.reset();
    EXPECT_EQ(builder.finish(), nullptr);
}

} // namespace
} // namespace zel
