#include "maths/MathLexer.h"

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "core/parsers/CharClass.h"

namespace zel {

namespace chars = quor::parsers::chars;
using quor::parsers::SourceView;

namespace {

const quor::parsers::TokenTrie& mathOperatorTrie()
{
    static const quor::parsers::TokenTrie trie{
        {"+", code(MathOp::Add)},
        {"-", code(MathOp::Subtract)},
        {"*", code(MathOp::Multiply)},
        {"/", code(MathOp::Divide)},
        {"%", code(MathOp::Remainder)},
        {"**", code(MathOp::Power)},
        {"<<", code(MathOp::ShiftLeft)},
        {">>", code(MathOp::ShiftRight)},
        {"&", code(MathOp::BitAnd)},
        {"|", code(MathOp::BitOr)},
        {"^", code(MathOp::BitXor)},
        {"&&", code(MathOp::LogicalAnd)},
        {"||", code(MathOp::LogicalOr)},
        {"==", code(MathOp::Equal)},
        {"!=", code(MathOp::NotEqual)},
        {">", code(MathOp::Greater)},
        {"<", code(MathOp::Less)},
        {">=", code(MathOp::GreaterEqual)},
        {"<=", code(MathOp::LessEqual)},
        {"!", code(MathOp::Not)},
        {"~", code(MathOp::BitNot)},
        {"=", code(MathOp::Assign)},
        {"+=", code(MathOp::AddAssign)},
        {"-=", code(MathOp::SubtractAssign)},
        {"*=", code(MathOp::MultiplyAssign)},
        {"/=", code(MathOp::DivideAssign)},
        {"%=", code(MathOp::RemainderAssign)},
        {"<<=", code(MathOp::ShiftLeftAssign)},
        {">>=", code(MathOp::ShiftRightAssign)},
        {"&=", code(MathOp::BitAndAssign)},
        {"|=", code(MathOp::BitOrAssign)},
        {"^=", code(MathOp::BitXorAssign)},
    };
    return trie;
}

bool isMathOperatorStart(uint32_t c)
{
    return chars::isOneOf(c, "+-*/%<>&|^=!~");
}

// Names take any code point from 128 up, except white space: a no-break or ideographic space ends a name.
bool isMathWordStart(uint32_t c)
{
    return chars::isAsciiLetter(c) || c == '_' || (c >= 128 && !chars::isWhiteSpace(c));
}

} // namespace

MathLexer::MathLexer(quor::parsers::SourceReader& reader, quor::parsers::Reporter* reporter)
    : LanguageLexer<MathOp>(reader, reporter)
{
    const auto& files = reader.sourceFiles();
    m_textBegin = files && files->size() > 0 ? files->at(0)->begin() : nullptr;
    startWithTakenCharacter();
    // Two steps: the first scans the first token, the second makes it current and scans the one after it.
    advance();
    advance();
}

int32_t MathLexer::offsetOf(const char* position) const
{
    if (position == nullptr || m_textBegin == nullptr)
        return -1;
    return static_cast<int32_t>(position - m_textBegin);
}

void MathLexer::onShift()
{
    m_bits = m_scanBits;
    m_suffixed = m_scanSuffixed;
    m_scanBits = 0;
    m_scanSuffixed = false;
}

bool MathLexer::isWordChar(uint32_t c) const
{
    return isMathWordStart(c) || chars::isDigit(c);
}

void MathLexer::finishAt(const char* start, MathOp kind)
{
    m_scanKind = code(kind);
    m_scanView = SourceView(start, m_charPosition);
}

void MathLexer::syntaxError(const char* start, const char* end, const char* message)
{
    reportSyntaxError(message, locate(SourceView(start, end)));
}

void MathLexer::scanToken()
{
    // White space and comments between tokens; ch is the first character not yet part of a token.
    for (;;) {
        if (chars::isWhiteSpace(m_ch)) {
            if (!nextChar()) {
                m_scanView = SourceView(m_charPosition, m_charPosition);
                return;
            }
            continue;
        }
        if (m_ch == '#') {
            while (!chars::isLineBreak(m_ch)) {
                if (!nextChar()) {
                    m_scanView = SourceView(m_charPosition, m_charPosition);
                    return;
                }
            }
            continue;
        }
        break;
    }

    const char* start = m_charPosition;
    const uint32_t c = m_ch;
    if (c == '\'') {
        scanQuoted('\'', MathOp::Channel, "Unterminated channel name");
    } else if (c == '[') {
        scanQuoted(']', MathOp::Units, "Unterminated units");
    } else if (c == '$') {
        scanInput();
    } else if (chars::isDigit(c) || (c == '.' && chars::isDigit(reader().codePoint()))) {
        scanNumber();
    } else if (isMathWordStart(c)) {
        while (nextChar() && isWordChar(m_ch)) {
        }
        finishAt(start, MathOp::Identifier);
        m_scanValue.assign(m_scanView.text());
    } else if (isMathOperatorStart(c)) {
        readOperator(mathOperatorTrie());
    } else {
        MathOp kind = MathOp::Undefined;
        switch (c) {
        case '(':
            kind = MathOp::LeftParen;
            break;
        case ')':
            kind = MathOp::RightParen;
            break;
        case ',':
            kind = MathOp::Comma;
            break;
        case ';':
            kind = MathOp::Semicolon;
            break;
        default:
            break;
        }
        nextChar();
        finishAt(start, kind);
    }
}

void MathLexer::scanQuoted(uint32_t close, MathOp kind, const char* unterminatedText)
{
    const char* start = m_charPosition;
    for (;;) {
        if (!nextChar()) {
            syntaxError(start, start + 1, unterminatedText);
            return;
        }
        if (m_ch == close)
            break;
    }
    const char* innerEnd = m_charPosition;
    nextChar();
    finishAt(start, kind);
    std::string_view inner(start + 1, static_cast<size_t>(innerEnd - start - 1));
    if (kind == MathOp::Units) {
        const auto first = inner.find_first_not_of(" \t\r\n\f\v");
        inner = first == std::string_view::npos ? std::string_view() : inner.substr(first);
        inner = inner.substr(0, inner.find_last_not_of(" \t\r\n\f\v") + 1);
    }
    m_scanValue.assign(inner);
}

void MathLexer::scanInput()
{
    const char* start = m_charPosition;
    bool valid = nextChar() && chars::isDigit(m_ch) && m_ch != '0';
    uint64_t value = 0;
    if (valid) {
        do {
            const uint64_t digit = m_ch - '0';
            if (value > (std::numeric_limits<uint32_t>::max() - digit) / 10)
                valid = false;
            else
                value = value * 10 + digit;
        } while (nextChar() && chars::isDigit(m_ch));
        if (isWordChar(m_ch))
            valid = false;
    }
    if (!valid) {
        while (isWordChar(m_ch) && nextChar()) {
        }
        syntaxError(start, m_charPosition, "Invalid input variable");
        return;
    }
    finishAt(start, MathOp::InputVariable);
    m_scanBits = value - 1;
    m_scanValue.assign(m_scanView.text());
}

void MathLexer::scanNumber()
{
    const char* start = m_charPosition;
    bool more = true;
    bool valid = true;
    MathOp kind = MathOp::Integer;
    uint64_t value = 0;

    auto consumeWordRest = [&] {
        while (more && isWordChar(m_ch))
            more = nextChar();
    };

    if (m_ch == '0' && (reader().codePoint() == 'x' || reader().codePoint() == 'X')) {
        nextChar();
        more = nextChar();
        kind = MathOp::UnsignedInteger;
        m_scanSuffixed = true;
        int digits = 0;
        while (more && chars::isHexDigit(m_ch)) {
            const uint64_t digit = chars::isDigit(m_ch) ? m_ch - '0' : (m_ch | 0x20) - 'a' + 10;
            if (value >> 60)
                valid = false;
            value = (value << 4) | digit;
            ++digits;
            more = nextChar();
        }
        if (digits == 0)
            valid = false;
    } else {
        bool real = false;
        while (more && chars::isDigit(m_ch))
            more = nextChar();
        if (more && m_ch == '.') {
            real = true;
            more = nextChar();
            while (more && chars::isDigit(m_ch))
                more = nextChar();
        }
        if (more && (m_ch == 'e' || m_ch == 'E')) {
            real = true;
            more = nextChar();
            if (more && chars::isSign(m_ch))
                more = nextChar();
            if (!more || !chars::isDigit(m_ch))
                valid = false;
            while (more && chars::isDigit(m_ch))
                more = nextChar();
        }
        const std::string_view text(start, static_cast<size_t>(m_charPosition - start));
        if (real) {
            kind = MathOp::Real;
            if (valid) {
                const std::string copy(text);
                const double parsed = std::strtod(copy.c_str(), nullptr);
                if (std::isinf(parsed))
                    valid = false;
                value = std::bit_cast<uint64_t>(parsed);
            }
        } else {
            for (const char digit : text) {
                const uint64_t d = static_cast<uint64_t>(digit - '0');
                if (value > (std::numeric_limits<uint64_t>::max() - d) / 10) {
                    valid = false;
                    break;
                }
                value = value * 10 + d;
            }
            if (value > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
                kind = MathOp::UnsignedInteger;
        }
    }
    if (valid && more && kind != MathOp::Real && chars::isOneOf(m_ch, "uUiI")) {
        kind = (m_ch == 'u' || m_ch == 'U') ? MathOp::UnsignedInteger : MathOp::Integer;
        m_scanSuffixed = true;
        more = nextChar();
    }
    if (more && isWordChar(m_ch)) {
        valid = false;
        consumeWordRest();
    }
    if (!valid) {
        syntaxError(start, m_charPosition, "Invalid number");
        return;
    }
    finishAt(start, kind);
    m_scanBits = value;
    m_scanValue.assign(m_scanView.text());
}

} // namespace zel
