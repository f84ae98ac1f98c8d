// The channels model bound to a project of generated compound logs: rows and columns from the layers, values at
// the cursor in every layer, alarms, palette colours and the records made for names.
#include "views/layers/ChannelsModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "core/text/CodePage.h"
#include "logdata/channels/LogChannel.h"
#include "logdata/channels/LogChannelInfo.h"
#include "units/palette/Palette.h"
#include "units/units/UnitID.h"
#include "views/layers/Layer.h"
#include "views/layers/LogContext.h"
#include "views/layers/Ranges.h"
#include "views/tests/layers/LayersTestLogs.h"

namespace channels_project_test {

using namespace zel;
using quor::String;

// A project's context over loaded logs, with a palette of eight channel colours.
class ChannelsContext : public LogContext {
public:
    ChannelsContext() : m_ranges(m_logs.model.get()) { m_palette.setChannelCount(8); }
    void addEventHandler(quor::GuardedObject* handler) override { m_logs.model->addEventHandler(handler); }
    void removeEventHandler(quor::GuardedObject* handler) override { m_logs.model->removeEventHandler(handler); }
    Ranges* ranges() override { return &m_ranges; }
    LogFileModel* logFileModel() override { return m_logs.model.get(); }
    ChannelsModel* channelsModel() override { return m_channels.get(); }
    Palette* palette() override { return &m_palette; }
    SnapSettings* snapSettings() override { return nullptr; }
    void editPalette() override {}
    void setModified() override { ++modified; }

    zel::test::layers::LoadedLogs m_logs;
    Ranges m_ranges;
    Palette m_palette;
    std::unique_ptr<ChannelsModel> m_channels;
    int modified = 0;
};

class ChannelsModelProject : public testing::Test {
protected:
    void SetUp() override
    {
        if (!quor::test::haveGui())
            GTEST_SKIP() << "log files publish through the GUI thread's event loop";
        context = std::make_unique<ChannelsContext>();
    }
    void TearDown() override
    {
        if (context)
            context->m_channels.reset();
        context.reset();
    }
    std::unique_ptr<ChannelsContext> context;
};

TEST_F(ChannelsModelProject, ValuesAtTheCursorInEveryLayer)
{
    const LogFilePtr first = context->m_logs.open(true);
    const LogFilePtr second = context->m_logs.open(false);
    context->layers().setMainLayer(first.get(), -1);
    context->layers().appendLayer(second.get(), -1);
    context->m_channels = std::make_unique<ChannelsModel>(context.get());
    ChannelsModel& channels = *context->m_channels;

    // One row per name over both logs (the recorded channels and those every log computes), one column per layer.
    std::vector<String> names;
    for (int r = 0; r < channels.rowCount(quor::ModelIndex::root()); ++r)
        names.push_back(channels.rowName(r).name);
    EXPECT_EQ(std::count(names.begin(), names.end(), L"Speed"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), L"Distance"), 1);
    std::vector<String> sorted = names;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end()) << "every name once";
    EXPECT_EQ(channels.columnCount(quor::ModelIndex::root()), 3);
    EXPECT_EQ(channels.columnName(0), L"Channel");
    EXPECT_EQ(channels.columnName(1), context->layers().layerAt(0)->lapName());
    EXPECT_TRUE(channels.columnName(3).empty());
    EXPECT_EQ(channels.rowKind(channels.indexOf(L"Speed").row()), 2);

    // Speed is i % 100 at record i, 10 ms apart: 25 at 3.25 s.
    context->setCursor(LogCursor{true, kTimeValid, 3'250'000'000, 0});
    ASSERT_TRUE(quor::test::pumpUntil(
        [&] { return channels.cursorValue(L"Speed", 0) == 25 && channels.cursorValue(L"Speed", 1) == 25; }));
    const int decimals = channels.decimalPlaces(L"Speed");
    EXPECT_EQ(channels.valueText(L"Speed", 0), ChannelsModel::plainNumber(25, decimals));
    EXPECT_EQ(channels.text(channels.index(channels.indexOf(L"Speed").row(), 2, quor::ModelIndex::root()),
                            quor::ModelRole::Display),
              ChannelsModel::plainNumber(25, decimals));
    EXPECT_TRUE(channels.valueText(L"Speed", 2).empty()) << "no such layer";
    EXPECT_EQ(channels.valueText(L"Missing", 0), L"-");

    String text;
    double value = 0;
    bool alarm = true;
    channels.cellText(text, value, alarm, L"Speed", 1, -1, 2);
    EXPECT_EQ(text, L"00000019h") << "a float sample read as a 4-byte integer";
    EXPECT_EQ(value, 25);
    EXPECT_FALSE(alarm);
    channels.cellText(text, value, alarm, L"Speed", 1, 0, 1);
    EXPECT_EQ(text, L"+0");

    // Alarms: a change is stored, announced once and marks the project; the same limits again do nothing.
    int alarmSignals = 0;
    channels.alarmsChanged.connect([&] { ++alarmSignals; });
    ChannelLimits limits;
    limits.max = {true, 20, 0};
    const int modifiedBefore = context->modified;
    channels.setAlarms(L"Speed", limits);
    channels.setAlarms(L"Speed", limits);
    EXPECT_EQ(alarmSignals, 1);
    EXPECT_EQ(context->modified, modifiedBefore + 1);
    EXPECT_TRUE(channels.isAlarm(L"Speed", 0));
    channels.cellText(text, value, alarm, L"Speed", 0, -1, 0);
    EXPECT_TRUE(alarm);

    // The ranges of a name cover both logs: the speed's data range rounded outwards, once the logs' background
    // statistics have arrived.
    double lo = 0;
    double hi = 0;
    EXPECT_TRUE(quor::test::pumpUntil([&] {
        channels.viewRange(L"Speed", &lo, &hi);
        return hi >= 99;
    }));
    EXPECT_LE(lo, 0);
    EXPECT_GE(hi, 99);
}

// A loaded log with one channel "Level" recorded in the unit and a "Height" in metres.
LogFilePtr openUnitLog(ChannelsContext& context, const std::string& file, const std::u16string& unit)
{
    using zel::test::layers::rateChannel;
    zel::test::QloTestFile log;
    log.addChannel(rateChannel("s0", u"Level", unit, 100, [](uint64_t i) { return static_cast<float>(i); }));
    log.addChannel(rateChannel("s1", u"Height", u"m", 100, [](uint64_t i) { return static_cast<float>(i); }));
    const std::filesystem::path path = context.m_logs.folder / file;
    log.write(path);
    LogFilePtr opened = context.m_logs.model->openLogFile(quor::String::fromMultiByte(quor::CP_UTF8, path.string()));
    opened->open();
    quor::test::pumpUntil([&] { return opened->isLoaded(); });
    return opened;
}

TEST_F(ChannelsModelProject, UnitsTextsAcrossLogs)
{
    const LogFilePtr metres = openUnitLog(*context, "metres.qlo", u"m");
    const LogFilePtr kilometres = openUnitLog(*context, "kilometres.qlo", u"km");
    ASSERT_TRUE(metres->isLoaded() && kilometres->isLoaded());
    context->layers().setMainLayer(metres.get(), -1);
    context->layers().appendLayer(kilometres.get(), -1);
    context->m_channels = std::make_unique<ChannelsModel>(context.get());
    ChannelsModel& channels = *context->m_channels;
    channels.rebuild();

    // One row for the name recorded in two units: "mixed"; the same units in both logs: their symbol.
    EXPECT_EQ(channels.nameWithUnits(L"Level"), L"Level [mixed]");
    EXPECT_EQ(channels.nameWithUnits(L"Height"), L"Height [m]");
    EXPECT_EQ(channels.text(channels.indexOf(L"Level"), quor::ModelRole::Display), L"Level [mixed]");

    // Display units set for the name win: a bare unit text as it is.
    int unitsSignals = 0;
    channels.unitsChanged.connect([&] { ++unitsSignals; });
    channels.setDisplayUnits(L"Level", quor::units::UnitID(L"mm", L""));
    channels.setDisplayUnits(L"Level", quor::units::UnitID(L"mm", L""));
    EXPECT_EQ(unitsSignals, 1);
    EXPECT_EQ(channels.nameWithUnits(L"Level"), L"Level [mm]");

    // Only the first log in the layers: its units alone.
    context->layers().removeLayer(kilometres.get(), -1);
    channels.setDisplayUnits(L"Level", quor::units::UnitID());
    EXPECT_EQ(channels.nameWithUnits(L"Level"), L"Level [m]");
}

TEST_F(ChannelsModelProject, BaseUnitsAreChosenPerNativeUnit)
{
    const LogFilePtr metres = openUnitLog(*context, "base_metres.qlo", u"m");
    const LogFilePtr kilometres = openUnitLog(*context, "base_kilometres.qlo", u"km");
    ASSERT_TRUE(metres->isLoaded() && kilometres->isLoaded());
    context->layers().setMainLayer(metres.get(), -1);
    context->layers().appendLayer(kilometres.get(), -1);
    context->m_channels = std::make_unique<ChannelsModel>(context.get());
    ChannelsModel& channels = *context->m_channels;
    channels.rebuild();
    int unitsSignals = 0;
    channels.unitsChanged.connect([&] { ++unitsSignals; });
    const int modifiedBefore = context->modified;
    const auto userUnits = [](const LogFilePtr& log) { return log->findChannel(L"Level")->info()->userUnits().unit; };
    const auto userGain = [](const LogFilePtr& log) { return log->findChannel(L"Level")->info()->userScale().gain; };

    // Kilometres chosen for the channel recorded in metres: that log's channel converts; the log that records the
    // name in kilometres has no choice made for its native unit.
    const quor::units::UnitID km(L"km", L"distance");
    context->setChannelBaseUnits(metres->findChannel(L"Level").get(), km);
    EXPECT_EQ(userUnits(metres), L"km");
    EXPECT_DOUBLE_EQ(userGain(metres), 0.001);
    EXPECT_TRUE(userUnits(kilometres).empty()) << "no choice made for the native kilometres";
    EXPECT_EQ(channels.channelProperties(L"Level").userBaseUnits, km);
    EXPECT_EQ(channels.channelProperties(L"Level").baseUnitLookup.size(), 1u);
    EXPECT_EQ(unitsSignals, 1);
    EXPECT_EQ(context->modified, modifiedBefore + 1);

    // The same choice again changes nothing; a channel made again by the next rebuild gets it back.
    channels.setUserBaseUnits(metres->findChannel(L"Level").get(), km);
    EXPECT_EQ(unitsSignals, 1);
    EXPECT_EQ(context->modified, modifiedBefore + 1);
    channels.rebuild();
    EXPECT_EQ(userUnits(metres), L"km");

    // An empty choice goes back to the native units; a null channel is ignored.
    context->setChannelBaseUnits(metres->findChannel(L"Level").get(), quor::units::UnitID());
    EXPECT_TRUE(userUnits(metres).empty());
    EXPECT_DOUBLE_EQ(userGain(metres), 1.0);
    channels.setUserBaseUnits(nullptr, km);
    EXPECT_EQ(unitsSignals, 2);

    // Interpolation and zero offset reach the channels of the name in both logs, and a rebuild keeps them.
    const auto level = [](const LogFilePtr& log) { return log->findChannel(L"Level")->info(); };
    const int32_t declared = level(metres)->declaredInterpolation();
    const auto other = declared == int32_t(LCInterpolation::Linear) ? LCInterpolation::Hold : LCInterpolation::Linear;
    channels.setInterpolation(L"Level", other);
    channels.setZeroOffset(L"Level", false);
    channels.rebuild();
    for (const LogFilePtr& log : {metres, kilometres}) {
        EXPECT_EQ(level(log)->interpolation(), int32_t(other));
        EXPECT_FALSE(level(log)->hasFlag(FlagZeroOffsetA));
        EXPECT_TRUE(level(log)->hasFlag(FlagZeroOffsetB));
    }
    channels.setInterpolation(L"Level", LCInterpolation::Default);
    channels.setZeroOffsetForAll(false);
    channels.rebuild();
    EXPECT_EQ(level(kilometres)->interpolation(), level(kilometres)->declaredInterpolation());
    EXPECT_FALSE(level(kilometres)->hasFlag(FlagZeroOffsetB));
}

TEST_F(ChannelsModelProject, PaletteColoursGoRoundInTheOrderNamesAreAskedFor)
{
    context->m_channels = std::make_unique<ChannelsModel>(context.get());
    ChannelsModel& channels = *context->m_channels;
    for (int i = 0; i < 9; ++i)
        channels.channelProperties(String::Format(L"name %d", i));
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(channels.channelColour(String::Format(L"name %d", i)).value(), context->m_palette.colourValue(i, 0))
            << i;
    EXPECT_EQ(channels.channelColour(L"name 8").value(), context->m_palette.colourValue(0, 0));
    // Asking again makes no new record and takes no colour.
    channels.channelProperties(L"name 3");
    channels.channelProperties(L"name 9");
    EXPECT_EQ(channels.channelColour(L"name 9").value(), context->m_palette.colourValue(1, 0));
}

} // namespace channels_project_test
