#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/diag/Exception.h"
#include "maths/MathInfo.h"
#include "maths/MathParse.h"
#include "maths/tests/support/RecordingMathBuilder.h"

namespace zel {
namespace {

struct Parsed {
    MathParseResult result;
    std::string postfix;
    std::string messages;
};

Parsed parseText(const std::string& utf8, std::vector<MathSymbolRef>* symbols = nullptr,
                 const MathConstantLookup& constants = {})
{
    test::RecordingMathBuilder builder;
    Parsed parsed;
    parsed.result = parseMathsUtf8(utf8, builder, symbols, constants);
    parsed.postfix = builder.text;
    parsed.messages = builder.messages;
    return parsed;
}

std::string postfixOf(const std::string& script)
{
    const Parsed parsed = parseText(script);
    EXPECT_TRUE(parsed.result.ok) << script << ": " << parsed.result.message.utf8_str();
    return parsed.postfix;
}

std::string messageOf(const MathParseResult& result)
{
    return std::string(result.message.utf8_str());
}

TEST(MathParser, PrecedenceAndAssociativity)
{
    const struct {
        const char* script;
        const char* postfix;
    } cases[] = {
        {"1 + 2 * 3", "1 2 3 * +"},
        {"1 * 2 + 3", "1 2 * 3 +"},
        {"1 - 2 - 3", "1 2 - 3 -"},
        {"8 / 4 / 2", "8 4 / 2 /"},
        // ** sits with * / % and associates to the left.
        {"2 ** 3 ** 2", "2 3 ** 2 **"},
        {"2 * 3 ** 2", "2 3 * 2 **"},
        {"2 ** 3 * 4", "2 3 ** 4 *"},
        {"2 % 3 ** 4", "2 3 % 4 **"},
        // Prefix operators bind tighter than **.
        {"-2 ** 2", "2 neg 2 **"},
        {"!1 && ~2", "1 ! 2 ~ &&"},
        {"+5", "5"},
        {"- -5", "5 neg neg"},
        {"1 << 2 + 3", "1 2 3 + <<"},
        {"1 < 2 == 3 > 4", "1 2 < 3 4 > =="},
        {"1 | 2 ^ 3 & 4", "1 2 3 4 & ^ |"},
        {"1 || 2 && 3 | 4", "1 2 3 4 | && ||"},
        {"1 == 2 != 3", "1 2 == 3 !="},
        {"1 >= 2 <= 3", "1 2 >= 3 <="},
        {"1 >> 2 << 3", "1 2 >> 3 <<"},
        // Assignments associate to the right and take the lowest class.
        {"x = y = 1 + 2", "var:x var:y 1 2 + = ="},
        {"x += 2 || 3", "var:x 2 3 || +="},
        {"x = 1; x * 2", "var:x 1 = var:x 2 *"},
        {"x -= 1; x *= 2; x /= 3; x %= 4", "var:x 1 -= var:x 2 *= var:x 3 /= var:x 4 %="},
        {"x <<= 1; x >>= 2; x &= 3; x |= 4; x ^= 5", "var:x 1 <<= var:x 2 >>= var:x 3 &= var:x 4 |= var:x 5 ^="},
        {"(1 + 2) * 3", "1 2 + 3 *"},
        {"'Speed'[km/h][m/s] * 2", "'Speed' [km/h] [m/s] 2 *"},
        {"-'a'[ m ]", "'a' [m] neg"},
        {"f() + g(1) + h(1, 2 * 3, 'c')", "f/0 1 g/1 + 1 2 3 * 'c' h/3 +"},
        {"if ('a' > 1, PI, 0)", "'a' 1 > PI 0 if/3"},
        {"$1 * $12", "$1 $12 *"},
        {"a + -40.0", "a 40.0 neg +"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(postfixOf(c.script), c.postfix) << c.script;
}

TEST(MathParser, NumberLiterals)
{
    const struct {
        const char* script;
        const char* postfix;
    } cases[] = {
        {"42", "42"},
        {"9223372036854775807", "9223372036854775807"},
        {"9223372036854775808", "9223372036854775808u"},
        {"18446744073709551615", "18446744073709551615u"},
        {"0x1F", "31u"},
        {"0XffFFffFFffFFffFF", "18446744073709551615u"},
        {"7u", "7u"},
        {"7U", "7u"},
        {"0xFFi", "255"},
        {"1.5", "1.5"},
        {".5", "0.5"},
        {"2.", "2.0"},
        {"1.5e+07", "15000000.0"},
        {"1e-3", "0.001"},
        {"2E3", "2000.0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(postfixOf(c.script), c.postfix) << c.script;
}

TEST(MathParser, GeneratedScriptsParse)
{
    const char* scripts[] = {
        "integrate('Speed'[km/h][m/s])",
        "integrate('Speed'[m/s])",
        "integrate_sum(gps_haversine_delta('Lon'[deg][rad],'Lat'[deg][rad],1000))",
        "integrate_sum(if(prev('Valid'),gps_haversine_delta('Lon'[deg][rad],'Lat'[deg][rad],1000),0))",
        "'~{00112233445566778899AABBCCDDEEFF' - if (is_valid('~{FFEEDDCCBBAA99887766554433221100'),"
        "'~{FFEEDDCCBBAA99887766554433221100',0)",
        "(-0.5 + sqrt(sqr(0.5) - 4 * 100000 * (-4 - $1))) / (2 * 100000)",
        "sqrt($1 * 1.5e+07) - -4",
        "# Indicates endian-ness of CAN words logged by the logger.\n0",
        "# Indicates endian-ness of CAN words logged by the logger.\r\n1\r\n",
        "#!CANSPEC:Oil Temp,8|16@1+ (0.1,-40)\n"
        "can_decode_le(8, 16, 'CAN1 Engine W1 raw', 'CAN1 Engine W2 raw', 0, 0, 'log_eswap') * 0.10000000 + "
        "-40.00000000",
        "#!CANSPEC:Torque,7|12@0- (1,0)\ncomplement(can_decode_be(7, 12, 'CAN1 W1 raw', 0, 0, 0, 'log_eswap'), 12)",
        "reinterpret_float32(can_decode_le(0, 32, 'a', 'b', 0, 0, 'log_eswap'))",
        "reinterpret_float64(can_decode_be(7, 64, 'a', 'b', 'c', 'd', 'log_eswap')) * 2.50000000",
        "filter_bp(declick('Base', 2.5, 3), 1.5, 20, 31) + -3.5",
    };
    for (const char* script : scripts) {
        const Parsed parsed = parseText(script);
        EXPECT_TRUE(parsed.result.ok) << script << ": " << messageOf(parsed.result);
    }
    EXPECT_EQ(parseText("#!CANSPEC:x\n'a' * 0.10000000 + -40.00000000").postfix, "'a' 0.1 * 40.0 neg +");
}

TEST(MathParser, StatementsAndLeftOverInput)
{
    // Input left after the statements fails at that token, after the builder received the end-of-program code.
    Parsed parsed = parseText("'a' 'b'");
    EXPECT_FALSE(parsed.result.ok);
    EXPECT_EQ(messageOf(parsed.result), "Unexpected symbol: Channel \"'b'\".");
    EXPECT_EQ(parsed.result.position, 4);
    EXPECT_EQ(parsed.result.length, 3);
    EXPECT_EQ(parsed.postfix, "'a' ret");

    parsed = parseText("'a';");
    EXPECT_TRUE(parsed.result.ok);
    EXPECT_EQ(parsed.postfix, "'a'");

    parsed = parseText("'a'; 'b' # both known\n");
    EXPECT_TRUE(parsed.result.ok);
    EXPECT_EQ(parsed.postfix, "'a' 'b'");

    parsed = parseText("'a';; 'b'");
    EXPECT_FALSE(parsed.result.ok);
    EXPECT_EQ(messageOf(parsed.result), "Unexpected symbol: ; \";\".");

    for (const char* empty : {"", "   ", "# only a comment", "#a\n#b\n"}) {
        parsed = parseText(empty);
        EXPECT_FALSE(parsed.result.ok) << empty;
        EXPECT_EQ(messageOf(parsed.result), "Expected Expression") << empty;
        EXPECT_EQ(parsed.result.line, 1 + (std::string(empty) == "#a\n#b\n" ? 2 : 0)) << empty;
    }
}

TEST(MathParser, SpecificErrorIsNotMaskedByGenericOne)
{
    // A statement that starts and fails keeps its own message as the last one.
    Parsed parsed = parseText("1 + ");
    EXPECT_EQ(messageOf(parsed.result), "Expected Expression");
    parsed = parseText("(1 + 2");
    EXPECT_EQ(messageOf(parsed.result), "Expected )");
    EXPECT_EQ(parsed.result.position, 6);
    parsed = parseText("'abc");
    EXPECT_EQ(messageOf(parsed.result), "Unterminated channel name");
    EXPECT_EQ(parsed.result.position, 0);
    parsed = parseText("1 + 'abc");
    EXPECT_EQ(messageOf(parsed.result), "Unterminated channel name");
    EXPECT_EQ(parsed.result.position, 4);
}

TEST(MathParser, MalformedScriptsGiveTheirTextAndPlace)
{
    const struct {
        const char* script;
        const char* message;
        int line;
        int column;
        int position;
    } cases[] = {
        {"'Speed * 2", "Unterminated channel name", 1, 1, 0},
        {"2 * 'Speed'[km/h", "Unterminated units", 1, 12, 11},
        {"1 +\n  'x", "Unterminated channel name", 2, 3, 6},
        {"(1 + 2", "Expected )", 1, 7, 6},
        // A comment runs to the end of its line, or of the script: what it swallows is missing.
        {"1 + # open comment", "Expected Expression", 1, 19, 18},
        {"min(1, # 2)\n", "Expected Expression", 2, 1, 12},
        {"((1)", "Expected )", 1, 5, 4},
        {"1 + 2)", "Unexpected symbol: ) \")\".", 1, 6, 5},
        {")", "Unexpected symbol: ) \")\". Expected Expression", 1, 1, 0},
        {"f(1,", "Expected Expression", 1, 5, 4},
        {"f(1,)", "Unexpected symbol: ) \")\". Expected Expression", 1, 5, 4},
        {"f(1 2)", "Unexpected symbol: Integer \"2\". Expected )", 1, 5, 4},
        {"1 * * 2", "Unexpected symbol: * \"*\". Expected Expression", 1, 5, 4},
        {"1 @ 2", "Unexpected symbol: Undefined \"@\".", 1, 3, 2},
        {"2x", "Invalid number", 1, 1, 0},
        {"1.5.3", "Unexpected symbol: Real Number \".3\".", 1, 4, 3},
        {"1e", "Invalid number", 1, 1, 0},
        {"0x", "Invalid number", 1, 1, 0},
        {"1.5u", "Invalid number", 1, 1, 0},
        {"18446744073709551616", "Invalid number", 1, 1, 0},
        {"0x10000000000000000", "Invalid number", 1, 1, 0},
        {"1e999", "Invalid number", 1, 1, 0},
        {"$0", "Invalid input variable", 1, 1, 0},
        {"1 + $name", "Invalid input variable", 1, 5, 4},
        {"$", "Invalid input variable", 1, 1, 0},
        {"$99999999999", "Invalid input variable", 1, 1, 0},
    };
    for (const auto& c : cases) {
        const Parsed parsed = parseText(c.script);
        EXPECT_FALSE(parsed.result.ok) << c.script;
        EXPECT_EQ(messageOf(parsed.result), c.message) << c.script;
        EXPECT_EQ(parsed.result.line, c.line) << c.script;
        EXPECT_EQ(parsed.result.column, c.column) << c.script;
        EXPECT_EQ(parsed.result.position, c.position) << c.script;
    }
}

TEST(MathParser, DeepNestingIsRefusedWithoutExhaustingTheStack)
{
    for (const std::string& open : {std::string("("), std::string("-"), std::string("f("), std::string("!(")}) {
        std::string script;
        for (int i = 0; i < 10000; ++i)
            script += open;
        script += "1";
        const Parsed parsed = parseText(script);
        EXPECT_FALSE(parsed.result.ok) << open;
        EXPECT_EQ(messageOf(parsed.result), "Expression nested too deeply") << open;
        EXPECT_GT(parsed.result.position, 0) << open;
    }
    // Nesting within the limit parses.
    std::string script(150, '(');
    script += "1";
    script += std::string(150, ')');
    EXPECT_TRUE(parseText(script).result.ok);
}

TEST(MathParser, RandomBytesNeverCrashOrHang)
{
    std::mt19937 random(20261217);
    std::uniform_int_distribution<int> byte(0, 255);
    std::string bytes(1 << 20, '\0');
    for (char& c : bytes)
        c = static_cast<char>(byte(random));
    const Parsed parsed = parseText(bytes);
    EXPECT_FALSE(parsed.result.ok);
    EXPECT_FALSE(parsed.result.message.empty());
    EXPECT_GE(parsed.result.position, 0);

    // Bytes drawn from the language's own characters reach deeper into the parser.
    const std::string alphabet = "0123456789.eExu$'[]()#,;+-*/%<>=!&|^~ \nab_";
    std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
    for (int round = 0; round < 2000; ++round) {
        std::string script(static_cast<size_t>(1 + round % 40), ' ');
        for (char& c : script)
            c = alphabet[pick(random)];
        const Parsed result = parseText(script);
        if (!result.result.ok) {
            EXPECT_FALSE(result.result.message.empty()) << script;
        }
    }
}

TEST(MathParser, SymbolReferencesUseUtf8BytePositions)
{
    // "Geschwindigkeit" with an umlaut and a Greek name: positions count bytes, not characters.
    const std::string script = "\xc3\xa4rger = 'T\xc3\xbcr\xc3\xb6l'[\xc2\xb0"
                               "C] + sin(\xce\xb1, 2) + PI; \xc3\xa4rger";
    std::vector<MathSymbolRef> symbols;
    const MathConstantLookup constants = [](std::string_view name, MathOp& kind, uint64_t& bits) {
        if (name != "PI")
            return false;
        kind = MathOp::Real;
        bits = std::bit_cast<uint64_t>(3.141592653589793);
        return true;
    };
    const Parsed parsed = parseText(script, &symbols, constants);
    ASSERT_TRUE(parsed.result.ok) << messageOf(parsed.result);
    const struct {
        int start;
        int end;
        const char* name;
        MathOp kind;
        int count;
    } expected[] = {
        {0, 6, "\xc3\xa4rger", MathOp::Variable, 0},
        {9, 18, "T\xc3\xbcr\xc3\xb6l", MathOp::Channel, 0},
        {18, 23,
         "\xc2\xb0"
         "C",
         MathOp::Units, 0},
        {26, 29, "sin", MathOp::FunctionCall, 2},
        {30, 32, "\xce\xb1", MathOp::Real, 0},
        {39, 41, "PI", MathOp::Real, 0},
        {43, 49, "\xc3\xa4rger", MathOp::Variable, 0},
    };
    ASSERT_EQ(symbols.size(), std::size(expected));
    for (size_t i = 0; i < symbols.size(); ++i) {
        EXPECT_EQ(symbols[i].start, expected[i].start) << i;
        EXPECT_EQ(symbols[i].end, expected[i].end) << i;
        EXPECT_EQ(std::string(symbols[i].name.utf8_str()), expected[i].name) << i;
        EXPECT_EQ(symbols[i].kind, expected[i].kind) << i;
        EXPECT_EQ(symbols[i].argumentCount, expected[i].count) << i;
    }
    // An error after non-ASCII text is placed by bytes as well.
    const Parsed failed = parseText("'\xc3\xa4\xc3\xb6' + @");
    EXPECT_EQ(failed.result.position, 9);
    EXPECT_EQ(failed.result.column, 10);
}

TEST(MathParser, LayerConstruct)
{
    std::vector<MathSymbolRef> symbols;
    Parsed parsed = parseText("layer(1, 'Speed') - 'Speed'", &symbols);
    EXPECT_TRUE(parsed.result.ok);
    EXPECT_EQ(parsed.postfix, "'Speed' layer1 'Speed' -");
    EXPECT_TRUE(parsed.messages.empty());
    ASSERT_EQ(symbols.size(), 3u);
    EXPECT_EQ(symbols[0].kind, MathOp::FunctionCall);
    EXPECT_EQ(symbols[0].argumentCount, 2);
    EXPECT_EQ(symbols[1].kind, MathOp::Channel);
    EXPECT_EQ(symbols[1].start, 9);

    // Anything else is a build message, not a parse failure.
    for (const char* script : {"layer('Speed')", "layer(1 + 1, 'Speed')", "layer(1, Speed)", "layer(1u, 'a')",
                               "layer(1, 'a', 2)", "layer(-1, 'a')"}) {
        parsed = parseText(script);
        EXPECT_TRUE(parsed.result.ok) << script;
        EXPECT_EQ(parsed.messages, "layer: expected a layer number and a quoted channel name@0;") << script;
    }
    EXPECT_EQ(parseText("layer(1, 'a', 2)").postfix, "1 'a' 2 layer/3");
}

class ThrowingChannelBuilder : public test::RecordingMathBuilder {
public:
    void pushChannel(std::string_view, const MathSpan&) override { throw quor::Exception("no channels here"); }
};

TEST(MathParser, BuilderFailureEndsInTheResult)
{
    ThrowingChannelBuilder builder;
    const MathParseResult result = parseMathsUtf8("1 + 'a'", builder, nullptr, {});
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(messageOf(result), "no channels here");
    EXPECT_EQ(result.line, 0);
    EXPECT_EQ(result.column, 1);
}

TEST(MathParser, WideTextEntryConvertsToUtf8)
{
    test::RecordingMathBuilder builder;
    std::vector<MathSymbolRef> symbols;
    const MathParseResult result = parseMaths(quor::String(L"'\u00e4' + x"), builder, &symbols, MathConstantLookup{});
    EXPECT_TRUE(result.ok);
    ASSERT_EQ(symbols.size(), 2u);
    EXPECT_EQ(symbols[1].start, 7);
    EXPECT_EQ(symbols[0].name, quor::String(L"\u00e4"));
}

class ConstantRecorder : public test::RecordingMathBuilder {
public:
    void pushConstant(std::string_view name, MathOp kind, uint64_t bits, const MathSpan&) override
    {
        seen += std::string(name) + ":" + std::to_string(code(kind)) + ":" + std::to_string(bits) + " ";
    }
    std::string seen;
};

TEST(MathParser, NamedConstantsTakeKindAndValueFromTheCompileInformation)
{
    quor::RCPtr<MathInfo> info(new MathInfo);
    appendBuiltinConstants(info->constants);
    info->constants.push_back(makeUnsignedConstant("MASK", 255));
    ConstantRecorder builder;
    std::vector<MathSymbolRef> symbols;
    const MathParseResult result = parseMaths("true + MASK + pi + PI", builder, &symbols, info);
    EXPECT_TRUE(result.ok);
    // Names are matched exactly: "pi" is not PI, and an unknown name is a real of value 0.
    EXPECT_EQ(builder.seen, "true:25:1 MASK:26:255 pi:27:0 PI:27:" +
                                std::to_string(std::bit_cast<uint64_t>(3.141592653589793)) + " ");
    ASSERT_EQ(symbols.size(), 4u);
    EXPECT_EQ(symbols[0].kind, MathOp::Integer);
    EXPECT_EQ(symbols[1].kind, MathOp::UnsignedInteger);
    EXPECT_EQ(symbols[2].kind, MathOp::Real);

    ConstantRecorder without;
    EXPECT_TRUE(parseMaths("PI", without, nullptr, quor::RCPtr<MathInfo>()).ok);
    EXPECT_EQ(without.seen, "PI:27:0 ");
}

} // namespace
} // namespace zel
