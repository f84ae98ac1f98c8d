#include "logdata/source/LogDataSourceGlobal.h"

#include <memory>

namespace zel {

LogDataSourceGlobal::LogDataSourceGlobal(LogDataSourceHost* host) : LogDataSource(host)
{
    // Only maths that use layers belong to the global layer.
    m_globalLayer = 1;
}

LogDataSourceGlobal::~LogDataSourceGlobal() = default;

bool LogDataSourceGlobal::isStreamed()
{
    return false;
}

quor::String LogDataSourceGlobal::notes()
{
    return {};
}

quor::String LogDataSourceGlobal::metaNotes()
{
    return {};
}

void LogDataSourceGlobal::setNotes(const quor::String&)
{
}

void LogDataSourceGlobal::setMetaNotes(const quor::String&)
{
}

void LogDataSourceGlobal::setLoggerVersion(const quor::String&)
{
}

void LogDataSourceGlobal::setLoggerSerial(const quor::String&)
{
}

bool LogDataSourceGlobal::save(quor::String* error, const quor::String&)
{
    if (error)
        *error = quor::translate(L"Cannot save global maths data source");
    return false;
}

void LogDataSourceGlobal::storeChannelInfo(const LogChannelInfoPtr&)
{
}

uint64_t LogDataSourceGlobal::readSamples(uint64_t, SampleRequest&, uint64_t& nextIndex)
{
    nextIndex = 0;
    return 0;
}

bool LogDataSourceGlobal::indexAtTime(uint64_t, int64_t, uint64_t& index)
{
    index = 0;
    return false;
}

int64_t LogDataSourceGlobal::timeAtIndex(uint64_t, uint64_t)
{
    return 0;
}

bool LogDataSourceGlobal::channelExtent(const LogChannel&, int64_t*, int64_t*)
{
    return false;
}

void LogDataSourceGlobal::channelDuration(int64_t& time, const LogChannel&)
{
    time = 0;
}

bool LogDataSourceGlobal::copyToDocument(void*)
{
    return false;
}

void* LogDataSourceGlobal::createSetup()
{
    return nullptr;
}

bool LogDataSourceGlobal::exportLog(const quor::String&, const std::vector<quor::String>&)
{
    return false;
}

quor::String LogDataSourceGlobal::sourceName()
{
    return {};
}

void LogDataSourceGlobal::fileInfo(LogFileInfoRecord& record)
{
    record.channelCount = 0;
    record.mathsCount = 0;
    record.endTime = 0;
    record.lapMarkerKind = 255;
    record.flag = 1;
}

void LogDataSourceGlobal::channelInfoAt(LogChannelInfoPtr& info, uint64_t)
{
    info = std::make_shared<LogChannelInfo>();
}

void LogDataSourceGlobal::storedMathsAt(LogChannelInfoPtr& info, uint64_t)
{
    info = std::make_shared<LogChannelInfo>();
}

void LogDataSourceGlobal::activeChanged(bool)
{
}

void LogDataSourceGlobal::assignLapMarkerKind(uint8_t)
{
}

bool LogDataSourceGlobal::openImpl(const quor::String&, quor::String* error, ChannelsStateImpl& state)
{
    if (error)
        error->clear();
    LogDataMarkerInfoPtr markers(new LogDataMarkerInfo);
    markers->markers = savedMarkers();
    installMarkerInfo(std::move(markers));
    // No file descriptions: only the internal channels.
    buildChannels(*this, state);
    rebuildIndexes(state);
    // Without markers or recorded data the global layer has no laps and ends at 0.
    installLapInfo(LogDataLapInfoPtr(new LogDataLapInfo));
    return true;
}

void LogDataSourceGlobal::closeImpl()
{
}

} // namespace zel
