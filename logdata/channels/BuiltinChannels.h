// The channel kinds that data sources make for a loaded log: the empty placeholder, the internal time and lap
// channels, recorded channels, channels derived from maths descriptions, and the zero-offset proxy.
#pragma once

#include <cstdint>

#include "core/objects/RCPtr.h"
#include "core/text/String.h"
#include "core/value/Uuid.h"
#include "logdata/channels/FixedRateClock.h"
#include "logdata/channels/LogChannel.h"
#include "logdata/channels/ValueFormatter.h"

namespace zel {

// Formats a time in seconds as a signed duration ("1:02.345"); carried by the descriptions of ":Time" and
// ":LapTime".
class TimeFormatter : public ValueFormatter {
public:
    quor::String format(double seconds) const override;
};

// Formats a lap index as its number; carried by the description of ":Lap".
class LapFormatter : public ValueFormatter {
public:
    quor::String format(double lap) const override;
};

// A channel with a sampling but no data: every sample reads as zero.
class NullChannel : public LogChannel {
public:
    // Throws quor::Exception for a variable-rate description.
    explicit NullChannel(LogChannelInfoPtr info);

    uint64_t readSamples(SampleRequest& request, uint64_t& nextIndex) override;
    bool indexAtTime(int64_t time, uint64_t& index) override;
    int64_t timeAtIndex(uint64_t index) override;
    bool hasData() override;
    bool onChannelChanged(LogChannel& other) override;
    int64_t duration() override;
    bool sourceRange(int64_t* first, int64_t* last) override;
    bool isComputed() override;

    int64_t period() const { return m_clock.period(); }
    uint64_t sampleCount() const { return m_clock.count; }

private:
    FixedRateClock m_clock;
};

// A channel that the log computes itself from its time line and laps.
class InternalChannel : public LogChannel {
public:
    InternalChannel(LogChannelInfoPtr info, LogDataSource* source);

    bool hasData() override;
    bool onChannelChanged(LogChannel& other) override;
    // The end of the whole log's time range.
    int64_t duration() override;
    bool sourceRange(int64_t* first, int64_t* last) override;
};

// An internal channel with a fixed sample period and count: time and index arithmetic is done here.
class InternalChannelFixedRate : public InternalChannel {
public:
    InternalChannelFixedRate(LogChannelInfoPtr info, LogDataSource* source);

    bool indexAtTime(int64_t time, uint64_t& index) override;
    int64_t timeAtIndex(uint64_t index) override;
    int64_t duration() override;
    bool isComputed() override;

    int64_t period() const { return m_clock.period(); }
    uint64_t sampleCount() const { return m_clock.count; }

    // The description of an internal channel named name, sampled every period nanoseconds over the source's log.
    static LogChannelInfoPtr makeInfo(LogDataSource* source, const quor::String& name, int64_t period);

protected:
    FixedRateClock m_clock;
};

// ":Time": seconds since the start of the log.
class InternalChannelTime : public InternalChannelFixedRate {
public:
    InternalChannelTime(LogDataSource* source, int64_t period);
    uint64_t readSamples(SampleRequest& request, uint64_t& nextIndex) override;
};

// ":Lap": the index of the lap at each time (0 before the first lap, -1 without laps), a signed 32-bit integer.
class InternalChannelLap : public InternalChannelFixedRate {
public:
    InternalChannelLap(LogDataSource* source, int64_t period);
    uint64_t readSamples(SampleRequest& request, uint64_t& nextIndex) override;
};

// ":LapTime": seconds since the start of the lap at each time (negative before the first lap).
class InternalChannelLapTime : public InternalChannelFixedRate {
public:
    InternalChannelLapTime(LogDataSource* source, int64_t period);
    uint64_t readSamples(SampleRequest& request, uint64_t& nextIndex) override;
};

// A recorded channel: reads through its data source by its channel index there.
class LogDataChannel : public LogChannel {
public:
    LogDataChannel(LogDataSource* source, LogChannelInfoPtr info, uint64_t channelIndex);

    uint64_t readSamples(SampleRequest& request, uint64_t& nextIndex) override;
    bool indexAtTime(int64_t time, uint64_t& index) override;
    int64_t timeAtIndex(uint64_t index) override;
    bool hasData() override;
    bool onChannelChanged(LogChannel& other) override;
    int64_t duration() override;
    bool sourceRange(int64_t* first, int64_t* last) override;
    bool isComputed() override;

    uint64_t channelIndex() const { return m_channelIndex; }

protected:
    uint64_t m_channelIndex;
};

// A recorded channel with a fixed sample period and count.
class LogDataChannelFixedRate : public LogDataChannel {
public:
    // Throws quor::Exception for a variable-rate description.
    LogDataChannelFixedRate(LogDataSource* source, LogChannelInfoPtr info, uint64_t channelIndex);

    bool indexAtTime(int64_t time, uint64_t& index) override;
    int64_t timeAtIndex(uint64_t index) override;
    int64_t duration() override;

    int64_t period() const { return m_clock.period(); }
    uint64_t sampleCount() const { return m_clock.count; }

private:
    FixedRateClock m_clock;
};

// A channel whose description derives from a maths description: reads through the channel of that maths
// description, looked up in the data source on every call (empty while there is none).
class DerivedMathChannel : public LogChannel {
public:
    DerivedMathChannel(LogDataSource* source, LogChannelInfoPtr info);

    uint64_t readSamples(SampleRequest& request, uint64_t& nextIndex) override;
    bool indexAtTime(int64_t time, uint64_t& index) override;
    int64_t timeAtIndex(uint64_t index) override;
    bool hasData() override;
    // Follows the sampling, count and configured range of the channel of the base description.
    bool onChannelChanged(LogChannel& other) override;
    int64_t duration() override;
    bool sourceRange(int64_t* first, int64_t* last) override;
    bool isComputed() override;

    const quor::Uuid& parentId() const { return m_parentId; }

private:
    LogChannelPtr parent() const;

    quor::Uuid m_parentId;
};

// Shows another channel (the target); with both zero switches on and a zero channel "~Z:<target name>" in the
// log, shows a maths channel instead (the override) that subtracts the zero value from the target.
class LogChannelProxy : public LogChannel {
public:
    explicit LogChannelProxy(const LogChannelPtr& target);
    // Releases the override, then the target.
    ~LogChannelProxy() override;

    uint64_t readSamples(SampleRequest& request, uint64_t& nextIndex) override;
    bool indexAtTime(int64_t time, uint64_t& index) override;
    int64_t timeAtIndex(uint64_t index) override;
    bool hasData() override;
    bool onChannelChanged(LogChannel& other) override;
    int64_t duration() override;
    bool sourceRange(int64_t* first, int64_t* last) override;
    bool isComputed() override;
    void notifyDataChanged() override;
    bool loadLimitsCache() override;

    const LogChannelPtr& target() const { return m_target; }
    LogChannelPtr overrideChannel() const;
    // The override when one is set, else the target.
    LogChannelPtr effectiveChannel() const;
    // Builds or drops the override for the current descriptions; answers whether a new override was installed.
    bool recompute();

private:
    // (target's description version << 32) | own description version.
    uint64_t currentKey() const;
    // Installs channel (null: none) when key is still current; answers whether the override changed.
    bool install(LogChannelPtr channel, uint64_t key);
    // Publishes the description refreshed from the effective channel (channel lock held by the caller).
    void refreshDescription();

    LogChannelPtr m_target;
    LogChannelPtr m_override;
};

} // namespace zel
