#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/parsers/CharClass.h"
#include "core/parsers/Lexer.h"
#include "core/parsers/TokenTrie.h"

namespace quor::parsers {
namespace {

// A small language for the framework: "<", "<=", "<<=" and "=" as operators, "/* */" and "//" comments, words.
enum class ToyKind : int32_t {
    End = 0,
    Include = 1,
    Note = 2,
    Less = 10,
    LessEqual = 11,
    ShiftAssign = 12,
    Assign = 13,
    Word = 20
};

std::string_view kindName(ToyKind kind)
{
    static const KindNameTable names("End, Include, Note,,,,,,,, Less, Less Equal, Shift Assign, Assign,,,,,,, Word");
    return names.name(static_cast<int32_t>(kind));
}

class ToyLexer : public LanguageLexer<ToyKind> {
public:
    ToyLexer(SourceReader& reader, Reporter* reporter) : LanguageLexer<ToyKind>(reader, reporter)
    {
        startWithTakenCharacter();
        advance();
        advance();
    }

protected:
    void scanToken() override
    {
        while (chars::isAsciiWhiteSpace(m_ch)) {
            if (!nextChar())
                return;
        }
        static const TokenTrie operators{{"<", 10}, {"<=", 11}, {"<<=", 12}, {"=", 13}};
        if (m_ch == '/' && reader().codePoint() == '/') {
            readLineComment();
        } else if (m_ch == '/' && reader().codePoint() == '*') {
            nextChar();
            m_scanView = SourceView(m_charPosition - 1, m_charPosition);
            readBlockComment();
        } else if (chars::isOneOf(m_ch, "<=")) {
            readOperator(operators);
        } else if (chars::isAsciiLetter(m_ch)) {
            m_scanKind = static_cast<int32_t>(ToyKind::Word);
            do {
                extend();
                appendValue(m_ch);
            } while (nextChar() && chars::isAsciiLetter(m_ch));
        } else if (m_ch == '!') {
            reportSyntaxError("bang", locate(SourceView(m_charPosition, m_charPosition + 1)));
        } else {
            extend();
            nextChar();
        }
    }
};

// Every token as "kind:text", the end of input excluded.
std::string tokens(const std::string& text)
{
    SourceReader reader(text);
    ToyLexer lexer(reader, nullptr);
    std::string result;
    for (int guard = 0; guard < 100 && !(lexer.kind() == 0 && lexer.view().empty()); ++guard) {
        result += std::to_string(lexer.kind()) + ":" + std::string(lexer.view().text()) + " ";
        lexer.advance();
    }
    return result;
}

TEST(TokenTrie, LongestMatchAndExtension)
{
    const TokenTrie trie{{"<", 1}, {"<=", 2}, {"<<=", 3}, {"=", 4}};
    EXPECT_EQ(trie.kindOf("<="), 2);
    EXPECT_EQ(trie.kindOf("<<"), 0);
    EXPECT_EQ(trie.kindOf(""), 0);
    const std::string_view text = "<<a";
    const TokenTrie::Match match = trie.longestMatch(text);
    ASSERT_NE(match.node, nullptr);
    EXPECT_EQ(match.node->kind(), 1);
    EXPECT_EQ(match.end, text.data() + 1);
    EXPECT_EQ(trie.longestMatch("x").node, nullptr);
    EXPECT_TRUE(trie.canExtend("<"));
    EXPECT_TRUE(trie.canExtend("<<"));
    EXPECT_FALSE(trie.canExtend("<="));
    EXPECT_FALSE(trie.canExtend("x"));
    // Children stay sorted by signed key.
    const TokenTrie bytes{{"\xff", 1}, {"a", 2}, {"\x01", 3}};
    ASSERT_EQ(bytes.children().size(), 3u);
    EXPECT_LT(bytes.children()[0].key(), bytes.children()[1].key());
    EXPECT_LT(bytes.children()[1].key(), bytes.children()[2].key());
}

TEST(Lexer, OperatorsByMaximalMunch)
{
    EXPECT_EQ(tokens("<="), "11:<= ");
    EXPECT_EQ(tokens("<a"), "10:< 20:a ");
    // "<<" is no operator: the longest one is "<", and the second "<" is read again.
    EXPECT_EQ(tokens("<<a"), "10:< 10:< 20:a ");
    EXPECT_EQ(tokens("<<=<"), "12:<<= 10:< ");
    EXPECT_EQ(tokens("<<"), "10:< 10:< ");
    EXPECT_EQ(tokens("= ="), "13:= 13:= ");
}

TEST(Lexer, Comments)
{
    // A line comment ends before its line break; an unterminated block comment runs to the end without an error.
    EXPECT_EQ(tokens("a // note\nb"), "20:a 2:// note 20:b ");
    EXPECT_EQ(tokens("a /* open"), "20:a 2:/* open ");
    // The end test starts at the opening '*', so "/*/" is complete.
    EXPECT_EQ(tokens("/*/ a"), "2:/*/ 20:a ");
    EXPECT_EQ(tokens("/* x */b"), "2:/* x */ 20:b ");
}

TEST(Lexer, EndOfIncludedTextIsOneToken)
{
    SourceReader reader("a b");
    reader.pushSource(std::string("c"), "inner");
    ToyLexer lexer(reader, nullptr);
    std::vector<int32_t> kinds;
    while (!(lexer.kind() == 0 && lexer.view().empty()) && kinds.size() < 10) {
        kinds.push_back(lexer.kind());
        if (lexer.kind() == 1)
            EXPECT_TRUE(lexer.view().empty());
        lexer.advance();
    }
    EXPECT_EQ(kinds, (std::vector<int32_t>{20, 1, 20, 20}));
}

class CollectingReporter : public Reporter {
public:
    void report(const ParseError& error) override { records.push_back(error); }
    std::vector<ParseError> records;
};

TEST(Lexer, ErrorsStopTheLexerAndReachTheReporter)
{
    SourceReader reader(std::string("ab\n  ! c"));
    CollectingReporter reporter;
    ToyLexer lexer(reader, &reporter);
    EXPECT_EQ(lexer.kind(), 20);
    EXPECT_FALSE(lexer.ok());
    ASSERT_EQ(reporter.records.size(), 1u);
    EXPECT_EQ(reporter.records[0].message, "bang");
    EXPECT_EQ(reporter.records[0].line, 2u);
    EXPECT_EQ(reporter.records[0].column, 3u);
    EXPECT_FALSE(lexer.advance());
    EXPECT_FALSE(lexer.advance());
    EXPECT_EQ(lexer.lastError().code, ErrSyntax);

    // Without a reporter the lexer throws the language's exceptions.
    SourceReader second(std::string("a b"));
    ToyLexer throwing(second, nullptr);
    try {
        throwing.reportExpectedSymbol(static_cast<int32_t>(ToyKind::Assign));
        ADD_FAILURE();
    } catch (const ExpectedSymbolError<ToyKind>& e) {
        EXPECT_EQ(e.expected(), ToyKind::Assign);
        EXPECT_EQ(e.error().message, "SyntaxError: Unexpected symbol: Word \"a\". Expected Assign");
    }
    SourceReader third(std::string("!"));
    EXPECT_THROW(ToyLexer(third, nullptr), SyntaxError);
}

TEST(Lexer, ErrorAtTheEndOfInputHasAPlace)
{
    SourceReader reader(std::string("a\nbc"));
    ToyLexer lexer(reader, nullptr);
    lexer.setThrowing(false);
    lexer.advance();
    lexer.advance();
    EXPECT_EQ(lexer.kind(), 0);
    lexer.reportExpectedSymbol(static_cast<int32_t>(ToyKind::Word));
    EXPECT_EQ(lexer.lastError().message, "Expected Word");
    EXPECT_EQ(lexer.lastError().line, 2u);
    EXPECT_EQ(lexer.lastError().column, 3u);
    EXPECT_EQ(lexer.lastError().offset, 4u);
}

TEST(KindNameTable, SplitsAtCommasAndDropsWhiteSpace)
{
    const KindNameTable table(" Undefined, Function Call ,Real\tNumber,");
    EXPECT_EQ(table.size(), 4u);
    EXPECT_EQ(table.name(1), "FunctionCall");
    EXPECT_EQ(table.name(2), "RealNumber");
    EXPECT_EQ(table.name(3), "");
    EXPECT_EQ(table.name(9), "Undefined");
}

TEST(CharClass, Members)
{
    for (const uint32_t c : {9u, 13u, 32u, 160u, 0xFEFFu, 0x1680u, 0x2000u, 0x200Au, 0x202Fu, 0x205Fu, 0x3000u})
        EXPECT_TRUE(chars::isWhiteSpace(c)) << c;
    for (const uint32_t c : {8u, 14u, 0x200Bu, 0x2028u})
        EXPECT_FALSE(chars::isWhiteSpace(c)) << c;
    EXPECT_FALSE(chars::isAsciiWhiteSpace(160));
    EXPECT_TRUE(chars::isHexDigit('f') && chars::isHexDigit('F') && !chars::isHexDigit('g'));
    EXPECT_EQ(chars::asAsciiByte(0xE4), 0xFF);
    EXPECT_EQ(chars::asAsciiByte('a'), 'a');
    EXPECT_EQ(chars::asUtf16Unit(0xD800), 0xFFFD);
    EXPECT_EQ(chars::asUtf16Unit(0x1F600), 0xFFFD);
    EXPECT_EQ(chars::asUtf16Unit(0x20AC), 0x20AC);
}

} // namespace
} // namespace quor::parsers
