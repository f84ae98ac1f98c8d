#include "views/layers/Layers.h"

#include <algorithm>
#include <cmath>

#include "core/archive/Archive.h"
#include "logdata/channels/LogFormatting.h"
#include "logdata/source/LapInfo.h"
#include "logdata/source/LogFile.h"
#include "units/colour/ColourGroup.h"
#include "units/palette/Palette.h"
#include "views/layers/LogFileModel.h"
#include "views/layers/TimeValueText.h"

namespace zel {

using quor::gui::wx::SmartColour;

namespace {

const wchar_t* const kFirstSetName = L"Layer Set 0";

quor::String layerFileComponent(const Layer& layer)
{
    LogFile* log = layer.logFile();
    if (!log)
        return {};
    const quor::String path = log->filePath();
    const size_t slash = path.find_last_of(L"/\\");
    return slash == quor::String::npos ? path : quor::String(path.substr(slash + 1));
}

quor::String layerRowText(const Layer& layer)
{
    return layer.lapName() + L" - " + layerFileComponent(layer);
}

bool layerShows(const Layer& layer, LogFile* log, int32_t lap)
{
    return layer.lap() == lap && layer.logFile() == log;
}

} // namespace

quor::String layerOffsetText(const LayerOffset& offset)
{
    if (offset.distance != 0)
        return quor::String(L"%0 [m]").arg(offset.distance).str();
    return formatTimeOfDay(offset.time, -1);
}

LayerModelTraits makeLayerModelTraits()
{
    LayerModelTraits traits;
    auto& layer = traits.addColumn(L"Layer");
    layer.displayText = [](const LayerPtr& item) { return item ? layerRowText(*item) : quor::String(); };
    layer.textByRole[quor::ModelRole::ToolTip] = layer.displayText;
    auto& offset = traits.addColumn(L"Offset");
    offset.displayText = [](const LayerPtr& item) { return item ? layerOffsetText(item->offset()) : quor::String(); };
    offset.textByRole[quor::ModelRole::ToolTip] = offset.displayText;
    return traits;
}

LayerList::LayerList() : quor::DequeModel<LayerPtr, LayerModelTraits>(makeLayerModelTraits())
{
}

LayerSetList::LayerSetList()
    : quor::DequeModel<LayerSetPtr, LayerSetModelTraits>([] {
          LayerSetModelTraits traits;
          auto& name = traits.addColumn(quor::String());
          name.displayText = [](const LayerSetPtr& set) { return set ? set->name() : quor::String(); };
          name.textByRole[quor::ModelRole::ToolTip] = name.displayText;
          return traits;
      }())
{
}

LogFile* mainLayerLogFile(const Layers& layers)
{
    Layer* main = layers.layerAt(0);
    return main ? main->logFile() : nullptr;
}

// ---------------------------------------------------------------------------------------------------------------
// Construction and queries

Layers::Layers(LogFileSource* source) : m_source(source)
{
    LayerSetPtr first(new LayerSet(kFirstSetName));
    m_layerSets.append(first);
    m_currentSet = first.get();
    entry(0).colourMode = LayerColourMode::Palette;
    LayerAppearance& second = entry(1);
    second.colourMode = LayerColourMode::Fixed;
    second.opacity = 0.8;
    second.lineWidth = 1;
}

Layers::~Layers()
{
    releaseColours();
}

size_t Layers::layerCount() const
{
    return static_cast<size_t>(m_layerList.count());
}

Layer* Layers::layerAt(size_t index) const
{
    if (index >= layerCount())
        return nullptr;
    return m_layerList.at(static_cast<int>(index)).get();
}

int32_t Layers::indexOf(const Layer* layer) const
{
    if (!layer || !m_currentSet)
        return -1;
    const LayerList& set = m_currentSet->layers();
    for (int i = 0; i < set.count(); ++i) {
        if (set.at(i).get() == layer)
            return i;
    }
    return -1;
}

std::vector<LayerDescription> Layers::describeLayers() const
{
    std::vector<LayerDescription> descriptions;
    for (int i = 0; i < m_layerList.count(); ++i) {
        const Layer* layer = m_layerList.at(i).get();
        if (!layer)
            continue;
        LayerDescription description;
        description.position = i;
        description.lap = layer->lap();
        description.lapStartToMain = layer->lapStartToMain();
        description.alignment = layer->alignment();
        description.lapRangeStart = layer->lapRange().start;
        description.logFile = layer->logFile();
        descriptions.push_back(description);
    }
    return descriptions;
}

void Layers::collectLayers(LogFile* log, int32_t lap, LayerList& list) const
{
    list.clear();
    if (!m_currentSet)
        return;
    const LayerList& set = m_currentSet->layers();
    for (int i = 0; i < set.count(); ++i) {
        const LayerPtr& layer = set.at(i);
        if (layer && layerShows(*layer, log, lap))
            list.append(layer);
    }
}

void Layers::setOffsetLayer(Layer* layer)
{
    m_offsetLayer = quor::GuardedPtr<Layer>(layer);
}

void Layers::addEventHandler(quor::GuardedObject* handler)
{
    m_handlers.add(handler);
}

void Layers::removeEventHandler(quor::GuardedObject* handler)
{
    m_handlers.remove(handler);
}

// ---------------------------------------------------------------------------------------------------------------
// Operations on the current set

bool Layers::removeMatching(LogFile* log, int32_t lap)
{
    if (!m_currentSet)
        return false;
    LayerList& set = m_currentSet->layers();
    bool removed = false;
    for (int i = set.count() - 1; i >= 0; --i) {
        const LayerPtr& layer = set.at(i);
        if (layer && layerShows(*layer, log, lap)) {
            set.eraseRow(i);
            removed = true;
        }
    }
    return removed;
}

void Layers::setMainLayer(LogFile* log, int32_t lap)
{
    if (!m_currentSet)
        refresh();
    LayerList& set = m_currentSet->layers();
    if (set.count() > 0 && set.at(0) && layerShows(*set.at(0), log, lap))
        return;
    removeMatching(log, lap);
    if (set.count() > 0 && set.at(0)) {
        const LayerPtr previous = set.at(0);
        removeMatching(previous->logFile(), previous->lap());
    }
    set.insert(0, LayerPtr(new Layer(log, lap)));
    refresh();
}

void Layers::setMainLayerFastestLap(LogFile* log)
{
    if (!log)
        return;
    LogDataLapInfoPtr laps;
    log->lapInfo(laps);
    if (!laps)
        return;
    const size_t count = laps->laps.size();
    int32_t fastest = -1;
    if (count >= 3) {
        for (size_t i = 1; i + 1 < count; ++i) {
            if (fastest < 0 || laps->laps[i].lapTime < laps->laps[static_cast<size_t>(fastest)].lapTime)
                fastest = static_cast<int32_t>(i);
        }
    }
    setMainLayer(log, fastest);
}

void Layers::toggleLayer(LogFile* log, int32_t lap)
{
    if (!m_currentSet)
        refresh();
    if (!removeMatching(log, lap))
        m_currentSet->layers().append(LayerPtr(new Layer(log, lap)));
    refresh();
}

void Layers::appendLayer(LogFile* log, int32_t lap)
{
    appendLayer(LayerPtr(new Layer(log, lap)));
}

void Layers::appendLayer(LayerPtr layer)
{
    if (!m_currentSet)
        refresh();
    if (layer)
        m_currentSet->layers().append(std::move(layer));
    refresh();
}

void Layers::removeLayer(LogFile* log, int32_t lap)
{
    if (m_currentSet && m_currentSet->layers().count() > 0 && removeMatching(log, lap))
        refresh();
}

void Layers::removeLayer(const quor::GuardedPtr<Layer>& layer)
{
    Layer* target = layer.get();
    if (!target || !m_currentSet)
        return;
    LayerList& set = m_currentSet->layers();
    bool removed = false;
    for (int i = set.count() - 1; i >= 0; --i) {
        if (set.at(i).get() == target) {
            set.eraseRow(i);
            removed = true;
        }
    }
    if (removed)
        refresh();
}

void Layers::setLayerAt(LogFile* log, int32_t lap, size_t position)
{
    if (!m_currentSet)
        refresh();
    LayerList& set = m_currentSet->layers();
    LayerPtr layer(new Layer(log, lap));
    if (position < static_cast<size_t>(set.count()))
        set.items()[position] = std::move(layer);
    else
        set.append(std::move(layer));
    refresh();
}

void Layers::moveLayer(const quor::GuardedPtr<Layer>& layer, int delta)
{
    const int32_t row = indexOf(layer.get());
    if (row < 0)
        return;
    m_currentSet->layers().moveRows(quor::ModelSelection(quor::ModelIndex(row, 0)), delta < 0 ? -1 : 1);
    refresh();
}

void Layers::removeLogFile(LogFile* log)
{
    for (int s = 0; s < m_layerSets.count(); ++s) {
        const LayerSetPtr& set = m_layerSets.at(s);
        if (!set)
            continue;
        LayerList& layers = set->layers();
        for (int i = layers.count() - 1; i >= 0; --i) {
            const LayerPtr& layer = layers.at(i);
            if (layer && layer->logFile() && layer->logFile() == log)
                layers.eraseRow(i);
        }
    }
    refresh();
}

void Layers::refreshIfShown(LogFile* log)
{
    if (!m_currentSet)
        return;
    const LayerList& set = m_currentSet->layers();
    for (int i = 0; i < set.count(); ++i) {
        if (set.at(i) && set.at(i)->logFile() == log) {
            refresh();
            return;
        }
    }
}

void Layers::refresh()
{
    m_logFiles.clear();
    if (m_layerSets.count() == 0)
        m_layerSets.append(LayerSetPtr(new LayerSet(kFirstSetName)));
    if (!m_currentSet)
        m_currentSet = m_layerSets.at(0).get();
    const LayerList& set = m_currentSet->layers();
    if (set.count() > 0 && set.at(0)) {
        Layer& main = *set.at(0);
        for (int i = 0; i < set.count(); ++i) {
            Layer* layer = set.at(i).get();
            if (!layer)
                continue;
            LogFile* log = layer->logFile();
            if (!log)
                continue;
            if (std::find(m_logFiles.begin(), m_logFiles.end(), log) == m_logFiles.end())
                m_logFiles.push_back(log);
            layer->alignTo(main);
        }
    }
    rebuildLayerList();
}

void Layers::rebuildLayerList()
{
    m_layerList.clear();
    if (m_currentSet) {
        const LayerList& set = m_currentSet->layers();
        for (int i = 0; i < set.count(); ++i) {
            const LayerPtr& layer = set.at(i);
            if (!layer)
                continue;
            layer->setSetIndex(i);
            if (layer->isShown())
                m_layerList.append(layer);
        }
    }

    const auto sameAsSnapshot = [](const SnapshotEntry& entry, const Layer& layer) {
        LogFile* before = entry.logFile.get();
        return before == layer.logFile() && entry.lap == layer.lap() && entry.offset.time == layer.offset().time &&
               entry.offset.distance == layer.offset().distance;
    };
    const size_t now = layerCount();
    bool mainChanged = false;
    if (!m_snapshot.empty())
        mainChanged = now == 0 || !layerAt(0) || !sameAsSnapshot(m_snapshot.front(), *layerAt(0));
    bool changed = m_snapshot.size() != now;
    for (size_t i = 0; !changed && i < now; ++i)
        changed = !layerAt(i) || !sameAsSnapshot(m_snapshot[i], *layerAt(i));

    std::vector<SnapshotEntry> snapshot;
    snapshot.reserve(now);
    for (size_t i = 0; i < now; ++i) {
        const Layer* layer = layerAt(i);
        SnapshotEntry entry;
        if (layer) {
            entry.logFile = quor::GuardedPtr<LogFile>(layer->logFile());
            entry.lap = layer->lap();
            entry.offset = layer->offset();
        }
        snapshot.push_back(entry);
    }
    m_snapshot = std::move(snapshot);

    if (changed)
        m_handlers.deliver(events::LayersChanged{mainChanged});
}

// ---------------------------------------------------------------------------------------------------------------
// Layer sets

int Layers::addLayerSet(const quor::String& name)
{
    const int before = m_layerSets.count();
    m_layerSets.append(LayerSetPtr(new LayerSet(name)));
    return before;
}

void Layers::deleteLayerSet(int position)
{
    if (position < 0 || position >= m_layerSets.count())
        return;
    const LayerSetPtr removed = m_layerSets.at(position);
    m_layerSets.removeRow(position, quor::ModelIndex::root());
    const int count = m_layerSets.count();
    if (count == 0) {
        m_layerSets.append(LayerSetPtr(new LayerSet(kFirstSetName)));
        m_currentSet = m_layerSets.at(0).get();
        return;
    }
    if (position < count)
        m_currentSet = m_layerSets.at(position).get();
    else if (position - 1 >= 0 && position - 1 < count)
        m_currentSet = m_layerSets.at(position - 1).get();
    else
        m_currentSet = m_layerSets.at(0).get();
}

int Layers::indexOfSet(const LayerSet* set) const
{
    for (int i = 0; i < m_layerSets.count(); ++i) {
        if (m_layerSets.at(i).get() == set)
            return i;
    }
    return -1;
}

void Layers::setCurrentSet(LayerSet* set)
{
    if (!set || set == m_currentSet || indexOfSet(set) < 0)
        return;
    m_currentSet = set;
    refresh();
}

void Layers::renameSet(LayerSet* set, const quor::String& name)
{
    const int row = indexOfSet(set);
    if (row < 0)
        return;
    set->setName(name);
    m_layerSets.notifyChanged(quor::ModelSelection(quor::ModelIndex(row, -1)));
}

// ---------------------------------------------------------------------------------------------------------------
// Persistence

void Layers::serialize(quor::Archive& archive)
{
    serializeSets(archive);
    serializeDetails(archive);
    if (archive.isLoading())
        refresh();
}

void Layers::serializeSets(quor::Archive& archive)
{
    quor::ArchiveElementScope sets(archive);
    if (!sets.begin(L"layer_sets"))
        return;
    if (archive.isSaving()) {
        quor::ArchiveChildScope children(archive, L"layer_set");
        for (int s = 0; s < m_layerSets.count(); ++s) {
            const LayerSetPtr& set = m_layerSets.at(s);
            children.next();
            quor::String name = set->name();
            archive.attribute(L"name", name);
            if (set.get() == m_currentSet) {
                quor::ArchiveAttributeScope selected(archive, L"selected");
                bool yes = true;
                archive.transfer(yes);
            }
            quor::ArchiveChildScope layers(archive, L"layer");
            const LayerList& list = set->layers();
            for (int i = 0; i < list.count(); ++i) {
                const Layer* layer = list.at(i).get();
                if (!layer || !layer->logFile())
                    continue;
                layers.next();
                quor::String file = layer->logFile()->filePath();
                if (m_source)
                    file = m_source->logFileDisplayName(file);
                archive.attribute(L"file", file);
                if (layer->lap() >= 0) {
                    int lap = layer->lap();
                    archive.attribute(L"lap", lap);
                }
                quor::ArchiveElementScope offset(archive);
                offset.begin(L"user_offset");
                int64_t time = layer->offset().time;
                {
                    quor::ArchiveAttributeScope t(archive, L"t");
                    serializeTimeValue(archive, time);
                }
                double distance = layer->offset().distance;
                {
                    quor::ArchiveAttributeScope d(archive, L"d");
                    archive.transfer(distance);
                }
            }
        }
        return;
    }

    // Reading replaces every set once the element has been read whole: a damaged element leaves the sets as
    // they were.
    std::vector<LayerSetPtr> readSets;
    LayerSet* selectedSet = nullptr;
    quor::ArchiveChildScope children(archive, L"layer_set");
    while (children.next()) {
        quor::String name;
        archive.attribute(L"name", name);
        bool selected = false;
        {
            quor::ArchiveAttributeScope attribute(archive, L"selected");
            if (attribute.isOpen())
                archive.transfer(selected);
        }
        LayerSetPtr set(new LayerSet(name));
        readSets.push_back(set);
        if (selected)
            selectedSet = set.get();
        quor::ArchiveChildScope layers(archive, L"layer");
        while (layers.next()) {
            quor::String file;
            archive.attribute(L"file", file);
            int lap = -1;
            archive.attribute(L"lap", lap);
            LayerOffset offset;
            {
                quor::ArchiveElementScope element(archive);
                if (element.begin(L"user_offset")) {
                    {
                        quor::ArchiveAttributeScope t(archive, L"t");
                        if (t.isOpen())
                            serializeTimeValue(archive, offset.time);
                    }
                    quor::ArchiveAttributeScope d(archive, L"d");
                    if (d.isOpen())
                        archive.transfer(offset.distance);
                }
            }
            const LogFilePtr log = m_source ? m_source->findLogFile(file) : LogFilePtr();
            if (!log)
                continue;
            LayerPtr layer(new Layer(log.get(), lap));
            layer->setOffset(offset);
            set->layers().append(layer);
        }
    }
    m_layerSets.clear();
    m_currentSet = selectedSet;
    for (LayerSetPtr& set : readSets)
        m_layerSets.append(std::move(set));
}

} // namespace zel
