#include "core/diag/FileLoggerPolicy.h"

#include "core/io/PathText.h"
#include "core/tests/support/CapturedLog.h"
#include "core/tests/support/TestFiles.h"
#include "core/tests/support/TestText.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <boost/regex.hpp>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using quor::test::CapturedLog;
using quor::test::setAgeHours;

using quor::String;
using quor::logging::FileLoggerPolicy;

using quor::test::fileContent;
using quor::test::pathText;

std::vector<std::string> fileLines(const fs::path& path)
{
    const std::string content = fileContent(path);
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = content.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(content.substr(start, end - start));
    EXPECT_EQ(start, content.size()) << "the file ends inside a line";
    return lines;
}

std::time_t s_fixedTime = 0;
std::time_t fixedClock(std::time_t* out)
{
    if (out)
        *out = s_fixedTime;
    return s_fixedTime;
}

// The values rand() & 0x2710 can take: every combination of the mask's five bits.
std::vector<unsigned> randomParts()
{
    std::vector<unsigned> values;
    for (unsigned v = 0; v <= 0x2710; ++v) {
        if ((v & 0x2710) == v)
            values.push_back(v);
    }
    return values;
}

struct ExposedAppWxLog : AppWxLog {
    using AppWxLog::DoLogTextAtLevel;
};

} // namespace

TEST(FileLoggerPolicy, NameFromTheUtcStartTime)
{
    struct tm utc = {};
    utc.tm_year = 2026 - 1900;
    utc.tm_mon = 11;
    utc.tm_mday = 15;
    utc.tm_hour = 17;
    utc.tm_min = 2;
    utc.tm_sec = 5;
    const std::time_t t = timegm(&utc);
    EXPECT_EQ(String(L"20261215T170205-16.log"), quor::logging::makeLogFileName(t, 16));
    EXPECT_EQ(String(L"20261215T170205-10000.log"), quor::logging::makeLogFileName(t, 10000));
    EXPECT_EQ(32u, randomParts().size());
}

TEST(FileLoggerPolicy, TakenNamesAreDrawnAgain)
{
    const fs::path folder = quor::test::makeTempFolder("names");
    s_fixedTime = 1781542335;
    const std::vector<unsigned> values = randomParts();
    // Every name of that second but one is taken: the draw repeats until it hits the free one.
    for (size_t i = 1; i < values.size(); ++i)
        std::ofstream(folder / quor::toOsPath(quor::logging::makeLogFileName(s_fixedTime, values[i])));
    const String free = pathText(folder / quor::toOsPath(quor::logging::makeLogFileName(s_fixedTime, values[0])));
    EXPECT_EQ(free, quor::logging::chooseLogFilePath(pathText(folder), &fixedClock));
    EXPECT_TRUE(fs::exists(quor::toOsPath(free))); // claimed at once
    // Two runs in the same second never share a file.
    fs::remove(quor::toOsPath(free));
    fs::remove(folder / quor::toOsPath(quor::logging::makeLogFileName(s_fixedTime, values[1])));
    const String first = quor::logging::chooseLogFilePath(pathText(folder), &fixedClock);
    const String second = quor::logging::chooseLogFilePath(pathText(folder), &fixedClock);
    EXPECT_NE(first, second);
}

TEST(FileLoggerPolicy, FilePolicyStopsAtTwoMegabytes)
{
    const fs::path folder = quor::test::makeTempFolder("cap");
    const struct {
        const char* name;
        size_t firstLine; // bytes counted for it: length + 2
        bool secondWritten;
    } rows[] = {
        {"one byte below", FileLoggerPolicy::kSizeLimit - 1 - 2, true},
        {"exactly at", FileLoggerPolicy::kSizeLimit - 2, false},
    };
    for (const auto& row : rows) {
        const fs::path path = folder / row.name;
        {
            FileLoggerPolicy policy(pathText(path).wc_str());
            policy.write(std::string(row.firstLine, 'a'));
            policy.write(std::string(100, 'b')); // any length is written while below the limit
            policy.write("c");
        }
        const uint64_t expected = row.firstLine + 2 + (row.secondWritten ? 102 : 0);
        EXPECT_EQ(expected, fs::file_size(path)) << row.name;
        const std::string content = fileContent(path);
        EXPECT_EQ(std::string::npos, content.find('c')) << row.name;
        EXPECT_EQ("\r\n", content.substr(content.size() - 2)) << row.name;
    }

    // An existing file is truncated; a file that cannot be opened is an error.
    {
        FileLoggerPolicy policy(pathText(folder / "one byte below").wc_str());
        policy.write("x");
        policy.flush();
        EXPECT_EQ("x\r\n", fileContent(folder / "one byte below"));
    }
    try {
        FileLoggerPolicy policy(pathText(folder / "missing" / "a.log").wc_str());
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("Failed to open log file stream", e.what());
    }
}

TEST(FileLoggerPolicy, LinesFromSeveralThreadsAreNeverInterleaved)
{
    const fs::path path = quor::test::makeTempFolder("threads") / "run.log";
    constexpr int threadCount = 8;
    constexpr int linesPerThread = 400;
    quor::logging::setGlobalLogger(
        std::make_unique<quor::logging::Logger>(std::make_unique<FileLoggerPolicy>(pathText(path).wc_str())));
    {
        std::vector<std::thread> threads;
        for (int t = 0; t < threadCount; ++t) {
            threads.emplace_back([t] {
                const std::string payload(50 + t * 13, char('a' + t));
                for (int i = 0; i < linesPerThread; ++i)
                    quor::logging::globalLogger()->log(quor::logging::Level::Info, "thread ", t, " line ", i, " ",
                                                       payload);
            });
        }
        for (std::thread& thread : threads)
            thread.join();
    }
    quor::logging::setGlobalLogger(nullptr); // closes the file

    const std::vector<std::string> lines = fileLines(path);
    ASSERT_EQ(size_t(threadCount * linesPerThread), lines.size());
    const boost::regex format(
        R"((\d{7}) < \w{3} \w{3} [ \d]\d \d\d:\d\d:\d\d \d{4} - \d{7,} > ~ <Info> :thread (\d) line (\d+) ([a-z]+))");
    std::vector<int> nextLine(threadCount, 0);
    for (size_t n = 0; n < lines.size(); ++n) {
        boost::smatch match;
        ASSERT_TRUE(boost::regex_match(lines[n], match, format)) << lines[n];
        EXPECT_EQ(int(n), std::stoi(match[1])) << "counter in output order";
        const int t = std::stoi(match[2]);
        EXPECT_EQ(nextLine[t]++, std::stoi(match[3])) << "thread " << t;
        EXPECT_EQ(std::string(50 + t * 13, char('a' + t)), match[4].str());
    }
}

TEST(FileLoggerPolicy, OldAndLargeLogsAreDeleted)
{
    const fs::path folder = quor::test::makeTempFolder("logs");
    for (const char* name : {"old.log", "limit.log", "large.log", "small.log", "old.txt"})
        std::ofstream(folder / name) << "x";
    setAgeHours(folder / "old.log", 15 * 24 + 1);
    setAgeHours(folder / "limit.log", 14 * 24 + 1); // 14 whole days: stays
    setAgeHours(folder / "old.txt", 30 * 24);
    fs::resize_file(folder / "large.log", 5 * 1024 * 1024);

    CapturedLog log;
    DeleteOldLogFiles(pathText(folder));
    EXPECT_FALSE(fs::exists(folder / "old.log"));
    EXPECT_FALSE(fs::exists(folder / "large.log"));
    EXPECT_TRUE(fs::exists(folder / "limit.log"));
    EXPECT_TRUE(fs::exists(folder / "small.log"));
    EXPECT_TRUE(fs::exists(folder / "old.txt"));
    EXPECT_EQ((std::vector<std::string>{"<Info> :Deleting old log files...",
                                        "<Info> :Delete large log file: " + (folder / "large.log").string(),
                                        "<Info> :Delete log file: " + (folder / "old.log").string(), "<Info> :done."}),
              log.levelTexts());

    CapturedLog missing;
    DeleteOldLogFiles(pathText(folder / "missing"));
    EXPECT_EQ((std::vector<std::string>{"<Info> :Deleting old log files...",
                                        "<Error> :DeleteOldLogFiles: Failed to get file list", "<Info> :done."}),
              missing.levelTexts());
}

TEST(FileLoggerPolicy, ToolkitMessagesBecomeLogLines)
{
    CapturedLog log;
    ExposedAppWxLog target;
    const std::pair<wxLogLevel, const char*> rows[] = {
        {wxLOG_FatalError, "Error"}, {wxLOG_Error, "Error"},  {wxLOG_Warning, "Warning"},
        {wxLOG_Message, "Info"},     {wxLOG_Status, "Debug"}, {wxLOG_Info, "Info"},
        {wxLOG_Debug, "Debug"},      {wxLOG_Trace, "Debug"},  {wxLOG_User + 3, "Debug"},
    };
    for (const auto& [level, text] : rows)
        target.DoLogTextAtLevel(level, wxString::Format("level %lu", level));
    const std::vector<std::string> texts = log.levelTexts();
    ASSERT_EQ(std::size(rows), texts.size());
    for (size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(std::string("<") + rows[i].second + "> :level " + std::to_string(rows[i].first), texts[i]);

    quor::logging::setGlobalLogger(nullptr);
    target.DoLogTextAtLevel(wxLOG_Error, "nobody listens"); // no logger: ignored
}

TEST(FileLoggerPolicy, InstallLogFileAtStartUp)
{
    const std::time_t before = std::time(nullptr);
    const String path = quor::logging::installLogFile(L"Quor Telvio");
    const std::time_t after = std::time(nullptr);

    // In the "log" folder of the program's roaming application data, named after the UTC time of the start.
    const fs::path logFolder = fs::path(std::getenv("XDG_CONFIG_HOME")) / "Quor" / "Telvio" / "log";
    EXPECT_EQ(pathText(logFolder), quor::getParentPath(path));
    const std::string name = quor::toOsPath(quor::getFileName(path));
    boost::smatch match;
    ASSERT_TRUE(boost::regex_match(name, match, boost::regex(R"((\d{8}T\d{6})-(\d+)\.log)"))) << name;
    EXPECT_EQ(std::stoul(match[2]) & 0x2710, std::stoul(match[2]));
    bool inRange = false;
    for (std::time_t t = before; t <= after; ++t)
        inRange = inRange || quor::logging::makeLogFileName(t, std::stoul(match[2])) == quor::getFileName(path);
    EXPECT_TRUE(inRange) << name;

    wxLogWarning("toolkit warning %d", 7);
    wxLog::FlushActive();
    ASSERT_NE(nullptr, dynamic_cast<AppWxLog*>(wxLog::GetActiveTarget()));
    EXPECT_EQ(wxLOG_Debug, wxLog::GetLogLevel());
    quor::logging::setGlobalLogger(nullptr); // closes the file
    delete wxLog::SetActiveTarget(nullptr);

    std::vector<std::string> texts;
    for (const std::string& line : fileLines(quor::toOsPath(path)))
        texts.push_back(line.substr(line.find(" > ~ ") + 5));
    ASSERT_GE(texts.size(), 7u);
    EXPECT_EQ("<Info> :Quor Telvio Version: ", texts[0].substr(0, 29));
    EXPECT_EQ(" (64 Bit)", texts[0].substr(texts[0].size() - 9));
    EXPECT_EQ("<Info> :Operating System: Linux ", texts[1].substr(0, 32));
#if defined(__x86_64__)
    EXPECT_EQ("<Info> :SSE Supported: Yes", texts[2]);
    EXPECT_EQ("<Info> :SSE2 Supported: Yes", texts[3]);
#endif
    EXPECT_EQ("<Info> :Deleting old log files...", texts[4]);
    EXPECT_EQ("<Info> :done.", texts[5]);
    EXPECT_NE(std::string::npos, texts[6].find("toolkit warning 7"));
    EXPECT_EQ("<Warning> :", texts[6].substr(0, 11));
}
