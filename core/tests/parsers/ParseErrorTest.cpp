#include "core/parsers/ParseError.h"

#include <gtest/gtest.h>

#include "core/parsers/JsonException.h"
#include "core/parsers/Reporter.h"

namespace quor::parsers::test_lang {

enum class Symbol { Number, Comma, Eof };

inline const char* kindName(Symbol kind)
{
    static const char* const names[] = {"Number", "Comma", "Eof"};
    return names[static_cast<int>(kind)];
}

} // namespace quor::parsers::test_lang

namespace {

using namespace quor::parsers;
using quor::String;

const SourceLocation kAt{"n", 2, 7, 15, 3};

String wide(const std::string& utf8)
{
    return String::FromUTF8(utf8.c_str());
}

TEST(ParseErrorTest, CodeNames)
{
    const std::pair<int32_t, const char*> rows[] = {
        {0, "None"},
        {1, "Internal"},
        {1000, "SyntaxError"},
        {1001, "Unexpected Symbol"},
        {2000, "Expected ASAP2_VERSION"},
        {2007, "Invalid string length"},
        {3000, "Failed to open file"},
        {3003, "Attemped to access null Ptr field"},
        {3013, "Execution error"},
        {4000, "Warning"},
        {4007, "Invalid format string"},
        {2, "Error"},
        {3014, "Error"},
        {4008, "Error"},
        {-1, "Error"},
    };
    for (const auto& [code, name] : rows)
        EXPECT_STREQ(errorCodeName(code), name) << code;
}

TEST(ParseErrorTest, Texts)
{
    EXPECT_EQ(formatWithLocation(kAt, "m"), "n (2,7): m");
    EXPECT_EQ(formatWithLocation(SourceLocation{"n", 0, 7, 0, 0}, "m"), "m");
    EXPECT_EQ(formatWithLocation(SourceLocation{"n", 2, 0, 0, 0}, "m"), "m");
    EXPECT_EQ(unexpectedText("Comma", ","), "Unexpected symbol: Comma \",\".");
    EXPECT_EQ(expectedText("Number", "Comma", ","), "Unexpected symbol: Comma \",\". Expected Number");
    EXPECT_EQ(expectedText("Number", "Eof", ""), "Expected Number");
}

TEST(ParseErrorTest, ExceptionsCarryFormattedRecords)
{
    const SyntaxError syntax(kAt, "m");
    EXPECT_EQ(syntax.message(), String("n (2,7): SyntaxError: m"));
    EXPECT_EQ(syntax.error().message, "SyntaxError: m");
    EXPECT_EQ(syntax.error().code, ErrSyntax);
    EXPECT_EQ(syntax.error().location(), kAt);

    // Without line and column the text is the bare message; UTF-8 reaches the wide text intact.
    const ErrorException plain(SourceLocation{}, "caf\xC3\xA9", 5);
    EXPECT_EQ(plain.message(), wide("caf\xC3\xA9"));

    const IllegalIdentifierError illegal(kAt, "x y");
    EXPECT_EQ(illegal.error().code, ErrIllegalIdentifier);
    EXPECT_EQ(illegal.error().message, "SyntaxError: Illegal Identifier: \"x y\"");

    using test_lang::Symbol;
    const ExpectedSymbolError<Symbol> expected(kAt, Symbol::Number, Symbol::Comma, ",");
    EXPECT_EQ(expected.error().code, ErrUnexpectedSymbol);
    EXPECT_EQ(expected.error().message, "SyntaxError: Unexpected symbol: Comma \",\". Expected Number");
    EXPECT_EQ(expected.expected(), Symbol::Number);
    const UnexpectedSymbolError<Symbol> unexpected(kAt, Symbol::Eof, "");
    EXPECT_EQ(unexpected.message(), String("n (2,7): SyntaxError: Unexpected symbol: Eof \"\"."));

    const IncludeError include(kAt, ErrFailedToOpenFile, "a.inc");
    EXPECT_EQ(include.error().message, "including file: \"a.inc\"");
    EXPECT_EQ(include.error().code, ErrFailedToOpenFile);
    EXPECT_EQ(include.fileName(), "a.inc");

    const ReporterError reported(ParseError(kAt, "x.txt", ErrFailedToOpenFile));
    EXPECT_EQ(reported.error().message, "Failed to open file: x.txt");
    EXPECT_EQ(reported.message(), String("n (2,7): Failed to open file: x.txt"));
    EXPECT_EQ(reported.reported().message, "x.txt");

    EXPECT_EQ(EncodingException("bad").message(), String("EncodingError: bad"));
    EXPECT_STREQ(quor::JsonInvalidType().what(), "JsonInvalidType");
    EXPECT_STREQ(quor::JsonUnhandledType().what(), "JsonUnhandledType");
}

TEST(ParseErrorTest, ThrowingReporterThrowsOnlyErrors)
{
    ThrowingReporter reporter;
    const std::pair<int32_t, bool> rows[] = {{0, false},    {1, true},     {1000, true}, {3999, true},
                                             {4000, false}, {4001, false}, {-5, true}};
    for (const auto& [code, throws] : rows) {
        const ParseError error(kAt, "m", code);
        if (throws)
            EXPECT_THROW(reporter.report(error), ReporterError) << code;
        else
            EXPECT_NO_THROW(reporter.report(error)) << code;
    }
}

} // namespace
