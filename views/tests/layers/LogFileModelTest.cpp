// The project's log file model: its rows, its global file, the layers' channel look-up, which files stay active,
// and the events it passes on.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/archive/ArchiveXml.h"
#include "core/text/CodePage.h"
#include "logdata/channels/Var.h"
#include "logdata/source/LogDataSourceGlobal.h"
#include "logdata/tests/support/QloTestWriter.h"
#include "tools/testmain/TestSupport.h"
#include "views/layers/LogFileModel.h"

namespace fs = std::filesystem;
using namespace zel;

namespace {

using ModelPtr = quor::RCPtr<zel::LogFileModel>;

// Counts what the model passes on to the project's subscribers.
class Subscriber : public quor::GuardedObject,
                   public quor::EventHandler<events::LogLoaded>,
                   public quor::EventHandler<events::LogClosed>,
                   public quor::EventHandler<events::PlotModeChanged>,
                   public quor::EventHandler<events::LogFileRenamed>,
                   public quor::EventHandler<events::ChannelSelected>,
                   public quor::EventHandler<events::CursorDataAll> {
public:
    void handle(const events::CursorDataAll&) override { ++cursorDataAll; }
    void handle(const events::LogLoaded& e) override { loaded.push_back(e.logFile); }
    void handle(const events::LogClosed& e) override { closed.push_back(e.logFile); }
    void handle(const events::PlotModeChanged& e) override { plotModes.push_back(e.mode); }
    void handle(const events::LogFileRenamed& e) override { renamed.push_back(e.oldPath); }
    void handle(const events::ChannelSelected& e) override { selected.push_back(e.channel); }

    std::vector<zel::LogFile*> loaded;
    std::vector<zel::LogFile*> closed;
    std::vector<int32_t> plotModes;
    std::vector<quor::String> renamed;
    std::vector<LogChannel*> selected;
    int cursorDataAll = 0;
};

class LogFileModelRows : public testing::Test {
protected:
    void SetUp() override
    {
        if (!quor::test::haveGui())
            GTEST_SKIP() << "log files publish through the GUI thread's event loop";
        m_model = ModelPtr(new zel::LogFileModel);
        m_model->addEventHandler(&m_subscriber);
    }

    void TearDown() override { m_model.reset(); }

    // A compound log with one fixed-rate channel per name.
    quor::String writeLog(const std::vector<std::u16string>& names)
    {
        zel::test::QloTestFile file;
        int stream = 0;
        for (const std::u16string& name : names) {
            zel::test::QloTestChannel channel;
            channel.stem = "s" + std::to_string(stream++);
            channel.valueType = quorcom::Var::Float;
            channel.offsetWidth = 0;
            channel.tickDenominator = 100;
            channel.description = zel::test::qloChannelXml(u"SRC", {{name, u"", -1, u""}});
            zel::test::QloTestBlock block;
            for (uint64_t i = 0; i < 20; ++i)
                block.records.push_back({i, i});
            channel.blocks.push_back(block);
            file.addChannel(channel);
        }
        const fs::path path = m_folder / ("log" + std::to_string(m_count++) + ".qlo");
        file.write(path);
        return quor::String::fromMultiByte(quor::CP_UTF8, path.string());
    }

    LogFilePtr openLoaded(const quor::String& path)
    {
        LogFilePtr file = m_model->openLogFile(path);
        file->open();
        EXPECT_TRUE(quor::test::pumpUntil([&] { return file->isLoaded(); })) << path;
        return file;
    }

    fs::path m_folder = quor::test::makeTempFolder("model");
    int m_count = 0;
    ModelPtr m_model;
    Subscriber m_subscriber;
};

TEST_F(LogFileModelRows, TheGlobalFileLoadsTheGlobalSource)
{
    const LogFilePtr& global = m_model->globalFile();
    ASSERT_TRUE(global);
    EXPECT_TRUE(global->isGlobalFile());
    EXPECT_TRUE(m_model->isKnownLogFile(global.get()));
    ASSERT_TRUE(quor::test::pumpUntil([&] { return global->isLoaded(); }));
    EXPECT_TRUE(dynamic_cast<LogDataSourceGlobal*>(global->dataSource().get()));
    EXPECT_EQ(global->dataSource()->channelsState()->internalChannels.size(), 3u);
    EXPECT_EQ(m_model->rowCount(quor::ModelIndex::root()), 0);
    EXPECT_EQ(m_model->distanceSettings(), defaultDistanceSettings());
}

TEST_F(LogFileModelRows, RowsAreAddedAndRemovedWithTheirNotifications)
{
    std::vector<std::pair<int, int>> inserted;
    std::vector<std::pair<int, int>> removed;
    int mathsSignals = 0;
    m_model->rowsInserted.connect([&](const quor::ModelIndex&, int f, int l) { inserted.emplace_back(f, l); });
    m_model->rowsRemoved.connect([&](const quor::ModelIndex&, int f, int l) { removed.emplace_back(f, l); });
    m_model->mathInfoChangedSignal().connect([&] { ++mathsSignals; });

    const LogFilePtr a = m_model->openLogFile(L"/logs/a.qlo");
    const LogFilePtr b = m_model->openLogFile(L"/logs/b.qlo");
    const LogFilePtr c = m_model->openLogFile(L"/logs/c.qlo");
    EXPECT_EQ(inserted, (std::vector<std::pair<int, int>>{{0, 0}, {1, 1}, {2, 2}}));
    EXPECT_EQ(m_model->rowCount(quor::ModelIndex::root()), 3);
    EXPECT_EQ(m_model->rowCount(quor::ModelIndex(0, 0)), 0);
    EXPECT_EQ(m_model->text(quor::ModelIndex(1, 0), quor::ModelRole::Display), L"b.qlo");
    EXPECT_EQ(m_model->text(quor::ModelIndex(1, 0), quor::ModelRole::Edit), L"/logs/b.qlo");
    EXPECT_TRUE(m_model->text(quor::ModelIndex(1, 0), quor::ModelRole::ToolTip).empty());
    EXPECT_TRUE(m_model->text(quor::ModelIndex(3, 0), quor::ModelRole::Display).empty());
    EXPECT_FALSE(m_model->isValidIndex(quor::ModelIndex(3, 0)));
    EXPECT_FALSE(m_model->isValidIndex(quor::ModelIndex(-1, 0)));
    EXPECT_EQ(m_model->findLogFile(L"/logs/c.qlo"), c);
    // Relative names are found from the project folder.
    EXPECT_FALSE(m_model->findLogFile(L"a.qlo"));
    m_model->setProjectFolder(L"/logs");
    EXPECT_EQ(m_model->findLogFile(L"a.qlo"), a);
    EXPECT_EQ(m_model->logFileDisplayName(L"/logs/a.qlo"), L"a.qlo");
    EXPECT_FALSE(m_model->findLogFile(L"d.qlo"));
    EXPECT_EQ(m_model->logFileAt(2), c);
    EXPECT_FALSE(m_model->logFileAt(3));
    // A path outside the project folder is shown as it is.
    EXPECT_EQ(m_model->logFileDisplayName(L"C:\\logs\\x.stf"), L"C:\\logs\\x.stf");
    std::vector<zel::LogFile*> files;
    m_model->collectLogFiles(files);
    EXPECT_EQ(files, (std::vector<zel::LogFile*>{a.get(), b.get(), c.get()}));
    EXPECT_TRUE(m_model->isKnownLogFile(b.get()));

    m_model->removeLogFile(b.get());
    EXPECT_EQ(removed, (std::vector<std::pair<int, int>>{{1, 1}}));
    EXPECT_EQ(m_subscriber.closed, std::vector<zel::LogFile*>{b.get()});
    EXPECT_EQ(mathsSignals, 1);
    EXPECT_TRUE(m_model->isDirty());
    EXPECT_FALSE(m_model->isKnownLogFile(b.get()));
    EXPECT_EQ(m_model->text(quor::ModelIndex(1, 0), quor::ModelRole::Display), L"c.qlo");

    // A file that is not a row changes nothing.
    m_model->removeLogFile(b.get());
    EXPECT_EQ(removed.size(), 1u);
    EXPECT_EQ(mathsSignals, 1);

    m_model->removeAllLogFiles();
    EXPECT_EQ(removed.back(), (std::pair<int, int>{0, 1}));
    EXPECT_EQ(m_subscriber.closed.size(), 3u);
    EXPECT_EQ(m_model->rowCount(quor::ModelIndex::root()), 0);
    EXPECT_EQ(mathsSignals, 2);
}

TEST_F(LogFileModelRows, ChannelsAreFoundInTheLayersBeforeOtherRows)
{
    // The row that is no layer comes first, and both have "Speed".
    const LogFilePtr other = openLoaded(writeLog({u"Speed", u"Rpm"}));
    const LogFilePtr shown = openLoaded(writeLog({u"Speed", u"Throttle"}));
    ASSERT_TRUE(quor::test::pumpUntil([&] { return m_subscriber.loaded.size() >= 2; }));
    EXPECT_TRUE(m_model->isDirty());

    m_model->addLayer(shown);
    const LogChannelPtr speed = m_model->findChannel(L"Speed");
    ASSERT_TRUE(speed);
    EXPECT_EQ(speed, shown->findChannel(L"Speed"));
    EXPECT_NE(speed, other->findChannel(L"Speed"));
    // A name only the other row has is still found, and the global file's channels last of all.
    EXPECT_EQ(m_model->findChannel(L"Rpm"), other->findChannel(L"Rpm"));
    EXPECT_FALSE(m_model->findChannel(L"Nowhere"));

    EXPECT_EQ(m_model->findChannel(L"Throttle", 0), shown->findChannel(L"Throttle"));
    EXPECT_FALSE(m_model->findChannel(L"Rpm", 0));
    EXPECT_FALSE(m_model->findChannel(L"Speed", 1)) << "a layer index beyond the layers";

    // The global layer's maths see the layers whose logs are loaded, with the plot mode.
    const auto layerCount = [&] {
        const LogDataSourcePtr global = m_model->globalFile()->dataSource();
        return global ? global->channelsState()->layers.size() : 0;
    };
    EXPECT_TRUE(quor::test::pumpUntil([&] { return layerCount() == 1; }));
    m_model->setPlotMode(2);
    const auto refs = m_model->globalFile()->dataSource()->channelsState()->layers;
    ASSERT_EQ(refs.size(), 1u);
    EXPECT_EQ(refs[0].source, shown->dataSource());
    EXPECT_EQ(refs[0].layerId, m_model->mainLayer()->id());
    EXPECT_EQ(refs[0].plotMode, 2);

    const LayerEntry entry = m_model->layerEntry(0);
    EXPECT_EQ(entry.logFile.get(), shown.get());
    EXPECT_FALSE(m_model->layerEntry(1).logFile);
}

TEST_F(LogFileModelRows, ActiveFilesFollowTheLayersAndTheRecentList)
{
    std::vector<LogFilePtr> files;
    for (int i = 0; i < 5; ++i)
        files.push_back(openLoaded(writeLog({u"Speed"})));
    for (int i = 0; i < 4; ++i)
        m_model->addLayer(files[i]);
    m_model->updateActiveLogFiles();
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(files[i]->isActive()) << i;
    EXPECT_FALSE(files[4]->isActive());

    // Down to one layer: its file and two of the recently active ones stay active. (Every change of the layer list
    // updates the active files, so the layers change in one step: a new empty set, then the first file again.)
    Layers& layers = m_model->layers();
    layers.setCurrentSet(layers.layerSets().at(layers.addLayerSet(L"Other")).get());
    m_model->addLayer(files[0]);
    m_model->updateActiveLogFiles();
    EXPECT_EQ(m_model->recentLogFiles(), (std::vector<zel::LogFile*>{files[0].get(), files[1].get(), files[2].get()}));
    const bool expected[] = {true, true, true, false, false};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(files[i]->isActive(), expected[i]) << i;
    EXPECT_TRUE(m_model->globalFile()->isActive());

    // A removed file leaves the recent list.
    m_model->removeLogFile(files[1].get());
    m_model->updateActiveLogFiles();
    EXPECT_EQ(m_model->recentLogFiles(), (std::vector<zel::LogFile*>{files[0].get(), files[2].get()}));
}

TEST_F(LogFileModelRows, CursorDataOfEveryLayerIsAnnouncedOnce)
{
    const LogFilePtr main = openLoaded(writeLog({u"Speed"}));
    const LogFilePtr second = openLoaded(writeLog({u"Speed"}));
    m_model->addLayer(main);
    m_model->addLayer(second);
    // Files open on demand: the layers' files become active, as the layer set does when it changes.
    m_model->updateActiveLogFiles();
    m_model->setCursor(50'000'000, false);
    EXPECT_EQ(m_model->cursor().time, 50'000'000);
    EXPECT_TRUE(m_model->cursor().byTime);
    m_model->requestCursorDataAll();
    ASSERT_TRUE(quor::test::pumpUntil([&] { return m_subscriber.cursorDataAll > 0; }));
    quor::test::pumpFor(std::chrono::milliseconds(50));
    EXPECT_EQ(m_subscriber.cursorDataAll, 1);
    // The global cursor values are the main layer's.
    EXPECT_EQ(m_model->globalCursorData().resultTime, 50'000'000);
}

TEST_F(LogFileModelRows, PendingLayerBecomesALayerWhenItsFileLoads)
{
    const LogFilePtr file = m_model->openLogFile(writeLog({u"Speed"}));
    m_model->openFirstAsLayer();
    EXPECT_EQ(m_model->layers().layerCount(), 0u);
    EXPECT_EQ(m_model->pendingLayerFileName(), file->filePath());
    file->open();
    ASSERT_TRUE(quor::test::pumpUntil([&] { return m_model->layers().layerCount() > 0; }));
    EXPECT_EQ(m_model->mainLayer()->logFile(), file.get());
    EXPECT_TRUE(m_model->pendingLayerFileName().empty());
}

TEST_F(LogFileModelRows, RenamingTheTrackFileRenamesTheTrackSource)
{
    const LogFilePtr file = m_model->openLogFile(L"/logs/track.qlo");
    const LogFilePtr other = m_model->openLogFile(L"/logs/other.qlo");
    m_model->ensureTrack()->logName = L"/logs/track.qlo";

    other->setFileName(L"/logs/renamed-other.qlo");
    EXPECT_EQ(m_model->track()->logName, L"/logs/track.qlo");
    file->setFileName(L"/logs/renamed.qlo");
    EXPECT_EQ(m_model->track()->logName, L"/logs/renamed.qlo");
    EXPECT_EQ(m_subscriber.renamed, (std::vector<quor::String>{L"/logs/other.qlo", L"/logs/track.qlo"}));
}

TEST_F(LogFileModelRows, PlotModeAndChannelSelectionReachTheSubscribers)
{
    m_model->setPlotMode(3);
    m_model->setPlotMode(3);
    m_model->setPlotMode(0);
    EXPECT_EQ(m_subscriber.plotModes, (std::vector<int32_t>{3, 0}));
    EXPECT_EQ(m_model->plotMode(), 0);

    m_model->selectChannel(nullptr);
    EXPECT_EQ(m_subscriber.selected.size(), 1u);

    GpsLapBeacons beacons;
    beacons.firstText = L"Start";
    beacons.positions = {{52.07, -1.01}};
    EXPECT_FALSE(m_model->track());
    m_model->setGpsLapBeacons(beacons);
    ASSERT_TRUE(m_model->track());
    EXPECT_EQ(m_model->track()->parameters.gpsLapBeacons, beacons);
    EXPECT_EQ(m_model->distanceToDisplay(12.5), 12.5);
}

TEST_F(LogFileModelRows, ModelMathsAndFunctionsNotifyTheMathsInformation)
{
    int mathsSignals = 0;
    m_model->mathInfoChangedSignal().connect([&] { ++mathsSignals; });
    MathFunction function;
    function.id = quor::Uuid(true);
    function.name = L"square";
    function.description = L"x * x";
    EXPECT_TRUE(m_model->addFunction(function));
    function.name = L"sq";
    EXPECT_TRUE(m_model->updateFunction(function));
    ASSERT_EQ(m_model->firstLibrary().functions().size(), 1u);
    EXPECT_EQ(m_model->firstLibrary().functions().front().name, L"sq");
    EXPECT_TRUE(m_model->removeFunction(function.id));
    EXPECT_TRUE(m_model->firstLibrary().functions().empty());
    EXPECT_EQ(mathsSignals, 3);
    EXPECT_TRUE(m_model->isDirty());

    // Per-file edits find the row whose file owns the library; other libraries are refused.
    const LogFilePtr file = m_model->openLogFile(L"/logs/a.qlo");
    MathFunction own;
    own.id = quor::Uuid(true);
    own.name = L"own";
    EXPECT_TRUE(m_model->addMathFunction(&file->fileMaths(), own));
    EXPECT_EQ(file->fileMaths().functions().size(), 1u);
    MathLibrary stray;
    EXPECT_FALSE(m_model->addMathFunction(&stray, own));
    EXPECT_EQ(mathsSignals, 4);

    MathLibrary replacement;
    MathFunction first;
    first.id = quor::Uuid(true);
    first.name = L"first";
    replacement.addFunction(first);
    EXPECT_TRUE(m_model->replaceLibrary(&m_model->firstLibrary(), replacement));
    ASSERT_EQ(m_model->firstLibrary().functions().size(), 1u);
    EXPECT_EQ(m_model->firstLibrary().functions().front().name, L"first");
}

TEST(DistanceSettings, DefaultsAndArchiveReading)
{
    const DistanceSettings defaults = defaultDistanceSettings();
    EXPECT_EQ(defaults.distanceNames, std::vector<quor::String>{L"Distance"});
    ASSERT_EQ(defaults.speedNames.size(), 10u);
    EXPECT_EQ(defaults.speedNames.front(), L"Ground Speed");
    EXPECT_EQ(defaults.speedNames.back(), L"RF Wheel Spd");
    EXPECT_EQ(defaults.gpsFirstNames.back(), L"Lat");
    EXPECT_EQ(defaults.gpsSecondNames.back(), L"Lon");
    EXPECT_EQ(defaults.gpsValidNames.size(), 5u);
    EXPECT_EQ(defaults.gpsUnit, L"deg");
    EXPECT_TRUE(defaults.distanceUnit.empty());
    EXPECT_TRUE(defaults.useDistanceChannel && defaults.useSpeedChannel && defaults.useGps);

    quor::ArchiveXml archive(quor::Archive::Loading);
    archive.fromString(L"<s use_speed_channel=\"0\" speed_units=\"km/h\">"
                       L"<speed_channels><item>Wheel</item><item>Vehicle Speed</item></speed_channels></s>");
    ASSERT_TRUE(archive.beginElement(L"s"));
    DistanceSettings read = defaultDistanceSettings();
    readDistanceSettings(archive, read);
    archive.endElement();
    EXPECT_FALSE(read.useSpeedChannel);
    EXPECT_EQ(read.speedNames, (std::vector<quor::String>{L"Wheel", L"Vehicle Speed"}));
    EXPECT_EQ(read.speedUnit, L"km/h");
    // Absent keys keep the defaults.
    EXPECT_TRUE(read.useDistanceChannel);
    EXPECT_EQ(read.distanceNames, defaults.distanceNames);
    EXPECT_EQ(read.gpsFirstNames, defaults.gpsFirstNames);
    EXPECT_EQ(read.gpsUnit, L"deg");
}

} // namespace
