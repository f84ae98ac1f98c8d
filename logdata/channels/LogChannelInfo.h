// The one description of a channel that setups, log files, maths libraries and channels share: name, sample type,
// sampling, units, scaling, ranges and limits. Descriptions form chains (base and derived descriptions) and are
// values once published: a change is made on a clone.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/objects/RCPtr.h"
#include "core/text/String.h"
#include "core/value/Uuid.h"
#include "logdata/channels/LogRate.h"
#include "logdata/channels/LogSensorInfo.h"
#include "logdata/channels/ValueFormatter.h"
#include "logdata/channels/Var.h"
#include "units/units/UnitID.h"

namespace quor {
class Archive;
}

namespace zel {

class LogChannelInfo;
using LogChannelInfoPtr = std::shared_ptr<LogChannelInfo>;

// A live channel whose current description another description can derive from; the channel family implements
// it. info () answers a copy of the channel's shared description pointer.
class ILogChannelInfoSource {
public:
    virtual ~ILogChannelInfoSource() = default;
    virtual LogChannelInfoPtr info() const = 0;
};

// Filter of an adjustment channel.
enum LogChannelFilterType : int32_t { FilterNone = 0 };
// Declick (spike removal) of an adjustment channel.
enum LogChannelDeclickType : int32_t { DeclickNone = 0 };

// Bits of the description's flag word.
enum LogChannelFlag : uint32_t {
    FlagInheritsScaling = 1u << 0,
    FlagMaths = 1u << 1,
    FlagAdjustment = 1u << 2,
    FlagProxy = 1u << 3,
    FlagInternal = 1u << 4,
    FlagSigned = 1u << 7,
    FlagChain9 = 1u << 9,
    FlagChain10 = 1u << 10,
    FlagChain11 = 1u << 11,
    FlagNotOverride = 1u << 14,
    FlagLimitsPriority = 1u << 15,
    FlagEnabled = 1u << 16,
    Flag17 = 1u << 17,
    FlagUnitsConfigured = 1u << 18,
    FlagAutoRange = 1u << 20,
    FlagResample = 1u << 21,
    Flag22 = 1u << 22,
    FlagHidden = 1u << 23,
    FlagZeroOffsetA = 1u << 24,
    FlagZeroOffsetB = 1u << 25,
    FlagsDefault = FlagNotOverride | FlagEnabled | Flag17 | FlagAutoRange | Flag22 | FlagZeroOffsetA | FlagZeroOffsetB
};

// A {minimum, maximum} pair of raw values.
struct ChannelRange {
    double minimum = 0.0;
    double maximum = 0.0;
    friend bool operator==(const ChannelRange& a, const ChannelRange& b)
    {
        return a.minimum == b.minimum && a.maximum == b.maximum;
    }
};

// Conversion into the user units: user = value * gain + offset.
struct UserScale {
    double gain = 1.0;
    double offset = 0.0;
    friend bool operator==(const UserScale& a, const UserScale& b) { return a.gain == b.gain && a.offset == b.offset; }
};

// The fields that channel lists read of every description (identifier, flags, name stamp, data range), held apart
// from the rest of the description in dense blocks that all descriptions share: a pass over many descriptions reads
// them from a few pages, mostly in the order the descriptions were made, instead of one line somewhere in each
// description. One cache line.
struct alignas(64) LogChannelInfoHead {
    // The description the head belongs to, null while the head is free. A list that keeps a head from an earlier
    // pass checks that it still belongs to the description it meets before it reads the rest.
    std::atomic<const LogChannelInfo*> owner{nullptr};
    uint32_t flags = 0;
    quor::Uuid identifier;
    uint64_t nameStamp = 0;
    ChannelRange dataRange;
    LogChannelInfoHead* nextFree = nullptr;

    bool ownedBy(const LogChannelInfo* info) const { return owner.load(std::memory_order_relaxed) == info; }
};

class LogChannelInfo : public std::enable_shared_from_this<LogChannelInfo> {
public:
    // All defaults, a new identifier; use create () so that the description can hand out pointers to itself.
    LogChannelInfo();
    // Copies every field except the three indexes and the cached decimal places (reset to -1) and the derived
    // descriptions (left empty).
    LogChannelInfo(const LogChannelInfo& other);
    LogChannelInfo& operator=(const LogChannelInfo&) = delete;
    // Detaches the derived descriptions (their base and base channel are cleared).
    ~LogChannelInfo();

    static LogChannelInfoPtr create();
    // A new description deriving from base (null for none).
    static LogChannelInfoPtr create(const LogChannelInfoPtr& base);

    // ---- chain ----
    // Changes the base: detaches from the current one, then attaches to the new one. A base that would close a
    // cycle (this description or one derived from it) is ignored; while a base channel is attached the new base
    // is only recorded among the further bases.
    void setBase(const LogChannelInfoPtr& base);
    // The base channel's current description when a base channel is set, else the base (null when expired).
    LogChannelInfoPtr base() const;
    // The first description up the chain without a base; a chain that loops stops at the repeated description.
    LogChannelInfoPtr root() const;
    // Binds the description to a live channel that stands for its base; throws quor::Exception when the base has
    // expired or the channel describes another channel.
    void attachChannel(ILogChannelInfoSource* channel);
    ILogChannelInfoSource* baseChannel() const { return m_baseChannel; }
    const std::vector<std::weak_ptr<LogChannelInfo>>& furtherBases() const { return m_furtherBases; }
    const std::vector<LogChannelInfoPtr>& derived() const { return m_derived; }
    void removeDerived(size_t index);
    // Whether other is met walking up from this description; throws quor::Exception on a cycle.
    bool derivesFrom(const LogChannelInfo* other) const;

    // ---- copies ----
    LogChannelInfoPtr clone() const;
    LogChannelInfoPtr cloneBare() const;
    LogChannelInfoPtr cloneShared() const;
    LogChannelInfoPtr cloneWithSensor() const;

    // ---- identity and type ----
    const quor::String& name() const { return m_name; }
    void setName(const quor::String& name)
    {
        m_name = name;
        m_head->nameStamp = newNameStamp();
    }
    // A number given anew whenever the name is set and copied with it: two descriptions with the same stamp have the
    // same name, so lists that remember a channel's name can tell it unchanged without reading the text.
    uint64_t nameStamp() const { return m_head->nameStamp; }
    const quor::Uuid& identifier() const { return m_head->identifier; }
    void setIdentifier(const quor::Uuid& identifier) { m_head->identifier = identifier; }
    uint32_t rawType() const { return m_rawType; }
    uint32_t rawSize() const { return m_rawSize; }
    // Sets the raw type and the raw size that follows from it.
    void setRawType(uint32_t rawType);
    static uint32_t rawSizeOf(uint32_t rawType);
    uint32_t flags() const { return m_head->flags; }
    bool hasFlag(uint32_t flag) const { return (m_head->flags & flag) != 0; }
    void setFlag(uint32_t flag, bool on) { m_head->flags = on ? (m_head->flags | flag) : (m_head->flags & ~flag); }
    // The head of the fields above and the data range; it lives as long as the description.
    const LogChannelInfoHead& head() const { return *m_head; }
    // Bits 9, 10 and 11 answer for the whole chain: the root's bit.
    bool chainFlag(uint32_t flag) const;
    bool isMaths() const { return hasFlag(FlagMaths); }

    // ---- raw sample layout ----
    int64_t swizzle() const { return m_swizzle; }
    void setSwizzle(int64_t value) { m_swizzle = value; }
    uint64_t bitMask() const { return m_bitMask; }
    void setBitMask(uint64_t value) { m_bitMask = value; }
    int16_t bitShift() const { return m_bitShift; }
    void setBitShift(int16_t value) { m_bitShift = value; }
    uint8_t bitStart() const { return m_bitStart; }
    void setBitStart(uint8_t value) { m_bitStart = value; }
    uint8_t bitLength() const { return m_bitLength; }
    void setBitLength(uint8_t value) { m_bitLength = value; }
    int32_t endian() const { return m_endian; }
    void setEndian(int32_t value) { m_endian = value; }
    int32_t arithmetic() const { return m_arithmetic; }
    void setArithmetic(int32_t value) { m_arithmetic = value; }
    // Takes the raw type and size of from and the layout fields above (swizzle, bit mask, shift, start and length,
    // endian, arithmetic): the raw format in which the samples are stored.
    void copyRawFormat(const LogChannelInfo& from);
    // An output stored with raw type 0 has no raw format of its own and takes that of its stream description
    // (copyRawFormat); an output with a raw type keeps its own. Answers whether it took the stream's.
    bool inheritRawFormat(const LogChannelInfo& stream);

    // ---- sampling ----
    const LogRate& rate() const { return m_rate; }
    void setRate(const LogRate& rate) { m_rate = rate; }
    // The effective rate: the own rate for maths channels and descriptions without base, else the base's.
    LogRate timeBase() const;
    bool isScalar() const;
    int64_t sampleCount() const { return m_sampleCount; }
    // Stores the count here and in every derived description, at any depth.
    void setSampleCount(int64_t count);
    uint64_t cacheTime() const { return m_cacheTime; }
    void setCacheTime(uint64_t fileTime) { m_cacheTime = fileTime; }
    int32_t interpolation() const { return m_interpolation; }
    void setInterpolation(int32_t value) { m_interpolation = value; }
    int32_t declaredInterpolation() const { return m_declaredInterpolation; }
    void setDeclaredInterpolation(int32_t value) { m_declaredInterpolation = value; }
    double resamplePeriod() const { return m_resamplePeriod; }
    void setResamplePeriod(double milliseconds) { m_resamplePeriod = milliseconds; }

    // ---- texts ----
    const quor::String& canDefinition() const { return m_canDefinition; }
    void setCanDefinition(const quor::String& text) { m_canDefinition = text; }
    const quor::String& comment() const { return m_comment; }
    void setComment(const quor::String& text) { m_comment = text; }
    const quor::String& sourceText() const { return m_sourceText; }
    void setSourceText(const quor::String& text) { m_sourceText = text; }
    const quor::String& script() const { return m_script; }
    void setScript(const quor::String& text) { m_script = text; }
    const quor::String& formatText() const { return m_formatText; }
    void setFormatText(const quor::String& text) { m_formatText = text; }
    // "****" for hidden descriptions, else the base's name (empty without base).
    quor::String baseNameText() const;

    // ---- adjustment channels ----
    const quor::String& adjustmentBase() const { return m_adjustmentBase; }
    void setAdjustmentBase(const quor::String& name) { m_adjustmentBase = name; }
    LogChannelFilterType filter() const { return m_filter; }
    void setFilter(LogChannelFilterType value) { m_filter = value; }
    LogChannelDeclickType declick() const { return m_declick; }
    void setDeclick(LogChannelDeclickType value) { m_declick = value; }
    const quorcom::Var& offset() const { return m_offset; }
    void setOffset(const quorcom::Var& value) { m_offset = value; }
    double filterCutOff1() const { return m_filterCutOff1; }
    double filterCutOff2() const { return m_filterCutOff2; }
    void setFilterCutOffs(double hz1, double hz2)
    {
        m_filterCutOff1 = hz1;
        m_filterCutOff2 = hz2;
    }
    int32_t filterTaps() const { return m_filterTaps; }
    void setFilterTaps(int32_t taps) { m_filterTaps = taps; }
    const quorcom::Var& declickThreshold() const { return m_declickThreshold; }
    void setDeclickThreshold(const quorcom::Var& value) { m_declickThreshold = value; }
    int32_t declickMaximumWidth() const { return m_declickMaximumWidth; }
    void setDeclickMaximumWidth(int32_t samples) { m_declickMaximumWidth = samples; }
    int16_t zeroIndex() const { return m_zeroIndex; }
    void setZeroIndex(int16_t index) { m_zeroIndex = index; }
    int32_t sourceIndex() const { return m_sourceIndex; }
    void setSourceIndex(int32_t index) { m_sourceIndex = index; }

    // ---- units ----
    const quor::units::UnitID& units() const { return m_units; }
    const quor::units::UnitID& displayUnits() const { return m_displayUnits; }
    const quor::units::UnitID& userUnits() const { return m_userUnits; }
    const UserScale& userScale() const { return m_userScale; }
    // false when nothing changes; "unitless:" clears the base units. Clears the display units.
    bool setUnits(const quor::units::UnitID& units);
    bool setDisplayUnits(const quor::units::UnitID& units);
    bool setUserUnits(const quor::units::UnitID& units, const UserScale& scale);
    // User units when set, else display units when set, else the base units.
    const quor::units::UnitID& effectiveUnits() const;

    // ---- ranges and statistics ----
    const ChannelRange& configuredRange() const { return m_configuredRange; }
    void setConfiguredRange(const ChannelRange& range);
    const ChannelRange& displayRange() const { return m_displayRange; }
    void setDisplayRange(const ChannelRange& range) { m_displayRange = range; }
    const ChannelRange& dataRange() const { return m_head->dataRange; }
    void setDataRange(const ChannelRange& range) { m_head->dataRange = range; }
    // With automatic range: the data range when it is not empty, else the display range when it is not empty, else
    // the configured range; without: the configured range.
    ChannelRange rangeInUse() const;
    double mean() const { return m_mean; }
    void setMean(double value) { m_mean = value; }
    double standardDeviation() const { return m_standardDeviation; }
    void setStandardDeviation(double value) { m_standardDeviation = value; }
    int32_t decimals() const { return m_decimals; }
    void setDecimals(int32_t value) { m_decimals = value; }
    // The decimal places the values need, computed once (any thread) and kept.
    int32_t cachedDecimals() const;
    // Forgets the cached decimal places.
    void invalidateDecimals() { m_cachedDecimals.store(-1, std::memory_order_relaxed); }

    // ---- formatting ----
    const quor::RCPtr<ValueFormatter>& formatter() const { return m_formatter; }
    void setFormatter(const quor::RCPtr<ValueFormatter>& formatter) { m_formatter = formatter; }

    // ---- indexes set by the users of the description (reset by every copy) ----
    int32_t index(int which) const { return m_indexes[which]; }
    void setIndex(int which, int32_t value) { m_indexes[which] = value; }

    // ---- sensor information ----
    const quor::RCPtr<LogSensorInfo>& sensorInfo() const { return m_sensorInfo; }
    quor::String sensorName() const;
    // Replaces the sensor information and updates the inherits-scaling flag here and in the derived descriptions.
    void setSensorInfo(const quor::RCPtr<LogSensorInfo>& info);
    void ensureSensorInfo();
    void updateDerivedFlag();
    void configureReader(SampleReaderScaling& reader) const;
    // Raw <-> engineering values through the sensor scaling of the chain (the base's first); unchanged without
    // sensor information or for the raw type 0x8000.
    double toEngineering(double raw) const;
    double toRaw(double engineering) const;
    quorcom::Var toEngineering(const quorcom::Var& raw) const;

    // ---- archives ----
    // The channel record (keys named after the fields, "min"/"max" for the configured range). Reading sets the
    // rate to variable; a missing or unreadable value keeps the description's value.
    void serialize(quor::Archive& archive);
    // The settings record that decides the channel's limits ("minimum"/"maximum", and for adjustment channels the
    // group "adjustment").
    void serializeSettings(quor::Archive& archive);
    // The digest of the settings record: eight 32-bit words in upper-case hexadecimal, separated by spaces. Any
    // change of the settings changes the key and so retires the channel's limits cache file.
    quor::String limitsKey() const;

    // ---- carried fields: copied with the description, filled and read by setups and maths ----
    struct Carried {
        int16_t word0 = 1;
        int32_t word1 = 0;
        int32_t word2 = -1;
        int32_t word3 = 0; // after the flags
        int32_t word4 = 0;
        int32_t word5 = 0;
        int32_t word6 = 1;
        int16_t word7 = 0;
        int32_t word8 = 0;
        int16_t word9 = 0;
        uint8_t bytes[23] = {};
        int32_t word10 = 0;
        void* reserved = nullptr;
    };
    Carried& carried() { return m_carried; }
    const Carried& carried() const { return m_carried; }

private:
    static uint64_t newNameStamp();
    bool isSelfOrDerived(const LogChannelInfo* candidate) const;
    void detachFromBase();
    void copyCount(const LogChannelInfo& base);
    int32_t computeDecimals() const;
    void serializeCommon(quor::Archive& archive, bool channelRecord);

    // Identifier, flags, name stamp and data range: taken from the shared blocks, given back by the destructor.
    LogChannelInfoHead* m_head;
    std::weak_ptr<LogChannelInfo> m_base;
    ILogChannelInfoSource* m_baseChannel = nullptr;
    std::vector<std::weak_ptr<LogChannelInfo>> m_furtherBases;
    quor::String m_name;
    uint32_t m_rawType = 2;
    uint32_t m_rawSize = 2;
    int64_t m_swizzle = -1;
    uint64_t m_bitMask = 0;
    int16_t m_bitShift = 0;
    uint8_t m_bitStart = 0;
    uint8_t m_bitLength = 0;
    int32_t m_endian = 0;
    int32_t m_arithmetic = 0;
    LogRate m_rate{LogRate::Off, 1, 1};
    uint64_t m_cacheTime = 0;
    int32_t m_interpolation = 0;
    int32_t m_declaredInterpolation = 0;
    quor::String m_canDefinition;
    quor::String m_comment;
    quor::String m_sourceText;
    quor::String m_adjustmentBase;
    LogChannelFilterType m_filter = FilterNone;
    LogChannelDeclickType m_declick = DeclickNone;
    quorcom::Var m_offset;
    double m_filterCutOff1 = 10.0;
    double m_filterCutOff2 = 100.0;
    int32_t m_filterTaps = 51;
    quorcom::Var m_declickThreshold;
    int32_t m_declickMaximumWidth = 2;
    int16_t m_zeroIndex = -1;
    int32_t m_sourceIndex = -1;
    quor::String m_script;
    quor::units::UnitID m_units;
    quor::units::UnitID m_displayUnits;
    quor::units::UnitID m_userUnits;
    UserScale m_userScale;
    double m_resamplePeriod = 1.0;
    ChannelRange m_configuredRange;
    ChannelRange m_displayRange;
    double m_mean = 0.0;
    double m_standardDeviation = -1.0;
    int32_t m_decimals = -1;
    quor::RCPtr<ValueFormatter> m_formatter;
    quor::String m_formatText;
    int64_t m_sampleCount = 0;
    int32_t m_indexes[3] = {-1, -1, -1};
    std::vector<LogChannelInfoPtr> m_derived;
    mutable std::atomic<int32_t> m_cachedDecimals{-1};
    quor::RCPtr<LogSensorInfo> m_sensorInfo;
    Carried m_carried;
};

} // namespace zel
