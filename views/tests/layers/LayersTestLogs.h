// Test support of the layer tests: compound logs written in code, one with laps and a distance channel.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/text/CodePage.h"
#include "core/text/String.h"
#include "logdata/channels/Var.h"
#include "logdata/source/LogFile.h"
#include "logdata/tests/support/QloTestWriter.h"
#include "tools/testmain/TestSupport.h"
#include "views/layers/LogContextEvents.h"
#include "views/layers/LogFileModel.h"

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

// A project's log file model with logs written and loaded on demand.
class LoadedLogs {
public:
    LoadedLogs() : model(new LogFileModel) {}
    ~LoadedLogs() { model.reset(); }

    // Writes a log (with or without laps), opens it in the model and waits until it has loaded.
    LogFilePtr open(bool laps = true)
    {
        const quor::String path = writeLapLog(folder / ("log" + std::to_string(count++) + ".qlo"), laps);
        LogFilePtr file = model->openLogFile(path);
        file->open();
        quor::test::pumpUntil([&] { return file->isLoaded() && (!laps || logLapCount(file.get()) == 5); });
        quor::test::pumpFor(std::chrono::milliseconds(20));
        return file;
    }

    std::filesystem::path folder = quor::test::makeTempFolder("layers");
    int count = 0;
    quor::RCPtr<LogFileModel> model;
};

// Records the names of the log context events it receives, in order.
class EventRecorder : public quor::GuardedObject,
                      public quor::EventHandler<events::LayersChanged>,
                      public quor::EventHandler<events::LayerConfigChanged>,
                      public quor::EventHandler<events::CursorChanged>,
                      public quor::EventHandler<events::CursorData>,
                      public quor::EventHandler<events::CursorDataAll>,
                      public quor::EventHandler<events::LogLoaded>,
                      public quor::EventHandler<events::LogClosed>,
                      public quor::EventHandler<events::TrackChanged>,
                      public quor::EventHandler<events::PlotModeChanged>,
                      public quor::EventHandler<events::OffsetsChanged>,
                      public quor::EventHandler<events::ViewTime>,
                      public quor::EventHandler<events::ViewDistance>,
                      public quor::EventHandler<events::ViewCorrelated>,
                      public quor::EventHandler<events::SelectionTime>,
                      public quor::EventHandler<events::SelectionDistance>,
                      public quor::EventHandler<events::SelectionCorrelated>,
                      public quor::EventHandler<events::LayerSelectionCorrelatedAll> {
public:
    void handle(const events::LayersChanged& e) override
    {
        names.push_back(e.mainLayerChanged ? "LayersChanged(main)" : "LayersChanged");
    }
    void handle(const events::LayerConfigChanged&) override { names.push_back("LayerConfigChanged"); }
    void handle(const events::CursorChanged& e) override
    {
        names.push_back("CursorChanged");
        cursor = *e.cursor;
    }
    void handle(const events::CursorData&) override { names.push_back("CursorData"); }
    void handle(const events::CursorDataAll&) override { names.push_back("CursorDataAll"); }
    void handle(const events::LogLoaded&) override { names.push_back("LogLoaded"); }
    void handle(const events::LogClosed&) override { names.push_back("LogClosed"); }
    void handle(const events::TrackChanged&) override { names.push_back("TrackChanged"); }
    void handle(const events::PlotModeChanged&) override { names.push_back("PlotModeChanged"); }
    void handle(const events::OffsetsChanged&) override { names.push_back("OffsetsChanged"); }
    void handle(const events::ViewTime&) override { names.push_back("ViewTime"); }
    void handle(const events::ViewDistance&) override { names.push_back("ViewDistance"); }
    void handle(const events::ViewCorrelated& e) override
    {
        names.push_back("ViewCorrelated");
        correlated = *e.range;
    }
    void handle(const events::SelectionTime&) override { names.push_back("SelectionTime"); }
    void handle(const events::SelectionDistance&) override { names.push_back("SelectionDistance"); }
    void handle(const events::SelectionCorrelated& e) override
    {
        names.push_back("SelectionCorrelated");
        correlated = *e.range;
    }
    void handle(const events::LayerSelectionCorrelatedAll&) override { names.push_back("LayerSelectionCorrelatedAll"); }

    // The names without repeated cursor-data reports, which arrive as the logs' threads get to them.
    size_t count(const std::string& name) const
    {
        return static_cast<size_t>(std::count(names.begin(), names.end(), name));
    }
    void clear() { names.clear(); }

    std::vector<std::string> names;
    LogCursor cursor;
    RangeCorrelated correlated;
};

} // namespace zel::test::layers
