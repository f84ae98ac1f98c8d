// The channels model without a project: the name list of a rebuild, renames, the per-name records and their
// archive form, nice ranges, the name order, the value texts of cells and the decoration of channel cells.
#include "views/layers/ChannelsModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>

#include "core/archive/ArchiveXml.h"
#include "core/models/ModelRowMap.h"
#include "gui/grid/GridCell.h"
#include "gui/tests/support/DisplayScaleScope.h"
#include "logdata/channels/LogChannelInfo.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/image.h>

namespace channels_model_test {

using quor::String;
using zel::ChannelsModel;
using zel::CursorValue;

// A description as a log lists it: the name, a fixed identity and the flag that lists it in the channels model.
zel::LogChannelInfoPtr description(const String& name, int identity, bool listed = true, uint32_t extraFlags = 0)
{
    zel::LogChannelInfoPtr info = zel::LogChannelInfo::create();
    info->setName(name);
    quor::Uuid id;
    id.data()[0] = uint8_t(identity);
    id.data()[1] = uint8_t(identity >> 8);
    info->setIdentifier(id);
    info->setFlag(ChannelsModel::kFlagListed, listed);
    info->setFlag(extraFlags, true);
    return info;
}

using Logs = std::vector<std::vector<ChannelsModel::ChannelEntry>>;

std::vector<String> rowNames(const ChannelsModel& model)
{
    std::vector<String> names;
    for (int r = 0; r < model.rowCount(quor::ModelIndex::root()); ++r)
        names.push_back(model.rowName(r).name);
    return names;
}

TEST(ChannelsModel, RebuildListsEachListedNameOnceInLogOrder)
{
    ChannelsModel model(nullptr);
    int inserted = 0;
    int channelsChanged = 0;
    model.rowsInserted.connect([&](const quor::ModelIndex&, int first, int last) { inserted += last - first + 1; });
    model.channelsChanged.connect([&] { ++channelsChanged; });
    const Logs logs = {
        {{description(L"rpm", 1)},
         {description(L"~internal", 2)},
         {description(L"Speed", 3)},
         {description(L"unlisted", 4, false)}},
        {{description(L"Speed", 13)}, {description(L"Oil", 14)}, {description(L"rpm", 11)}},
    };
    model.rebuildFrom(logs);
    EXPECT_EQ(rowNames(model), (std::vector<String>{L"rpm", L"Speed", L"Oil"}));
    EXPECT_EQ(inserted, 3);
    EXPECT_EQ(channelsChanged, 1);
    // Every row has a record after the rebuild; names that are no rows have none.
    for (const String& name : rowNames(model))
        EXPECT_TRUE(model.properties().contains(name)) << name;
    EXPECT_FALSE(model.properties().contains(L"~internal"));
    EXPECT_EQ(model.columnCount(quor::ModelIndex::root()), 1); // no layers without a project

    EXPECT_NE(model.findName(L"Oil"), nullptr);
    EXPECT_EQ(model.findName(L"oil"), nullptr);
    EXPECT_EQ(model.indexOf(L"Oil").row(), 2);
    EXPECT_FALSE(model.indexOf(L"none").isValid());
    EXPECT_TRUE(model.rowName(7).name.empty());
    EXPECT_EQ(model.rowNameAt(model.index(5, 0, quor::ModelIndex::root())), nullptr);
    EXPECT_TRUE(model.text(model.index(9, 0, quor::ModelIndex::root()), quor::ModelRole::Display).empty());
}

TEST(ChannelsModel, RenamesAreReportedOnceTheOldNameIsGoneEverywhere)
{
    ChannelsModel model(nullptr);
    std::vector<std::pair<String, String>> renamed;
    model.channelRenamed.connect(
        [&](zel::ChannelName& from, zel::ChannelName& to) { renamed.emplace_back(from.name, to.name); });
    model.rebuildFrom({{{description(L"Oil", 1)}, {description(L"Water", 2)}}, {{description(L"Oil", 21)}}});
    ASSERT_TRUE(renamed.empty());

    // Identity 1 is now called "Oil Temp"; another log still has "Oil": no rename.
    model.rebuildFrom({{{description(L"Oil Temp", 1)}, {description(L"Water", 2)}}, {{description(L"Oil", 21)}}});
    EXPECT_TRUE(renamed.empty());
    EXPECT_EQ(rowNames(model), (std::vector<String>{L"Oil Temp", L"Water", L"Oil"}));

    // Identity 2 renamed, its old name in no log any more: reported after the rows are rebuilt.
    std::vector<String> rowsAtSignal;
    model.channelRenamed.connect([&](zel::ChannelName&, zel::ChannelName&) { rowsAtSignal = rowNames(model); });
    model.rebuildFrom({{{description(L"Oil Temp", 1)}, {description(L"Coolant", 2)}}, {{description(L"Oil", 21)}}});
    ASSERT_EQ(renamed.size(), 1u);
    EXPECT_EQ(renamed[0], (std::pair<String, String>(L"Water", L"Coolant")));
    EXPECT_EQ(rowsAtSignal, (std::vector<String>{L"Oil Temp", L"Coolant", L"Oil"}));
}

TEST(ChannelsModel, IdentitiesFollowLogsThatGoComeBackAndMove)
{
    ChannelsModel model(nullptr);
    std::vector<std::pair<String, String>> renamed;
    model.channelRenamed.connect(
        [&](zel::ChannelName& from, zel::ChannelName& to) { renamed.emplace_back(from.name, to.name); });
    const auto log = [](std::initializer_list<std::pair<const wchar_t*, int>> channels) {
        std::vector<ChannelsModel::ChannelEntry> entries;
        for (const auto& [name, identity] : channels)
            entries.push_back({description(name, identity)});
        return entries;
    };
    model.rebuildFrom({log({{L"Oil", 1}, {L"Water", 2}}), log({{L"Speed", 3}})});

    // A log closed forgets its identities: back under another name, identity 1 is new, not renamed.
    model.rebuildFrom({log({{L"Speed", 3}})});
    model.rebuildFrom({log({{L"Oil 2", 1}, {L"Water", 2}}), log({{L"Speed", 3}})});
    EXPECT_TRUE(renamed.empty());

    // The logs in another order and identity 2 renamed: found by identity, not by position.
    model.rebuildFrom({log({{L"Speed", 3}}), log({{L"Oil 2", 1}, {L"Coolant", 2}})});
    EXPECT_EQ(renamed, (std::vector<std::pair<String, String>>{{L"Water", L"Coolant"}}));
    EXPECT_EQ(rowNames(model), (std::vector<String>{L"Speed", L"Oil 2", L"Coolant"}));

    // Many renames in a row: each reports the name the one before gave.
    renamed.clear();
    String previous = L"Oil 2";
    for (int i = 0; i < 300; ++i) {
        const String name = String::Format(L"A rather long channel name, version %d", i);
        model.rebuildFrom({log({{L"Speed", 3}}), {{description(name, 1)}, {description(L"Coolant", 2)}}});
        ASSERT_EQ(renamed.size(), size_t(i + 1));
        EXPECT_EQ(renamed.back(), (std::pair<String, String>(previous, name)));
        previous = name;
    }
    EXPECT_EQ(rowNames(model)[1], previous);
}

TEST(ChannelsModel, ADescriptionRenamedInPlaceIsSeenAtTheNextRebuild)
{
    ChannelsModel model(nullptr);
    std::vector<std::pair<String, String>> renamed;
    model.channelRenamed.connect(
        [&](zel::ChannelName& from, zel::ChannelName& to) { renamed.emplace_back(from.name, to.name); });
    const zel::LogChannelInfoPtr oil = description(L"Oil", 1);
    const Logs logs = {{{oil}, {description(L"Water", 2)}}};
    model.rebuildFrom(logs);

    // The same description given the text it has: no rename; a new text: one rename and the row follows.
    oil->setName(L"Oil");
    model.rebuildFrom(logs);
    EXPECT_TRUE(renamed.empty());
    oil->setName(L"Oil Temp");
    model.rebuildFrom(logs);
    EXPECT_EQ(renamed, (std::vector<std::pair<String, String>>{{L"Oil", L"Oil Temp"}}));
    EXPECT_EQ(rowNames(model), (std::vector<String>{L"Oil Temp", L"Water"}));

    // A copy carries the name with it; read from an archive, a description's name counts as set anew.
    const zel::LogChannelInfoPtr copy = oil->clone();
    EXPECT_EQ(copy->nameStamp(), oil->nameStamp());
    model.rebuildFrom({{{copy}, {description(L"Water", 2)}}});
    EXPECT_EQ(renamed.size(), 1u);
    quor::ArchiveXml writing(quor::Archive::Saving);
    writing.beginElement(L"channel");
    copy->serialize(writing);
    writing.endElement();
    String xml;
    writing.toString(xml);
    xml.Replace(L"Oil Temp", L"Oil Pressure");
    quor::ArchiveXml reading(quor::Archive::Loading);
    reading.fromString(xml);
    ASSERT_TRUE(reading.beginElement(L"channel"));
    copy->serialize(reading);
    reading.endElement();
    EXPECT_NE(copy->nameStamp(), oil->nameStamp());
    model.rebuildFrom({{{copy}, {description(L"Water", 2)}}});
    EXPECT_EQ(renamed.back(), (std::pair<String, String>(L"Oil Temp", L"Oil Pressure")));
    EXPECT_EQ(rowNames(model), (std::vector<String>{L"Oil Pressure", L"Water"}));
}

TEST(ChannelsModel, ViewRangeBoundsFollowEachLimitsStyle)
{
    // Data 2..37 (automatic 0..50), configured -10..90, display -20..120.
    zel::LogChannelInfoPtr info = description(L"Oil", 1);
    info->setDataRange({2, 37});
    info->setConfiguredRange({-10, 90});
    info->setDisplayRange({-20, 120});
    const Logs logs = {{{info}}};
    const struct {
        const char* name;
        zel::ChannelLimit min;
        zel::ChannelLimit max;
        double lo;
        double hi;
    } cases[] = {
        {"not enabled: automatic", {false, 5, 3}, {false, 6, 3}, 0, 50},
        {"style 0: data", {true, 5, 0}, {true, 6, 0}, 2, 37},
        {"styles 1 and 2: configured", {true, 5, 1}, {true, 6, 2}, -10, 90},
        {"style 3: own values", {true, -7, 3}, {true, 70, 3}, -7, 70},
        {"style 4: automatic", {true, 5, 4}, {true, 6, 4}, 0, 50},
        {"other styles: display", {true, 5, 9}, {true, 6, -2}, -20, 120},
    };
    for (const auto& c : cases) {
        ChannelsModel model(nullptr);
        model.channelProperties(L"Oil").limits = {c.min, c.max};
        model.rebuildFrom(logs);
        double lo = 0;
        double hi = 0;
        model.viewRange(L"Oil", &lo, &hi);
        EXPECT_EQ(lo, c.lo) << c.name;
        EXPECT_EQ(hi, c.hi) << c.name;
    }
}

TEST(ChannelsModel, ARebuildAfterReadingAProjectUsesTheRecordsRead)
{
    const auto ranged = [](const String& name, int identity) {
        zel::LogChannelInfoPtr info = description(name, identity);
        info->setDataRange({0, 30});
        return ChannelsModel::ChannelEntry{info, nullptr};
    };
    const std::vector<std::vector<ChannelsModel::ChannelEntry>> logs = {{ranged(L"Oil", 1), ranged(L"Fuel", 2)}};
    ChannelsModel model(nullptr);
    model.rebuildFrom(logs);

    ChannelsModel saved(nullptr);
    saved.channelProperties(L"Oil").limits = {{true, -100, 3}, {true, 10, 3}};
    quor::ArchiveXml writing(quor::Archive::Saving);
    writing.beginElement(L"channels");
    saved.serialize(writing);
    writing.endElement();
    String xml;
    writing.toString(xml);
    quor::ArchiveXml reading(quor::Archive::Loading);
    reading.fromString(xml);
    ASSERT_TRUE(reading.beginElement(L"channels"));
    model.serialize(reading);
    reading.endElement();

    model.rebuildFrom(logs);
    double lo = 0;
    double hi = 0;
    model.viewRange(L"Oil", &lo, &hi);
    EXPECT_EQ(lo, -100);
    EXPECT_EQ(hi, 10);
    model.viewRange(L"Fuel", &lo, &hi);
    EXPECT_EQ(hi, 50) << "a record made again for a name the project did not have";
    EXPECT_EQ(model.properties().size(), 2u);
}

TEST(ChannelsModel, RangesMergeEveryLogThatHasAListedName)
{
    const auto ranged = [](const String& name, int identity, bool listed, double lo, double hi) {
        zel::LogChannelInfoPtr info = description(name, identity, listed);
        info->setDataRange({lo, hi});
        return ChannelsModel::ChannelEntry{info, nullptr};
    };
    ChannelsModel model(nullptr);
    // "Oil" is met unlisted first and listed by the second log; "Fuel" is constant; "~t" is never a row.
    model.rebuildFrom(
        {{ranged(L"Oil", 1, false, 0, 30), ranged(L"Fuel", 2, true, 5.5, 5.5), ranged(L"~t", 3, true, 1, 2)},
         {ranged(L"Oil", 11, true, -3.2, 47)}});
    double lo = 0;
    double hi = 0;
    model.viewRange(L"Oil", &lo, &hi);
    EXPECT_EQ(lo, -5);
    EXPECT_EQ(hi, 50);
    EXPECT_TRUE(model.properties().at(L"Oil").autoRange.min.enabled);
    model.viewRange(L"Fuel", &lo, &hi);
    EXPECT_EQ(lo, 5);
    EXPECT_EQ(hi, 6);
    EXPECT_FALSE(model.properties().contains(L"~t"));

    // Limits of the user's own values (style 3) bound the view range; a second rebuild starts afresh.
    zel::ChannelProperties& oil = model.channelProperties(L"Oil");
    oil.limits.min = {true, -100, 3};
    oil.limits.max = {true, 10, 3};
    model.rebuildFrom({{ranged(L"Oil", 1, true, 0, 30)}});
    model.viewRange(L"Oil", &lo, &hi);
    EXPECT_EQ(lo, -100);
    EXPECT_EQ(hi, 10);
    EXPECT_FALSE(model.properties().at(L"Fuel").viewRange.min.enabled) << "no log has it now";
}

TEST(ChannelsModel, RebuildsAfterLimitsSetOnTheRecordMatchAFreshModel)
{
    // "Oil" is met unlisted before it is listed; the limits change through the record between rebuilds, so the
    // rebuild merges the name again with them: its ranges must be the ones a fresh model gives.
    const auto ranged = [](const String& name, int identity, bool listed, double lo, double hi) {
        zel::LogChannelInfoPtr info = description(name, identity, listed);
        info->setDataRange({lo, hi});
        info->setConfiguredRange({-10, 90});
        return ChannelsModel::ChannelEntry{info, nullptr};
    };
    const Logs logs = {{ranged(L"Oil", 1, false, 0, 30), ranged(L"Fuel", 2, true, 5.5, 5.5)},
                       {ranged(L"Oil", 11, true, -3.2, 47)},
                       {ranged(L"Oil", 21, true, 12, 18)}};
    const zel::ChannelLimits settings[] = {
        {{true, -100, 3}, {true, 10, 3}}, {{true, 0, 0}, {true, 0, 1}}, {}, {{true, 0, 4}, {false, 0, 0}}};
    ChannelsModel kept(nullptr);
    kept.rebuildFrom(logs);
    for (const zel::ChannelLimits& limits : settings) {
        kept.channelProperties(L"Oil").limits = limits;
        kept.rebuildFrom(logs);
        ChannelsModel fresh(nullptr);
        fresh.channelProperties(L"Oil").limits = limits;
        fresh.rebuildFrom(logs);
        for (const wchar_t* name : {L"Oil", L"Fuel"}) {
            const zel::ChannelProperties& a = kept.properties().at(name);
            const zel::ChannelProperties& b = fresh.properties().at(name);
            EXPECT_EQ(a.viewRange, b.viewRange) << name << " " << limits.min.style;
            EXPECT_EQ(a.autoRange, b.autoRange) << name << " " << limits.min.style;
        }
    }
}

TEST(ChannelsModel, RebuildReadsDescriptionsChangedOrReplacedSinceTheLastOne)
{
    ChannelsModel model(nullptr);
    zel::LogChannelInfoPtr oil = description(L"Oil", 1);
    oil->setDataRange({0, 30});
    Logs logs = {{{oil}, {description(L"Water", 2)}}};
    model.rebuildFrom(logs);
    double lo = 0;
    double hi = 0;
    model.viewRange(L"Oil", &lo, &hi);
    EXPECT_EQ(hi, 50);

    // A data range set on the description itself counts at the next rebuild.
    oil->setDataRange({0, 70});
    model.rebuildFrom(logs);
    model.viewRange(L"Oil", &lo, &hi);
    EXPECT_EQ(hi, 100);

    // The descriptions of the list go and others take their places (and their freed storage): each place reads
    // the description it has now.
    for (int round = 0; round < 3; ++round) {
        logs.clear();
        oil.reset();
        std::vector<ChannelsModel::ChannelEntry> log;
        for (int c = 0; c < 3; ++c) {
            zel::LogChannelInfoPtr info = description(String::Format(L"r%d c%d", round, c), 100 * round + c + 10);
            info->setDataRange({0, double(round * 10 + c + 1)});
            log.push_back({info, nullptr});
        }
        logs.push_back(log);
        model.rebuildFrom(logs);
        EXPECT_EQ(rowNames(model),
                  (std::vector<String>{String::Format(L"r%d c0", round), String::Format(L"r%d c1", round),
                                       String::Format(L"r%d c2", round)}));
        for (int c = 0; c < 3; ++c) {
            const zel::ChannelRange& data = logs[0][size_t(c)].info->dataRange();
            double wantLo = data.minimum;
            double wantHi = data.maximum;
            ChannelsModel::niceRange(wantLo, wantHi);
            model.viewRange(String::Format(L"r%d c%d", round, c), &lo, &hi);
            EXPECT_EQ(hi, wantHi) << round << " " << c;
        }
    }
}

TEST(ChannelsModel, NiceRangeTable)
{
    struct Case {
        double lo, hi, niceLo, niceHi;
    };
    const Case cases[] = {
        {-3.2, 47, -5, 50},   {12, 18, 10, 20},  {5, 5, 5, 5},       {5.5, 5.5, 5, 6},
        {47, -3.2, -5, 50},   {0, 0, 0, 0},      {0, 1, 0, 1},       {0.12, 0.18, 0.1, 0.2},
        {-18, -12, -20, -10}, {0, 730, 0, 1000}, {-0.5, 0, -0.5, 0},
    };
    for (const Case& c : cases) {
        double lo = c.lo;
        double hi = c.hi;
        ChannelsModel::niceRange(lo, hi);
        EXPECT_NEAR(lo, c.niceLo, 1e-12) << c.lo << " .. " << c.hi;
        EXPECT_NEAR(hi, c.niceHi, 1e-12) << c.lo << " .. " << c.hi;
    }
}

TEST(ChannelsModel, NameOrderIsAFixedCaseFold)
{
    struct Case {
        const wchar_t* a;
        const wchar_t* b;
        int sign;
    };
    const Case cases[] = {
        {L"rpm", L"RPM", 0},
        {L"Alt", L"rpm", -1},
        {L"rpm", L"rpm2", -1}, // a prefix sorts first
        {L"I", L"i", 0},
        {L"_x", L"ax", -1},
        {L"Zeta", L"_x", 1}, // letters fold to lower case
        {L"\u00c4", L"\u00e4", -1},
        {L"", L"a", -1},
        {L"b", L"A", 1},
    };
    for (const Case& c : cases) {
        const int r = ChannelsModel::compareNames(c.a, c.b);
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << String(c.a) << " vs " << String(c.b);
        const int back = ChannelsModel::compareNames(c.b, c.a);
        EXPECT_EQ((back > 0) - (back < 0), -c.sign);
    }

    // The sort policy is stable both ways: equal names keep their order.
    ChannelsModel model(nullptr);
    model.rebuildFrom(
        {{{description(L"rpm", 1)}, {description(L"Alt", 2)}, {description(L"RPM", 3)}, {description(L"alt2", 4)}}});
    quor::ModelRowMap rows;
    rows.assignIdentity(4);
    model.sort(&model, rows, 0, quor::ModelSortMode::Ascending);
    EXPECT_EQ(std::vector<int>(rows.begin(), rows.end()), (std::vector<int>{1, 3, 0, 2}));
    rows.assignIdentity(4);
    model.sort(&model, rows, 0, quor::ModelSortMode::Descending);
    EXPECT_EQ(std::vector<int>(rows.begin(), rows.end()), (std::vector<int>{0, 2, 3, 1}));
    rows.assignIdentity(4);
    model.sort(&model, rows, 0, quor::ModelSortMode::None);
    EXPECT_EQ(std::vector<int>(rows.begin(), rows.end()), (std::vector<int>{0, 1, 2, 3}));
}

TEST(ChannelsModel, RecordsRoundTripThroughTheArchive)
{
    ChannelsModel saved(nullptr);
    zel::ChannelProperties& rpm = saved.channelProperties(L"rpm");
    rpm.colour = quor::gui::wx::SmartColour(wxColour(10, 20, 30));
    rpm.colourOverride = true;
    rpm.alarms.max = {true, 7500.5, 3};
    rpm.limits.min = {true, -10, 1};
    rpm.decimalPlaces = 2;
    rpm.displayUnits = quor::units::UnitID(L"rpm", L"AngularVelocity");
    rpm.userBaseUnits = quor::units::UnitID(L"Hz", L"Frequency");
    rpm.baseUnitLookup[quor::units::UnitID(L"rpm", L"AngularVelocity")] = quor::units::UnitID(L"Hz", L"Frequency");
    rpm.interpolation = zel::LCInterpolation::Cubic;
    rpm.zeroOffset = false;
    saved.channelProperties(L"Oil");
    saved.setColourOverrideOnAll(true);
    saved.setZeroOffsetForAll(false);

    quor::ArchiveXml writing(quor::Archive::Saving);
    writing.beginElement(L"channels");
    saved.serialize(writing);
    writing.endElement();
    String xml;
    writing.toString(xml);

    ChannelsModel loaded(nullptr);
    loaded.channelProperties(L"stale"); // replaced by what is read
    quor::ArchiveXml reading(quor::Archive::Loading);
    reading.fromString(xml);
    ASSERT_TRUE(reading.beginElement(L"channels")) << xml;
    loaded.serialize(reading);
    reading.endElement();
    EXPECT_TRUE(loaded.colourOverrideOnAll());
    EXPECT_FALSE(loaded.zeroOffsetForAll());
    ASSERT_EQ(loaded.properties().size(), 2u) << xml;
    EXPECT_FALSE(loaded.properties().contains(L"stale"));
    const zel::ChannelProperties& back = loaded.properties().at(L"rpm");
    EXPECT_EQ(back.colour.value(), rpm.colour.value());
    EXPECT_TRUE(back.colourOverride);
    EXPECT_EQ(back.alarms, rpm.alarms);
    EXPECT_EQ(back.limits, rpm.limits);
    EXPECT_EQ(back.decimalPlaces, 2);
    EXPECT_EQ(back.displayUnits, rpm.displayUnits);
    EXPECT_EQ(back.userBaseUnits, rpm.userBaseUnits);
    EXPECT_EQ(back.baseUnitLookup, rpm.baseUnitLookup);
    EXPECT_EQ(back.interpolation, zel::LCInterpolation::Cubic);
    EXPECT_FALSE(back.zeroOffset);
}

TEST(ChannelsModel, InterpolationNamesAndUnknownTexts)
{
    for (int v : {-1, -2, -3, 0, 1, 2, 3})
        EXPECT_EQ(zel::interpolationFromName(zel::interpolationName(zel::LCInterpolation(v))), zel::LCInterpolation(v));
    EXPECT_EQ(zel::interpolationName(zel::LCInterpolation::Linear), L"Linear");
    EXPECT_EQ(zel::interpolationFromName(L"Spline"), zel::LCInterpolation::Default);
    EXPECT_EQ(zel::interpolationFromName(L"linear"), zel::LCInterpolation::Default);
}

TEST(ChannelsModel, LimitChecksAndNaN)
{
    zel::ChannelLimits limits;
    limits.min = {true, 10, 0};
    limits.max = {true, 20, 0};
    EXPECT_EQ(limits.check(9.99), 1);
    EXPECT_EQ(limits.check(10), 0);
    EXPECT_EQ(limits.check(20), 0);
    EXPECT_EQ(limits.check(20.01), 2);
    EXPECT_EQ(limits.check(std::nan("")), 0);
    limits.min.enabled = false;
    EXPECT_EQ(limits.check(-1e9), 0);
    // Limits holding a NaN never compare equal, so storing them always counts as a change.
    zel::ChannelLimits withNaN;
    withNaN.max.value = std::nan("");
    EXPECT_FALSE(withNaN == withNaN);
}

// ---- value texts ----

CursorValue rawEntry(uint8_t type, int64_t raw, double engineering, uint64_t rawSize)
{
    CursorValue value;
    value.raw = quorcom::Var::fromInteger(type, raw);
    value.engineering = quorcom::Var::fromDouble(engineering);
    value.rawSize = rawSize;
    return value;
}

CursorValue engineeringEntry(double engineering)
{
    CursorValue value;
    value.raw = quorcom::Var::fromDouble(engineering);
    value.engineering = quorcom::Var::fromDouble(engineering);
    value.rawSize = 8;
    value.hasEngineering = true;
    return value;
}

TEST(ChannelsModel, CellTextTable)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    CursorValue absent = rawEntry(quorcom::Var::UInt8, 5, 0.5, 1);
    absent.absent = true;
    zel::ChannelLimits alarms;
    alarms.max = {true, 100, 0};

    struct Case {
        const char* what;
        CursorValue e;
        std::optional<CursorValue> r;
        bool mainLayer;
        int format;
        int decimals;
        const wchar_t* text;
        double value;
        bool alarm;
    };
    const Case cases[] = {
        {"engineering", rawEntry(quorcom::Var::UInt16, 1234, 123.456, 2), {}, true, 0, 2, L"123.46", 123.456, true},
        {"engineering, no decimals", rawEntry(quorcom::Var::UInt16, 1234, 12.5, 2), {}, true, 0, 0, L"12", 12.5, false},
        {"raw decimal", rawEntry(quorcom::Var::UInt16, 1234, 123.4, 2), {}, true, 1, 2, L"1234", 123.4, true},
        {"raw decimal signed", rawEntry(quorcom::Var::Int16, -2, -0.2, 2), {}, true, 1, 2, L"-2", -0.2, false},
        {"raw hex one byte", rawEntry(quorcom::Var::UInt8, 0x0A, 1, 1), {}, true, 2, 2, L"0Ah", 1, false},
        {"raw hex two bytes", rawEntry(quorcom::Var::UInt16, 0x1F, 1, 2), {}, true, 2, 2, L"001Fh", 1, false},
        {"raw hex signed masked to its width",
         rawEntry(quorcom::Var::Int16, -1, -1, 2),
         {},
         true,
         2,
         0,
         L"FFFFh",
         -1,
         false},
        {"raw hex of a computed value", engineeringEntry(300.9), {}, true, 2, 2, L"012Ch", 300.9, true},
        {"raw decimal of a computed value", engineeringEntry(-7.9), {}, true, 1, 2, L"-7", -7.9, false},
        {"computed zero in hex", engineeringEntry(0), {}, true, 2, 2, L"00h", 0, false},
        {"nine bytes", rawEntry(quorcom::Var::UInt64, 1, 1, 9), {}, true, 0, 2, L"[...]", 1, false},
        {"nine bytes raw", rawEntry(quorcom::Var::UInt64, 1, 1, 12), {}, true, 2, 2, L"[...]", 1, false},
        {"absent in layer 0 is still shown", absent, {}, true, 0, 1, L"0.5", 0.5, false},
        {"absent elsewhere", absent, {}, false, 0, 1, L"-", 0, false},
        {"NaN in engineering", engineeringEntry(nan), {}, true, 0, 2, L"-", 0, false},
        {"NaN never becomes an integer", engineeringEntry(nan), {}, true, 1, 2, L"-", 0, false},
        {"infinity never becomes an integer", engineeringEntry(inf), {}, true, 2, 2, L"-", 0, false},
        {"huge never becomes an integer", engineeringEntry(1e300), {}, true, 1, 2, L"-", 0, false},
        {"difference engineering", rawEntry(quorcom::Var::UInt16, 20, 2.0, 2),
         rawEntry(quorcom::Var::UInt16, 5, 0.5, 2), false, 0, 2, L"1.50", 1.5, false},
        {"negative difference engineering", rawEntry(quorcom::Var::UInt16, 5, 0.5, 2),
         rawEntry(quorcom::Var::UInt16, 20, 2.0, 2), false, 0, 1, L"-1.5", -1.5, false},
        {"difference raw decimal", rawEntry(quorcom::Var::UInt16, 20, 2.0, 2),
         rawEntry(quorcom::Var::UInt16, 5, 0.5, 2), false, 1, 2, L"+15", 1.5, false},
        {"negative difference raw hex", rawEntry(quorcom::Var::UInt8, 5, 0.5, 1),
         rawEntry(quorcom::Var::UInt8, 20, 2.0, 1), false, 2, 2, L"-0Fh", -1.5, false},
        {"zero difference raw", rawEntry(quorcom::Var::UInt8, 5, 0.5, 1), rawEntry(quorcom::Var::UInt8, 5, 0.5, 1),
         false, 1, 2, L"+0", 0, false},
        {"difference widest of both computed", rawEntry(quorcom::Var::UInt8, 1, 1, 1), engineeringEntry(300), false, 2,
         2, L"-012Bh", -299, false},
        {"difference across the whole 64-bit range", rawEntry(quorcom::Var::Int64, INT64_MAX, 1, 8),
         rawEntry(quorcom::Var::Int64, INT64_MIN, 0, 8), false, 2, 0, L"+FFFFFFFFFFFFFFFFh", 1, false},
        {"difference alarm follows the cell's own value", rawEntry(quorcom::Var::UInt16, 2000, 200, 2),
         rawEntry(quorcom::Var::UInt16, 1990, 199, 2), false, 0, 0, L"1", 1, true},
        {"difference of NaN", engineeringEntry(nan), engineeringEntry(1), false, 1, 0, L"-", 0, false},
        {"difference with nine bytes", rawEntry(quorcom::Var::UInt64, 1, 1, 9), rawEntry(quorcom::Var::UInt8, 1, 1, 1),
         false, 0, 0, L"[...]", 0, false},
        {"absent difference elsewhere", absent, rawEntry(quorcom::Var::UInt8, 1, 1, 1), false, 0, 0, L"-", 0, false},
    };
    for (const Case& c : cases) {
        String text = L"stale";
        double value = 99;
        bool alarm = true;
        ChannelsModel::formatCell(text, value, alarm, &c.e, c.r ? &*c.r : nullptr, c.mainLayer, c.format, c.decimals,
                                  alarms);
        EXPECT_EQ(text, c.text) << c.what;
        EXPECT_NEAR(value, c.value, 1e-9) << c.what;
        EXPECT_EQ(alarm, c.alarm) << c.what;
    }

    String text;
    double value = 1;
    bool alarm = true;
    ChannelsModel::formatCell(text, value, alarm, nullptr, nullptr, true, 0, 2, alarms);
    EXPECT_EQ(text, L"-");
    EXPECT_EQ(value, 0);
    EXPECT_FALSE(alarm);
}

// ---- decoration ----

// The colour at a pixel as "r,g,b", so a failing comparison shows it.
std::string pixel(const wxImage& image, int x, int y)
{
    return std::to_string(image.GetRed(x, y)) + "," + std::to_string(image.GetGreen(x, y)) + "," +
           std::to_string(image.GetBlue(x, y));
}

std::string rgb(const wxColour& colour)
{
    return std::to_string(colour.Red()) + "," + std::to_string(colour.Green()) + "," + std::to_string(colour.Blue());
}

TEST(ChannelsModel, SwatchFillAndBevel)
{
    wxBitmap bitmap(40, 40, 24);
    {
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        ChannelsModel::drawColourSwatch(dc, wxRect(10, 10, 20, 20), wxColour(200, 100, 0));
    }
    const wxImage image = bitmap.ConvertToImage();
    EXPECT_EQ(pixel(image, 20, 20), rgb(wxColour(200, 100, 0))); // fill
    // The outline, away from the corners (where the joins blend).
    EXPECT_EQ(pixel(image, 10, 20), rgb(*wxBLACK));
    EXPECT_EQ(pixel(image, 20, 29), rgb(*wxBLACK));
    EXPECT_EQ(pixel(image, 29, 20), rgb(*wxBLACK));
    EXPECT_EQ(pixel(image, 11, 15), rgb(wxColour(222, 162, 102))); // 40 % toward white
    EXPECT_EQ(pixel(image, 28, 20), rgb(wxColour(160, 80, 0)));    // 20 % toward black
    EXPECT_EQ(pixel(image, 5, 5), rgb(*wxWHITE));                  // nothing outside
}

TEST(ChannelsModel, DecorationGeometryFollowsTheScale)
{
    struct Case {
        unsigned dpi;
        int kind;
        bool showColour;
        int shift;      // how far the text moves right
        int swatchLeft; // -1: no swatch
        int swatchSize;
    };
    const int gap = 2;
    const Case cases[] = {
        {96, 2, true, 19 + 10 + 4, 19 + 2, 10}, {192, 2, true, 38 + 20 + 8, 38 + 2, 20}, {192, 2, false, 38 + 4, -1, 0},
        {96, 8, true, 19 + 10 + 4, -1, 0}, // time rows: room for a swatch, none drawn
        {96, -1, true, 19 + 2, -1, 0},     // the selection dialog's kind: the icon slot alone
        {96, 1, true, 19 + 2, -1, 0},
    };
    for (const Case& c : cases) {
        quor::test::DisplayScaleScope scale(c.dpi);
        wxBitmap bitmap(120, 40, 24);
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        quor::gui::wx::GridCellContext context(nullptr, &dc, wxRect(0, 0, 120, 40), 0, 0, 0);
        ChannelsModel::drawChannelDecoration(gap, context, wxColour(0, 0, 255), c.kind, c.showColour);
        EXPECT_EQ(context.contentRect.x, c.shift) << c.dpi << " kind " << c.kind;
        EXPECT_EQ(context.contentRect.width, 120 - c.shift);
        dc.SelectObject(wxNullBitmap);
        const wxImage image = bitmap.ConvertToImage();
        if (c.swatchLeft >= 0) {
            const int top = (40 - c.swatchSize) / 2;
            EXPECT_EQ(pixel(image, c.swatchLeft, top + c.swatchSize / 2), rgb(*wxBLACK));
            EXPECT_EQ(pixel(image, c.swatchLeft + c.swatchSize / 2, top + c.swatchSize - 1), rgb(*wxBLACK));
            EXPECT_EQ(pixel(image, c.swatchLeft + c.swatchSize / 2, top + c.swatchSize / 2), rgb(wxColour(0, 0, 255)));
            EXPECT_EQ(pixel(image, c.swatchLeft + c.swatchSize, top + c.swatchSize / 2), rgb(*wxWHITE));
        } else {
            for (int x = 19 * int(c.dpi) / 96; x < 120; ++x)
                ASSERT_EQ(pixel(image, x, 20), rgb(*wxWHITE)) << "no swatch, kind " << c.kind << " at " << x;
        }

        wxSize size(0, 0);
        quor::gui::wx::GridCellContext measure(nullptr, &dc, wxRect(0, 0, 120, 40), 0, 0, 0);
        ChannelsModel::channelDecorationWidth(size, measure, c.kind, gap);
        const int s = int(c.dpi) * 100 / 96;
        EXPECT_EQ(size.x,
                  c.kind == -1 ? 19 * s / 100 + gap * s / 100 : 19 * s / 100 + 10 * s / 100 + 2 * (gap * s / 100));
    }
}

} // namespace channels_model_test
