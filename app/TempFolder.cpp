#include "app/TempFolder.h"

#include "core/diag/Exception.h"
#include "core/diag/Logger.h"
#include "core/io/FileInfo.h"
#include "core/io/FileOperations.h"
#include "core/io/KnownFolders.h"
#include "core/io/PathText.h"
#include "core/props/ISettings.h"
#include "core/value/Uuid.h"
#include "gui/wx/App.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <wx/dirdlg.h>
#include <wx/richmsgdlg.h>
#include <wx/weakref.h>
#include <wx/window.h>

using quor::String;
using quor::translate;

namespace {

// The file whose shared lock marks each running instance that uses the folder. It is never deleted: an instance
// that opens it while another deletes the folder's files must lock the same file.
const char* const kLockFileName = ".instances.lock";

void logInfo(const char* prefix, const String& text)
{
    if (quor::logging::Logger* logger = quor::logging::globalLogger())
        logger->logText(quor::logging::Level::Info, prefix, text);
}

// Deletes every entry of the folder except the lock file, permanently; entries that cannot be deleted stay.
void deleteFolderContents(const std::filesystem::path& folder)
{
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (it->path().filename() == kLockFileName)
            continue;
        std::error_code ignored;
        std::filesystem::remove_all(it->path(), ignored);
    }
}

// A shared lock, waiting a little for an instance that is deleting the files under its exclusive lock.
bool lockShared(int file)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (::flock(file, LOCK_SH | LOCK_NB) == 0)
            return true;
        if (errno != EWOULDBLOCK && errno != EINTR)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

} // namespace

unsigned driveTypeOfPath(const String& path, const std::string& mountTable)
{
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(quor::toOsPath(path), error);
    if (error)
        return quor::DriveType::Unknown;
    std::filesystem::path resolved = std::filesystem::weakly_canonical(absolute, error);
    if (error)
        resolved = absolute.lexically_normal();
    std::ifstream file(mountTable);
    if (!file)
        return quor::DriveType::Unknown;
    std::stringstream text;
    text << file.rdbuf();
    return quor::driveTypeFromMountInfo(text.str(), resolved.string());
}

bool isOnFixedDisk(const String& path, const std::string& mountTable)
{
    return driveTypeOfPath(path, mountTable) == quor::DriveType::Fixed;
}

const wchar_t* const TempFolder::kBaseKey = L"folders/tmp_dir";
const wchar_t* const TempFolder::kHideProblemsKey = L"options/dont_show_tempdir_problems";
const wchar_t* const TempFolder::kSubFolderName = L"ZELTMP-CD9A7FEB-30B2-4506-9CF4-3CD5626BD0B6";

TempFolder::TempFolder(quor::ISettings& settings) : TempFolder(settings, System())
{
}

TempFolder::TempFolder(quor::ISettings& settings, System system) : m_settings(settings), m_system(std::move(system))
{
}

TempFolder::~TempFolder()
{
    release();
}

String TempFolder::systemTemporaryPath() const
{
    return m_system.temporaryPath ? m_system.temporaryPath() : quor::getTempPath();
}

bool TempFolder::freeSpace(const String& folder, uint64_t& freeBytes) const
{
    if (m_system.freeSpace)
        return m_system.freeSpace(folder, freeBytes);
    return quor::getFreeDiskSpace(folder, &freeBytes);
}

String TempFolder::configuredBase() const
{
    const String setting = m_settings.valueForKey(kBaseKey, quor::Variant(String())).toString();
    if (setting.empty())
        return String();
    if (!quor::isDirectory(setting))
        quor::createDirectories(setting);
    return quor::isDirectory(setting) ? setting : String();
}

String TempFolder::base() const
{
    const String configured = configuredBase();
    if (!configured.empty())
        return configured;
    const String system = systemTemporaryPath();
    if (!system.empty() && !quor::isDirectory(system))
        quor::createDirectories(system);
    return system;
}

String TempFolder::folder() const
{
    const String from = base();
    if (from.empty())
        return String();
    const String path = quor::joinPath(from, kSubFolderName);
    if (!quor::isDirectory(path))
        quor::createDirectories(path);
    return quor::isDirectory(path) ? path : String();
}

String TempFolder::makeTempFileName(const String& prefix) const
{
    const String where = folder();
    if (where.empty())
        throw quor::Exception(translate(L"Failed to generate temporary file name"));
    return quor::joinPath(where, prefix + L"-" + quor::Uuid(true).toString() + L".tmp");
}

void TempFolder::deleteTempFiles()
{
    logInfo("ZEL_DeleteTempFiles", String());
    try {
        const String where = folder();
        if (where.empty())
            return;
        if (m_lockFile >= 0 && m_lockedFolder != where)
            release();
        if (m_lockFile < 0) {
            const std::string lockPath = (std::filesystem::path(quor::toOsPath(where)) / kLockFileName).string();
            m_lockFile = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            if (m_lockFile < 0)
                return;
            m_lockedFolder = where;
        }
        // Only an instance that no other running instance shares the folder with may delete its files; the lock
        // of an instance that ended is gone with its process.
        if (::flock(m_lockFile, LOCK_EX | LOCK_NB) == 0)
            deleteFolderContents(quor::toOsPath(where));
        lockShared(m_lockFile);
    } catch (...) {
        // Temporary files that stay are deleted by a later run.
    }
}

void TempFolder::release()
{
    if (m_lockFile >= 0)
        ::close(m_lockFile);
    m_lockFile = -1;
    m_lockedFolder.clear();
}

String TempFolder::checkErrors() const
{
    String errors;
    const String setting = m_settings.valueForKey(kBaseKey, quor::Variant(String())).toString();
    if (!setting.empty() && configuredBase().empty())
        errors += translate(L"Base temporary folder path is invalid or inaccessible:") + L"\n" + setting + L"\n\n";
    const String where = folder();
    if (where.empty() || !quor::isDirectory(where))
        errors += translate(L"Could not create temporary sub folder.") + L"\n\n";
    if (where.empty() || !quor::isFolderWritable(where))
        errors += translate(L"Temporary folder is not writable.") + L"\n\n";
    uint64_t freeBytes = 0;
    const bool queried = !where.empty() && freeSpace(where, freeBytes);
    if (!queried)
        errors += translate(L"Could not query free space in folder.") + L"\n\n";
    if (!queried || freeBytes < kMinimumFreeBytes)
        errors += translate(L"Temporary folder has less than the recommended 2GB of free space.") + L"\n\n";
    if (where.empty() || !isOnFixedDisk(where, m_system.mountTable))
        errors += translate(L"Temporary folder does not appear to be on a fixed disk.") + L"\n" +
                  translate(L"It is recommended that you use a fast, fixed local disk.") + L"\n\n";
    while (errors.EndsWith(L"\n"))
        errors.RemoveLast();
    return errors;
}

void TempFolder::checkTemporaryFolder(wxWindow* parent)
{
    const wxWeakRef<wxWindow> alive(parent);
    for (;;) {
        const String errors = checkErrors();
        if (errors.empty() || !alive)
            return;
        if (!showProblem(alive, base(), errors))
            return;
    }
}

String TempFolder::problemMessage(const String& base, const String& errors)
{
    const String pattern = translate(L"%0 requires a working temporary folder with sufficient free space\n"
                                     L"for correct operation.\n\nTemporary folder path:\n%1\n\nSpecific error(s):\n");
    return pattern.arg(String(L"ZEL")).arg(base).str() + errors;
}

bool TempFolder::showProblem(wxWindow* parent, const String& base, const String& errors)
{
    logInfo("OnTempDirError: ", base + L" : " + errors);
    if (m_settings.valueForKey(kHideProblemsKey, quor::Variant(false)).toBool())
        return false;
    if (auto* app = quor::gui::wx::App::instance())
        app->closeSplash();

    const String message = problemMessage(base, errors);
    bool hideAgain = false;
    int choice;
    if (m_system.problemDialog) {
        choice = m_system.problemDialog(parent, message, hideAgain);
    } else {
        // The three commands of the problem are the dialog's Yes, No and Help buttons; closing it is none of them.
        wxRichMessageDialog dialog(parent, translate(L"You need to fix a problem with the temporary folder setup."),
                                   translate(L"Temporary Folder Problem"), wxYES_NO | wxHELP | wxICON_WARNING);
        dialog.SetExtendedMessage(message);
        dialog.SetYesNoLabels(translate(L"Select a new temporary folder"),
                              translate(L"Use the system's default temporary folder"));
        dialog.SetHelpLabel(translate(L"Continue anyway"));
        dialog.ShowCheckBox(translate(L"Don't show this message again."));
        const int answer = dialog.ShowModal();
        hideAgain = dialog.IsCheckBoxChecked();
        choice = answer == wxID_YES    ? kSelectFolder
                 : answer == wxID_NO   ? kUseDefault
                 : answer == wxID_HELP ? kContinue
                                       : answer;
    }

    switch (choice) {
    case kContinue:
        if (hideAgain)
            m_settings.setValueForKey(kHideProblemsKey, quor::Variant(true));
        return false;
    case kSelectFolder: {
        String chosen;
        if (m_system.chooseFolder) {
            chosen = m_system.chooseFolder(parent, base);
        } else {
            wxDirDialog chooser(parent, translate(L"Select Temporary Folder"), base);
            if (chooser.ShowModal() == wxID_OK)
                chosen = chooser.GetPath();
        }
        if (!chosen.empty())
            m_settings.setValueForKey(kBaseKey, quor::Variant(chosen));
        return true;
    }
    case kUseDefault:
        if (const String system = systemTemporaryPath(); !system.empty())
            m_settings.setValueForKey(kBaseKey, quor::Variant(system));
        return true;
    default:
        return true;
    }
}
