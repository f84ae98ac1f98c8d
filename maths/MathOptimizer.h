// The optimiser pass of compiled maths programs: folds constant sub-expressions into single pushes and rewrites
// add, subtract, multiply and divide with one constant operand into one-operand immediate instructions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "maths/MathKernels.h"
#include "maths/MathOp.h"

namespace zel {

// One instruction of a compiled maths program: the source span it came from (for messages), then the opcode, the
// operand (an immediate double's bits, an integer or a pointer, by opcode) and the extra word (the argument count of
// a call, the layer of a channel push).
struct MathInstruction {
    int32_t position = -1; // UTF-8 byte offset in the script; negative when there is none
    int32_t length = 0;
    int32_t opcode = 0;
    uint64_t operand = 0;
    uint64_t extra = 0;
};

// Walks a program once from first to last while simulating a stack of known values, folding as it goes. Failures
// are MathVMException with the optimiser's texts ("Unresolved Units.", "Unhandled Instruction.", the fold
// routines' "Add: invalid argument type." and the like).
class MathOptimizer {
public:
    // A value the pass knows: the same three fields as an instruction's opcode, operand and extra, so that an entry
    // is written back into a push as a whole. Kind 0 means unknown at compile time.
    struct Entry {
        int32_t kind = 0;
        uint64_t value = 0;
        uint64_t extra = 0;
    };

    // Answers whether the channel of a resolved channel push (its operand) is constant, and its value when it is.
    using ConstantChannelQuery = std::function<bool(uint64_t channel, double& value)>;

    explicit MathOptimizer(ConstantChannelQuery constantChannel = {});

    // The pass over [begin, begin + count): rewrites the instructions in place and answers the new count. A return
    // instruction (53) ends the walk; the instructions after it are kept.
    size_t optimise(MathInstruction* begin, size_t count);
    // The same over a whole program, which is shrunk to the new count.
    void optimise(std::vector<MathInstruction>& program);

    // The step at a binary instruction (6 to 24, 38 to 48) at current: folds both constant operands into one push,
    // rewrites a single constant operand of + - * / into an immediate, or marks the result unknown. current and end
    // may move back. Answers whether the three instructions became one constant push.
    bool foldBinary(MathInstruction*& current, MathInstruction*& end);

    // Replaces the count instructions before current and current itself by one push of the top entry, which must be
    // constant ("Optimizer: unexpected fold of non-const result."); each replaced instruction before current must be
    // a constant push ("Optimizer: unexpected fold of non-const expression."). current is left on the push.
    void collapse(MathInstruction*& current, MathInstruction*& end, int count);

    // The instruction just before the operand subtree whose last instruction is the given one; null when the
    // subtree reaches past the start of the program.
    MathInstruction* subtreeStart(MathInstruction* last) const;

    // A number entry turned into kind 27 in place and answered as a double; "Optimizer internal error" for other
    // kinds.
    static double valueAsReal(Entry& entry);

    // Operand count of an instruction: 0 for pushes, 1 for 3-5 and 34-37, 2 for 6-24 and 38-48, the extra word for
    // calls; "MathProgram::getArity unhandled instruction type" for other codes.
    static int arity(const MathInstruction& instruction);

    static bool isConstant(const Entry& entry) { return kernel::isValueType(entry.kind); }

    // The known-value stack as the pass left it (top last).
    const std::vector<Entry>& stack() const { return m_stack; }

private:
    void push(const MathInstruction& instruction);
    Entry& top(size_t depth = 0);
    void markTopUnknown();
    static void erase(MathInstruction* at, MathInstruction*& end);

    ConstantChannelQuery m_constantChannel;
    std::vector<Entry> m_stack;
    MathInstruction* m_begin = nullptr;
};

} // namespace zel
