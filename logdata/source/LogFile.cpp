#include "logdata/source/LogFile.h"

#include "logdata/source/CursorData.h"
#include "logdata/source/LogDataSource.h"
#include "logdata/source/LogFileChannels.h"
#include "logdata/source/LogFileCursor.h"
#include "logdata/source/LogFileDistance.h"
#include "logdata/source/LogFileImpl.h"
#include "logdata/source/LogFileMarkers.h"
#include "logdata/source/LogFileMaths.h"
#include "logdata/source/LogFileNotifier.h"
#include "logdata/source/LogFileRequests.h"
#include "logdata/source/LogFileThread.h"

namespace zel {

LogFile::LogFile(MathInfoProvider* context, LogFilePtr globalFile)
    : m_impl(std::make_unique<LogFileImpl>(*this, context, std::move(globalFile)))
{
}

LogFile::~LogFile() = default;

// ---- host face ----
void LogFile::getMathInfo(MathInfoPtr& info)
{
    m_impl->maths().getMathInfo(info);
}
void LogFile::collectLogFiles(std::vector<LogFile*>& files)
{
    files.push_back(this);
}
quor::Signal<>& LogFile::mathInfoChangedSignal()
{
    return m_impl->notifier().mathInfoChanged;
}
void LogFile::notifyChannelListChanged()
{
    m_impl->channels().notifyChannelListChanged();
}
void LogFile::notifyChannelChanged(LogChannel* channel)
{
    m_impl->notifier().notifyChannelChanged(channel);
}
void LogFile::notifyBaseUnitsChanged()
{
    m_impl->notifier().notifyBaseUnitsChanged();
}
void LogFile::notifyLimitsChanged()
{
    m_impl->notifier().notifyLimitsChanged();
}
void LogFile::notifyPeakDataChanged(LogChannel* channel)
{
    m_impl->notifier().notifyPeakDataChanged(channel);
}
void LogFile::currentMathInfo(MathInfoPtr& info)
{
    m_impl->maths().currentMathInfo(info);
}
void LogFile::lapInfo(LogDataLapInfoPtr& laps)
{
    m_impl->lapInfo(laps);
}
quor::String LogFile::filePath()
{
    return m_impl->filePath();
}
void LogFile::openQin(EcuDefinitionPtr& definition, const EcuIdentity& identity)
{
    m_impl->threadOpenQin(definition, identity);
}

// ---- lifecycle ----
void LogFile::open()
{
    m_impl->open();
}
void LogFile::openGlobal()
{
    m_impl->openGlobal();
}
void LogFile::close()
{
    m_impl->close();
}
void LogFile::setBackgroundLoading(bool background)
{
    m_impl->thread().setBackgroundLoading(background);
}
void LogFile::setFileName(const quor::String& path)
{
    m_impl->setFileName(path);
}
bool LogFile::save(quor::String* error, const quor::String& path)
{
    return m_impl->save(error, path);
}

// ---- state ----
bool LogFile::isLoaded() const
{
    return m_impl->isLoaded();
}
bool LogFile::isGlobalFile() const
{
    return m_impl->isGlobalFile();
}
quor::String LogFile::displayName() const
{
    return m_impl->displayName();
}
quor::String LogFile::errorText()
{
    return m_impl->errorText();
}
bool LogFile::isStreamed()
{
    return m_impl->isStreamed();
}
LogFileInfoRecord LogFile::fileInfo()
{
    return m_impl->fileInfo();
}
bool LogFile::isActive()
{
    return m_impl->isActive();
}
void LogFile::setActive(bool active)
{
    m_impl->setActive(active);
}
LogDataSourcePtr LogFile::dataSource() const
{
    return m_impl->dataSource();
}
const LogFilePtr& LogFile::globalFile() const
{
    return m_impl->globalFile();
}

// ---- settings ----
int32_t LogFile::sourceSetting()
{
    return m_impl->sourceSetting();
}
void LogFile::setSourceSetting(uint8_t kind)
{
    m_impl->setSourceSetting(kind);
}
void LogFile::setFileActivation(bool enabled)
{
    m_impl->setFileActivation(enabled);
}
void LogFile::setPeakData(bool enabled)
{
    m_impl->setPeakData(enabled);
}

// ---- channels ----
LogChannelPtr LogFile::findChannel(const quor::String& name)
{
    return m_impl->channels().findChannel(name);
}
void LogFile::allChannels(std::vector<LogChannelPtr>& channels)
{
    m_impl->channels().allChannels(channels);
}
void LogFile::allChannelInfos(std::vector<LogChannelInfoPtr>& infos)
{
    m_impl->channels().allChannelInfos(infos);
}
void LogFile::channelNames(std::vector<quor::String>& names)
{
    m_impl->channels().channelNames(names);
}
void LogFile::addEventHandler(quor::GuardedObject* handler)
{
    m_impl->notifier().handlers().add(handler);
}
void LogFile::removeEventHandler(quor::GuardedObject* handler)
{
    m_impl->notifier().handlers().remove(handler);
}
void LogFile::clearMathInfoContext()
{
    m_impl->maths().clearContext();
}

// ---- markers and offsets ----
void LogFile::addMarker(const Marker& marker)
{
    m_impl->markers().addMarker(marker);
}
void LogFile::addMarkers(const std::vector<Marker>& markers)
{
    m_impl->markers().addMarkers(markers);
}
void LogFile::changeMarker(const Marker& before, const Marker& after)
{
    m_impl->markers().changeMarker(before, after);
}
void LogFile::removeMarker(const Marker& marker)
{
    m_impl->markers().removeMarker(marker);
}
void LogFile::setMarkers(const std::vector<Marker>& markers)
{
    m_impl->markers().setMarkers(markers);
}
void LogFile::restoreMarkers()
{
    m_impl->markers().restoreMarkers();
}
bool LogFile::clearLapOffsets()
{
    return m_impl->markers().clearLapOffsets();
}
void LogFile::notifyOffsetsChanged()
{
    m_impl->markers().notifyOffsetsChanged();
}
void LogFile::setPendingMarkers(const std::vector<Marker>& markers, int32_t mode)
{
    m_impl->markers().setPendingMarkers(markers, mode);
}

// ---- maths ----
void LogFile::setFileMaths(const MathLibrary& library)
{
    m_impl->maths().setFileMaths(library);
}
const MathLibrary& LogFile::fileMaths() const
{
    return m_impl->maths().fileMaths();
}
void LogFile::addMathFunction(const MathFunction& function)
{
    m_impl->maths().addMathFunction(function);
}
void LogFile::updateMathFunction(const MathFunction& function)
{
    m_impl->maths().updateMathFunction(function);
}
void LogFile::removeMathFunction(const quor::Uuid& id)
{
    m_impl->maths().removeMathFunction(id);
}
void LogFile::addMathChannel(const LogChannelInfoPtr& channel)
{
    m_impl->maths().addMathChannel(channel);
}
void LogFile::updateMathChannel(const LogChannelInfoPtr& channel)
{
    m_impl->maths().updateMathChannel(channel);
}
void LogFile::removeMathChannel(const quor::Uuid& id)
{
    m_impl->maths().removeMathChannel(id);
}
void LogFile::setModelMathsFirst(const MathLibrary& library)
{
    m_impl->maths().setModelMathsFirst(library);
}
void LogFile::setModelMathsSecond(const MathLibrary& library)
{
    m_impl->maths().setModelMathsSecond(library);
}

// ---- cursor, laps, distance ----
void LogFile::setDistanceSettings(const DistanceSettings& settings)
{
    m_impl->distance().setSettings(settings);
}
LogChannelPtr LogFile::distanceChannel()
{
    return m_impl->distance().channel();
}
std::pair<double, double> LogFile::distanceRange()
{
    return m_impl->distance().range();
}
LapInformation LogFile::lapInformation()
{
    return m_impl->lapInformation();
}
bool LogFile::distanceReader(ChannelSampleReader& reader)
{
    return m_impl->distance().reader(reader);
}
std::pair<int64_t, int64_t> LogFile::timeRangeWithOffset(std::pair<int64_t, int64_t> range,
                                                         const LayerAlignment& alignment)
{
    return m_impl->distance().timeRangeWithOffset(range, alignment);
}
void LogFile::setCursor(const CursorRequest& request, bool force)
{
    m_impl->cursor().setCursor(request, force);
}
void LogFile::setLayerEntries(const std::vector<LayerEntry>& entries)
{
    m_impl->cursor().setLayerEntries(entries);
}
void LogFile::refreshLapStarts()
{
    m_impl->cursor().refreshLapStarts();
}
void LogFile::requestCursorData()
{
    m_impl->cursor().requestCursorData();
}
bool LogFile::isCursorDataCurrent()
{
    return m_impl->cursor().isCursorDataCurrent();
}
void LogFile::cursorData(CursorData& data, bool* current)
{
    m_impl->cursor().cursorData(data, current);
}
const CursorData& LogFile::guiCursorData() const
{
    return m_impl->cursor().guiCursorData();
}
void LogFile::setSegments(const std::vector<SegmentDefinition>& segments)
{
    m_impl->cursor().setSegments(segments);
}
LogDataFuturePtr LogFile::requestRange(const LogDataRange& input, int64_t baseTime, LogDataFuture::Completion callback)
{
    return m_impl->requests().requestRange(input, baseTime, std::move(callback));
}

// ---- signals ----
quor::Signal<LogFileError, LogFilePtr>& LogFile::loadFinished()
{
    return m_impl->notifier().loadFinished;
}
quor::Signal<LogFile*>& LogFile::distanceScaleChanged()
{
    return m_impl->notifier().distanceScaleChanged;
}
quor::Signal<LogFile*>& LogFile::markersChanged()
{
    return m_impl->notifier().markersChanged;
}
quor::Signal<LogFile*>& LogFile::cursorDataChanged()
{
    return m_impl->notifier().cursorDataChanged;
}
quor::Signal<LogFile*>& LogFile::lapDataChanged()
{
    return m_impl->notifier().lapDataChanged;
}
quor::Signal<LogFile*>& LogFile::baseUnitsChanged()
{
    return m_impl->notifier().baseUnitsChanged;
}
quor::Signal<LogFile*>& LogFile::channelsChanged()
{
    return m_impl->notifier().channelsChanged;
}
quor::Signal<LogFile*>& LogFile::offsetsChanged()
{
    return m_impl->notifier().offsetsChanged;
}
quor::Signal<LogChannel*>& LogFile::channelChanged()
{
    return m_impl->notifier().channelChanged;
}
quor::Signal<LogChannel*>& LogFile::peakDataChanged()
{
    return m_impl->notifier().peakDataChanged;
}
quor::Signal<>& LogFile::limitsChanged()
{
    return m_impl->notifier().limitsChanged;
}
quor::Signal<>& LogFile::mathInfoChanged()
{
    return m_impl->notifier().mathInfoChanged;
}

} // namespace zel
