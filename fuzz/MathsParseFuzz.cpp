// Fuzz target of the maths parser: any bytes must parse to a result without crashing, hanging or exhausting the
// stack, and the result must be consistent (a failure has a text, positions lie inside the script, symbol references
// come in script order). An accepted script is then resolved (every name known) and optimised, which may refuse it
// only with the compiler's exception. A broken property aborts, so the fuzzer reports it like a crash.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "maths/MathParse.h"
#include "maths/MathProgram.h"
#include "maths/MathVMException.h"

namespace {

// Knows every name: channels with a unit when their name starts with 'u', units converting with a gain and an offset.
class AcceptingResolver : public zel::MathResolver {
public:
    bool resolveChannel(std::string_view name, int32_t, uint64_t& handle, std::string& unit) override
    {
        handle = name.size();
        unit = !name.empty() && name.front() == 'u' ? "m" : "";
        return true;
    }
    Function resolveFunction(std::string_view, int32_t) override { return Function{1, true, true}; }
    bool resolveConstant(std::string_view name, zel::MathOp& kind, uint64_t& bits) override
    {
        kind = name.size() % 2 ? zel::MathOp::Integer : zel::MathOp::Real;
        bits = name.size();
        return true;
    }
    bool findUnit(std::string_view unit) override { return !unit.empty() && unit.front() != 'x'; }
    void unitConversion(std::string_view, std::string_view to, double& gain, double& offset) override
    {
        gain = to.size() % 2 ? 1.0 : 2.5;
        offset = to.size() % 3 ? 0.0 : -1.0;
    }
    bool resolveInput(uint32_t index) override { return index % 2 == 0; }
};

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
    if (result.ok) {
        AcceptingResolver resolver;
        try {
            program.resolve(resolver);
            program.optimise();
            check(!program.instructions().empty() &&
                      program.instructions().back().opcode == zel::code(zel::MathOp::Return),
                  "an optimised program that does not end with its return");
        } catch (const zel::MathVMException&) {
            // Refusals such as unresolved units or inputs are fine.
        }
    }
    return 0;
}
