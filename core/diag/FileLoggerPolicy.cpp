#include "core/diag/FileLoggerPolicy.h"

#include "core/io/FileInfo.h"
#include "core/io/FileOperations.h"
#include "core/io/FolderScan.h"
#include "core/io/KnownFolders.h"
#include "core/io/PathText.h"
#include "platform/crash/CrashReporter.h"

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <stdexcept>

#include <fcntl.h>
#include <sys/utsname.h>
#include <unistd.h>

#include "TelvioVersion.h"

namespace quor::logging {

namespace {

constexpr uint64_t kOldLogAgeDays = 14;
constexpr uint64_t kLargeLogSize = 0x400000;

} // namespace

FileLoggerPolicy::FileLoggerPolicy(const wchar_t* path)
{
    // "e": the descriptor is not inherited by child processes.
    m_file = std::fopen(toOsPath(wxString(path ? path : L"")).c_str(), "wbe");
    if (!m_file)
        throw std::runtime_error("Failed to open log file stream");
}

FileLoggerPolicy::~FileLoggerPolicy()
{
    if (m_file)
        std::fclose(m_file);
}

void FileLoggerPolicy::write(const std::string& line)
{
    // The limit is tested before the line reaches the file, so a runaway logger costs at most the limit plus one
    // line of disk space.
    if (m_bytesWritten >= m_sizeLimit)
        return;
    m_bytesWritten += line.size() + 2;
    std::fwrite(line.data(), 1, line.size(), m_file);
    std::fwrite("\r\n", 1, 2, m_file);
}

void FileLoggerPolicy::flush()
{
    std::fflush(m_file);
}

String makeLogFileName(std::time_t utcTime, unsigned randomNumber)
{
    struct tm utc;
    char stamp[32] = {};
    if (::gmtime_r(&utcTime, &utc))
        std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%S", &utc);
    return String(stamp) + L"-" + numberToString(randomNumber, 10) + L".log";
}

String chooseLogFilePath(const String& folder, std::time_t (*clock)(std::time_t*))
{
    for (;;) {
        const unsigned n = static_cast<unsigned>(std::rand()) & 0x2710;
        const String path = joinPath(folder, makeLogFileName(clock(nullptr), n));
        // Claiming the name by creating the file keeps two programs started in the same second (whose first draws
        // are equal) from sharing one file.
        const int fd = ::open(toOsPath(path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        if (errno != EEXIST)
            return path; // opening it for the log reports the failure
    }
}

String installLogFile(const String& productTitle)
{
    const String folder = getAppDataPath(L"log");
    const String path = chooseLogFilePath(folder);

    setGlobalLogger(std::make_unique<Logger>(std::make_unique<FileLoggerPolicy>(path.wc_str())));
    globalLogger()->setFlushLevel(1);

    quor::platform::CrashReporter::addFile(toOsPath(path), "Log File");

    logStartupInfo(productTitle);

    // The replaced target is flushed and then deleted: nobody else holds it once it is no longer active.
    if (wxLog* previous = wxLog::SetActiveTarget(new AppWxLog)) {
        previous->Flush();
        delete previous;
    }
    wxLog::EnableLogging(true);
    wxLog::SetLogLevel(wxLOG_Debug);

    DeleteOldLogFiles(folder);
    return path;
}

void logStartupInfo(const String& productTitle)
{
    Logger* logger = globalLogger();
    if (!logger)
        return;
    logger->log(Level::Info, productTitle, " Version: ", TELVIO_VERSION,
                sizeof(void*) == 8 ? " (64 Bit)" : " (32 Bit)");

    struct utsname system;
    if (::uname(&system) == 0)
        logger->log(Level::Info, "Operating System: ", system.sysname, " ", system.release, " ", system.version, " (",
                    system.machine, ")");
    else
        logger->log(Level::Info, "Operating System: unknown");

#if defined(__x86_64__) || defined(__i386__)
    const bool sse = __builtin_cpu_supports("sse");
    const bool sse2 = __builtin_cpu_supports("sse2");
#else
    const bool sse = false;
    const bool sse2 = false;
#endif
    logger->log(Level::Info, "SSE Supported: ", sse ? "Yes" : "No");
    logger->log(Level::Info, "SSE2 Supported: ", sse2 ? "Yes" : "No");
}

} // namespace quor::logging

void AppWxLog::DoLogTextAtLevel(wxLogLevel level, const wxString& message)
{
    using quor::logging::Level;
    quor::logging::Logger* logger = quor::logging::globalLogger();
    if (!logger)
        return;
    Level lineLevel;
    switch (level) {
    case wxLOG_FatalError:
    case wxLOG_Error:
        lineLevel = Level::Error;
        break;
    case wxLOG_Warning:
        lineLevel = Level::Warning;
        break;
    case wxLOG_Message:
    case wxLOG_Info:
        lineLevel = Level::Info;
        break;
    default:
        lineLevel = Level::Debug;
        break;
    }
    logger->log(lineLevel, message);
}

void DeleteOldLogFiles(const quor::String& folder)
{
    using quor::logging::Level;
    quor::logging::Logger* logger = quor::logging::globalLogger();
    if (logger)
        logger->info("Deleting old log files...");

    std::vector<quor::String> files;
    if (!quor::findFiles(folder, L"*.log", files)) {
        if (logger)
            logger->log(Level::Error, "DeleteOldLogFiles: Failed to get file list");
    } else {
        const quor::FileTime now = quor::nowFileTime();
        for (const quor::String& file : files) {
            // Another program starting at the same time may have deleted the file already: it is skipped, so the
            // start-up does not fail over it.
            quor::FileInfo info;
            if (!quor::getFileInfo(file, info))
                continue;
            const uint64_t ageDays = info.lastWriteTime > now ? 0 : quor::fileTimeToDays(now - info.lastWriteTime);
            if (ageDays > quor::logging::kOldLogAgeDays) {
                if (logger)
                    logger->info("Delete log file: ", file);
                quor::deleteFile(file);
            } else if (info.size > quor::logging::kLargeLogSize) {
                if (logger)
                    logger->info("Delete large log file: ", file);
                quor::deleteFile(file);
            }
        }
    }
    if (logger)
        logger->info("done.");
}
