#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/parsers/ParseError.h"
#include "core/parsers/Reporter.h"
#include "core/parsers/SourceReader.h"
#include "core/parsers/TokenTrie.h"

namespace quor::parsers {

// The token kinds every language shares: 0 is the end of input or an unknown character, 1 the end of an included
// text and 2 a comment (a language may use its own kind instead).
enum LexerKind : int32_t { Undefined = 0, EndInclude = 1, Comment = 2 };

// The tokenizer base of the text languages. It reads code points from a SourceReader, keeps the current token and
// one token of lookahead (the scan token), records token texts as views into the loaded text and decoded values as
// UTF-8, and reports errors through a Reporter or, without one, by throwing. A language supplies the scanner.
class Lexer {
public:
    using KindNameFunction = std::string (*)(int32_t kind);

    // Takes the reader's current code point and advances the reader; no token is read yet.
    Lexer(SourceReader& reader, Reporter* reporter, KindNameFunction kindName);
    virtual ~Lexer() = default;
    Lexer(const Lexer&) = delete;
    Lexer& operator=(const Lexer&) = delete;

    // Makes the scan token current and scans the next one. Answers the ok flag, or false at the end of input.
    bool advance();

    int32_t kind() const { return m_kind; }
    const SourceView& view() const { return m_view; }
    const std::string& value() const { return m_value; }
    int32_t scanKind() const { return m_scanKind; }
    const SourceView& scanView() const { return m_scanView; }
    const std::string& scanValue() const { return m_scanValue; }
    // Where reading again rebuilds the token being scanned.
    const char* resumePosition() const { return m_resumePosition; }

    bool ok() const { return m_ok; }
    bool throwing() const { return m_throwing; }
    void setThrowing(bool throwing) { m_throwing = throwing; }
    const ParseError& lastError() const { return m_lastError; }
    SourceReader& reader() const { return m_reader; }
    std::string nameOfKind(int32_t kind) const { return m_kindName(kind); }

    // Source name, line, column, offset and length of a view; the end of a text is located behind its last
    // character (an error at the end of input has a place too).
    SourceLocation locate(const SourceView& view) const;
    SourceLocation locate(const char* position) const;

    // Error operations: the first report clears ok, stops the reader and, in throwing mode, throws.
    void report(ParseError error);
    void reportSyntaxError(const std::string& message, const SourceLocation& location);
    void reportIncludeError(int32_t code, const std::string& fileName);
    void reportUnexpectedSymbol(int32_t found, const SourceView& view);
    // The current token is the one met instead of the expected kind.
    void reportExpectedSymbol(int32_t expected);
    // At the location of the current token.
    void reportError(const std::string& message, int32_t code);

    // Queues an include: the next nextChar opens that text.
    void includeNext(std::string name) { m_pendingInclude = std::move(name); }

protected:
    // Reads one token into the scan fields; the current character is ch (not yet part of any token).
    virtual void scanToken() = 0;
    // Called when the scan token has become the current one, for languages that keep more per token.
    virtual void onShift() {}
    // Throwing-mode exceptions of the language's kind enumeration.
    [[noreturn]] virtual void throwUnexpectedSymbol(const ParseError& error, int32_t found, std::string_view text);
    [[noreturn]] virtual void throwExpectedSymbol(const ParseError& error, int32_t expected, int32_t found,
                                                  std::string_view text);

    // Moves to the next character; false (and ch 0) at the end of input.
    bool nextChar();
    // Adds the current character to the scan view.
    void extend();
    void appendValue(uint32_t codePoint);
    // "#..." or "//..." up to the line break, which is consumed but not part of the view; false at the end of input.
    bool readLineComment();
    // Up to and including "*/"; an unterminated comment ends silently at the end of input.
    void readBlockComment();
    // Maximal munch over the operator trie; characters behind the longest operator are read again.
    void readOperator(const TokenTrie& operators);
    // Replaces the scan kind when the scan view is a keyword.
    void keywordKind(const TokenTrie& keywords);

    // Makes the code point taken at construction the current character, unless the input is empty.
    void startWithTakenCharacter()
    {
        if (m_taken != 0 || !m_reader.atEnd()) {
            m_ch = m_taken;
            m_charPosition = m_takenStart;
        }
    }

    // Start of the character after the current one (or the end of its text).
    const char* nextPosition() const { return m_reader.codePointStart(); }

    uint32_t m_ch = 0; // 0: consumed, read the next one
    const char* m_charPosition = nullptr;
    uint32_t m_lastLineBreak = 0;
    bool m_blockComment = false;
    bool m_languageFlag = false;
    int32_t m_scanKind = Undefined;
    SourceView m_scanView;
    std::string m_scanValue;

private:
    void fail();

    SourceReader& m_reader;
    uint32_t m_taken = 0;
    const char* m_takenStart = nullptr;
    Reporter* m_reporter;
    KindNameFunction m_kindName;
    const char* m_resumePosition = nullptr;
    bool m_ok = true;
    bool m_throwing;
    std::string m_pendingInclude;
    ParseError m_lastError;
    int32_t m_kind = Undefined;
    SourceView m_view;
    std::string m_value;
};

// A lexer whose kinds are the enumeration Kind, named by the language's kindName(Kind) (found by argument-dependent
// lookup); throwing mode raises UnexpectedSymbolError<Kind> and ExpectedSymbolError<Kind>.
template <class Kind> class LanguageLexer : public Lexer {
public:
    LanguageLexer(SourceReader& reader, Reporter* reporter) : Lexer(reader, reporter, &nameOf) {}

    Kind token() const { return static_cast<Kind>(kind()); }
    Kind lookahead() const { return static_cast<Kind>(scanKind()); }

protected:
    [[noreturn]] void throwUnexpectedSymbol(const ParseError& error, int32_t found, std::string_view text) override
    {
        throw UnexpectedSymbolError<Kind>(error.location(), static_cast<Kind>(found), text);
    }
    [[noreturn]] void throwExpectedSymbol(const ParseError& error, int32_t expected, int32_t found,
                                          std::string_view text) override
    {
        throw ExpectedSymbolError<Kind>(error.location(), static_cast<Kind>(expected), static_cast<Kind>(found), text);
    }

private:
    static std::string nameOf(int32_t kind) { return std::string(kindName(static_cast<Kind>(kind))); }
};

// A language's kind names given as one comma-separated text; white space is dropped from every name. Entry k is
// the name of kind k; kinds beyond the table are named "Undefined".
class KindNameTable {
public:
    explicit KindNameTable(std::string_view names);

    const std::string& name(int32_t kind) const;
    size_t size() const { return m_names.size(); }

private:
    std::vector<std::string> m_names;
    std::string m_undefined = "Undefined";
};

} // namespace quor::parsers
