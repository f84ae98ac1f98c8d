#include "maths/machine/MathMachine.h"

#include <algorithm>
#include <string>

#include "maths/MathVMException.h"
#include "maths/machine/MathMachineProgram.h"

namespace zel {

// ---- MathValueBlock ----

void MathValueBlock::expand()
{
    if (!constant)
        return;
    const uint64_t value = values[0];
    std::fill(values, values + count, value);
    if (!uniformType)
        std::fill(tags + 1, tags + count, tags[0]);
    constant = false;
}

void MathValueBlock::unify()
{
    if (uniformType || constant || count == 0)
        return;
    const int32_t first = tags[0];
    for (size_t i = 1; i < count; ++i)
        if (tags[i] != first)
            return;
    uniformType = first;
}

void MathValueBlock::toReals(double* out) const
{
    if (constant) {
        std::fill(out, out + count, real(0));
        return;
    }
    if (uniformType == kernel::kReal) {
        std::copy(reals(), reals() + count, out);
        return;
    }
    for (size_t i = 0; i < count; ++i)
        out[i] = real(i);
}

void MathValueBlock::convertTo(int32_t kind)
{
    if (uniformType == kind)
        return;
    const size_t n = constant ? 1 : count;
    for (size_t i = 0; i < n; ++i) {
        const int32_t from = tag(i);
        const uint64_t word = values[i];
        if (kind == kernel::kReal)
            values[i] = kernel::bitsFromReal(kernel::toReal(from, word));
        else if (kind == kernel::kSigned)
            values[i] = static_cast<uint64_t>(kernel::toSigned(from, word));
        else
            values[i] = kernel::toUnsigned(from, word);
    }
    uniformType = kind;
}

void MathValueBlock::toResetFlags(bool* out) const
{
    for (size_t i = 0; i < count; ++i) {
        const int32_t kind = tag(i);
        const uint64_t word = bits(i);
        if (kind == kernel::kReal)
            out[i] = kernel::realFromBits(word) >= 1.0;
        else if (kind == kernel::kSigned)
            out[i] = static_cast<int64_t>(word) >= 1;
        else
            out[i] = word >= 1;
    }
}

// ---- MathInputs ----

void MathInputs::readInputVariable(uint32_t index, int64_t first, size_t count, MathValueBlock& out)
{
    (void)first;
    (void)count;
    (void)out;
    throw MathVMException(quor::String("Input variable ") + quor::String(std::to_string(uint64_t(index) + 1)) +
                          " not handled.");
}

// ---- MathCall ----

int64_t MathCall::sampleCount() const
{
    return m_evaluation.sampleCount();
}

void MathCall::evaluateArgument(int32_t k, int64_t first, size_t count, MathValueBlock& out)
{
    m_evaluation.evaluateArgument(m_instruction, k, first, count, out);
}

int64_t MathCall::sampleTime(int64_t sample) const
{
    int64_t time = 0;
    m_evaluation.inputs().sampleTimes(sample, 1, &time);
    return time;
}

void MathCall::sampleTimes(int64_t first, size_t count, int64_t* out) const
{
    m_evaluation.inputs().sampleTimes(first, count, out);
}

bool MathCall::startsLap(int64_t sample) const
{
    const std::span<const int64_t> starts = m_evaluation.inputs().lapStartTimes();
    if (starts.empty() || sample < 0 || sample >= sampleCount())
        return false;
    const int64_t time = sampleTime(sample);
    // The first start after the previous sample's time must lie at or before this sample's time.
    auto after = starts.begin();
    if (sample > 0)
        after = std::upper_bound(starts.begin(), starts.end(), sampleTime(sample - 1));
    return after != starts.end() && *after <= time;
}

MathInputs& MathCall::inputs() const
{
    return m_evaluation.inputs();
}

int32_t MathCall::reconcileIntegers(MathValueBlock& a, MathValueBlock& b)
{
    auto integerType = [](const MathValueBlock& block) {
        if (block.uniformType)
            return block.uniformType == kernel::kUnsigned ? kernel::kUnsigned : kernel::kSigned;
        const size_t n = block.constant ? 1 : block.count;
        for (size_t i = 0; i < n; ++i)
            if (block.tags[i] == kernel::kUnsigned)
                return kernel::kUnsigned;
        return kernel::kSigned;
    };
    const int32_t type = kernel::integerPairType(integerType(a), integerType(b));
    // Reals become signed first, then the pair takes the common integer type by bit pattern.
    for (MathValueBlock* block : {&a, &b}) {
        if (block->uniformType != kernel::kSigned && block->uniformType != kernel::kUnsigned)
            block->convertTo(kernel::kSigned);
        block->uniformType = type;
    }
    return type;
}

int32_t MathCall::reconcileValues(std::span<MathValueBlock*> blocks)
{
    bool anyReal = false;
    bool anyUnsigned = false;
    for (const MathValueBlock* block : blocks) {
        const size_t n = block->constant ? 1 : block->count;
        for (size_t i = 0; i < n && !(anyReal && anyUnsigned); ++i) {
            const int32_t kind = block->tag(i);
            anyReal |= kind == kernel::kReal;
            anyUnsigned |= kind == kernel::kUnsigned;
            if (block->uniformType)
                break;
        }
    }
    const int32_t type = anyReal ? kernel::kReal : (anyUnsigned ? kernel::kUnsigned : kernel::kSigned);
    for (MathValueBlock* block : blocks)
        block->convertTo(type);
    return type;
}

void MathCall::fail(const quor::String& text) const
{
    throw MathVMException(text, m_instruction.position, m_instruction.length);
}

// ---- MathLink ----

void MathLink::failArgument(int32_t k) const
{
    fail(m_function.name + quor::String(": invalid argument ") + quor::String(std::to_string(k + 1)));
}

void MathLink::fail(const quor::String& text) const
{
    throw MathVMException(text, m_instruction.position, m_instruction.length);
}

} // namespace zel
