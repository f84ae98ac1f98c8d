#include <gtest/gtest.h>

#include <string>

#include "core/parsers/SourceReader.h"
#include "maths/MathLexer.h"
#include "maths/MathOp.h"

namespace zel {
namespace {

// Every token of a script as "code:text", up to the end of input.
std::string lexed(const std::string& script)
{
    quor::parsers::SourceReader reader(script);
    MathLexer lexer(reader, nullptr);
    std::string result;
    for (int guard = 0; guard < 200 && lexer.hasInput(); ++guard) {
        result += std::to_string(lexer.kind()) + ":" + std::string(lexer.view().text()) + " ";
        lexer.advance();
    }
    return result;
}

TEST(MathLexer, OperatorTokensAreTheirOpcodes)
{
    const struct {
        const char* text;
        MathOp kind;
    } operators[] = {
        {"+", MathOp::Add},
        {"-", MathOp::Subtract},
        {"*", MathOp::Multiply},
        {"/", MathOp::Divide},
        {"%", MathOp::Remainder},
        {"**", MathOp::Power},
        {"<<", MathOp::ShiftLeft},
        {">>", MathOp::ShiftRight},
        {"&", MathOp::BitAnd},
        {"|", MathOp::BitOr},
        {"^", MathOp::BitXor},
        {"&&", MathOp::LogicalAnd},
        {"||", MathOp::LogicalOr},
        {"==", MathOp::Equal},
        {"!=", MathOp::NotEqual},
        {">", MathOp::Greater},
        {"<", MathOp::Less},
        {">=", MathOp::GreaterEqual},
        {"<=", MathOp::LessEqual},
        {"!", MathOp::Not},
        {"~", MathOp::BitNot},
        {"=", MathOp::Assign},
        {"+=", MathOp::AddAssign},
        {"-=", MathOp::SubtractAssign},
        {"*=", MathOp::MultiplyAssign},
        {"/=", MathOp::DivideAssign},
        {"<<=", MathOp::ShiftLeftAssign},
        {">>=", MathOp::ShiftRightAssign},
        {"%=", MathOp::RemainderAssign},
        {"&=", MathOp::BitAndAssign},
        {"|=", MathOp::BitOrAssign},
        {"^=", MathOp::BitXorAssign},
        {"(", MathOp::LeftParen},
        {")", MathOp::RightParen},
        {",", MathOp::Comma},
        {";", MathOp::Semicolon},
    };
    for (const auto& op : operators) {
        EXPECT_EQ(lexed(op.text), std::to_string(code(op.kind)) + ":" + op.text + " ") << op.text;
        // The operator's kind name is its text.
        if (code(op.kind) < code(MathOp::Integer) || isAssignment(op.kind))
            EXPECT_STREQ(kindName(op.kind), op.text);
    }
    // Maximal munch with the rest read again.
    EXPECT_EQ(lexed("a**=b"), "64:a 13:** 38:= 64:b ");
    EXPECT_EQ(lexed("1<<=2>>3"), "25:1 43:<<= 25:2 11:>> 25:3 ");
    EXPECT_EQ(lexed("!!=&&&"), "4:! 20:!= 17:&& 14:& ");
}

TEST(MathLexer, NamesChannelsUnitsAndInputs)
{
    EXPECT_EQ(lexed("_a1 \xc3\xa4x 'Oil Temp' [ km/h ] $12"), "64:_a1 64:\xc3\xa4x 28:'Oil Temp' 30:[ km/h ] 32:$12 ");
    // White space of every kind and comments are skipped; a comment runs to the line end only.
    EXPECT_EQ(lexed("\xc2\xa0"
                    "a\t#x 'y\r\nb\xe3\x80\x80#"),
              "64:a 64:b ");

    quor::parsers::SourceReader reader(std::string("'a''' [ m/s ]$3 0x10i 2.5"));
    MathLexer lexer(reader, nullptr);
    EXPECT_EQ(lexer.value(), "a");
    lexer.advance();
    EXPECT_EQ(lexer.value(), ""); // '' is an empty channel name
    lexer.advance();
    EXPECT_EQ(lexer.value(), "m/s");
    lexer.advance();
    EXPECT_EQ(lexer.bits(), 2u);
    lexer.advance();
    EXPECT_EQ(lexer.token(), MathOp::Integer);
    EXPECT_EQ(lexer.bits(), 16u);
    EXPECT_TRUE(lexer.numberHasSuffix());
    lexer.advance();
    EXPECT_EQ(lexer.token(), MathOp::Real);
    EXPECT_FALSE(lexer.numberHasSuffix());
}

TEST(MathOp, KindNamesKeepTheirSpaces)
{
    EXPECT_STREQ(kindName(MathOp::FunctionCall), "Function Call");
    EXPECT_STREQ(kindName(MathOp::UnsignedInteger), "Unsigned Integer");
    EXPECT_STREQ(kindName(MathOp::Real), "Real Number");
    EXPECT_STREQ(kindName(MathOp::Negate), "-");
    EXPECT_STREQ(kindName(MathOp::Expression), "Expression");
    EXPECT_STREQ(kindName(MathOp::Semicolon), ";");
    EXPECT_STREQ(kindName(MathOp::Reserved50), "Reserved");
    EXPECT_STREQ(kindName(static_cast<MathOp>(73)), "Undefined");
    EXPECT_STREQ(kindName(static_cast<MathOp>(-1)), "Undefined");
    EXPECT_EQ(mathOpFromCode(72), MathOp::Semicolon);
    EXPECT_EQ(mathOpFromCode(73), MathOp::Undefined);
    EXPECT_EQ(assignmentOperator(MathOp::ShiftRightAssign), MathOp::ShiftRight);
    EXPECT_EQ(assignmentOperator(MathOp::BitXorAssign), MathOp::BitXor);
    EXPECT_EQ(assignmentOperator(MathOp::Assign), MathOp::Undefined);
}

} // namespace
} // namespace zel
