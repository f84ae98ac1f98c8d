// A channel over samples held in memory, for tests of the readers: counts its block reads and can answer time
// look-ups with the sample after the time instead of the one before it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <vector>

#include "core/objects/RCPtr.h"
#include "logdata/channels/LogChannel.h"
#include "logdata/channels/LogChannelInfo.h"

namespace zel::test {

class MemoryChannel : public LogChannel {
public:
    MemoryChannel(std::vector<int64_t> times, std::vector<TypedSample> samples, LogChannelInfoPtr info = nullptr)
        : LogChannel(info ? info : defaultInfo(samples), nullptr), m_times(std::move(times)),
          m_samples(std::move(samples))
    {
        this->info()->setSampleCount(int64_t(m_samples.size()));
    }

    // A description of raw type Var::Double (or the first sample's type) with the given sample count.
    static LogChannelInfoPtr defaultInfo(const std::vector<TypedSample>& samples)
    {
        LogChannelInfoPtr info = LogChannelInfo::create();
        info->setName(L"memory");
        info->setRawType(samples.empty() ? uint32_t(quorcom::Var::Double) : uint32_t(samples.front().type));
        return info;
    }

    static quor::RCPtr<MemoryChannel> ofDoubles(const std::vector<int64_t>& times, const std::vector<double>& values,
                                                LogChannelInfoPtr info = nullptr)
    {
        std::vector<TypedSample> samples;
        for (double v : values)
            samples.push_back(TypedSample::fromDouble(v));
        return quor::RCPtr<MemoryChannel>(new MemoryChannel(times, samples, std::move(info)));
    }

    uint64_t readSamples(SampleRequest& request, uint64_t& nextIndex) override
    {
        {
            // Plotting workers may read one channel at the same time.
            std::lock_guard<std::mutex> lock(m_recordMutex);
            ++reads;
            firstStarts.push_back(request.start);
        }
        nextIndex = request.start;
        if (request.start >= m_samples.size())
            return 0;
        const uint64_t n = requestLimit(request, m_samples.size() - request.start);
        for (uint64_t i = 0; i < n; ++i) {
            if (request.times && request.timesCapacity)
                request.times[i] = m_times[request.start + i];
            if (request.samples && request.samplesCapacity)
                request.samples[i] = m_samples[request.start + i];
        }
        nextIndex = request.start + n;
        return n;
    }
    bool indexAtTime(int64_t time, uint64_t& index) override
    {
        if (m_times.empty())
            return false;
        if (answersAfter) {
            const auto it = std::lower_bound(m_times.begin(), m_times.end(), time);
            index = uint64_t(std::min<ptrdiff_t>(it - m_times.begin(), ptrdiff_t(m_times.size()) - 1));
            return true;
        }
        if (time > m_times.back())
            return false;
        const auto it = std::upper_bound(m_times.begin(), m_times.end(), time);
        index = it == m_times.begin() ? 0 : uint64_t(it - m_times.begin() - 1);
        return true;
    }
    int64_t timeAtIndex(uint64_t index) override { return index < m_times.size() ? m_times[index] : 0; }
    bool hasData() override { return !m_samples.empty(); }
    bool onChannelChanged(LogChannel&) override { return false; }
    int64_t duration() override { return m_times.empty() ? 0 : m_times.back(); }
    bool sourceRange(int64_t*, int64_t*) override { return false; }
    bool isComputed() override { return false; }

    std::vector<TypedSample>& samples() { return m_samples; }

    int reads = 0;
    std::vector<uint64_t> firstStarts;
    bool answersAfter = false;

private:
    std::mutex m_recordMutex;
    std::vector<int64_t> m_times;
    std::vector<TypedSample> m_samples;
};

} // namespace zel::test
