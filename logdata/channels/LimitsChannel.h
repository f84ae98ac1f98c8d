// What the background limits computation needs of a log channel: a channel whose samples can be read in blocks and
// which takes the computed limits and peak data. The log channel family implements it.
#pragma once

#include "core/objects/RCObject.h"
#include "core/text/String.h"
#include "logdata/channels/LogChannelInfo.h"
#include "logdata/formats/ecu/SampleCache.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace zel {

// A channel's min/max envelope: entry e holds (mid value, half range) as two floats over samplesPerEntry samples.
// Unwritten entries read as NaN and 0.
struct PeakData {
    uint64_t samplesPerEntry = 0;
    uint32_t generation = 1;
    SampleCache<SampleValue> entries;
};

// Reads one channel's raw sample values block by block, in sample order.
class LimitsBlockReader {
public:
    virtual ~LimitsBlockReader() = default;
    // The channel's total sample count.
    virtual uint64_t sampleCount() const = 0;
    // The reader's scaling: engineering value = raw value * gain + offset.
    virtual double gain() const = 0;
    virtual double offset() const = 0;
    // Loads the next block (the first one on the first call) into values, each sample converted to double, and
    // answers how many samples it holds; 0 at the end or when the channel has gone away.
    virtual size_t nextBlock(std::vector<double>& values) = 0;
};

// The channel side of the limits computation.
class LimitsChannel : public quor::RCObject {
public:
    ~LimitsChannel() override = default;

    // The channel's display name (the title of its limits task).
    virtual quor::String limitsChannelName() const = 0;
    // The flag word of the current description (FlagLimitsPriority, FlagAutoRange, FlagMaths of LogChannelFlag).
    virtual uint32_t limitsFlags() const = 0;
    // The configured display range {minimum, maximum} of the description, in raw units.
    virtual void configuredRange(double& minimum, double& maximum) const = 0;
    // Set by the data source when the channel leaves its log; the limits job then stops.
    virtual bool isDetached() const = 0;
    // True while a computed channel's result is older than its program.
    virtual bool isStale() = 0;
    // Brings a stale channel up to date; false when that failed.
    virtual bool prepareForLimits() = 0;
    // A reader over the channel's samples with blocks of blockSize samples; null when the channel cannot be read.
    virtual std::unique_ptr<LimitsBlockReader> openLimitsReader(size_t blockSize) = 0;
    // Publishes limits: display range (and data range when withDataRange), mean and deviation in raw units,
    // decimals (-1 = not determined). Answers whether anything changed.
    virtual bool setLimits(const double range[2], double mean, double stdDev, int32_t decimals, bool withDataRange) = 0;
    // Exchanges the channel's peak data with peak (raising the generation and notifying).
    virtual void swapPeakData(std::unique_ptr<PeakData>& peak) = 0;
    // Writes the channel's limits and peak data into its limits cache file.
    virtual void writeLimitsCache() = 0;
};

} // namespace zel
