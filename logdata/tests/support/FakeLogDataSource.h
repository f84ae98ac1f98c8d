// A data source over in-memory channel descriptions, and a channel that records what its source tells it: enough to
// drive the data-source base and its channel state without a file format.
#pragma once

#include <atomic>
#include <functional>
#include <stdexcept>
#include <vector>

#include "logdata/source/LogDataSource.h"

namespace zel::test {

class FakeLogDataSource : public LogDataSource {
public:
    explicit FakeLogDataSource(LogDataSourceHost* host = nullptr) : LogDataSource(host) { setLimitsQueue(nullptr); }
    ~FakeLogDataSource() override = default;

    std::vector<LogChannelInfoPtr> descriptions;
    std::vector<LogChannelInfoPtr> storedMaths;
    int64_t endTime = 10'000'000'000;
    bool openResult = true;
    bool openThrows = false;
    quor::String openError;
    quor::String meta;
    int openCalls = 0;
    int closeCalls = 0;
    std::vector<bool> activeChanges;
    std::vector<bool> keepChanges;
    quor::String savedName;
    quor::String* savedError = nullptr;
    // Runs inside openImpl after the channels are built (the write lock is held).
    std::function<void(FakeLogDataSource&)> duringOpen;

    bool isStreamed() override { return false; }
    quor::String notes() override { return {}; }
    quor::String metaNotes() override { return meta; }
    void setNotes(const quor::String&) override {}
    void setMetaNotes(const quor::String& xml) override { meta = xml; }
    void setLoggerVersion(const quor::String&) override {}
    void setLoggerSerial(const quor::String&) override {}
    bool save(quor::String* error, const quor::String& fileName) override
    {
        savedError = error;
        savedName = fileName;
        return false;
    }
    void storeChannelInfo(const LogChannelInfoPtr&) override {}
    // With generateSamples, sample i of a channel is the value i at i milliseconds, up to its description's
    // sample count; else channels have no samples.
    bool generateSamples = false;
    uint64_t readSamples(uint64_t channel, SampleRequest& request, uint64_t& nextIndex) override
    {
        uint64_t n = 0;
        if (generateSamples) {
            const uint64_t count = static_cast<uint64_t>(descriptions.at(channel)->sampleCount());
            for (uint64_t i = request.start; i < count && n < request.maxCount; ++i, ++n) {
                if (request.times && n < request.timesCapacity)
                    request.times[n] = static_cast<int64_t>(i) * 1000000;
                if (request.samples && n < request.samplesCapacity)
                    request.samples[n] = TypedSample::fromDouble(static_cast<double>(i));
            }
        }
        nextIndex = request.start + n;
        return n;
    }
    bool indexAtTime(uint64_t, int64_t, uint64_t& index) override
    {
        index = 0;
        return false;
    }
    int64_t timeAtIndex(uint64_t, uint64_t) override { return 0; }
    bool channelExtent(const LogChannel&, int64_t*, int64_t*) override { return false; }
    void channelDuration(int64_t& time, const LogChannel&) override { time = endTime; }
    bool copyToDocument(void*) override { return false; }
    void* createSetup() override { return nullptr; }
    bool exportLog(const quor::String&, const std::vector<quor::String>&) override { return false; }
    quor::String sourceName() override { return {}; }

    void fileInfo(LogFileInfoRecord& record) override
    {
        record.channelCount = descriptions.size();
        record.mathsCount = storedMaths.size();
        record.endTime = endTime;
        record.lapMarkerKind = m_lapMarkerKind;
    }
    void channelInfoAt(LogChannelInfoPtr& info, uint64_t index) override { info = descriptions.at(index); }
    void storedMathsAt(LogChannelInfoPtr& info, uint64_t index) override { info = storedMaths.at(index); }
    void activeChanged(bool active) override { activeChanges.push_back(active); }
    void keepDataLoadedChanged(bool keep) override { keepChanges.push_back(keep); }

    using LogDataSource::limitsAllowed;
    void setGlobalLayer(bool global) { m_globalLayer = global ? 1 : 0; }
    std::deque<Marker>& saved() { return savedMarkersRef(); }

protected:
    bool openImpl(const quor::String&, quor::String* error, ChannelsStateImpl& state) override
    {
        ++openCalls;
        if (openThrows)
            throw std::runtime_error("broken file");
        if (!openResult) {
            if (error)
                *error = openError;
            return false;
        }
        buildChannels(*this, state);
        rebuildIndexes(state);
        if (duringOpen)
            duringOpen(*this);
        return true;
    }
    void closeImpl() override { ++closeCalls; }
};

// A channel with no samples that counts the calls its data source makes on it.
class RecordingChannel : public LogChannel {
public:
    RecordingChannel(LogChannelInfoPtr info, LogDataSource* source, bool data = true)
        : LogChannel(std::move(info), source), m_hasData(data)
    {
    }

    std::atomic<int> lapsChanged{0};
    std::atomic<int> prepared{0};
    std::atomic<int> resets{0};
    std::atomic<int> layerRefs{0};
    std::vector<const LogChannel*> changedOthers;

    uint64_t readSamples(SampleRequest& request, uint64_t& nextIndex) override
    {
        nextIndex = request.start;
        return 0;
    }
    bool indexAtTime(int64_t, uint64_t& index) override
    {
        index = 0;
        return false;
    }
    int64_t timeAtIndex(uint64_t) override { return 0; }
    Status prepare() override
    {
        ++prepared;
        return {};
    }
    bool hasData() override { return m_hasData; }
    bool onChannelChanged(LogChannel& other) override
    {
        changedOthers.push_back(&other);
        return false;
    }
    bool onLapsChanged() override
    {
        ++lapsChanged;
        return false;
    }
    int64_t duration() override { return 0; }
    bool sourceRange(int64_t*, int64_t*) override { return false; }
    bool isComputed() override { return false; }
    void resetEvaluation() override { ++resets; }
    void setLayerRefs(const std::vector<LayerReference>&, int32_t) override { ++layerRefs; }

private:
    bool m_hasData;
};

// A description with a name, a rate and samples.
inline LogChannelInfoPtr makeInfo(const quor::String& name, LogRate rate = {LogRate::Periodic, 1, 100},
                                  int64_t samples = 100)
{
    LogChannelInfoPtr info = LogChannelInfo::create();
    info->setName(name);
    info->setRate(rate);
    info->setSampleCount(samples);
    return info;
}

} // namespace zel::test
