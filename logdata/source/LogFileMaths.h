// The maths of a log file: the maths information its channels compile with (built on the GUI thread, asked for
// from any thread), the file's own maths library and the two libraries of the log file model, and their pushes
// into the data source on the worker.
#pragma once

#include <atomic>
#include <memory>

#include "core/objects/GuardedObject.h"
#include "core/objects/Signal.h"
#include "core/text/String.h"
#include "logdata/source/MathInfo.h"

namespace quor::units {
class UnitsModel;
}

namespace zel {

class LogFileImpl;

class LogFileMaths : public quor::GuardedObject {
public:
    // context: who gives the file's maths information (may be null).
    LogFileMaths(LogFileImpl& file, MathInfoProvider* context);
    ~LogFileMaths() override;
    LogFileMaths(const LogFileMaths&) = delete;
    LogFileMaths& operator=(const LogFileMaths&) = delete;

    // ---- maths information ----
    // On the GUI thread: builds it when it is out of date. Elsewhere: asks the GUI thread and waits; null once the
    // thread is told to stop.
    void getMathInfo(MathInfoPtr& info);
    // The information built last, else getMathInfo.
    void currentMathInfo(MathInfoPtr& info);
    // Forgets the context (GUI thread): its owner is going away while the file may live on.
    void clearContext();
    // The information is rebuilt when next asked for (any thread).
    void markInfoDirty() { m_mathInfoDirty = true; }
    // The units the file converts with when its maths information has none.
    const std::shared_ptr<quor::units::UnitsModel>& units() const { return m_units; }

    // ---- libraries (GUI thread) ----
    void setFileMaths(const MathLibrary& library);
    const MathLibrary& fileMaths() const { return m_fileMaths; }
    void addMathFunction(const MathFunction& function);
    void updateMathFunction(const MathFunction& function);
    void removeMathFunction(const quor::Uuid& id);
    void addMathChannel(const LogChannelInfoPtr& channel);
    void updateMathChannel(const LogChannelInfoPtr& channel);
    void removeMathChannel(const quor::Uuid& id);
    void setModelMathsFirst(const MathLibrary& library);
    void setModelMathsSecond(const MathLibrary& library);

    // ---- pushes into the data source (worker thread) ----
    struct DuePushes {
        bool file = false;
        bool modelFirst = false;
        bool modelSecond = false;
        bool any() const { return file || modelFirst || modelSecond; }
    };
    // The pushes waiting (the file's lock held).
    DuePushes duePushes() const { return {m_fileMathsDirty, m_modelMathsFirstDirty, m_modelMathsSecondDirty}; }
    // Whether the source takes the file's own maths (the file's lock held; set by the load).
    void setTakesFileMaths(bool takes) { m_takesFileMaths = takes; }
    void pushFileMaths();
    void pushModelMathsFirst();
    void pushModelMathsSecond();

private:
    void buildOnGuiThread(MathInfoPtr& info);
    void notifyFunctionName(const quor::String& name);
    // The worker's copy of the file maths changed (the file's lock held): a file that takes them pushes them again.
    void fileMathsChanged();

    LogFileImpl& m_file;
    MathInfoProvider* m_context;
    quor::SignalConnection m_contextConnection;
    std::atomic<bool> m_mathInfoDirty{true};
    MathInfoPtr m_mathInfo;
    bool m_mathInfoRequested = false;
    std::shared_ptr<quor::units::UnitsModel> m_units;

    bool m_takesFileMaths = true;
    MathLibrary m_fileMaths;
    MathLibrary m_fileMathsWorker;
    MathLibrary m_modelMathsFirst;
    MathLibrary m_modelMathsSecond;
    bool m_fileMathsDirty = false;
    bool m_modelMathsFirstDirty = false;
    bool m_modelMathsSecondDirty = false;
};

} // namespace zel
