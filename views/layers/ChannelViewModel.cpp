#include "views/layers/ChannelViewModel.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/archive/Archive.h"
#include "core/diag/Logger.h"
#include "core/text/NumberText.h"
#include "logdata/channels/LogChannel.h"
#include "logdata/channels/LogChannelInfo.h"
#include "logdata/source/LogFile.h"
#include "views/layers/ChannelsModel.h"
#include "views/layers/Layer.h"
#include "views/layers/Layers.h"
#include "views/layers/LogContext.h"

#include <wx/colour.h>

namespace zel {

namespace {

const wchar_t* const kDetailLabels[] = {L"Time",          L"Lap Time",          L"Layer Time",
                                        L"Distance [%0]", L"Lap Distance [%0]", L"Layer Distance [%0]"};
const wchar_t* const kDetailKeys[] = {L"show_time",     L"show_lap_time",     L"show_layer_time",
                                      L"show_distance", L"show_lap_distance", L"show_layer_distance"};

// The per-layer cursor record of layer i, or null when there is none.
const CursorRecord* channelViewCursorRecord(LogContext* context, int layer)
{
    if (!context || layer < 0)
        return nullptr;
    Layer* l = context->layers().layerAt(size_t(layer));
    LogFile* log = l ? l->logFile() : nullptr;
    if (!log)
        return nullptr;
    for (const CursorRecord& record : log->guiCursorData().records)
        if (record.layerIndex == layer)
            return &record;
    return nullptr;
}

// A whole decimal integer: blanks around it, an optional minus sign, digits only, within the 64-bit range.
// "1e99", "12abc" or "" do not read (a plain number reader would take their first digits).
bool channelViewReadInteger(const quor::String& text, int64_t& out)
{
    const std::wstring digits = text.Strip(wxString::both).ToStdWstring();
    size_t i = 0;
    const bool negative = !digits.empty() && digits[0] == L'-';
    if (negative)
        ++i;
    if (i >= digits.size())
        return false;
    uint64_t magnitude = 0;
    for (; i < digits.size(); ++i) {
        if (digits[i] < L'0' || digits[i] > L'9')
            return false;
        const uint64_t digit = uint64_t(digits[i] - L'0');
        if (magnitude > (uint64_t(INT64_MAX) - digit) / 10)
            return false;
        magnitude = magnitude * 10 + digit;
    }
    out = negative ? -int64_t(magnitude) : int64_t(magnitude);
    return true;
}

} // namespace

quor::String ChannelViewModel::timeText(int64_t nanoseconds, int digits)
{
    digits = std::clamp(digits, 0, 6);
    const bool negative = nanoseconds < 0;
    const uint64_t magnitude = negative ? uint64_t(0) - uint64_t(nanoseconds) : uint64_t(nanoseconds);
    const uint64_t fraction = magnitude % 1000000000u;
    uint64_t seconds = magnitude / 1000000000u;
    const uint64_t days = seconds / 86400;
    seconds %= 86400;
    const uint64_t hours = seconds / 3600;
    const uint64_t minutes = seconds / 60 % 60;
    seconds %= 60;
    quor::String text;
    if (negative)
        text += L"-";
    if (days > 0)
        text += quor::String::Format(L"%llud", (unsigned long long)days);
    if (days > 0 || hours > 0)
        text += quor::String::Format(L"%llu:", (unsigned long long)hours);
    text += quor::String::Format(L"%02llu:%02llu", (unsigned long long)minutes, (unsigned long long)seconds);
    if (digits > 0) {
        uint64_t shown = fraction;
        for (int i = digits; i < 9; ++i)
            shown /= 10;
        text += quor::String::Format(L".%0*llu", digits, (unsigned long long)shown);
    }
    return text;
}

ChannelViewModel::ChannelViewModel() = default;

ChannelViewModel::~ChannelViewModel() = default;

// ---- rows ----------------------------------------------------------------------------------------------------

int ChannelViewModel::detailRowCount() const
{
    if (!m_showCursorDetails)
        return 0;
    const int enabled = int(std::count(std::begin(m_showDetail), std::end(m_showDetail), true));
    return enabled > 0 ? enabled + 1 : 0;
}

int ChannelViewModel::detailKindOfRow(int row) const
{
    if (!m_showCursorDetails || row < 0)
        return -1;
    int position = 0;
    for (int kind = 0; kind < kDetailKinds; ++kind) {
        if (!m_showDetail[kind])
            continue;
        if (position == row)
            return kind;
        ++position;
    }
    return -1;
}

int ChannelViewModel::channelIndexForRow(int row) const
{
    const int k = row - detailRowCount();
    if (row < 0 || k < 0 || k >= int(m_rowMap.size()))
        return -1;
    return m_rowMap[size_t(k)];
}

ChannelName ChannelViewModel::channelNameForRow(int row) const
{
    const int index = channelIndexForRow(row);
    return index >= 0 && m_channelsModel ? m_channelsModel->rowName(index) : ChannelName();
}

int ChannelViewModel::rowCount(const quor::ModelIndex& parent) const
{
    return parent.isValid() ? 0 : detailRowCount() + int(m_rowMap.size());
}

int ChannelViewModel::columnCount(const quor::ModelIndex&) const
{
    const int source = m_channelsModel ? m_channelsModel->columnCount(quor::ModelIndex::root()) : 2;
    return int(std::min<int64_t>(source, int64_t(m_maxLayerColumns) + 1));
}

quor::String ChannelViewModel::columnName(int column) const
{
    if (!m_channelsModel)
        return quor::String();
    if (column == 0 && m_showRawValues)
        return quor::translate(L"Channel [raw]");
    return m_channelsModel->columnName(column);
}

quor::String ChannelViewModel::columnHeaderText(int column, const quor::ModelIndex&) const
{
    return columnName(column);
}

quor::Variant ChannelViewModel::data(const quor::ModelIndex& index, int role) const
{
    return quor::Variant(text(index, role));
}

quor::String ChannelViewModel::text(const quor::ModelIndex& index, int role) const
{
    const int row = index.row();
    const int column = index.column();
    if (row < 0 || row >= rowCount(quor::ModelIndex::root()) || column < 0)
        return quor::String();
    if (role == quor::ModelRole::Display) {
        if (channelIndexForRow(row) >= 0)
            return m_channelsModel->text(
                m_channelsModel->index(channelIndexForRow(row), column, quor::ModelIndex::root()),
                quor::ModelRole::Display);
        const int kind = detailKindOfRow(row);
        return kind < 0 ? quor::String() : detailText(kind, column);
    }
    if (role != quor::ModelRole::ToolTip)
        return quor::String();
    ChannelStatusRecord status;
    quor::String problem;
    quor::String detail;
    if (channelIndexForRow(row) >= 0 && channelStatus(index, problem, detail, status))
        return problem.empty() ? status.message : problem;
    if (column > 0 && m_deltaLayer != -1 && column != m_deltaLayer + 1)
        return quor::String();
    const ChannelName name = channelNameForRow(row);
    if (name.name.empty() || !m_context)
        return quor::String();
    Layer* layer = m_context->layers().layerAt(column == 0 ? 0 : size_t(column - 1));
    LogFile* log = layer ? layer->logFile() : nullptr;
    LogChannelPtr channel = log ? log->findChannel(name.name) : nullptr;
    if (!channel)
        return quor::String();
    const LogChannelInfoPtr info = channel->info();
    quor::String tip = channel->name();
    if (info) {
        if (const LogChannelInfoPtr base = info->base())
            tip += L"\n: " + base->name();
        const quor::String expression = channel->expression();
        if (!expression.empty())
            tip += L"\n\n" + expression;
    }
    return tip;
}

quor::String ChannelViewModel::detailText(int kind, int column) const
{
    if (column == 0) {
        quor::String label = quor::translate(kDetailLabels[kind]);
        if (kind >= kDistance) {
            quor::String units;
            if (m_context && m_context->logFileModel())
                units = m_context->logFileModel()->distanceSettings().distanceUnit;
            label.Replace(L"%0", units.empty() ? quor::String(L"m") : units);
        }
        return label;
    }
    const int layer = column - 1;
    const bool difference = m_deltaLayer != -1 && column != m_deltaLayer + 1;
    const CursorRecord* own = channelViewCursorRecord(m_context, layer);
    const CursorRecord* reference = difference ? channelViewCursorRecord(m_context, m_deltaLayer) : nullptr;
    const CursorRecord empty;
    if (!own)
        own = &empty;
    if (!reference)
        reference = &empty;
    if (kind <= kLayerTime) {
        const auto timeOf = [kind](const CursorRecord& r) -> int64_t {
            switch (kind) {
            case kTime:
                return r.time;
            case kLapTime:
                return r.time - r.lapStart;
            default:
                return r.timeFromLapStart;
            }
        };
        const int digits = std::clamp(m_timePrecision, 0, 6);
        if (!difference)
            return timeText(timeOf(*own), digits);
        const int64_t d = timeOf(*own) - timeOf(*reference);
        return d > 0 ? L"+" + timeText(d, digits) : timeText(d, digits);
    }
    const auto metresOf = [kind](const CursorRecord& r) -> double {
        switch (kind) {
        case kDistance:
            return r.lapStartDistance + r.distanceFromLapStart;
        case kLapDistance:
            return r.distanceInLap;
        default:
            return r.distanceFromLapStart;
        }
    };
    double scale = 1;
    double offset = 0;
    if (m_context && m_context->logFileModel())
        std::tie(scale, offset) = m_context->logFileModel()->distanceScale();
    const auto display = [&](const CursorRecord& r) { return metresOf(r) * scale + offset; };
    const int decimals = std::clamp(m_distancePrecision, 0, kMaxPrecision);
    if (!difference)
        return ChannelsModel::plainNumber(display(*own), decimals);
    const double d = display(*own) - display(*reference);
    const quor::String number = ChannelsModel::plainNumber(d, decimals);
    return d >= 0 ? L"+" + number : number;
}

void ChannelViewModel::setChannelsModel(ChannelsModel* model)
{
    if (m_channelsModel) {
        m_channelsModel->channelsChanged.disconnect(this);
        m_channelsModel->changed.disconnect(this);
        m_channelsModel->cursorValuesChanged.disconnect(this);
    }
    m_channelsModel = model;
    m_context = model ? model->context() : nullptr;
    m_valuePositions.clear();
    if (model) {
        model->channelsChanged.connect(this, [this] { rebuildRows(); });
        model->changed.connect(this, [this](const quor::ModelSelection&, quor::Model*) { notifyChanged(); });
        model->cursorValuesChanged.connect(this, [this] { notifyChanged(); });
    }
    rebuildRows();
}

void ChannelViewModel::rebuildRows()
{
    m_rowMap.clear();
    if (m_channelsModel) {
        if (m_showAll) {
            const int count = m_channelsModel->rowCount(quor::ModelIndex::root());
            m_rowMap.resize(size_t(std::max(count, 0)));
            for (int i = 0; i < count; ++i)
                m_rowMap[size_t(i)] = i;
        } else {
            for (const ChannelName& name : m_channels) {
                const quor::ModelIndex index = m_channelsModel->indexOf(name.name);
                if (index.isValid())
                    m_rowMap.push_back(index.row());
            }
        }
        if (m_sort == 1 || m_sort == 2) {
            const bool descending = m_sort == 2;
            const ChannelsModel& source = *m_channelsModel;
            // The rows sort with a pointer to their name beside them, so that no comparison walks the channels
            // model's row storage; the names themselves are not copied.
            std::vector<std::pair<const quor::String*, int>> keyed;
            keyed.reserve(m_rowMap.size());
            for (int row : m_rowMap)
                keyed.emplace_back(&source.rowName(row).name, row);
            std::stable_sort(keyed.begin(), keyed.end(), [descending](const auto& a, const auto& b) {
                const int c = ChannelsModel::compareNames(*a.first, *b.first);
                return descending ? c > 0 : c < 0;
            });
            for (size_t i = 0; i < keyed.size(); ++i)
                m_rowMap[i] = keyed[i].second;
        }
    }
    notifyChanged();
}

// ---- options --------------------------------------------------------------------------------------------------

void ChannelViewModel::setShowAll(bool on)
{
    if (m_showAll == on)
        return;
    m_showAll = on;
    rebuildRows();
}

void ChannelViewModel::setSort(int mode)
{
    if (m_sort == mode)
        return;
    m_sort = mode;
    rebuildRows();
}

void ChannelViewModel::setChannels(const std::vector<ChannelName>& channels)
{
    if (&channels != &m_channels)
        m_channels = channels;
    rebuildRows();
}

void ChannelViewModel::toggleDeltaLayer(int layer)
{
    m_deltaLayer = m_deltaLayer == layer ? -1 : layer;
    notifyChanged();
}

void ChannelViewModel::insertChannelAfter(const ChannelName& name, const ChannelName& after)
{
    if (std::find(m_channels.begin(), m_channels.end(), name) != m_channels.end())
        return;
    const auto found = std::find(m_channels.begin(), m_channels.end(), after);
    m_channels.insert(found == m_channels.end() ? found : found + 1, name);
    rebuildRows();
}

void ChannelViewModel::setMaxLayerColumns(uint32_t count)
{
    m_maxLayerColumns = count;
    notifyChanged();
}

void ChannelViewModel::setShowRawValues(bool on)
{
    m_showRawValues = on;
    notifyChanged();
}

void ChannelViewModel::setShowRawHex(bool on)
{
    m_showRawHex = on;
    notifyChanged();
}

void ChannelViewModel::setShowCursorDetails(bool on)
{
    m_showCursorDetails = on;
    notifyChanged();
}

bool ChannelViewModel::showDetail(int kind) const
{
    return kind >= 0 && kind < kDetailKinds && m_showDetail[kind];
}

void ChannelViewModel::setShowDetail(int kind, bool on)
{
    if (kind < 0 || kind >= kDetailKinds)
        return;
    m_showDetail[kind] = on;
    notifyChanged();
}

void ChannelViewModel::setDistancePrecision(int digits)
{
    m_distancePrecision = digits;
    notifyChanged();
}

void ChannelViewModel::setTimePrecision(int digits)
{
    m_timePrecision = digits;
    notifyChanged();
}

// ---- channel rows ---------------------------------------------------------------------------------------------

quor::String ChannelViewModel::channelLabel(const quor::String& name) const
{
    return m_channelsModel ? m_channelsModel->nameWithUnits(name) : name;
}

int ChannelViewModel::numberFormat() const
{
    return !m_showRawValues ? 0 : (m_showRawHex ? 2 : 1);
}

const CursorValue* ChannelViewModel::cursorEntry(const quor::String& name, int layer) const
{
    if (!m_channelsModel || layer < 0)
        return nullptr;
    const std::vector<std::vector<CursorValue>>& layers =
        static_cast<const ChannelsModel*>(m_channelsModel)->layerValues();
    if (size_t(layer) >= layers.size())
        return nullptr;
    const std::vector<CursorValue>& values = layers[size_t(layer)];
    if (m_valuePositions.size() < layers.size())
        m_valuePositions.resize(layers.size());
    ValuePositions& index = m_valuePositions[size_t(layer)];
    const std::wstring key = name.ToStdWstring();
    const auto lookUp = [&]() -> const CursorValue* {
        const auto found = index.positions.find(key);
        if (found == index.positions.end() || found->second >= values.size())
            return nullptr;
        return &values[found->second];
    };
    if (index.data == values.data() && index.size == values.size()) {
        const CursorValue* entry = lookUp();
        if (!entry || entry->name == name)
            return entry;
    }
    // The values were rebuilt or grew: index them again (the first entry of a name wins, as a walk would find).
    index.positions.clear();
    index.positions.reserve(values.size());
    for (size_t k = 0; k < values.size(); ++k)
        index.positions.emplace(values[k].name.ToStdWstring(), k);
    index.data = values.data();
    index.size = values.size();
    return lookUp();
}

void ChannelViewModel::valueText(quor::String& text, double& value, bool& alarm, const quor::String& name, int layer,
                                 int referenceLayer) const
{
    if (!m_channelsModel) {
        text = L"-";
        value = 0;
        alarm = false;
        return;
    }
    // As the channels model's cellText, with the entries found through the kept positions.
    const bool withReference = referenceLayer >= 0 && referenceLayer != layer;
    const CursorValue* e = cursorEntry(name, layer);
    const CursorValue* r = withReference ? cursorEntry(name, referenceLayer) : nullptr;
    if (withReference && !r)
        e = nullptr;
    ChannelsModel::formatCell(text, value, alarm, e, r, layer == 0, numberFormat(),
                              m_channelsModel->decimalPlaces(name), m_channelsModel->channelProperties(name).alarms);
}

bool ChannelViewModel::isAlarm(const quor::String& name, int layer) const
{
    if (!m_channelsModel)
        return false;
    // As the channels model's isAlarm: the value at the cursor, 0 without a log or an entry.
    double value = 0;
    if (m_context && layer >= 0) {
        Layer* l = m_context->layers().layerAt(size_t(layer));
        if (l && l->logFile()) {
            const CursorValue* entry = cursorEntry(name, layer);
            value = entry ? entry->engineering.toDouble() : 0.0;
        }
    }
    return m_channelsModel->channelProperties(name).alarms.check(value) != 0;
}

wxColour ChannelViewModel::rowColour(int row) const
{
    const int index = channelIndexForRow(row);
    return index >= 0 ? m_channelsModel->rowColour(index) : *wxBLACK;
}

bool ChannelViewModel::showsColourSwatch(int row) const
{
    const int index = channelIndexForRow(row);
    return index >= 0 && m_channelsModel->rowUsesGlobalColour(index);
}

int ChannelViewModel::iconKind(int row) const
{
    const int kind = detailKindOfRow(row);
    if (kind >= 0)
        return kind <= kLayerTime ? 8 : 9;
    const int index = channelIndexForRow(row);
    return index >= 0 ? m_channelsModel->rowKind(index) : 0;
}

bool ChannelViewModel::channelStatus(const quor::ModelIndex& index, quor::String& problem, quor::String& detail,
                                     ChannelStatusRecord& status) const
{
    const int channel = channelIndexForRow(index.row());
    if (channel < 0)
        return false;
    return m_channelsModel->hasProblem(m_channelsModel->index(channel, index.column(), quor::ModelIndex::root()),
                                       problem, detail, status);
}

bool ChannelViewModel::hasChannelProblem(const quor::ModelIndex& index) const
{
    quor::String problem;
    quor::String detail;
    ChannelStatusRecord status;
    return channelStatus(index, problem, detail, status);
}

// ---- persistence ----------------------------------------------------------------------------------------------

void ChannelViewModel::serialize(quor::Archive& archive)
{
    std::vector<quor::String> bad;
    // Every value goes through its text, so a damaged one is named and left at its default.
    const auto boolean = [&](const wchar_t* name, bool& value) {
        quor::String text = value ? L"1" : L"0";
        if (!archive.attribute(name, text) || archive.isSaving())
            return;
        bool ok = false;
        const bool read = quor::stringToBool(text, &ok);
        if (ok)
            value = read;
        else
            bad.push_back(name);
    };
    const auto integer = [&](const wchar_t* name, auto& value, int64_t lo, int64_t hi, bool element) {
        quor::String text = quor::String::Format(L"%lld", (long long)value);
        const bool present = element ? archive.serialize(name, text) : archive.attribute(name, text);
        if (!present || archive.isSaving())
            return;
        int64_t read = 0;
        if (channelViewReadInteger(text, read) && read >= lo && read <= hi)
            value = std::remove_reference_t<decltype(value)>(read);
        else
            bad.push_back(name);
    };

    boolean(L"show_all", m_showAll);
    integer(L"delta_layer", m_deltaLayer, -1, 1023, false);
    integer(L"max_layer_columns", m_maxLayerColumns, 0, 1024, false);
    boolean(L"show_cursor_details", m_showCursorDetails);
    boolean(L"show_raw_values", m_showRawValues);
    boolean(L"show_raw_hex", m_showRawHex);
    for (int kind = 0; kind < kDetailKinds; ++kind)
        boolean(kDetailKeys[kind], m_showDetail[kind]);
    integer(L"sort", m_sort, 0, 2, false);

    if (archive.beginElement(L"channels")) {
        if (archive.isSaving()) {
            if (!m_channels.empty()) {
                quor::String length = quor::String::Format(L"%zu", m_channels.size());
                archive.attribute(L"length", length);
            }
            for (ChannelName& channel : m_channels) {
                if (archive.beginElement(L"item")) {
                    archive.attribute(L"name", channel.name);
                    archive.endElement();
                }
            }
        } else {
            // The stored length is only a hint; nothing is reserved from it.
            m_channels.clear();
            if (archive.beginFirstChild()) {
                do {
                    if (archive.elementName() == L"item") {
                        ChannelName channel;
                        archive.attribute(L"name", channel.name);
                        m_channels.push_back(channel);
                    }
                    archive.endElement();
                } while (archive.beginNextChild());
            }
        }
        archive.endElement();
    }
    integer(L"distance_precision", m_distancePrecision, 0, kMaxPrecision, true);
    integer(L"time_precision", m_timePrecision, 0, kMaxPrecision, true);

    if (archive.isLoading()) {
        if (!bad.empty()) {
            quor::String names;
            for (const quor::String& name : bad)
                names += (names.empty() ? L"" : L", ") + name;
            if (auto* logger = quor::logging::globalLogger())
                logger->log(quor::logging::Level::Warning,
                            "Channels view: unreadable values left at their defaults: ", names);
        }
        rebuildRows();
    }
}

} // namespace zel
