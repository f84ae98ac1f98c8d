// A data source over sample series held in memory, and a host that counts what the source tells it: enough to
// drive the channel family without a file format.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <vector>

#include "core/objects/RCPtr.h"
#include "logdata/source/LogDataSource.h"

namespace zel::test {

class CountingHost : public LogDataSourceHost {
public:
    quor::String path;
    LogDataLapInfoPtr laps;
    std::atomic<int> channelListChanges{0};
    std::atomic<int> channelChanges{0};
    std::atomic<int> unitsChanges{0};
    std::atomic<int> limitsChanges{0};
    std::atomic<int> peakChanges{0};

    void getMathInfo(MathInfoPtr&) override {}
    void collectLogFiles(std::vector<LogFile*>&) override {}
    quor::Signal<>& mathInfoChangedSignal() override { return m_mathInfoChanged; }
    void notifyChannelListChanged() override { ++channelListChanges; }
    void notifyChannelChanged(LogChannel*) override { ++channelChanges; }
    void notifyBaseUnitsChanged() override { ++unitsChanges; }
    void notifyLimitsChanged() override { ++limitsChanges; }
    void notifyPeakDataChanged(LogChannel*) override { ++peakChanges; }
    void currentMathInfo(MathInfoPtr&) override {}
    void lapInfo(LogDataLapInfoPtr& result) override { result = laps; }
    quor::String filePath() override { return path; }
    void openQin(EcuDefinitionPtr&, const EcuIdentity&) override {}

private:
    quor::Signal<> m_mathInfoChanged;
};

class SeriesSource : public LogDataSource {
public:
    struct Series {
        std::vector<int64_t> times;
        std::vector<TypedSample> samples;
    };

    // queue: the limits queue the source hands its channels to (none by default, so no test starts threads).
    explicit SeriesSource(LogDataSourceHost* host = nullptr, LimitsQueue* queue = nullptr) : LogDataSource(host)
    {
        setLimitsQueue(queue);
    }

    std::vector<Series> series;
    int64_t endTime = 0;
    std::atomic<int> blockReads{0};

    // A series of doubles at the given times; answers its channel index.
    uint64_t addDoubles(const std::vector<int64_t>& times, const std::vector<double>& values)
    {
        Series s;
        s.times = times;
        for (double v : values)
            s.samples.push_back(TypedSample::fromDouble(v));
        series.push_back(std::move(s));
        return series.size() - 1;
    }

    // Publishes the channels as the source's recorded channels.
    void setChannels(const std::vector<LogChannelPtr>& channels)
    {
        quor::RwMutex::WriteGuard guard(lock());
        ChannelsState state(new ChannelsStateImpl);
        state->recordedChannels = channels;
        rebuildIndexes(*state);
        publishChannelsState(state);
    }

    uint64_t readSamples(uint64_t channelIndex, SampleRequest& request, uint64_t& nextIndex) override
    {
        ++blockReads;
        const Series& s = series.at(channelIndex);
        const uint64_t size = s.samples.size();
        uint64_t n = request.start < size ? std::min(request.maxCount, size - request.start) : 0;
        if (request.times && request.timesCapacity)
            n = std::min<uint64_t>(n, request.timesCapacity);
        if (request.samples && request.samplesCapacity)
            n = std::min<uint64_t>(n, request.samplesCapacity);
        for (uint64_t k = 0; k < n; ++k) {
            if (request.times && request.timesCapacity)
                request.times[k] = s.times[request.start + k];
            if (request.samples && request.samplesCapacity)
                request.samples[k] = s.samples[request.start + k];
        }
        nextIndex = request.start + n;
        return n;
    }
    bool indexAtTime(uint64_t channelIndex, int64_t time, uint64_t& index) override
    {
        const std::vector<int64_t>& times = series.at(channelIndex).times;
        if (times.empty() || time < times.front())
            return false;
        index = uint64_t(std::upper_bound(times.begin(), times.end(), time) - times.begin() - 1);
        return true;
    }
    int64_t timeAtIndex(uint64_t channelIndex, uint64_t index) override
    {
        const std::vector<int64_t>& times = series.at(channelIndex).times;
        return index < times.size() ? times[index] : 0;
    }
    bool channelExtent(const LogChannel&, int64_t* first, int64_t* last) override
    {
        if (first)
            *first = 11;
        if (last)
            *last = 22;
        return true;
    }
    void channelDuration(int64_t& time, const LogChannel&) override { time = 4242; }

    bool isStreamed() override { return false; }
    quor::String notes() override { return {}; }
    quor::String metaNotes() override { return {}; }
    void setNotes(const quor::String&) override {}
    void setMetaNotes(const quor::String&) override {}
    void setLoggerVersion(const quor::String&) override {}
    void setLoggerSerial(const quor::String&) override {}
    bool save(quor::String*, const quor::String&) override { return false; }
    void storeChannelInfo(const LogChannelInfoPtr&) override {}
    bool copyToDocument(void*) override { return false; }
    void* createSetup() override { return nullptr; }
    bool exportLog(const quor::String&, const std::vector<quor::String>&) override { return false; }
    quor::String sourceName() override { return L"series"; }
    void fileInfo(LogFileInfoRecord& record) override { record.endTime = endTime; }
    void channelInfoAt(LogChannelInfoPtr&, uint64_t) override {}
    void storedMathsAt(LogChannelInfoPtr&, uint64_t) override {}

protected:
    bool openImpl(const quor::String&, quor::String*, ChannelsStateImpl&) override { return true; }
    void closeImpl() override {}
};

using SeriesSourcePtr = quor::RCPtr<SeriesSource>;

} // namespace zel::test
