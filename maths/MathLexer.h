#pragma once

#include <cstdint>

#include "core/parsers/Lexer.h"
#include "maths/MathOp.h"

namespace zel {

// The tokenizer of the maths language. Token kinds are MathOp codes; white space and "#" comments are skipped;
// quoted channel names and unit brackets carry their inner text as value; numbers carry their kind and value bits.
// Reads the first token at construction, so token() is the first token of the script.
class MathLexer : public quor::parsers::LanguageLexer<MathOp> {
public:
    MathLexer(quor::parsers::SourceReader& reader, quor::parsers::Reporter* reporter);

    // True while the current token is not the end of input.
    bool hasInput() const { return kind() != code(MathOp::Undefined) || !view().empty(); }
    // Value bits of the current Integer (int64_t), UnsignedInteger (uint64_t) or Real (double) token; n - 1 of $n.
    uint64_t bits() const { return m_bits; }
    // True when the current number token was written with a u/U/i/I suffix or in hex.
    bool numberHasSuffix() const { return m_suffixed; }
    MathOp lookahead() const { return static_cast<MathOp>(scanKind()); }
    // UTF-8 byte offset of a position of the script.
    int32_t offsetOf(const char* position) const;

protected:
    void scanToken() override;
    void onShift() override;

private:
    void finishAt(const char* start, MathOp kind);
    void scanNumber();
    void scanQuoted(uint32_t close, MathOp kind, const char* unterminatedText);
    void scanInput();
    void syntaxError(const char* start, const char* end, const char* message);
    bool isWordChar(uint32_t c) const;

    uint64_t m_scanBits = 0;
    uint64_t m_bits = 0;
    bool m_scanSuffixed = false;
    bool m_suffixed = false;
    const char* m_textBegin = nullptr;
};

} // namespace zel
