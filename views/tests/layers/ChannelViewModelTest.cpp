// The channels view's model over a channels model without a project: row layout, order, chosen lists, columns,
// the cursor-detail texts at zero and the persisted record, damaged ones included.
#include "views/layers/ChannelViewModel.h"

#include <gtest/gtest.h>

#include "core/archive/ArchiveXml.h"
#include "logdata/channels/LogChannelInfo.h"
#include "views/layers/ChannelsModel.h"

namespace channel_view_model_test {

using quor::String;
using zel::ChannelName;
using zel::ChannelsModel;
using zel::ChannelViewModel;

std::vector<std::vector<ChannelsModel::ChannelEntry>> namesLog(const std::vector<String>& names)
{
    std::vector<ChannelsModel::ChannelEntry> log;
    for (const String& name : names) {
        zel::LogChannelInfoPtr info = zel::LogChannelInfo::create();
        info->setName(name);
        info->setFlag(ChannelsModel::kFlagListed, true);
        log.push_back({info, nullptr});
    }
    return {log};
}

String cell(const ChannelViewModel& model, int row, int column, int role = quor::ModelRole::Display)
{
    // Built directly: layer columns exist only with a project, the texts do not need them.
    return model.text(quor::ModelIndex(row, column), role);
}

std::vector<String> channelRows(const ChannelViewModel& model)
{
    std::vector<String> names;
    for (int r = model.detailRowCount(); r < model.rowCount(quor::ModelIndex::root()); ++r)
        names.push_back(cell(model, r, 0));
    return names;
}

class ChannelViewModelFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        channels.rebuildFrom(namesLog({L"rpm", L"Alt", L"RPM"}));
        model.setChannelsModel(&channels);
    }
    ChannelsModel channels{nullptr};
    ChannelViewModel model;
};

TEST_F(ChannelViewModelFixture, RowLayoutFollowsTheDetailFlags)
{
    struct Case {
        const char* what;
        bool details;
        std::vector<int> enabled; // detail kinds switched on
        int detailRows;
        std::vector<String> firstLabels;
    };
    const Case cases[] = {
        {"all six", true, {0, 1, 2, 3, 4, 5}, 7, {L"Time", L"Lap Time", L"Layer Time", L"Distance [m]"}},
        {"none of the six", true, {}, 0, {L"Alt"}},
        {"details off", false, {0, 1, 2, 3, 4, 5}, 0, {L"Alt"}},
        {"layer distance alone", true, {5}, 2, {L"Layer Distance [m]", L""}},
        {"lap time and distance", true, {1, 3}, 3, {L"Lap Time", L"Distance [m]", L""}},
    };
    for (const Case& c : cases) {
        model.setShowCursorDetails(c.details);
        for (int kind = 0; kind < ChannelViewModel::kDetailKinds; ++kind)
            model.setShowDetail(kind, std::find(c.enabled.begin(), c.enabled.end(), kind) != c.enabled.end());
        EXPECT_EQ(model.detailRowCount(), c.detailRows) << c.what;
        EXPECT_EQ(model.rowCount(quor::ModelIndex::root()), c.detailRows + 3) << c.what;
        for (size_t i = 0; i < c.firstLabels.size(); ++i)
            EXPECT_EQ(cell(model, int(i), 0), c.firstLabels[i]) << c.what << " row " << i;
        EXPECT_EQ(model.channelIndexForRow(c.detailRows - 1), -1) << c.what;
        EXPECT_EQ(model.channelIndexForRow(c.detailRows), 1) << c.what; // Alt, sorted first
        EXPECT_EQ(model.channelIndexForRow(c.detailRows + 3), -1) << c.what;
        EXPECT_EQ(model.channelIndexForRow(-1), -1);
    }
    // The separator and rows past the end show nothing in any role; icon kinds follow the row kinds.
    model.setShowCursorDetails(true);
    model.setShowDetail(0, true);
    EXPECT_EQ(model.iconKind(0), 8);
    EXPECT_EQ(model.iconKind(2), 9);
    EXPECT_EQ(model.iconKind(3), 0); // separator
    EXPECT_TRUE(cell(model, 3, 1).empty());
    EXPECT_TRUE(cell(model, 3, 0, quor::ModelRole::ToolTip).empty());
    EXPECT_TRUE(cell(model, 99, 0).empty());
    EXPECT_EQ(model.rowColour(0), *wxBLACK);
    EXPECT_FALSE(model.showsColourSwatch(0));
}

TEST_F(ChannelViewModelFixture, SortIsStableAndCaseFolded)
{
    model.setShowCursorDetails(false);
    EXPECT_EQ(channelRows(model), (std::vector<String>{L"Alt", L"rpm", L"RPM"}));
    model.setSort(2);
    EXPECT_EQ(channelRows(model), (std::vector<String>{L"rpm", L"RPM", L"Alt"}));
    model.setSort(0);
    EXPECT_EQ(channelRows(model), (std::vector<String>{L"rpm", L"Alt", L"RPM"}));
}

TEST_F(ChannelViewModelFixture, ChosenListsKeepTheirOrderAndWaitForTheirChannels)
{
    model.setShowCursorDetails(false);
    model.setSort(0);
    model.setShowAll(false);
    model.setChannels({{L"RPM"}, {L"Speed"}, {L"Alt"}, {L"RPM"}});
    EXPECT_EQ(channelRows(model), (std::vector<String>{L"RPM", L"Alt", L"RPM"}));
    // Speed loads: the channels model's rebuild brings its row, in list position.
    channels.rebuildFrom(namesLog({L"rpm", L"Alt", L"RPM", L"Speed"}));
    EXPECT_EQ(channelRows(model), (std::vector<String>{L"RPM", L"Speed", L"Alt", L"RPM"}));

    model.insertChannelAfter({L"rpm"}, {L"Speed"});
    model.insertChannelAfter({L"Alt"}, {L"RPM"}); // already listed: nothing
    model.insertChannelAfter({L"New"}, {L"Missing"});
    EXPECT_EQ(model.channels(),
              (std::vector<ChannelName>{{L"RPM"}, {L"Speed"}, {L"rpm"}, {L"Alt"}, {L"RPM"}, {L"New"}}));
}

TEST_F(ChannelViewModelFixture, ColumnsHeadersAndNumberFormats)
{
    EXPECT_EQ(model.columnCount(quor::ModelIndex::root()), 1); // no layers without a project
    EXPECT_EQ(model.columnName(0), L"Channel");
    model.setShowRawHex(true);
    EXPECT_EQ(model.columnName(0), L"Channel");
    EXPECT_EQ(model.numberFormat(), 0);
    model.setShowRawValues(true);
    EXPECT_EQ(model.columnName(0), L"Channel [raw]");
    EXPECT_EQ(model.numberFormat(), 2);
    model.setShowRawHex(false);
    EXPECT_EQ(model.numberFormat(), 1);

    ChannelViewModel unbound;
    EXPECT_EQ(unbound.columnCount(quor::ModelIndex::root()), 2);
    unbound.setMaxLayerColumns(0);
    EXPECT_EQ(unbound.columnCount(quor::ModelIndex::root()), 1);
    EXPECT_TRUE(unbound.columnName(0).empty());

    model.toggleDeltaLayer(1);
    EXPECT_EQ(model.deltaLayer(), 1);
    model.toggleDeltaLayer(2);
    EXPECT_EQ(model.deltaLayer(), 2);
    model.toggleDeltaLayer(2);
    EXPECT_EQ(model.deltaLayer(), -1);
}

TEST_F(ChannelViewModelFixture, DetailTextsWithoutACursorAreZero)
{
    // Layer columns of an unbound project read zero records.
    EXPECT_EQ(cell(model, 0, 1), L"00:00.000");
    EXPECT_EQ(cell(model, 3, 1), L"0");
    model.setTimePrecision(0);
    model.setDistancePrecision(2);
    EXPECT_EQ(cell(model, 0, 1), L"00:00");
    EXPECT_EQ(cell(model, 3, 1), L"0.00");
    // Differences: a zero time shows no sign, a zero distance a plus.
    model.toggleDeltaLayer(1);
    model.setTimePrecision(3);
    model.setDistancePrecision(0);
    EXPECT_EQ(cell(model, 0, 1), L"00:00.000");
    EXPECT_EQ(cell(model, 3, 1), L"+0");
    EXPECT_EQ(cell(model, 0, 2), L"00:00.000"); // the reference column itself: absolute
    EXPECT_EQ(cell(model, 3, 2), L"0");
}

TEST(ChannelViewModel, TimeTextTable)
{
    struct Case {
        int64_t ns;
        int digits;
        const wchar_t* text;
    };
    const Case cases[] = {
        {0, 3, L"00:00.000"},
        {61'250'000'000, 3, L"01:01.250"},
        {3'725'000'000'000, 3, L"1:02:05.000"},
        {26 * 3'600'000'000'000LL, 3, L"1d2:00:00.000"},
        {-1'250'000'000, 3, L"-00:01.250"},
        {61'250'000'000, 0, L"01:01"},
        {1'999'999'999, 2, L"00:01.99"},     // truncated, not rounded
        {1'000'000'001, 9, L"00:01.000000"}, // at most six digits
        {1'000'000'001, -4, L"00:01"},
        {INT64_MIN, 0, L"-106751d23:47:16"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChannelViewModel::timeText(c.ns, c.digits), c.text) << c.ns << " / " << c.digits;
}

TEST_F(ChannelViewModelFixture, RecordRoundTrips)
{
    model.setShowAll(false);
    model.setChannels({{L"rpm"}, {L"Gear"}});
    model.setSort(2);
    model.toggleDeltaLayer(1);
    model.setMaxLayerColumns(5);
    model.setShowRawValues(true);
    model.setShowDetail(ChannelViewModel::kLapTime, false);
    model.setDistancePrecision(2);
    model.setTimePrecision(6);
    quor::ArchiveXml writing(quor::Archive::Saving);
    writing.beginElement(L"model");
    model.serialize(writing);
    writing.endElement();
    String xml;
    writing.toString(xml);

    ChannelViewModel back;
    back.setChannelsModel(&channels);
    quor::ArchiveXml reading(quor::Archive::Loading);
    reading.fromString(xml);
    ASSERT_TRUE(reading.beginElement(L"model")) << xml;
    back.serialize(reading);
    reading.endElement();
    EXPECT_FALSE(back.showAll());
    EXPECT_EQ(back.channels(), model.channels()) << xml;
    EXPECT_EQ(back.sort(), 2);
    EXPECT_EQ(back.deltaLayer(), 1);
    EXPECT_EQ(back.maxLayerColumns(), 5u);
    EXPECT_TRUE(back.showRawValues());
    EXPECT_FALSE(back.showDetail(ChannelViewModel::kLapTime));
    EXPECT_TRUE(back.showDetail(ChannelViewModel::kTime));
    EXPECT_EQ(back.distancePrecision(), 2);
    EXPECT_EQ(back.timePrecision(), 6);
    EXPECT_EQ(channelRows(back), (std::vector<String>{L"rpm"}));
}

TEST_F(ChannelViewModelFixture, DamagedRecordsReadWithDefaults)
{
    const String xml = L"<model show_all=\"0\" sort=\"7\" delta_layer=\"x\" max_layer_columns=\"abc\" "
                       L"show_raw_values=\"maybe\" show_raw_hex=\"1\">"
                       L"<channels length=\"4000000000\"><item name=\"rpm\"/><item name=\"Alt\"/></channels>"
                       L"<distance_precision>-3</distance_precision><time_precision>99999999999</time_precision>"
                       L"</model>";
    ChannelViewModel damaged;
    damaged.setChannelsModel(&channels);
    quor::ArchiveXml reading(quor::Archive::Loading);
    reading.fromString(xml);
    ASSERT_TRUE(reading.beginElement(L"model"));
    EXPECT_NO_THROW(damaged.serialize(reading));
    reading.endElement();
    EXPECT_EQ(damaged.sort(), 1);
    EXPECT_EQ(damaged.deltaLayer(), -1);
    EXPECT_EQ(damaged.maxLayerColumns(), 2u);
    EXPECT_FALSE(damaged.showRawValues());
    EXPECT_EQ(damaged.distancePrecision(), 0);
    EXPECT_EQ(damaged.timePrecision(), 3);
    // The good values around them are read.
    EXPECT_FALSE(damaged.showAll());
    EXPECT_TRUE(damaged.showRawHex());
    EXPECT_EQ(damaged.channels(), (std::vector<ChannelName>{{L"rpm"}, {L"Alt"}}));
    EXPECT_EQ(damaged.channels().capacity() < 1000, true);

    // A record without anything keeps every default and still rebuilds the rows.
    ChannelViewModel plain;
    plain.setChannelsModel(&channels);
    quor::ArchiveXml empty(quor::Archive::Loading);
    empty.fromString(L"<model/>");
    ASSERT_TRUE(empty.beginElement(L"model"));
    plain.serialize(empty);
    empty.endElement();
    EXPECT_TRUE(plain.showAll());
    EXPECT_EQ(plain.sort(), 1);
    EXPECT_EQ(channelRows(plain).size(), 3u);
}

} // namespace channel_view_model_test
