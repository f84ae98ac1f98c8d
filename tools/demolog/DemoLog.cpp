#include "tools/demolog/DemoLog.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "logdata/channels/Var.h"
#include "logdata/tests/support/QloTestWriter.h"

namespace zel::demo {

namespace {

using quorcom::Var;
using test::QloTestBlock;
using test::QloTestChannel;

constexpr int kSeconds = kDemoLaps * kDemoLapSeconds;
constexpr double kTwoPi = 2 * std::numbers::pi;
// The GPS receiver loses its fix for these seconds of the log.
constexpr int kGapFirst = 70;
constexpr int kGapEnd = 78;

// Where the car is on its lap, 0 to 1.
double lapPhase(double t)
{
    return std::fmod(t, kDemoLapSeconds) / kDemoLapSeconds;
}

// Speed in km/h: three straights and three corners per lap, a little slower lap by lap as the tyres wear.
double speedAt(double t)
{
    const double p = lapPhase(t);
    const double lap = std::floor(t / kDemoLapSeconds);
    return 125.0 + 75.0 * std::sin(2 * std::numbers::pi * 3 * p) - 2.0 * lap;
}

double accelerationAt(double t)
{
    const double dt = 0.01;
    return (speedAt(t + dt) - speedAt(t - dt)) / (2 * dt) / 3.6 / 9.81;
}

int gearAt(double t)
{
    return std::clamp(static_cast<int>(speedAt(t) / 40.0) + 1, 1, 6);
}

double rpmAt(double t)
{
    const int gear = gearAt(t);
    return 2500.0 + (speedAt(t) - (gear - 1) * 40.0) / 40.0 * 5500.0;
}

std::u16string u16(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

uint64_t floatBits(double value)
{
    return std::bit_cast<uint32_t>(static_cast<float>(value));
}

// A fixed-rate Float channel sampled at rate per second over the whole log.
QloTestChannel fixedRate(const std::string& stem, const std::string& name, const std::u16string& unit, int rate,
                         double (*value)(double))
{
    QloTestChannel channel;
    channel.stem = stem;
    channel.valueType = Var::Float;
    channel.offsetWidth = 0;
    channel.tickNumerator = 1;
    channel.tickDenominator = static_cast<uint64_t>(rate);
    channel.description = test::qloChannelXml(u16(name) + u"_SRC", {{u16(name), unit}});
    const uint64_t total = static_cast<uint64_t>(kSeconds) * rate;
    const uint64_t perBlock = 1000;
    for (uint64_t first = 0; first < total; first += perBlock) {
        QloTestBlock block{first, {}};
        for (uint64_t i = first; i < std::min(total, first + perBlock); ++i)
            block.records.push_back({0, floatBits(value(static_cast<double>(i) / rate))});
        channel.blocks.push_back(std::move(block));
    }
    return channel;
}

// An irregular channel in milliseconds: one block per second, a record every step milliseconds with a jitter of up
// to two milliseconds. When gap is set the receiver loses its fix for the GPS gap: it logs one invalid (NaN)
// value as the fix goes and nothing more until it is back, so the gap reads as a gap and not as a held value.
QloTestChannel irregular(const std::string& stem, const std::string& name, const std::u16string& unit,
                         uint32_t valueType, uint64_t step, bool gap, uint64_t (*bits)(double))
{
    QloTestChannel channel;
    channel.stem = stem;
    channel.valueType = valueType;
    channel.offsetWidth = 2;
    channel.tickNumerator = 1;
    channel.tickDenominator = 1000;
    channel.description = test::qloChannelXml(u16(name) + u"_SRC", {{u16(name), unit}});
    for (int second = 0; second < kSeconds; ++second) {
        const uint64_t key = static_cast<uint64_t>(second) * 1000;
        if (gap && second == kGapFirst)
            channel.blocks.push_back(QloTestBlock{key, {{key, bits(std::numeric_limits<double>::quiet_NaN())}}});
        if (gap && second >= kGapFirst && second < kGapEnd)
            continue;
        QloTestBlock block{key, {}};
        for (uint64_t offset = 0; offset < 1000; offset += step) {
            const uint64_t tick = key + offset + (offset / step) % 3;
            block.records.push_back({tick, bits(static_cast<double>(tick) / 1000.0)});
        }
        channel.blocks.push_back(std::move(block));
    }
    return channel;
}

// The car's position on a circuit of about 2.5 km around a fixed point.
double latitudeAt(double t)
{
    return 52.0719 + 0.0045 * std::sin(2 * std::numbers::pi * lapPhase(t));
}

double longitudeAt(double t)
{
    return -1.0163 + 0.0070 * std::cos(2 * std::numbers::pi * lapPhase(t));
}

} // namespace

void writeDemoLog(const std::filesystem::path& path)
{
    test::QloTestFile file;
    // 100 Hz: the car's motion and the driver's inputs.
    file.addChannel(fixedRate("speed", "Speed", u"km/h", 100, speedAt));
    file.addChannel(fixedRate("thr", "Throttle", u"%", 100, [](double t) {
        return std::clamp(50.0 + 60.0 * std::cos(kTwoPi * 3 * lapPhase(t) - 0.3), 0.0, 100.0);
    }));
    file.addChannel(fixedRate("brk", "Brake Pressure", u"bar", 100, [](double t) {
        return std::max(0.0, -40.0 * std::cos(kTwoPi * 3 * lapPhase(t) - 0.3) - 10.0);
    }));
    file.addChannel(fixedRate("steer", "Steering Angle", u"deg", 100,
                              [](double t) { return 90.0 * std::sin(kTwoPi * 3 * lapPhase(t) + 1.2); }));
    file.addChannel(fixedRate("glat", "Lateral G", u"g", 100,
                              [](double t) { return 1.6 * std::sin(kTwoPi * 3 * lapPhase(t) + 1.2); }));
    file.addChannel(fixedRate("glong", "Longitudinal G", u"g", 100, accelerationAt));
    file.addChannel(fixedRate("gvert", "Vertical G", u"g", 100,
                              [](double t) { return 1.0 + 0.15 * std::sin(kTwoPi * 37 * lapPhase(t)); }));
    file.addChannel(fixedRate("damp", "Damper FL", u"mm", 100,
                              [](double t) { return 40.0 + 12.0 * std::sin(kTwoPi * 23 * lapPhase(t)); }));
    // 50 Hz: the engine's condition.
    file.addChannel(
        fixedRate("toil", "Oil Temp", u"C", 50, [](double t) { return 85.0 + 25.0 * (1 - std::exp(-t / 60)); }));
    file.addChannel(
        fixedRate("twat", "Water Temp", u"C", 50, [](double t) { return 78.0 + 14.0 * (1 - std::exp(-t / 45)); }));
    file.addChannel(fixedRate("poil", "Oil Pressure", u"bar", 50, [](double t) { return 1.5 + rpmAt(t) / 2000.0; }));
    file.addChannel(fixedRate("pfuel", "Fuel Pressure", u"bar", 50,
                              [](double t) { return 4.0 + 0.05 * std::sin(kTwoPi * 0.7 * t); }));
    file.addChannel(fixedRate("vbat", "Battery Voltage", u"V", 50, [](double t) {
        return 13.8 - 0.3 * std::exp(-t / 5) + 0.02 * std::sin(kTwoPi * 2 * t);
    }));
    // 20 Hz.
    file.addChannel(fixedRate("lam", "Lambda", u"La", 20,
                              [](double t) { return 0.88 + 0.06 * std::cos(kTwoPi * 3 * lapPhase(t)); }));
    file.addChannel(fixedRate("tair", "Air Temp", u"C", 20, [](double t) { return 24.0 + 0.01 * t; }));
    // Irregular: engine speed and gear as the ECU sends them, GPS with its dropout.
    file.addChannel(irregular("rpm", "Engine Speed", u"rpm", Var::Int16, 20, false,
                              [](double t) { return static_cast<uint64_t>(static_cast<int64_t>(rpmAt(t))); }));
    file.addChannel(irregular("gear", "Gear", u"", Var::UInt8, 100, false,
                              [](double t) { return static_cast<uint64_t>(gearAt(t)); }));
    file.addChannel(irregular("lat", "GPS Latitude", u"deg", Var::Double, 100, true,
                              [](double t) { return std::bit_cast<uint64_t>(latitudeAt(t)); }));
    file.addChannel(irregular("lon", "GPS Longitude", u"deg", Var::Double, 100, true,
                              [](double t) { return std::bit_cast<uint64_t>(longitudeAt(t)); }));
    file.addChannel(irregular("gspd", "GPS Speed", u"km/h", Var::Float, 100, true,
                              [](double t) { return floatBits(speedAt(t) + 0.5 * std::sin(t)); }));

    // A lap beacon (marker type 0) at the end of every lap but the last, which the end of the log closes.
    std::vector<test::QloTestMarker> beacons;
    for (int lap = 1; lap < kDemoLaps; ++lap)
        beacons.push_back(
            {static_cast<int64_t>(lap) * kDemoLapSeconds * 1000, 0, 0, u"Beacon " + u16(std::to_string(lap))});
    file.setMarkers(beacons);
    file.setNotes(u"Demo run: four laps of a test circuit.");
    file.write(path, 4096);
}

} // namespace zel::demo
