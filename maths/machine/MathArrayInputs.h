// Maths inputs held in arrays: named channels on one time base, with sample times and lap starts, which also
// resolve the names of a script. The machine's tests and benchmarks evaluate through it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/text/String.h"
#include "maths/MathProgram.h"
#include "maths/machine/MathMachineProgram.h"

namespace zel {

class MathArrayInputs : public MathInputs, public MathResolver {
public:
    // Channel values of one type as 64-bit words (kind 25, 26 or 27), or doubles. A channel may be shorter than the
    // time base: past its last sample it reads its last value, and an empty channel reads NaN.
    void addChannel(const std::string& name, int32_t kind, std::vector<uint64_t> words);
    void addChannel(const std::string& name, const std::vector<double>& values);
    // Doubles that the caller keeps alive and unchanged while programs read them (no copy).
    void addChannelView(const std::string& name, const double* values, size_t count);

    // The output time base: count samples. Unset, it is the length of the first channel added.
    void setSampleCount(int64_t count) { m_sampleCount = count; }
    // Sample k is at k * period (ns) unless explicit times are set.
    void setSamplePeriod(int64_t periodNs) { m_period = periodNs; }
    void setSampleTimes(std::vector<int64_t> times) { m_times = std::move(times); }
    void setLapStarts(std::vector<int64_t> times) { m_laps = std::move(times); }

    // Parses, resolves, optimises and links a script into program. Raises MathVMException with the first failure.
    void compile(const quor::String& script, MathMachineProgram& program, const MathLinkOptions& options = {});

    // ---- MathInputs ----
    int64_t sampleCount() const override;
    void readChannel(uint64_t handle, int64_t first, size_t count, MathValueBlock& out) override;
    void sampleTimes(int64_t first, size_t count, int64_t* out) const override;
    std::span<const int64_t> lapStartTimes() const override { return m_laps; }

    // ---- MathResolver ----
    bool resolveChannel(std::string_view name, int32_t layer, uint64_t& handle, std::string& unit) override;
    Function resolveFunction(std::string_view name, int32_t argumentCount) override;
    bool resolveConstant(std::string_view name, MathOp& kind, uint64_t& bits) override;
    bool findUnit(std::string_view unit) override;
    void unitConversion(std::string_view from, std::string_view to, double& gain, double& offset) override;

private:
    struct Channel {
        std::string name;
        int32_t kind = kernel::kReal;
        std::vector<uint64_t> words;
        const double* view = nullptr;
        size_t viewCount = 0;

        size_t size() const { return view ? viewCount : words.size(); }
    };

    std::vector<Channel> m_channels;
    int64_t m_sampleCount = -1;
    int64_t m_period = 1000000;
    std::vector<int64_t> m_times;
    std::vector<int64_t> m_laps;
};

} // namespace zel
