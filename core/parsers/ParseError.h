#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/diag/Exception.h"
#include "core/parsers/SourceFiles.h"

namespace quor::parsers {

// Problem codes shared by every language of the parser framework. 1 to 3999 are errors, 4000 and above warnings.
enum ErrorCodes : int32_t {
    ErrNone = 0,
    ErrInternal = 1,
    ErrSyntax = 1000,
    ErrUnexpectedSymbol = 1001,
    ErrUnicodeEncoding = 1002,
    ErrExpectedAsap2Version = 2000,
    ErrExpectedProject = 2001,
    ErrExpectedA2mlDeclaration = 2002,
    ErrUnknownEnumValue = 2003,
    ErrDuplicateNameInAml = 2004,
    ErrUndeclaredIdentifier = 2005,
    ErrUndeclaredAmlIdentifier = 2006,
    ErrInvalidStringLength = 2007,
    ErrFailedToOpenFile = 3000,
    ErrFailedToReadFile = 3001,
    ErrNodeNotBound = 3002,
    ErrNullPtrField = 3003,
    ErrExpectedPtrOrListElement = 3004,
    ErrExpectedTag = 3005,
    ErrEnumClassNotDefined = 3006,
    ErrInvalidEnumIdentifier = 3007,
    ErrEnumClassDuplicateDefinition = 3008,
    ErrObjectAlreadyCreated = 3009,
    ErrRequiredObject = 3010,
    ErrIllegalIdentifier = 3011,
    ErrEnumValueNotSet = 3012,
    ErrExecution = 3013,
    WarnGeneric = 4000,
    WarnIgnoredUnexpectedNode = 4001,
    WarnInexactFloatConversion = 4002,
    WarnIntegerOutOfRange = 4003,
    WarnFeatureNotSupported = 4004,
    WarnDuplicateName = 4005,
    WarnSystemConstantNotDefined = 4006,
    WarnInvalidFormatString = 4007,
};

// True for the codes that end a parse (1 to 3999).
inline bool isErrorCode(int32_t code)
{
    return code > 0 && code < WarnGeneric;
}

// The name of a problem code ("SyntaxError", "Failed to open file", ...); "Error" for codes not in the table.
const char* errorCodeName(int32_t code);

// One problem found while parsing: its code, where it is and what it says (UTF-8).
struct ParseError {
    ParseError() = default;
    ParseError(const SourceLocation& location, std::string message, int32_t code);

    SourceLocation location() const { return SourceLocation{sourceName, line, column, offset, length}; }

    int32_t code = ErrNone;
    std::string sourceName;
    uint32_t line = 0;
    uint32_t column = 0;
    uint64_t offset = 0;
    uint64_t length = 0;
    std::string message;
};

// "name (line,column): message" when line and column are known, otherwise the message alone.
std::string formatWithLocation(const SourceLocation& location, std::string_view message);

// "Unexpected symbol: <kind> \"<text>\"."
std::string unexpectedText(std::string_view foundKindName, std::string_view tokenText);

// "Expected <kind>" when no token text is given, otherwise the unexpected-symbol text followed by " Expected <kind>".
std::string expectedText(std::string_view expectedKindName, std::string_view foundKindName, std::string_view tokenText);

// Base of the exceptions that carry a parse error record; its text is the record formatted with its location.
class ErrorException : public Exception {
public:
    ErrorException(const SourceLocation& location, const std::string& message, int32_t code);
    explicit ErrorException(ParseError error);

    const ParseError& error() const { return m_error; }

private:
    ParseError m_error;
};

// A syntax problem; its message is prefixed with "SyntaxError: ".
class SyntaxError : public ErrorException {
public:
    SyntaxError(const SourceLocation& location, const std::string& message, int32_t code = ErrSyntax);
};

// A name that the language does not allow as an identifier.
class IllegalIdentifierError : public SyntaxError {
public:
    IllegalIdentifierError(const SourceLocation& location, const std::string& name);
};

// A token of an unexpected kind; Kind is the token-kind enumeration of a language, named by its kindName().
template <class Kind> class UnexpectedSymbolError : public SyntaxError {
public:
    UnexpectedSymbolError(const SourceLocation& location, Kind found, std::string_view tokenText)
        : SyntaxError(location, unexpectedText(kindName(found), tokenText), ErrUnexpectedSymbol), m_found(found)
    {
    }

    Kind found() const { return m_found; }

private:
    Kind m_found;
};

// A token of another kind where a particular kind was required.
template <class Kind> class ExpectedSymbolError : public SyntaxError {
public:
    ExpectedSymbolError(const SourceLocation& location, Kind expected, Kind found, std::string_view tokenText)
        : SyntaxError(location, expectedText(kindName(expected), kindName(found), tokenText), ErrUnexpectedSymbol),
          m_expected(expected), m_found(found)
    {
    }

    Kind expected() const { return m_expected; }
    Kind found() const { return m_found; }

private:
    Kind m_expected;
    Kind m_found;
};

// An included file that could not be loaded.
class IncludeError : public ErrorException {
public:
    IncludeError(const SourceLocation& location, int32_t code, const std::string& fileName);

    const std::string& fileName() const { return m_fileName; }

private:
    std::string m_fileName;
};

// The exception a ThrowingReporter raises for an error record: "<code name>: <message>" at the record's location.
class ReporterError : public ErrorException {
public:
    explicit ReporterError(const ParseError& error);

    const ParseError& reported() const { return m_reported; }

private:
    ParseError m_reported;
};

// A text that cannot be converted to UTF-8: "EncodingError: " and the reason.
class EncodingException : public Exception {
public:
    explicit EncodingException(const std::string& message);
};

} // namespace quor::parsers
