#pragma once

#include <string>
#include <unordered_set>
#include <vector>

#include "maths/IMathProgramBuilder.h"
#include "maths/MathLexer.h"
#include "maths/MathParse.h"

namespace zel {

// The recursive-descent parser of the maths language. It reads tokens from a MathLexer, drives the builder in
// postfix order and records the names the script uses. Problems are reported through the lexer.
class MathParser {
public:
    // Bracket, call and prefix-operator nesting beyond this depth is refused, so that no script can exhaust the stack.
    static constexpr int kMaxDepth = 200;

    MathParser(MathLexer& lexer, IMathProgramBuilder& builder, std::vector<MathSymbolRef>* symbols,
               const MathConstantLookup& constants);

    // One statement. Answers false without a report when the current token cannot start an expression (end of
    // input, ";" or ")"); a statement that starts and then fails reports through the lexer and answers false.
    bool parseStatement();
    // Reports that a token of the kind was expected where the current token stands.
    void expect(MathOp kind);

private:
    struct Start {
        const char* position;
    };

    bool parseExpression();
    bool parseAssignment();
    bool parseBinary(int maxClass);
    bool parseUnary();
    bool parsePostfix();
    bool parsePrimary();
    bool parseCall(const char* start, std::string name, bool layerForm);
    bool parseArguments(int32_t& count);
    bool enter();
    void leave() { --m_depth; }

    MathOp token() const { return m_lexer.token(); }
    bool accept(MathOp kind);
    MathSpan spanFrom(const char* start) const;
    MathSpan tokenSpan() const;
    const char* tokenStart() const { return m_lexer.view().first(); }
    void addSymbol(const MathSpan& span, std::string_view name, MathOp kind, int32_t argumentCount = 0);

    MathLexer& m_lexer;
    IMathProgramBuilder& m_builder;
    std::vector<MathSymbolRef>* m_symbols;
    const MathConstantLookup& m_constants;
    std::unordered_set<std::string> m_variables;
    const char* m_lastEnd = nullptr; // end of the last token taken
    int m_depth = 0;
};

// The precedence class of a binary operator token (3 for * / % **, up to 12 for ||), 0 for other kinds.
int binaryClass(MathOp op);

} // namespace zel
