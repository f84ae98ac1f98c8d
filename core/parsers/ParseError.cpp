#include "core/parsers/ParseError.h"

namespace quor::parsers {

namespace {

String wideText(std::string_view utf8Text)
{
    return String::fromMultiByte(65001, utf8Text.data(), utf8Text.size());
}

} // namespace

const char* errorCodeName(int32_t code)
{
    switch (code) {
    case ErrNone:
        return "None";
    case ErrInternal:
        return "Internal";
    case ErrSyntax:
        return "SyntaxError";
    case ErrUnexpectedSymbol:
        return "Unexpected Symbol";
    case ErrUnicodeEncoding:
        return "Unicode Encoding";
    case ErrExpectedAsap2Version:
        return "Expected ASAP2_VERSION";
    case ErrExpectedProject:
        return "Expected PROJECT";
    case ErrExpectedA2mlDeclaration:
        return "Expected A2ML Declaration";
    case ErrUnknownEnumValue:
        return "Unknown Enum Value";
    case ErrDuplicateNameInAml:
        return "Duplicate Name in AML";
    case ErrUndeclaredIdentifier:
        return "Undeclared identifier";
    case ErrUndeclaredAmlIdentifier:
        return "Undeclared AML identifier";
    case ErrInvalidStringLength:
        return "Invalid string length";
    case ErrFailedToOpenFile:
        return "Failed to open file";
    case ErrFailedToReadFile:
        return "Failed to read from file";
    case ErrNodeNotBound:
        return "Node not bound";
    case ErrNullPtrField:
        return "Attemped to access null Ptr field";
    case ErrExpectedPtrOrListElement:
        return "Expected Ptr or List element";
    case ErrExpectedTag:
        return "Expected tag";
    case ErrEnumClassNotDefined:
        return "Enum class not defined";
    case ErrInvalidEnumIdentifier:
        return "Invalid enum identifier";
    case ErrEnumClassDuplicateDefinition:
        return "Enum class duplicate definition";
    case ErrObjectAlreadyCreated:
        return "Object already created";
    case ErrRequiredObject:
        return "Required object";
    case ErrIllegalIdentifier:
        return "Illegal identifier";
    case ErrEnumValueNotSet:
        return "Enum value not set";
    case ErrExecution:
        return "Execution error";
    case WarnGeneric:
        return "Warning";
    case WarnIgnoredUnexpectedNode:
        return "Ignored unexpected node";
    case WarnInexactFloatConversion:
        return "Inexact floating point type conversion";
    case WarnIntegerOutOfRange:
        return "Integer out of range of underlying type";
    case WarnFeatureNotSupported:
        return "Feature not supported";
    case WarnDuplicateName:
        return "Duplicate name";
    case WarnSystemConstantNotDefined:
        return "System constant not defined";
    case WarnInvalidFormatString:
        return "Invalid format string";
    default:
        return "Error";
    }
}

ParseError::ParseError(const SourceLocation& location, std::string message, int32_t code)
    : code(code), sourceName(location.sourceName), line(location.line), column(location.column),
      offset(location.offset), length(location.length), message(std::move(message))
{
}

std::string formatWithLocation(const SourceLocation& location, std::string_view message)
{
    if (location.line == 0 || location.column == 0)
        return std::string(message);
    std::string text = location.sourceName;
    text += " (";
    text += std::to_string(location.line);
    text += ',';
    text += std::to_string(location.column);
    text += "): ";
    text += message;
    return text;
}

std::string unexpectedText(std::string_view foundKindName, std::string_view tokenText)
{
    std::string text = "Unexpected symbol: ";
    text += foundKindName;
    text += " \"";
    text += tokenText;
    text += "\".";
    return text;
}

std::string expectedText(std::string_view expectedKindName, std::string_view foundKindName, std::string_view tokenText)
{
    if (tokenText.empty())
        return "Expected " + std::string(expectedKindName);
    std::string text = "Unexpected symbol: ";
    text += foundKindName;
    text += " \"";
    text += tokenText;
    text += "\". Expected ";
    text += expectedKindName;
    return text;
}

ErrorException::ErrorException(const SourceLocation& location, const std::string& message, int32_t code)
    : Exception(wideText(formatWithLocation(location, message))), m_error(location, message, code)
{
}

ErrorException::ErrorException(ParseError error)
    : Exception(wideText(formatWithLocation(error.location(), error.message))), m_error(std::move(error))
{
}

SyntaxError::SyntaxError(const SourceLocation& location, const std::string& message, int32_t code)
    : ErrorException(location, "SyntaxError: " + message, code)
{
}

IllegalIdentifierError::IllegalIdentifierError(const SourceLocation& location, const std::string& name)
    : SyntaxError(location, "Illegal Identifier: \"" + name + "\"", ErrIllegalIdentifier)
{
}

IncludeError::IncludeError(const SourceLocation& location, int32_t code, const std::string& fileName)
    : ErrorException(location, "including file: \"" + fileName + "\"", code), m_fileName(fileName)
{
}

ReporterError::ReporterError(const ParseError& error)
    : ErrorException(error.location(), std::string(errorCodeName(error.code)) + ": " + error.message, error.code),
      m_reported(error)
{
}

EncodingException::EncodingException(const std::string& message) : Exception("EncodingError: " + wideText(message))
{
}

} // namespace quor::parsers
