#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>

#include <wx/log.h>

#include "core/diag/Logger.h"
#include "core/text/String.h"

// The log file of the run: one file per run in the "log" folder of the user's application data, named after the
// UTC start time, that stops growing at 2 MiB; the toolkit's own log messages go into it too.

namespace quor::logging {

// Writes the logger's lines into a file, each followed by "\r\n", until 2 MiB have been written; later lines are
// dropped (the last line written may carry the file beyond the limit; no line is cut).
class FileLoggerPolicy : public LoggerPolicy {
public:
    static constexpr uint64_t kSizeLimit = 0x200000;

    // Creates or truncates the file; throws std::runtime_error "Failed to open log file stream" when it cannot.
    explicit FileLoggerPolicy(const wchar_t* path);
    ~FileLoggerPolicy() override;
    FileLoggerPolicy(const FileLoggerPolicy&) = delete;
    FileLoggerPolicy& operator=(const FileLoggerPolicy&) = delete;

    void write(const std::string& line) override;
    void flush() override;

    uint64_t bytesWritten() const { return m_bytesWritten; }

private:
    std::FILE* m_file = nullptr;
    uint64_t m_bytesWritten = 0;
    uint64_t m_sizeLimit = kSizeLimit;
};

// The name of the log file of a run started at utcTime: "yyyyMMddThhmmss-<randomNumber>.log" in UTC.
String makeLogFileName(std::time_t utcTime, unsigned randomNumber);

// Picks and creates (empty) a log file in folder that did not exist before: the name of the current UTC time with
// a random number rand() & 0x2710, drawn again while the name is taken. clock gives the current time.
String chooseLogFilePath(const String& folder, std::time_t (*clock)(std::time_t*) = &std::time);

// Creates the log file of the run and makes its logger the global one, registers the file with the crash reporter,
// writes the start-up information, routes the toolkit's log messages into it and deletes old log files. The
// application calls it once at start-up; answers the file's path. Throws std::runtime_error when the file cannot be
// opened. The first line names the product: "<productTitle> Version: 4.2.55.2062 (64 Bit)".
String installLogFile(const String& productTitle);

// Info lines with the product and its version, the operating system and the processor's SSE and SSE2 support.
void logStartupInfo(const String& productTitle);

} // namespace quor::logging

// The toolkit's log target while the program runs: every toolkit message becomes a line of the global logger
// (fatal errors and errors as Error, warnings as Warning, messages and info as Info, everything else as Debug).
class AppWxLog : public wxLog {
protected:
    void DoLogTextAtLevel(wxLogLevel level, const wxString& message) override;
};

// Deletes the log files ("*.log") of folder that are more than 14 days old or larger than 4 MiB, logging what it
// does. A file that vanishes meanwhile is skipped.
void DeleteOldLogFiles(const quor::String& folder);
