#include "logdata/source/LogFileChannels.h"

#include <algorithm>

#include "logdata/source/LogDataSource.h"
#include "logdata/source/LogFileCursor.h"
#include "logdata/source/LogFileImpl.h"
#include "logdata/source/LogFileMaths.h"
#include "logdata/source/LogFileNotifier.h"

namespace zel {

LogFileChannels::LogFileChannels(LogFileImpl& file) : m_file(file)
{
}

LogFileChannels::~LogFileChannels() = default;

LogChannelPtr LogFileChannels::findChannel(const quor::String& name)
{
    LogFileLock::Guard lock(m_file.lock());
    if (m_file.attachedAndLoaded()) {
        if (LogChannelPtr channel = m_file.sourceLocked()->channelByName(name))
            return channel;
    }
    if (const LogFilePtr& global = m_file.globalFile())
        return global->findChannel(name);
    return nullptr;
}

void LogFileChannels::allChannels(std::vector<LogChannelPtr>& channels)
{
    channels.clear();
    const LogDataSourcePtr source = m_file.loadedSource();
    if (!source)
        return;
    source->appendChannels(channels);
    const LogFilePtr& global = m_file.globalFile();
    if (!global)
        return;
    LogDataSourcePtr globalSource = global->dataSource();
    if (globalSource && global->isLoaded())
        globalSource->appendChannels(channels);
}

void LogFileChannels::allChannelInfos(std::vector<LogChannelInfoPtr>& infos)
{
    infos.clear();
    const LogDataSourcePtr source = m_file.loadedSource();
    if (!source)
        return;
    source->appendChannelInfos(infos);
    const LogFilePtr& global = m_file.globalFile();
    if (!global)
        return;
    LogDataSourcePtr globalSource = global->dataSource();
    if (globalSource && global->isLoaded())
        globalSource->appendChannelInfos(infos);
}

void LogFileChannels::notifyChannelListChanged()
{
    LogFileLock::Guard lock(m_file.lock());
    m_listDirty = true;
    m_file.lock().wakeAll();
}

void LogFileChannels::rebuildNames()
{
    {
        LogFileLock::Guard lock(m_file.lock());
        std::vector<quor::String> names;
        if (const LogDataSourcePtr& source = m_file.sourceLocked())
            source->channelNames(names);
        if (const LogFilePtr& global = m_file.globalFile()) {
            std::vector<quor::String> globalNames;
            if (LogDataSourcePtr globalSource = global->dataSource())
                globalSource->channelNames(globalNames);
            for (const quor::String& name : globalNames) {
                if (std::find(names.begin(), names.end(), name) == names.end())
                    names.push_back(name);
            }
        }
        m_namesWorker = std::move(names);
        m_rebuildNeeded = 0;
        m_file.notifier().setChannelNamesPending();
        m_file.maths().markInfoDirty();
        m_file.cursor().markReadersStale();
        m_file.cursor().markDirty();
    }
    m_file.notifier().post();
}

} // namespace zel
