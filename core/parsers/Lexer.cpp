#include "core/parsers/Lexer.h"

#include "core/parsers/Utf.h"

namespace quor::parsers {

Lexer::Lexer(SourceReader& reader, Reporter* reporter, KindNameFunction kindName)
    : m_reader(reader), m_reporter(reporter), m_kindName(kindName), m_throwing(reporter == nullptr)
{
    m_taken = m_reader.codePoint();
    m_takenStart = m_reader.codePointStart();
    m_charPosition = m_takenStart;
    m_resumePosition = m_takenStart;
    m_reader.advance();
}

bool Lexer::nextChar()
{
    if (!m_pendingInclude.empty()) {
        const int32_t code = m_reader.include(m_pendingInclude);
        const std::string name = std::move(m_pendingInclude);
        m_pendingInclude.clear();
        m_scanValue.clear();
        m_scanView = SourceView();
        if (code != 0)
            reportIncludeError(code, name);
    }
    m_taken = m_reader.codePoint();
    m_takenStart = m_reader.codePointStart();
    m_reader.advance();
    if (!m_reader.atEnd() || m_taken != 0) {
        m_ch = m_taken;
        m_charPosition = m_takenStart;
        return true;
    }
    m_ch = 0;
    m_charPosition = m_takenStart;
    return false;
}

bool Lexer::advance()
{
    m_resumePosition = m_takenStart;
    m_kind = m_scanKind;
    m_view = m_scanView;
    m_value.swap(m_scanValue);
    m_scanValue.clear();
    onShift();
    m_scanView = SourceView();
    m_scanKind = Undefined;
    if (!m_ok)
        return false;
    if (m_ch == 0 && !nextChar()) {
        m_scanView = SourceView(m_charPosition, m_charPosition);
        return false;
    }
    if (m_ch == SourceReader::kEndOfInclude) {
        m_scanKind = EndInclude;
        m_scanView = SourceView(m_charPosition, m_charPosition);
        nextChar();
        return true;
    }
    scanToken();
    return m_ok;
}

void Lexer::extend()
{
    if (m_scanView.empty())
        m_scanView = SourceView(m_charPosition, m_charPosition + 1);
    else
        m_scanView.setLast(m_charPosition + 1);
}

void Lexer::appendValue(uint32_t codePoint)
{
    appendUtf8(m_scanValue, codePoint);
}

bool Lexer::readLineComment()
{
    m_blockComment = false;
    m_scanKind = Comment;
    extend();
    for (;;) {
        if (!nextChar())
            return false;
        if (m_ch == '\r' || m_ch == '\n') {
            m_lastLineBreak = m_ch;
            m_ch = 0;
            return true;
        }
        extend();
    }
}

void Lexer::readBlockComment()
{
    m_blockComment = true;
    m_scanKind = Comment;
    extend();
    for (;;) {
        if (m_ch == '*' && m_reader.codePoint() == '/') {
            nextChar();
            extend();
            m_ch = 0;
            return;
        }
        if (!nextChar())
            return;
        extend();
    }
}

void Lexer::readOperator(const TokenTrie& operators)
{
    SourceView rememberedView(m_charPosition, m_charPosition);
    const char* rememberedPosition = m_charPosition;
    int32_t rememberedKind = Undefined;
    m_scanKind = Undefined;
    m_scanView = SourceView();
    for (;;) {
        extend();
        const TokenTrie::Match match = operators.longestMatch(m_scanView.text());
        const bool more = nextChar();
        if (match.node && match.end == m_scanView.last()) {
            rememberedKind = match.node->kind();
            rememberedView = m_scanView;
            rememberedPosition = more ? m_charPosition : nullptr;
        }
        if (!more || !operators.canExtend(m_scanView.text()))
            break;
    }
    m_scanKind = rememberedKind;
    m_scanView = rememberedKind == Undefined ? SourceView(rememberedPosition, rememberedPosition) : rememberedView;
    if (rememberedPosition == nullptr) // the operator ran to the end of input
        return;
    if (m_ch != 0 && rememberedPosition == m_charPosition)
        return;
    m_reader.seek(rememberedPosition);
    nextChar();
}

void Lexer::keywordKind(const TokenTrie& keywords)
{
    if (const int32_t kind = keywords.kindOf(m_scanView.text()))
        m_scanKind = kind;
}

SourceLocation Lexer::locate(const char* position) const
{
    SourceLocation location = m_reader.locate(position);
    if (location.line != 0 || position == nullptr)
        return location;
    const SourceFilesPtr& files = m_reader.sourceFiles();
    for (size_t i = 0; i < files->size(); ++i) {
        const SourceFilePtr& file = files->at(i);
        if (position != file->end())
            continue;
        const size_t line = file->lineAt(position);
        location.sourceName = file->name();
        location.line = static_cast<uint32_t>(line + 1);
        location.column = static_cast<uint32_t>(position - file->lineStart(line) + 1);
        location.offset = static_cast<uint64_t>(position - file->begin());
        break;
    }
    return location;
}

SourceLocation Lexer::locate(const SourceView& view) const
{
    SourceLocation location = locate(view.first());
    if (location.line != 0)
        location.length = view.size();
    return location;
}

void Lexer::fail()
{
    m_ok = false;
    m_reader.stop();
    m_ch = 0;
}

void Lexer::report(ParseError error)
{
    m_lastError = std::move(error);
    fail();
    if (m_reporter)
        m_reporter->report(m_lastError);
    if (!m_throwing)
        return;
    const SourceLocation location = m_lastError.location();
    if (m_lastError.code == ErrSyntax) {
        // The record holds the bare message; the exception adds its prefix.
        throw SyntaxError(location, m_lastError.message, ErrSyntax);
    }
    if (m_lastError.code == ErrIllegalIdentifier)
        throw IllegalIdentifierError(location, m_lastError.message);
    throw ErrorException(ParseError(m_lastError));
}

void Lexer::reportSyntaxError(const std::string& message, const SourceLocation& location)
{
    report(ParseError(location, message, ErrSyntax));
}

void Lexer::reportIncludeError(int32_t code, const std::string& fileName)
{
    const IncludeError error(locate(m_charPosition), code, fileName);
    m_lastError = error.error();
    fail();
    if (m_reporter)
        m_reporter->report(m_lastError);
    if (m_throwing)
        throw error;
}

void Lexer::reportUnexpectedSymbol(int32_t found, const SourceView& view)
{
    ParseError error(locate(view), unexpectedText(nameOfKind(found), view.text()), ErrUnexpectedSymbol);
    m_lastError = error;
    fail();
    if (m_reporter)
        m_reporter->report(m_lastError);
    if (m_throwing)
        throwUnexpectedSymbol(error, found, view.text());
}

void Lexer::reportExpectedSymbol(int32_t expected)
{
    fail();
    const int32_t found = m_kind;
    const SourceView at = m_view;
    ParseError error(locate(at.first() ? at : SourceView(m_charPosition, m_charPosition)),
                     expectedText(nameOfKind(expected), nameOfKind(found), at.text()), ErrUnexpectedSymbol);
    m_lastError = error;
    if (m_reporter)
        m_reporter->report(m_lastError);
    if (m_throwing)
        throwExpectedSymbol(error, expected, found, at.text());
}

void Lexer::reportError(const std::string& message, int32_t code)
{
    report(ParseError(locate(m_view), message, code));
}

void Lexer::throwUnexpectedSymbol(const ParseError& error, int32_t, std::string_view)
{
    throw SyntaxError(error.location(), error.message, ErrUnexpectedSymbol);
}

void Lexer::throwExpectedSymbol(const ParseError& error, int32_t, int32_t, std::string_view)
{
    throw SyntaxError(error.location(), error.message, ErrUnexpectedSymbol);
}

KindNameTable::KindNameTable(std::string_view names)
{
    std::string current;
    for (const char c : names) {
        if (c == ',') {
            m_names.push_back(std::move(current));
            current.clear();
        } else if (!(c == ' ' || (c >= 9 && c <= 13))) {
            current.push_back(c);
        }
    }
    m_names.push_back(std::move(current));
}

const std::string& KindNameTable::name(int32_t kind) const
{
    if (kind < 0 || static_cast<size_t>(kind) >= m_names.size())
        return m_undefined;
    return m_names[static_cast<size_t>(kind)];
}

} // namespace quor::parsers
