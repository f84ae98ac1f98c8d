#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>

#include "core/text/String.h"

namespace quor::logging {

// Level of a log line; any other value shows as an empty level text.
enum class Level : int32_t {
    Error = 1,
    Warning = 2,
    Info = 3,
    Debug = 4,
};

// "Error", "Warning", "Info", "Debug", or "" for any other value.
const char* levelText(Level level);

// Output of the logger: takes finished lines (without line break).
class LoggerPolicy {
public:
    virtual ~LoggerPolicy();
    virtual void write(const std::string& line) = 0;
    virtual void flush() = 0;
};

namespace detail {

// Each part of a log line appended to the narrow line text.
void appendPart(std::string& line, const char* text);
void appendPart(std::string& line, const std::string& text);
void appendPart(std::string& line, std::string_view text);
void appendPart(std::string& line, char character);
// A String as UTF-8: the log file is read on this system, whose narrow text is UTF-8.
void appendPart(std::string& line, const String& text);
// A toolkit string through the toolkit's own narrow conversion.
void appendPart(std::string& line, const wxString& text);
void appendPart(std::string& line, const wchar_t* text);
void appendPart(std::string& line, const std::wstring& text);
void appendPart(std::string& line, long long value);
void appendPart(std::string& line, unsigned long long value);
void appendPart(std::string& line, double value);

template <class T>
requires(std::is_integral_v<T> && !std::is_same_v<T, char> &&
         !std::is_same_v<T, bool>) void appendPart(std::string& line, T value)
{
    if constexpr (std::is_signed_v<T>)
        appendPart(line, static_cast<long long>(value));
    else
        appendPart(line, static_cast<unsigned long long>(value));
}

inline void appendPart(std::string& line, bool value)
{
    appendPart(line, static_cast<long long>(value));
}
inline void appendPart(std::string& line, float value)
{
    appendPart(line, static_cast<double>(value));
}

} // namespace detail

// The log of the run: formats each line as
//   counter(7 digits) " < " ctime " - " clock(7 digits) " > ~ " "<" level "> :" text
// under a non-recursive mutex and hands it to the policy; lines at or below the flush level are flushed at once.
// Nothing called under the mutex may log.
class Logger {
public:
    explicit Logger(std::unique_ptr<LoggerPolicy> policy);
    ~Logger();
    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    // One line whose text is the concatenation of the parts (narrow text as it is, String as UTF-8,
    // integers in decimal).
    template <class... Parts> void log(Level level, const Parts&... parts)
    {
        if (!m_policy)
            return;
        std::string text;
        (detail::appendPart(text, parts), ...);
        writeLine(level, text);
    }

    void info(const char* text) { log(Level::Info, text); }
    // Info: the text followed by the path in UTF-8.
    void info(const char* text, const String& path);
    void error(const char* text1, const char* text2) { log(Level::Error, text1, text2); }
    // Error: the message followed by the detail.
    void error(const char* message, const String& detail) { log(Level::Error, message, detail); }
    // A level with a prefix and a String.
    void logText(Level level, const char* prefix, const String& text) { log(level, prefix, text); }
    // The line an exception writes when it is created: "quor::Exception: " + message.
    void logException(const String& message) { log(Level::Error, "quor::Exception: ", message); }

    // For a crash handler: flushes the policy under the logger's mutex when it can be had within about a second,
    // otherwise without it. A thread that crashed while it was writing a line (and so holds the mutex) flushes
    // without waiting for itself.
    void flushAfterCrash();

    LoggerPolicy* policy() const { return m_policy.get(); }
    int32_t flushLevel() const;
    void setFlushLevel(int32_t level);
    // The number of lines formatted so far.
    uint32_t lineCount() const;

private:
    void writeLine(Level level, const std::string& text);

    mutable std::mutex m_mutex;
    // The thread that holds m_mutex while it writes a line; the default id otherwise.
    std::atomic<std::thread::id> m_writer{};
    std::string m_line;
    std::string m_timeText;
    std::unique_ptr<LoggerPolicy> m_policy;
    uint32_t m_counter = 0;
    int32_t m_flushLevel = 1;
};

// The global logger, or null before start-up creates it.
Logger* globalLogger();
// Installs a new global logger (null removes it); the previous one is deleted together with its policy.
void setGlobalLogger(std::unique_ptr<Logger> logger);

} // namespace quor::logging
