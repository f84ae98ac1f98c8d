// Test support of the layer tests: compound logs written in code, one with laps and a distance channel.
#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/text/CodePage.h"
#include "core/text/String.h"
#include "logdata/channels/Var.h"
#include "logdata/tests/support/QloTestWriter.h"

namespace zel::test::layers {

// Bits of a float value as a record stores them.
inline uint64_t floatBits(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// A float channel at 100 samples a second (10 ms apart) with value(i) for record i.
template <class F>
QloTestChannel rateChannel(const std::string& stem, const std::u16string& name, const std::u16string& unit,
                           uint64_t records, F value)
{
    QloTestChannel channel;
    channel.stem = stem;
    channel.valueType = quorcom::Var::Float;
    channel.offsetWidth = 0;
    channel.tickDenominator = 100;
    channel.description = qloChannelXml(u"SRC", {{name, unit, -1, u""}});
    QloTestBlock block;
    for (uint64_t i = 0; i < records; ++i)
        block.records.push_back({i, floatBits(value(i))});
    channel.blocks.push_back(block);
    return channel;
}

// A 10-second log: "Speed" and "Distance" (0.5 m per record, 500 m in all) and lap markers at 2, 4.5, 6 and 9 s,
// so five laps of 2, 2.5, 1.5, 3 and 1 s (lap 2 is the fastest of the laps that count). Without laps no marker is
// written and the whole log is one lap.
inline quor::String writeLapLog(const std::filesystem::path& path, bool laps = true)
{
    QloTestFile file;
    file.addChannel(rateChannel("s0", u"Speed", u"", 1000, [](uint64_t i) { return static_cast<float>(i % 100); }));
    file.addChannel(
        rateChannel("s1", u"Distance", u"m", 1000, [](uint64_t i) { return 0.5f * static_cast<float>(i); }));
    if (laps)
        file.setMarkers({{2000, 0, 0, u"Lap"}, {4500, 0, 0, u"Lap"}, {6000, 0, 0, u"Lap"}, {9000, 0, 0, u"Lap"}});
    file.write(path);
    return quor::String::fromMultiByte(quor::CP_UTF8, path.string());
}

} // namespace zel::test::layers
