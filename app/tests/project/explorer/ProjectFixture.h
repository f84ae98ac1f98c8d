// A small stand-in project for the project tree tests: it owns a log file model and a project model, passes the log
// file model's load and close events to the project model, and records what the model asks of its project.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/project/ProjectModel.h"
#include "core/archive/ArchiveXml.h"
#include "core/io/PathText.h"
#include "core/objects/GuardedObject.h"
#include "core/threads/EventHandlerList.h"
#include "tools/demolog/DemoLog.h"
#include "tools/testmain/TestSupport.h"
#include "views/layers/LogContextEvents.h"
#include "views/layers/LogFileModel.h"

namespace explorertest {

inline quor::String osString(const std::filesystem::path& path)
{
    return quor::fromOsPath(path.string().c_str());
}

class FixtureProject : public ProjectModelHost,
                       public quor::GuardedObject,
                       public quor::EventHandler<zel::events::LogLoaded>,
                       public quor::EventHandler<zel::events::LogClosed>,
                       public quor::EventHandler<zel::events::LayersChanged> {
public:
    FixtureProject() : m_logs(new zel::LogFileModel()), m_model(new ProjectModel(this))
    {
        m_logs->addEventHandler(this);
        m_logs->layers().addEventHandler(this);
    }
    ~FixtureProject() override
    {
        m_logs->removeEventHandler(this);
        m_logs->layers().removeEventHandler(this);
        m_model.reset();
        m_logs->stopAll();
        m_logs->removeAllLogFiles();
    }

    ProjectModel& model() { return *m_model; }
    zel::Layers& layers() { return m_logs->layers(); }

    zel::LogFileModel& logFiles() override { return *m_logs; }
    quor::String absoluteLogFilePath(const quor::String& name) override
    {
        if (zel::isAbsoluteLogPath(name) && !name.StartsWith(L"C:"))
            return name;
        return m_logsFolder.empty() ? name : quor::joinPath(m_logsFolder, name);
    }
    quor::String storedLogFileName(const quor::String& path) override
    {
        if (!m_logsFolder.empty() && path.StartsWith(m_logsFolder + L"/"))
            return path.Mid(m_logsFolder.size() + 1);
        return path;
    }
    quor::String projectFilePath() override { return m_projectFile; }
    void setViewTime(const zel::TimeRange& range) override { viewRanges.push_back(range); }
    void markModified() override { ++modified; }
    quor::String logRootFolder() override { return m_logRoot; }
    quor::String lastLogFolder() override { return m_lastLog; }

    void handle(const zel::events::LogLoaded& event) override
    {
        m_model->onLogLoaded(event);
        ++loaded;
    }
    void handle(const zel::events::LogClosed& event) override { m_model->onLogClosed(event.logFile); }
    void handle(const zel::events::LayersChanged&) override { m_model->notifyChanged(); }

    // Waits until every log of the model has reported its load.
    bool waitLoaded(int count)
    {
        return quor::test::pumpUntil([&] { return loaded >= count; }, std::chrono::milliseconds(20000));
    }

    quor::String writeFiles()
    {
        quor::ArchiveXml out(quor::Archive::Saving);
        out.beginElement(L"model");
        m_model->serialize(out, true);
        out.endElement();
        quor::String text;
        out.toString(text);
        return text.AfterFirst(L'>');
    }
    void readFiles(const quor::String& text, std::vector<quor::String>* warnings = nullptr, bool withFiles = true)
    {
        quor::ArchiveXml in(quor::Archive::Loading);
        in.fromString(text);
        if (warnings)
            in.warningSignal().connect([warnings](quor::String& w) { warnings->push_back(w); });
        in.beginElement(L"model");
        m_model->serialize(in, withFiles);
        in.endElement();
    }

    quor::String m_logsFolder;
    quor::String m_projectFile;
    quor::String m_logRoot;
    quor::String m_lastLog;
    std::vector<zel::TimeRange> viewRanges;
    int modified = 0;
    int loaded = 0;

private:
    quor::RCPtr<zel::LogFileModel> m_logs;
    quor::RCPtr<ProjectModel> m_model;
};

// A temporary folder with two demo logs, removed at the end.
class DemoLogFolder {
public:
    DemoLogFolder()
    {
        m_folder = std::filesystem::temp_directory_path() /
                   ("telvio-explorer-" + std::to_string(::getpid()) + "-" + std::to_string(s_counter++));
        std::filesystem::create_directories(m_folder);
    }
    ~DemoLogFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    std::filesystem::path writeLog(const std::string& name, const std::string& sub = {})
    {
        const std::filesystem::path folder = sub.empty() ? m_folder : m_folder / sub;
        std::filesystem::create_directories(folder);
        const std::filesystem::path path = folder / name;
        zel::demo::writeDemoLog(path);
        return path;
    }
    const std::filesystem::path& path() const { return m_folder; }

private:
    static inline int s_counter = 0;
    std::filesystem::path m_folder;
};

} // namespace explorertest
