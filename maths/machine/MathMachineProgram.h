// A maths program linked for the machine: handlers bound, per-instruction state made, constant arguments checked,
// and the evaluation that runs it over blocks of samples.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "maths/machine/MathMachine.h"

namespace zel {

struct MathThreadData;

// What linking needs to know about the output time base.
struct MathLinkOptions {
    // The output sample rate in Hz when the time base is fixed-rate; 0 for any other time base.
    double sampleRate = 0.0;
};

// A linked program. Evaluation uses the per-instruction state, so one program is evaluated by one thread at a time
// (its owner's lock); the working data is per thread.
class MathMachineProgram {
public:
    MathMachineProgram();
    ~MathMachineProgram();
    MathMachineProgram(const MathMachineProgram&) = delete;
    MathMachineProgram& operator=(const MathMachineProgram&) = delete;

    // Links a resolved and optimised program (its calls hold MathFunction pointers): checks constant arguments and
    // fixed-rate needs, calls each function's link handler and takes a copy of the instructions. Raises
    // MathVMException; the program is then unlinked.
    void link(MathProgram& program, const MathLinkOptions& options = {});
    bool linked() const { return m_linked; }

    // Evaluates samples [first, first + count) into out as doubles. A range that leaves [0, sampleCount()) is cut to
    // it; answers the number of samples written. Raises MathVMException; the samples of the blocks before the
    // failing one are written.
    size_t evaluate(MathInputs& inputs, int64_t first, size_t count, double* out);
    // Evaluates one block of up to 64 samples inside the time base into out, keeping the value types.
    void evaluateBlock(MathInputs& inputs, int64_t first, size_t count, MathValueBlock& out);

    // Forgets what the functions learnt from earlier evaluations (integral caches); the kernels stay.
    void clearState();

    const std::vector<MathInstruction>& instructions() const { return m_instructions; }
    size_t variableCount() const { return m_variableNames.size(); }

private:
    friend class MathEvaluation;

    // One instruction as the dispatcher runs it.
    struct Step {
        int32_t opcode = 0;
        uint64_t operand = 0;
        const MathFunction* function = nullptr;
        MathFunction::Handler handler = nullptr;
        MathCallState* state = nullptr;
        // Calls: the argument count; lazy calls: the index of their first argument range in m_ranges.
        int32_t argumentCount = 0;
        int32_t firstRange = -1;
        // At the first instruction of a lazy call's arguments: the index of the call, where the dispatcher goes on.
        int32_t jumpTo = -1;
    };
    struct Range {
        uint32_t begin = 0;
        uint32_t end = 0;
    };

    void reset();
    // The stack blocks that evaluating [begin, end) needs on top of what lies below it.
    size_t depthOf(uint32_t begin, uint32_t end) const;

    std::vector<MathInstruction> m_instructions;
    std::vector<Step> m_steps;
    std::vector<Range> m_ranges;
    std::vector<std::unique_ptr<MathCallState>> m_states;
    std::vector<std::string> m_variableNames;
    size_t m_stackDepth = 0;
    bool m_linked = false;
};

// One evaluation of a linked program over one block: the dispatcher and the machine operations handlers use.
class MathEvaluation {
public:
    MathEvaluation(const MathMachineProgram& program, MathInputs& inputs, MathThreadData& thread);
    ~MathEvaluation();
    MathEvaluation(const MathEvaluation&) = delete;
    MathEvaluation& operator=(const MathEvaluation&) = delete;

    // The program's value for samples [first, first + count) (count 1 to 64).
    const MathValueBlock& run(int64_t first, size_t count);

    MathInputs& inputs() const { return m_inputs; }
    int64_t sampleCount() const { return m_sampleCount; }
    // Argument k of the lazy call at instruction index call, for the samples, into out.
    void evaluateArgument(const MathInstruction& call, int32_t k, int64_t first, size_t count, MathValueBlock& out);

private:
    struct Scope {
        int64_t first = 0;
        size_t count = 0;
        size_t base = 0; // index of the scope's first variable block
    };

    // Runs [begin, end) for the samples with the first free stack block at top; answers the first free block after
    // it (the value of the range lies just below).
    size_t runRange(uint32_t begin, uint32_t end, int64_t first, size_t count, size_t top);
    void pushVariable(MathValueBlock& block, size_t variable, size_t count);
    void assign(const MathInstruction& instruction, int32_t opcode, MathValueBlock& target, MathValueBlock& value);
    [[noreturn]] void failNoValue(size_t variable) const;
    void enterScope(int64_t first, size_t count);
    void leaveScope();

    friend class MathCall;

    const MathMachineProgram& m_program;
    MathInputs& m_inputs;
    MathThreadData& m_thread;
    std::vector<MathValueBlock>* m_stack = nullptr;
    std::vector<MathValueBlock>* m_variables = nullptr;
    std::vector<uint8_t>* m_assigned = nullptr;
    std::vector<Scope> m_scopes;
    int64_t m_sampleCount = 0;
    // The first free stack block while a handler runs: where its argument evaluations go.
    size_t m_callTop = 0;
};

} // namespace zel
