#include "maths/MathParse.h"

#include <string>

#include "core/parsers/Reporter.h"
#include "core/parsers/SourceReader.h"
#include "maths/MathInfo.h"
#include "maths/MathLexer.h"
#include "maths/MathParser.h"
#include "maths/MathVMException.h"

namespace zel {

namespace {

// Collects the parser's records in order; it leaves its error-free state with the first error record.
class MathListReporter : public quor::parsers::Reporter {
public:
    void report(const quor::parsers::ParseError& error) override
    {
        if (quor::parsers::isErrorCode(error.code))
            m_failed = true;
        m_records.push_back(error);
    }

    bool failed() const { return m_failed; }
    const std::vector<quor::parsers::ParseError>& records() const { return m_records; }

private:
    std::vector<quor::parsers::ParseError> m_records;
    bool m_failed = false;
};

// Runs the statement loop: statements separated by ";", a trailing ";" allowed. Input left over after the loop is
// an error at that token.
void parseMathStatements(MathLexer& lexer, MathParser& parser, IMathProgramBuilder& builder,
                         const MathListReporter& reporter)
{
    if (!parser.parseStatement()) {
        // Only a reporter that is still error-free gets the generic message, so a specific one stays the last.
        if (!reporter.failed() && lexer.token() != MathOp::Expression)
            parser.expect(MathOp::Expression);
        return;
    }
    for (;;) {
        if (lexer.token() == MathOp::Comment && lexer.ok()) {
            lexer.advance();
            continue;
        }
        if (lexer.token() == MathOp::Semicolon && lexer.ok()) {
            lexer.advance();
            if (!parser.parseStatement())
                break;
            continue;
        }
        break;
    }
    if (lexer.hasInput() && lexer.ok()) {
        builder.appendOperator(MathOp::Return, 0, MathSpan{});
        lexer.reportUnexpectedSymbol(code(lexer.token()), lexer.view());
    }
}

} // namespace

MathParseResult parseMaths(const quor::String& text, IMathProgramBuilder& builder, std::vector<MathSymbolRef>* symbols,
                           quor::RCPtr<MathInfo> info)
{
    // The reference held here keeps the compile information alive for the whole parse.
    MathConstantLookup constants;
    if (info) {
        constants = [&info](std::string_view name, MathOp& kind, uint64_t& bits) {
            const MathConstant* constant =
                findConstant(info->constants, quor::String::fromMultiByte(65001, name.data(), name.size()));
            if (!constant || !isConstantKind(mathOpFromCode(constant->kind)))
                return false;
            kind = mathOpFromCode(constant->kind);
            bits = constant->bits();
            return true;
        };
    }
    return parseMaths(text, builder, symbols, constants);
}

MathParseResult parseMaths(const quor::String& text, IMathProgramBuilder& builder, std::vector<MathSymbolRef>* symbols,
                           const MathConstantLookup& constants)
{
    const auto utf8 = text.utf8_str();
    return parseMathsUtf8(std::string(utf8.data(), utf8.length()), builder, symbols, constants);
}

MathParseResult parseMathsUtf8(std::string utf8, IMathProgramBuilder& builder, std::vector<MathSymbolRef>* symbols,
                               const MathConstantLookup& constants)
{
    MathParseResult result;
    try {
        builder.setSource(quor::String::fromMultiByte(65001, utf8.data(), utf8.size()));
        quor::parsers::SourceReader reader(std::move(utf8));
        MathListReporter reporter;
        MathLexer lexer(reader, &reporter);
        MathParser parser(lexer, builder, symbols, constants);
        parseMathStatements(lexer, parser, builder, reporter);
        if (reporter.failed()) {
            result.ok = false;
            if (reporter.records().empty()) {
                result.message = quor::translate("Unspecified Parse failure");
            } else {
                const quor::parsers::ParseError& last = reporter.records().back();
                result.line = static_cast<int32_t>(last.line);
                result.column = static_cast<int32_t>(last.column);
                result.position = last.line != 0 ? static_cast<int32_t>(last.offset) : -1;
                result.length = static_cast<int32_t>(last.length);
                result.message = quor::String::fromMultiByte(65001, last.message);
            }
        }
    } catch (const quor::Exception& e) {
        result.ok = false;
        result.message = e.message();
        if (const auto* failure = dynamic_cast<const MathVMException*>(&e); failure && failure->position() >= 0) {
            result.position = failure->position();
            result.length = failure->length();
        }
    }
    return result;
}

} // namespace zel
