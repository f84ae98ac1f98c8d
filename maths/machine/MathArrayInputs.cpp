#include "maths/machine/MathArrayInputs.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "maths/MathConstant.h"
#include "maths/MathFunction.h"
#include "maths/MathParse.h"
#include "maths/MathVMException.h"

namespace zel {

void MathArrayInputs::addChannel(const std::string& name, int32_t kind, std::vector<uint64_t> words)
{
    m_channels.push_back(Channel{name, kind, std::move(words), nullptr, 0});
}

void MathArrayInputs::addChannel(const std::string& name, const std::vector<double>& values)
{
    std::vector<uint64_t> words(values.size());
    if (!values.empty())
        std::memcpy(words.data(), values.data(), values.size() * sizeof(double));
    addChannel(name, kernel::kReal, std::move(words));
}

void MathArrayInputs::addChannelView(const std::string& name, const double* values, size_t count)
{
    m_channels.push_back(Channel{name, kernel::kReal, {}, values, count});
}

int64_t MathArrayInputs::sampleCount() const
{
    if (m_sampleCount >= 0)
        return m_sampleCount;
    if (!m_times.empty())
        return int64_t(m_times.size());
    return m_channels.empty() ? 0 : int64_t(m_channels.front().size());
}

void MathArrayInputs::readChannel(uint64_t handle, int64_t first, size_t count, MathValueBlock& out)
{
    const Channel& channel = m_channels.at(handle);
    const size_t size = channel.size();
    if (size == 0) {
        out.setConstant(kernel::kReal, kernel::bitsFromReal(std::numeric_limits<double>::quiet_NaN()), count);
        return;
    }
    out.setUniform(channel.kind, count);
    const auto* source = channel.view ? reinterpret_cast<const uint64_t*>(channel.view) : channel.words.data();
    const size_t start = size_t(std::max<int64_t>(first, 0));
    const size_t inside = start < size ? std::min(count, size - start) : 0;
    if (inside)
        std::memcpy(out.values, source + start, inside * sizeof(uint64_t));
    std::fill(out.values + inside, out.values + count, source[size - 1]);
}

void MathArrayInputs::sampleTimes(int64_t first, size_t count, int64_t* out) const
{
    for (size_t i = 0; i < count; ++i) {
        const int64_t sample = first + int64_t(i);
        if (!m_times.empty())
            out[i] = m_times.at(size_t(sample));
        else
            out[i] = sample * m_period;
    }
}

bool MathArrayInputs::resolveChannel(std::string_view name, int32_t layer, uint64_t& handle, std::string& unit)
{
    (void)layer;
    for (size_t i = 0; i < m_channels.size(); ++i) {
        if (m_channels[i].name == name) {
            handle = i;
            unit.clear();
            return true;
        }
    }
    return false;
}

MathResolver::Function MathArrayInputs::resolveFunction(std::string_view name, int32_t argumentCount)
{
    Function function;
    if (const MathFunctionPtr found = findMathFunction(name, argumentCount)) {
        // The built-in records live as long as the process.
        function.handle = reinterpret_cast<uint64_t>(found.get());
        function.found = true;
        function.nameKnown = true;
        return function;
    }
    for (const MathFunctionPtr& builtin : builtinMathFunctions())
        if (builtin->name.ToStdString(wxConvUTF8) == name)
            function.nameKnown = true;
    return function;
}

bool MathArrayInputs::resolveConstant(std::string_view name, MathOp& kind, uint64_t& bits)
{
    const MathConstant* constant = findConstant(quor::String::fromMultiByte(65001, name.data(), name.size()));
    if (!constant || !kernel::isValueType(constant->kind))
        return false;
    kind = static_cast<MathOp>(constant->kind);
    bits = constant->bits();
    return true;
}

bool MathArrayInputs::findUnit(std::string_view unit)
{
    (void)unit;
    return false;
}

void MathArrayInputs::unitConversion(std::string_view from, std::string_view to, double& gain, double& offset)
{
    (void)from;
    (void)to;
    (void)gain;
    (void)offset;
}

void MathArrayInputs::compile(const quor::String& script, MathMachineProgram& program, const MathLinkOptions& options)
{
    MathProgram built;
    const MathParseResult parsed =
        parseMaths(script, built, nullptr, [this](std::string_view name, MathOp& kind, uint64_t& bits) {
            return resolveConstant(name, kind, bits);
        });
    if (!parsed.ok)
        throw MathVMException(parsed.message, parsed.position, parsed.length);
    if (!built.messages().empty()) {
        const MathProgram::Message& message = built.messages().front();
        throw MathVMException(message.text, message.position, message.length);
    }
    built.resolve(*this);
    built.optimise();
    program.link(built, options);
}

} // namespace zel
