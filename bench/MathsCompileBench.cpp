// Compiling a generated 2,000-line maths script: parse into a program, resolve its names and fold its constants.
// Every operator class, function calls, unit conversions, layer reads and assignments appear on the lines.
#include "maths/MathParse.h"
#include "maths/MathProgram.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr int kLines = 2000;

std::string makeScript()
{
    const char* templates[] = {
        "v%0 = 'Speed'[km/h][m/s] * 3.6 + -40.0; # speed in m/s\n",
        "w%0 = if('Rpm' > 3000 && 'Gear' != 0, sqrt(sqr('Speed') + 2 ** 3), min('a', 'b', 1.5e+07));\n",
        "v%0 += ('Lat' << 2) | ('Lon' >> 1) ^ ~0x1Fu & 7;\n",
        "w%0 -= !('Throttle' >= 50 || 'Brake' <= 0.5) % 3 - $1;\n",
        "x%0 = integrate('Speed') / 2; x%0 *= derivative('Speed', 0.1) - 2 * 3 + 4;\n",
        "layer(1, 'Speed') - 'Speed' == 0 && 'Water Temp'[C] < 110 || is_valid('Oil') ;\n",
        "x%0 <<= 1; x%0 >>= 2; x%0 &= 3; x%0 |= 4; x%0 ^= 5; x%0 %= 7; x%0 /= 1.5;\n",
        "can_decode_le(8, 16, 'CAN1 W1 raw', 'CAN1 W2 raw', 0, 0, 'log_eswap') * 0.10000000 + -40.00000000;\n",
    };
    std::string script;
    for (int line = 0; line < kLines; ++line) {
        std::string text = templates[line % std::size(templates)];
        const std::string number = std::to_string(line);
        for (size_t at = text.find("%0"); at != std::string::npos; at = text.find("%0", at))
            text.replace(at, 2, number);
        script += text;
    }
    script += "0\n";
    return script;
}

// Every name resolves: channels to a handle from their first letter, units convert by a fixed gain.
class AnyResolver : public zel::MathResolver {
public:
    bool resolveChannel(std::string_view name, int32_t, uint64_t& handle, std::string& unit) override
    {
        handle = static_cast<uint64_t>(name.empty() ? 1 : name.front());
        unit = name == "Speed" ? "km/h" : "";
        return true;
    }
    Function resolveFunction(std::string_view, int32_t) override { return Function{1, true, true}; }
    bool resolveConstant(std::string_view, zel::MathOp& kind, uint64_t& bits) override
    {
        kind = zel::MathOp::Real;
        bits = 0;
        return true;
    }
    bool findUnit(std::string_view) override { return true; }
    void unitConversion(std::string_view, std::string_view, double& gain, double&) override { gain = 1 / 3.6; }
    bool resolveInput(uint32_t) override { return true; }
};

void BM_MathsCompile(benchmark::State& state)
{
    const std::string script = makeScript();
    AnyResolver resolver;
    size_t instructions = 0;
    for (auto _ : state) {
        zel::MathProgram program;
        const zel::MathParseResult result = zel::parseMathsUtf8(script, program, nullptr, {});
        if (!result.ok || !program.messages().empty()) {
            state.SkipWithError("the generated script does not compile");
            break;
        }
        program.resolve(resolver);
        program.optimise();
        instructions = program.instructions().size();
        benchmark::DoNotOptimize(program.instructions().data());
    }
    state.counters["lines/s"] = benchmark::Counter(double(kLines), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["instructions"] = double(instructions);
    state.counters["bytes"] = double(script.size());
}
BENCHMARK(BM_MathsCompile)->Unit(benchmark::kMillisecond);

// Parse and resolve without the optimiser, to show what folding adds.
void BM_MathsParseResolve(benchmark::State& state)
{
    const std::string script = makeScript();
    AnyResolver resolver;
    for (auto _ : state) {
        zel::MathProgram program;
        const zel::MathParseResult result = zel::parseMathsUtf8(script, program, nullptr, {});
        benchmark::DoNotOptimize(result.ok);
        program.resolve(resolver);
        benchmark::DoNotOptimize(program.instructions().data());
    }
    state.counters["lines/s"] = benchmark::Counter(double(kLines), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_MathsParseResolve)->Unit(benchmark::kMillisecond);

// The parse alone, with symbol references, as the editor's check runs it.
void BM_MathsParse(benchmark::State& state)
{
    const std::string script = makeScript();
    for (auto _ : state) {
        zel::MathProgram program;
        std::vector<zel::MathSymbolRef> symbols;
        const zel::MathParseResult result = zel::parseMathsUtf8(script, program, &symbols, {});
        benchmark::DoNotOptimize(result.ok);
        benchmark::DoNotOptimize(symbols.data());
    }
    state.counters["lines/s"] = benchmark::Counter(double(kLines), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_MathsParse)->Unit(benchmark::kMillisecond);

} // namespace
