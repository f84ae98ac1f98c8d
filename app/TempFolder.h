// The program's folder of temporary files: a fixed sub folder of the base temporary folder (the user's choice, else
// $TMPDIR or /tmp), unique file names in it, its clean-up at the start and the end of a run, the checks that it is
// usable and the dialog that asks the user to fix it. Several instances of the program share the folder: its files
// are deleted only by the last instance that uses it.
#pragma once

#include "core/text/String.h"

#include <cstdint>
#include <functional>
#include <string>

class wxWindow;

namespace quor {
class ISettings;
}

// The kind of volume holding a path (quor::DriveType values), by the mount table in the file mountTable (the format
// of /proc/self/mountinfo): remote file systems, CD and DVD file systems, removable devices; every other file system,
// tmpfs included, is a fixed disk. A relative path is taken from the current folder. NoRootDir when no mount point
// holds the path, Unknown when the table cannot be read.
unsigned driveTypeOfPath(const quor::String& path, const std::string& mountTable = "/proc/self/mountinfo");
// True exactly when driveTypeOfPath gives quor::DriveType::Fixed.
bool isOnFixedDisk(const quor::String& path, const std::string& mountTable = "/proc/self/mountinfo");

class TempFolder {
public:
    // The settings keys: the base temporary folder chosen by the user (text, empty for the system's) and the flag
    // that suppresses the problem dialog.
    static const wchar_t* const kBaseKey;
    static const wchar_t* const kHideProblemsKey;
    // The name of the program's sub folder.
    static const wchar_t* const kSubFolderName;
    // Less free space than this (decimal bytes) is reported.
    static constexpr uint64_t kMinimumFreeBytes = 2000000000;

    // What the checks ask of the system; tests replace them.
    struct System {
        // The mount table file read for the drive type.
        std::string mountTable = "/proc/self/mountinfo";
        // The system's temporary folder; getTempPath() when empty.
        std::function<quor::String()> temporaryPath;
        // The bytes available to the user on the volume of the folder; false when they cannot be read. statvfs when
        // empty.
        std::function<bool(const quor::String& folder, uint64_t& freeBytes)> freeSpace;
        // The problem dialog: returns the button chosen (kSelectFolder, kUseDefault, kContinue, or anything else for
        // a dialog closed otherwise) and sets hideAgain from its check box. The real dialog when empty.
        std::function<int(wxWindow* parent, const quor::String& message, bool& hideAgain)> problemDialog;
        // The folder chooser: the folder chosen, empty when cancelled. The toolkit's chooser when empty.
        std::function<quor::String(wxWindow* parent, const quor::String& start)> chooseFolder;
    };
    // The answers of the problem dialog.
    static constexpr int kSelectFolder = 5100;
    static constexpr int kUseDefault = 5108;
    static constexpr int kContinue = 5117;

    explicit TempFolder(quor::ISettings& settings);
    TempFolder(quor::ISettings& settings, System system);
    // Gives up this instance's share of the folder (its files stay for the next clean-up).
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The base chosen in the settings, created with its parents when missing; empty when it is not set or cannot be
    // created.
    quor::String configuredBase() const;
    // The configured base, else the system's temporary folder (created when missing).
    quor::String base() const;
    // The program's sub folder of the base, created when missing; empty when the base is empty or the folder cannot
    // be created. Never ends with a separator.
    quor::String folder() const;
    // A new path in the folder: prefix, "-", a new random UUID in lower-case canonical form and ".tmp"; the file is
    // not created. Throws quor::Exception "Failed to generate temporary file name" without a usable folder.
    quor::String makeTempFileName(const quor::String& prefix) const;

    // Logs "ZEL_DeleteTempFiles" and deletes the files of the folder permanently when no other running instance of
    // the program uses it; this instance then registers as a user of the folder (until destruction or release()).
    // Failures are ignored. Called at start-up and when the main window is destroyed.
    void deleteTempFiles();
    // Ends this instance's use of the folder without deleting anything.
    void release();

    // The problems of the folder as one text, each problem's translated text followed by a blank line, trailing
    // line breaks removed; empty when the folder is fine.
    quor::String checkErrors() const;
    // Checks the folder and, while it has problems and the parent lives, asks the user; stops when the folder is
    // fine, the user continues anyway, or the dialog is suppressed.
    void checkTemporaryFolder(wxWindow* parent);
    // Logs the problem and shows the dialog (unless suppressed); true to check again.
    bool showProblem(wxWindow* parent, const quor::String& base, const quor::String& errors);
    // The text of the dialog for the base and the errors.
    static quor::String problemMessage(const quor::String& base, const quor::String& errors);

private:
    quor::String systemTemporaryPath() const;
    bool freeSpace(const quor::String& folder, uint64_t& freeBytes) const;

    quor::ISettings& m_settings;
    System m_system;
    // The lock file that marks this instance as a user of the folder (-1 while it is none), and its folder.
    int m_lockFile = -1;
    quor::String m_lockedFolder;
};
