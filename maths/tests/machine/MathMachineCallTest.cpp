#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/objects/RCPtr.h"
#include "maths/machine/MathChannelTlsData.h"
#include "maths/tests/machine/MachineTestSupport.h"

namespace zel {
namespace {

using machinetest::evaluateAll;
using machinetest::failureOf;

// before(x): x at the previous sample (x(0) at sample 0), reading its argument for the samples before the block.
void beforeHandler(MathCall& call)
{
    const int64_t start = std::max<int64_t>(call.first() - 1, 0);
    MathValueBlock argument;
    call.evaluateArgument(0, start, call.count(), argument);
    double values[kMathBlockSize];
    argument.toReals(values);
    MathValueBlock& result = call.result();
    result.setUniform(kernel::kReal, call.count());
    for (size_t i = 0; i < call.count(); ++i)
        result.reals()[i] = call.first() == 0 ? values[i == 0 ? 0 : i - 1] : values[i];
}

// Counts its calls in the per-instruction state that its link handler makes.
struct CountingState : MathCallState {
    int calls = 0;
    void clear() override { calls = 0; }
};
void countingLink(MathLink& link)
{
    if (link.isConstant(0) && link.constantReal(0) < 0)
        link.failArgument(0);
    link.setState(std::make_unique<CountingState>());
}
void countingHandler(MathCall& call)
{
    CountingState& state = call.state<CountingState>();
    ++state.calls;
    MathValueBlock& result = call.result();
    result.setConstant(kernel::kSigned, uint64_t(state.calls), call.count());
}

// lapflag(): 1 at each sample that starts a lap; seconds(): the sample's time in seconds.
void lapFlagHandler(MathCall& call)
{
    MathValueBlock& result = call.result();
    result.setUniform(kernel::kSigned, call.count());
    for (size_t i = 0; i < call.count(); ++i)
        result.signeds()[i] = call.startsLap(call.first() + int64_t(i)) ? 1 : 0;
}
void secondsHandler(MathCall& call)
{
    int64_t times[kMathBlockSize];
    call.sampleTimes(call.first(), call.count(), times);
    MathValueBlock& result = call.result();
    result.setUniform(kernel::kReal, call.count());
    for (size_t i = 0; i < call.count(); ++i)
        result.reals()[i] = double(times[i]) * 1e-9 + double(call.sampleTime(call.first() + int64_t(i)) - times[i]);
}

// Array inputs that also know the test functions.
class CallInputs : public MathArrayInputs {
public:
    CallInputs()
    {
        m_before = makeFunction("before", 1, &beforeHandler, nullptr, MathFunction::kLazy, 0);
        m_counted = makeFunction("counted", 1, &countingHandler, &countingLink, MathFunction::kStateful, 0);
        m_window = makeFunction("window", 2, &countingHandler, &countingLink, 0, 0x2);
        m_smooth = makeFunction("smooth", 1, &countingHandler, nullptr, MathFunction::kFixedRate, 0);
        m_lapFlag = makeFunction("lapflag", 0, &lapFlagHandler, nullptr, MathFunction::kUsesLaps, 0);
        m_seconds = makeFunction("seconds", 0, &secondsHandler, nullptr, 0, 0);
    }

    Function resolveFunction(std::string_view name, int32_t count) override
    {
        for (const quor::RCPtr<MathFunction>& function :
             {m_before, m_counted, m_window, m_smooth, m_lapFlag, m_seconds}) {
            if (function->name.ToStdString(wxConvUTF8) == name && function->argumentCount == count)
                return Function{reinterpret_cast<uint64_t>(function.get()), true, true};
        }
        return MathArrayInputs::resolveFunction(name, count);
    }

private:
    static quor::RCPtr<MathFunction> makeFunction(const char* name, int32_t count, MathFunction::Handler handler,
                                                  MathFunction::LinkHandler link, uint32_t flags, uint32_t constants)
    {
        quor::RCPtr<MathFunction> function(new MathFunction());
        function->name = quor::String(name);
        function->argumentCount = count;
        function->minimumArguments = count;
        function->handler = handler;
        function->linkHandler = link;
        function->flags = flags;
        function->constantArguments = constants;
        return function;
    }

    quor::RCPtr<MathFunction> m_before;
    quor::RCPtr<MathFunction> m_counted;
    quor::RCPtr<MathFunction> m_window;
    quor::RCPtr<MathFunction> m_smooth;
    quor::RCPtr<MathFunction> m_lapFlag;
    quor::RCPtr<MathFunction> m_seconds;
};

std::vector<double> ramp(size_t n)
{
    std::vector<double> values(n);
    for (size_t i = 0; i < n; ++i)
        values[i] = double(i * i);
    return values;
}

TEST(MathMachineCall, LazyCallsEvaluateTheirArgumentsForOtherSamples)
{
    CallInputs inputs;
    const std::vector<double> a = ramp(200);
    inputs.addChannel("a", a);
    auto previous = [&a](size_t i, size_t back) { return a[i >= back ? i - back : 0]; };

    const std::vector<double> once = evaluateAll(inputs, "before('a') + 1");
    // Two lazy calls whose arguments start at the same instruction, and one inside another's argument expression.
    const std::vector<double> twice = evaluateAll(inputs, "before(before('a'))");
    const std::vector<double> inside = evaluateAll(inputs, "2 * before('a' - before('a'))");
    for (size_t i = 0; i < a.size(); ++i) {
        ASSERT_EQ(once[i], previous(i, 1) + 1) << i;
        // At sample 0 of each block the inner call sees sample 0 itself.
        const size_t j = i == 0 ? 0 : i - 1;
        ASSERT_EQ(twice[i], j == 0 ? a[0] : a[j - 1]) << i;
        ASSERT_EQ(inside[i], 2 * (a[j] - (j == 0 ? a[0] : a[j - 1]))) << i;
    }

    // An argument sees only its own variables.
    EXPECT_EQ(failureOf(inputs, "x = 'a'; before(x)"), "Variable x has no value");
    EXPECT_EQ(evaluateAll(inputs, "before((x = 'a') + x)")[5], 2 * a[4]);
}

TEST(MathMachineCall, LinkChecksArgumentsAndKeepsStatePerInstruction)
{
    CallInputs inputs;
    inputs.addChannel("a", ramp(130));

    // Each call instruction has its own state, which counts blocks (130 samples are three blocks).
    const std::vector<double> counts = evaluateAll(inputs, "counted('a') * 10 + counted(1)");
    EXPECT_EQ(counts[0], 11.0);
    EXPECT_EQ(counts[64], 22.0);
    EXPECT_EQ(counts[129], 33.0);

    EXPECT_EQ(failureOf(inputs, "window('a', 2 * 3)"), "");
    EXPECT_EQ(failureOf(inputs, "window('a', 'a')"), "window: argument 2 must be a constant");
    EXPECT_EQ(failureOf(inputs, "counted(-1)"), "counted: invalid argument 1");
    EXPECT_EQ(failureOf(inputs, "smooth('a')"), "smooth requires a fixed-rate input; enable resampling");
    MathMachineProgram program;
    EXPECT_NO_THROW(inputs.compile("smooth('a')", program, MathLinkOptions{100.0}));

    // A failing link leaves the program unlinked.
    MathMachineProgram failed;
    EXPECT_THROW(inputs.compile("window('a', 'a')", failed), MathVMException);
    EXPECT_FALSE(failed.linked());
}

TEST(MathMachineCall, SampleTimesAndLapStarts)
{
    CallInputs inputs;
    inputs.setSampleTimes({0, 100, 200, 300, 400});
    inputs.setLapStarts({150, 300, 301});
    // A start lies in (t(i - 1), t(i)]: 150 starts sample 2, 300 sample 3 and 301 sample 4.
    EXPECT_EQ(evaluateAll(inputs, "lapflag()"), (std::vector<double>{0, 0, 1, 1, 1}));
    EXPECT_EQ(evaluateAll(inputs, "lapflag() + seconds() * 1e7"), (std::vector<double>{0, 1, 3, 4, 5}));
    inputs.setLapStarts({0});
    EXPECT_EQ(evaluateAll(inputs, "lapflag()"), (std::vector<double>{1, 0, 0, 0, 0}));
    inputs.setLapStarts({});
    EXPECT_EQ(evaluateAll(inputs, "lapflag()"), (std::vector<double>(5, 0.0)));
}

// Inputs whose channel "inner" is itself computed by a program, on the evaluating thread.
class ComputedInputs : public MathArrayInputs {
public:
    MathMachineProgram inner;
    MathArrayInputs* innerInputs = nullptr;

    void readChannel(uint64_t handle, int64_t first, size_t count, MathValueBlock& out) override
    {
        if (handle != 1)
            return MathArrayInputs::readChannel(handle, first, count, out);
        out.setUniform(kernel::kReal, count);
        inner.evaluate(*innerInputs, first, count, out.reals());
    }
};

TEST(MathMachineCall, EvaluationsNestOnOneThread)
{
    MathArrayInputs base;
    base.addChannel("b", ramp(100));
    ComputedInputs computed;
    computed.addChannel("a", std::vector<double>(100, 3.0));
    computed.addChannel("inner", std::vector<double>(100, 0.0));
    computed.innerInputs = &base;
    base.compile("'b' * 2 + 'b' * 'b'", computed.inner);

    // The outer program has values on its stack while the inner one runs; neither may overwrite the other's.
    const std::vector<double> values = evaluateAll(computed, "'a' + ('a' * 'inner') - 'a'");
    const std::vector<double> b = ramp(100);
    for (size_t i = 0; i < values.size(); ++i)
        ASSERT_EQ(values[i], 3.0 * (b[i] * 2 + b[i] * b[i])) << i;
}

TEST(MathMachineCall, RegistrationBindsEveryBuiltInFunction)
{
    registerMathMachine();
    registerMathMachine();
    for (size_t i = 0; i < mathFunctionCount(); ++i) {
        const MathFunctionEntry& entry = mathFunctionAt(i);
        // layer() is a construct of the compiler, turned into a channel read before anything runs.
        if (std::string(entry.name) != "layer")
            EXPECT_NE(entry.handler, nullptr) << entry.name << " with " << entry.argumentCount << " arguments";
    }
    MathArrayInputs inputs;
    inputs.addChannel("a", {4.0, -9.0, 2.0});
    inputs.addChannel("b", {1.0, 5.0, 2.0});
    EXPECT_EQ(evaluateAll(inputs, "if('a' > 'b', 'a' - 'b', 'a' * 2) + max('a', 'b', 3)"),
              (std::vector<double>{7.0, -13.0, 7.0}));
}

TEST(MathChannelTlsData, ReleaseThreadFreesOnlyTheCallingThreadsEntry)
{
    MathChannelTlsData& data = MathChannelTlsData::instance();
    MathArrayInputs inputs;
    inputs.addChannel("a", ramp(10));
    evaluateAll(inputs, "'a' + 1");
    ASSERT_TRUE(data.hasThread(std::this_thread::get_id()));

    std::thread::id workerId;
    bool workerHadData = false;
    bool workerReleased = false;
    std::thread worker([&] {
        workerId = std::this_thread::get_id();
        MathMachineProgram program;
        inputs.compile("'a' * 2", program);
        double out[10];
        program.evaluate(inputs, 0, 10, out);
        workerHadData = data.hasThread(workerId);
        MathChannelTlsData::releaseThread();
        workerReleased = !data.hasThread(workerId);
    });
    worker.join();
    EXPECT_TRUE(workerHadData);
    EXPECT_TRUE(workerReleased);
    EXPECT_TRUE(data.hasThread(std::this_thread::get_id()));

    // A thread that never evaluated has no entry; releasing it raises nothing and frees nobody else's.
    const size_t before = data.threadCount();
    std::thread idle([] { EXPECT_NO_THROW(MathChannelTlsData::releaseThread()); });
    idle.join();
    EXPECT_EQ(data.threadCount(), before);

    // The calling thread's entry goes, and the next evaluation makes a new one.
    MathChannelTlsData::releaseThread();
    EXPECT_FALSE(data.hasThread(std::this_thread::get_id()));
    EXPECT_NO_THROW(MathChannelTlsData::releaseThread());
    EXPECT_EQ(evaluateAll(inputs, "'a' + 1")[3], 10.0);
    EXPECT_TRUE(data.hasThread(std::this_thread::get_id()));
}

} // namespace
} // namespace zel
