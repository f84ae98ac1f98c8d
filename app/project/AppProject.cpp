// The project object: construction and destruction, the log context, paths, status text and the operations on
// logs and ranges. Its reactions to events are in AppProjectEvents.cpp, its "data" record in AppProjectData.cpp.
#include "app/project/AppProject.h"

#include <algorithm>
#include <filesystem>

#include <wx/bitmap.h>
#include <wx/font.h>
#include <wx/settings.h>

#include "app/frame/AppMainFrame.h"
#include "app/project/ChannelDataServer.h"
#include "app/settings/UserSettings.h"
#include "core/diag/Exception.h"
#include "core/diag/Logger.h"
#include "core/io/PathText.h"
#include "gui/wx/MessageBox.h"
#include "logdata/source/CursorData.h"
#include "logdata/source/LogDataSource.h"
#include "units/units/UnitsModel.h"
#include "views/layers/ChannelsModel.h"
#include "views/layers/Layer.h"
#include "views/layers/Layers.h"

using quor::String;

// ---------------------------------------------------------------------------------------------------------------
// The project's settings store

void ProjectSettingsStore::flush()
{
    // The values travel in the project file: nothing is written here, only the change mark is cleared.
    setModified(false);
}

void ProjectSettingsStore::save(const String& /*path*/)
{
    setModified(false);
}

void ProjectSettingsStore::save()
{
    setModified(false);
}

// ---------------------------------------------------------------------------------------------------------------
// Construction and destruction

AppProject::AppProject() : m_logFileModel(new zel::LogFileModel)
{
    m_projectModel = quor::RCPtr<ProjectModel>(new ProjectModel(this));
    // The channels model subscribes to this context itself: it is the first to hear of every event dispatched.
    m_channelsModel = std::make_unique<zel::ChannelsModel>(this);
    m_ranges = std::make_unique<zel::Ranges>(m_logFileModel.get());

    m_logFileModel->addEventHandler(this);
    m_logFileModel->mathInfoChangedSignal().connect(this, &AppProject::onLogFileModelMathsChanged);
    m_ranges->addEventHandler(this);

    m_channelsModel->channelsChanged.connect(this, &AppProject::onChannelsRefreshed);
    m_channelsModel->propertiesChanged.connect(this, &AppProject::onChannelPropertiesChanged);
    m_channelsModel->alarmsChanged.connect(this, &AppProject::onAlarmsChanged);
    m_channelsModel->unitsChanged.connect(this, &AppProject::onUnitsChanged);
    m_channelsModel->channelRenamed.connect(
        this, [this](zel::ChannelName& oldName, zel::ChannelName& newName) { onChannelRenamed(oldName, newName); });

    // The palette applies the layers' appearance and repaints its cells when a layer's configuration changes.
    m_palette.setLayers(&m_logFileModel->layers());
    layerConfigChanged.connect(this, [this] { m_palette.notifyAllChanged(); });

    m_playbackHandler.bind(this);
    m_playbackHandler.setPlaybackRate(UserSettings::instance().playbackRate);

    // Without the server the project works on; it only streams nothing.
    try {
        m_channelDataServer = std::make_unique<ChannelDataServer>(*this);
        m_channelDataServer->openPipeAcceptor();
    } catch (const std::exception& error) {
        if (quor::logging::Logger* logger = quor::logging::globalLogger())
            logger->error("Failed to create channel data server: ", error.what());
    }
}

AppProject::~AppProject()
{
    // The loading threads wind down while the listeners unbind.
    m_logFileModel->stopAll();
    closing.emit();
    dispatch(zel::events::ContextDestroyed{});
    // From here on nothing of the models reaches the project's reactions: they would find parts already gone.
    m_logFileModel->removeEventHandler(this);
    m_ranges->removeEventHandler(this);
    m_logFileModel->mathInfoChangedSignal().disconnect(this);
    m_channelDataServer.reset();
    m_playbackHandler.bind(nullptr);
    m_savedImages.clear();
    m_imageCache.clear();
    // The project tree joins every loading thread; then the channels, the ranges and the log file model go.
    m_projectModel.reset();
    m_palette.setLayers(nullptr);
    m_channelsModel.reset();
    m_ranges.reset();
    m_logFileModel.reset();
}

// ---------------------------------------------------------------------------------------------------------------
// The log context

zel::LogFilePtr AppProject::findLogFile(const String& path)
{
    if (path.empty())
        return {};
    return m_projectModel->lookupLogFile(resolveLogPath(path));
}

String AppProject::logFileDisplayName(const String& path)
{
    if (m_logsFolder.empty())
        return path;
    const String folder = logsFolderPath();
    if (!folder.empty() && path.length() >= folder.length() && quor::startsWithText(path, folder))
        return path.Mid(folder.length());
    return path;
}

size_t AppProject::logFileCount()
{
    return m_projectModel->logEntryCount();
}

zel::LogFilePtr AppProject::logFileAt(size_t index)
{
    return m_projectModel->logFileAt(index);
}

void AppProject::addEventHandler(quor::GuardedObject* handler)
{
    m_handlers.add(handler);
}

void AppProject::removeEventHandler(quor::GuardedObject* handler)
{
    m_handlers.remove(handler);
}

void AppProject::editPalette()
{
    quor::gui::wx::msgbox::AppMessageBox(
        quor::translate(L"%0 is not available yet.").arg(quor::translate(L"The palette dialog")).str(),
        wxOK | wxICON_INFORMATION);
}

void AppProject::setModified()
{
    m_modified.emit();
}

void AppProject::getMathInfo(zel::MathInfoPtr& info)
{
    m_logFileModel->getMathInfo(info);
}

void AppProject::collectLogFiles(std::vector<zel::LogFile*>& files)
{
    m_logFileModel->collectLogFiles(files);
}

// ---------------------------------------------------------------------------------------------------------------
// Setters

void AppProject::setProjectFilePath(const String& path)
{
    m_filePath = path;
    m_logFileModel->setProjectFolder(logsFolderPath());
}

void AppProject::setNotes(const String& notes)
{
    if (notes == m_notes)
        return;
    m_notes = notes;
    setModified();
}

void AppProject::setProjectFolder(const String& folder)
{
    if (folder == m_projectFolder)
        return;
    m_projectFolder = folder;
    m_logFileModel->setProjectFolder(logsFolderPath());
    setModified();
}

void AppProject::setLogsFolder(const String& folder)
{
    if (folder == m_logsFolder)
        return;
    m_logsFolder = folder;
    m_logFileModel->setProjectFolder(logsFolderPath());
    setModified();
}

wxFont AppProject::gaugeFont() const
{
    return m_font.font(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
}

// ---------------------------------------------------------------------------------------------------------------
// Paths

namespace {

// Only a leading "/" makes a path absolute here: paths written on Windows are taken as relative, so that the
// search for moved logs can find them.
bool isAbsolute(const String& path)
{
    return zel::isAbsoluteLogPath(path);
}

// The path with "." and ".." resolved, made absolute against the current folder when still relative.
String fullPath(const String& path)
{
    try {
        return quor::getAbsolutePath(path);
    } catch (const std::exception&) {
        return path;
    }
}

} // namespace

String AppProject::projectFolderPath() const
{
    if (m_filePath.empty())
        return {};
    String folder = quor::getParentPath(m_filePath);
    if (!folder.EndsWith(L"/"))
        folder += L"/";
    return folder;
}

String AppProject::logsFolderPath() const
{
    if (m_logsFolder.empty())
        return {};
    if (isAbsolute(m_logsFolder))
        return m_logsFolder;
    String base = m_projectFolder;
    if (base.empty()) {
        if (m_filePath.empty())
            return {};
        base = quor::getParentPath(m_filePath);
        if (base.empty())
            return {};
    }
    const String joined = quor::joinPath(base, m_logsFolder);
    String full = fullPath(joined);
    // A folder entered with a trailing separator keeps it, so that display names lose the separator too.
    if (quor::isPathSeparator(m_logsFolder.Last()) && !full.empty() && !quor::isPathSeparator(full.Last()))
        full += L"/";
    return full;
}

String AppProject::resolveLogPath(const String& path) const
{
    if (path.empty() || isAbsolute(path))
        return path;
    if (m_logsFolder.empty())
        return path;
    const String folder = logsFolderPath();
    return folder.empty() ? path : quor::joinPath(folder, path);
}

String AppProject::resolveProjectPath(const String& path) const
{
    if (path.empty() || isAbsolute(path))
        return path;
    const String folder = projectFolderPath();
    return folder.empty() ? path : quor::joinPath(folder, path);
}

String AppProject::storedLogFileName(const String& path)
{
    const String logs = logsFolderPath();
    if (logs.empty() || !isAbsolute(logs))
        return path;
    const std::filesystem::path folder = std::filesystem::path(quor::toOsPath(logs)).lexically_normal();
    const std::filesystem::path file = std::filesystem::path(quor::toOsPath(path)).lexically_normal();
    const std::filesystem::path relative = file.lexically_relative(folder);
    if (relative.empty() || relative.begin()->string() == "..")
        return path;
    return quor::fromOsPath(relative.string().c_str());
}

String AppProject::logRootFolder()
{
    return UserSettings::instance().folderOf(UserSettings::Folder::LogRoot);
}

String AppProject::lastLogFolder()
{
    return UserSettings::instance().folderOf(UserSettings::Folder::LastLog);
}

String AppProject::statusText()
{
    const size_t count = logFileCount();
    for (size_t i = 0; i < count; ++i) {
        const zel::LogFilePtr log = logFileAt(i);
        if (log && !isFullyLoaded(*log))
            return quor::translate(L"Loading %0").arg(log->filePath()).str();
    }
    return quor::translate(L"Ready.");
}

void AppProject::updateStatus()
{
    if (g_appMainFrame)
        g_appMainFrame->setStatusText(statusText());
}

// ---------------------------------------------------------------------------------------------------------------
// Ranges

void AppProject::setViewTime(const zel::TimeRange& range)
{
    m_ranges->setViewRange(range);
}

void AppProject::setViewDistance(const zel::DistanceRange& range)
{
    m_ranges->setViewRange(range);
}

void AppProject::centreViewOnCursor()
{
    const zel::LogCursor& cursor = this->cursor();
    const zel::RangeVariant view = m_ranges->viewRange(plotMode());
    if (const auto* time = std::get_if<zel::TimeRange>(&view)) {
        const int64_t width = time->end - time->start;
        int64_t start = std::max<int64_t>(cursor.time - width / 2, 0);
        int64_t end = start + width;
        const int64_t logEnd = mainLogEndTime();
        if (logEnd < end) {
            end = logEnd;
            start = std::max<int64_t>(logEnd - width, 0);
        }
        setViewTime({std::min(start, end), std::max(start, end)});
        return;
    }
    const auto& distance = std::get<zel::DistanceRange>(view);
    const double width = distance.end - distance.start;
    const zel::DistanceRange extent = mainDistanceRange();
    double start = std::max(cursor.distance - width * 0.5, extent.start);
    double end = start + width;
    if (extent.end < end) {
        end = extent.end;
        start = std::max(extent.end - width, extent.start);
    }
    setViewDistance({std::min(start, end), std::max(start, end)});
}

zel::RangeVariant AppProject::fullRange()
{
    if (plotMode() == zel::kPlotDistance)
        return mainDistanceRange();
    const int64_t end = mainLogEndTime();
    return zel::TimeRange{std::min<int64_t>(0, end), std::max<int64_t>(0, end)};
}

zel::TimeRange AppProject::mainLayerTimeRange()
{
    zel::Layer* main = layers().mainLayer();
    return main ? main->lapRange() : zel::TimeRange{};
}

int64_t AppProject::mainLayerStart()
{
    return mainLayerTimeRange().start;
}

int64_t AppProject::mainLogEndTime()
{
    zel::LogFile* main = mainLogFile();
    return main ? zel::logLapTimeRange(main, -1).end : 0;
}

int64_t AppProject::mainLogTimeStep()
{
    zel::LogFile* main = mainLogFile();
    if (!main || !isFullyLoaded(*main))
        return 1;
    const int64_t step = main->dataSource()->timeResolution();
    return step > 0 ? step : 1;
}

void AppProject::setDistanceConfig(const zel::DistanceSettings& config)
{
    m_logFileModel->setDistanceSettings(config);
    emitViewChanged();
    setModified();
}

// ---------------------------------------------------------------------------------------------------------------
// Logs

bool AppProject::openLogFile(const String& path)
{
    if (path.empty())
        return false;
    setModified();
    if (const zel::LogFilePtr earlier = m_projectModel->lookupLogFile(path))
        m_logFileModel->removeLogFile(earlier.get());
    try {
        m_fullViewLogPath = path;
        m_logFileModel->openAsLayer(path);
        return bool(m_projectModel->openLogFile(path));
    } catch (const quor::Exception& error) {
        quor::gui::wx::msgbox::AppMessageBox(error.message(), wxOK | wxICON_ERROR);
        return false;
    }
}

bool AppProject::replaceLogFile(const String& newPath, const String& oldPath)
{
    if (newPath != oldPath) {
        if (const zel::LogFilePtr old = findLogFile(oldPath))
            m_logFileModel->removeLogFile(old.get());
    }
    return openLogFile(newPath);
}

void AppProject::closeAllLogs()
{
    if (logFileCount() == 0 && m_logFileModel->logFileCount() == 0)
        return;
    setModified();
    m_logFileModel->stopAll();
    m_projectModel->closeAllLogFiles();
}

void AppProject::closeLog(zel::LogFile* log)
{
    if (!log || !m_logFileModel->isKnownLogFile(log))
        return;
    setModified();
    m_projectModel->closeLogFile(log);
}

void AppProject::stopLoading()
{
    m_logFileModel->stopAll();
}

void AppProject::applyLogPreferences()
{
    const UserSettings& settings = UserSettings::instance();
    const size_t count = m_logFileModel->logFileCount();
    for (size_t i = 0; i < count; ++i) {
        const zel::LogFilePtr log = m_logFileModel->logFileAt(i);
        if (!log)
            continue;
        log->setFileActivation(settings.enableFileActivation);
        // A log file keeps no cache flag of its own: a log still loading takes the setting at the next call.
        if (const zel::LogDataSourcePtr source = log->dataSource())
            source->setKeepDataLoaded(settings.keepLogCaches);
    }
}

bool AppProject::isFullyLoaded(const zel::LogFile& log)
{
    return log.isLoaded() && log.dataSource();
}

void AppProject::setPrimaryViewDeferred(const String& path)
{
    m_logFileModel->openAsLayer(path);
}

const String& AppProject::pendingPrimaryView() const
{
    return m_logFileModel->pendingLayerFileName();
}

zel::LogFilePtr AppProject::mainLayerLogFile()
{
    return zel::LogFilePtr(mainLogFile());
}

zel::LogChannelPtr AppProject::findChannel(const String& name, size_t layerIndex)
{
    return m_logFileModel->findChannel(name, layerIndex);
}

const quor::units::Unit* AppProject::findUnitEntry(const quor::units::UnitID& key)
{
    // The unit system lives as long as the log file model, so the entry outlives the shared pointer taken here.
    const std::shared_ptr<quor::units::UnitsModel> units = m_logFileModel->unitSystem();
    return units ? units->findUnit(key) : nullptr;
}

double AppProject::mainLayerEntryValue()
{
    const zel::LayerEntry entry = m_logFileModel->layerEntry(0);
    return entry.logFile ? entry.userDistanceOffset : 0.0;
}

bool AppProject::setMathLibrary(const zel::MathLibrary* library, const zel::MathLibrary& content)
{
    return m_logFileModel->replaceLibrary(library, content);
}

bool AppProject::addMathChannel(const zel::MathLibrary* library, const zel::LogChannelInfoPtr& channel)
{
    return m_logFileModel->addMathChannel(library, channel);
}

bool AppProject::removeMathChannel(const zel::MathLibrary* library, const quor::Uuid& channelId)
{
    return m_logFileModel->removeMathChannel(library, channelId);
}

bool AppProject::replaceMathChannel(const zel::MathLibrary* library, const zel::LogChannelInfoPtr& channel)
{
    return m_logFileModel->updateMathChannel(library, channel);
}

bool AppProject::addLookupTable(const zel::MathLibrary* library, const zel::MathFunction& table)
{
    return m_logFileModel->addMathFunction(library, table);
}

bool AppProject::removeLookupTable(const zel::MathLibrary* library, const quor::Uuid& tableId)
{
    return m_logFileModel->removeMathFunction(library, tableId);
}

bool AppProject::replaceLookupTable(const zel::MathLibrary* library, const zel::MathFunction& table)
{
    return m_logFileModel->updateMathFunction(library, table);
}

String AppProject::logFileNameAt(size_t index)
{
    const zel::LogFilePtr log = m_logFileModel->logFileAt(index);
    return log ? quor::getFileName(log->filePath()) : String();
}

void AppProject::setSnapEnabled(bool enabled)
{
    if (enabled == m_snapSettings.enabled)
        return;
    m_snapSettings.enabled = enabled;
    setModified();
}

// ---------------------------------------------------------------------------------------------------------------
// Images of gauges

namespace {

String lowerPath(const String& path)
{
    String lower = path;
    lower.MakeLower();
    return lower;
}

} // namespace

void AppProject::clearSavedImages()
{
    m_savedImages.clear();
}

void AppProject::cacheImage(const String& path, const std::shared_ptr<wxBitmap>& bitmap)
{
    m_imageCache[lowerPath(path)] = bitmap;
}

std::shared_ptr<wxBitmap> AppProject::cachedImage(const String& path)
{
    const auto found = m_imageCache.find(lowerPath(path));
    if (found == m_imageCache.end())
        return {};
    std::shared_ptr<wxBitmap> bitmap = found->second.lock();
    if (!bitmap)
        m_imageCache.erase(found);
    return bitmap;
}

// ---------------------------------------------------------------------------------------------------------------
// The mode question

void applyModeChoice(bool useProjectMode)
{
    if (g_appMainFrame)
        g_appMainFrame->setQuickMode(!useProjectMode);
    UserSettings& settings = UserSettings::instance();
    settings.quickModeWhoeSelectDialog = false;
    try {
        settings.save();
    } catch (const std::exception& error) {
        if (quor::logging::Logger* logger = quor::logging::globalLogger())
            logger->error("The user settings could not be saved: ", error.what());
    }
}
