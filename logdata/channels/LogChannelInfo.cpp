#include "logdata/channels/LogChannelInfo.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <unordered_set>

#include "core/archive/Archive.h"
#include "core/archive/ArchiveXml.h"
#include "core/diag/Exception.h"
#include "core/text/CodePage.h"
#include "core/text/DateTime.h"
#include "core/text/TextHelpers.h"
#include "logdata/channels/GostHash.h"

namespace zel {

namespace {

const wchar_t* const kHiddenName = L"****";

// The walk up a chain visits each description once: a damaged chain that loops ends where it repeats.
class ChainWalk {
public:
    bool firstVisit(const LogChannelInfo* info) { return m_seen.insert(info).second; }

private:
    std::unordered_set<const LogChannelInfo*> m_seen;
};

// The blocks of description heads. Heads are handed out front to back through each block, so that descriptions
// made one after another (the channels of a log) have neighbouring heads; freed heads are used again first. The
// blocks are never given back: a list may still look at a head it kept (its owner tells it the head moved on), and
// descriptions may end after the program's static objects.
class LogChannelHeadPool {
public:
    LogChannelInfoHead* take(const LogChannelInfo* owner)
    {
        LogChannelInfoHead* head = nullptr;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            if (m_free) {
                head = m_free;
                m_free = head->nextFree;
            } else {
                if (m_used == kBlockHeads) {
                    m_blocks.push_back(std::make_unique<LogChannelInfoHead[]>(kBlockHeads));
                    m_used = 0;
                }
                head = &m_blocks.back()[m_used++];
            }
        }
        head->nextFree = nullptr;
        head->owner.store(owner, std::memory_order_relaxed);
        return head;
    }

    void give(LogChannelInfoHead* head)
    {
        head->owner.store(nullptr, std::memory_order_relaxed);
        const std::lock_guard<std::mutex> lock(m_mutex);
        head->nextFree = m_free;
        m_free = head;
    }

    static LogChannelHeadPool& instance()
    {
        static LogChannelHeadPool* const s_pool = new LogChannelHeadPool;
        return *s_pool;
    }

private:
    static constexpr size_t kBlockHeads = 1024;
    std::mutex m_mutex;
    std::vector<std::unique_ptr<LogChannelInfoHead[]>> m_blocks;
    size_t m_used = kBlockHeads;
    LogChannelInfoHead* m_free = nullptr;
};

} // namespace

LogChannelInfo::LogChannelInfo()
    : m_head(LogChannelHeadPool::instance().take(this)), m_cacheTime(quor::nowFileTimeUtc())
{
    m_head->flags = FlagsDefault;
    m_head->identifier = quor::Uuid(true);
    m_head->nameStamp = newNameStamp();
    m_head->dataRange = ChannelRange{};
}

uint64_t LogChannelInfo::newNameStamp()
{
    static std::atomic<uint64_t> s_next{1};
    return s_next.fetch_add(1, std::memory_order_relaxed);
}

LogChannelInfo::LogChannelInfo(const LogChannelInfo& other)
    : std::enable_shared_from_this<LogChannelInfo>(), m_head(LogChannelHeadPool::instance().take(this)),
      m_base(other.m_base), m_baseChannel(other.m_baseChannel), m_furtherBases(other.m_furtherBases),
      m_name(other.m_name), m_rawType(other.m_rawType), m_rawSize(other.m_rawSize), m_swizzle(other.m_swizzle),
      m_bitMask(other.m_bitMask), m_bitShift(other.m_bitShift), m_bitStart(other.m_bitStart),
      m_bitLength(other.m_bitLength), m_endian(other.m_endian), m_arithmetic(other.m_arithmetic), m_rate(other.m_rate),
      m_cacheTime(other.m_cacheTime), m_interpolation(other.m_interpolation),
      m_declaredInterpolation(other.m_declaredInterpolation), m_canDefinition(other.m_canDefinition),
      m_comment(other.m_comment), m_sourceText(other.m_sourceText), m_adjustmentBase(other.m_adjustmentBase),
      m_filter(other.m_filter), m_declick(other.m_declick), m_offset(other.m_offset),
      m_filterCutOff1(other.m_filterCutOff1), m_filterCutOff2(other.m_filterCutOff2), m_filterTaps(other.m_filterTaps),
      m_declickThreshold(other.m_declickThreshold), m_declickMaximumWidth(other.m_declickMaximumWidth),
      m_zeroIndex(other.m_zeroIndex), m_sourceIndex(other.m_sourceIndex), m_script(other.m_script),
      m_units(other.m_units), m_displayUnits(other.m_displayUnits), m_userUnits(other.m_userUnits),
      m_userScale(other.m_userScale), m_resamplePeriod(other.m_resamplePeriod),
      m_configuredRange(other.m_configuredRange), m_displayRange(other.m_displayRange), m_mean(other.m_mean),
      m_standardDeviation(other.m_standardDeviation), m_decimals(other.m_decimals), m_formatter(other.m_formatter),
      m_formatText(other.m_formatText), m_sampleCount(other.m_sampleCount), m_sensorInfo(other.m_sensorInfo),
      m_carried(other.m_carried)
{
    m_head->flags = other.m_head->flags;
    m_head->identifier = other.m_head->identifier;
    m_head->nameStamp = other.m_head->nameStamp;
    m_head->dataRange = other.m_head->dataRange;
}

LogChannelInfo::~LogChannelInfo()
{
    // Only the derived descriptions whose base is this one: a shared clone lists another description's children
    // and must not cut them from their own base. The weak self pointer has expired here but still names its owner.
    const std::weak_ptr<LogChannelInfo> self = weak_from_this();
    for (const LogChannelInfoPtr& child : m_derived) {
        const bool ownChild = !child->m_base.owner_before(self) && !self.owner_before(child->m_base);
        if (ownChild) {
            child->m_base.reset();
            child->m_baseChannel = nullptr;
        }
    }
    LogChannelHeadPool::instance().give(m_head);
}

LogChannelInfoPtr LogChannelInfo::create()
{
    return std::make_shared<LogChannelInfo>();
}

LogChannelInfoPtr LogChannelInfo::create(const LogChannelInfoPtr& base)
{
    LogChannelInfoPtr info = std::make_shared<LogChannelInfo>();
    info->setBase(base);
    return info;
}

// ---- chain ----

bool LogChannelInfo::isSelfOrDerived(const LogChannelInfo* candidate) const
{
    if (candidate == this)
        return true;
    for (const LogChannelInfoPtr& child : m_derived)
        if (child->isSelfOrDerived(candidate))
            return true;
    return false;
}

void LogChannelInfo::detachFromBase()
{
    if (LogChannelInfoPtr current = m_base.lock()) {
        auto& list = current->m_derived;
        list.erase(std::remove_if(list.begin(), list.end(),
                                  [this](const LogChannelInfoPtr& child) { return child.get() == this; }),
                   list.end());
    }
    m_base.reset();
}

void LogChannelInfo::copyCount(const LogChannelInfo& base)
{
    m_sampleCount = base.m_sampleCount;
    m_rawSize = base.m_rawSize;
    m_rawType = base.m_rawType;
}

void LogChannelInfo::setBase(const LogChannelInfoPtr& base)
{
    if (base == m_base.lock() && !m_base.expired())
        return;
    if (!base && m_base.expired()) {
        m_base.reset();
        return;
    }
    if (base && isSelfOrDerived(base.get()))
        return; // would close a cycle
    if (base && m_baseChannel) {
        m_furtherBases.push_back(base);
        return;
    }
    detachFromBase();
    if (!base)
        return;
    m_base = base;
    copyCount(*base);
    // The derived list holds descriptions that hand out pointers to themselves; one made on the stack or with a
    // plain new is not listed, and keeps its base without being reached by it.
    if (LogChannelInfoPtr self = weak_from_this().lock())
        base->m_derived.push_back(self);
}

LogChannelInfoPtr LogChannelInfo::base() const
{
    if (m_baseChannel)
        return m_baseChannel->info();
    return m_base.lock();
}

LogChannelInfoPtr LogChannelInfo::root() const
{
    ChainWalk walk;
    walk.firstVisit(this);
    LogChannelInfoPtr current = std::const_pointer_cast<LogChannelInfo>(weak_from_this().lock());
    LogChannelInfoPtr next = base();
    if (!next)
        return current;
    current = next;
    while (walk.firstVisit(current.get())) {
        next = current->base();
        if (!next)
            break;
        current = next;
    }
    return current;
}

void LogChannelInfo::attachChannel(ILogChannelInfoSource* channel)
{
    LogChannelInfoPtr base = m_base.lock();
    if (!base)
        throw quor::Exception(quor::translate(L"Invalid source info in channel fixup routine"));
    LogChannelInfoPtr current = channel ? channel->info() : nullptr;
    if (!current || !(current->identifier() == base->identifier()))
        throw quor::Exception(quor::translate(L"Invalid source channel fixup"));
    m_baseChannel = channel;
}

void LogChannelInfo::removeDerived(size_t index)
{
    if (index >= m_derived.size())
        return;
    LogChannelInfoPtr child = m_derived[index];
    m_derived.erase(m_derived.begin() + static_cast<std::ptrdiff_t>(index));
    if (child->m_base.lock().get() == this)
        child->m_base.reset();
}

bool LogChannelInfo::derivesFrom(const LogChannelInfo* other) const
{
    ChainWalk walk;
    walk.firstVisit(this);
    for (LogChannelInfoPtr current = base(); current; current = current->base()) {
        if (!walk.firstVisit(current.get()))
            throw quor::Exception(quor::translate(L"Cyclic channel source graph detected."));
        if (current.get() == other)
            return true;
    }
    return false;
}

bool LogChannelInfo::chainFlag(uint32_t flag) const
{
    LogChannelInfoPtr top = root();
    return top ? top->hasFlag(flag) : hasFlag(flag);
}

// ---- copies ----

LogChannelInfoPtr LogChannelInfo::clone() const
{
    LogChannelInfoPtr copy = std::make_shared<LogChannelInfo>(*this);
    for (const LogChannelInfoPtr& child : m_derived) {
        LogChannelInfoPtr childCopy = child->clone();
        childCopy->m_base.reset(); // not listed with this description
        childCopy->m_baseChannel = nullptr;
        childCopy->setBase(copy);
        childCopy->m_sampleCount = child->m_sampleCount;
        childCopy->m_rawSize = child->m_rawSize;
        childCopy->m_rawType = child->m_rawType;
    }
    if (m_sensorInfo)
        copy->m_sensorInfo = m_sensorInfo->clone();
    return copy;
}

LogChannelInfoPtr LogChannelInfo::cloneBare() const
{
    LogChannelInfoPtr copy = std::make_shared<LogChannelInfo>(*this);
    copy->m_sensorInfo.reset();
    return copy;
}

LogChannelInfoPtr LogChannelInfo::cloneShared() const
{
    LogChannelInfoPtr copy = std::make_shared<LogChannelInfo>(*this);
    copy->m_derived = m_derived;
    return copy;
}

LogChannelInfoPtr LogChannelInfo::cloneWithSensor() const
{
    LogChannelInfoPtr copy = std::make_shared<LogChannelInfo>(*this);
    if (m_sensorInfo)
        copy->m_sensorInfo = m_sensorInfo->clone();
    return copy;
}

// ---- type and sampling ----

uint32_t LogChannelInfo::rawSizeOf(uint32_t rawType)
{
    return rawType < 0x8000 ? (rawType & quorcom::Var::SizeMask) : rawType - 0x8000;
}

void LogChannelInfo::setRawType(uint32_t rawType)
{
    m_rawType = rawType;
    m_rawSize = rawSizeOf(rawType);
}

void LogChannelInfo::copyRawFormat(const LogChannelInfo& from)
{
    m_rawType = from.m_rawType;
    m_rawSize = from.m_rawSize;
    m_swizzle = from.m_swizzle;
    m_bitMask = from.m_bitMask;
    m_bitShift = from.m_bitShift;
    m_bitStart = from.m_bitStart;
    m_bitLength = from.m_bitLength;
    m_endian = from.m_endian;
    m_arithmetic = from.m_arithmetic;
}

bool LogChannelInfo::inheritRawFormat(const LogChannelInfo& stream)
{
    if (m_rawType != 0)
        return false;
    copyRawFormat(stream);
    return true;
}

LogRate LogChannelInfo::timeBase() const
{
    ChainWalk walk;
    const LogChannelInfo* current = this;
    LogChannelInfoPtr hold;
    while (walk.firstVisit(current)) {
        if (current->hasFlag(FlagMaths))
            return current->m_rate;
        LogChannelInfoPtr next = current->base();
        if (!next)
            return current->m_rate;
        hold = next;
        current = hold.get();
    }
    return current->m_rate;
}

bool LogChannelInfo::isScalar() const
{
    if (m_rate.kind == LogRate::Constant)
        return true;
    if (m_rate.kind == LogRate::Variable)
        return false;
    return m_sampleCount < 2;
}

void LogChannelInfo::setSampleCount(int64_t count)
{
    m_sampleCount = count;
    for (const LogChannelInfoPtr& child : m_derived)
        child->setSampleCount(count);
}

quor::String LogChannelInfo::baseNameText() const
{
    if (hasFlag(FlagHidden))
        return kHiddenName;
    LogChannelInfoPtr b = base();
    return b ? b->name() : quor::String();
}

// ---- units ----

bool LogChannelInfo::setUnits(const quor::units::UnitID& units)
{
    if (m_displayUnits == quor::units::UnitID() && m_units == units)
        return false;
    m_displayUnits = quor::units::UnitID();
    if (units.toString() == L"unitless:")
        m_units = quor::units::UnitID();
    else
        m_units = units;
    return true;
}

bool LogChannelInfo::setDisplayUnits(const quor::units::UnitID& units)
{
    if (m_displayUnits == units)
        return false;
    m_displayUnits = units;
    return true;
}

bool LogChannelInfo::setUserUnits(const quor::units::UnitID& units, const UserScale& scale)
{
    if (m_userUnits == units && m_userScale == scale)
        return false;
    m_userUnits = units;
    m_userScale = scale;
    invalidateDecimals();
    return true;
}

const quor::units::UnitID& LogChannelInfo::effectiveUnits() const
{
    static const quor::units::UnitID none;
    if (!(m_userUnits == none))
        return m_userUnits;
    if (!(m_displayUnits == none))
        return m_displayUnits;
    return m_units;
}

// ---- ranges ----

void LogChannelInfo::setConfiguredRange(const ChannelRange& range)
{
    if (!(range == m_configuredRange))
        m_configuredRange = range;
}

ChannelRange LogChannelInfo::rangeInUse() const
{
    if (!hasFlag(FlagAutoRange))
        return m_configuredRange;
    if (m_head->dataRange.maximum > m_head->dataRange.minimum)
        return m_head->dataRange;
    if (m_displayRange.maximum > m_displayRange.minimum)
        return m_displayRange;
    return m_configuredRange;
}

// ---- sensor information and scaling ----

quor::String LogChannelInfo::sensorName() const
{
    return m_sensorInfo ? m_sensorInfo->name() : quor::String();
}

void LogChannelInfo::setSensorInfo(const quor::RCPtr<LogSensorInfo>& info)
{
    m_sensorInfo = info;
    updateDerivedFlag();
    for (const LogChannelInfoPtr& child : m_derived)
        child->updateDerivedFlag();
}

void LogChannelInfo::ensureSensorInfo()
{
    if (!m_sensorInfo)
        m_sensorInfo = quor::RCPtr<LogSensorInfo>(new LogSensorInfo());
}

void LogChannelInfo::updateDerivedFlag()
{
    LogChannelInfoPtr b = base();
    if (!b)
        return;
    if (b->hasFlag(FlagInheritsScaling))
        setFlag(FlagInheritsScaling, !m_sensorInfo && !isMaths());
    else
        setFlag(FlagInheritsScaling, false);
}

void LogChannelInfo::configureReader(SampleReaderScaling& reader) const
{
    LogChannelInfoPtr b = base();
    if (isMaths() || !b || b->hasFlag(FlagInheritsScaling)) {
        if (m_sensorInfo)
            m_sensorInfo->configureReader(reader, false);
        else
            reader.noSensorInfo();
        return;
    }
    if (!b->isMaths() && b.get() != this)
        b->configureReader(reader);
    if (m_sensorInfo)
        m_sensorInfo->configureReader(reader, true);
}

double LogChannelInfo::toEngineering(double raw) const
{
    if (m_rawType == 0x8000)
        return raw;
    double value = raw;
    // The base's scaling first: walk to the top of the chain, then apply each stage on the way down.
    std::vector<const LogChannelInfo*> chain;
    std::vector<LogChannelInfoPtr> hold;
    ChainWalk walk;
    const LogChannelInfo* current = this;
    while (current && walk.firstVisit(current)) {
        chain.push_back(current);
        LogChannelInfoPtr next = current->base();
        if (!next)
            break;
        hold.push_back(next);
        current = next.get();
    }
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if ((*it)->m_sensorInfo)
            value = (*it)->m_sensorInfo->toEngineering(value);
    return value;
}

double LogChannelInfo::toRaw(double engineering) const
{
    if (m_rawType == 0x8000)
        return engineering;
    double value = engineering;
    ChainWalk walk;
    LogChannelInfoPtr hold;
    const LogChannelInfo* current = this;
    while (current && walk.firstVisit(current)) {
        if (current->m_sensorInfo)
            value = current->m_sensorInfo->toRaw(value);
        hold = current->base();
        current = hold.get();
    }
    return value;
}

quorcom::Var LogChannelInfo::toEngineering(const quorcom::Var& raw) const
{
    if (m_rawType == 0x8000)
        return raw;
    bool anySensor = false;
    ChainWalk walk;
    LogChannelInfoPtr hold;
    for (const LogChannelInfo* current = this; current && walk.firstVisit(current); current = hold.get()) {
        anySensor = anySensor || current->m_sensorInfo;
        hold = current->base();
    }
    if (!anySensor)
        return raw;
    return quorcom::Var::fromDouble(toEngineering(raw.toDouble()));
}

// ---- decimal places ----

int32_t LogChannelInfo::cachedDecimals() const
{
    int32_t value = m_cachedDecimals.load(std::memory_order_relaxed);
    if (value == -1) {
        value = computeDecimals();
        m_cachedDecimals.store(value, std::memory_order_relaxed);
    }
    return value;
}

int32_t LogChannelInfo::computeDecimals() const
{
    int32_t result = -1;
    bool done = false;
    if (m_standardDeviation > 0) {
        // The spread in user units: the sensor scaling's slope and the user gain; offsets do not widen a spread.
        const double spread = std::fabs((toEngineering(m_standardDeviation) - toEngineering(0.0)) * m_userScale.gain);
        if (spread > 0 && std::isfinite(spread)) {
            const double places = 1.0 - std::floor(std::log10(spread));
            result = static_cast<int32_t>(std::clamp(places, 0.0, 64.0));
            done = true;
        }
    }
    if (!done && isMaths())
        return m_decimals == -1 ? 2 : m_decimals;
    if (!done) {
        const double s0 = toEngineering(0.0);
        const double s1 = toEngineering(1.0);
        if (s0 == s1 || !std::isfinite(s1 - s0)) {
            if (m_decimals != -1)
                return m_decimals;
            const ChannelRange range = rangeInUse();
            const double width = std::fabs(toEngineering(range.maximum) - toEngineering(range.minimum));
            if (width < 1e-6 || !std::isfinite(width))
                return 2;
            return static_cast<int32_t>(std::clamp(-std::log10(width / 10000.0), 0.0, 64.0));
        }
        const double d = std::fabs(s1 - s0);
        const double places = -std::floor(std::log10(d));
        if (places < 0) {
            result = 0;
        } else {
            result = static_cast<int32_t>(std::min(places, 64.0));
            double v = d * std::pow(10.0, result);
            for (int extra = 0; extra < 2; ++extra) {
                const double fraction = v - std::floor(v);
                if (fraction <= 0.01)
                    break;
                ++result;
                v *= 10.0;
            }
        }
    }
    if (m_decimals >= 0 && m_decimals < result)
        return m_decimals;
    return result;
}

// ---- archives ----

namespace {

// Typed values go into their elements as text and are read back from it, so that a damaged value keeps the
// description's own value instead of failing the whole record.
class RecordIo {
public:
    explicit RecordIo(quor::Archive& archive) : m_archive(archive) {}

    void text(const wchar_t* key, quor::String& value) { m_archive.serialize(key, value); }

    template <class T> void integer(const wchar_t* key, T& value)
    {
        quor::String text;
        if (m_archive.isSaving()) {
            if constexpr (std::is_signed_v<T>)
                text = quor::numberToString(static_cast<long long>(value), 10);
            else
                text = quor::numberToString(static_cast<unsigned long long>(value), 10);
            m_archive.serialize(key, text);
            return;
        }
        if (!m_archive.serialize(key, text))
            return;
        bool ok = false;
        const quor::String trimmed = text.trimmed();
        if (!quor::isIntegerText(trimmed, std::is_signed_v<T>))
            return;
        if constexpr (std::is_signed_v<T>) {
            const int64_t read = trimmed.toInt64(&ok, 10);
            if (ok && read >= std::numeric_limits<T>::min() && read <= std::numeric_limits<T>::max())
                value = static_cast<T>(read);
        } else {
            const uint64_t read = trimmed.toUInt64(&ok, 10);
            if (ok && read <= std::numeric_limits<T>::max())
                value = static_cast<T>(read);
        }
    }

    void real(const wchar_t* key, double& value)
    {
        quor::String text;
        if (m_archive.isSaving()) {
            text = quor::toString(value, 'g', 17);
            m_archive.serialize(key, text);
            return;
        }
        double read = 0;
        if (m_archive.serialize(key, text) && text.trimmed().ToCDouble(&read))
            value = read;
    }

    void flag(const wchar_t* key, uint32_t& flags, uint32_t bit)
    {
        quor::String text;
        if (m_archive.isSaving()) {
            text = (flags & bit) ? L"1" : L"0";
            m_archive.serialize(key, text);
            return;
        }
        if (!m_archive.serialize(key, text))
            return;
        const quor::String t = text.trimmed().Lower();
        if (t == L"1" || t == L"true")
            flags |= bit;
        else if (t == L"0" || t == L"false")
            flags &= ~bit;
    }

    void var(const wchar_t* key, const wchar_t* typeKey, quorcom::Var& value)
    {
        if (m_archive.isSaving()) {
            quor::String text = value.toString();
            m_archive.serialize(key, text);
            int type = value.type();
            integer(typeKey, type);
            return;
        }
        int type = value.type();
        integer(typeKey, type);
        if (type < 0 || type > 0xFF || (type & quorcom::Var::SizeMask) == 0 || (type & quorcom::Var::SizeMask) > 8)
            return;
        quor::String text;
        if (m_archive.serialize(key, text))
            value.fromString(static_cast<uint8_t>(type), text);
    }

private:
    quor::Archive& m_archive;
};

} // namespace

void LogChannelInfo::serializeCommon(quor::Archive& archive, bool channelRecord)
{
    RecordIo io(archive);
    io.flag(L"enabled", m_head->flags, FlagEnabled);
    io.flag(L"auto_range", m_head->flags, FlagAutoRange);
    io.real(channelRecord ? L"min" : L"minimum", m_configuredRange.minimum);
    io.real(channelRecord ? L"max" : L"maximum", m_configuredRange.maximum);
    io.flag(L"resample", m_head->flags, FlagResample);
    io.real(L"resample_ms", m_resamplePeriod);
    io.integer(L"cache_time", m_cacheTime);
    io.text(L"script", m_script);
    io.text(L"canspec", m_canDefinition);
    io.text(L"comment", m_comment);
    io.flag(L"is_adjustment", m_head->flags, FlagAdjustment);
    if (!hasFlag(FlagAdjustment))
        return;
    quor::ArchiveElementScope group(archive);
    if (!group.begin(L"adjustment"))
        return;
    io.text(L"base", m_adjustmentBase);
    int32_t filter = m_filter;
    io.integer(L"filter", filter);
    int32_t declick = m_declick;
    io.integer(L"declick", declick);
    if (archive.isLoading()) {
        m_filter = static_cast<LogChannelFilterType>(filter);
        m_declick = static_cast<LogChannelDeclickType>(declick);
    }
    io.var(L"offset", L"offset_t", m_offset);
    io.real(L"filter_hz1", m_filterCutOff1);
    io.real(L"filter_hz2", m_filterCutOff2);
    io.integer(L"filter_taps", m_filterTaps);
    io.var(L"declick_thold", L"declick_thold_t", m_declickThreshold);
    io.integer(L"declick_max_width", m_declickMaximumWidth);
}

void LogChannelInfo::serializeSettings(quor::Archive& archive)
{
    serializeCommon(archive, false);
}

quor::String LogChannelInfo::limitsKey() const
{
    quor::ArchiveXml archive(quor::Archive::Saving);
    archive.beginElement(L"channel");
    // Saving reads the fields only; the record writer takes a non-const description for both directions.
    const_cast<LogChannelInfo*>(this)->serializeSettings(archive);
    archive.endElement();
    quor::String text;
    archive.toString(text);

    const std::vector<char> bytes = quor::toUtf16le(text);
    quor::GostHash hash;
    hash.add(bytes.data(), bytes.size());
    const quor::GostHash::Digest digest = hash.finish();
    quor::String key;
    for (int i = 0; i < 8; ++i) {
        const uint32_t word = static_cast<uint32_t>(digest[4 * i]) | (static_cast<uint32_t>(digest[4 * i + 1]) << 8) |
                              (static_cast<uint32_t>(digest[4 * i + 2]) << 16) |
                              (static_cast<uint32_t>(digest[4 * i + 3]) << 24);
        if (i > 0)
            key += L" ";
        key += quor::numberToString(static_cast<unsigned long>(word), 16).Upper();
    }
    return key;
}

void LogChannelInfo::serialize(quor::Archive& archive)
{
    RecordIo io(archive);
    io.text(L"name", m_name);
    if (archive.isLoading())
        m_head->nameStamp = newNameStamp();
    uint32_t rawType = m_rawType;
    io.integer(L"raw_type", rawType);
    if (archive.isLoading() && rawType != m_rawType)
        setRawType(rawType);
    io.integer(L"swizzle", m_swizzle);
    io.integer(L"bitmask", m_bitMask);
    io.integer(L"bitshift", m_bitShift);
    io.integer(L"bitstart", m_bitStart);
    io.integer(L"bitlength", m_bitLength);
    io.integer(L"endian", m_endian);
    io.integer(L"arithmetic", m_arithmetic);
    int32_t interpolate = m_declaredInterpolation;
    io.integer(L"interpolate", interpolate);
    io.flag(L"signed", m_head->flags, FlagSigned);
    quor::String unit = m_units.unit;
    quor::String quantity = m_units.quantity;
    io.text(L"unit", unit);
    io.text(L"unit_quantity", quantity);
    io.text(L"format_str", m_formatText);
    serializeCommon(archive, true);
    if (archive.isLoading()) {
        m_declaredInterpolation = interpolate;
        m_interpolation = interpolate;
        if (!(unit == m_units.unit) || !(quantity == m_units.quantity))
            m_units = quor::units::UnitID(unit, quantity);
        m_rate = LogRate{LogRate::Variable, 1, 1};
        invalidateDecimals();
    }
}

} // namespace zel
