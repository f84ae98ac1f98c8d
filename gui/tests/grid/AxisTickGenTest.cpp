#include "gui/grid/AxisTickGen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <wx/dcscreen.h>
#include <wx/settings.h>

namespace axis_tick_test {

using quor::String;
using quor::gui::wx::AxisTickGen;
using quor::gui::wx::AxisTickGenMetrics;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Every label is the same size, so that collisions depend on the tick positions only; counts its use.
class FixedMetrics : public AxisTickGenMetrics {
public:
    FixedMetrics(int width, int height) : m_size(width, height) {}
    void begin() override { ++begins; }
    void end() override { ++ends; }
    wxSize textExtent(const String& /*text*/) override
    {
        ++measured;
        return m_size;
    }
    int begins = 0;
    int ends = 0;
    int measured = 0;

private:
    wxSize m_size;
};

struct Tick {
    bool minor;
    bool labelled;
    int position;
    bool operator==(const Tick&) const = default;
};

std::vector<Tick> allTicks(AxisTickGen& ticks)
{
    std::vector<Tick> out;
    ticks.resetIteration();
    Tick tick{};
    while (ticks.next(tick.minor, tick.labelled, tick.position))
        out.push_back(tick);
    return out;
}

// A value axis laid out with a fixed major spacing (56 pixels: what a font whose "00" is 14 pixels wide gives).
AxisTickGen valueAxis(double min, double max, int length, std::shared_ptr<AxisTickGenMetrics> metrics = nullptr,
                      bool log = false, bool time = false)
{
    AxisTickGen ticks;
    ticks.setValueSpacing(56);
    ticks.setTimeSpacing(56);
    ticks.configure(min, max, length, std::move(metrics), time, true, log);
    return ticks;
}

TEST(AxisTickGen, NiceStepTables)
{
    struct Row {
        bool time;
        double raw;
        double step;
        unsigned subdivisions;
    };
    const Row rows[] = {
        {false, 10.0 / 7.0, 2.0, 2}, {false, 1.0, 1.0, 1},       {false, 1.0000001, 2.0, 2}, {false, 2.0, 2.0, 2},
        {false, 2.5, 5.0, 5},        {false, 5.0, 5.0, 5},       {false, 5.5, 10.0, 10},     {false, 0.3, 0.5, 5},
        {false, 0.07, 0.1, 10},      {false, 1000.0, 1000.0, 1}, {false, 0.001, 0.001, 1},   {false, 0.0, 1.0, 1},
        {false, 4.2e-7, 5e-7, 5},    {true, 1.0, 1.5, 1},        {true, 1.5, 1.5, 1},        {true, 2.0, 3.0, 3},
        {true, 4.0, 6.0, 6},         {true, 7.0, 9.0, 3},        {true, 9.5, 10.0, 10},      {true, 100.0, 150.0, 1},
        {true, 400.0, 600.0, 6},
    };
    for (const Row& row : rows) {
        unsigned subdivisions = 0;
        const double step = row.time ? AxisTickGen::niceTimeStep(row.raw, subdivisions)
                                     : AxisTickGen::niceValueStep(row.raw, subdivisions);
        EXPECT_DOUBLE_EQ(step, row.step) << (row.time ? "time " : "value ") << row.raw;
        EXPECT_EQ(subdivisions, row.subdivisions) << (row.time ? "time " : "value ") << row.raw;
    }
}

TEST(AxisTickGen, LinearLayoutTable)
{
    struct Row {
        const char* name;
        double min, max;
        bool time;
        double majorStep;
        unsigned subdivisions, firstMajor, lastIndex, majorCount;
        double firstValue;
    };
    const Row rows[] = {
        // 400 / 56 = 7 majors at most: 10 / 7 rounds up to 2 with 2 subdivisions.
        {"0..10", 0, 10, false, 2, 2, 0, 11, 5, 0},
        // The first minor tick at or above -3.7 is -3, one before the first major -2.
        {"-3.7..5", -3.7, 5, false, 2, 2, 1, 10, 4, -3},
        // Beyond 600 s time axes take the time steps: 700 / 7 = 100 becomes 150.
        {"time 0..700", 0, 700, true, 150, 1, 0, 6, 4, 0},
        // Below 600 s they take the value steps: 400 / 7 = 57 becomes 100.
        {"time 100..500", 100, 500, true, 100, 10, 0, 41, 4, 100},
        // A minimum of 600 s or more also selects the time steps.
        {"time 3600..3601", 3600, 3601, true, 0.15, 1, 0, 8, 6, 3600},
    };
    for (const Row& row : rows) {
        AxisTickGen ticks = valueAxis(row.min, row.max, 400, nullptr, false, row.time);
        ASSERT_TRUE(ticks.isLaidOut()) << row.name;
        EXPECT_DOUBLE_EQ(ticks.majorStep(), row.majorStep) << row.name;
        EXPECT_EQ(ticks.subdivisions(), row.subdivisions) << row.name;
        EXPECT_EQ(ticks.firstMajor(), row.firstMajor) << row.name;
        EXPECT_EQ(ticks.lastIndex(), row.lastIndex) << row.name;
        EXPECT_EQ(ticks.majorCount(), row.majorCount) << row.name;
        EXPECT_DOUBLE_EQ(ticks.firstValue(), row.firstValue) << row.name;
    }
}

TEST(AxisTickGen, TicksOfZeroToTenOn400Pixels)
{
    AxisTickGen ticks = valueAxis(0, 10, 400);
    std::vector<Tick> expected;
    for (unsigned i = 0; i <= 11; ++i)
        expected.push_back({i % 2 != 0, i % 2 == 0, static_cast<int>(i) * 40});
    EXPECT_EQ(allTicks(ticks), expected);
    for (unsigned i = 0; i <= 11; ++i)
        EXPECT_DOUBLE_EQ(ticks.value(i), i);
    String label;
    ticks.labelText(4, label);
    EXPECT_EQ(label, L"4");
    EXPECT_EQ(ticks.zeroPosition(), 0);

    // -3.7..5: tick 0 (-3) is minor, tick 1 (-2) the first major; the pixel of 0 lies 3.7 / 8.7 along.
    AxisTickGen shifted = valueAxis(-3.7, 5, 400);
    const std::vector<Tick> first = allTicks(shifted);
    ASSERT_GE(first.size(), 3u);
    EXPECT_TRUE(first[0].minor);
    EXPECT_FALSE(first[1].minor);
    EXPECT_TRUE(first[1].labelled);
    EXPECT_DOUBLE_EQ(shifted.value(0), -3);
    EXPECT_DOUBLE_EQ(shifted.value(1), -2);
    EXPECT_EQ(first[0].position, static_cast<int>(0.7 / 8.7 * 400));
    EXPECT_EQ(shifted.zeroPosition(), static_cast<int>(3.7 / (8.7 / 400)));
}

TEST(AxisTickGen, SpacingComesFromTheWidthOfTwoDigits)
{
    const wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    wxScreenDC dc;
    dc.SetFont(font);
    const int digits = dc.GetTextExtent(L"00").x;
    for (bool time : {false, true}) {
        AxisTickGen ticks;
        ticks.configure(0, 1000, 1000, font, time, true, false);
        const int spacing = std::max(40, digits * (time ? 12 : 8) / 2);
        const int n = std::clamp(1000 / spacing, 1, 100);
        unsigned subdivisions = 0;
        const double step = time ? AxisTickGen::niceTimeStep(1000.0 / n, subdivisions)
                                 : AxisTickGen::niceValueStep(1000.0 / n, subdivisions);
        EXPECT_DOUBLE_EQ(ticks.majorStep(), step) << time;
        EXPECT_EQ(ticks.subdivisions(), subdivisions) << time;
    }
}

TEST(AxisTickGen, LogarithmicDecades)
{
    AxisTickGen ticks = valueAxis(1, 1000, 300, nullptr, true);
    ASSERT_TRUE(ticks.isLaidOut());
    EXPECT_EQ(ticks.majorCount(), 3u);
    EXPECT_EQ(ticks.firstMajor(), 10u);
    EXPECT_EQ(ticks.subdivisions(), 10u);
    EXPECT_EQ(ticks.zeroPosition(), -1);
    // Majors 1, 10, 100, 1000 at 0, 100, 200, 300 pixels.
    for (unsigned decade = 0; decade <= 3; ++decade) {
        const unsigned i = 10 + 10 * decade;
        EXPECT_FALSE(ticks.isMinor(i));
        EXPECT_NEAR(ticks.value(i), std::pow(10.0, decade), 1e-9);
        EXPECT_NEAR(ticks.position(i), 100 * decade, 1);
    }
    // The minors of a decade are evenly spaced in value: c (1 + 0.9 m).
    for (unsigned m = 1; m <= 9; ++m) {
        EXPECT_TRUE(ticks.isMinor(10 + m));
        EXPECT_NEAR(ticks.value(10 + m), 1 + 0.9 * m, 1e-12) << m;
        EXPECT_NEAR(ticks.value(20 + m), 10 * (1 + 0.9 * m), 1e-9) << m;
    }
    // Ticks before the first major belong to no decade: beyond the axis, never labelled.
    EXPECT_EQ(ticks.position(0), AxisTickGen::kFarPosition);
    bool minor = false;
    bool labelled = true;
    int position = 0;
    ticks.resetIteration();
    ASSERT_TRUE(ticks.next(minor, labelled, position));
    EXPECT_TRUE(minor);
    EXPECT_FALSE(labelled);

    // Within one decade the ticks are those of the decade starting at min: 2, 3.8, 5.6, 7.4 on the axis.
    AxisTickGen narrow = valueAxis(2, 8, 300, nullptr, true);
    ASSERT_TRUE(narrow.isLaidOut());
    EXPECT_EQ(narrow.majorCount(), 0u);
    std::vector<double> onAxis;
    narrow.resetIteration();
    for (unsigned i = 0; narrow.next(minor, labelled, position); ++i) {
        if (position >= 0 && position <= 300)
            onAxis.push_back(narrow.value(i));
    }
    ASSERT_EQ(onAxis.size(), 4u);
    EXPECT_NEAR(onAxis[0], 2.0, 1e-12);
    EXPECT_NEAR(onAxis[3], 7.4, 1e-12);
}

TEST(AxisTickGen, TimeLabels)
{
    struct Row {
        double seconds;
        int decimals;
        const wchar_t* text;
    };
    const Row rows[] = {
        {75, 0, L"1:15"},   {3725.5, 1, L"1h02:05.5"}, {3600, 0, L"60:00"},      {3601, 0, L"1h00:01"},
        {5, 0, L"0:05"},    {0, 0, L"0:00"},           {59.96, 1, L"1:00.0"},    {36000, 0, L"10h00:00"},
        {-75, 0, L"-1:15"}, {9.99, 1, L"0:10.0"},      {600.25, 2, L"10:00.25"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(AxisTickGen::timeText(row.seconds, row.decimals), String(row.text)) << row.seconds;

    // On an axis: the majors of 0..700 s every 150 s.
    AxisTickGen ticks = valueAxis(0, 700, 400, nullptr, false, true);
    String label;
    ticks.labelText(1, label);
    EXPECT_EQ(label, L"2:30");
}

TEST(AxisTickGen, Decimals)
{
    struct Row {
        const char* name;
        double min, max;
        bool log, trim;
        int decimals;
    };
    const Row rows[] = {
        {"step 2", 0, 10, false, false, 0},
        {"step 0.2", 0, 1, false, false, 1},
        {"step 0.02", 0, 0.1, false, false, 2},
        {"log from 0.05", 0.05, 5, true, false, 2},
        {"log from 5", 5, 5000, true, false, 0},
        // Trimmed: 0, 0.5, 1 … 3: most majors are whole, the rest need one decimal.
        {"trim halves", 0, 3, false, true, 1},
        {"trim whole", 0, 10, false, true, 0},
    };
    for (const Row& row : rows) {
        AxisTickGen ticks;
        ticks.setValueSpacing(56);
        ticks.setTrimDecimals(row.trim);
        ticks.configure(row.min, row.max, 400, nullptr, false, true, row.log);
        EXPECT_EQ(ticks.decimals(), row.decimals) << row.name;
    }

    AxisTickGen halves;
    halves.setValueSpacing(56);
    halves.setTrimDecimals(true);
    halves.configure(0, 3, 400, nullptr, false, true, false);
    ASSERT_DOUBLE_EQ(halves.majorStep(), 0.5);
    String label;
    halves.labelText(10, label);
    EXPECT_EQ(label, L"1.0");
    halves.labelText(15, label);
    EXPECT_EQ(label, L"1.5");
    halves.labelText(3, label); // a minor tick, 0.3: one decimal fits
    EXPECT_EQ(label, L"0.3");

    EXPECT_EQ(AxisTickGen::decimalsOf(0), 9999);
    EXPECT_EQ(AxisTickGen::decimalsOf(2), 0);
    EXPECT_EQ(AxisTickGen::decimalsOf(0.25), 2);
    EXPECT_EQ(AxisTickGen::decimalsOf(0.1 + 0.2), 1);
}

TEST(AxisTickGen, ZeroIsNotARoundingResidue)
{
    // -0.6 + 6 × 0.1 is not exactly 0 in binary; the tick is 0 and reads "0".
    AxisTickGen ticks = valueAxis(-0.6, 0.6, 400);
    ASSERT_TRUE(ticks.isLaidOut());
    bool found = false;
    for (unsigned i = 0; i <= ticks.lastIndex(); ++i) {
        String label;
        ticks.labelText(i, label);
        if (std::fabs(ticks.value(i)) < 1e-9) {
            EXPECT_EQ(ticks.value(i), 0.0);
            EXPECT_EQ(label, L"0");
            found = true;
        }
        EXPECT_EQ(label.find(L"e-"), String::npos) << label;
    }
    EXPECT_TRUE(found);
}

TEST(AxisTickGen, LabelSkip)
{
    // 0..10 on 400 pixels: majors every 80 pixels. A label collides when the next starts less than 5 pixels
    // after its end.
    struct Row {
        int extent;
        int skip;
    };
    const Row rows[] = {{10, 1}, {75, 1}, {76, 2}, {155, 2}, {156, 3}, {400, 6}, {1000, 6}};
    for (const Row& row : rows) {
        auto metrics = std::make_shared<FixedMetrics>(row.extent, 12);
        AxisTickGen ticks = valueAxis(0, 10, 400, metrics);
        EXPECT_EQ(ticks.labelSkip(), row.skip) << row.extent;
        EXPECT_EQ(metrics->begins, metrics->ends);
        // Each major label is measured once, whatever the number of passes.
        EXPECT_EQ(metrics->measured, 6) << row.extent;
    }

    // Every second major keeps its label.
    AxisTickGen ticks = valueAxis(0, 10, 400, std::make_shared<FixedMetrics>(100, 12));
    std::vector<int> labelled;
    for (const Tick& tick : allTicks(ticks)) {
        if (tick.labelled)
            labelled.push_back(tick.position);
    }
    EXPECT_EQ(labelled, (std::vector<int>{0, 160, 320}));

    // Vertical labels measure their height along the axis, unless drawn across.
    auto tall = std::make_shared<FixedMetrics>(100, 12);
    AxisTickGen vertical;
    vertical.setValueSpacing(56);
    vertical.configure(0, 10, 400, tall, false, false, false);
    EXPECT_EQ(vertical.labelSkip(), 1);
    vertical.setLabelsAcross(true);
    vertical.layout();
    EXPECT_EQ(vertical.labelSkip(), 2);
}

TEST(AxisTickGen, NextLabelSuppressesCollisions)
{
    // Labels 50 pixels long on ticks 40 pixels apart: every other label is emptied as the pass goes.
    AxisTickGen ticks = valueAxis(0, 10, 400, std::make_shared<FixedMetrics>(50, 12));
    ticks.resetIteration();
    bool minor = false;
    bool labelled = false;
    int position = 0;
    std::vector<std::wstring> labels;
    while (ticks.next(minor, labelled, position) && labels.size() < 5) {
        int extent = -1;
        String label;
        ticks.nextLabel(extent, label);
        EXPECT_EQ(extent == 0, label.empty());
        labels.push_back(label.ToStdWstring());
    }
    EXPECT_EQ(labels, (std::vector<std::wstring>{L"0", L"", L"2", L"", L"4"}));

    String longest;
    AxisTickGen wide = valueAxis(0, 1000, 400);
    wide.longestLabel(longest);
    EXPECT_EQ(longest, L"1000");
}

TEST(AxisTickGen, HalfTicks)
{
    AxisTickGen tens = valueAxis(0, 100, 400); // step 20 with 2 subdivisions
    EXPECT_FALSE(tens.isHalfTick(1));
    AxisTickGen fives = valueAxis(0, 3, 400); // step 0.5 with 5 subdivisions: odd
    EXPECT_FALSE(fives.isHalfTick(2));
    AxisTickGen tenths = valueAxis(0, 50, 400); // step 10 with 10 subdivisions
    ASSERT_EQ(tenths.subdivisions(), 10u);
    EXPECT_TRUE(tenths.isHalfTick(5));
    EXPECT_TRUE(tenths.isHalfTick(15));
    EXPECT_FALSE(tenths.isHalfTick(10));
    EXPECT_FALSE(tenths.isHalfTick(4));
}

TEST(AxisTickGen, BadRangesGiveNoTicks)
{
    struct Row {
        const char* name;
        double min, max;
        bool log;
        int length;
    };
    const Row rows[] = {
        {"empty", 1, 1, false, 400},
        {"reversed", 5, 1, false, 400},
        {"NaN min", kNaN, 1, false, 400},
        {"NaN max", 0, kNaN, false, 400},
        {"inf max", 0, kInf, false, 400},
        {"both inf", -kInf, kInf, false, 400},
        {"span overflows", -1e308, 1e308, false, 400},
        {"log from 0", 0, 10, true, 400},
        {"log negative", -1, 10, true, 400},
        {"log reversed", 10, 1, true, 400},
        {"log inf", 1, kInf, true, 400},
        {"no length", 0, 10, false, 0},
        {"negative length", 0, 10, false, -5},
    };
    for (const Row& row : rows) {
        // A good layout first: a bad one must not leave its ticks behind.
        AxisTickGen ticks = valueAxis(0, 10, 400);
        ticks.configure(row.min, row.max, row.length, nullptr, false, true, row.log);
        EXPECT_FALSE(ticks.isLaidOut()) << row.name;
        EXPECT_TRUE(allTicks(ticks).empty()) << row.name;
        EXPECT_EQ(ticks.position(3), 0) << row.name;
        const int zero = ticks.zeroPosition();
        EXPECT_TRUE(zero == 0 || zero == -1) << row.name;
        String longest;
        ticks.longestLabel(longest);
        EXPECT_TRUE(longest.empty()) << row.name;
    }

    // Huge but finite ranges and lengths stay within int.
    AxisTickGen far = valueAxis(-1e300, 1e300, 1 << 30);
    EXPECT_TRUE(far.isLaidOut());
    for (const Tick& tick : allTicks(far))
        EXPECT_LE(std::abs(tick.position), AxisTickGen::kFarPosition);
    AxisTickGen tiny = valueAxis(1, 1 + 1e-15, 400);
    EXPECT_TRUE(tiny.isLaidOut());
    EXPECT_FALSE(allTicks(tiny).empty());
}

} // namespace axis_tick_test
