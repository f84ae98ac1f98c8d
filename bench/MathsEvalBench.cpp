// Evaluation speed of compiled maths scripts beside the expression library muParser, on the same 10,000,000
// samples: E1 a*b+c and E2 a conditional. Both outputs are compared sample by sample before anything is timed; the
// run fails when they differ. Ours goes through the compiler and the machine with array-backed inputs; muParser runs
// in bulk mode, single-threaded.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <muParser.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "maths/MathVMException.h"
#include "maths/machine/MathArrayInputs.h"
#include "maths/machine/MathMachineProgram.h"

namespace {

constexpr size_t kSamples = 10'000'000;

struct Expression {
    const char* name;
    const char* ours;
    const char* theirs;
    bool exact;
};

const Expression kExpressions[] = {
    {"E1", "'a' * 'b' + 'c'", "a*b+c", false},
    {"E2", "if('a' > 'b', 'a' - 'b', 'c' * 2)", "a > b ? a - b : c * 2", true},
};

struct Data {
    std::vector<double> a, b, c, out;
    zel::MathArrayInputs inputs;
};

Data& data()
{
    static Data s_data = [] {
        Data d;
        std::mt19937_64 random(20261217);
        std::uniform_real_distribution<double> uniform(-1000.0, 1000.0);
        for (std::vector<double>* v : {&d.a, &d.b, &d.c}) {
            v->resize(kSamples);
            for (double& x : *v)
                x = uniform(random);
        }
        d.out.resize(kSamples);
        d.inputs.addChannelView("a", d.a.data(), kSamples);
        d.inputs.addChannelView("b", d.b.data(), kSamples);
        d.inputs.addChannelView("c", d.c.data(), kSamples);
        return d;
    }();
    return s_data;
}

void compileOurs(const Expression& e, zel::MathMachineProgram& program)
{
    data().inputs.compile(quor::String(e.ours), program);
}

void prepareTheirs(const Expression& e, mu::Parser& parser)
{
    Data& d = data();
    parser.DefineVar("a", d.a.data());
    parser.DefineVar("b", d.b.data());
    parser.DefineVar("c", d.c.data());
    parser.SetExpr(e.theirs);
}

void BM_MathsEval(benchmark::State& state, const Expression* e)
{
    zel::MathMachineProgram program;
    compileOurs(*e, program);
    Data& d = data();
    for (auto _ : state) {
        program.evaluate(d.inputs, 0, kSamples, d.out.data());
        benchmark::DoNotOptimize(d.out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kSamples));
}

void BM_MuParser(benchmark::State& state, const Expression* e)
{
    mu::Parser parser;
    prepareTheirs(*e, parser);
    Data& d = data();
    for (auto _ : state) {
        parser.Eval(d.out.data(), int(kSamples));
        benchmark::DoNotOptimize(d.out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kSamples));
}

// Both outputs of every expression, sample by sample: E1 within 1e-12 * (|a*b| + |c|), E2 exactly.
bool outputsAgree()
{
    Data& d = data();
    bool agree = true;
    for (const Expression& e : kExpressions) {
        zel::MathMachineProgram program;
        compileOurs(e, program);
        std::vector<double> ours(kSamples);
        if (program.evaluate(d.inputs, 0, kSamples, ours.data()) != kSamples) {
            std::fprintf(stderr, "%s: the machine wrote fewer samples than asked\n", e.name);
            return false;
        }
        mu::Parser parser;
        prepareTheirs(e, parser);
        std::vector<double> theirs(kSamples);
        parser.Eval(theirs.data(), int(kSamples));
        size_t differing = 0;
        for (size_t i = 0; i < kSamples; ++i) {
            const double tolerance = e.exact ? 0.0 : 1e-12 * (std::fabs(d.a[i] * d.b[i]) + std::fabs(d.c[i]));
            if (!(std::fabs(ours[i] - theirs[i]) <= tolerance)) {
                if (differing++ < 5)
                    std::fprintf(stderr, "%s sample %zu: ours %.17g, muParser %.17g\n", e.name, i, ours[i], theirs[i]);
            }
        }
        if (differing) {
            std::fprintf(stderr, "%s: %zu samples differ\n", e.name, differing);
            agree = false;
        }
    }
    return agree;
}

// muParser's bulk mode runs on OpenMP threads when the library is built with it: limit them to one.
bool limitOpenMpToOneThread()
{
    using SetThreads = void (*)(int);
    auto setThreads = reinterpret_cast<SetThreads>(dlsym(RTLD_DEFAULT, "omp_set_num_threads"));
    if (!setThreads)
        return false;
    setThreads(1);
    return true;
}

// Keeps the real time per iteration of every run, to print the side-by-side summary.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> nsPerIteration;

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            const double seconds = run.real_accumulated_time / double(run.iterations);
            nsPerIteration[run.benchmark_name()] = seconds * 1e9;
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    zel::registerMathMachine();
    const bool openMp = limitOpenMpToOneThread();
    std::printf("muParser %s; uses OpenMP: %s%s\n", mu::ParserVersion.c_str(), openMp ? "yes" : "no",
                openMp ? " (limited to 1 thread)" : "");
    try {
        if (!outputsAgree()) {
            std::fprintf(stderr, "Outputs differ: nothing timed.\n");
            return 1;
        }
    } catch (const zel::MathVMException& e) {
        std::fprintf(stderr, "Compile or evaluation failed: %s\n", e.message().ToStdString(wxConvUTF8).c_str());
        return 1;
    } catch (const mu::Parser::exception_type& e) {
        std::fprintf(stderr, "muParser failed: %s\n", e.GetMsg().c_str());
        return 1;
    }
    std::printf("Outputs agree on %zu samples.\n", kSamples);

    for (const Expression& e : kExpressions) {
        benchmark::RegisterBenchmark((std::string("BM_MathsEval_") + e.name).c_str(), BM_MathsEval, &e)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("BM_MuParser_") + e.name).c_str(), BM_MuParser, &e)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\n%-4s %16s %16s %14s\n", "", "ours ns/sample", "muParser ns/s.", "ours/muParser");
    bool slower = false;
    for (const Expression& e : kExpressions) {
        const auto ours = reporter.nsPerIteration.find(std::string("BM_MathsEval_") + e.name);
        const auto theirs = reporter.nsPerIteration.find(std::string("BM_MuParser_") + e.name);
        if (ours == reporter.nsPerIteration.end() || theirs == reporter.nsPerIteration.end())
            continue;
        const double oursNs = ours->second / double(kSamples);
        const double theirsNs = theirs->second / double(kSamples);
        std::printf("%-4s %16.3f %16.3f %14.3f\n", e.name, oursNs, theirsNs, oursNs / theirsNs);
        slower |= oursNs > theirsNs;
    }
    benchmark::Shutdown();
    return slower ? 2 : 0;
}
