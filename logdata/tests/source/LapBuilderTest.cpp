// Laps derived from markers: lap markers close laps, the other taking-part markers split them, the end of the log
// closes the last lap.
#include <gtest/gtest.h>

#include "logdata/source/LapBuilder.h"

using namespace zel;

namespace {

constexpr uint8_t kLapKind = 32;
constexpr uint8_t kSplitKind = 7;

Marker marker(int64_t time, uint8_t kind, uint8_t enabled = 1, uint8_t excluded = 0)
{
    Marker m(0, time);
    m.kind = kind;
    m.enabled = enabled;
    m.excluded = excluded;
    return m;
}

struct ExpectedLap {
    int64_t start;
    int64_t end;
    std::vector<int64_t> splits;
};

TEST(LapBuilder, LapMarkersCloseLapsAndOtherMarkersSplitThem)
{
    struct Row {
        const char* what;
        std::deque<Marker> markers;
        int64_t duration;
        std::vector<ExpectedLap> laps;
    };
    const Row rows[] = {
        {"no markers: the whole log is one lap", {}, 1000, {{0, 1000, {}}}},
        {"only splits: one lap holding them",
         {marker(100, kSplitKind), marker(300, kSplitKind)},
         1000,
         {{0, 1000, {100, 300}}}},
        {"lap markers close laps, the log end the last one",
         {marker(200, kLapKind), marker(500, kLapKind)},
         900,
         {{0, 200, {}}, {200, 500, {}}, {500, 900, {}}}},
        {"splits belong to the lap the next lap marker closes",
         {marker(50, kSplitKind), marker(200, kLapKind), marker(250, kSplitKind), marker(260, 3),
          marker(500, kLapKind)},
         900,
         {{0, 200, {50}}, {200, 500, {250, 260}}, {500, 900, {}}}},
        {"splits after the last lap marker belong to the last lap",
         {marker(200, kLapKind), marker(700, kSplitKind)},
         900,
         {{0, 200, {}}, {200, 900, {700}}}},
        {"a disabled lap marker neither closes a lap nor splits",
         {marker(200, kLapKind, 0), marker(500, kLapKind)},
         900,
         {{0, 500, {}}, {500, 900, {}}}},
        {"excluded and disabled markers of any kind are ignored",
         {marker(100, kSplitKind, 0), marker(150, kSplitKind, 1, 1), marker(200, kLapKind, 1, 1),
          marker(500, kLapKind)},
         900,
         {{0, 500, {}}, {500, 900, {}}}},
        {"a lap marker at 0 closes an empty first lap",
         {marker(0, kLapKind), marker(400, kLapKind)},
         400,
         {{0, 0, {}}, {0, 400, {}}, {400, 400, {}}}},
        {"markers out of time order are walked in time order",
         {marker(500, kLapKind), marker(100, kSplitKind), marker(200, kLapKind)},
         900,
         {{0, 200, {100}}, {200, 500, {}}, {500, 900, {}}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::vector<LapRecord> laps = buildLapRecords(row.markers, kLapKind, row.duration);
        ASSERT_EQ(laps.size(), row.laps.size());
        for (size_t i = 0; i < laps.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(laps[i].start, row.laps[i].start);
            EXPECT_EQ(laps[i].end, row.laps[i].end);
            EXPECT_EQ(laps[i].lapTime, row.laps[i].end - row.laps[i].start);
            EXPECT_EQ(laps[i].splits, row.laps[i].splits);
            EXPECT_EQ(laps[i].number, 0);
            EXPECT_EQ(laps[i].value, 0.0);
            EXPECT_TRUE(laps[i].pairs.empty());
        }
    }
}

TEST(LapBuilder, LapTableTakesTheEndTimeAndTheGivenKind)
{
    LogFileInfoRecord info;
    info.endTime = 10'000'000'000;
    info.lapMarkerKind = kSplitKind; // the kind passed in wins over the record's

    LogDataMarkerInfoPtr snapshot(new LogDataMarkerInfo);
    snapshot->markers = {marker(1'000'000'000, kSplitKind), marker(4'000'000'000, kLapKind)};

    const LogDataLapInfoPtr table = buildLapTable(snapshot, info, kLapKind);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->endTime, info.endTime);
    EXPECT_EQ(table->generation, 0u);
    ASSERT_EQ(table->laps.size(), 2u);
    EXPECT_EQ(table->laps[0].splits, std::vector<int64_t>{1'000'000'000});
    EXPECT_EQ(table->laps[1].start, 4'000'000'000);
    EXPECT_EQ(table->laps[1].end, info.endTime);
    EXPECT_EQ(table->lapAt(4'000'000'000), 1) << "a time exactly at a lap's start is in that lap";

    const LogDataLapInfoPtr withoutMarkers = buildLapTable(LogDataMarkerInfoPtr(), info, kLapKind);
    ASSERT_EQ(withoutMarkers->laps.size(), 1u);
    EXPECT_EQ(withoutMarkers->laps[0].end, info.endTime);
}

TEST(LapBuilder, LapInformationHasOneOwnEntryPerLapAtItsStart)
{
    LogDataLapInfo table;
    table.endTime = 900;
    table.generation = 7;
    table.laps =
        buildLapRecords({marker(200, kLapKind), marker(250, kSplitKind), marker(500, kLapKind)}, kLapKind, 900);
    std::vector<int64_t> asked;
    const LapInformation info = lapInformationOf(table, [&](int64_t t) {
        asked.push_back(t);
        return 0.5 * double(t);
    });
    EXPECT_EQ(info.endTime, 900);
    EXPECT_EQ(info.generation, 7u);
    EXPECT_FALSE(info.valid) << "validity is the log file's to decide";
    EXPECT_EQ(asked, (std::vector<int64_t>{0, 200, 500})) << "one distance per lap start, splits take no part";
    ASSERT_EQ(info.entries.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(info.entries[i].time, asked[i]);
        EXPECT_DOUBLE_EQ(info.entries[i].distance, 0.5 * double(asked[i]));
        EXPECT_TRUE(info.entries[i].reference.empty());
    }
}

TEST(LapBuilder, TheFirstOwnEntryCountsOnlyWhileValid)
{
    auto entry = [](const wchar_t* reference, double distance) {
        LapEntry e;
        e.reference = reference;
        e.distance = distance;
        return e;
    };
    const struct {
        const char* what;
        bool valid;
        std::vector<LapEntry> entries;
        double expected; // -1: none
    } rows[] = {
        {"valid: the first entry", true, {entry(L"", 10), entry(L"", 20)}, 10},
        {"not valid: none", false, {entry(L"", 10)}, -1},
        {"no entries", true, {}, -1},
        {"no entry of the log's own", true, {entry(L"other", 10), entry(L"more", 20)}, -1},
        {"the first own entry after others", true, {entry(L"other", 10), entry(L"", 30), entry(L"", 40)}, 30},
    };
    for (const auto& row : rows) {
        LapInformation info;
        info.valid = row.valid;
        info.entries = row.entries;
        const LapEntry* own = info.firstOwnEntry();
        if (row.expected < 0) {
            EXPECT_EQ(own, nullptr) << row.what;
        } else {
            ASSERT_NE(own, nullptr) << row.what;
            EXPECT_EQ(own->distance, row.expected) << row.what;
        }
    }
}

} // namespace
