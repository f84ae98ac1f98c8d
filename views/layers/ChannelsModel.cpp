#include "views/layers/ChannelsModel.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "core/archive/Archive.h"
#include "core/models/ModelRowMap.h"
#include "logdata/channels/LogChannel.h"
#include "logdata/channels/LogChannelInfo.h"
#include "logdata/source/LogFile.h"
#include "units/palette/Palette.h"
#include "units/units/UnitsModel.h"
#include "views/layers/Layer.h"
#include "views/layers/Layers.h"
#include "views/layers/LogContext.h"

#include <wx/colour.h>

namespace zel {

namespace {

struct ChannelUuidHash {
    size_t operator()(const quor::Uuid& id) const noexcept
    {
        uint64_t a = 0;
        uint64_t b = 0;
        std::memcpy(&a, id.data(), 8);
        std::memcpy(&b, id.data() + 8, 8);
        return size_t(a ^ (b * 0x9E3779B97F4A7C15ull));
    }
};

// Two identities compared as two 8-byte words, without a call.
bool sameChannelUuid(const quor::Uuid& a, const quor::Uuid& b)
{
    uint64_t a0, a1, b0, b1;
    std::memcpy(&a0, a.data(), 8);
    std::memcpy(&a1, a.data() + 8, 8);
    std::memcpy(&b0, b.data(), 8);
    std::memcpy(&b1, b.data() + 8, 8);
    return ((a0 ^ b0) | (a1 ^ b1)) == 0;
}

// The rebuild reads the head of each channel's description (identifier, flags, name stamp and data range), through
// the head it met at the same place of the pass before; it asks for the heads a few channels ahead, so that the
// waits overlap. A description met for the first time is reached through itself.
constexpr size_t kPrefetchHeads = 32;
// The pass over the records after the channels asks for records this far ahead.
constexpr size_t kPrefetchRecords = 6;

std::wstring_view channelNameView(const quor::String& name)
{
    return std::wstring_view(name.wc_str(), name.length());
}

bool isInternalName(const quor::String& name)
{
    return !name.empty() && name[0] == L'~';
}

// Empties a unit identifier, writing only the texts that hold something.
void clearUnits(quor::units::UnitID& units)
{
    for (quor::String* text : {&units.unit, &units.quantity, &units.group})
        if (!text->empty())
            text->clear();
}

bool isInternalName(std::wstring_view name)
{
    return !name.empty() && name.front() == L'~';
}

// The fixed case fold of name comparisons: ASCII letters as lower case, as the C library's case-insensitive
// comparison does in its default locale.
wchar_t foldNameChar(wchar_t c)
{
    return (c >= L'A' && c <= L'Z') ? wchar_t(c + (L'a' - L'A')) : c;
}

const ChannelName& emptyChannelName()
{
    static const ChannelName empty;
    return empty;
}

} // namespace

// The rebuild's working form of the computed ranges (named: a member of the rebuild's scratch space uses it).
namespace channels_model_ranges {

// A name's computed ranges while channels merge into them, with the limit settings the merge reads: one cache line
// per name, where the name's record spreads them over several. Limit codes: -1 not enabled, 0 to 4 the style, 5
// any other style. The work of a record stays from one rebuild to the next: its limit settings are the ones the
// record had at the end of the last rebuild, checked against the record when the results go into it.
struct alignas(64) ChannelRangeWork {
    uint64_t rowStamp = 0;
    double autoLo = 0;
    double autoHi = 0;
    double viewLo = 0;
    double viewHi = 0;
    double limitMin = 0;
    double limitMax = 0;
    int8_t minCode = -1;
    int8_t maxCode = -1;
    bool autoMinValid = false;
    bool autoMaxValid = false;
    bool viewValid = false;
};

int8_t limitCode(const ChannelLimit& limit)
{
    if (!limit.enabled)
        return -1;
    return limit.style >= 0 && limit.style <= 4 ? int8_t(limit.style) : int8_t(5);
}

// Takes the record's limit settings; answers whether they differ from the ones the work had. A value counts only
// where its style reads it, bit for bit (a NaN equals itself).
bool takeLimitSettings(ChannelRangeWork& work, const ChannelProperties& record)
{
    const int8_t minCode = limitCode(record.limits.min);
    const int8_t maxCode = limitCode(record.limits.max);
    const double limitMin = minCode == 3 ? record.limits.min.value : 0.0;
    const double limitMax = maxCode == 3 ? record.limits.max.value : 0.0;
    const bool changed = minCode != work.minCode || maxCode != work.maxCode ||
                         std::memcmp(&limitMin, &work.limitMin, sizeof limitMin) != 0 ||
                         std::memcmp(&limitMax, &work.limitMax, sizeof limitMax) != 0;
    work.minCode = minCode;
    work.maxCode = maxCode;
    work.limitMin = limitMin;
    work.limitMax = limitMax;
    return changed;
}

// Fresh work of a record: its limit settings, no computed range.
ChannelRangeWork freshRangeWork(const ChannelProperties& record)
{
    ChannelRangeWork work;
    takeLimitSettings(work, record);
    return work;
}

// Starts the work of a rebuild: no computed range, the limit settings kept.
void restartRangeWork(ChannelRangeWork& work, uint64_t rebuild)
{
    work.rowStamp = rebuild;
    work.autoMinValid = work.autoMaxValid = work.viewValid = false;
}

// The merge of one channel into its name's ranges: the automatic range widens over the channel's data range and is
// made nice; the view range is the limits (each by its style) widened by the view range so far. The data range is
// the description's (passed apart, as the rebuild reads it from the description's head).
void mergeRangeWork(ChannelRangeWork& work, const LogChannelInfo& info, const ChannelRange& dataRange)
{
    const double dataMin = dataRange.minimum;
    const double dataMax = dataRange.maximum;
    double lo = work.autoMinValid ? std::min(work.autoLo, dataMin) : dataMin;
    double hi = work.autoMaxValid ? std::max(work.autoHi, dataMax) : dataMax;
    ChannelsModel::niceRange(lo, hi);
    work.autoLo = lo;
    work.autoHi = hi;
    work.autoMinValid = work.autoMaxValid = true;

    const auto bound = [&](int8_t code, double limitValue, bool upper) {
        switch (code) {
        case -1:
        case 4:
            return upper ? hi : lo;
        case 0:
            return upper ? dataMax : dataMin;
        case 1:
        case 2:
            return upper ? info.configuredRange().maximum : info.configuredRange().minimum;
        case 3:
            return limitValue;
        default:
            return upper ? info.displayRange().maximum : info.displayRange().minimum;
        }
    };
    double m = bound(work.minCode, work.limitMin, false);
    double M = bound(work.maxCode, work.limitMax, true);
    if (work.viewValid) {
        m = std::min(work.viewLo, m);
        M = std::max(work.viewHi, M);
    }
    work.viewLo = m;
    work.viewHi = M;
    work.viewValid = true;
}

void mergeRangeWork(ChannelRangeWork& work, const LogChannelInfo& info)
{
    mergeRangeWork(work, info, info.dataRange());
}

// The work's computed ranges into the record: merged ones valid with their values, the others marked not valid
// with their values kept. The view range's styles stay.
void storeRangeWork(const ChannelRangeWork& work, ChannelProperties& record)
{
    if (work.autoMinValid) {
        record.autoRange.min = {true, work.autoLo, 0};
        record.autoRange.max = {true, work.autoHi, 0};
    } else {
        record.autoRange.min.enabled = record.autoRange.max.enabled = false;
    }
    if (work.viewValid) {
        record.viewRange.min = {true, work.viewLo, record.viewRange.min.style};
        record.viewRange.max = {true, work.viewHi, record.viewRange.max.style};
    } else {
        record.viewRange.min.enabled = record.viewRange.max.enabled = false;
    }
}

} // namespace channels_model_ranges

using namespace channels_model_ranges;

// ---- limits and records --------------------------------------------------------------------------------------

int ChannelLimits::check(double value) const
{
    if (min.enabled && value < min.value)
        return 1;
    if (max.enabled && value > max.value)
        return 2;
    return 0;
}

void ChannelLimit::serialize(quor::Archive& archive)
{
    if (archive.beginElement(L"enabled")) {
        archive.transfer(enabled);
        archive.endElement();
    }
    if (archive.beginElement(L"value")) {
        archive.transfer(value);
        archive.endElement();
    }
    if (archive.beginElement(L"style")) {
        int v = style;
        archive.transfer(v);
        style = v;
        archive.endElement();
    }
}

void ChannelLimits::serialize(quor::Archive& archive)
{
    archive.serializeElement(L"min", min);
    archive.serializeElement(L"max", max);
}

namespace {

const std::pair<LCInterpolation, const wchar_t*> kChannelInterpolationNames[] = {
    {LCInterpolation::Undefined, L"Undefined"},
    {LCInterpolation::Default, L"Default"},
    {LCInterpolation::MultiSelect, L"MultiSelect"},
    {LCInterpolation::Hold, L"Hold"},
    {LCInterpolation::Linear, L"Linear"},
    {LCInterpolation::Cosine, L"Cosine"},
    {LCInterpolation::Cubic, L"Cubic"},
};

void serializeChannelUnitId(quor::Archive& archive, quor::units::UnitID& unit)
{
    archive.serialize(L"unit", unit.unit);
    archive.serialize(L"quantity", unit.quantity);
    archive.serialize(L"group", unit.group);
}

// Calls f inside every child element "item" of the current element.
template <class F> void forEachChannelItem(quor::Archive& archive, F f)
{
    if (!archive.beginFirstChild())
        return;
    do {
        if (archive.elementName() == L"item")
            f();
        archive.endElement();
    } while (archive.beginNextChild());
}

template <class F> void inChannelElement(quor::Archive& archive, const wchar_t* name, F f)
{
    if (archive.beginElement(name)) {
        f();
        archive.endElement();
    }
}

} // namespace

quor::String interpolationName(LCInterpolation value)
{
    for (const auto& [v, name] : kChannelInterpolationNames)
        if (v == value)
            return name;
    return quor::String();
}

LCInterpolation interpolationFromName(const quor::String& name)
{
    for (const auto& [v, text] : kChannelInterpolationNames)
        if (name == text)
            return v;
    return LCInterpolation::Default;
}

void ChannelProperties::serialize(quor::Archive& archive)
{
    inChannelElement(archive, L"colour", [&] { colour.serialize(archive); });
    inChannelElement(archive, L"global_colour_override", [&] { archive.transfer(colourOverride); });
    archive.serializeElement(L"alarms", alarms);
    archive.serializeElement(L"limits", limits);
    inChannelElement(archive, L"decimal_places", [&] {
        int v = decimalPlaces;
        archive.transfer(v);
        decimalPlaces = v < -1 ? -1 : v;
    });
    inChannelElement(archive, L"display_units", [&] { serializeChannelUnitId(archive, displayUnits); });
    inChannelElement(archive, L"user_base_units", [&] { serializeChannelUnitId(archive, userBaseUnits); });
    quor::String interpolationText = interpolationName(interpolation);
    if (archive.serialize(L"interpolation", interpolationText) && archive.isLoading())
        interpolation = interpolationFromName(interpolationText);
    inChannelElement(archive, L"zero_offset", [&] { archive.transfer(zeroOffset); });
    inChannelElement(archive, L"base_unit_lookup", [&] {
        if (archive.isSaving()) {
            for (auto& [key, value] : baseUnitLookup) {
                quor::units::UnitID k = key;
                inChannelElement(archive, L"item", [&] {
                    inChannelElement(archive, L"key", [&] { serializeChannelUnitId(archive, k); });
                    inChannelElement(archive, L"value", [&] { serializeChannelUnitId(archive, value); });
                });
            }
            return;
        }
        baseUnitLookup.clear();
        forEachChannelItem(archive, [&] {
            quor::units::UnitID k;
            quor::units::UnitID v;
            inChannelElement(archive, L"key", [&] { serializeChannelUnitId(archive, k); });
            inChannelElement(archive, L"value", [&] { serializeChannelUnitId(archive, v); });
            baseUnitLookup[k] = v;
        });
    });
}

// ---- construction and persistence -----------------------------------------------------------------------------

// The name last seen for each channel identity. The rebuild asks for every channel of every log, so the entries lie
// in one array in the order the rebuild first met them, with their names one after another in one text buffer, and
// each channel's slot of the last rebuild is kept as a hint: a steady set of logs walks both arrays front to back,
// instead of one random look-up into a table as large as all the logs' channels together. An open-addressed index
// by identity finds the slots the hints miss.
struct ChannelsModel::Identities {
    static constexpr uint32_t kNone = ~uint32_t{0};

    // What the pass reads for every channel, 32 bytes; the name's place in the text store lies apart (NameRef).
    struct Entry {
        quor::Uuid id;
        // The name stamp of the description the name was taken from: an equal stamp means an equal name.
        uint64_t nameStamp = 0;
        // The rebuild that last saw the identity (its pass mark, never 0).
        uint32_t seen = 0;
        // The position among all records of the record of the entry's name, kNone while not known; records move
        // never and go only when a project is read.
        uint32_t ordinal = kNone;
    };
    struct NameRef {
        uint32_t offset = 0;
        uint32_t length = 0;
    };

    std::vector<Entry> entries;
    std::vector<NameRef> nameRefs; // by entry
    std::vector<wchar_t> names;
    // Characters of names no entry uses any more.
    size_t staleChars = 0;
    // Slots of entries by identity hash, kNone for empty; a power of two, at most half full.
    std::vector<uint32_t> index;
    // The slot of each channel of the last rebuild, in pass order.
    std::vector<uint32_t> hints;
    // The description head of each channel of the last rebuild, in pass order (null where none was met); used only
    // while it still belongs to the description met at that place.
    std::vector<const LogChannelInfoHead*> heads;
    uint64_t rebuild = 0;

    // The pass mark of a rebuild: never 0 (the mark of new entries), and different for consecutive rebuilds.
    static uint32_t passMark(uint64_t rebuild) { return uint32_t(rebuild % 0xFFFFFFFFull) + 1; }

    std::wstring_view name(uint32_t slot) const
    {
        const NameRef& ref = nameRefs[slot];
        return std::wstring_view(names.data() + ref.offset, ref.length);
    }

    uint32_t find(const quor::Uuid& id) const
    {
        if (index.empty())
            return kNone;
        const size_t mask = index.size() - 1;
        for (size_t i = ChannelUuidHash()(id) & mask;; i = (i + 1) & mask) {
            const uint32_t slot = index[i];
            if (slot == kNone || sameChannelUuid(entries[slot].id, id))
                return slot;
        }
    }

    // Appends an entry for an identity not held yet; its name is empty and its seen mark 0.
    uint32_t add(const quor::Uuid& id)
    {
        const auto slot = uint32_t(entries.size());
        entries.push_back(Entry{id});
        nameRefs.emplace_back();
        if (2 * entries.size() > index.size())
            reindex(std::max<size_t>(64, 2 * index.size()));
        else
            insertIndex(slot);
        return slot;
    }

    void setName(uint32_t slot, std::wstring_view text)
    {
        staleChars += nameRefs[slot].length;
        nameRefs[slot].length = 0;
        if (staleChars > 4096 && staleChars > names.size() / 2)
            compactNames();
        nameRefs[slot] = {uint32_t(names.size()), uint32_t(text.size())};
        names.insert(names.end(), text.begin(), text.end());
        entries[slot].ordinal = kNone;
    }

    // Drops the entries not seen by the pass `mark`, keeping the others in order, and moves the hints and the
    // slots of `seenSlots` (all of seen entries) along.
    void dropUnseen(uint32_t mark, std::vector<uint32_t>& seenSlots)
    {
        std::vector<uint32_t> moved(entries.size(), kNone);
        size_t kept = 0;
        for (size_t i = 0; i < entries.size(); ++i) {
            if (entries[i].seen != mark) {
                staleChars += nameRefs[i].length;
                continue;
            }
            moved[i] = uint32_t(kept);
            nameRefs[kept] = nameRefs[i];
            entries[kept++] = entries[i];
        }
        entries.resize(kept);
        nameRefs.resize(kept);
        for (uint32_t& hint : hints)
            hint = hint < moved.size() ? moved[hint] : kNone;
        for (uint32_t& slot : seenSlots)
            slot = moved[slot];
        if (staleChars > names.size() / 2)
            compactNames();
        size_t size = 64;
        while (size < 2 * entries.size())
            size *= 2;
        reindex(size);
    }

    void forgetRecords()
    {
        for (Entry& entry : entries)
            entry.ordinal = kNone;
    }

    void clear()
    {
        entries.clear();
        nameRefs.clear();
        names.clear();
        staleChars = 0;
        index.clear();
        hints.clear();
        heads.clear();
    }

private:
    void insertIndex(uint32_t slot)
    {
        const size_t mask = index.size() - 1;
        size_t i = ChannelUuidHash()(entries[slot].id) & mask;
        while (index[i] != kNone)
            i = (i + 1) & mask;
        index[i] = slot;
    }

    void reindex(size_t size)
    {
        index.assign(size, kNone);
        for (size_t slot = 0; slot < entries.size(); ++slot)
            insertIndex(uint32_t(slot));
    }

    void compactNames()
    {
        std::vector<wchar_t> packed;
        packed.reserve(names.size() - staleChars);
        for (NameRef& ref : nameRefs) {
            const auto offset = uint32_t(packed.size());
            packed.insert(packed.end(), names.begin() + ref.offset, names.begin() + ref.offset + ref.length);
            ref.offset = offset;
        }
        names.swap(packed);
        staleChars = 0;
    }
};

struct ChannelsModel::RebuildScratch {
    struct RecordSlot {
        ChannelProperties* record;
        uint32_t ordinal; // position in allRecords
    };
    // Every record by name, views into the keys of the records map (whose nodes never move).
    std::unordered_map<std::wstring_view, RecordSlot> recordIndex;
    // The identity slots of the new rows' names.
    std::vector<uint32_t> newNames;
    // Channels whose name was not listed when the pass met them (log, position).
    std::vector<std::pair<size_t, size_t>> deferred;
    // The record of each channel in pass order, where the pass knew it (else null).
    std::vector<ChannelProperties*> records;
    // Every record in the order made, for the passes over all of them.
    std::vector<ChannelProperties*> allRecords;
    // The range work of every record, by position in allRecords; kept between rebuilds (see ChannelRangeWork).
    std::vector<ChannelRangeWork> rangeWork;
    // Positions in allRecords of the records whose limit settings changed since their work took them.
    std::vector<uint32_t> changedLimits;

    // Fresh range work for the records made since the work was last sized.
    void addRangeWork()
    {
        for (size_t i = rangeWork.size(); i < allRecords.size(); ++i)
            rangeWork.push_back(freshRangeWork(*allRecords[i]));
    }
};

ChannelsModel::ChannelsModel(LogContext* context)
    : m_context(context), m_identities(std::make_unique<Identities>()), m_scratch(std::make_unique<RebuildScratch>())
{
    if (m_context)
        m_context->addEventHandler(this);
    rebuild();
}

ChannelsModel::~ChannelsModel()
{
    if (m_context)
        m_context->removeEventHandler(this);
}

void ChannelsModel::serialize(quor::Archive& archive)
{
    inChannelElement(archive, L"is_global_colour_on_all", [&] { archive.transfer(m_colourOverrideOnAll); });
    inChannelElement(archive, L"zero_offset_global", [&] { archive.transfer(m_zeroOffsetForAll); });
    inChannelElement(archive, L"properties", [&] {
        if (archive.isSaving()) {
            for (auto& [name, record] : m_properties) {
                quor::String key = name;
                inChannelElement(archive, L"item", [&] {
                    inChannelElement(archive, L"key", [&] { archive.serialize(L"name", key); });
                    archive.serializeElement(L"value", record);
                });
            }
            return;
        }
        m_properties.clear();
        m_scratch->recordIndex.clear();
        m_scratch->allRecords.clear();
        m_scratch->rangeWork.clear();
        m_identities->forgetRecords();
        forEachChannelItem(archive, [&] {
            quor::String key;
            inChannelElement(archive, L"key", [&] { archive.serialize(L"name", key); });
            ChannelProperties record;
            archive.serializeElement(L"value", record);
            m_properties.insert_or_assign(key, std::move(record));
        });
        for (auto& [name, record] : m_properties) {
            m_scratch->recordIndex.emplace(channelNameView(name),
                                           RebuildScratch::RecordSlot{&record, uint32_t(m_scratch->allRecords.size())});
            m_scratch->allRecords.push_back(&record);
        }
    });
}

// ---- model ----------------------------------------------------------------------------------------------------

int ChannelsModel::rowCount(const quor::ModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ChannelsModel::columnCount(const quor::ModelIndex&) const
{
    return int(m_layerValues.size()) + 1;
}

quor::String ChannelsModel::columnName(int column) const
{
    if (column == 0)
        return quor::translate(L"Channel");
    if (!m_context || column < 0)
        return quor::String();
    Layer* layer = m_context->layers().layerAt(size_t(column - 1));
    return layer ? layer->lapName() : quor::String();
}

quor::String ChannelsModel::columnHeaderText(int column, const quor::ModelIndex&) const
{
    return columnName(column);
}

bool ChannelsModel::isValidIndex(const quor::ModelIndex& index) const
{
    return index.row() >= 0 && index.row() < int(m_rows.size()) && index.column() >= 0 &&
           index.column() < columnCount(quor::ModelIndex::root());
}

quor::String ChannelsModel::text(const quor::ModelIndex& index, int role) const
{
    if (role != quor::ModelRole::Display || index.row() < 0 || index.row() >= int(m_rows.size()))
        return quor::String();
    auto* self = const_cast<ChannelsModel*>(this);
    const quor::String& name = m_rows[size_t(index.row())].name;
    const int column = int(uint32_t(index.column()) & quor::ModelIndex::ColumnMask & ~quor::ModelIndex::HeaderFlag);
    m_scratchText = column == 0 ? self->nameWithUnits(name) : self->valueText(name, column - 1);
    return m_scratchText;
}

quor::Variant ChannelsModel::data(const quor::ModelIndex& index, int role) const
{
    return quor::Variant(text(index, role));
}

int ChannelsModel::compareNames(const quor::String& a, const quor::String& b)
{
    const wchar_t* pa = a.wc_str();
    const wchar_t* pb = b.wc_str();
    const size_t na = a.length();
    const size_t nb = b.length();
    const size_t n = std::min(na, nb);
    for (size_t i = 0; i < n; ++i) {
        const wchar_t ca = foldNameChar(pa[i]);
        const wchar_t cb = foldNameChar(pb[i]);
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return na == nb ? 0 : (na < nb ? -1 : 1);
}

void ChannelsModel::sort(quor::Model* source, quor::ModelRowMap& rows, int column, quor::ModelSortMode mode)
{
    if (mode != quor::ModelSortMode::Ascending && mode != quor::ModelSortMode::Descending)
        return;
    quor::Model* model = source ? source : this;
    std::vector<int> order(rows.begin(), rows.end());
    std::vector<quor::String> texts(order.size());
    for (size_t i = 0; i < order.size(); ++i)
        texts[i] = model->text(model->index(order[i], column, quor::ModelIndex::root()), quor::ModelRole::Display);
    std::vector<size_t> positions(order.size());
    for (size_t i = 0; i < positions.size(); ++i)
        positions[i] = i;
    const bool descending = mode == quor::ModelSortMode::Descending;
    std::stable_sort(positions.begin(), positions.end(), [&](size_t x, size_t y) {
        const int c = compareNames(texts[x], texts[y]);
        return descending ? c > 0 : c < 0;
    });
    std::vector<int> sorted(order.size());
    for (size_t i = 0; i < positions.size(); ++i)
        sorted[i] = order[positions[i]];
    for (size_t i = 0; i < sorted.size(); ++i)
        rows[i] = sorted[i];
}

// ---- rows -----------------------------------------------------------------------------------------------------

const ChannelName& ChannelsModel::rowName(int row) const
{
    if (row < 0 || row >= int(m_rows.size()))
        return emptyChannelName();
    return m_rows[size_t(row)];
}

const ChannelName* ChannelsModel::rowNameAt(const quor::ModelIndex& index) const
{
    if (index.row() < 0 || index.row() >= int(m_rows.size()))
        return nullptr;
    return &m_rows[size_t(index.row())];
}

const ChannelName* ChannelsModel::findName(const quor::String& name) const
{
    for (const ChannelName& row : m_rows)
        if (row.name.length() == name.length() && row.name == name)
            return &row;
    return nullptr;
}

quor::ModelIndex ChannelsModel::indexOf(const quor::String& name) const
{
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].name == name)
            return index(int(i), 0, quor::ModelIndex::root());
    return quor::ModelIndex();
}

const ChannelProperties* ChannelsModel::findRecord(const quor::String& name) const
{
    const auto it = m_properties.find(name);
    return it == m_properties.end() ? nullptr : &it->second;
}

wxColour ChannelsModel::rowColour(int row) const
{
    // A row whose record is gone (between reading a project and the next rebuild) shows black.
    const ChannelProperties* record = findRecord(rowName(row).name);
    if (!record)
        return *wxBLACK;
    return record->colour.toWxColour();
}

bool ChannelsModel::rowUsesGlobalColour(int row) const
{
    if (m_colourOverrideOnAll)
        return true;
    const ChannelProperties* record = findRecord(rowName(row).name);
    return record && record->colourOverride;
}

int ChannelsModel::channelKind(const LogChannelInfo& info)
{
    const uint32_t flags = info.flags();
    if (flags & kFlagDistance)
        return 4;
    if (flags & kFlagAdjustment)
        return 5;
    if (flags & kFlagInternalKind)
        return 6;
    if (flags & kFlagMaths)
        return 3;
    for (LogChannelInfoPtr base = info.base(); base; base = base->base())
        if (base->hasFlag(kFlagMaths))
            return 3;
    return 2;
}

int ChannelsModel::rowKind(int row) const
{
    if (!m_context || row < 0 || row >= int(m_rows.size()))
        return 0;
    LogChannelPtr channel = m_context->findChannel(m_rows[size_t(row)].name);
    if (!channel)
        return 0;
    const LogChannelInfoPtr info = channel->info();
    return info ? channelKind(*info) : 0;
}

// ---- per-name properties --------------------------------------------------------------------------------------

ChannelProperties& ChannelsModel::channelProperties(const quor::String& name)
{
    const auto known = m_scratch->recordIndex.find(channelNameView(name));
    if (known != m_scratch->recordIndex.end())
        return *known->second.record;
    const auto entry = m_properties.try_emplace(name).first;
    ChannelProperties& record = entry->second;
    m_scratch->recordIndex.emplace(channelNameView(entry->first),
                                   RebuildScratch::RecordSlot{&record, uint32_t(m_scratch->allRecords.size())});
    m_scratch->allRecords.push_back(&record);
    if (Palette* palette = m_context ? m_context->palette() : nullptr) {
        const uint64_t count = palette->channelCount();
        if (count > 0) {
            if (m_paletteCursor >= count)
                m_paletteCursor = 0;
            record.colour = palette->colour(m_paletteCursor, 0);
            ++m_paletteCursor;
        }
    }
    return record;
}

void ChannelsModel::setModified()
{
    if (m_context)
        m_context->setModified();
}

const quor::gui::wx::SmartColour& ChannelsModel::channelColour(const quor::String& name)
{
    return channelProperties(name).colour;
}

void ChannelsModel::setChannelColour(const quor::String& name, const quor::gui::wx::SmartColour& colour)
{
    ChannelProperties& record = channelProperties(name);
    if (record.colour == colour)
        return;
    record.colour = colour;
    propertiesChanged.emit();
    notifyChanged();
    setModified();
}

bool ChannelsModel::colourOverride(const quor::String& name)
{
    return channelProperties(name).colourOverride;
}

void ChannelsModel::setColourOverride(const quor::String& name, bool on)
{
    ChannelProperties& record = channelProperties(name);
    if (record.colourOverride == on)
        return;
    record.colourOverride = on;
    propertiesChanged.emit();
    notifyChanged();
    setModified();
}

bool ChannelsModel::usesGlobalColour(const quor::String& name)
{
    return m_colourOverrideOnAll || channelProperties(name).colourOverride;
}

std::pair<const quor::gui::wx::SmartColour*, bool> ChannelsModel::colourInfo(const quor::String& name)
{
    ChannelProperties& record = channelProperties(name);
    return {&record.colour, m_colourOverrideOnAll || record.colourOverride};
}

void ChannelsModel::setColourOverrideOnAll(bool on)
{
    if (m_colourOverrideOnAll == on)
        return;
    m_colourOverrideOnAll = on;
    colourOverrideOnAllChanged.emit(on);
    propertiesChanged.emit();
    notifyChanged();
    setModified();
}

int ChannelsModel::decimalPlacesSetting(const quor::String& name)
{
    return m_context ? channelProperties(name).decimalPlaces : 0;
}

int ChannelsModel::decimalPlaces(const quor::String& name)
{
    if (!m_context)
        return 0;
    const int stored = channelProperties(name).decimalPlaces;
    if (stored >= 0)
        return stored;
    LogFile* main = m_context->mainLogFile();
    if (!main || !main->isLoaded())
        return 0;
    LogChannelPtr channel = main->findChannel(name);
    const LogChannelInfoPtr info = channel ? channel->info() : nullptr;
    return info ? std::max(info->cachedDecimals(), 0) : 0;
}

void ChannelsModel::setDecimalPlaces(const quor::String& name, int places)
{
    if (!m_context)
        return;
    ChannelProperties& record = channelProperties(name);
    if (record.decimalPlaces == places)
        return;
    record.decimalPlaces = places;
    propertiesChanged.emit();
    notifyChanged();
    setModified();
}

const ChannelLimits& ChannelsModel::limits(const quor::String& name)
{
    return channelProperties(name).limits;
}

void ChannelsModel::setLimits(const quor::String& name, const ChannelLimits& limits)
{
    ChannelProperties& record = channelProperties(name);
    if (record.limits == limits)
        return;
    record.limits = limits;
    recomputeRanges({ChannelName{name}});
    notifyChanged();
    propertiesChanged.emit();
    setModified();
}

const ChannelLimits& ChannelsModel::alarms(const quor::String& name)
{
    return channelProperties(name).alarms;
}

void ChannelsModel::setAlarms(const quor::String& name, const ChannelLimits& alarms)
{
    ChannelProperties& record = channelProperties(name);
    if (record.alarms == alarms)
        return;
    record.alarms = alarms;
    notifyChanged();
    alarmsChanged.emit();
    setModified();
}

bool ChannelsModel::isAlarm(const quor::String& name, int layer)
{
    return channelProperties(name).alarms.check(cursorValue(name, layer)) != 0;
}

void ChannelsModel::viewRange(const quor::String& name, double* min, double* max)
{
    const ChannelProperties& record = channelProperties(name);
    if (min)
        *min = record.viewRange.min.value;
    if (max)
        *max = record.viewRange.max.value;
}

double ChannelsModel::viewMinimum(const quor::String& name)
{
    return channelProperties(name).viewRange.min.value;
}

double ChannelsModel::viewMaximum(const quor::String& name)
{
    return channelProperties(name).viewRange.max.value;
}

const quor::units::UnitID& ChannelsModel::displayUnits(const quor::String& name)
{
    return channelProperties(name).displayUnits;
}

template <class F> void ChannelsModel::forEachNamedChannel(const quor::String& name, F f)
{
    if (!m_context)
        return;
    const size_t count = m_context->logFileCount();
    for (size_t i = 0; i < count; ++i) {
        LogFilePtr log = m_context->logFileAt(i);
        if (!log || !log->isLoaded())
            continue;
        if (LogChannelPtr channel = log->findChannel(name))
            f(*channel);
    }
}

void ChannelsModel::applyInterpolation(LogChannel& channel)
{
    const LogChannelInfoPtr info = channel.info();
    if (info)
        applyInterpolation(channel, info->name(), nullptr);
}

ChannelProperties* ChannelsModel::applyInterpolation(LogChannel& channel, const quor::String& name,
                                                     ChannelProperties* record)
{
    if (isInternalName(name))
        return record;
    if (!record)
        record = &channelProperties(name);
    // Each change gives the channel a new copy of its description: a channel that has the value already is left
    // alone.
    if (const LogChannelInfoPtr info = channel.info()) {
        const int32_t wanted = record->interpolation == LCInterpolation::Default ? info->declaredInterpolation()
                                                                                 : int32_t(record->interpolation);
        if (info->interpolation() == wanted)
            return record;
    }
    if (record->interpolation == LCInterpolation::Default)
        channel.resetInterpolation();
    else
        channel.setInterpolation(int32_t(record->interpolation));
    return record;
}

void ChannelsModel::applyZeroOffset(LogChannel& channel)
{
    const LogChannelInfoPtr info = channel.info();
    if (info)
        applyZeroOffset(channel, channelProperties(info->name()));
}

void ChannelsModel::applyZeroOffset(LogChannel& channel, const ChannelProperties& record)
{
    const LogChannelInfoPtr info = channel.info();
    if (info && info->hasFlag(FlagZeroOffsetA) == record.zeroOffset &&
        info->hasFlag(FlagZeroOffsetB) == m_zeroOffsetForAll)
        return;
    channel.setZeroFlags(record.zeroOffset, m_zeroOffsetForAll);
}

quor::units::UnitID ChannelsModel::baseUnitKey(const LogChannelInfo& info) const
{
    quor::units::UnitID key = info.units();
    if (const std::shared_ptr<quor::units::UnitsModel> units = m_context ? m_context->unitSystem() : nullptr)
        units->normalise(key);
    return key.quantity == L"unitless" ? quor::units::UnitID() : key;
}

void ChannelsModel::setUserBaseUnits(LogChannel* channel, const quor::units::UnitID& unit)
{
    const LogChannelInfoPtr info = channel ? channel->info() : nullptr;
    if (!info)
        return;
    ChannelProperties& record = channelProperties(info->name());
    const quor::units::UnitID key = baseUnitKey(*info);
    const auto known = record.baseUnitLookup.find(key);
    const quor::units::UnitID current = known == record.baseUnitLookup.end() ? quor::units::UnitID() : known->second;
    if (current == unit && record.userBaseUnits == unit)
        return;
    record.baseUnitLookup[key] = unit;
    record.userBaseUnits = unit;
    updateUnits();
    setModified();
}

void ChannelsModel::applyUserBaseUnits(LogChannel* channel, const quor::units::UnitID& unit)
{
    const LogChannelInfoPtr info = channel ? channel->info() : nullptr;
    if (info && info->hasFlag(kFlagMaths))
        channel->setUnits(unit);
    setUserBaseUnits(channel, unit);
}

void ChannelsModel::applyBaseUnits(LogChannel& channel, const LogChannelInfo& info, const ChannelProperties& record)
{
    const auto known = record.baseUnitLookup.find(baseUnitKey(info));
    const quor::units::UnitID base = known == record.baseUnitLookup.end() ? quor::units::UnitID() : known->second;
    double gain = 1.0;
    double offset = 0.0;
    const std::shared_ptr<quor::units::UnitsModel> units = m_context ? m_context->unitSystem() : nullptr;
    quor::units::UnitID native = info.units();
    if (units)
        units->normalise(native);
    // No choice, or one the unit system cannot reach from the native units: the channel keeps its native units.
    quor::units::UnitID user = base;
    UserScale scale{gain, offset};
    if ((base.unit.empty() && base.quantity.empty()) || !units || !units->getConversion(native, base, gain, offset))
        user = quor::units::UnitID();
    else
        scale = UserScale{gain, offset};
    const LogChannelInfoPtr current = channel.info();
    if (current && current->userUnits() == user && current->userScale() == scale)
        return;
    channel.setUserUnits(user, scale);
}

void ChannelsModel::setInterpolation(const quor::String& name, LCInterpolation interpolation)
{
    ChannelProperties& record = channelProperties(name);
    if (record.interpolation == interpolation)
        return;
    record.interpolation = interpolation;
    forEachNamedChannel(name, [this](LogChannel& channel) { applyInterpolation(channel); });
    setModified();
    notifyChanged();
    ChannelName changed{name};
    interpolationChanged.emit(changed);
}

void ChannelsModel::setZeroOffsetForAll(bool on)
{
    if (m_zeroOffsetForAll == on)
        return;
    m_zeroOffsetForAll = on;
    for (const std::vector<ChannelEntry>& log : loadedChannels())
        for (const ChannelEntry& entry : log)
            if (entry.channel)
                applyZeroOffset(*entry.channel);
    setModified();
    notifyChanged();
}

void ChannelsModel::setZeroOffset(const quor::String& name, bool on)
{
    ChannelProperties& record = channelProperties(name);
    if (record.zeroOffset == on)
        return;
    record.zeroOffset = on;
    forEachNamedChannel(name, [this](LogChannel& channel) { applyZeroOffset(channel); });
    setModified();
    notifyChanged();
}

quor::String ChannelsModel::unitsText(const quor::String& name)
{
    const ChannelProperties& record = channelProperties(name);
    const quor::units::UnitID& display = record.displayUnits;
    if (!display.unit.empty() && display.quantity.empty())
        return display.unit;
    const std::shared_ptr<quor::units::UnitsModel> units = m_context ? m_context->unitSystem() : nullptr;
    // The unit system's symbol of a unit it knows.
    const auto known = [&units](const quor::units::UnitID& id, bool& found) {
        found = units && units->lookupUnit(id);
        return found ? units->displaySymbol(id) : quor::String();
    };
    bool found = false;
    if (!display.quantity.empty())
        return known(display, found);
    const quor::String symbol = known(record.effectiveUnits, found);
    return found ? symbol : record.effectiveUnits.unit;
}

void ChannelsModel::setDisplayUnits(const quor::String& name, const quor::units::UnitID& units)
{
    ChannelProperties& record = channelProperties(name);
    if (record.displayUnits == units)
        return;
    record.displayUnits = units;
    updateUnits();
    setModified();
}

quor::String ChannelsModel::nameWithUnits(const quor::String& name)
{
    const quor::String units = unitsText(name);
    return units.empty() ? name : name + L" [" + units + L"]";
}

// ---- rebuild --------------------------------------------------------------------------------------------------

std::vector<std::vector<ChannelsModel::ChannelEntry>> ChannelsModel::loadedChannels() const
{
    std::vector<std::vector<ChannelEntry>> logs;
    if (!m_context)
        return logs;
    const size_t count = m_context->logFileCount();
    for (size_t i = 0; i < count; ++i) {
        LogFilePtr log = m_context->logFileAt(i);
        if (!log || !log->isLoaded())
            continue;
        std::vector<LogChannelPtr> channels;
        log->allChannels(channels);
        std::vector<ChannelEntry>& entries = logs.emplace_back();
        entries.reserve(channels.size());
        // The log keeps its channels while it is loaded; the rebuild runs on the GUI thread, where logs close.
        for (const LogChannelPtr& channel : channels)
            if (channel)
                entries.push_back({channel->info(), channel.get()});
    }
    return logs;
}

void ChannelsModel::rebuild()
{
    if (!m_context) {
        m_identities->clear();
        if (!m_rows.empty()) {
            const int last = int(m_rows.size()) - 1;
            m_rows.clear();
            emitRowsRemoved(quor::ModelIndex::root(), 0, last);
        }
        m_layerValues.clear();
        notifyChanged();
        return;
    }
    rebuildFrom(loadedChannels());
}

void ChannelsModel::rebuildFrom(const std::vector<std::vector<ChannelEntry>>& logs)
{
    RebuildScratch& scratch = *m_scratch;
    // Identities are updated in place: each entry remembers the rebuild that saw it, and the ones no log has any
    // more are dropped at the end.
    Identities& identities = *m_identities;
    const uint64_t rebuild = ++identities.rebuild;
    const uint32_t mark = Identities::passMark(rebuild);
    size_t seen = 0;
    size_t channelCount = 0;
    for (const auto& log : logs)
        channelCount += log.size();
    identities.hints.resize(channelCount, Identities::kNone);
    identities.heads.resize(channelCount, nullptr);

    scratch.newNames.clear();
    scratch.deferred.clear();
    // Only the entries of channels are read back, and the pass writes every one of them.
    scratch.records.resize(channelCount, nullptr);
    // Ranges: every name starts afresh, then the listed names merge over every log that has them. A channel merges
    // as the pass meets it, while its description's head is at hand, once its name is listed. The merges go into
    // the compact range work, whose results go into the records after the pass.
    scratch.addRangeWork();
    std::vector<std::pair<quor::String, quor::String>> renames;

    // The position of the name's record as the index knows it (kNone when it has none yet).
    const auto lookUp = [&](std::wstring_view nameView) {
        const auto found = scratch.recordIndex.find(nameView);
        return found == scratch.recordIndex.end() ? Identities::kNone : found->second.ordinal;
    };

    size_t k = 0;
    for (size_t log = 0; log < logs.size(); ++log) {
        const std::vector<ChannelEntry>& channels = logs[log];
        for (size_t position = 0; position < channels.size(); ++position, ++k) {
            if (position + kPrefetchHeads < channels.size()) {
                const LogChannelInfoHead* ahead = identities.heads[k + kPrefetchHeads];
                __builtin_prefetch(ahead ? static_cast<const void*>(ahead)
                                         : static_cast<const void*>(channels[position + kPrefetchHeads].info.get()));
            }
            const ChannelEntry& entry = channels[position];
            const LogChannelInfo& info = *entry.info;
            const LogChannelInfoHead* head = identities.heads[k];
            if (!head || !head->ownedBy(&info)) {
                head = &info.head();
                identities.heads[k] = head;
            }
            const quor::Uuid& id = head->identifier;
            uint32_t slot = identities.hints[k];
            if (slot >= identities.entries.size() || !sameChannelUuid(identities.entries[slot].id, id))
                slot = identities.find(id);
            const bool added = slot == Identities::kNone;
            if (added)
                slot = identities.add(id);
            identities.hints[k] = slot;
            Identities::Entry& identity = identities.entries[slot];
            const bool fromBefore = !added && identity.seen != mark;
            if (identity.seen != mark) {
                identity.seen = mark;
                ++seen;
            }
            // The name's text is read only when the description's name was set since the identity took it.
            if (added || identity.nameStamp != head->nameStamp) {
                const std::wstring_view nameText = channelNameView(info.name());
                if (added || identities.name(slot) != nameText) {
                    // A rename is an identity known from the rebuild before under another name.
                    if (fromBefore)
                        renames.emplace_back(quor::String(identities.name(slot).data(), identities.name(slot).size()),
                                             info.name());
                    identities.setName(slot, nameText);
                }
                identity.nameStamp = head->nameStamp;
            }
            // A name becomes a row at its first listed channel; its record is made then, in row order.
            if (identity.ordinal == Identities::kNone)
                identity.ordinal = lookUp(identities.name(slot));
            ChannelRangeWork* work =
                identity.ordinal == Identities::kNone ? nullptr : &scratch.rangeWork[identity.ordinal];
            if ((!work || work->rowStamp != rebuild) && (head->flags & kFlagListed) != 0 &&
                !isInternalName(identities.name(slot))) {
                if (!work) {
                    channelProperties(info.name());
                    scratch.addRangeWork();
                    identity.ordinal = lookUp(identities.name(slot));
                    work = &scratch.rangeWork[identity.ordinal];
                }
                restartRangeWork(*work, rebuild);
                scratch.newNames.push_back(slot);
            }
            if (work && work->rowStamp == rebuild)
                mergeRangeWork(*work, info, head->dataRange);
            else
                scratch.deferred.emplace_back(log, position);
            if (entry.channel) {
                ChannelProperties* record =
                    identity.ordinal == Identities::kNone ? nullptr : scratch.allRecords[identity.ordinal];
                ChannelProperties* applied = applyInterpolation(*entry.channel, info.name(), record);
                if (applied != record) {
                    scratch.addRangeWork();
                    identity.ordinal = lookUp(identities.name(slot));
                }
                scratch.records[k] = applied;
            }
        }
    }
    if (seen != identities.entries.size())
        identities.dropUnseen(mark, scratch.newNames);
    // One identity may meet the same old name twice (a channel in two logs): report a rename once.
    std::sort(renames.begin(), renames.end());
    renames.erase(std::unique(renames.begin(), renames.end()), renames.end());
    // A rename counts only when the old name is in no loaded log any more.
    if (!renames.empty()) {
        std::unordered_set<std::wstring_view> present;
        for (const auto& log : logs)
            for (const ChannelEntry& entry : log)
                present.insert(channelNameView(entry.info->name()));
        std::erase_if(renames, [&](const auto& pair) { return present.contains(channelNameView(pair.first)); });
    }

    // The rows are replaced with one removal and one insertion; the old rows' texts are reused.
    m_spareRows.swap(m_rows);
    if (!m_spareRows.empty())
        emitRowsRemoved(quor::ModelIndex::root(), 0, int(m_spareRows.size()) - 1);
    m_rows.swap(m_spareRows);
    m_rows.resize(scratch.newNames.size());
    for (size_t i = 0; i < scratch.newNames.size(); ++i) {
        const std::wstring_view name = identities.name(scratch.newNames[i]);
        m_rows[i].name.assign(name.data(), name.size());
    }
    if (!m_rows.empty())
        emitRowsInserted(quor::ModelIndex::root(), 0, int(m_rows.size()) - 1);
    notifyChanged();

    storeRebuildResults(logs, rebuild);

    applyUnits(false);
    k = 0;
    for (const auto& log : logs) {
        for (const ChannelEntry& entry : log) {
            if (entry.channel) {
                ChannelProperties* record = scratch.records[k];
                applyZeroOffset(*entry.channel, record ? *record : channelProperties(entry.info->name()));
            }
            ++k;
        }
    }

    m_layerValues.assign(size_t(layerCount()), {});
    channelsChanged.emit();
    refreshCursorValues();
    for (auto& [oldName, newName] : renames) {
        ChannelName from{oldName};
        ChannelName to{newName};
        channelRenamed.emit(from, to);
    }
    notifyChanged();
}

void ChannelsModel::storeRebuildResults(const std::vector<std::vector<ChannelEntry>>& logs, uint64_t rebuild)
{
    RebuildScratch& scratch = *m_scratch;
    scratch.addRangeWork();
    scratch.changedLimits.clear();
    // One pass over the records: the computed ranges go in (the ones of names that are no rows marked not valid),
    // and the units of every record start afresh for the units pass. A record whose limit settings changed since its
    // work took them (set through the record itself) merges again below.
    const size_t count = scratch.allRecords.size();
    for (size_t i = 0; i < count; ++i) {
        if (i + kPrefetchRecords < count) {
            const ChannelProperties* ahead = scratch.allRecords[i + kPrefetchRecords];
            __builtin_prefetch(&ahead->viewRange, 1);
            __builtin_prefetch(&ahead->autoRange.max, 1);
            __builtin_prefetch(&ahead->unitsPending, 1);
            __builtin_prefetch(&ahead->effectiveUnits.group, 1);
        }
        ChannelRangeWork& work = scratch.rangeWork[i];
        ChannelProperties& record = *scratch.allRecords[i];
        const bool listed = work.rowStamp == rebuild;
        if (!listed)
            work.autoMinValid = work.autoMaxValid = work.viewValid = false;
        if (takeLimitSettings(work, record) && listed)
            scratch.changedLimits.push_back(uint32_t(i));
        else
            storeRangeWork(work, record);
        record.unitsPending = true;
        clearUnits(record.effectiveUnits);
    }
    if (!scratch.changedLimits.empty()) {
        // Those names merge again with the settings now taken, as the pass merged them: in pass order, from the
        // channel that listed the name on (the ones before it are among the merges left for below).
        std::vector<char> state(count, 0); // 1 merging again, 2 listed in this walk
        for (const uint32_t i : scratch.changedLimits) {
            state[i] = 1;
            scratch.rangeWork[i].autoMinValid = scratch.rangeWork[i].autoMaxValid = false;
            scratch.rangeWork[i].viewValid = false;
        }
        for (const auto& log : logs) {
            for (const ChannelEntry& entry : log) {
                const auto found = scratch.recordIndex.find(channelNameView(entry.info->name()));
                if (found == scratch.recordIndex.end() || found->second.ordinal >= count)
                    continue;
                char& named = state[found->second.ordinal];
                if (named == 1 && entry.info->hasFlag(kFlagListed))
                    named = 2;
                if (named == 2)
                    mergeRangeWork(scratch.rangeWork[found->second.ordinal], *entry.info);
            }
        }
        for (const uint32_t i : scratch.changedLimits)
            storeRangeWork(scratch.rangeWork[i], *scratch.allRecords[i]);
    }

    // Channels met before their name was listed by a later channel merge now.
    for (const auto& [log, position] : scratch.deferred) {
        const LogChannelInfo& info = *logs[log][position].info;
        const auto found = scratch.recordIndex.find(channelNameView(info.name()));
        if (found != scratch.recordIndex.end() && scratch.rangeWork[found->second.ordinal].rowStamp == rebuild)
            mergeChannelRange(info, *found->second.record);
    }
}

int ChannelsModel::layerCount() const
{
    return m_context ? int(m_context->layers().layerCount()) : 0;
}

// ---- ranges ---------------------------------------------------------------------------------------------------

double ChannelsModel::niceStep(double x)
{
    double magnitude = std::fabs(x);
    if (magnitude == 0 || !std::isfinite(magnitude))
        magnitude = 1;
    double power = 1;
    while (magnitude < 1) {
        magnitude *= 10;
        power /= 10;
    }
    while (magnitude > 10) {
        magnitude /= 10;
        power *= 10;
    }
    double step = 1;
    if (magnitude > 5)
        step = 10;
    else if (magnitude > 2)
        step = 5;
    else if (magnitude > 1)
        step = 2;
    step *= power;
    return x < 0 ? -step : step;
}

void ChannelsModel::niceRange(double& lo, double& hi)
{
    if (hi < lo)
        std::swap(lo, hi);
    double stepLo = 0;
    double stepHi = 0;
    if (lo < 0 && hi > 0) {
        stepLo = niceStep(-lo);
        stepHi = niceStep(hi);
    } else {
        stepLo = stepHi = niceStep(hi - lo);
    }
    lo = std::floor(lo / stepLo) * stepLo;
    hi = std::ceil(hi / stepHi) * stepHi;
}

void ChannelsModel::mergeChannelRange(const LogChannelInfo& info, ChannelProperties& record)
{
    ChannelRangeWork work = freshRangeWork(record);
    work.autoMinValid = record.autoRange.min.enabled;
    work.autoMaxValid = record.autoRange.max.enabled;
    work.autoLo = record.autoRange.min.value;
    work.autoHi = record.autoRange.max.value;
    work.viewValid = record.viewRange.min.enabled;
    work.viewLo = record.viewRange.min.value;
    work.viewHi = record.viewRange.max.value;
    mergeRangeWork(work, info);
    storeRangeWork(work, record);
}

void ChannelsModel::invalidateRanges()
{
    for (ChannelProperties* record : m_scratch->allRecords) {
        record->viewRange.min.enabled = record->viewRange.max.enabled = false;
        record->autoRange.min.enabled = record->autoRange.max.enabled = false;
    }
}

void ChannelsModel::recomputeRanges(const std::vector<ChannelName>& names)
{
    std::unordered_set<std::wstring_view> wanted;
    for (const ChannelName& name : names)
        wanted.insert(channelNameView(name.name));
    invalidateRanges();
    for (const auto& log : loadedChannels())
        for (const ChannelEntry& entry : log)
            if (wanted.contains(channelNameView(entry.info->name())))
                mergeChannelRange(*entry.info, channelProperties(entry.info->name()));
}

void ChannelsModel::recomputeAllRanges()
{
    // The result of recomputing one row's name at a time, in one pass: each name merges only its own channels, so
    // the names do not meet; every computed range ends marked not valid but the last row's, whose recomputation
    // came last.
    if (m_rows.empty())
        return;
    std::unordered_set<std::wstring_view> wanted;
    for (const ChannelName& row : m_rows)
        wanted.insert(channelNameView(row.name));
    invalidateRanges();
    for (const auto& log : loadedChannels())
        for (const ChannelEntry& entry : log)
            if (wanted.contains(channelNameView(entry.info->name())))
                mergeChannelRange(*entry.info, channelProperties(entry.info->name()));
    const ChannelProperties* last = findRecord(m_rows.back().name);
    for (ChannelProperties* record : m_scratch->allRecords) {
        if (record == last)
            continue;
        record->viewRange.min.enabled = record->viewRange.max.enabled = false;
        record->autoRange.min.enabled = record->autoRange.max.enabled = false;
    }
}

// ---- units ----------------------------------------------------------------------------------------------------

void ChannelsModel::applyUnitsToAll()
{
    applyUnits(true);
}

void ChannelsModel::applyUnits(bool restartRecords)
{
    if (m_context) {
        for (const std::vector<ChannelEntry>& log : loadedChannels())
            for (const ChannelEntry& entry : log)
                if (entry.channel)
                    applyBaseUnits(*entry.channel, *entry.info, channelProperties(entry.info->name()));
    }
    if (restartRecords) {
        for (ChannelProperties* record : m_scratch->allRecords) {
            record->unitsPending = true;
            clearUnits(record->effectiveUnits);
        }
    }
    if (!m_context)
        return;
    for (LogFile* log : m_context->layers().logFiles()) {
        if (!log || !log->isLoaded())
            continue;
        std::vector<LogChannelInfoPtr> infos;
        log->allChannelInfos(infos);
        for (const LogChannelInfoPtr& info : infos) {
            if (!info)
                continue;
            ChannelProperties& record = channelProperties(info->name());
            const quor::units::UnitID& units = info->userUnits().unit.empty() && info->userUnits().quantity.empty()
                                                   ? info->units()
                                                   : info->userUnits();
            if (record.unitsPending) {
                record.unitsPending = false;
                record.effectiveUnits = units;
            } else if (!(record.effectiveUnits == units)) {
                record.effectiveUnits = quor::units::UnitID(L"mixed", quor::String());
            }
        }
    }
}

void ChannelsModel::updateUnits()
{
    applyUnitsToAll();
    recomputeAllRanges();
    refreshCursorValues();
    notifyChanged();
    unitsChanged.emit();
}

// ---- values at the cursor -------------------------------------------------------------------------------------

void ChannelsModel::refreshCursorValues()
{
    if (m_context) {
        Layers& layers = m_context->layers();
        const size_t count = std::min(layers.layerCount(), m_layerValues.size());
        for (size_t i = 0; i < count; ++i) {
            Layer* layer = layers.layerAt(i);
            LogFile* log = layer ? layer->logFile() : nullptr;
            if (!log)
                continue;
            CursorData data;
            log->cursorData(data);
            const CursorRecord* record = nullptr;
            for (const CursorRecord& r : data.records)
                if (r.layerIndex == int32_t(i))
                    record = &r;
            if (!record)
                continue;
            std::vector<CursorValue>& values = m_layerValues[i];
            for (CursorValue& value : values)
                value.absent = true;
            // The log lists its values in the same order at every cursor move, the order the entries were made in:
            // each value is first tried at the entry after the last one matched, and the entries are indexed by
            // name only when that fails. The entries never move while the index holds views of their names.
            values.reserve(values.size() + record->values.size());
            std::unordered_map<std::wstring_view, size_t> positions;
            bool indexed = false;
            size_t next = 0;
            for (const CursorChannelValue& v : record->values) {
                const std::wstring_view key = channelNameView(v.name);
                CursorValue* entry = nullptr;
                if (next < values.size() && channelNameView(values[next].name) == key) {
                    entry = &values[next++];
                } else {
                    if (!indexed) {
                        positions.reserve(values.size());
                        for (size_t k = 0; k < values.size(); ++k)
                            positions.emplace(channelNameView(values[k].name), k);
                        indexed = true;
                    }
                    const auto found = positions.find(key);
                    if (found != positions.end()) {
                        entry = &values[found->second];
                        next = found->second + 1;
                    }
                }
                if (!entry) {
                    entry = &values.emplace_back();
                    entry->name = v.name;
                    positions.emplace(channelNameView(entry->name), values.size() - 1);
                    next = values.size();
                    LogChannelPtr channel = log->findChannel(v.name);
                    const LogChannelInfoPtr info = channel ? channel->info() : nullptr;
                    entry->hasEngineering = v.flagBit1 || !info || info->rawType() == 0;
                    entry->rawSize = entry->hasEngineering ? 8 : (info->rawSize() ? info->rawSize() : 8);
                    const uint8_t type = uint8_t(info ? info->rawType() : 0);
                    const bool integerType = type != 0 && (type & quorcom::Var::FloatFlag) == 0;
                    entry->raw = integerType ? quorcom::Var::fromInteger(type, 0) : quorcom::Var::fromDouble(0);
                }
                entry->absent = false;
                entry->engineering = quorcom::Var::fromDouble(v.value[0]);
                if (entry->raw.isFloat() || entry->hasEngineering)
                    entry->raw = quorcom::Var::fromDouble(v.raw[0]);
                else if (std::isfinite(v.raw[0]) && std::fabs(v.raw[0]) < 9.2e18)
                    entry->raw = quorcom::Var::fromInteger(entry->raw.type(), int64_t(std::llround(v.raw[0])));
            }
        }
    }
    cursorValuesChanged.emit();
}

const CursorValue* ChannelsModel::findValue(const quor::String& name, int layer) const
{
    if (layer < 0 || size_t(layer) >= m_layerValues.size())
        return nullptr;
    for (const CursorValue& value : m_layerValues[size_t(layer)])
        if (value.name == name)
            return &value;
    return nullptr;
}

double ChannelsModel::cursorValue(const quor::String& name, int layer) const
{
    if (!m_context || layer < 0 || size_t(layer) >= m_context->layers().layerCount())
        return 0.0;
    Layer* l = m_context->layers().layerAt(size_t(layer));
    if (!l || !l->logFile())
        return 0.0;
    const CursorValue* value = findValue(name, layer);
    return value ? value->engineering.toDouble() : 0.0;
}

bool ChannelsModel::hasProblem(const quor::ModelIndex& index, quor::String& text, quor::String& detail,
                               ChannelStatusRecord& status)
{
    const ChannelName* name = rowNameAt(index);
    if (!name || !m_context)
        return false;
    const int column = index.column();
    const size_t layer = column <= 0 ? 0 : size_t(column - 1);
    Layer* l = m_context->layers().layerAt(layer);
    LogFile* log = l ? l->logFile() : nullptr;
    LogChannelPtr channel = log ? log->findChannel(name->name) : nullptr;
    if (!channel)
        return false;
    LogChannel::Status result;
    channel->sourceText(text, detail, result);
    status.ok = result.success;
    status.first = result.line;
    status.second = result.column;
    status.message = result.message;
    return !status.ok;
}

// ---- events ---------------------------------------------------------------------------------------------------

void ChannelsModel::handle(const events::LogLoaded&)
{
    rebuild();
}

void ChannelsModel::handle(const events::LogClosed&)
{
    rebuild();
}

void ChannelsModel::handle(const events::LayerConfigChanged&)
{
    rebuild();
}

void ChannelsModel::handle(const events::LayersChanged&)
{
    rebuild();
}

void ChannelsModel::handle(const events::CursorData&)
{
    refreshCursorValues();
}

void ChannelsModel::handle(const events::LimitsChanged&)
{
    recomputeAllRanges();
    refreshCursorValues();
}

} // namespace zel
