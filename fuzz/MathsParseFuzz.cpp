// Fuzz target of the maths parser: any bytes must parse to a result without crashing, hanging or exhausting the
// stack, and the result must be consistent (a failure has a text, positions lie inside the script, symbol references
// come in script order). A broken property aborts, so the fuzzer reports it like a crash.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "maths/MathParse.h"
#include "maths/MathProgram.h"

namespace {

void check(bool condition, const char* property)
{
    if (condition)
        return;
    std::fprintf(stderr, "fuzz_maths_parse: %s\n", property);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string script(reinterpret_cast<const char*>(data), size);
    zel::MathProgram program;
    std::vector<zel::MathSymbolRef> symbols;
    const zel::MathParseResult result = zel::parseMathsUtf8(script, program, &symbols, {});
    const auto length = static_cast<int32_t>(size);
    if (!result.ok) {
        check(!result.message.empty(), "a failure without a message");
        check(result.position >= -1 && result.position <= length, "an error position outside the script");
        check(result.position < 0 || result.position + result.length <= length, "an error range past the end");
        check(result.position < 0 || result.line >= 1, "an error position without a line");
    } else {
        check(!program.instructions().empty(), "an accepted script without instructions");
    }
    int32_t previous = 0;
    for (const zel::MathSymbolRef& symbol : symbols) {
        check(symbol.start >= previous || symbol.kind == zel::MathOp::Units, "symbol references out of order");
        check(symbol.start >= 0 && symbol.start <= symbol.end && symbol.end <= length, "a symbol outside the script");
        previous = symbol.start;
    }
    for (const zel::MathProgram::Message& message : program.messages())
        check(message.position >= -1 && message.position <= length, "a build message outside the script");
    return 0;
}
