#include "views/layers/LogFileModel.h"

#include <sys/stat.h>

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
#include "views/layers/Layer.h"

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
// Paths

bool isAbsoluteLogPath(const quor::String& path)
{
    // Only a leading "/" roots a path here: a path written on Windows (C:\Data\run1.qlo) is taken from the
    // project folder like any relative name, so that the missing-log search can find the file.
    return !path.empty() && path[0] == L'/';
}

bool isSameFile(const quor::String& first, const quor::String& second)
{
    struct stat a {};
    struct stat b {};
    const std::string firstPath = first.ToStdString(wxConvUTF8);
    const std::string secondPath = second.ToStdString(wxConvUTF8);
    if (::stat(firstPath.c_str(), &a) != 0 || ::stat(secondPath.c_str(), &b) != 0)
        return false;
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// ---------------------------------------------------------------------------------------------------------------
// Track

Track::Track(const Track& other)
    : quor::RCObject(), parameters(other.parameters), logFile(other.logFile), logName(other.logName),
      segments(other.segments), outline(other.outline), automatic(other.automatic), statusText(other.statusText)
{
}

Track& Track::operator=(const Track& other)
{
    if (this != &other) {
        parameters = other.parameters;
        logFile = other.logFile;
        logName = other.logName;
        segments = other.segments;
        outline = other.outline;
        automatic = other.automatic;
        statusText = other.statusText;
    }
    return *this;
}

void Track::bind(LogFile* log)
{
    logFile = quor::GuardedPtr<LogFile>(log);
    if (log)
        logName = log->filePath();
}

// ---------------------------------------------------------------------------------------------------------------
// The model's project-wide state

class LogFileModelImpl : public quor::GuardedObject,
                         public quor::EventHandler<events::LayersChanged>,
                         public quor::EventHandler<events::LayerConfigChanged> {
public:
    explicit LogFileModelImpl(LogFileModel& model)
        : model(model), layers(&model), units(std::make_shared<quor::units::UnitsModel>(quor::units::builtInUnits())),
          distanceSettings(defaultDistanceSettings())
    {
        globalFile = LogFilePtr(new LogFile(&model, LogFilePtr()));
        globalFile->setDistanceSettings(distanceSettings);
        globalFile->openGlobal();
        globalFile->setActive(true);
        layers.addEventHandler(this);
    }

    void getMathInfo(MathInfoPtr& info)
    {
        MathInfoPtr built(new MathInfo);
        built->units = units;
        info = std::move(built);
    }

    // The layer list changed: the files in use, the distance conversion, the layer entries of the logs and the
    // maths layer sources follow, then the subscribers hear of it.
    void handle(const events::LayersChanged& event) override
    {
        model.updateActiveLogFiles();
        updateDistanceRange();
        model.pushLayerEntries();
        model.updateLayerRefs();
        handlers.deliver(event);
    }

    void handle(const events::LayerConfigChanged& event) override { handlers.deliver(event); }

    LogFile* mainLog() const { return mainLayerLogFile(layers); }

    LayerAlignment mainAlignment() const
    {
        Layer* main = layers.mainLayer();
        return main ? main->alignment() : LayerAlignment();
    }

    double timeToDistance(int64_t time, const LayerAlignment& alignment)
    {
        if (!distanceReader.channel())
            return 0;
        return distanceReader.relativeValueAtTime(time, alignment);
    }

    int64_t distanceToTime(double distance, const LayerAlignment& alignment)
    {
        if (!distanceReader.channel())
            return 0;
        return distanceReader.timeAtRelativeValue(distance, alignment);
    }

    void updateDistanceRange()
    {
        LogFile* main = mainLog();
        LogChannelPtr channel;
        if (main && main->isLoaded())
            channel = main->distanceChannel();
        if (channel != distanceReader.channel())
            distanceReader.setChannel(channel);
        const int64_t duration = main ? logLapTimeRange(main, -1).end : 0;
        const LayerAlignment alignment = mainAlignment();
        const double d1 = timeToDistance(duration, alignment);
        const double d0 = timeToDistance(0, alignment);
        distanceRange = {std::min(d0, d1), std::max(d0, d1)};
        updateDistanceUnits();
    }

    void updateDistanceUnits()
    {
        LogFile* main = mainLog();
        if (!main || !main->isLoaded())
            return;
        const LogChannelPtr channel = main->distanceChannel();
        if (!channel)
            return;
        const LogChannelInfoPtr info = channel->info();
        distanceUnit = info ? info->units().unit : quor::String();
        if (distanceUnit.empty())
            distanceUnit = L"m";
        double gain = 1;
        double offset = 0;
        if (units->getConversion(quor::units::UnitID(L"m", L"distance"), quor::units::UnitID(distanceUnit, L"distance"),
                                 gain, offset)) {
            distanceGain = gain;
            distanceOffset = offset;
        }
    }

    // The file's load finished (not the global file's).
    void onLogLoaded(const events::LogLoaded& event)
    {
        LogFile* file = event.logFile;
        if (!event.success)
            layers.removeLogFile(file);
        layers.refresh();
        bool needsTrack = false;
        if (event.success && file) {
            file->setCursor(cursorRequest, false);
            if (track) {
                if (track->automatic || track->outline.empty()) {
                    if (track->logFile.get() == file) {
                        needsTrack = true;
                    } else if (!track->logFile.get() && !track->logName.empty() &&
                               model.findLogFile(track->logName).get() == file) {
                        track->bind(file);
                        needsTrack = true;
                    }
                }
                file->setSegments(track->segments);
            }
            file->setModelMathsFirst(firstLibrary);
            file->setModelMathsSecond(secondLibrary);
            if (!pendingMainLayerName.empty() && file->filePath() == pendingMainLayerName) {
                pendingMainLayerName.clear();
                layers.setMainLayerFastestLap(file);
                // A log without lap data still becomes the main layer, showing the whole log.
                if (layers.indexOf(layers.currentSet() && layers.currentSet()->layers().count() > 0
                                       ? layers.currentSet()->layers().at(0).get()
                                       : nullptr) != 0 ||
                    mainLayerLogFile(layers) != file)
                    layers.setMainLayer(file, -1);
            }
        } else if (file && file->filePath() == pendingMainLayerName) {
            pendingMainLayerName.clear();
        }
        model.updateActiveLogFiles();
        updateDistanceRange();
        if (needsTrack)
            model.startTrackCreation();
        handlers.deliver(event);
    }

    void onLogClosed(LogFile* file)
    {
        layers.removeLogFile(file);
        pendingCursorData.erase(std::remove(pendingCursorData.begin(), pendingCursorData.end(), file),
                                pendingCursorData.end());
        if (track && track->logFile.get() == file) {
            if (track->automatic)
                track = TrackPtr(new Track);
            else
                track->logFile.reset();
        }
        if (file && file->filePath() == pendingMainLayerName)
            pendingMainLayerName.clear();
        fileNames.erase(file);
        model.startTrackCreation();
        handlers.deliver(events::LogClosed{file});
    }

    LogFileModel& model;
    quor::EventHandlerList handlers;
    Layers layers;
    LogFilePtr globalFile;
    std::vector<quor::GuardedPtr<LogFile>> recentFiles;
    bool dirty = false;
    MathLibrary firstLibrary;
    MathLibrary secondLibrary;
    PlotMode plotMode = kPlotTime;
    quor::String projectFolder;
    TrackPtr track;
    quor::String pendingMainLayerName;
    std::vector<LogFile*> pendingCursorData;
    CursorData globalCursorData;
    LogCursor cursor;
    CursorRequest cursorRequest;
    TimedChannelReader distanceReader;
    std::shared_ptr<quor::units::UnitsModel> units;
    DistanceSettings distanceSettings;
    double distanceGain = 1;
    double distanceOffset = 0;
    quor::String distanceUnit = L"m";
    DistanceRange distanceRange;
    std::map<quor::String, quor::String> logRenames;
    // The path each row had when it was opened.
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
    m_impl->layers.removeEventHandler(m_impl.get());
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
    if (name.empty())
        return {};
    const quor::String path = resolveLogPath(name);
    // The same file on disk, however its path is written; then the path a row was opened with; paths of files
    // that do not exist compare as text.
    for (const LogFilePtr& file : m_rows) {
        const quor::String current = file->filePath();
        if (current == path || isSameFile(current, path))
            return file;
    }
    for (const LogFilePtr& file : m_rows) {
        const auto opened = m_impl->fileNames.find(file.get());
        if (opened != m_impl->fileNames.end() && (opened->second == path || isSameFile(opened->second, path)))
            return file;
    }
    if (m_impl->globalFile && m_impl->globalFile->filePath() == name)
        return m_impl->globalFile;
    return {};
}

quor::String LogFileModel::logFileDisplayName(const quor::String& path)
{
    const quor::String& folder = m_impl->projectFolder;
    if (!folder.empty() && path.StartsWith(folder)) {
        quor::String rest = path.substr(folder.length());
        // A folder given without its closing separator leaves one at the front of the rest.
        if (!rest.empty() && (rest[0] == L'/' || rest[0] == L'\\') && folder.Last() != L'/' && folder.Last() != L'\\')
            rest = rest.substr(1);
        return rest;
    }
    return path;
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
        m_impl->onLogClosed(file.get());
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
    if (const TrackPtr& track = m_impl->track) {
        if (LogFile* bound = track->logFile.get())
            addInUse(bound);
        else if (!track->logName.empty())
            addInUse(findLogFile(track->logName).get());
    }
    for (LogFile* file : m_impl->layers.logFiles())
        addInUse(file);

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
    m_impl->pendingCursorData.clear();
    for (LogFile* file : m_impl->layers.logFiles()) {
        if (file->isActive())
            m_impl->pendingCursorData.push_back(file);
    }
    for (const LogFilePtr& file : m_rows)
        file->requestCursorData();
}

void LogFileModel::pushLayerEntries()
{
    std::vector<LayerEntry> entries;
    for (size_t i = 0; i < m_impl->layers.layerCount(); ++i) {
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

void LogFileModel::setProjectFolder(const quor::String& folder)
{
    m_impl->projectFolder = folder;
}

const quor::String& LogFileModel::projectFolder() const
{
    return m_impl->projectFolder;
}

quor::String LogFileModel::resolveLogPath(const quor::String& name) const
{
    const quor::String& folder = m_impl->projectFolder;
    if (isAbsoluteLogPath(name) || folder.empty())
        return name;
    if (folder.Last() == L'/' || folder.Last() == L'\\')
        return folder + name;
    return folder + L"/" + name;
}

void LogFileModel::addLogRename(const quor::String& oldName, const quor::String& newName)
{
    m_impl->logRenames[oldName] = newName;
}

LogChannelPtr LogFileModel::findChannel(const quor::String& name)
{
    const Layers& layers = m_impl->layers;
    if (LogFile* main = mainLayerLogFile(layers)) {
        if (LogChannelPtr channel = main->findChannel(name))
            return channel;
    }
    for (LogFile* file : layers.logFiles()) {
        if (LogChannelPtr channel = file->findChannel(name))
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
    Layer* layer = m_impl->layers.layerAt(layerIndex);
    LogFile* log = layer ? layer->logFile() : nullptr;
    return log ? log->findChannel(name) : LogChannelPtr();
}

Layers& LogFileModel::layers()
{
    return m_impl->layers;
}

const Layers& LogFileModel::layers() const
{
    return m_impl->layers;
}

Layer* LogFileModel::mainLayer() const
{
    return m_impl->layers.mainLayer();
}

Layer* LogFileModel::addLayer(const LogFilePtr& log)
{
    m_impl->layers.appendLayer(log.get(), -1);
    const LayerList& set = m_impl->layers.currentSet()->layers();
    return set.count() > 0 ? set.at(set.count() - 1).get() : nullptr;
}

void LogFileModel::removeLayer(size_t layerIndex)
{
    if (Layer* layer = m_impl->layers.layerAt(layerIndex))
        m_impl->layers.removeLayer(quor::GuardedPtr<Layer>(layer));
}

LayerEntry LogFileModel::layerEntry(size_t layerIndex) const
{
    LayerEntry entry;
    const Layer* layer = m_impl->layers.layerAt(layerIndex);
    if (!layer || !layer->logFile())
        return entry;
    const LayerAlignment alignment = layer->alignment();
    entry.layerIndex = static_cast<int32_t>(layerIndex);
    entry.lapIndex = layer->lap();
    entry.rangeStart = layer->lapRange().start;
    entry.alignShift = layer->lapStartToMain();
    entry.lapStart = alignment.start;
    entry.userTimeOffset = layer->offset().time;
    entry.userDistanceOffset = layer->offset().distance;
    entry.logFile = quor::GuardedPtr<LogFile>(layer->logFile());
    return entry;
}

LayerAlignment LogFileModel::mainLayerAlignment() const
{
    return m_impl->mainAlignment();
}

int64_t LogFileModel::timeAtMainLayerDistance(double distance)
{
    return m_impl->distanceToTime(distance, mainLayerAlignment());
}

TimedChannelReader& LogFileModel::mainDistanceReader()
{
    return m_impl->distanceReader;
}

void LogFileModel::selectChannel(LogChannel* channel)
{
    quor::String name;
    if (channel) {
        if (const LogChannelInfoPtr info = channel->info())
            name = info->name();
    }
    dispatch(events::ChannelSelected{&name, channel});
}

void LogFileModel::selectChannel(const quor::String& channelName)
{
    dispatch(events::ChannelSelected{&channelName, findChannel(channelName).get()});
}

PlotMode LogFileModel::plotMode() const
{
    return m_impl->plotMode;
}

void LogFileModel::setPlotMode(PlotMode mode)
{
    if (mode == m_impl->plotMode)
        return;
    m_impl->plotMode = mode;
    updateLayerRefs();
    dispatch(events::PlotModeChanged{mode});
}

bool LogFileModel::setCursor(const LogCursor& given, bool userMove, bool force)
{
    LogFileModelImpl& impl = *m_impl;
    const LayerAlignment alignment = impl.mainAlignment();
    const bool timeMode = impl.plotMode == kPlotTime;
    const uint32_t both = kTimeValid | kDistanceValid;
    LogCursor cursor;
    cursor.timeBased = given.timeBased;
    if (given.timeBased != timeMode) {
        // Given on the other axis: both forms from the given one, based on the plotted axis.
        cursor.timeBased = !given.timeBased;
        cursor.valid = both;
        if (given.timeBased) {
            cursor.time = given.time;
            cursor.distance = impl.timeToDistance(given.time, alignment);
        } else {
            cursor.time = impl.distanceToTime(given.distance, alignment);
            cursor.distance = given.distance;
        }
    } else if (given.timeBased) {
        const double distance = impl.timeToDistance(given.time, alignment);
        if (given.valid & kTimeValid) {
            cursor = {true, both, given.time, distance};
        } else {
            cursor = {true, kDistanceValid, 0, distance};
        }
    } else {
        const int64_t time = impl.distanceToTime(given.distance, alignment);
        if (given.valid & kDistanceValid) {
            cursor = {false, both, time, given.distance};
        } else {
            cursor = {false, kTimeValid, time, 0};
        }
    }

    const LogCursor& stored = impl.cursor;
    if (!force && cursor.timeBased == stored.timeBased && cursor.time == stored.time &&
        cursor.distance == stored.distance)
        return !impl.pendingCursorData.empty();

    impl.cursor = cursor;
    impl.cursorRequest = CursorRequest{cursor.timeBased, cursor.time, cursor.distance};
    for (const LogFilePtr& file : m_rows) {
        file->setCursor(impl.cursorRequest, true);
        if (file->isActive() && std::find(impl.pendingCursorData.begin(), impl.pendingCursorData.end(), file.get()) ==
                                    impl.pendingCursorData.end())
            impl.pendingCursorData.push_back(file.get());
    }
    impl.globalFile->setCursor(impl.cursorRequest, true);
    dispatch(events::CursorChanged{&impl.cursor, userMove});
    return !impl.pendingCursorData.empty();
}

void LogFileModel::setCursor(double position, bool byDistance)
{
    LogCursor cursor;
    cursor.timeBased = !byDistance;
    if (byDistance) {
        cursor.valid = kDistanceValid;
        cursor.distance = position;
    } else {
        cursor.valid = kTimeValid;
        cursor.time = static_cast<int64_t>(position);
    }
    setCursor(cursor, true);
}

const LogCursor& LogFileModel::globalCursor() const
{
    return m_impl->cursor;
}

const CursorRequest& LogFileModel::cursor() const
{
    return m_impl->cursorRequest;
}

const CursorData& LogFileModel::globalCursorData() const
{
    return m_impl->globalCursorData;
}

bool LogFileModel::isCursorDataPending() const
{
    return !m_impl->pendingCursorData.empty();
}

double LogFileModel::timeToDistance(int64_t time, const LayerAlignment& alignment)
{
    return m_impl->timeToDistance(time, alignment);
}

int64_t LogFileModel::distanceToTime(double distance, const LayerAlignment& alignment)
{
    return m_impl->distanceToTime(distance, alignment);
}

double LogFileModel::distanceAtTime(int64_t time)
{
    return m_impl->distanceReader.channel() ? m_impl->distanceReader.valueAtTime(time) : 0;
}

DistanceRange LogFileModel::distanceRange() const
{
    return m_impl->distanceRange;
}

const quor::String& LogFileModel::distanceUnit() const
{
    return m_impl->distanceUnit;
}

int64_t LogFileModel::mainLogDuration()
{
    LogFile* main = mainLayerLogFile(m_impl->layers);
    return main ? logLapTimeRange(main, -1).end : 0;
}

std::optional<int64_t> LogFileModel::lapTimeAt(LogFile* log, int64_t time)
{
    if (!log)
        return std::nullopt;
    LogDataLapInfoPtr laps;
    log->lapInfo(laps);
    if (!laps || laps->laps.empty())
        return std::nullopt;
    const int64_t lap = std::max<int64_t>(laps->lapAt(time), 0);
    return time - laps->laps[static_cast<size_t>(lap)].start;
}

void LogFileModel::openFirstAsLayer()
{
    if (m_rows.empty())
        return;
    openAsLayer(m_rows.front()->filePath());
}

void LogFileModel::openAsLayer(const quor::String& name)
{
    const LogFilePtr file = findLogFile(name);
    if (file && file->isLoaded()) {
        m_impl->layers.setMainLayerFastestLap(file.get());
        if (mainLayerLogFile(m_impl->layers) != file.get())
            m_impl->layers.setMainLayer(file.get(), -1);
        return;
    }
    m_impl->pendingMainLayerName = file ? file->filePath() : name;
}

const quor::String& LogFileModel::pendingLayerFileName() const
{
    return m_impl->pendingMainLayerName;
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

void LogFileModel::setTrack(const Track& given)
{
    TrackPtr& track = m_impl->track;
    bool changed = true;
    if (track) {
        changed = track->segments != given.segments;
        *track = given;
    } else {
        track = TrackPtr(new Track(given));
    }
    if (!track->logFile.get()) {
        const auto renamed = m_impl->logRenames.find(given.logName);
        if (renamed != m_impl->logRenames.end()) {
            if (const LogFilePtr file = findLogFile(renamed->second))
                track->bind(file.get());
        }
    }
    updateActiveLogFiles();
    if (changed)
        setLogSegments(track->segments);
    dispatch(events::TrackChanged{});
}

void LogFileModel::startTrackCreation()
{
    const TrackPtr& track = m_impl->track;
    if (!track)
        return;
    // Outlines are computed by the track map, which the program does not have yet: nothing is calculated.
    track->statusText = quor::translate(L"Track calculation is not available yet.");
    dispatch(events::TrackChanged{});
}

void LogFileModel::setGpsLapBeacons(const GpsLapBeacons& beacons)
{
    const TrackPtr track = ensureTrack();
    track->parameters.gpsLapBeacons = beacons;
    dispatch(events::GpsLapBeaconsChanged{});
}

void LogFileModel::setLogSegments(const std::vector<SegmentDefinition>& segments)
{
    m_impl->globalFile->setSegments(segments);
    for (const LogFilePtr& file : m_rows)
        file->setSegments(segments);
}

std::shared_ptr<quor::units::UnitsModel> LogFileModel::unitSystem() const
{
    return m_impl->units;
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
    for (size_t i = 0; i < m_impl->layers.layerCount(); ++i) {
        const Layer* layer = m_impl->layers.layerAt(i);
        LogFile* log = layer ? layer->logFile() : nullptr;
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
        m_impl->onLogLoaded(event);
        return;
    }
    // Layers made before the global layer was loaded reach its maths now; its own load is not passed on.
    updateLayerRefs();
}

void LogFileModel::handle(const events::DistanceScaleChanged& event)
{
    m_impl->updateDistanceRange();
    dispatch(event);
}

void LogFileModel::handle(const events::CursorData& event)
{
    if (event.logFile && event.logFile == mainLayerLogFile(m_impl->layers))
        event.logFile->cursorData(m_impl->globalCursorData);
    dispatch(event);
    if (!event.logFile || !event.logFile->isCursorDataCurrent())
        return;
    auto& pending = m_impl->pendingCursorData;
    if (pending.empty())
        return;
    pending.erase(std::remove(pending.begin(), pending.end(), event.logFile), pending.end());
    if (pending.empty())
        dispatch(events::CursorDataAll{});
}

void LogFileModel::handle(const events::LapDataChanged& event)
{
    m_impl->layers.refreshIfShown(event.logFile);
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
    if (track && track->logName == event.oldPath)
        track->logName = event.logFile->filePath();
    if (!event.oldPath.empty())
        m_impl->logRenames[event.oldPath] = event.logFile->filePath();
    dispatch(event);
}

} // namespace zel
