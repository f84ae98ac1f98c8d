#include "app/settings/UserSettings.h"

#include "app/settings/SettingsFiles.h"
#include "core/archive/ArchiveXml.h"
#include "core/diag/Exception.h"
#include "core/diag/Logger.h"
#include "core/io/FileInfo.h"
#include "core/io/FileOperations.h"
#include "core/io/FolderScan.h"
#include "core/io/KnownFolders.h"
#include "core/io/PathText.h"
#include "core/objects/SettingsChangedEvent.h"
#include "core/threads/AnimTimer.h"

#include <algorithm>
#include <atomic>

using quor::String;
using quor::Variant;

namespace {

std::atomic<unsigned> s_autoHideFrames{1};
std::mutex s_migrationLock;
bool s_settingsMigrated = false;
String s_backupPath;
std::function<void()> s_tempFolderCheck;

struct FolderInfo {
    const wchar_t* element;    // null: kept for the run only
    const wchar_t* defaultSub; // null: no default; empty: the documents folder itself
};

// By UserSettings::Folder.
constexpr FolderInfo kFolders[] = {
    {L"log_root", L"logs"},
    {L"last_log", L"logs"},
    {L"last_project", L"projects"},
    {L"last_settings", nullptr},
    {L"last_setups", L"setups"},
    {L"last_user_views", L"user_views"},
    {L"last_icons", L"icons"},
    {L"last_templates", L"templates"},
    {L"last_kml", L"kml"},
    {L"last_csv", L"csv"},
    {L"last_math", L"maths"},
    {L"last_image_export", nullptr},
    {L"last_logos", nullptr},
    {L"last_xy_image", L"images"},
    {L"last_dbc_folder", L"dbc"},
    {L"last_cts_folder", L"cts"},
    {L"last_a2l_folder", L"a2l"},
    {L"last_track_import", L""},
    {L"last_firmware_folder", L"firmware"},
    {L"last_video_open_folder", nullptr},
    {L"last_video_save_folder", nullptr},
    {L"last_setup_report_folder", nullptr},
    {L"last_palette_folder", nullptr},
    {L"last_can_transmit_setups_folder", nullptr},
    {L"import_templates_folder", nullptr},
    {L"export_templates_folder", nullptr},
    {L"calibration_folder", L"calibrations"},
    {L"last_engine_history_log_folder", nullptr},
    {L"last_conv_folder", nullptr},
    {nullptr, L"tracks"},
    {nullptr, nullptr},
};
static_assert(std::size(kFolders) == static_cast<size_t>(UserSettings::Folder::Count));

const FolderInfo& folderInfo(UserSettings::Folder slot)
{
    return kFolders[static_cast<size_t>(slot)];
}

String documentsSubFolder(const wchar_t* name)
{
    if (*name == L'\0')
        return quor::getAppFolder(quor::PathConstant::Documents, true);
    return quor::getDocumentsPath(name, true);
}

void logInfo(const char* what, const String& path)
{
    if (quor::logging::Logger* logger = quor::logging::globalLogger())
        logger->log(quor::logging::Level::Info, what, " ", path);
}

} // namespace

unsigned autoHideAnimationFrames()
{
    return s_autoHideFrames.load();
}

void setAutoHideAnimationFrames(unsigned frames)
{
    s_autoHideFrames.store(std::min(frames, 64u));
}

unsigned uiFrameRate()
{
    return static_cast<unsigned>(quor::gui::wx::AnimTimer::defaultRate());
}

void setUiFrameRate(unsigned rate)
{
    if (rate == 0)
        return;
    quor::gui::wx::AnimTimer::setDefaultRate(static_cast<int>(std::min(rate, 1000u)));
}

// ---- UserSettings ----

UserSettings::UserSettings(const String& folder)
    : m_folder(folder), m_documentPath(quor::joinPath(folder, L"user_settings.xml")),
      m_themeSets(std::make_unique<ThemeSets>())
{
    m_tempFolder = quor::getTempPath();
    m_lockedTempFolder = m_tempFolder;
    scriptIncludes.push_back(quor::getDocumentsPath(L"script", true));
    registerRecentFileListOrSetAside(L"project", L"recent_files.xml");
    registerRecentFileListOrSetAside(L"log", L"recent_log_files.xml");
    registerRecentFileListOrSetAside(L"setup", L"recent_setup_files.xml");
    registerRecentFileListOrSetAside(L"can_transmit", L"recent_can_transmit_files.xml");
}

UserSettings::~UserSettings() = default;

UserSettings& UserSettings::instance()
{
    // Kept to the end of the process and never destroyed: windows may still read it while static objects go.
    static UserSettings* s_instance = [] {
        const String folder = quor::getAppFolder(quor::PathConstant::AppData, true);
        quor::Settings::setDefaultPath(quor::joinPath(folder, L"user_settings.xml"));
        return new UserSettings(folder);
    }();
    return *s_instance;
}

void UserSettings::registerRecentFileListOrSetAside(const String& kind, const wchar_t* fileName)
{
    const String path = quor::joinPath(m_folder, fileName);
    try {
        registerRecentFileList(kind, path);
    } catch (const std::exception& e) {
        const String aside = quor::setAsideDamagedFile(path);
        addLoadProblem(quor::damagedSettingsFileMessage(path, aside, String::FromUTF8(e.what())));
    }
}

quor::RecentFileList& UserSettings::registerRecentFileList(const String& kind, const String& file)
{
    quor::RecentFileList& list = recentFileLists().try_emplace(kind).first->second;
    list.setPath(file);
    list.loadIfExists();
    return list;
}

void UserSettings::load(const String& path)
{
    logInfo("UserSettings::load", path);
    m_documentMigrated = false;
    {
        quor::ArchiveXml archive(path, quor::Archive::Loading);
        serialize(archive);
    }
    setModified(false);
    if (m_documentMigrated && backupPath().empty())
        makeBackup(path);
}

void UserSettings::load()
{
    logInfo("UserSettings::load", m_documentPath);
    if (quor::pathExists(m_documentPath))
        load(m_documentPath);
}

void UserSettings::save(const String& path)
{
    logInfo("UserSettings::save", path);
    setModified(false);
    quor::ArchiveXml archive(path, quor::Archive::Saving);
    archive.enableLineBreaks();
    serialize(archive);
}

void UserSettings::save()
{
    save(m_documentPath);
}

void UserSettings::saveAll()
{
    for (auto& [kind, list] : recentFileLists())
        list.save(list.path());
    save();
}

void UserSettings::loadAll()
{
    for (auto& [kind, list] : recentFileLists())
        list.loadIfExists();
    load();
}

void UserSettings::makeBackup(const String& loadedFile)
{
    const String folder = quor::joinPath(m_folder, L"backup");
    quor::createDirectories(folder);
    const String name = quor::makeCopyName(quor::joinPath(folder, quor::getFileName(loadedFile)));
    {
        std::lock_guard<std::mutex> lock(s_migrationLock);
        s_backupPath = name;
    }
    quor::copyFile(loadedFile, name, true);
    try {
        DeleteFilesOlderThanDays(folder, L"*.xml");
    } catch (const std::exception&) {
        // A file that vanished during the clean-up is no reason to stop loading.
    }
}

bool UserSettings::settingsMigrated()
{
    std::lock_guard<std::mutex> lock(s_migrationLock);
    return s_settingsMigrated;
}

String UserSettings::backupPath()
{
    std::lock_guard<std::mutex> lock(s_migrationLock);
    return s_backupPath;
}

void UserSettings::noteSettingsMigrated()
{
    std::lock_guard<std::mutex> lock(s_migrationLock);
    s_settingsMigrated = true;
}

void UserSettings::resetMigrationState()
{
    std::lock_guard<std::mutex> lock(s_migrationLock);
    s_settingsMigrated = false;
    s_backupPath.clear();
}

quor::RCPtr<SettingsMemento> UserSettings::createMemento()
{
    quor::ArchiveXml archive(quor::Archive::Saving);
    serialize(archive);
    String text;
    archive.toString(text);
    return quor::RCPtr<SettingsMemento>(new SettingsMemento(std::move(text)));
}

void UserSettings::restoreMemento(const SettingsMemento& memento)
{
    const bool wasModified = isModified();
    // The snapshot is a whole document, so a folder it does not name was empty when it was taken.
    for (size_t i = 0; i < m_folders.size(); ++i)
        if (folderElementName(static_cast<Folder>(i)))
            m_folders[i].clear();
    {
        quor::ArchiveXml archive(quor::Archive::Loading);
        archive.fromString(memento.text());
        serialize(archive);
    }
    // Reading may have filled in keys; a restore by itself is no change to save.
    if (!wasModified)
        setModified(false);
    quor::gui::wx::SettingsChangedEvent::broadcastDeferred();
}

// ---- folders ----

const wchar_t* UserSettings::folderElementName(Folder slot)
{
    return folderInfo(slot).element;
}

String UserSettings::folderOf(Folder slot)
{
    String& stored = m_folders[static_cast<size_t>(slot)];
    const FolderInfo& info = folderInfo(slot);
    if (stored.empty() && info.defaultSub) {
        stored = documentsSubFolder(info.defaultSub);
        markModified();
    }
    return stored;
}

void UserSettings::setFolder(Folder slot, const String& folder)
{
    String& stored = m_folders[static_cast<size_t>(slot)];
    if (stored == folder)
        return;
    stored = folder;
    markModified();
}

String UserSettings::keyedFolder(const String& kind, const wchar_t* defaultSubFolder)
{
    const Variant value = valueForKey(L"folders/" + kind, Variant());
    if (value.isValid() && !value.isNull())
        return value.toString();
    return quor::getDocumentsPath(defaultSubFolder, true);
}

String UserSettings::getLastFolder(const String& kind)
{
    if (kind == L"qin")
        return storedFolder(Folder::LastQin);
    if (kind == L"ehl")
        return storedFolder(Folder::LastEngineHistoryLog);
    if (kind == L"conv")
        return storedFolder(Folder::LastConv);
    if (kind == L"palette")
        return storedFolder(Folder::LastPalette);
    if (kind == L"setups")
        return folderOf(Folder::LastSetups);
    if (kind == L"loggers" || kind == L"convert_descriptors")
        return keyedFolder(kind, L"loggers");
    if (kind == L"generated_raw")
        return keyedFolder(kind, L"setups/generated");
    throw quor::Exception(L"UserSettings::getLastFolder: unhandled key");
}

void UserSettings::setLastFolder(const String& kind, const String& folder)
{
    if (kind == L"qin")
        setFolder(Folder::LastQin, folder);
    else if (kind == L"ehl")
        setFolder(Folder::LastEngineHistoryLog, folder);
    else if (kind == L"conv")
        setFolder(Folder::LastConv, folder);
    else if (kind == L"palette")
        setFolder(Folder::LastPalette, folder);
    else if (kind == L"setups")
        setFolder(Folder::LastSetups, folder);
    else if (kind == L"loggers" || kind == L"convert_descriptors" || kind == L"generated_raw")
        setValueForKey(L"folders/" + kind, Variant(folder));
    else
        throw quor::Exception(L"UserSettings::setLastFolder: unhandled key");
}

// ---- temporary folder ----

String UserSettings::lockedTempFolder() const
{
    std::lock_guard<std::recursive_mutex> lock(m_tempFolderLock);
    return String(m_lockedTempFolder.wc_str());
}

void UserSettings::setTempFolderQuietly(const String& folder)
{
    m_tempFolder = folder;
    {
        std::lock_guard<std::recursive_mutex> lock(m_tempFolderLock);
        m_lockedTempFolder = String(folder.wc_str());
    }
    markModified();
    quor::gui::wx::SettingsChangedEvent::broadcastDeferred();
}

void UserSettings::setTempFolder(const String& folder)
{
    dontShowTempdirProblems = false;
    setTempFolderQuietly(folder);
    if (s_tempFolderCheck)
        s_tempFolderCheck();
}

void UserSettings::setTempFolderCheck(std::function<void()> check)
{
    s_tempFolderCheck = std::move(check);
}

// ---- keys ----

uint8_t& UserSettings::hexCanIds(uint8_t& format)
{
    const String key = L"app/hex_can_ids";
    if (!hasValue(key))
        setValueForKey(key, Variant(true));
    const bool hexadecimal = valueForKey(key, Variant(true)).toBool();
    format = static_cast<uint8_t>((format & ~0x3u) | (hexadecimal ? 0u : 0x2u));
    return format;
}

void UserSettings::setHexCanIds(bool hexadecimal)
{
    setValueForKey(L"app/hex_can_ids", Variant(hexadecimal));
}

bool UserSettings::showFirewallNotification() const
{
    return valueForKey(L"ShowFirewallNotification", Variant(true)).toBool();
}

void UserSettings::setShowFirewallNotification(bool show)
{
    setValueForKey(L"ShowFirewallNotification", Variant(show));
}

// ---- colours ----

void UserSettings::saveColours(const String& path)
{
    logInfo("UserSettings::saveColours", path);
    quor::ArchiveXml archive(path, quor::Archive::Saving);
    archive.enableLineBreaks();
    archive.serializeElement(L"user_colours", *m_themeSets);
}

void UserSettings::loadColours(const String& path)
{
    logInfo("UserSettings::loadColours", path);
    {
        quor::ArchiveXml archive(path, quor::Archive::Loading);
        archive.serializeElement(L"user_colours", *m_themeSets);
    }
    quor::gui::wx::SettingsChangedEvent::broadcastDeferred();
}
