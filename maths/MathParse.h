#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/objects/RCPtr.h"
#include "core/text/String.h"
#include "maths/IMathProgramBuilder.h"
#include "maths/MathOp.h"

namespace zel {

class MathInfo;

// The outcome of parsing a maths script: ok, or the place and text of the failure. position is a UTF-8 byte offset
// into the script (-1 when there is none) and length a count of bytes.
struct MathParseResult {
    bool ok = true;
    int32_t line = 0;
    int32_t column = 1;
    int32_t position = -1;
    int32_t length = 0;
    quor::String message;
};

// One name the script uses, in script order: start and end as UTF-8 byte offsets, the name as written, its kind
// (Integer/UnsignedInteger/Real for a named constant, Channel, Units, Variable or FunctionCall) and, for a call,
// its argument count.
struct MathSymbolRef {
    int32_t start = 0;
    int32_t end = 0;
    quor::String name;
    MathOp kind = MathOp::Undefined;
    int32_t argumentCount = 0;
};

// Finds a named constant: answers false when there is none, else sets its kind (25, 26 or 27) and value bits.
using MathConstantLookup = std::function<bool(std::string_view name, MathOp& kind, uint64_t& bits)>;

// Parses a script into the builder. Every parse problem and every quor::Exception the builder raises ends in the
// result; symbols (may be null) receives the names the script uses; info (may be null) gives named constants.
MathParseResult parseMaths(const quor::String& text, IMathProgramBuilder& builder, std::vector<MathSymbolRef>* symbols,
                           quor::RCPtr<MathInfo> info);

// The same with the constants given by a lookup (which may be empty).
MathParseResult parseMaths(const quor::String& text, IMathProgramBuilder& builder, std::vector<MathSymbolRef>* symbols,
                           const MathConstantLookup& constants);

// The same for a script already in UTF-8 (any bytes: invalid sequences read as U+FFFD).
MathParseResult parseMathsUtf8(std::string utf8, IMathProgramBuilder& builder, std::vector<MathSymbolRef>* symbols,
                               const MathConstantLookup& constants);

} // namespace zel
