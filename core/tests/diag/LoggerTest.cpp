#include "core/diag/Logger.h"

#include <gtest/gtest.h>

#include <atomic>
#include <boost/regex.hpp>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

namespace {

using quor::String;
using quor::logging::Level;
using quor::logging::Logger;

// Records written lines and flushes; optionally tells when it is destroyed.
class RecordingPolicy : public quor::logging::LoggerPolicy {
public:
    struct Record {
        std::vector<std::string> lines;
        std::vector<size_t> flushedAfter; // line count at each flush
        bool destroyed = false;
    };
    explicit RecordingPolicy(Record& record) : m_record(record) {}
    ~RecordingPolicy() override { m_record.destroyed = true; }
    void write(const std::string& line) override { m_record.lines.push_back(line); }
    void flush() override { m_record.flushedAfter.push_back(m_record.lines.size()); }

private:
    Record& m_record;
};

std::string textOf(const std::string& line)
{
    const size_t pos = line.find("> :");
    return pos == std::string::npos ? std::string() : line.substr(pos + 3);
}

TEST(Logger, LineFormat)
{
    RecordingPolicy::Record record;
    Logger logger(std::make_unique<RecordingPolicy>(record));
    logger.log(Level::Info, "done.");
    ASSERT_EQ(record.lines.size(), 1u);
    const boost::regex format(R"(^0000000 < (Mon|Tue|Wed|Thu|Fri|Sat|Sun) [A-Z][a-z]{2} [ 0-9][0-9] )"
                              R"([0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4} - [0-9]{7,} > ~ <Info> :done\.$)");
    EXPECT_TRUE(boost::regex_match(record.lines[0], format)) << record.lines[0];
}

TEST(Logger, CounterLevelsAndFlushing)
{
    RecordingPolicy::Record record;
    Logger logger(std::make_unique<RecordingPolicy>(record));
    const Level levels[] = {Level::Error,          Level::Warning,        Level::Info, Level::Debug,
                            static_cast<Level>(7), static_cast<Level>(0), Level::Info, Level::Info};
    for (Level level : levels)
        logger.log(level, "x");
    ASSERT_EQ(record.lines.size(), 8u);
    EXPECT_EQ(record.lines[0].substr(0, 7), "0000000");
    EXPECT_EQ(record.lines[7].substr(0, 7), "0000007");
    EXPECT_EQ(logger.lineCount(), 8u);

    const char* texts[] = {"<Error> :", "<Warning> :", "<Info> :", "<Debug> :", "~ <> :", "~ <> :"};
    for (size_t i = 0; i < std::size(texts); ++i)
        EXPECT_NE(record.lines[i].find(texts[i]), std::string::npos) << record.lines[i];

    // Flush level 1: the Error line and the level-0 line are flushed at once, nothing else.
    EXPECT_EQ(record.flushedAfter, (std::vector<size_t>{1, 6}));

    logger.setFlushLevel(4);
    logger.log(Level::Debug, "y");
    EXPECT_EQ(record.flushedAfter.back(), 9u);
}

TEST(Logger, PartsAndShorthands)
{
    RecordingPolicy::Record record;
    Logger logger(std::make_unique<RecordingPolicy>(record));
    logger.log(Level::Info, "a", String(L"\u00E9\u20AC"), 42, -7, size_t(9), std::string("s"), wxString(L"w"), 'c',
               L"\u00E9", uint8_t(200));
    logger.info("plain");
    logger.info("Deleting ", String(L"/tmp/\u00E9"));
    logger.error("first ", "second");
    logger.error("registerNotifyAllInterfaces: failed: ", String(L"d\u00E9tail"));
    logger.logText(Level::Warning, "prefix ", String(L"text"));
    logger.logException(String(L"oops"));
    logger.log(Level::Debug);

    const std::vector<std::string> expected = {
        "a\xC3\xA9\xE2\x82\xAC"
        "42-79swc\xC3\xA9"
        "200",
        "plain",
        "Deleting /tmp/\xC3\xA9",
        "first second",
        "registerNotifyAllInterfaces: failed: d\xC3\xA9tail",
        "prefix text",
        "quor::Exception: oops",
        "",
    };
    ASSERT_EQ(record.lines.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(textOf(record.lines[i]), expected[i]) << "line " << i;
    EXPECT_NE(record.lines[4].find("<Error> :"), std::string::npos);
    EXPECT_NE(record.lines[5].find("<Warning> :"), std::string::npos);
    // Both error forms flush at once.
    EXPECT_EQ(record.flushedAfter, (std::vector<size_t>{4, 5, 7}));
}

TEST(Logger, NoPolicyWritesNothing)
{
    Logger logger(nullptr);
    logger.log(Level::Error, "ignored");
    logger.error("a", String(L"b"));
    logger.info("a", String(L"b"));
    EXPECT_EQ(logger.lineCount(), 0u);
}

TEST(Logger, ConcurrentLinesAreWholeAndCountedInOrder)
{
    RecordingPolicy::Record record;
    Logger logger(std::make_unique<RecordingPolicy>(record));
    constexpr int kThreads = 4;
    constexpr int kLines = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&logger, t] {
            for (int i = 0; i < kLines; ++i)
                logger.log(Level::Info, "thread ", t, " line ", i);
        });
    for (std::thread& thread : threads)
        thread.join();

    ASSERT_EQ(record.lines.size(), static_cast<size_t>(kThreads * kLines));
    const boost::regex text(R"(thread [0-3] line [0-9]+)");
    for (size_t i = 0; i < record.lines.size(); ++i) {
        char counter[24];
        std::snprintf(counter, sizeof counter, "%07zu", i);
        ASSERT_EQ(record.lines[i].substr(0, 7), counter);
        ASSERT_TRUE(boost::regex_match(textOf(record.lines[i]), text)) << record.lines[i];
    }
}

TEST(Logger, ReplacingTheGlobalLoggerDeletesThePrevious)
{
    ASSERT_EQ(quor::logging::globalLogger(), nullptr);
    RecordingPolicy::Record first;
    RecordingPolicy::Record second;
    quor::logging::setGlobalLogger(std::make_unique<Logger>(std::make_unique<RecordingPolicy>(first)));
    quor::logging::globalLogger()->info("one");
    quor::logging::setGlobalLogger(std::make_unique<Logger>(std::make_unique<RecordingPolicy>(second)));
    EXPECT_TRUE(first.destroyed);
    EXPECT_EQ(first.lines.size(), 1u);
    quor::logging::globalLogger()->info("two");
    EXPECT_EQ(second.lines.size(), 1u);
    quor::logging::setGlobalLogger(nullptr);
    EXPECT_TRUE(second.destroyed);
    EXPECT_EQ(quor::logging::globalLogger(), nullptr);
}

} // namespace

// A policy whose write calls a hook first: a crash in the middle of a line, or a writer that keeps the mutex.
class HookPolicy : public RecordingPolicy {
public:
    HookPolicy(Record& record, std::function<void()> hook) : RecordingPolicy(record), m_hook(std::move(hook)) {}
    void write(const std::string& line) override
    {
        if (m_hook)
            m_hook();
        RecordingPolicy::write(line);
    }

private:
    std::function<void()> m_hook;
};

TEST(Logger, CrashFlushNeverWaitsForItselfAndWaitsForAnotherWriter)
{
    {
        // The crashing thread is the one writing a line: it flushes at once instead of locking against itself.
        RecordingPolicy::Record record;
        Logger* self = nullptr;
        Logger logger(std::make_unique<HookPolicy>(record, [&] { self->flushAfterCrash(); }));
        self = &logger;
        logger.log(Level::Info, "crash while writing");
        EXPECT_EQ(record.flushedAfter, (std::vector<size_t>{0}));
        EXPECT_EQ(record.lines.size(), 1u);
    }
    {
        // Another thread is writing: the flush waits for its line and flushes after it.
        RecordingPolicy::Record record;
        std::atomic<bool> writing{false};
        std::atomic<bool> release{false};
        Logger logger(std::make_unique<HookPolicy>(record, [&] {
            writing = true;
            while (!release)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }));
        std::thread writer([&] { logger.log(Level::Info, "slow line"); });
        while (!writing)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::thread releaser([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            release = true;
        });
        logger.flushAfterCrash();
        writer.join();
        releaser.join();
        EXPECT_EQ(record.flushedAfter, (std::vector<size_t>{1}));
    }
}
