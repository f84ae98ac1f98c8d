#include "units/palette/Palette.h"

#include <cstdlib>
#include <limits>

#include <wx/colour.h>

#include "core/archive/Archive.h"
#include "core/archive/ArchiveXml.h"
#include "core/diag/Exception.h"
#include "core/objects/ScopeGuard.h"
#include "units/colour/ColourGroup.h"
#include "units/colour/DarkModeFlag.h"

namespace zel {

using quor::ModelIndex;
using quor::String;
using quor::Variant;
using quor::gui::wx::SmartColour;

namespace {

constexpr uint64_t kDefaultChannels = 10;
constexpr uint64_t kDefaultLayers = 3;
// The most preference colours Palette01 ... that the defaults look for.
constexpr int kMaxPreferenceColours = 100;
// Counts read from a file or text whose product exceeds this are not believed: a damaged file must not make the
// palette allocate without bound.
constexpr uint64_t kMaxStoredCells = 1u << 20;

// A fixed colour from three draws of the process-wide generator: blue, green, red.
quor::Rgba8 randomColour()
{
    const auto blue = static_cast<unsigned char>(std::rand() & 0xFF);
    const auto green = static_cast<unsigned char>(std::rand() & 0xFF);
    const auto red = static_cast<unsigned char>(std::rand() & 0xFF);
    return quor::Rgba8(red, green, blue, 255);
}

int clampToInt(uint64_t count)
{
    return count > static_cast<uint64_t>(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max()
                                                                          : static_cast<int>(count);
}

// The list form of archives: structured archives write the attribute "length" (when not empty) and one element
// "item" per entry; binary archives a 32-bit count and the entries. read(item) is called per entry read (the
// caller appends), write(index) per entry written.
template <class Read, class Write> void serializeList(quor::Archive& archive, size_t count, Read read, Write write)
{
    if (!archive.isStructured()) {
        unsigned int n = static_cast<unsigned int>(count);
        archive.transfer(n);
        for (unsigned int i = 0; i < n; ++i)
            archive.isLoading() ? read() : write(i);
        return;
    }
    if (archive.isSaving() && count != 0) {
        unsigned int n = static_cast<unsigned int>(count);
        const quor::ArchiveAttributeScope length(archive, L"length");
        if (length.isOpen())
            archive.transfer(n);
    }
    quor::ArchiveChildScope items(archive, L"item");
    if (archive.isLoading()) {
        while (items.next())
            read();
    } else {
        for (size_t i = 0; i < count; ++i) {
            items.next();
            write(i);
        }
    }
}

} // namespace

String& paletteFileExtension()
{
    static String s_extension(L"quorpalette");
    return s_extension;
}

Palette::Palette()
{
    const SmartColour preference = SmartColour::parse(L"Preferences/Undefined");
    if (preference.source() && preference.source() != SmartColour::invalidSource())
        quor::gui::wx::followPreferenceOf(m_undefined, preference.source());
    resetToDefaults();
}

Palette::~Palette()
{
    disconnectColours();
    m_table.clear();
}

SmartColour& Palette::colour(uint64_t channel, uint64_t layer)
{
    if (m_table.empty() || m_channelCount == 0 || m_layerCount == 0)
        return m_undefined;
    Row& row = m_table[channel % m_channelCount];
    return row[layer % m_layerCount];
}

quor::Rgba8 Palette::colourValue(uint64_t channel, uint64_t layer)
{
    return colour(channel, layer).value();
}

const SmartColour* Palette::cellAt(const ModelIndex& index) const
{
    if (!isValidIndex(index))
        return nullptr;
    return &m_table[static_cast<size_t>(index.row())][static_cast<size_t>(index.column())];
}

SmartColour& Palette::colourAt(const ModelIndex& index)
{
    const SmartColour* cell = cellAt(index);
    return cell ? const_cast<SmartColour&>(*cell) : m_undefined;
}

void Palette::setColour(const ModelIndex& index, const SmartColour& colour)
{
    const SmartColour* found = cellAt(index);
    if (!found)
        return;
    auto& cell = const_cast<SmartColour&>(*found);
    if (&cell != &colour)
        cell.assign(colour);
    notifyChanged(quor::ModelSelection(index));
}

void Palette::setColour(uint64_t channel, uint64_t layer, const SmartColour& colour)
{
    if (channel > static_cast<uint64_t>(std::numeric_limits<int>::max()) ||
        layer > static_cast<uint64_t>(std::numeric_limits<int>::max()))
        return;
    setColour(ModelIndex(static_cast<int>(channel), static_cast<int>(layer)), colour);
}

void Palette::setChannelCount(uint64_t count)
{
    if (count == m_channelCount)
        return;
    m_channelCount = count;
    fillMissing();
}

void Palette::setLayerCount(uint64_t count)
{
    if (count == m_layerCount)
        return;
    m_layerCount = count;
    fillMissing();
}

void Palette::fillMissing()
{
    while (m_table.size() < m_channelCount)
        m_table.emplace_back();
    bool filled = false;
    for (Row& row : m_table) {
        while (row.size() < m_layerCount) {
            row.emplace_back().setValue(randomColour());
            filled = true;
        }
    }
    if (filled)
        connectColours();
}

void Palette::connectColours()
{
    m_undefined.removeObserver(this);
    m_undefined.addObserver(this);
    for (Row& row : m_table) {
        for (SmartColour& cell : row) {
            cell.removeObserver(this);
            cell.addObserver(this);
        }
    }
}

void Palette::disconnectColours()
{
    m_undefined.removeObserver(this);
    for (Row& row : m_table)
        for (SmartColour& cell : row)
            cell.removeObserver(this);
}

void Palette::resetToDefaults()
{
    disconnectColours();
    m_table.clear();

    // The base colours follow the preference colours Palette01, Palette02 ... up to the first one missing.
    std::deque<SmartColour> base;
    quor::gui::wx::ColourGroupPreferences& preferences = quor::gui::wx::ColourGroupPreferences::instance();
    for (int i = 1; i <= kMaxPreferenceColours; ++i) {
        quor::gui::wx::IColourSource* member = preferences.find(String(L"Palette%0").arg(i, 2, 10, L'0').str());
        if (!member)
            break;
        base.emplace_back(member);
    }
    if (base.empty()) {
        const std::vector<quor::Rgba8>& defaults =
            quor::gui::wx::isDarkMode() ? defaultPaletteColoursDark() : defaultPaletteColoursLight();
        for (const quor::Rgba8& value : defaults)
            base.emplace_back(value);
    }

    for (uint64_t i = 0; i < kDefaultChannels; ++i) {
        Row& row = m_table.emplace_back();
        for (uint64_t j = 0; j < kDefaultLayers; ++j) {
            SmartColour& cell = row.emplace_back();
            cell.setSource(&base[(i + kDefaultChannels * j) % base.size()]);
            cell.makeDefault();
        }
    }
    // Dropping the base hands every cell over to what its base colour followed, or leaves its fixed value.
    base.clear();

    connectColours();
    setChannelCount(kDefaultChannels);
    setLayerCount(m_table.front().size());
    notifyAllChanged();
}

void Palette::reset()
{
    m_channelCount = 0;
    m_layerCount = 0;
    resetToDefaults();
    notifyChanged();
}

void Palette::notifyAllChanged()
{
    if (m_channelCount == 0 || m_layerCount == 0)
        return;
    notifyChanged(quor::ModelSelection(ModelIndex(0, 0),
                                       ModelIndex(clampToInt(m_channelCount - 1), clampToInt(m_layerCount - 1))));
}

void Palette::serialize(quor::Archive& archive)
{
    quor::ArchiveElementScope element(archive);
    // Binary archives have no elements: their content is always there.
    if (!element.begin(L"palette2") && archive.isStructured())
        return;

    const bool loading = archive.isLoading();
    if (loading)
        disconnectColours();
    // However reading ends (an archive error included), the table is whole and heard again.
    const auto restore = quor::onScopeExit([this, loading] {
        if (loading) {
            fillMissing();
            connectColours();
        }
    });

    uint64_t channels = m_channelCount;
    uint64_t layers = m_layerCount;
    auto count = [&archive](const wchar_t* name, uint64_t& value) {
        if (!archive.isStructured()) {
            archive.serializeUInt64(value);
            return;
        }
        const quor::ArchiveAttributeScope attribute(archive, name);
        if (attribute.isOpen())
            archive.serializeUInt64(value);
    };
    count(L"nchan", channels);
    count(L"nlayer", layers);

    {
        quor::ArchiveElementScope data(archive);
        if (data.begin(L"data") || !archive.isStructured()) {
            if (loading)
                m_table.clear();
            serializeList(
                archive, m_table.size(),
                [this, &archive] {
                    Row& row = m_table.emplace_back();
                    serializeList(
                        archive, 0, [&row, &archive] { row.emplace_back().serialize(archive); }, [](size_t) {});
                },
                [this, &archive](size_t i) {
                    Row& row = m_table[i];
                    serializeList(
                        archive, row.size(), [] {}, [&row, &archive](size_t j) { row[j].serialize(archive); });
                });
        }
    }

    if (!loading)
        return;
    // Counts of 0 or beyond belief keep the palette usable: at least one slot each, never unbounded growth.
    if (channels == 0)
        channels = 1;
    if (layers == 0)
        layers = 1;
    if (channels > kMaxStoredCells || layers > kMaxStoredCells || channels * layers > kMaxStoredCells) {
        channels = m_channelCount ? m_channelCount : kDefaultChannels;
        layers = m_layerCount ? m_layerCount : kDefaultLayers;
    }
    m_channelCount = channels;
    m_layerCount = layers;
}

String Palette::toXmlText()
{
    quor::ArchiveXml archive(quor::Archive::Saving);
    serialize(archive);
    String text;
    archive.toString(text);
    return text;
}

void Palette::fromXmlText(const String& text)
{
    try {
        quor::ArchiveXml archive(quor::Archive::Loading);
        archive.fromString(text);
        serialize(archive);
    } catch (const quor::Exception&) {
        // Whatever was read stays (serialize keeps the table whole).
    }
    notifyChanged();
}

int Palette::rowCount(const ModelIndex& /*parent*/) const
{
    return clampToInt(m_channelCount);
}

String Palette::rowHeaderText(int row, const ModelIndex& /*parent*/) const
{
    return quor::translate(L"Channel %0").arg(row + 1).str();
}

int Palette::columnCount(const ModelIndex& /*parent*/) const
{
    return clampToInt(m_layerCount);
}

String Palette::columnHeaderText(int column, const ModelIndex& /*parent*/) const
{
    return quor::translate(L"Layer %0").arg(column + 1).str();
}

Variant Palette::data(const ModelIndex& index, int role) const
{
    if (role == quor::ModelRole::BackgroundColour) {
        if (const SmartColour* cell = cellAt(index)) {
            const quor::Rgba8& v = cell->value();
            return Variant::fromColour(uint32_t(v.red) | uint32_t(v.green) << 8 | uint32_t(v.blue) << 16 |
                                       uint32_t(v.alpha) << 24);
        }
    }
    return Variant(false);
}

bool Palette::setData(const ModelIndex& index, int role, const Variant& value)
{
    if (role != quor::ModelRole::BackgroundColour || !cellAt(index))
        return false;
    const Variant::Rgba rgba = value.toRgba();
    setColour(index, SmartColour(quor::Rgba8(rgba.red, rgba.green, rgba.blue, rgba.alpha)));
    return true;
}

bool Palette::colour(const ModelIndex& index, int role, wxColour& colour) const
{
    if (role != quor::ModelRole::BackgroundColour)
        return false;
    const SmartColour* cell = cellAt(index);
    if (!cell)
        return false;
    colour = cell->toWxColour();
    return true;
}

bool Palette::isValidIndex(const ModelIndex& index) const
{
    if (index.row() < 0 || index.isHeader() || index.column() < 0)
        return false;
    return static_cast<uint64_t>(index.row()) < m_channelCount &&
           static_cast<uint64_t>(index.column()) < m_layerCount && static_cast<size_t>(index.row()) < m_table.size() &&
           static_cast<size_t>(index.column()) < m_table[static_cast<size_t>(index.row())].size();
}

void Palette::colourChanged(quor::gui::wx::IColourSource* /*changed*/)
{
    notifyChanged();
}

} // namespace zel
