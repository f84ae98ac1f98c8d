// The channel through which views, reports, plots, exporters and maths read one channel of one loaded log. A
// channel owns no samples: it holds its shared description, the data source that owns the samples, and the
// derived state that is costly to compute (limits in the description, the peak-data envelope, the value index).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "core/objects/RCPtr.h"
#include "core/text/String.h"
#include "core/threads/CriticalSection.h"
#include "core/value/Uuid.h"
#include "logdata/channels/LimitsChannel.h"
#include "logdata/channels/LogChannelInfo.h"
#include "logdata/channels/Var.h"

namespace quor::units {
class UnitsModel;
}

namespace zel {

class LogDataSource;
class LogChannel;
class MathProgram;
struct LayerReference;

using LogChannelPtr = quor::RCPtr<LogChannel>;

// One typed sample as channels exchange them: a type code (that of quorcom::Var: 0x48 double, 0x44 float in the
// first four value bytes, else an integer of size code & 0xF, signed when bit 7 is set) and eight value bytes in
// the machine's order.
#pragma pack(push, 1)
struct TypedSample {
    uint8_t type = quorcom::Var::Double;
    uint8_t bytes[8] = {};

    static TypedSample fromDouble(double value);
    static TypedSample fromVar(const quorcom::Var& value);
    // An integer of the given type code (its size and sign taken from the code).
    static TypedSample fromInteger(uint8_t type, int64_t value);
    // Doubles as they are, floats widened, signed integers by value, unsigned ones as unsigned.
    double toDouble() const
    {
        uint64_t bits;
        std::memcpy(&bits, bytes, sizeof bits);
        if (type == quorcom::Var::Double) {
            double value;
            std::memcpy(&value, &bits, sizeof value);
            return value;
        }
        if (type & quorcom::Var::FloatFlag) {
            if ((type & quorcom::Var::SizeMask) == 4) {
                float value;
                std::memcpy(&value, bytes, sizeof value);
                return value;
            }
            double value;
            std::memcpy(&value, &bits, sizeof value);
            return value;
        }
        return (type & quorcom::Var::SignedFlag) ? static_cast<double>(signedValue(type, bits))
                                                 : static_cast<double>(unsignedValue(type, bits));
    }
    quorcom::Var toVar() const;

    // The integer in the low (code & 0xF) bytes of bits, sign-extended or zero-extended; the whole word for the
    // sizes 0 and 8 and above.
    static int64_t signedValue(uint8_t type, uint64_t bits)
    {
        const unsigned size = type & quorcom::Var::SizeMask;
        if (size == 0 || size >= 8)
            return static_cast<int64_t>(bits);
        const unsigned shift = 64 - 8 * size;
        return static_cast<int64_t>(bits << shift) >> shift;
    }
    static uint64_t unsignedValue(uint8_t type, uint64_t bits)
    {
        const unsigned size = type & quorcom::Var::SizeMask;
        if (size == 0 || size >= 8)
            return bits;
        return bits & ((uint64_t(1) << (8 * size)) - 1);
    }
};
#pragma pack(pop)
static_assert(sizeof(TypedSample) == 9, "a typed sample is one type byte and eight value bytes");

// One block request of readSamples: the samples from start, at most maxCount of them, into whichever outputs have
// room (an output with a null pointer or a zero capacity is not written, and no output is written past its
// capacity). The reader of a channel fills it block by block.
struct SampleRequest {
    uint64_t start = 0;
    int64_t* times = nullptr; // sample times, nanoseconds from the start of the log
    size_t timesCapacity = 0;
    TypedSample* samples = nullptr;
    size_t samplesCapacity = 0;
    void* entries = nullptr; // an opaque per-sample entry array (zeroed by the null channel)
    size_t entriesBytes = 0;
    uint64_t maxCount = 0;
    uint8_t* raw = nullptr; // raw sample bytes, rawSize bytes each
    size_t rawLength = 0;
    uint32_t rawSize = 0;
    // The sample type the caller expects (the raw type of the channel's description; 72 asks for doubles in
    // samples).
    uint32_t expectedType = 0;
};

// The base every counted channel shares: the reference count, the re-entrant channel lock with its lock-order
// check, the identity and the description pointer.
class LogChannelBase : public LimitsChannel, public ILogChannelInfoSource {
public:
    // lockPartner is the data source whose write lock must not be held by a thread that takes this channel's lock.
    LogChannelBase(LogChannelInfoPtr info, LogDataSource* lockPartner);
    ~LogChannelBase() override;
    LogChannelBase(const LogChannelBase&) = delete;
    LogChannelBase& operator=(const LogChannelBase&) = delete;

    // A copy of the description pointer, taken under the description lock.
    LogChannelInfoPtr info() const override;
    // The identifier of the description the channel was made with.
    const quor::Uuid& identity() const { return m_identity; }

    // Takes the channel lock. A thread that holds the partner source's write lock gets quor::Exception
    // "Lock ordering violation" instead of a deadlock.
    void lockChannel() const;
    void unlockChannel() const;
    class ChannelLock {
    public:
        explicit ChannelLock(const LogChannelBase& channel) : m_channel(channel) { m_channel.lockChannel(); }
        ~ChannelLock() { m_channel.unlockChannel(); }
        ChannelLock(const ChannelLock&) = delete;
        ChannelLock& operator=(const ChannelLock&) = delete;

    private:
        const LogChannelBase& m_channel;
    };

protected:
    // Replaces the description pointer under the description lock; answers the previous one.
    LogChannelInfoPtr exchangeInfo(LogChannelInfoPtr info);

private:
    mutable quor::CriticalSection m_channelLock;
    LogDataSource* m_lockPartner;
    quor::Uuid m_identity;
    mutable quor::CriticalSection m_infoLock;
    LogChannelInfoPtr m_info;
};

class LogChannel : public LogChannelBase {
public:
    // The result of prepare: maths channels report where their program failed.
    struct Status {
        bool success = true;
        int32_t line = 0;
        int32_t column = 1;
        quor::String message;
    };

    // An entry of the value index: a typed value and the sample index where the channel reaches it.
    struct ValueIndexEntry {
        quorcom::Var value;
        uint64_t sampleIndex = 0;
    };

    LogChannel(LogChannelInfoPtr info, LogDataSource* source);
    ~LogChannel() override;

    // ---- operations each kind gives or may change ----
    // Fills the request from its start index; answers the number of samples produced and sets nextIndex after the
    // last one.
    virtual uint64_t readSamples(SampleRequest& request, uint64_t& nextIndex) = 0;
    // The index of the sample at or before time; false past the end.
    virtual bool indexAtTime(int64_t time, uint64_t& index) = 0;
    virtual int64_t timeAtIndex(uint64_t index) = 0;
    // A sample index at or before the one where the channel reaches value (0 without a value index).
    virtual uint64_t indexForValue(const quorcom::Var& value);
    // Maths channels compile here; the others answer success.
    virtual Status prepare();
    bool isStale() override;
    virtual void requestUpdate();
    virtual bool hasData() = 0;
    // Reacts to another channel's change; true when this channel changed as a result.
    virtual bool onChannelChanged(LogChannel& other) = 0;
    virtual bool onMathFunctionChanged(const quor::String& name);
    virtual bool onLapsChanged();
    // Computes the limits in the calling thread when they are not computed yet (automatic range only).
    virtual void calculateLimitsNow();
    virtual int64_t duration() = 0;
    virtual void refreshProgram();
    virtual void setProgram(const std::shared_ptr<MathProgram>& program);
    // The sample index range this channel covers in its source; false when the kind has none.
    virtual bool sourceRange(int64_t* first, int64_t* last) = 0;
    virtual void sourceText(quor::String& text, quor::String& resolvedText, Status& status);
    virtual void clearCache();
    virtual bool isComputed() = 0;
    virtual void setLayerRefs(const std::vector<LayerReference>& refs, int32_t generation);
    virtual void resetEvaluation();
    virtual void notifyUnitsChanged();
    virtual void notifyDataChanged();
    virtual void notifyLimitsChanged();
    virtual void notifyPeakDataChanged();
    virtual uint32_t generation();
    virtual bool loadLimitsCache();
    virtual void collectDependencies(std::vector<LogChannelPtr>& channels);

    // ---- description ----
    quor::String name() const;
    // The maths expression of the description.
    quor::String expression() const;
    // "~{" and the 32 upper-case hexadecimal digits of the identity; empty for an all-zero identity.
    quor::String aliasName() const;
    // The alias name that a channel of the identifier has.
    static quor::String aliasNameOf(const quor::Uuid& identifier);
    LogRate timeBase() const;
    bool isScalar() const;
    // 0 for rate kind 0, -1 for the other non-periodic kinds, else 1 / period in hertz.
    double sampleRate() const;
    void configureReader(SampleReaderScaling& reader) const;
    // The units model of the data source's current maths information; null without source or information.
    std::shared_ptr<quor::units::UnitsModel> mathUnits() const;
    LogDataSource* dataSource() const { return m_source; }
    uint32_t descriptionVersion() const { return m_descriptionVersion.load(std::memory_order_acquire); }

    bool setUnits(const quor::units::UnitID& units);
    bool setDisplayUnits(const quor::units::UnitID& units);
    bool setDisplayUnitsIfNone(const quor::units::UnitID& units);
    bool setUserUnits(const quor::units::UnitID& units, const UserScale& scale);
    bool resetInterpolation();
    bool setInterpolation(int32_t mode);
    bool setZeroFlags(bool useZero, bool zeroValid);
    void markUnitsConfigured();
    // Publishes a clone whose base follows the other channel's description.
    void rederiveFrom(LogChannel& other);

    // ---- detaching ----
    bool isDetached() const override { return m_detached.load(std::memory_order_acquire); }
    // Atomic exchange; answers the previous value.
    bool setDetached(bool detached) { return m_detached.exchange(detached, std::memory_order_acq_rel); }

    // ---- limits ----
    void requestLimitsSoon();
    void queueLimits();
    void dequeueLimits();
    bool setLimits(const double range[2], double mean, double stdDev, int32_t decimals, bool withDataRange) override;

    // ---- value index and peak data ----
    void setValueIndex(std::vector<ValueIndexEntry>& index);
    uint64_t peakDataSize() const;
    uint32_t peakGeneration() const;
    void swapPeakData(std::unique_ptr<PeakData>& peak) override;
    // Reads count entries from start into out; answers how many were read.
    size_t readPeakEntries(uint64_t start, SampleValue* out, size_t count) const;
    void clearPeakData();
    void writeLimitsCache() override;

    // ---- what the limits computation asks ----
    quor::String limitsChannelName() const override;
    uint32_t limitsFlags() const override;
    void configuredRange(double& minimum, double& maximum) const override;
    bool prepareForLimits() override;
    std::unique_ptr<LimitsBlockReader> openLimitsReader(size_t blockSize) override;

protected:
    // Copy-on-write of the description: under the channel lock, clones the current description, lets change edit
    // the clone and publishes it unless change answers false (nothing to change). Answers whether it published.
    template <class Change> bool changeInfo(Change&& change, bool bumpVersion = true);
    // Publishes info as the new description (channel lock held by the caller) and raises the version.
    void publishInfo(LogChannelInfoPtr info, bool bumpVersion = true);
    // The number of samples a request may produce from start when the channel has available samples from there:
    // bounded by maxCount and by the capacity of every output that is asked for.
    static uint64_t requestLimit(const SampleRequest& request, uint64_t available);

private:
    std::atomic<bool> m_detached{false};
    std::atomic<uint32_t> m_descriptionVersion{0};
    LogDataSource* m_source;
    std::vector<ValueIndexEntry> m_valueIndex;
    std::unique_ptr<PeakData> m_peak;
};

template <class Change> bool LogChannel::changeInfo(Change&& change, bool bumpVersion)
{
    ChannelLock lock(*this);
    LogChannelInfoPtr copy = info()->clone();
    if (!change(*copy))
        return false;
    publishInfo(std::move(copy), bumpVersion);
    return true;
}

} // namespace zel
