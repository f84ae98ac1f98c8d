// The loaded log file: loading on its own thread (its failures, its start, its priority), publishing on the GUI
// thread, closing while loading, coalesced notifications, maths-information requests from workers, cursor values
// and range requests.
#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "core/diag/Exception.h"
#include "core/objects/MessageDelegateServer.h"
#include "core/tests/support/TestText.h"
#include "core/text/CodePage.h"
#include "core/threads/EventHandlerList.h"
#include "logdata/channels/BuiltinChannels.h"
#include "logdata/channels/ChannelSampleReader.h"
#include "logdata/channels/Var.h"
#include "logdata/source/BackgroundPriority.h"
#include "logdata/source/CursorData.h"
#include "logdata/source/DistanceSettings.h"
#include "logdata/source/LayerAlignment.h"
#include "logdata/source/LogDataSource.h"
#include "logdata/source/LogDataSourceFactory.h"
#include "logdata/source/LogFile.h"
#include "logdata/source/LogFileCursor.h"
#include "logdata/source/LogFileEvents.h"
#include "logdata/source/LogFileImpl.h"
#include "logdata/source/LogFileLock.h"
#include "logdata/source/LogFileNotifier.h"
#include "logdata/source/LogFileRequests.h"
#include "logdata/source/LogFileThread.h"
#include "logdata/source/LogFileType.h"
#include "logdata/source/RetiredSources.h"
#include "logdata/tests/support/FakeLogDataSource.h"
#include "logdata/tests/support/QloTestWriter.h"
#include "tools/testmain/TestSupport.h"

namespace fs = std::filesystem;
using namespace zel;
using namespace std::chrono_literals;
using zel::test::QloTestBlock;
using zel::test::QloTestChannel;
using zel::test::QloTestFile;

namespace {

using quor::test::pathText;

// Records what a log file publishes, and on which thread.
class Recorder : public quor::GuardedObject,
                 public quor::EventHandler<events::LogLoaded>,
                 public quor::EventHandler<events::ChannelsChanged>,
                 public quor::EventHandler<events::LogFileRenamed> {
public:
    explicit Recorder(zel::LogFile& file)
    {
        file.addEventHandler(this);
        file.loadFinished().connect(this, [this](LogFileError error, LogFilePtr) {
            results.push_back(error);
            offGuiThread += quor::isMainThread() ? 0 : 1;
        });
        file.channelChanged().connect(this, [this](LogChannel*) { ++channelChanged; });
        file.channelsChanged().connect(this, [this](LogFile*) { ++channelsChanged; });
        file.baseUnitsChanged().connect(this, [this](LogFile*) { ++baseUnits; });
        file.cursorDataChanged().connect(this, [this](LogFile*) { ++cursorData; });
    }

    void handle(const events::LogLoaded& event) override
    {
        loadedEvents.push_back({event.success, event.message});
        offGuiThread += quor::isMainThread() ? 0 : 1;
    }
    void handle(const events::ChannelsChanged&) override { ++channelsEvents; }
    void handle(const events::LogFileRenamed& event) override { renamedFrom.push_back(event.oldPath); }

    std::vector<LogFileError> results;
    std::vector<LogFileError> loadedEvents;
    std::vector<quor::String> renamedFrom;
    int offGuiThread = 0;
    int channelChanged = 0;
    int channelsChanged = 0;
    int channelsEvents = 0;
    int baseUnits = 0;
    int cursorData = 0;
};

// Takes the right to raise scheduling priority (CAP_SYS_NICE) out of the calling thread's effective capabilities
// while it lives, and gives it back afterwards. Threads the calling thread starts meanwhile inherit the reduced set
// for good. A test thread then acts as an unprivileged user's would, whether the tests run as root or not.
class WithoutNicePrivilege {
public:
    WithoutNicePrivilege()
    {
        m_saved.resize(2);
        if (::syscall(SYS_capget, &m_header, m_saved.data()) != 0)
            return;
        std::vector<__user_cap_data_struct> reduced = m_saved;
        reduced[CAP_SYS_NICE / 32].effective &= ~(1u << (CAP_SYS_NICE % 32));
        m_dropped = ::syscall(SYS_capset, &m_header, reduced.data()) == 0 && !hasNicePrivilege();
    }
    ~WithoutNicePrivilege() { ::syscall(SYS_capset, &m_header, m_saved.data()); }
    WithoutNicePrivilege(const WithoutNicePrivilege&) = delete;
    WithoutNicePrivilege& operator=(const WithoutNicePrivilege&) = delete;

    bool dropped() const { return m_dropped; }

    static bool hasNicePrivilege()
    {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[2] = {};
        return ::syscall(SYS_capget, &header, data) == 0 &&
               (data[CAP_SYS_NICE / 32].effective & (1u << (CAP_SYS_NICE % 32))) != 0;
    }

private:
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    std::vector<__user_cap_data_struct> m_saved;
    bool m_dropped = false;
};

// The scheduling policy and nice value of a thread (0: the calling one).
int policyOf(pid_t thread)
{
    return ::sched_getscheduler(thread) & ~SCHED_RESET_ON_FORK;
}

int niceOf(pid_t thread)
{
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(thread == 0 ? ::syscall(SYS_gettid) : thread));
    EXPECT_EQ(errno, 0);
    return nice;
}

// Makes the data sources of a file type for the lifetime of a test and restores the previous choice.
class InstalledSourceMaker {
public:
    InstalledSourceMaker(int typeCode, LogDataSourceMaker maker)
        : m_typeCode(typeCode), m_previous(installLogDataSourceMaker(typeCode, std::move(maker)))
    {
    }
    ~InstalledSourceMaker() { installLogDataSourceMaker(m_typeCode, std::move(m_previous)); }
    InstalledSourceMaker(const InstalledSourceMaker&) = delete;
    InstalledSourceMaker& operator=(const InstalledSourceMaker&) = delete;

private:
    int m_typeCode;
    LogDataSourceMaker m_previous;
};

QloTestChannel engineChannel()
{
    // RPM: sample i at 2i ms with value i.
    QloTestChannel c;
    c.stem = "Engine";
    c.valueType = quorcom::Var::Int16;
    c.offsetWidth = 2;
    c.description = zel::test::qloChannelXml(u"ENG", {{u"RPM", u"rpm"}});
    QloTestBlock block{0, {}};
    for (uint64_t i = 0; i < 50; ++i)
        block.records.push_back({i * 2, i});
    c.blocks.push_back(block);
    return c;
}

QloTestChannel speedChannel()
{
    // Speed: fixed rate of 10 ms.
    QloTestChannel c;
    c.stem = "Speed";
    c.valueType = quorcom::Var::Int16;
    c.offsetWidth = 0;
    c.tickDenominator = 100;
    c.description = zel::test::qloChannelXml(u"SPD", {{u"Speed"}});
    QloTestBlock block{0, {}};
    for (uint64_t i = 0; i < 10; ++i)
        block.records.push_back({0, 100 + i});
    c.blocks.push_back(block);
    return c;
}

class LogFile : public testing::Test {
protected:
    fs::path writeLog(const char* name)
    {
        QloTestFile file;
        file.addChannel(engineChannel());
        file.addChannel(speedChannel());
        const fs::path path = m_folder / name;
        file.write(path);
        return path;
    }

    // A 10-second log with "Speed" and, when asked, "Distance" (1 m per 10 ms sample: 0 to 999 m), and lap markers
    // at 2 s and 4.5 s.
    fs::path writeLapLog(const char* name, bool withDistance)
    {
        auto rateChannel = [](const char* stem, const std::u16string& channel, const std::u16string& unit) {
            QloTestChannel c;
            c.stem = stem;
            c.valueType = quorcom::Var::Int16;
            c.offsetWidth = 0;
            c.tickDenominator = 100;
            c.description = zel::test::qloChannelXml(u"LAP", {{channel, unit}});
            QloTestBlock block{0, {}};
            for (uint64_t i = 0; i < 1000; ++i)
                block.records.push_back({0, i});
            c.blocks.push_back(block);
            return c;
        };
        QloTestFile file;
        file.addChannel(rateChannel("Speed", u"Speed", u""));
        if (withDistance)
            file.addChannel(rateChannel("Distance", u"Distance", u"m"));
        file.setMarkers({{2000, 0, 0, u"Lap"}, {4500, 0, 0, u"Lap"}});
        const fs::path path = m_folder / name;
        file.write(path);
        return path;
    }

    fs::path writeText(const char* name, const std::string& content)
    {
        const fs::path path = m_folder / name;
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    // A log file of the project (linked to the global file when one is given), with its path set.
    LogFilePtr makeFile(const fs::path& path, LogFilePtr global = nullptr)
    {
        LogFilePtr file(new zel::LogFile(nullptr, std::move(global)));
        file->setFileName(pathText(path));
        return file;
    }

    static bool waitLoaded(const Recorder& recorder)
    {
        return quor::test::pumpUntil([&] { return !recorder.results.empty(); });
    }

    fs::path m_folder = quor::test::makeTempFolder("logfile");
};

TEST_F(LogFile, FilesWithoutADataSourceFailWithTheirPath)
{
    struct Row {
        const char* name;
        std::string content;
    };
    const Row rows[] = {
        {"table.csv", "a,b,c\n1,2,3\n"},        {"car.stu", "not a store document"},
        {"logger.qldesc", "descriptor"},        {"own.stf", "own log document"},
        {"run.quorlog", "logger log document"}, {"noise.bin", std::string(300, '\x5A')},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path path = writeText(row.name, row.content);
        LogFilePtr file = makeFile(path);
        Recorder recorder(*file);
        file->open();
        ASSERT_TRUE(waitLoaded(recorder));
        const quor::String expected = quor::String(L"Unrecognised file type for '") + pathText(path) + L"'";
        ASSERT_EQ(recorder.results.size(), 1u);
        EXPECT_FALSE(recorder.results[0].success);
        EXPECT_EQ(recorder.results[0].message, expected);
        ASSERT_EQ(recorder.loadedEvents.size(), 1u);
        EXPECT_EQ(recorder.loadedEvents[0].message, expected);
        EXPECT_EQ(recorder.offGuiThread, 0);
        EXPECT_FALSE(file->isLoaded());
        EXPECT_EQ(file->errorText(), expected);

        // The ended thread still counts until the file is closed; then the handle can be opened again.
        EXPECT_THROW(
            {
                try {
                    file->open();
                } catch (const quor::Exception& e) {
                    EXPECT_EQ(e.message(), L"LogFile::open: thread is already running");
                    throw;
                }
            },
            quor::Exception);
        file->close();
        file->open();
        ASSERT_TRUE(quor::test::pumpUntil([&] { return recorder.results.size() == 2; }));
        EXPECT_FALSE(recorder.results[1].success);
        file->close();
    }
}

TEST_F(LogFile, AFailingSourceGivesItsTextOrTheGeneralOne)
{
    // Own log documents (".stf") are read by a fake source here; a compound log the reader cannot open fails in the
    // compound source, which gives no text.
    struct Row {
        const char* name;
        const char* file;
        std::function<void(zel::test::FakeLogDataSource&)> configure;
        quor::String expected;
    };
    const Row rows[] = {
        {"compound log the reader refuses", "broken.qlo", nullptr, L"Failed to load file"},
        {"source without a text", "silent.stf", [](auto& s) { s.openResult = false; }, L"Failed to load file"},
        {"source with a text", "text.stf",
         [](auto& s) {
             s.openResult = false;
             s.openError = L"The header is damaged";
         },
         L"The header is damaged"},
        {"source throwing a standard exception", "throws.stf", [](auto& s) { s.openThrows = true; }, L"broken file"},
        {"source throwing the system's exception", "system.stf",
         [](auto& s) { s.duringOpen = [](auto&) { throw quor::Exception(L"Block 7 cannot be read"); }; },
         L"Block 7 cannot be read"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        InstalledSourceMaker maker(FileTypeStf, [&row](LogDataSourceHost* host) {
            quor::RCPtr<zel::test::FakeLogDataSource> source(new zel::test::FakeLogDataSource(host));
            row.configure(*source);
            return LogDataSourcePtr(source);
        });
        LogFilePtr file = makeFile(writeText(row.file, std::string(600, '\x5A')));
        Recorder recorder(*file);
        file->open();
        ASSERT_TRUE(waitLoaded(recorder));
        ASSERT_EQ(recorder.results.size(), 1u);
        EXPECT_FALSE(recorder.results[0].success);
        EXPECT_EQ(recorder.results[0].message, row.expected);
        ASSERT_EQ(recorder.loadedEvents.size(), 1u);
        EXPECT_EQ(recorder.loadedEvents[0].message, row.expected);
        EXPECT_EQ(file->errorText(), row.expected);
        EXPECT_FALSE(file->isLoaded());
        EXPECT_FALSE(file->dataSource()) << "a source that failed is never attached";
        file->close();
    }
}

TEST_F(LogFile, TheLoadingThreadStartsOnlyOnce)
{
    // While loading (the thread then stays as the worker) and after a failed load ended its thread: the thread
    // counts until the file is closed.
    struct Row {
        const char* name;
        fs::path path;
        bool loads;
    };
    const Row rows[] = {{"a log", writeLog("twice.qlo"), true}, {"no log", writeText("twice.csv", "a,b\n"), false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LogFilePtr file = makeFile(row.path);
        Recorder recorder(*file);
        LogFileThread& thread = file->impl().thread();
        thread.start();
        if (!row.loads) {
            ASSERT_TRUE(waitLoaded(recorder));
        }
        try {
            thread.start();
            ADD_FAILURE() << "a second start";
        } catch (const quor::Exception& e) {
            EXPECT_EQ(e.message(), L"LogFile thread is already running");
        }
        ASSERT_TRUE(waitLoaded(recorder));
        ASSERT_EQ(recorder.results.size(), 1u);
        EXPECT_EQ(recorder.results[0].success, row.loads) << "the refused start leaves the first thread alone";
        EXPECT_TRUE(thread.isRunning());
        file->close();
        EXPECT_FALSE(thread.isRunning());
        // Joined by the close: the thread starts again.
        thread.start();
        file->close();
    }
}

// A background load lowers its thread only as far as an unprivileged thread can undo: once the file is loaded the
// worker runs under the policy and at the nice value of the thread that opened it.
TEST_F(LogFile, ABackgroundLoadLeavesItsWorkerAtTheOpenersPriority)
{
    const fs::path path = writeLog("background.qlo");
    for (const bool background : {true, false}) {
        SCOPED_TRACE(background ? "background" : "foreground");
        LogFilePtr file = makeFile(path);
        Recorder recorder(*file);
        file->setBackgroundLoading(background);
        // The opener gives up the privilege and lowers itself a little; the worker inherits both.
        int openerNice = 0;
        bool dropped = false;
        std::thread opener([&] {
            WithoutNicePrivilege unprivileged;
            dropped = unprivileged.dropped();
            ::setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), niceOf(0) + 2);
            openerNice = niceOf(0);
            file->open();
        });
        opener.join();
        ASSERT_TRUE(dropped);
        ASSERT_TRUE(waitLoaded(recorder));
        ASSERT_TRUE(recorder.results[0].success);
        const pid_t worker = file->impl().thread().systemThreadId();
        ASSERT_NE(worker, 0);
        EXPECT_EQ(policyOf(worker), SCHED_OTHER);
        EXPECT_EQ(niceOf(worker), openerNice);
        file->close();
    }
}

TEST_F(LogFile, OpenWithoutAPathThrowsAndNothingStarts)
{
    LogFilePtr file(new zel::LogFile(nullptr, nullptr));
    try {
        file->open();
        FAIL() << "open without a path";
    } catch (const quor::Exception& e) {
        EXPECT_EQ(e.message(), L"LogFile::open: filename not set");
    }
    quor::String error;
    EXPECT_FALSE(file->save(&error, L"/tmp/x.qlo"));
    EXPECT_EQ(error, L"Log file is not loaded");
    EXPECT_EQ(file->sourceSetting(), -1);
    file->close();
}

TEST_F(LogFile, RenamingDeliversTheOldPathOnlyForARealChange)
{
    LogFilePtr file(new zel::LogFile(nullptr, nullptr));
    Recorder recorder(*file);
    file->setFileName(L"/data/a.qlo");
    file->setFileName(L"/data/a.qlo");
    file->setFileName(L"/data/b.qlo");
    ASSERT_EQ(recorder.renamedFrom.size(), 1u);
    EXPECT_EQ(recorder.renamedFrom[0], L"/data/a.qlo");
    EXPECT_EQ(file->displayName(), L"b.qlo");
}

TEST_F(LogFile, LoadsACompoundLogAndPublishesOnTheGuiThread)
{
    LogFilePtr file = makeFile(writeLog("run.qlo"));
    Recorder recorder(*file);
    file->open();
    ASSERT_TRUE(waitLoaded(recorder));
    ASSERT_TRUE(recorder.results[0].success) << recorder.results[0].message.ToStdString();
    EXPECT_TRUE(recorder.loadedEvents.at(0).success);
    EXPECT_EQ(recorder.offGuiThread, 0);
    EXPECT_TRUE(file->isLoaded());
    ASSERT_TRUE(quor::test::pumpUntil([&] {
        std::vector<quor::String> names;
        file->channelNames(names);
        return std::find(names.begin(), names.end(), L"RPM") != names.end() &&
               std::find(names.begin(), names.end(), L"Speed") != names.end();
    }));
    EXPECT_GE(recorder.channelsChanged, 1);
    EXPECT_EQ(recorder.channelsChanged, recorder.channelsEvents);
    EXPECT_TRUE(file->findChannel(L"RPM"));
    EXPECT_FALSE(file->findChannel(L"Nothing"));
    file->close();
    EXPECT_FALSE(file->isLoaded());
}

TEST_F(LogFile, LapInformationAndDistanceRangeOfALoadedLog)
{
    using Range = std::pair<double, double>;
    DistanceSettings settings;
    settings.distanceNames = {L"Distance"};
    settings.distanceUnit = L"m";
    LogFilePtr file = makeFile(writeLapLog("laps.qlo", true));
    file->setDistanceSettings(settings);
    EXPECT_FALSE(file->lapInformation().valid) << "not loaded";
    EXPECT_EQ(file->distanceRange(), (Range{0, 0}));
    Recorder recorder(*file);
    file->open();
    ASSERT_TRUE(waitLoaded(recorder));
    ASSERT_TRUE(recorder.results[0].success);
    file->setActive(true);
    ASSERT_TRUE(quor::test::pumpUntil([&] { return file->lapInformation().valid; }));

    // One own entry per lap: the log's start and each lap marker, with the distance there.
    const LapInformation info = file->lapInformation();
    ASSERT_EQ(info.entries.size(), 3u);
    const int64_t times[] = {0, 2'000'000'000, 4'500'000'000};
    const double distances[] = {0, 200, 450};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(info.entries[i].time, times[i]);
        EXPECT_NEAR(info.entries[i].distance, distances[i], 1e-9);
        EXPECT_TRUE(info.entries[i].reference.empty());
    }
    EXPECT_GE(info.endTime, 9'990'000'000);
    EXPECT_EQ(file->distanceRange(), (Range{0, 999})) << "measured from the channel's samples";

    // Laps due for a rebuild (an inactive file leaves them due): not valid until the worker has rebuilt them.
    file->setActive(false);
    {
        LogFileLock::Guard lock(file->impl().lock());
        file->impl().cursor().markLapsDirty();
    }
    EXPECT_FALSE(file->lapInformation().valid);
    EXPECT_EQ(file->lapInformation().entries.size(), 3u) << "the entries stay readable";
    file->setActive(true);
    EXPECT_TRUE(quor::test::pumpUntil([&] { return file->lapInformation().valid; }));

    file->close();
    EXPECT_FALSE(file->lapInformation().valid);
    EXPECT_TRUE(file->lapInformation().entries.empty());

    // Without a distance channel every lap is at 0 m and the range is empty.
    LogFilePtr plain = makeFile(writeLapLog("plain.qlo", false));
    plain->setDistanceSettings(settings);
    Recorder plainRecorder(*plain);
    plain->open();
    ASSERT_TRUE(waitLoaded(plainRecorder));
    plain->setActive(true);
    ASSERT_TRUE(quor::test::pumpUntil([&] { return plain->lapInformation().valid; }));
    const LapInformation flat = plain->lapInformation();
    ASSERT_EQ(flat.entries.size(), 3u);
    for (const LapEntry& entry : flat.entries)
        EXPECT_EQ(entry.distance, 0.0);
    EXPECT_EQ(plain->distanceRange(), (Range{0, 0}));
    plain->close();
}

TEST_F(LogFile, CursorValuesPerLayer)
{
    LogFilePtr file = makeFile(writeLog("cursor.qlo"));
    Recorder recorder(*file);
    file->open();
    ASSERT_TRUE(waitLoaded(recorder));
    ASSERT_TRUE(recorder.results[0].success);
    // Opened on demand: the file does no work until a view asks for it.
    EXPECT_FALSE(file->isActive());
    file->setActive(true);
    EXPECT_TRUE(file->isActive());

    // Without layer entries the result is empty, and the notice still follows.
    recorder.cursorData = 0;
    file->setCursor(CursorRequest{true, 5'000'000, 0}, true);
    ASSERT_TRUE(quor::test::pumpUntil([&] { return recorder.cursorData > 0 && file->isCursorDataCurrent(); }));
    CursorData data;
    file->cursorData(data);
    EXPECT_TRUE(data.records.empty());
    EXPECT_TRUE(file->guiCursorData().records.empty());

    // One layer of this file, one of another file (left out).
    LogFilePtr other(new zel::LogFile(nullptr, nullptr));
    LayerEntry main;
    main.layerIndex = 0;
    main.logFile = file.get();
    LayerEntry foreign = main;
    foreign.layerIndex = 1;
    foreign.logFile = other.get();
    recorder.cursorData = 0;
    file->setLayerEntries({main, foreign});
    ASSERT_TRUE(quor::test::pumpUntil([&] { return recorder.cursorData > 0 && file->isCursorDataCurrent(); }));
    const CursorData& gui = file->guiCursorData();
    ASSERT_EQ(gui.records.size(), 1u);
    EXPECT_EQ(gui.resultTime, 5'000'000);
    const CursorRecord& record = gui.records[0];
    EXPECT_EQ(record.time, 5'000'000);
    std::vector<quor::String> names;
    file->channelNames(names);
    ASSERT_EQ(record.values.size(), names.size());
    const auto rpm = std::find(names.begin(), names.end(), L"RPM");
    ASSERT_NE(rpm, names.end());
    const CursorChannelValue& value = record.values[size_t(rpm - names.begin())];
    EXPECT_EQ(value.name, L"RPM");
    // The samples at 4 ms (value 2) and 6 ms (value 3) enclose the cursor.
    EXPECT_EQ(value.time[0], 4'000'000);
    EXPECT_DOUBLE_EQ(value.value[0], 2.0);
    EXPECT_EQ(value.time[1], 6'000'000);
    EXPECT_DOUBLE_EQ(value.value[1], 3.0);
    file->close();
}

TEST_F(LogFile, ClosingOrDroppingAFileWhileItLoadsStopsItsThread)
{
    // A log large enough that opening it takes a while.
    QloTestFile big;
    zel::test::QloGeneratedChannel generated;
    generated.format = engineChannel();
    generated.records = 2'000'000;
    generated.tickStep = 1;
    generated.value = [](uint64_t i) { return i & 0x7FFF; };
    big.addChannel(generated);
    big.addChannel(speedChannel());
    const fs::path path = m_folder / "big.qlo";
    big.write(path);

    struct Row {
        const char* name;
        std::chrono::milliseconds delay; // before the close or the drop, without pumping
        bool deliverFirst;               // the load finishes and its notice is delivered before the close
        bool close;                      // close the handle; otherwise drop the last reference
    };
    const Row rows[] = {
        {"close at once", 0ms, false, true}, {"close while opening", 5ms, false, true},
        {"close later", 20ms, false, true},  {"close after the notice", 0ms, true, true},
        {"drop at once", 0ms, false, false}, {"drop while opening", 10ms, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LogFilePtr file = makeFile(path);
        Recorder recorder(*file);
        file->open();
        if (row.deliverFirst) {
            ASSERT_TRUE(quor::test::pumpUntil([&] { return !recorder.results.empty(); }, 20s));
            ASSERT_TRUE(recorder.results[0].success);
        }
        std::this_thread::sleep_for(row.delay);
        // Waits for the thread without pumping: the load's notice stays queued.
        const LogFileThread& thread = file->impl().thread();
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (thread.systemThreadId() == 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        const fs::path task = fs::path("/proc/self/task") / std::to_string(thread.systemThreadId());
        ASSERT_TRUE(fs::exists(task)) << "the thread runs until the close or the drop";

        if (row.close) {
            file->close();
            EXPECT_FALSE(file->isLoaded());
            EXPECT_FALSE(fs::exists(task)) << "the close joins the thread";
            // A notice delivered before the close stays the only one; otherwise the close itself delivers the load's
            // notice, and a load it cut short (or whose notice was still pending) is reported as aborted.
            ASSERT_EQ(recorder.results.size(), 1u);
            ASSERT_EQ(recorder.loadedEvents.size(), 1u);
            if (!row.deliverFirst) {
                EXPECT_FALSE(recorder.results[0].success);
                EXPECT_EQ(recorder.results[0].message, L"Aborted loading");
                EXPECT_EQ(recorder.loadedEvents[0].message, L"Aborted loading");
                EXPECT_EQ(file->errorText(), L"Aborted loading");
            }
            quor::test::pumpFor(20ms);
            EXPECT_EQ(recorder.results.size(), 1u) << "nothing arrives after the close";
        }
        // Dropping the last reference stops and joins the thread; delegates still queued find the file gone and
        // deliver nothing.
        const size_t delivered = recorder.results.size();
        file.reset();
        EXPECT_FALSE(fs::exists(task)) << "the drop joins the thread";
        quor::test::pumpFor(20ms);
        EXPECT_EQ(recorder.results.size(), delivered);
        EXPECT_EQ(recorder.loadedEvents.size(), delivered);
    }

    // A closed handle loads the file completely when opened again.
    LogFilePtr file = makeFile(path);
    Recorder recorder(*file);
    file->open();
    file->close();
    file->open();
    ASSERT_TRUE(quor::test::pumpUntil([&] { return file->isLoaded(); }, 20s));
    file->close();
}

TEST_F(LogFile, AChannelHeldPastItsFileKeepsItsSourceUntilLetGo)
{
    LogChannelPtr kept;
    const size_t parked = parkedSourceCount();
    {
        LogFilePtr file = makeFile(writeLog("held.qlo"));
        Recorder recorder(*file);
        file->open();
        ASSERT_TRUE(waitLoaded(recorder));
        ASSERT_TRUE(recorder.results[0].success);
        kept = file->findChannel(L"RPM");
        ASSERT_TRUE(kept);
    }
    EXPECT_EQ(parkedSourceCount(), parked + 1);
    // The channel reads through its closed source: detached, no samples, no freed memory.
    EXPECT_TRUE(kept->isDetached());
    int64_t times[4];
    TypedSample samples[4];
    SampleRequest request;
    request.times = times;
    request.timesCapacity = 4;
    request.samples = samples;
    request.samplesCapacity = 4;
    request.maxCount = 4;
    uint64_t next = 0;
    kept->readSamples(request, next);
    kept.reset();
    EXPECT_EQ(parkedSourceCount(), parked);
}

TEST_F(LogFile, ChannelLookupsFallThroughToTheGlobalFile)
{
    LogFilePtr global(new zel::LogFile(nullptr, nullptr));
    Recorder globalRecorder(*global);
    global->openGlobal();
    ASSERT_TRUE(waitLoaded(globalRecorder));
    ASSERT_TRUE(globalRecorder.results[0].success) << globalRecorder.results[0].message.ToStdString();
    EXPECT_TRUE(global->isGlobalFile());
    EXPECT_EQ(global->filePath(), L"zel:/global_layer");

    LogFilePtr file = makeFile(writeLog("layer.qlo"), global);
    Recorder recorder(*file);
    file->open();
    ASSERT_TRUE(waitLoaded(recorder));
    ASSERT_TRUE(recorder.results[0].success);

    // A channel only the global layer has.
    LogChannelInfoPtr info = LogChannelInfo::create();
    info->setName(L"GlobalOnly");
    info->setRate(LogRate{LogRate::Periodic, 1, 100});
    const LogChannelPtr globalOnlyChannel(new NullChannel(info));
    global->dataSource()->attachChannel(globalOnlyChannel);

    std::vector<LogChannelPtr> globalChannels;
    global->allChannels(globalChannels);
    std::vector<LogChannelPtr> fileChannels;
    file->allChannels(fileChannels);
    size_t globalOnly = 0;
    for (const LogChannelPtr& channel : globalChannels) {
        if (file->dataSource()->channelByName(channel->name()))
            continue;
        ++globalOnly;
        EXPECT_EQ(file->findChannel(channel->name()), channel) << channel->name().ToStdString();
        EXPECT_NE(std::find(fileChannels.begin(), fileChannels.end(), channel), fileChannels.end());
    }
    EXPECT_GT(globalOnly, 0u);
    EXPECT_EQ(file->findChannel(L"GlobalOnly"), globalOnlyChannel);
    EXPECT_EQ(global->findChannel(L"GlobalOnly"), globalOnlyChannel);
    EXPECT_FALSE(global->findChannel(L"RPM"));
    EXPECT_TRUE(file->findChannel(L"RPM"));

    file->close();
    global->close();
}

TEST_F(LogFile, NotificationsAreCoalescedUntilTheDispatch)
{
    LogFilePtr file = makeFile(writeLog("notify.qlo"));
    Recorder recorder(*file);
    file->open();
    ASSERT_TRUE(waitLoaded(recorder));
    ASSERT_TRUE(recorder.results[0].success);
    quor::test::pumpFor(50ms);
    LogFileImpl& impl = file->impl();
    const LogChannelPtr rpm = file->findChannel(L"RPM");
    ASSERT_TRUE(rpm);

    // Two changes of one channel: one emission, and it counts as a channel-list change.
    recorder.channelChanged = recorder.channelsChanged = 0;
    file->notifyChannelChanged(rpm.get());
    file->notifyChannelChanged(rpm.get());
    ASSERT_TRUE(quor::test::pumpUntil([&] { return recorder.channelChanged > 0; }));
    quor::test::pumpFor(20ms);
    EXPECT_EQ(recorder.channelChanged, 1);
    EXPECT_EQ(recorder.channelsChanged, 1);

    // Two base-unit notices before the dispatch post one delegate.
    recorder.baseUnits = 0;
    const uint64_t before = impl.notifier().dispatchCount();
    file->notifyBaseUnitsChanged();
    file->notifyBaseUnitsChanged();
    ASSERT_TRUE(quor::test::pumpUntil([&] { return recorder.baseUnits > 0; }));
    quor::test::pumpFor(20ms);
    EXPECT_EQ(recorder.baseUnits, 1);
    EXPECT_EQ(impl.notifier().dispatchCount(), before + 1);

    // While the busy counter is raised nothing is posted; the pending notice survives and goes out afterwards.
    recorder.baseUnits = 0;
    {
        auto hold = impl.notifier().holdNotifications();
        file->notifyBaseUnitsChanged();
        quor::test::pumpFor(50ms);
        EXPECT_EQ(recorder.baseUnits, 0);
    }
    impl.notifier().post();
    ASSERT_TRUE(quor::test::pumpUntil([&] { return recorder.baseUnits == 1; }));
    file->close();
}

TEST_F(LogFile, WorkerRequestsToTheGuiThreadEndWhenTheFileCloses)
{
    // A failed load leaves the thread object and the running flag until close: requests from other threads wait
    // for the GUI thread then.
    const fs::path path = writeText("wait.csv", "a,b\n");
    {
        LogFilePtr file = makeFile(path);
        Recorder recorder(*file);
        file->open();
        ASSERT_TRUE(waitLoaded(recorder));
        std::atomic<bool> done{false};
        MathInfoPtr info;
        std::thread worker([&] {
            file->getMathInfo(info);
            done = true;
        });
        ASSERT_TRUE(quor::test::pumpUntil([&] { return done.load(); }));
        worker.join();
        ASSERT_TRUE(info) << "answered by the GUI thread";
        EXPECT_TRUE(info->units);

        EcuDefinitionPtr definition;
        std::thread qin([&] { file->openQin(definition, EcuIdentity{L"RB93", L"1"}); });
        quor::test::pumpFor(50ms);
        qin.join();
        EXPECT_FALSE(definition) << "no installed definitions";
        file->close();
    }
    {
        LogFilePtr file = makeFile(path);
        Recorder recorder(*file);
        file->open();
        ASSERT_TRUE(waitLoaded(recorder));
        MathInfoPtr info(new MathInfo());
        bool aborted = false;
        std::thread worker([&] {
            file->getMathInfo(info);
            EcuDefinitionPtr definition;
            try {
                file->openQin(definition, EcuIdentity{});
            } catch (const quor::OperationAbortedException&) {
                aborted = true;
            }
        });
        // The GUI thread is not pumped: the requests can only end through the close.
        std::this_thread::sleep_for(50ms);
        file->close();
        worker.join();
        EXPECT_FALSE(info);
        EXPECT_TRUE(aborted);
        // The delegates still queued find a closed file and change nothing.
        quor::test::pumpFor(20ms);
    }
}

TEST_F(LogFile, RangeRequestsCompleteOnTheGuiThreadUnlessReleased)
{
    LogFilePtr file = makeFile(writeLog("ranges.qlo"));
    Recorder recorder(*file);
    file->open();
    ASSERT_TRUE(waitLoaded(recorder));
    ASSERT_TRUE(recorder.results[0].success);
    file->setActive(true);
    LogFileImpl& impl = file->impl();
    const size_t pool = impl.requests().freeRequestCount();

    int completions = 0;
    bool onGui = true;
    LogDataFuturePtr kept = file->requestRange(LogTimeRange{0, 1'000'000'000}, 0, [&](LogDataFuture*) {
        ++completions;
        onGui = onGui && quor::isMainThread();
    });
    int released = 0;
    LogDataFuturePtr dropped = file->requestRange(LogTimeRange{0, 5}, 0, [&](LogDataFuture*) { ++released; });
    dropped.reset();

    ASSERT_TRUE(
        quor::test::pumpUntil([&] { return completions == 1 && impl.requests().freeRequestCount() == pool - 1; }));
    EXPECT_TRUE(onGui);
    LogDataRange input;
    LogDataRange result;
    ASSERT_TRUE(kept->result(input, result));
    EXPECT_EQ(input, LogDataRange(LogTimeRange{0, 1'000'000'000}));
    // Without a distance channel every distance is 0.
    EXPECT_EQ(result, LogDataRange(LogDistanceRange{0, 0}));

    kept.reset();
    EXPECT_EQ(impl.requests().freeRequestCount(), pool);
    quor::test::pumpFor(20ms);
    EXPECT_EQ(released, 0);
    EXPECT_EQ(completions, 1);

    // More requests than the prepared pool: it grows.
    std::vector<LogDataFuturePtr> many;
    for (size_t i = 0; i < pool + 3; ++i)
        many.push_back(file->requestRange(LogDistanceRange{0, 1}, 0, nullptr));
    ASSERT_TRUE(quor::test::pumpUntil([&] { return impl.requests().pendingRequestCount() == 0; }));
    many.clear();
    quor::test::pumpFor(20ms);
    EXPECT_EQ(impl.requests().freeRequestCount(), 2 * pool);
    file->close();
}

// A recorded channel chosen as the distance channel: the worker's distance map answers distance range requests,
// the distance reader reads it, and the shared reader shifts times by a layer's time offset.
TEST_F(LogFile, RecordedDistanceChannelDrivesDistanceConversions)
{
    LogFilePtr file = makeFile(writeLog("distance.qlo"));
    Recorder recorder(*file);
    DistanceSettings settings;
    settings.distanceNames = {L"rpm"}; // matched without regard to case
    settings.distanceUnit = L"m";
    file->setDistanceSettings(settings);
    file->open();
    ASSERT_TRUE(waitLoaded(recorder));
    ASSERT_TRUE(recorder.results[0].success);
    file->setActive(true);
    ASSERT_TRUE(quor::test::pumpUntil([&] { return bool(file->distanceChannel()); }));
    EXPECT_EQ(file->distanceChannel()->name(), L"RPM");

    ChannelSampleReader reader;
    ASSERT_TRUE(file->distanceReader(reader));
    EXPECT_EQ(reader.blockSize(), 256u);
    ASSERT_TRUE(reader.seek(10'000'000)); // RPM sample 5 stands at 10 ms with the value 5
    EXPECT_EQ(reader.doubleValue(), 5.0);

    // RPM reaches 10 at 20 ms and 20 at 40 ms.
    bool done = false;
    LogDataFuturePtr future = file->requestRange(LogDistanceRange{20, 10}, 0, [&](LogDataFuture*) { done = true; });
    ASSERT_TRUE(quor::test::pumpUntil([&] { return done; }));
    LogDataRange input;
    LogDataRange result;
    ASSERT_TRUE(future->result(input, result));
    EXPECT_EQ(result, LogDataRange(LogTimeRange{20'000'000, 40'000'000}));

    const auto shifted = file->timeRangeWithOffset({30'000'000, 10'000'000}, LayerAlignment{0, 5'000'000, 0});
    EXPECT_EQ(shifted, std::make_pair(int64_t(15'000'000), int64_t(35'000'000)));
    file->close();
}

// Lowering and restoring a thread that holds no privilege, from each policy it may start under.
TEST(BackgroundPriority, LowersOnlyTheNormalPolicyAndRestoresItWithoutPrivilege)
{
    struct Row {
        const char* name;
        int startPolicy;
        bool lowers;
        int lowered;
    };
    const Row rows[] = {
        {"normal", SCHED_OTHER, true, SCHED_BATCH},
        {"batch", SCHED_BATCH, false, SCHED_BATCH},
        {"idle", SCHED_IDLE, false, SCHED_IDLE},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::thread worker([&row] {
            WithoutNicePrivilege unprivileged;
            ASSERT_TRUE(unprivileged.dropped());
            const sched_param parameters{};
            ASSERT_EQ(::sched_setscheduler(0, row.startPolicy, &parameters), 0);
            const int nice = niceOf(0);
            {
                BackgroundPriority priority;
                EXPECT_EQ(priority.lower(), row.lowers);
                EXPECT_EQ(priority.isLowered(), row.lowers);
                EXPECT_EQ(policyOf(0), row.lowered);
                EXPECT_TRUE(priority.restore());
                EXPECT_FALSE(priority.isLowered());
                EXPECT_EQ(policyOf(0), row.startPolicy);
                // Lowered again and left to the destructor.
                priority.lower();
            }
            EXPECT_EQ(policyOf(0), row.startPolicy);
            EXPECT_EQ(niceOf(0), nice) << "the nice value is never touched";
        });
        worker.join();
    }
}

} // namespace
