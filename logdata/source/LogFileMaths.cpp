#include "logdata/source/LogFileMaths.h"

#include "core/objects/MessageDelegate.h"
#include "core/objects/MessageDelegateServer.h"
#include "logdata/source/LogDataSource.h"
#include "logdata/source/LogFileChannels.h"
#include "logdata/source/LogFileImpl.h"
#include "logdata/source/LogFileNotifier.h"
#include "units/units/BuiltInUnits.h"
#include "units/units/UnitsModel.h"

namespace zel {

LogFileMaths::LogFileMaths(LogFileImpl& file, MathInfoProvider* context)
    : m_file(file), m_context(context), m_units(std::make_shared<quor::units::UnitsModel>(quor::units::builtInUnits()))
{
    if (!m_context)
        return;
    quor::GuardedPtr<LogFileMaths> self(this);
    m_contextConnection = m_context->mathInfoChangedSignal().connect(this, [self]() {
        LogFileMaths* maths = self.get();
        if (!maths)
            return;
        {
            LogFileLock::Guard lock(maths->m_file.lock());
            maths->m_mathInfoDirty = true;
        }
        maths->m_file.notifier().mathInfoChanged.emit();
        std::vector<LogChannelPtr> channels;
        maths->m_file.channels().allChannels(channels);
        for (const LogChannelPtr& channel : channels)
            channel->refreshProgram();
    });
}

LogFileMaths::~LogFileMaths()
{
    m_contextConnection.disconnect();
}

void LogFileMaths::clearContext()
{
    m_contextConnection.disconnect();
    m_context = nullptr;
    m_mathInfoDirty = true;
}

// ---------------------------------------------------------------------------------------------------------------
// Maths information

void LogFileMaths::buildOnGuiThread(MathInfoPtr& info)
{
    LogFileLock& fileLock = m_file.lock();
    if (m_mathInfoDirty) {
        MathInfoPtr built;
        MathInfoPtr contextInfo;
        if (m_context)
            m_context->getMathInfo(contextInfo);
        if (contextInfo) {
            built = MathInfoPtr(new MathInfo(*contextInfo));
            built->channels.clear();
        } else {
            built = MathInfoPtr(new MathInfo());
            built->units = m_units;
        }
        m_file.channels().allChannelInfos(built->channels);
        {
            LogFileLock::Guard lock(fileLock);
            m_mathInfo = built;
            m_mathInfoRequested = false;
            fileLock.wakeAll();
        }
        m_mathInfoDirty = false;
        info = built;
        return;
    }
    LogFileLock::Guard lock(fileLock);
    info = m_mathInfo;
    m_mathInfoRequested = false;
    fileLock.wakeAll();
}

void LogFileMaths::getMathInfo(MathInfoPtr& info)
{
    if (quor::isMainThread()) {
        buildOnGuiThread(info);
        return;
    }
    info.reset();
    LogFileLock& fileLock = m_file.lock();
    LogFileLock::Guard lock(fileLock);
    while (m_file.isRunning() && !m_mathInfo) {
        if (!m_mathInfoRequested) {
            m_mathInfoRequested = true;
            quor::GuardedPtr<LogFileMaths> self(this);
            quor::MessageDelegateServer::instance().post(new quor::MessageDelegate0([self]() {
                if (LogFileMaths* maths = self.get()) {
                    MathInfoPtr unused;
                    maths->getMathInfo(unused);
                }
            }));
        }
        fileLock.wait();
    }
    if (!m_file.isRunning())
        return;
    info = m_mathInfo;
}

void LogFileMaths::currentMathInfo(MathInfoPtr& info)
{
    {
        LogFileLock::Guard lock(m_file.lock());
        if (m_mathInfo) {
            info = m_mathInfo;
            return;
        }
    }
    getMathInfo(info);
}

// ---------------------------------------------------------------------------------------------------------------
// Libraries

void LogFileMaths::fileMathsChanged()
{
    if (m_takesFileMaths) {
        m_fileMathsDirty = true;
        m_file.lock().wakeAll();
    }
}

void LogFileMaths::setFileMaths(const MathLibrary& library)
{
    m_fileMaths = library;
    LogFileLock::Guard lock(m_file.lock());
    m_fileMathsWorker = library;
    fileMathsChanged();
}

void LogFileMaths::notifyFunctionName(const quor::String& name)
{
    std::vector<LogChannelPtr> channels;
    m_file.channels().allChannels(channels);
    for (const LogChannelPtr& channel : channels)
        channel->onMathFunctionChanged(name);
}

void LogFileMaths::addMathFunction(const MathFunction& function)
{
    if (!m_fileMaths.addFunction(function))
        return;
    {
        LogFileLock::Guard lock(m_file.lock());
        m_fileMathsWorker.addFunction(function);
        fileMathsChanged();
    }
    notifyFunctionName(function.name);
}

void LogFileMaths::updateMathFunction(const MathFunction& function)
{
    MathFunction previous;
    if (!m_fileMaths.updateFunction(function, &previous))
        return;
    {
        LogFileLock::Guard lock(m_file.lock());
        m_fileMathsWorker.updateFunction(function);
        fileMathsChanged();
    }
    notifyFunctionName(previous.name);
    if (previous.name != function.name)
        notifyFunctionName(function.name);
}

void LogFileMaths::removeMathFunction(const quor::Uuid& id)
{
    MathFunction removed;
    if (!m_fileMaths.removeFunction(id, &removed))
        return;
    {
        LogFileLock::Guard lock(m_file.lock());
        m_fileMathsWorker.removeFunction(id);
        fileMathsChanged();
    }
    notifyFunctionName(removed.name);
}

void LogFileMaths::addMathChannel(const LogChannelInfoPtr& channel)
{
    m_fileMaths.addChannel(channel);
    LogFileLock::Guard lock(m_file.lock());
    m_fileMathsWorker.addChannel(channel);
    fileMathsChanged();
}

void LogFileMaths::updateMathChannel(const LogChannelInfoPtr& channel)
{
    m_fileMaths.updateChannel(channel);
    LogFileLock::Guard lock(m_file.lock());
    // The worker's copy drops its descriptions after each push: an update of one it no longer holds adds it.
    if (!m_fileMathsWorker.updateChannel(channel))
        m_fileMathsWorker.addChannel(channel);
    fileMathsChanged();
}

void LogFileMaths::removeMathChannel(const quor::Uuid& id)
{
    m_fileMaths.removeChannel(id);
    LogFileLock::Guard lock(m_file.lock());
    m_fileMathsWorker.removeChannel(id);
    fileMathsChanged();
}

void LogFileMaths::setModelMathsFirst(const MathLibrary& library)
{
    LogFileLock::Guard lock(m_file.lock());
    m_modelMathsFirst = library;
    m_modelMathsFirstDirty = true;
    m_file.lock().wakeAll();
}

void LogFileMaths::setModelMathsSecond(const MathLibrary& library)
{
    LogFileLock::Guard lock(m_file.lock());
    m_modelMathsSecond = library;
    m_modelMathsSecondDirty = true;
    m_file.lock().wakeAll();
}

// ---------------------------------------------------------------------------------------------------------------
// Pushes (worker thread)

void LogFileMaths::pushFileMaths()
{
    MathLibrary library;
    bool takes = false;
    LogDataSourcePtr source;
    {
        LogFileLock::Guard lock(m_file.lock());
        takes = m_takesFileMaths;
        if (takes)
            library = m_fileMathsWorker;
        m_fileMathsWorker.clearChannels();
        m_fileMathsDirty = false;
        source = m_file.sourceLocked();
    }
    if (!takes || !source)
        return;
    MathInfoPtr info;
    if (!library.channels().empty())
        getMathInfo(info);
    if (source->updateMathsGroupA(library, info))
        m_file.channels().requestRebuild();
}

void LogFileMaths::pushModelMathsFirst()
{
    MathLibrary library;
    bool takes = false;
    LogDataSourcePtr source;
    {
        LogFileLock::Guard lock(m_file.lock());
        takes = m_takesFileMaths;
        library = takes ? m_modelMathsFirst : m_modelMathsFirst.cloneDeep();
        m_modelMathsFirst.clearChannels();
        m_modelMathsFirstDirty = false;
        source = m_file.sourceLocked();
    }
    if (!source)
        return;
    if (!takes) {
        // A file that keeps its own maths gets the model's channels without their expressions.
        for (const LogChannelInfoPtr& channel : library.channels()) {
            channel->setSourceText(quor::String());
            channel->setFlag(Flag17, false);
        }
    }
    MathInfoPtr info;
    if (!library.channels().empty())
        getMathInfo(info);
    if (source->updateMathsGroupB(library, info))
        m_file.channels().requestRebuild();
}

void LogFileMaths::pushModelMathsSecond()
{
    MathLibrary library;
    LogDataSourcePtr source;
    {
        LogFileLock::Guard lock(m_file.lock());
        library = m_modelMathsSecond;
        m_modelMathsSecond.clearChannels();
        m_modelMathsSecondDirty = false;
        source = m_file.sourceLocked();
    }
    if (!source)
        return;
    MathInfoPtr info;
    if (!library.channels().empty())
        getMathInfo(info);
    if (source->updateMathsGroupC(library, info))
        m_file.channels().requestRebuild();
}

} // namespace zel
