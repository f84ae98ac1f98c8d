// The state of one log file behind its LogFile handle: the data source and what the file keeps of it (paths, error
// texts, activity, settings), the lock its parts share, and the parts that do the work: the loading and worker
// thread, the notifier of the GUI thread, the channels, the maths libraries, the distance map, the cursor and lap
// computations, the range requests and the markers.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/objects/GuardedObject.h"
#include "core/objects/RCPtr.h"
#include "core/text/String.h"
#include "logdata/source/LogFile.h"
#include "logdata/source/LogFileInfoRecord.h"
#include "logdata/source/LogFileLock.h"

namespace zel {

class LogFileChannels;
class LogFileCursor;
class LogFileDistance;
class LogFileMarkers;
class LogFileMaths;
class LogFileNotifier;
class LogFileRequests;
class LogFileThread;

class LogFileImpl : public quor::GuardedObject {
public:
    static constexpr const wchar_t* kGlobalLayerPath = L"zel:/global_layer";

    LogFileImpl(LogFile& owner, MathInfoProvider* context, LogFilePtr globalFile);
    ~LogFileImpl() override;
    LogFileImpl(const LogFileImpl&) = delete;
    LogFileImpl& operator=(const LogFileImpl&) = delete;

    // ---- the parts ----
    LogFile& owner() const { return m_owner; }
    LogFileLock& lock() const { return m_lock; }
    LogFileNotifier& notifier() const { return *m_notifier; }
    LogFileChannels& channels() const { return *m_channels; }
    LogFileMaths& maths() const { return *m_maths; }
    LogFileDistance& distance() const { return *m_distance; }
    LogFileCursor& cursor() const { return *m_cursor; }
    LogFileRequests& requests() const { return *m_requests; }
    LogFileMarkers& markers() const { return *m_markers; }
    LogFileThread& thread() const { return *m_thread; }
    // Whether the thread runs (cleared when it is told to stop).
    bool isRunning() const;

    // ---- host face ----
    void lapInfo(LogDataLapInfoPtr& laps);
    quor::String filePath();
    void threadOpenQin(EcuDefinitionPtr& definition, const EcuIdentity& identity);

    // ---- lifecycle (GUI thread) ----
    void open();
    void openGlobal();
    void close();
    void setFileName(const quor::String& path);
    bool save(quor::String* error, const quor::String& path);

    // ---- state ----
    bool isLoaded() const;
    bool isGlobalFile() const { return m_isGlobalFile; }
    quor::String displayName();
    quor::String errorText();
    bool isStreamed();
    LogFileInfoRecord fileInfo();
    bool isActive();
    void setActive(bool active);
    LogDataSourcePtr dataSource();
    const LogFilePtr& globalFile() const { return m_globalFile; }
    // The source while the file is loaded; null otherwise.
    LogDataSourcePtr loadedSource();
    // Whether the last load succeeded and no close came after it (any thread).
    bool loadSucceeded() const { return m_loaded.load() != 0; }

    // ---- settings ----
    int32_t sourceSetting();
    void setSourceSetting(uint8_t kind);
    void setFileActivation(bool enabled);
    void setPeakData(bool enabled);

    // ---- lap information (GUI thread) ----
    // The lap information of the loaded log: the lap table's end time and generation and one entry per lap with the
    // distance at its start. Valid while the log is loaded with a lap table and neither its laps nor its distance
    // map are due for a rebuild; empty and not valid while not loaded.
    LapInformation lapInformation();

    // ---- the load and the worker ----
    // Whether the source activates on demand (the setting the load opens it with).
    bool fileActivation();
    // Makes the opened source the file's source and takes its file information (worker thread).
    void attachSource(const LogDataSourcePtr& source);
    // Publishes the outcome of the load (worker thread) and posts its notice. A close that stopped the thread after
    // the load decided it succeeded turns the success into "Aborted loading".
    void finishLoad(bool success, quor::String error);

    // ---- with the lock held ----
    const LogDataSourcePtr& sourceLocked() const { return m_source; }
    bool attachedAndLoaded() const;
    bool isActiveLocked() const { return m_active; }

private:
    // Drops the file's own references to the channels of its source (no thread may run).
    void releaseChannelReferences();

    LogFile& m_owner;
    mutable LogFileLock m_lock;

    // The load.
    std::atomic<int> m_loaded{0};
    bool m_isGlobalFile = false;
    bool m_active = true;
    LogDataSourcePtr m_source;
    LogFilePtr m_globalFile;

    // Texts.
    quor::String m_filePath;
    quor::String m_displayName;
    quor::String m_openedPath;
    quor::String m_workerError;
    quor::String m_guiError;

    // File information and settings.
    LogFileInfoRecord m_fileInfoWorker;
    LogFileInfoRecord m_fileInfoGui;
    bool m_fileInfoGuiTaken = false;
    bool m_fileActivation = true;
    bool m_peakData = true;
    int32_t m_sourceSetting = -1;

    // The lap entries last taken and what they were taken from: the lap table, the distance channel and its data
    // generation. Under the lock; dropped with the channels.
    LapInformation m_lapInformation;
    LogDataLapInfoPtr m_lapInformationTable;
    LogChannelPtr m_lapInformationChannel;
    uint32_t m_lapInformationGeneration = 0;

    // The parts, made in this order and destroyed the other way round (the thread first).
    std::unique_ptr<LogFileNotifier> m_notifier;
    std::unique_ptr<LogFileChannels> m_channels;
    std::unique_ptr<LogFileMaths> m_maths;
    std::unique_ptr<LogFileDistance> m_distance;
    std::unique_ptr<LogFileCursor> m_cursor;
    std::unique_ptr<LogFileRequests> m_requests;
    std::unique_ptr<LogFileMarkers> m_markers;
    std::unique_ptr<LogFileThread> m_thread;
};

} // namespace zel
