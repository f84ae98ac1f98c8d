#include "core/diag/Logger.h"

#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <ctime>

#include "core/text/CodePage.h"

namespace quor::logging {

namespace {

// The runtime clock of a line counts milliseconds since the process started (close enough: since this library's
// static initialisation).
const std::chrono::steady_clock::time_point s_processStart = std::chrono::steady_clock::now();

void appendZeroFilled(std::string& out, unsigned long long value, int digits)
{
    char buffer[32];
    const int written = std::snprintf(buffer, sizeof buffer, "%0*llu", digits, value);
    out.append(buffer, static_cast<size_t>(written));
}

// Owns the global logger; clears the pointer before deleting it at process exit so that late users see null.
struct GlobalLogger {
    std::atomic<Logger*> logger{nullptr};
    ~GlobalLogger() { delete logger.exchange(nullptr); }
};

GlobalLogger s_global;

} // namespace

const char* levelText(Level level)
{
    switch (level) {
    case Level::Error:
        return "Error";
    case Level::Warning:
        return "Warning";
    case Level::Info:
        return "Info";
    case Level::Debug:
        return "Debug";
    }
    return "";
}

LoggerPolicy::~LoggerPolicy() = default;

namespace detail {

void appendPart(std::string& line, const char* text)
{
    if (text)
        line += text;
}

void appendPart(std::string& line, const std::string& text)
{
    line += text;
}

void appendPart(std::string& line, std::string_view text)
{
    line += text;
}

void appendPart(std::string& line, char character)
{
    line += character;
}

void appendPart(std::string& line, const String& text)
{
    line += toUtf8(text);
}

void appendPart(std::string& line, const wxString& text)
{
    line += text.ToStdString();
}

void appendPart(std::string& line, const wchar_t* text)
{
    line += toUtf8(String(text));
}

void appendPart(std::string& line, const std::wstring& text)
{
    line += toUtf8(String(text.c_str(), text.size()));
}

void appendPart(std::string& line, long long value)
{
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    line.append(buffer, result.ptr);
}

void appendPart(std::string& line, unsigned long long value)
{
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    line.append(buffer, result.ptr);
}

void appendPart(std::string& line, double value)
{
    char buffer[32];
    const int written = std::snprintf(buffer, sizeof buffer, "%g", value);
    line.append(buffer, static_cast<size_t>(written));
}

} // namespace detail

Logger::Logger(std::unique_ptr<LoggerPolicy> policy) : m_policy(std::move(policy))
{
}

Logger::~Logger() = default;

void Logger::info(const char* text, const String& path)
{
    if (!m_policy)
        return;
    std::string line = text ? text : "";
    line += toUtf8(path);
    writeLine(Level::Info, line);
}

int32_t Logger::flushLevel() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_flushLevel;
}

void Logger::setFlushLevel(int32_t level)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_flushLevel = level;
}

uint32_t Logger::lineCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_counter;
}

void Logger::writeLine(Level level, const std::string& text)
{
    if (!m_policy)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_writer.store(std::this_thread::get_id());
    struct WriterReset {
        std::atomic<std::thread::id>& writer;
        ~WriterReset() { writer.store(std::thread::id()); }
    } writerReset{m_writer};

    m_line.clear();
    appendZeroFilled(m_line, m_counter, 7);
    ++m_counter;

    // Local date and time in the runtime's ctime form without its line break: "Tue Dec 15 17:12:15 2026".
    m_line += " < ";
    const std::time_t now = std::time(nullptr);
    char timeBuffer[64];
    m_timeText.clear();
    if (::ctime_r(&now, timeBuffer)) {
        m_timeText = timeBuffer;
        if (!m_timeText.empty() && m_timeText.back() == '\n')
            m_timeText.pop_back();
    }
    m_line += m_timeText;

    m_line += " - ";
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - s_processStart);
    appendZeroFilled(m_line, static_cast<unsigned long long>(elapsed.count()), 7);
    m_line += " > ~ <";
    m_line += levelText(level);
    m_line += "> :";
    m_line += text;

    m_policy->write(m_line);
    m_line.clear();
    if (static_cast<int32_t>(level) <= m_flushLevel)
        m_policy->flush();
}

void Logger::flushAfterCrash()
{
    if (!m_policy)
        return;
    if (m_writer.load() == std::this_thread::get_id()) {
        m_policy->flush();
        return;
    }
    for (int attempt = 0; attempt < 1000; ++attempt) {
        if (m_mutex.try_lock()) {
            m_policy->flush();
            m_mutex.unlock();
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Another thread holds the mutex and does not let go (it may be stopped by the crash): the file stream locks
    // itself, so the flush is still safe.
    m_policy->flush();
}

Logger* globalLogger()
{
    return s_global.logger.load(std::memory_order_acquire);
}

void setGlobalLogger(std::unique_ptr<Logger> logger)
{
    delete s_global.logger.exchange(logger.release(), std::memory_order_acq_rel);
}

} // namespace quor::logging
