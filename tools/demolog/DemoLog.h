// The demo log: a two-minute compound log of a car lapping a circuit, written with the compound writer of the log
// tests, so that a first start of the program and the tests that need a realistic log have one.
#pragma once

#include <filesystem>

namespace zel::demo {

// Laps in the demo log, each closed by a lap beacon, and the length of one lap in seconds.
inline constexpr int kDemoLaps = 4;
inline constexpr int kDemoLapSeconds = 30;
// Number of channels: fixed-rate ones at 100, 50 and 20 Hz, and irregular ones of which the GPS channels lose their
// fix for a few seconds (one NaN value, then no samples: a gap in the log).
inline constexpr int kDemoChannels = 20;

// Writes the demo log to the path (replacing a file there); throws std::exception when it cannot be written.
void writeDemoLog(const std::filesystem::path& path);

} // namespace zel::demo
