#include "logdata/source/LogFileModel.h"

#include <algorithm>
#include <map>
#include <set>

#include "core/archive/Archive.h"
#include "core/objects/GuardedPtr.h"
#include "core/objects/ScopeGuard.h"
#include "logdata/channels/TimedChannelReader.h"
#include "logdata/source/LogDataSource.h"
#include "logdata/source/LogFileImpl.h"
#include "logdata/source/LogFileThread.h"
#include "units/units/BuiltInUnits.h"
#include "units/units/UnitsModel.h"

namespace zel {

// ---------------------------------------------------------------------------------------------------------------
// Distance settings

DistanceSettings defaultDistanceSettings()
{
    DistanceSettings settings;
    settings.useDistanceChannel = true;
    settings.distanceNames = {L"Distance"};
    settings.useSpeedChannel = true;
    settings.speedNames = {L"Ground Speed", L"Road Speed",     L"GPS Speed",      L"GPS_Speed",    L"GPS Ground Speed",
                           L"GroundSpeed",  L"LF Wheel Speed", L"RF Wheel Speed", L"LF Wheel Spd", L"RF Wheel Spd"};
    settings.useGps = true;
    settings.gpsFirstNames = {L"GPS Latitude",  L"GPS_Latitude", L"GPSi Latitude",
                              L"GPSi_Latitude", L"Latitude",     L"Lat"};
    settings.gpsSecondNames = {L"GPS Longitude",  L"GPS_Longitude", L"GPSi Longitude",
                               L"GPSi_Longitude", L"Longitude",     L"Lon"};
    settings.gpsValidNames = {L"GPS Valid", L"GPS Fix", L"GPS_Valid", L"GPSi SatellitesInUse", L"GPSi_SatellitesInUse"};
    settings.distanceUnit.clear();
    settings.speedUnit.clear();
    settings.gpsUnit = L"deg";
    return settings;
}

namespace {

void readBool(quor::Archive& archive, const wchar_t* name, bool& value)
{
    const bool begun = archive.beginAttribute(name);
    if (begun) {
        const auto endOnFailure = quor::onScopeFailure([&archive]() { archive.endAttribute(); });
        archive.transfer(value);
    }
    archive.endAttribute();
}

void readNames(quor::Archive& archive, const wchar_t* name, std::vector<quor::String>& names)
{
    quor::ArchiveElementScope element(archive);
    if (!element.begin(name))
        return;
    std::vector<quor::String> read;
    quor::ArchiveChildScope items(archive, L"item");
    while (items.next()) {
        quor::String value;
        archive.serializeValue(value);
        read.push_back(value);
    }
    names = std::move(read);
}

void readText(quor::Archive& archive, const wchar_t* name, quor::String& value)
{
    quor::String read;
    if (archive.attribute(name, read))
        value = read;
}

} // namespace

void readDistanceSettings(quor::Archive& archive, DistanceSettings& settings)
{
    readBool(archive, L"use_distance_channel", settings.useDistanceChannel);
    readBool(archive, L"use_speed_channel", settings.useSpeedChannel);
    readBool(archive, L"use_gps", settings.useGps);
    readNames(archive, L"distance_channels", settings.distanceNames);
    readNames(archive, L"speed_channels", settings.speedNames);
    readNames(archive, L"lat_channels", settings.gpsFirstNames);
    readNames(archive, L"lon_channels", settings.gpsSecondNames);
    readNames(archive, L"gps_valid_channels", settings.gpsValidNames);
    readText(archive, L"distance_units", settings.distanceUnit);
    readText(archive, L"latlon_units", settings.gpsUnit);
    readText(archive, L"speed_units", settings.speedUnit);
}

// ---------------------------------------------------------------------------------------------------------------
// Layer

Layer::Layer(LogFilePtr log) : m_id(true), m_logFile(std::move(log))
{
    refreshLaps();
}

void Layer::setLogFile(LogFilePtr log)
{
    m_logFile = std::move(log);
    refreshLaps();
}

void Layer::setUserOffsets(int64_t timeOffset, double distanceOffset)
{
    m_userTimeOffset = timeOffset;
    m_userDistanceOffset = distanceOffset;
}

void Layer::refreshLaps()
{
    m_laps.reset();
    if (m_logFile)
        m_logFile->lapInfo(m_laps);
}

std::pair<int64_t, int64_t> Layer::lapTimeRange(int64_t lapOrMode) const
{
    if (!m_laps)
        return {0, 0};
    if (lapOrMode == -1)
        return {0, m_laps->endTime};
    if (lapOrMode < 0 || static_cast<uint64_t>(lapOrMode) >= m_laps->laps.size())
        return {0, 0};
    const LapRecord& lap = m_laps->laps[static_cast<size_t>(lapOrMode)];
    return {std::min(lap.start, lap.end), std::max(lap.start, lap.end)};
}

LayerAlignment Layer::alignment() const
{
    if (!m_logFile)
        return {};
    return {rangeStart(), m_userTimeOffset, m_userDistanceOffset};
}

int64_t Layer::rangeStart() const
{
    return m_lapIndex < 0 ? 0 : lapTimeRange(m_lapIndex).first;
}

// ---------------------------------------------------------------------------------------------------------------
// The model's project-wide state

class LogFileModelImpl {
public:
    explicit LogFileModelImpl(LogFileModel& model)
        : model(model), units(std::make_shared<quor::units::UnitsModel>(quor::units::builtInUnits())),
          distanceSettings(defaultDistanceSettings())
    {
        globalFile = LogFilePtr(new LogFile(&model, LogFilePtr()));
        globalFile->setDistanceSettings(distanceSettings);
        globalFile->openGlobal();
        globalFile->setActive(true);
    }

    void getMathInfo(MathInfoPtr& info)
    {
        MathInfoPtr built(new MathInfo);
        built->units = units;
        info = std::move(built);
    }

    // A loaded log that was asked to become a layer before it was loaded becomes one now.
    void loadedLog(LogFile* file)
    {
        if (!pendingLayerFileName.empty() && file->filePath() == pendingLayerFileName && file->isLoaded()) {
            pendingLayerFileName.clear();
            model.addLayer(LogFilePtr(file));
        }
        bool shown = false;
        for (const LayerPtr& layer : layers) {
            if (layer->logFile().get() == file) {
                layer->refreshLaps();
                shown = true;
            }
        }
        refreshDistanceState();
        // A layer's log that loads now brings its data source to the global layer's maths.
        if (shown) {
            model.pushLayerEntries();
            model.updateLayerRefs();
        }
    }

    void logClosed(LogFile* file)
    {
        bool layerChanged = false;
        for (const LayerPtr& layer : layers) {
            if (layer->logFile().get() == file) {
                layer->setLogFile({});
                layerChanged = true;
            }
        }
        fileNames.erase(file);
        if (layerChanged)
            refreshDistanceState();
        handlers.deliver(events::LogClosed{file});
    }

    // Binds the main layer's distance reader to the distance channel of the main layer's log.
    void refreshDistanceState()
    {
        LogChannelPtr channel;
        if (!layers.empty() && layers.front()->logFile())
            channel = layers.front()->logFile()->distanceChannel();
        if (channel != distanceReader.channel())
            distanceReader.setChannel(channel);
    }

    void rebuildTrack()
    {
        if (track)
            track->needsRecalculation = true;
    }

    LogFileModel& model;
    std::vector<LayerPtr> layers;
    quor::EventHandlerList handlers;
    LogFilePtr globalFile;
    std::vector<quor::GuardedPtr<LogFile>> recentFiles;
    bool dirty = false;
    MathLibrary firstLibrary;
    MathLibrary secondLibrary;
    int32_t plotMode = 0;
    TrackPtr track;
    quor::String pendingLayerFileName;
    std::vector<quor::Uuid> cursorWaitList;
    CursorData globalCursorData;
    CursorRequest cursor;
    TimedChannelReader distanceReader;
    std::shared_ptr<quor::units::UnitsModel> units;
    DistanceSettings distanceSettings;
    double distanceGain = 1;
    double distanceOffset = 0;
    std::map<LogFile*, quor::String> fileNames;
    int32_t layersGeneration = 0;
};

// ---------------------------------------------------------------------------------------------------------------
// Construction

LogFileModel::LogFileModel() : m_mathInfoChanged(std::make_shared<quor::Signal<>>())
{
    m_impl = std::make_unique<LogFileModelImpl>(*this);
    m_impl->globalFile->addEventHandler(this);
}

LogFileModel::~LogFileModel()
{
    stopAll();
    // Files may outlive the model through other references: they must not call back into it.
    std::vector<LogFilePtr> rows;
    rows.swap(m_rows);
    for (const LogFilePtr& file : rows) {
        file->removeEventHandler(this);
        file->clearMathInfoContext();
        file->close();
    }
    rows.clear();
    m_impl->layers.clear();
    m_impl->globalFile->removeEventHandler(this);
    m_impl->globalFile->clearMathInfoContext();
    m_impl->globalFile->close();
    m_impl.reset();
    m_mathInfoChanged.reset();
}

// ---------------------------------------------------------------------------------------------------------------
// Rows

quor::String LogFileModel::text(const quor::ModelIndex& index, int role) const
{
    if (!isValidIndex(index))
        return {};
    const LogFilePtr& file = m_rows[static_cast<size_t>(index.row())];
    if (role == quor::ModelRole::Display)
        return file->displayName();
    if (role == quor::ModelRole::Edit)
        return file->filePath();
    return {};
}

quor::Variant LogFileModel::data(const quor::ModelIndex& index, int role) const
{
    return quor::Variant(text(index, role));
}

int LogFileModel::rowCount(const quor::ModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

bool LogFileModel::isValidIndex(const quor::ModelIndex& index) const
{
    return index.row() >= 0 && static_cast<size_t>(index.row()) < m_rows.size();
}

// ---------------------------------------------------------------------------------------------------------------
// Maths information and the file source face

void LogFileModel::getMathInfo(MathInfoPtr& info)
{
    m_impl->getMathInfo(info);
}

void LogFileModel::collectLogFiles(std::vector<LogFile*>& files)
{
    for (const LogFilePtr& file : m_rows)
        files.push_back(file.get());
}

quor::Signal<>& LogFileModel::mathInfoChangedSignal()
{
    return *m_mathInfoChanged;
}

void LogFileModel::emitMathInfoChanged()
{
    // A slot may drop the last other reference to the signal; keep it alive while it emits.
    std::shared_ptr<quor::Signal<>> signal = m_mathInfoChanged;
    signal->emit();
}

LogFilePtr LogFileModel::findLogFile(const quor::String& name)
{
    for (const LogFilePtr& file : m_rows) {
        if (file->filePath() == name)
            return file;
    }
    for (const LogFilePtr& file : m_rows) {
        if (file->displayName() == name)
            return file;
    }
    return {};
}

quor::String LogFileModel::logFileDisplayName(const quor::String& path)
{
    const size_t slash = path.find_last_of(L"/\\");
    return slash == quor::String::npos ? path : quor::String(path.substr(slash + 1));
}

size_t LogFileModel::logFileCount()
{
    return m_rows.size();
}

LogFilePtr LogFileModel::logFileAt(size_t index)
{
    return index < m_rows.size() ? m_rows[index] : LogFilePtr();
}

// ---------------------------------------------------------------------------------------------------------------
// Log files

LogFilePtr LogFileModel::openLogFile(const quor::String& path)
{
    LogFilePtr file(new LogFile(this, m_impl->globalFile));
    file->setFileName(path);
    file->setDistanceSettings(m_impl->distanceSettings);
    file->addEventHandler(this);
    const int row = static_cast<int>(m_rows.size());
    m_rows.push_back(file);
    m_impl->fileNames[file.get()] = path;
    emitRowsInserted(quor::ModelIndex::root(), row, row);
    notifyChanged();
    return file;
}

void LogFileModel::closeRemoved(std::vector<LogFilePtr>& removed)
{
    for (const LogFilePtr& file : removed) {
        // A removed file no longer speaks to the project.
        file->removeEventHandler(this);
        file->close();
    }
    m_impl->dirty = true;
    for (const LogFilePtr& file : removed)
        m_impl->logClosed(file.get());
    emitMathInfoChanged();
}

void LogFileModel::removeLogFile(LogFile* file)
{
    const auto found =
        std::find_if(m_rows.begin(), m_rows.end(), [file](const LogFilePtr& row) { return row.get() == file; });
    if (found == m_rows.end())
        return;
    const int row = static_cast<int>(found - m_rows.begin());
    std::vector<LogFilePtr> removed{*found};
    file->impl().thread().stop();
    m_rows.erase(found);
    emitRowsRemoved(quor::ModelIndex::root(), row, row);
    notifyChanged();
    closeRemoved(removed);
}

void LogFileModel::removeAllLogFiles()
{
    if (m_rows.empty())
        return;
    for (const LogFilePtr& file : m_rows)
        file->impl().thread().stop();
    std::vector<LogFilePtr> removed;
    removed.swap(m_rows);
    emitRowsRemoved(quor::ModelIndex::root(), 0, static_cast<int>(removed.size()) - 1);
    notifyChanged();
    closeRemoved(removed);
}

void LogFileModel::stopAll()
{
    m_impl->globalFile->impl().thread().stop();
    for (const LogFilePtr& file : m_rows)
        file->impl().thread().stop();
}

bool LogFileModel::isKnownLogFile(const LogFile* file) const
{
    if (!file)
        return false;
    if (file == m_impl->globalFile.get())
        return true;
    return std::any_of(m_rows.begin(), m_rows.end(), [file](const LogFilePtr& row) { return row.get() == file; });
}

void LogFileModel::updateActiveLogFiles()
{
    std::vector<LogFile*> inUse;
    auto addInUse = [&inUse](LogFile* file) {
        if (file && std::find(inUse.begin(), inUse.end(), file) == inUse.end())
            inUse.push_back(file);
    };
    if (m_impl->track && !m_impl->track->sourceFileName.empty()) {
        for (const LogFilePtr& file : m_rows) {
            if (file->filePath() == m_impl->track->sourceFileName) {
                addInUse(file.get());
                break;
            }
        }
    }
    for (const LayerPtr& layer : m_impl->layers)
        addInUse(layer->logFile().get());

    constexpr size_t kRecentLimit = 3;
    std::vector<quor::GuardedPtr<LogFile>> recent;
    for (LogFile* file : inUse)
        recent.emplace_back(file);
    for (const quor::GuardedPtr<LogFile>& entry : m_impl->recentFiles) {
        if (recent.size() >= kRecentLimit)
            break;
        LogFile* file = entry.get();
        if (!file || std::find(inUse.begin(), inUse.end(), file) != inUse.end() || !isKnownLogFile(file))
            continue;
        recent.emplace_back(file);
        inUse.push_back(file);
    }
    m_impl->recentFiles = std::move(recent);

    for (const LogFilePtr& file : m_rows) {
        const bool used = std::find(inUse.begin(), inUse.end(), file.get()) != inUse.end();
        file->setActive(used);
    }
    m_impl->globalFile->setActive(true);
}

std::vector<LogFile*> LogFileModel::recentLogFiles() const
{
    std::vector<LogFile*> files;
    for (const quor::GuardedPtr<LogFile>& entry : m_impl->recentFiles) {
        if (LogFile* file = entry.get())
            files.push_back(file);
    }
    return files;
}

void LogFileModel::setDistanceSettings(const DistanceSettings& settings)
{
    m_impl->distanceSettings = settings;
    m_impl->globalFile->setDistanceSettings(settings);
    for (const LogFilePtr& file : m_rows)
        file->setDistanceSettings(settings);
}

const DistanceSettings& LogFileModel::distanceSettings() const
{
    return m_impl->distanceSettings;
}

void LogFileModel::requestCursorDataAll()
{
    m_impl->cursorWaitList.clear();
    for (const LayerPtr& layer : m_impl->layers) {
        if (layer->logFile())
            m_impl->cursorWaitList.push_back(layer->id());
    }
    for (const LogFilePtr& file : m_rows)
        file->requestCursorData();
}

void LogFileModel::pushLayerEntries()
{
    std::vector<LayerEntry> entries;
    for (size_t i = 0; i < m_impl->layers.size(); ++i) {
        LayerEntry entry = layerEntry(i);
        if (entry.logFile)
            entries.push_back(std::move(entry));
    }
    m_impl->globalFile->setLayerEntries(entries);
    for (const LogFilePtr& file : m_rows)
        file->setLayerEntries(entries);
}

const LogFilePtr& LogFileModel::globalFile() const
{
    return m_impl->globalFile;
}

// ---------------------------------------------------------------------------------------------------------------
// Channels and layers

LogChannelPtr LogFileModel::findChannel(const quor::String& name)
{
    const std::vector<LayerPtr>& layers = m_impl->layers;
    if (!layers.empty() && layers.front()->logFile()) {
        if (LogChannelPtr channel = layers.front()->logFile()->findChannel(name))
            return channel;
    }
    for (const LayerPtr& layer : layers) {
        if (!layer->logFile())
            continue;
        if (LogChannelPtr channel = layer->logFile()->findChannel(name))
            return channel;
    }
    for (const LogFilePtr& file : m_rows) {
        if (LogChannelPtr channel = file->findChannel(name))
            return channel;
    }
    return m_impl->globalFile->findChannel(name);
}

LogChannelPtr LogFileModel::findChannel(const quor::String& name, size_t layerIndex)
{
    if (layerIndex >= m_impl->layers.size() || !m_impl->layers[layerIndex]->logFile())
        return {};
    return m_impl->layers[layerIndex]->logFile()->findChannel(name);
}

const std::vector<LayerPtr>& LogFileModel::layers() const
{
    return m_impl->layers;
}

LayerPtr LogFileModel::mainLayer() const
{
    return m_impl->layers.empty() ? LayerPtr() : m_impl->layers.front();
}

LayerPtr LogFileModel::addLayer(LogFilePtr log)
{
    LayerPtr layer(new Layer(std::move(log)));
    m_impl->layers.push_back(layer);
    if (m_impl->layers.size() == 1)
        m_impl->refreshDistanceState();
    pushLayerEntries();
    updateLayerRefs();
    return layer;
}

void LogFileModel::removeLayer(size_t layerIndex)
{
    if (layerIndex >= m_impl->layers.size())
        return;
    const quor::Uuid id = m_impl->layers[layerIndex]->id();
    m_impl->layers.erase(m_impl->layers.begin() + static_cast<std::ptrdiff_t>(layerIndex));
    auto& waiting = m_impl->cursorWaitList;
    waiting.erase(std::remove(waiting.begin(), waiting.end(), id), waiting.end());
    if (layerIndex == 0)
        m_impl->refreshDistanceState();
    pushLayerEntries();
    updateLayerRefs();
}

LayerEntry LogFileModel::layerEntry(size_t layerIndex) const
{
    LayerEntry entry;
    if (layerIndex >= m_impl->layers.size())
        return entry;
    const Layer& layer = *m_impl->layers[layerIndex];
    if (!layer.logFile())
        return entry;
    const int64_t mainStart = m_impl->layers.front()->rangeStart();
    entry.layerIndex = static_cast<int32_t>(layerIndex);
    entry.lapIndex = layer.lapIndex();
    entry.rangeStart = layer.rangeStart();
    entry.alignShift = entry.rangeStart - mainStart;
    entry.lapStart = entry.rangeStart;
    entry.userTimeOffset = layer.userTimeOffset();
    entry.userDistanceOffset = layer.userDistanceOffset();
    entry.logFile = quor::GuardedPtr<LogFile>(layer.logFile().get());
    return entry;
}

LayerAlignment LogFileModel::mainLayerAlignment() const
{
    return m_impl->layers.empty() ? LayerAlignment() : m_impl->layers.front()->alignment();
}

int64_t LogFileModel::timeAtMainLayerDistance(double distance)
{
    return m_impl->distanceReader.timeAtRelativeValue(distance, mainLayerAlignment());
}

TimedChannelReader& LogFileModel::mainDistanceReader()
{
    return m_impl->distanceReader;
}

void LogFileModel::selectChannel(LogChannel* channel)
{
    dispatch(events::ChannelSelected{channel});
}

int32_t LogFileModel::plotMode() const
{
    return m_impl->plotMode;
}

void LogFileModel::setPlotMode(int32_t mode)
{
    if (mode == m_impl->plotMode)
        return;
    m_impl->plotMode = mode;
    updateLayerRefs();
    dispatch(events::PlotModeChanged{mode});
}

void LogFileModel::setCursor(double position, bool byDistance)
{
    CursorRequest request;
    request.byTime = !byDistance;
    if (byDistance)
        request.distance = position;
    else
        request.time = static_cast<int64_t>(position);
    m_impl->cursor = request;
    m_impl->globalFile->setCursor(request);
    for (const LogFilePtr& file : m_rows)
        file->setCursor(request);
}

const CursorRequest& LogFileModel::cursor() const
{
    return m_impl->cursor;
}

const CursorData& LogFileModel::globalCursorData() const
{
    return m_impl->globalCursorData;
}

void LogFileModel::openFirstAsLayer()
{
    if (m_rows.empty())
        return;
    const LogFilePtr first = m_rows.front();
    if (first->isLoaded())
        addLayer(first);
    else
        m_impl->pendingLayerFileName = first->filePath();
}

void LogFileModel::openAsLayer(const quor::String& name)
{
    const LogFilePtr file = findLogFile(name);
    if (file && file->isLoaded())
        addLayer(file);
    else
        m_impl->pendingLayerFileName = file ? file->filePath() : name;
}

const quor::String& LogFileModel::pendingLayerFileName() const
{
    return m_impl->pendingLayerFileName;
}

const TrackPtr& LogFileModel::track() const
{
    return m_impl->track;
}

TrackPtr LogFileModel::ensureTrack()
{
    if (!m_impl->track)
        m_impl->track = TrackPtr(new Track);
    return m_impl->track;
}

void LogFileModel::setGpsLapBeacons(const GpsLapBeacons& beacons)
{
    const TrackPtr track = ensureTrack();
    track->gpsLapBeacons = beacons;
    dispatch(events::GpsLapBeaconsChanged{track.get()});
}

std::pair<double, double> LogFileModel::distanceScale() const
{
    return {m_impl->distanceGain, m_impl->distanceOffset};
}

double LogFileModel::distanceToDisplay(double value) const
{
    return value * m_impl->distanceGain + m_impl->distanceOffset;
}

void LogFileModel::addEventHandler(quor::GuardedObject* handler)
{
    m_impl->handlers.add(handler);
}

void LogFileModel::removeEventHandler(quor::GuardedObject* handler)
{
    m_impl->handlers.remove(handler);
}

bool LogFileModel::isDirty() const
{
    return m_impl->dirty;
}

void LogFileModel::setDirty(bool dirty)
{
    m_impl->dirty = dirty;
}

template <class E> void LogFileModel::dispatch(const E& event)
{
    m_impl->handlers.deliver(event);
}

void LogFileModel::updateLayerRefs()
{
    std::vector<LayerReference> references;
    for (const LayerPtr& layer : m_impl->layers) {
        const LogFilePtr& log = layer->logFile();
        if (!log || !log->isLoaded())
            continue;
        LayerReference reference;
        reference.source = log->dataSource();
        if (!reference.source)
            continue;
        reference.layerId = layer->id();
        reference.alignment = layer->alignment();
        reference.plotMode = m_impl->plotMode;
        references.push_back(std::move(reference));
    }
    if (const LogDataSourcePtr global = m_impl->globalFile->dataSource())
        global->setLayers(references, ++m_impl->layersGeneration);
}

// ---------------------------------------------------------------------------------------------------------------
// Maths libraries

const MathLibrary& LogFileModel::firstLibrary() const
{
    return m_impl->firstLibrary;
}

const MathLibrary& LogFileModel::secondLibrary() const
{
    return m_impl->secondLibrary;
}

bool LogFileModel::addChannel(const LogChannelInfoPtr& channel, bool secondLibrary)
{
    MathLibrary& library = secondLibrary ? m_impl->secondLibrary : m_impl->firstLibrary;
    const bool added = library.addChannel(channel);
    secondLibrary ? applySecondLibrary() : applyFirstLibrary();
    return added;
}

bool LogFileModel::removeChannel(const quor::Uuid& id, bool secondLibrary)
{
    MathLibrary& library = secondLibrary ? m_impl->secondLibrary : m_impl->firstLibrary;
    const bool removed = library.removeChannel(id);
    secondLibrary ? applySecondLibrary() : applyFirstLibrary();
    return removed;
}

bool LogFileModel::replaceChannel(const LogChannelInfoPtr& channel, bool secondLibrary)
{
    MathLibrary& library = secondLibrary ? m_impl->secondLibrary : m_impl->firstLibrary;
    const bool replaced = library.updateChannel(channel);
    secondLibrary ? applySecondLibrary() : applyFirstLibrary();
    return replaced;
}

bool LogFileModel::addFunction(const MathFunction& function)
{
    const bool added = m_impl->firstLibrary.addFunction(function);
    applyFirstLibrary();
    dispatch(events::MathFunctionChanged{function.name});
    emitMathInfoChanged();
    return added;
}

bool LogFileModel::removeFunction(const quor::Uuid& id)
{
    MathFunction removed;
    const bool found = m_impl->firstLibrary.removeFunction(id, &removed);
    applyFirstLibrary();
    if (found)
        dispatch(events::MathFunctionChanged{removed.name});
    emitMathInfoChanged();
    return found;
}

bool LogFileModel::updateFunction(const MathFunction& function)
{
    MathFunction previous;
    const bool found = m_impl->firstLibrary.updateFunction(function, &previous);
    applyFirstLibrary();
    if (found) {
        dispatch(events::MathFunctionChanged{previous.name});
        if (previous.name != function.name)
            dispatch(events::MathFunctionChanged{function.name});
    }
    emitMathInfoChanged();
    return found;
}

void LogFileModel::applyFirstLibrary()
{
    m_impl->dirty = true;
    for (const LogFilePtr& file : m_rows) {
        if (file->isLoaded())
            file->setModelMathsFirst(m_impl->firstLibrary);
    }
    m_impl->globalFile->setModelMathsFirst(m_impl->firstLibrary);
    updateLayerRefs();
}

void LogFileModel::applySecondLibrary()
{
    m_impl->dirty = true;
    for (const LogFilePtr& file : m_rows) {
        if (file->isLoaded())
            file->setModelMathsSecond(m_impl->secondLibrary);
    }
    m_impl->globalFile->setModelMathsSecond(m_impl->secondLibrary);
    updateLayerRefs();
}

LogFile* LogFileModel::rowOwning(const MathLibrary* library) const
{
    for (const LogFilePtr& file : m_rows) {
        if (&file->fileMaths() == library)
            return file.get();
    }
    return nullptr;
}

bool LogFileModel::replaceLibrary(const MathLibrary* library, const MathLibrary& contents)
{
    if (library == &m_impl->firstLibrary) {
        m_impl->firstLibrary = contents;
        applyFirstLibrary();
        return true;
    }
    if (library == &m_impl->secondLibrary) {
        m_impl->secondLibrary = contents;
        applySecondLibrary();
        return true;
    }
    LogFile* file = rowOwning(library);
    if (!file)
        return false;
    file->setFileMaths(contents);
    emitMathInfoChanged();
    return true;
}

bool LogFileModel::addMathChannel(const MathLibrary* library, const LogChannelInfoPtr& channel)
{
    LogFile* file = rowOwning(library);
    if (!file)
        return false;
    file->addMathChannel(channel);
    emitMathInfoChanged();
    return true;
}

bool LogFileModel::removeMathChannel(const MathLibrary* library, const quor::Uuid& id)
{
    LogFile* file = rowOwning(library);
    if (!file)
        return false;
    file->removeMathChannel(id);
    emitMathInfoChanged();
    return true;
}

bool LogFileModel::updateMathChannel(const MathLibrary* library, const LogChannelInfoPtr& channel)
{
    LogFile* file = rowOwning(library);
    if (!file)
        return false;
    file->updateMathChannel(channel);
    emitMathInfoChanged();
    return true;
}

bool LogFileModel::addMathFunction(const MathLibrary* library, const MathFunction& function)
{
    LogFile* file = rowOwning(library);
    if (!file)
        return false;
    file->addMathFunction(function);
    emitMathInfoChanged();
    return true;
}

bool LogFileModel::removeMathFunction(const MathLibrary* library, const quor::Uuid& id)
{
    LogFile* file = rowOwning(library);
    if (!file)
        return false;
    file->removeMathFunction(id);
    emitMathInfoChanged();
    return true;
}

bool LogFileModel::updateMathFunction(const MathLibrary* library, const MathFunction& function)
{
    LogFile* file = rowOwning(library);
    if (!file)
        return false;
    file->updateMathFunction(function);
    emitMathInfoChanged();
    return true;
}

// ---------------------------------------------------------------------------------------------------------------
// Events of the files

void LogFileModel::handle(const events::LogLoaded& event)
{
    if (event.logFile != m_impl->globalFile.get()) {
        m_impl->dirty = true;
        m_impl->loadedLog(event.logFile);
    } else {
        // Layers made before the global layer was loaded reach its maths now.
        updateLayerRefs();
    }
    dispatch(event);
}

void LogFileModel::handle(const events::DistanceScaleChanged& event)
{
    m_impl->refreshDistanceState();
    if (m_impl->track && m_impl->track->usesDistance)
        m_impl->rebuildTrack();
    dispatch(event);
}

void LogFileModel::handle(const events::CursorData& event)
{
    const LayerPtr main = mainLayer();
    if (main && main->logFile().get() == event.logFile)
        event.logFile->cursorData(m_impl->globalCursorData);
    dispatch(event);
    if (!event.logFile->isCursorDataCurrent())
        return;
    auto& waiting = m_impl->cursorWaitList;
    if (waiting.empty())
        return;
    for (const LayerPtr& layer : m_impl->layers) {
        if (layer->logFile().get() == event.logFile)
            waiting.erase(std::remove(waiting.begin(), waiting.end(), layer->id()), waiting.end());
    }
    if (waiting.empty())
        dispatch(events::CursorDataAll{this});
}

void LogFileModel::handle(const events::LapDataChanged& event)
{
    for (const LayerPtr& layer : m_impl->layers) {
        if (layer->logFile().get() == event.logFile)
            layer->refreshLaps();
    }
    dispatch(event);
    m_impl->dirty = true;
    emitMathInfoChanged();
}

void LogFileModel::handle(const events::ChannelChanged& event)
{
    dispatch(event);
    m_impl->dirty = true;
}

void LogFileModel::handle(const events::ChannelsChanged& event)
{
    if (m_impl->track && m_impl->track->usesDistance)
        m_impl->rebuildTrack();
    dispatch(event);
    m_impl->dirty = true;
    emitMathInfoChanged();
}

void LogFileModel::handle(const events::PeakDataChanged& event)
{
    dispatch(event);
}

void LogFileModel::handle(const events::BaseUnitsChanged& event)
{
    dispatch(event);
    m_impl->dirty = true;
    emitMathInfoChanged();
}

void LogFileModel::handle(const events::LimitsChanged& event)
{
    dispatch(event);
}

void LogFileModel::handle(const events::OffsetsChanged& event)
{
    pushLayerEntries();
    updateLayerRefs();
    m_impl->dirty = true;
    dispatch(event);
    emitMathInfoChanged();
}

void LogFileModel::handle(const events::MarkersChanged& event)
{
    dispatch(event);
}

void LogFileModel::handle(const events::LogFileRenamed& event)
{
    const TrackPtr& track = m_impl->track;
    if (track && track->sourceFileName == event.oldPath)
        track->sourceFileName = event.logFile->filePath();
    m_impl->fileNames[event.logFile] = event.logFile->filePath();
    dispatch(event);
}

} // namespace zel
