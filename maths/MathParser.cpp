#include "maths/MathParser.h"

#include <bit>

namespace zel {

namespace {

constexpr int kLowestMathBinaryClass = 12;

quor::String parserText(std::string_view text)
{
    return quor::String::fromMultiByte(65001, text.data(), text.size());
}

// Tokens after which no expression can start at the statement level; they end the statement loop quietly.
bool endsMathStatements(MathOp kind)
{
    return kind == MathOp::Semicolon || kind == MathOp::RightParen;
}

} // namespace

int binaryClass(MathOp op)
{
    switch (op) {
    case MathOp::Multiply:
    case MathOp::Divide:
    case MathOp::Remainder:
    case MathOp::Power:
        return 3;
    case MathOp::Add:
    case MathOp::Subtract:
        return 4;
    case MathOp::ShiftLeft:
    case MathOp::ShiftRight:
        return 5;
    case MathOp::Greater:
    case MathOp::Less:
    case MathOp::GreaterEqual:
    case MathOp::LessEqual:
        return 6;
    case MathOp::Equal:
    case MathOp::NotEqual:
        return 7;
    case MathOp::BitAnd:
        return 8;
    case MathOp::BitXor:
        return 9;
    case MathOp::BitOr:
        return 10;
    case MathOp::LogicalAnd:
        return 11;
    case MathOp::LogicalOr:
        return 12;
    default:
        return 0;
    }
}

MathParser::MathParser(MathLexer& lexer, IMathProgramBuilder& builder, std::vector<MathSymbolRef>* symbols,
                       const MathConstantLookup& constants)
    : m_lexer(lexer), m_builder(builder), m_symbols(symbols), m_constants(constants)
{
}

bool MathParser::parseStatement()
{
    if (!m_lexer.ok() || !m_lexer.hasInput() || endsMathStatements(token()))
        return false;
    return parseExpression();
}

void MathParser::expect(MathOp kind)
{
    if (m_lexer.ok())
        m_lexer.reportExpectedSymbol(code(kind));
}

bool MathParser::accept(MathOp kind)
{
    if (token() != kind || !m_lexer.ok())
        return false;
    m_lastEnd = m_lexer.view().last();
    m_lexer.advance();
    return true;
}

MathSpan MathParser::spanFrom(const char* start) const
{
    return MathSpan{m_lexer.offsetOf(start), static_cast<int32_t>(m_lastEnd - start)};
}

MathSpan MathParser::tokenSpan() const
{
    const auto& view = m_lexer.view();
    return MathSpan{m_lexer.offsetOf(view.first()), static_cast<int32_t>(view.size())};
}

void MathParser::addSymbol(const MathSpan& span, std::string_view name, MathOp kind, int32_t argumentCount)
{
    if (!m_symbols)
        return;
    m_symbols->push_back(
        MathSymbolRef{span.position, span.position + span.length, parserText(name), kind, argumentCount});
}

bool MathParser::enter()
{
    if (++m_depth <= kMaxDepth)
        return true;
    if (m_lexer.ok())
        m_lexer.reportSyntaxError("Expression nested too deeply", m_lexer.locate(m_lexer.view()));
    return false;
}

bool MathParser::parseExpression()
{
    if (!enter()) {
        leave();
        return false;
    }
    const bool ok = parseAssignment();
    leave();
    return ok;
}

bool MathParser::parseAssignment()
{
    const char* start = tokenStart();
    if (!parseBinary(kLowestMathBinaryClass))
        return false;
    const MathOp op = token();
    if (!isAssignment(op))
        return true;
    accept(op);
    if (!parseExpression())
        return false;
    m_builder.appendOperator(op, 0, spanFrom(start));
    return true;
}

bool MathParser::parseBinary(int maxClass)
{
    const char* start = tokenStart();
    if (!parseUnary())
        return false;
    for (;;) {
        const MathOp op = token();
        const int opClass = binaryClass(op);
        if (opClass == 0 || opClass > maxClass)
            return true;
        accept(op);
        // Operators of the same class associate to the left: the right operand only takes tighter classes.
        if (!parseBinary(opClass - 1))
            return false;
        m_builder.appendOperator(op, 0, spanFrom(start));
    }
}

bool MathParser::parseUnary()
{
    if (!m_lexer.ok())
        return false;
    const MathOp op = token();
    if (op != MathOp::Subtract && op != MathOp::Not && op != MathOp::BitNot && op != MathOp::Add)
        return parsePostfix();
    const char* start = tokenStart();
    if (!enter()) {
        leave();
        return false;
    }
    accept(op);
    const bool ok = parseUnary();
    leave();
    if (!ok)
        return false;
    if (op != MathOp::Add)
        m_builder.appendOperator(op == MathOp::Subtract ? MathOp::Negate : op, 0, spanFrom(start));
    return true;
}

bool MathParser::parsePostfix()
{
    const char* start = tokenStart();
    if (!parsePrimary())
        return false;
    while (token() == MathOp::Units && m_lexer.ok()) {
        const std::string unit = m_lexer.value();
        addSymbol(tokenSpan(), unit, MathOp::Units);
        accept(MathOp::Units);
        m_builder.convertUnits(unit, spanFrom(start));
    }
    return true;
}

bool MathParser::parsePrimary()
{
    if (!m_lexer.ok())
        return false;
    const MathOp kind = token();
    const char* start = tokenStart();
    switch (kind) {
    case MathOp::Integer:
    case MathOp::UnsignedInteger:
    case MathOp::Real: {
        const uint64_t bits = m_lexer.bits();
        accept(kind);
        m_builder.pushNumber(kind, bits, spanFrom(start));
        return true;
    }
    case MathOp::Channel: {
        const std::string name = m_lexer.value();
        accept(kind);
        addSymbol(spanFrom(start), name, MathOp::Channel);
        m_builder.pushChannel(name, spanFrom(start));
        return true;
    }
    case MathOp::InputVariable: {
        const auto index = static_cast<uint32_t>(m_lexer.bits());
        accept(kind);
        m_builder.pushInput(index, spanFrom(start));
        return true;
    }
    case MathOp::LeftParen: {
        accept(kind);
        if (!parseExpression())
            return false;
        if (!accept(MathOp::RightParen)) {
            expect(MathOp::RightParen);
            return false;
        }
        return true;
    }
    case MathOp::Identifier: {
        std::string name = m_lexer.value();
        const MathOp next = m_lexer.lookahead();
        if (next == MathOp::LeftParen) {
            accept(kind);
            return parseCall(start, std::move(name), name == "layer");
        }
        accept(kind);
        const MathSpan span = spanFrom(start);
        if (isAssignment(next) || m_variables.count(name) != 0) {
            m_variables.insert(name);
            addSymbol(span, name, MathOp::Variable);
            m_builder.pushVariable(name, span);
            return true;
        }
        MathOp constantKind = MathOp::Real;
        uint64_t bits = 0;
        if (!(m_constants && m_constants(name, constantKind, bits))) {
            constantKind = MathOp::Real;
            bits = 0;
        }
        addSymbol(span, name, constantKind);
        m_builder.pushConstant(name, constantKind, bits, span);
        return true;
    }
    default:
        if (m_lexer.ok())
            m_lexer.reportExpectedSymbol(code(MathOp::Expression));
        return false;
    }
}

bool MathParser::parseArguments(int32_t& count)
{
    if (accept(MathOp::RightParen))
        return true;
    for (;;) {
        if (!parseExpression())
            return false;
        ++count;
        if (accept(MathOp::RightParen))
            return true;
        if (!accept(MathOp::Comma)) {
            expect(MathOp::RightParen);
            return false;
        }
    }
}

bool MathParser::parseCall(const char* start, std::string name, bool layerForm)
{
    const MathSpan nameSpan = spanFrom(start);
    const size_t symbolIndex = m_symbols ? m_symbols->size() : 0;
    addSymbol(nameSpan, name, MathOp::FunctionCall);
    accept(MathOp::LeftParen);
    int32_t count = 0;
    bool ok = true;
    bool layerDone = false;
    if (layerForm) {
        // layer(n, 'name'): a plain decimal layer number and a quoted channel name, nothing else.
        bool wellFormed = false;
        if (token() == MathOp::Integer && !m_lexer.numberHasSuffix() && m_lexer.lookahead() == MathOp::Comma) {
            const char* numberStart = tokenStart();
            const uint64_t layer = m_lexer.bits();
            accept(MathOp::Integer);
            const MathSpan numberSpan = spanFrom(numberStart);
            accept(MathOp::Comma);
            if (token() == MathOp::Channel && m_lexer.lookahead() == MathOp::RightParen) {
                const char* channelStart = tokenStart();
                const std::string channel = m_lexer.value();
                accept(MathOp::Channel);
                const MathSpan channelSpan = spanFrom(channelStart);
                accept(MathOp::RightParen);
                addSymbol(channelSpan, channel, MathOp::Channel);
                m_builder.pushChannel(channel, channelSpan);
                m_builder.appendOperator(MathOp::Layer, static_cast<int64_t>(layer), spanFrom(start));
                count = 2;
                wellFormed = true;
                layerDone = true;
            } else {
                // Continue as a plain call whose first argument is the number already read.
                m_builder.pushNumber(MathOp::Integer, layer, numberSpan);
                count = 1;
                for (;;) {
                    if (!parseExpression()) {
                        ok = false;
                        break;
                    }
                    ++count;
                    if (accept(MathOp::RightParen))
                        break;
                    if (!accept(MathOp::Comma)) {
                        expect(MathOp::RightParen);
                        ok = false;
                        break;
                    }
                }
            }
        } else {
            ok = parseArguments(count);
        }
        if (ok && !wellFormed)
            m_builder.addMessage("layer: expected a layer number and a quoted channel name", spanFrom(start));
    } else {
        ok = parseArguments(count);
    }
    if (!ok)
        return false;
    if (m_symbols)
        (*m_symbols)[symbolIndex].argumentCount = count;
    if (!layerDone)
        m_builder.callFunction(name, count, spanFrom(start));
    return true;
}

} // namespace zel
