// Test fixtures shared by the core tests: capturing the global logger's lines, ageing files.
#pragma once

#include "core/diag/Logger.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

namespace quor::test {

// Installs a global logger that collects its lines for as long as the object lives.
class CapturedLog {
public:
    CapturedLog() { logging::setGlobalLogger(std::make_unique<logging::Logger>(std::make_unique<Policy>(m_lines))); }
    ~CapturedLog() { logging::setGlobalLogger(nullptr); }
    CapturedLog(const CapturedLog&) = delete;
    CapturedLog& operator=(const CapturedLog&) = delete;

    const std::vector<std::string>& lines() const { return m_lines; }

    // "<Level> :text" of each line.
    std::vector<std::string> levelTexts() const { return tails(" > ~ ", 5); }

    // The text of each line after its level marker.
    std::vector<std::string> texts() const { return tails("> :", 3); }

private:
    std::vector<std::string> tails(const char* marker, size_t skip) const
    {
        std::vector<std::string> out;
        for (const std::string& line : m_lines)
            out.push_back(line.substr(line.find(marker) + skip));
        return out;
    }

    struct Policy : logging::LoggerPolicy {
        explicit Policy(std::vector<std::string>& lines) : lines(lines) {}
        void write(const std::string& line) override { lines.push_back(line); }
        void flush() override {}
        std::vector<std::string>& lines;
    };
    std::vector<std::string> m_lines;
};

// Sets a file's last-write time to now minus the given hours (negative: in the future).
inline void setAgeHours(const std::filesystem::path& path, long hours)
{
    struct timespec times[2];
    clock_gettime(CLOCK_REALTIME, &times[0]);
    times[1] = times[0];
    times[1].tv_sec -= hours * 3600;
    ASSERT_EQ(0, utimensat(AT_FDCWD, path.c_str(), times, 0));
}

} // namespace quor::test
