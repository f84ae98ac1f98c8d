#include "app/project/AppProject.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/archive/Archive.h"
#include "core/io/FileInfo.h"
#include "core/io/PathText.h"
#include "logdata/source/LogDataSource.h"

namespace {

// The children of "data" in writing order, as the full project writes them; the stand-in writes its own ones in
// their places and every kept one where it belongs.
const wchar_t* const kDataOrder[] = {
    L"images",         L"snap",       L"notes",        L"settings",         L"distance_config",
    L"model",          L"channels",   L"layers",       L"global_maths",     L"global_adjustment_channels",
    L"selected_range", L"view_range", L"main_palette", L"project_settings", L"track"};

bool isOwnElement(const quor::String& name)
{
    return name == L"snap" || name == L"notes" || name == L"settings" || name == L"model";
}

bool isKnownElement(const quor::String& name)
{
    return std::any_of(std::begin(kDataOrder), std::end(kDataOrder),
                       [&](const wchar_t* known) { return name == known; });
}

// Two paths name the same file: equal texts, or one file found through both.
bool samePath(const quor::String& a, const quor::String& b)
{
    return a == b || quor::isSameFile(a, b);
}

} // namespace

AppProject::AppProject() : m_model(new zel::LogFileModel)
{
    m_model->addEventHandler(this);
}

AppProject::~AppProject()
{
    m_model->removeEventHandler(this);
    m_model->stopAll();
}

void AppProject::addEventHandler(quor::GuardedObject* handler)
{
    m_handlers.add(handler);
}

void AppProject::removeEventHandler(quor::GuardedObject* handler)
{
    m_handlers.remove(handler);
}

// ---------------------------------------------------------------------------------------------------------------
// Logs

bool AppProject::openLogFile(const quor::String& path)
{
    if (path.empty())
        return false;
    setModified();
    if (const zel::LogFilePtr earlier = findLogFile(path))
        m_model->removeLogFile(earlier.get());
    const zel::LogFilePtr log = m_model->openLogFile(path);
    log->open();
    // The first log of a project without a main layer becomes the main layer once it has loaded.
    if (!m_model->mainLayer() && m_model->pendingLayerFileName().empty())
        m_model->openAsLayer(path);
    return true;
}

void AppProject::closeAllLogs()
{
    if (m_model->logFileCount() == 0)
        return;
    setModified();
    m_model->removeAllLogFiles();
}

void AppProject::closeLog(zel::LogFile* log)
{
    if (!m_model->isKnownLogFile(log))
        return;
    setModified();
    m_model->removeLogFile(log);
}

void AppProject::stopLoading()
{
    m_model->stopAll();
}

size_t AppProject::logFileCount() const
{
    return m_model->logFileCount();
}

zel::LogFilePtr AppProject::logFileAt(size_t index) const
{
    return m_model->logFileAt(index);
}

zel::LogFilePtr AppProject::findLogFile(const quor::String& path) const
{
    const size_t count = m_model->logFileCount();
    for (size_t i = 0; i < count; ++i) {
        const zel::LogFilePtr log = m_model->logFileAt(i);
        if (log && samePath(log->filePath(), path))
            return log;
    }
    return {};
}

bool AppProject::isFullyLoaded(const zel::LogFile& log)
{
    return log.isLoaded() && log.dataSource();
}

void AppProject::setPrimaryViewDeferred(const quor::String& path)
{
    m_model->openAsLayer(path);
}

const quor::String& AppProject::pendingPrimaryView() const
{
    return m_model->pendingLayerFileName();
}

zel::LogFilePtr AppProject::mainLayerLogFile() const
{
    return zel::LogFilePtr(zel::mainLayerLogFile(m_model->layers()));
}

void AppProject::handle(const zel::events::LogLoaded& event)
{
    m_handlers.deliver(event);
}

void AppProject::handle(const zel::events::LogClosed& event)
{
    m_handlers.deliver(event);
}

void AppProject::handle(const zel::events::LayersChanged& event)
{
    m_handlers.deliver(event);
}

// ---------------------------------------------------------------------------------------------------------------
// Settings

int32_t AppProject::plotMode() const
{
    return m_model->plotMode();
}

void AppProject::setPlotMode(int32_t mode)
{
    if (mode == m_model->plotMode())
        return;
    m_model->setPlotMode(mode);
    setModified();
}

void AppProject::setSnapEnabled(bool enabled)
{
    if (enabled == m_snapEnabled)
        return;
    m_snapEnabled = enabled;
    setModified();
}

void AppProject::setNotes(const quor::String& notes)
{
    if (notes == m_notes)
        return;
    m_notes = notes;
    setModified();
}

// ---------------------------------------------------------------------------------------------------------------
// The project file

quor::String AppProject::resolvedLogsFolder() const
{
    if (m_logsFolder.empty() || quor::isAbsolutePath(m_logsFolder) || m_filePath.empty())
        return m_logsFolder;
    return quor::joinPath(quor::getParentPath(m_filePath), m_logsFolder);
}

quor::String AppProject::absoluteLogFilePath(const quor::String& name) const
{
    if (name.empty() || quor::isAbsolutePath(name))
        return name;
    const quor::String logs = resolvedLogsFolder();
    if (!logs.empty())
        return quor::joinPath(logs, name);
    if (!m_filePath.empty())
        return quor::joinPath(quor::getParentPath(m_filePath), name);
    return name;
}

quor::String AppProject::storedLogFileName(const quor::String& path) const
{
    const quor::String logs = resolvedLogsFolder();
    if (logs.empty() || !quor::isAbsolutePath(logs))
        return path;
    const std::filesystem::path folder = std::filesystem::path(quor::toOsPath(logs)).lexically_normal();
    const std::filesystem::path file = std::filesystem::path(quor::toOsPath(path)).lexically_normal();
    const std::filesystem::path relative = file.lexically_relative(folder);
    if (relative.empty() || relative.begin()->string() == "..")
        return path;
    return quor::fromOsPath(relative.string().c_str());
}

void AppProject::serialize(quor::Archive& archive, bool withFiles)
{
    if (archive.isLoading()) {
        // Children of any name are kept before the known ones are read: their positions are the document's.
        keepUnknownChildren(archive);
        {
            quor::ArchiveElementScope snap(archive);
            if (snap.begin(L"snap")) {
                quor::String enabled;
                if (archive.attribute(L"enabled", enabled))
                    m_snapEnabled = enabled == L"1" || enabled.IsSameAs(L"true", false);
                int mode = m_snapMode;
                if (archive.attribute(L"mode", mode))
                    m_snapMode = mode;
                int divisor = static_cast<int>(m_snapDivisor);
                if (archive.attribute(L"divisor", divisor) && divisor > 0)
                    m_snapDivisor = static_cast<uint32_t>(divisor);
            }
        }
        archive.serializeText(L"notes", m_notes);
        {
            quor::ArchiveElementScope settings(archive);
            quor::ArchiveElementScope folders(archive);
            if (settings.begin(L"settings") && folders.begin(L"folders")) {
                archive.serialize(L"project", m_projectFolder);
                archive.serialize(L"logs", m_logsFolder);
            }
        }
        serializeFiles(archive, withFiles);
        return;
    }

    for (const wchar_t* name : kDataOrder) {
        if (!isOwnElement(name)) {
            writeKept(archive, name);
            continue;
        }
        const quor::String element(name);
        if (element == L"snap") {
            quor::ArchiveElementScope snap(archive);
            snap.begin(L"snap");
            quor::String enabled = m_snapEnabled ? L"true" : L"false";
            int mode = m_snapMode;
            int divisor = static_cast<int>(m_snapDivisor);
            archive.attribute(L"enabled", enabled);
            archive.attribute(L"mode", mode);
            archive.attribute(L"divisor", divisor);
        } else if (element == L"notes") {
            archive.serializeText(L"notes", m_notes);
        } else if (element == L"settings") {
            quor::ArchiveElementScope settings(archive);
            quor::ArchiveElementScope folders(archive);
            settings.begin(L"settings");
            folders.begin(L"folders");
            archive.serialize(L"project", m_projectFolder);
            archive.serialize(L"logs", m_logsFolder);
        } else if (element == L"model") {
            serializeFiles(archive, withFiles);
        }
    }
    for (const KeptRecord& kept : m_kept) {
        if (!isKnownElement(kept.name))
            writeKept(archive, kept.name);
    }
}

void AppProject::serializeFiles(quor::Archive& archive, bool withFiles)
{
    quor::ArchiveElementScope model(archive);
    model.begin(L"model");
    if (!withFiles)
        return;
    quor::ArchiveElementScope files(archive);
    if (archive.isSaving()) {
        files.begin(L"files");
        int version = 1;
        archive.attribute(L"version", version);
        const zel::LogFilePtr main = mainLayerLogFile();
        for (size_t i = 0; i < m_model->logFileCount(); ++i) {
            const zel::LogFilePtr log = m_model->logFileAt(i);
            quor::ArchiveElementScope file(archive);
            file.begin(L"file");
            quor::String name = storedLogFileName(log->filePath());
            archive.attribute(L"name", name);
            if (log == main) {
                quor::String primary = L"true";
                archive.attribute(L"is_primary", primary);
            }
        }
        return;
    }
    if (!files.begin(L"files"))
        return;
    std::vector<quor::String> paths;
    quor::String primary;
    for (;;) {
        quor::ArchiveElementScope file(archive);
        if (!file.begin(L"file"))
            break;
        quor::String name;
        archive.attribute(L"name", name);
        quor::String isPrimary;
        archive.attribute(L"is_primary", isPrimary);
        const quor::String path = absoluteLogFilePath(name);
        if (name.empty() || !quor::pathExists(path)) {
            quor::String warning = L"File not found: " + name;
            archive.warning(warning);
            continue;
        }
        paths.push_back(path);
        if (primary.empty() && (isPrimary == L"1" || isPrimary.IsSameAs(L"true", false)))
            primary = path;
    }
    // The primary log (else the first) becomes the main layer once it loads; the others load at a lower
    // priority.
    const quor::String main = primary.empty() && !paths.empty() ? paths.front() : primary;
    for (const quor::String& path : paths) {
        const zel::LogFilePtr log = m_model->openLogFile(path);
        log->setBackgroundLoading(path != main);
        log->open();
    }
    if (!main.empty())
        m_model->openAsLayer(main);
}

void AppProject::keepUnknownChildren(quor::Archive& archive)
{
    m_kept.clear();
    if (!archive.beginFirstChild())
        return;
    do {
        const quor::String name = archive.elementName();
        if (!name.empty() && !isOwnElement(name)) {
            if (quor::RCPtr<quor::ArchiveMemento> record = archive.createMemento())
                m_kept.push_back({name, std::move(record)});
        }
        archive.endElement();
    } while (archive.beginNextChild());
}

void AppProject::writeKept(quor::Archive& archive, const quor::String& name)
{
    for (const KeptRecord& kept : m_kept) {
        if (kept.name != name)
            continue;
        quor::ArchiveElementScope element(archive);
        element.begin(name.wc_str());
        // A clone: the kept record stays at its place for the next write.
        if (quor::RCPtr<quor::ArchiveMemento> copy = kept.record->clone())
            copy->copyContentTo(archive);
    }
}

void AppProject::clearSerializationTables()
{
}
