#include "app/project/ProjectModel.h"

#include <algorithm>

#include <wx/colour.h>
#include <wx/defs.h>

#include "app/project/ProjectItemLog.h"
#include "core/archive/Archive.h"
#include "core/diag/Exception.h"
#include "core/io/FileInfo.h"
#include "core/io/PathText.h"
#include "gui/wx/DialogButton.h"
#include "gui/wx/MessageBox.h"
#include "logdata/source/LogFileImpl.h"
#include "logdata/source/LogFileThread.h"
#include "views/layers/LogFileModel.h"

using quor::ModelIndex;
using quor::String;

ProjectModel::ProjectModel(ProjectModelHost* host) : m_host(host), m_root(new ProjectItemRoot(this))
{
}

ProjectModel::~ProjectModel()
{
    // Views may hold rows longer than the model: those rows must not reach it any more.
    m_root->forgetModel();
    // Every loading thread is asked to stop before any is joined, so they wind down together.
    for (const auto& entry : m_entries)
        if (entry->logFile)
            entry->logFile->impl().thread().stop();
    for (const auto& entry : m_entries)
        if (entry->logFile)
            entry->logFile->impl().thread().join();
    m_entries.clear();
    m_root->clearChildren();
    m_root.reset();
}

// ---- the model ----

AbstractProjectItem* ProjectModel::itemAt(const ModelIndex& index) const
{
    auto* parent = dynamic_cast<AbstractProjectItem*>(index.node());
    if (!parent || index.row() < 0 || size_t(index.row()) >= parent->childCount())
        return nullptr;
    return parent->children()[size_t(index.row())].get();
}

quor::Variant ProjectModel::data(const ModelIndex& index, int role) const
{
    const AbstractProjectItem* item = itemAt(index);
    if (!item)
        return {};
    if (role == quor::ModelRole::Display)
        return quor::Variant(item->text(index.column()));
    if (role == quor::ModelRole::ToolTip)
        return quor::Variant(item->toolTip());
    return {};
}

String ProjectModel::text(const ModelIndex& index, int role) const
{
    const AbstractProjectItem* item = itemAt(index);
    if (!item)
        return {};
    if (role == quor::ModelRole::Display)
        return item->text(index.column());
    if (role == quor::ModelRole::ToolTip)
        return item->toolTip();
    return {};
}

bool ProjectModel::setData(const ModelIndex& index, int role, const quor::Variant& value)
{
    AbstractProjectItem* item = itemAt(index);
    if (!item || index.column() != 0 || role != quor::ModelRole::Display ||
        (item->flags() & ProjectItemFlags::CanRename) == 0)
        return false;
    item->setName(value.toString());
    quor::ModelSelection changedCells;
    changedCells.append(index);
    notifyChanged(changedCells);
    return true;
}

int ProjectModel::rowCount(const ModelIndex& parent) const
{
    if (!parent.isValid())
        return int(m_root->childCount());
    const AbstractProjectItem* item = itemAt(parent);
    return item ? int(item->childCount()) : 0;
}

int ProjectModel::columnCount(const ModelIndex& parent) const
{
    (void)parent;
    return 2;
}

String ProjectModel::columnHeaderText(int column, const ModelIndex& parent) const
{
    (void)parent;
    if (column == 0)
        return L"Lap";
    if (column == 1)
        return L"Time";
    return {};
}

quor::ItemFlags ProjectModel::flags(const ModelIndex& index) const
{
    (void)index;
    return quor::ItemFlags();
}

bool ProjectModel::colour(const ModelIndex& index, int role, wxColour& colour) const
{
    const AbstractProjectItem* item = itemAt(index);
    return item && item->colour(index.column(), role, colour);
}

bool ProjectModel::hasChildren(const ModelIndex& index) const
{
    if (!index.isValid())
        return true;
    const AbstractProjectItem* item = itemAt(index);
    return item && item->childCount() > 0;
}

int ProjectModel::columnSpan(const ModelIndex& index) const
{
    const AbstractProjectItem* item = itemAt(index);
    return item ? item->columnSpan(index.column()) : 1;
}

ModelIndex ProjectModel::index(int row, int column, const ModelIndex& parent) const
{
    if (row == ModelIndex::invalid().row() && column == ModelIndex::invalid().column())
        return {};
    if (!parent.isValid())
        return ModelIndex(row, column, m_root.get());
    if (AbstractProjectItem* item = itemAt(parent))
        return ModelIndex(row, column, item);
    return {};
}

ModelIndex ProjectModel::parent(const ModelIndex& index) const
{
    const AbstractProjectItem* item = itemAt(index);
    AbstractProjectItem* parentItem = item ? item->parent() : nullptr;
    if (!parentItem || parentItem == m_root.get())
        return {};
    AbstractProjectItem* grand = parentItem->parent();
    if (!grand)
        return {};
    return ModelIndex(parentItem->row(), index.column(), grand);
}

bool ProjectModel::isExpanded(const ModelIndex& index) const
{
    const AbstractProjectItem* item = itemAt(index);
    return item && item->isExpanded();
}

void ProjectModel::setExpanded(const ModelIndex& index, bool expanded)
{
    if (AbstractProjectItem* item = itemAt(index))
        item->setExpanded(expanded);
}

ModelIndex ProjectModel::indexOf(const AbstractProjectItem* item) const
{
    if (!item || item == m_root.get())
        return {};
    AbstractProjectItem* parentItem = item->parent() ? item->parent() : m_root.get();
    return ModelIndex(item->row(), 0, parentItem);
}

// ---- logs ----

zel::LogFilePtr ProjectModel::createLogFile(const String& path)
{
    // The file-activation preference of the user settings is handed on once those settings are reachable from
    // here; a new log keeps the log file's own default until then.
    return m_host->logFiles().openLogFile(path);
}

void ProjectModel::createLogItem(LogEntry& entry)
{
    entry.item = quor::RCPtr<ProjectItemLog>(
        new ProjectItemLog(quor::getFileName(entry.logFile->filePath()), entry.logFile.get()));
    const int row = int(m_root->childCount());
    m_root->addChild(ProjectItemPtr(entry.item.get()));
    emitRowsInserted(ModelIndex::invalid(), row, row);
    notifyChanged();
}

zel::LogFilePtr ProjectModel::openLogFile(const String& path)
{
    auto entry = std::make_unique<LogEntry>();
    entry->openedPath = path;
    entry->logFile = createLogFile(path);
    entry->logFile->open();
    LogEntry& added = *entry;
    m_entries.push_back(std::move(entry));
    createLogItem(added);
    return added.logFile;
}

zel::LogFilePtr ProjectModel::lookupLogFile(const String& path) const
{
    for (const auto& entry : m_entries)
        if (entry->logFile && zel::isSameFile(entry->logFile->filePath(), path))
            return entry->logFile;
    for (const auto& entry : m_entries)
        if (entry->logFile && zel::isSameFile(entry->openedPath, path))
            return entry->logFile;
    return {};
}

void ProjectModel::closeLogFile(zel::LogFile* log)
{
    if (log)
        m_host->logFiles().removeLogFile(log);
}

void ProjectModel::closeAllLogFiles()
{
    m_host->logFiles().removeAllLogFiles();
}

void ProjectModel::onLogClosed(zel::LogFile* log)
{
    const auto found = std::find_if(m_entries.begin(), m_entries.end(),
                                    [log](const auto& entry) { return entry->logFile.get() == log; });
    if (found == m_entries.end())
        return;
    int row = -1;
    if ((*found)->item) {
        row = (*found)->item->row();
        m_root->removeChild((*found)->item.get());
    }
    m_entries.erase(found);
    if (row >= 0)
        emitRowsRemoved(ModelIndex::invalid(), row, row);
}

void ProjectModel::onLogLoaded(const zel::events::LogLoaded& event)
{
    if (ProjectItemLog* item = logItem(event.logFile)) {
        if (event.success)
            item->rebuildChildren();
        else
            item->showLoadFailed(event.message);
    }
    refreshLogItems();
}

void ProjectModel::refreshLogItems()
{
    for (const ProjectItemPtr& item : std::vector<ProjectItemPtr>(m_root->children()))
        item->refresh();
}

ProjectItemLog* ProjectModel::logItem(const zel::LogFile* log) const
{
    for (const auto& entry : m_entries)
        if (entry->logFile.get() == log)
            return entry->item.get();
    return nullptr;
}

AbstractProjectItem* ProjectModel::lapItem(const zel::LogFile* log, int32_t lapIndex) const
{
    const ProjectItemLog* item = logItem(log);
    if (!item)
        return nullptr;
    for (const ProjectItemPtr& child : item->children())
        if (child->lapIndex() == lapIndex)
            return child.get();
    return nullptr;
}

String ProjectModel::logFileTitle(zel::LogFile* log)
{
    // The car, driver and track details of the log's notes lead the title once file notes are read; until then
    // the title is the file name.
    return log ? quor::getFileName(log->filePath()) : String();
}

zel::Layers* ProjectModel::layers() const
{
    return &m_host->logFiles().layers();
}

zel::LogFilePtr ProjectModel::logFileAt(size_t position) const
{
    return position < m_entries.size() ? m_entries[position]->logFile : zel::LogFilePtr();
}

// ---- the project file ----

void ProjectModel::serialize(quor::Archive& archive, bool withFiles)
{
    if (withFiles) {
        if (archive.isSaving())
            writeFiles(archive);
        else
            readFiles(archive);
    }
    notifyChanged();
}

namespace {

void copyKeptFileElement(quor::Archive& archive, const wchar_t* element, const quor::RCPtr<quor::ArchiveMemento>& kept)
{
    quor::ArchiveElementScope scope(archive);
    if (!scope.begin(element) || !kept)
        return;
    if (quor::RCPtr<quor::ArchiveMemento> copy = kept->clone())
        copy->copyContentTo(archive);
}

quor::RCPtr<quor::ArchiveMemento> keepFileElement(quor::Archive& archive, const wchar_t* element)
{
    if (!archive.hasElement(element))
        return {};
    quor::ArchiveElementScope scope(archive);
    if (!scope.begin(element))
        return {};
    return archive.createMemento();
}

} // namespace

void ProjectModel::writeFiles(quor::Archive& archive)
{
    quor::ArchiveElementScope files(archive);
    if (!files.begin(L"files"))
        return;
    int version = 1;
    archive.attribute(L"version", version);
    zel::LogFile* primary = zel::mainLayerLogFile(m_host->logFiles().layers());
    for (const auto& entry : m_entries) {
        // An entry without a file name could only be read back as a file not found: it is not written.
        String name = m_host->storedLogFileName(entry->logFile->filePath());
        if (name.empty())
            continue;
        quor::ArchiveElementScope file(archive);
        if (!file.begin(L"file"))
            continue;
        archive.attribute(L"name", name);
        if (entry->item) {
            String expanded = entry->item->isExpanded() ? L"true" : L"false";
            archive.attribute(L"expanded", expanded);
        }
        if (primary && primary == entry->logFile.get()) {
            String yes = L"true";
            archive.attribute(L"is_primary", yes);
        }
        {
            quor::ArchiveElementScope markers(archive);
            if (markers.begin(L"markers")) {
                if (entry->lapStartBeacon != -1) {
                    int beacon = entry->lapStartBeacon;
                    archive.attribute(L"lap_start_beacon", beacon);
                }
                if (entry->hasMarkers && entry->markerItems)
                    copyKeptFileElement(archive, L"items", entry->markerItems);
            }
        }
        copyKeptFileElement(archive, L"local_maths", entry->localMaths);
    }
    for (const quor::RCPtr<quor::ArchiveMemento>& missing : m_missingFiles)
        copyKeptFileElement(archive, L"file", missing);
}

namespace {

// A log to open must be a file: an empty name or a folder (a damaged entry, or a search that joined a folder with
// an empty file name) is not one.
bool isLogFilePath(const String& path)
{
    return !path.empty() && quor::isRegularFile(path);
}

bool readFileFlag(quor::Archive& archive, const wchar_t* name, bool fallback)
{
    String text;
    if (!archive.attribute(name, text) || text.empty())
        return fallback;
    text.MakeLower();
    if (text == L"true" || text == L"1" || text == L"yes")
        return true;
    if (text == L"false" || text == L"0" || text == L"no")
        return false;
    return fallback; // an unreadable value keeps the default
}

} // namespace

void ProjectModel::readFiles(quor::Archive& archive)
{
    if (!archive.hasElement(L"files"))
        return;
    quor::ArchiveElementScope files(archive);
    if (!files.begin(L"files"))
        return;
    // Handed on with the markers once they are read rather than kept; an unreadable version reads as 0, so that
    // the logs still open.
    String versionText;
    archive.attribute(L"version", versionText);
    long version = 0;
    if (!versionText.ToLong(&version))
        version = 0;
    (void)version;
    m_missingFiles.clear();
    bool search = true;
    int relocated = 0;
    const size_t firstRead = m_entries.size();
    if (archive.beginFirstChild()) {
        do {
            quor::ArchiveElementScope element(archive, true);
            if (archive.elementName() != L"file")
                continue;
            String storedName;
            try {
                archive.attribute(L"name", storedName);
                const String path = m_host->absoluteLogFilePath(storedName);
                auto entry = std::make_unique<LogEntry>();
                entry->expanded = readFileFlag(archive, L"expanded", true);
                entry->isPrimary = readFileFlag(archive, L"is_primary", false);
                if (archive.hasElement(L"markers")) {
                    quor::ArchiveElementScope markers(archive);
                    if (markers.begin(L"markers")) {
                        int beacon = -1;
                        archive.attribute(L"lap_start_beacon", beacon);
                        entry->lapStartBeacon = beacon;
                        entry->markerItems = keepFileElement(archive, L"items");
                        entry->hasMarkers = bool(entry->markerItems);
                    }
                }
                entry->localMaths = keepFileElement(archive, L"local_maths");

                String openPath = path;
                if (search && !storedName.empty() && !isLogFilePath(path)) {
                    const String found = locateLogFile(path);
                    if (found.empty())
                        search = false;
                    else if (found != path) {
                        entry->relocated = isLogFilePath(found);
                        openPath = found;
                    }
                }
                if (!isLogFilePath(openPath)) {
                    // The entry stays in the project file: the log may be back by the next reading. An entry without
                    // a name (a damaged one) names no log that could come back: it is told once and left out.
                    if (!storedName.empty()) {
                        if (quor::RCPtr<quor::ArchiveMemento> kept = archive.createMemento())
                            m_missingFiles.push_back(std::move(kept));
                    }
                    String message = L"File not found: " + storedName;
                    archive.warning(message);
                    continue;
                }
                entry->openedPath = path;
                entry->logFile = createLogFile(path);
                entry->logFile->setFileName(openPath);
                if (entry->lapStartBeacon >= 0)
                    entry->logFile->setSourceSetting(uint8_t(entry->lapStartBeacon));
                if (entry->relocated)
                    ++relocated;
                LogEntry& added = *entry;
                m_entries.push_back(std::move(entry));
                createLogItem(added);
            } catch (const quor::Exception& error) {
                String message = error.message();
                archive.warning(message);
            }
        } while (archive.beginNextChild());
    }
    for (size_t i = firstRead; i < m_entries.size(); ++i) {
        LogEntry& entry = *m_entries[i];
        entry.logFile->setBackgroundLoading(!entry.isPrimary);
        entry.logFile->open();
        if (entry.item)
            entry.item->setExpanded(entry.expanded);
    }
    for (int i = 0; i < relocated; ++i)
        m_host->markModified();
}

String ProjectModel::locateLogFile(const String& path)
{
    const String file = quor::getFileName(path);
    if (file.empty())
        return path;
    for (const String& folder : {m_host->logRootFolder(), m_host->lastLogFolder()}) {
        if (folder.empty())
            continue;
        const String candidate = quor::joinPath(folder, file);
        if (isLogFilePath(candidate))
            return candidate;
    }
    const String projectFile = m_host->projectFilePath();
    if (!projectFile.empty()) {
        const String candidate = quor::joinPath(quor::getParentPath(projectFile), file);
        if (isLogFilePath(candidate))
            return candidate;
    }
    const MissingLogAnswer answer = askMissingLog(path);
    if (answer.button == wxID_CANCEL)
        return {};
    if (answer.button == wxID_YES && !answer.replacement.empty())
        return answer.replacement;
    return path;
}

ProjectModel::MissingLogAnswer ProjectModel::askMissingLog(const String& path)
{
    if (m_question)
        return m_question(path);
    using quor::gui::wx::DialogButton;
    std::vector<DialogButton> buttons(3);
    buttons[0].id = wxID_YES;
    buttons[0].label = quor::translate(L"&Yes");
    buttons[0].flags = DialogButton::kDefault;
    buttons[1].id = wxID_NO;
    buttons[1].label = quor::translate(L"&No");
    buttons[2].id = wxID_CANCEL;
    buttons[2].label = quor::translate(L"&Skip All");
    MissingLogAnswer answer;
    answer.button = quor::gui::wx::msgbox::AppCustomMessageBox(
        quor::translate(L"Log File Not Found\n\n'%0'\n\nDo you want to select a replacement file?").arg(path).str(),
        wxICON_QUESTION, buttons, quor::translate(L"Log file not found"));
    if (answer.button == wxID_YES) {
        // The log file browser that picks a replacement comes with the open-log dialogs; until then "&Yes" reports
        // the file as not found, like "&No".
        answer.button = wxID_NO;
    }
    return answer;
}
