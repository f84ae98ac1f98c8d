// Rebuilding the project's channel list from the channels of its loaded logs, beside the least such work can cost:
// putting the same names into a hash set. Refreshing the channel list's values at the cursor after a cursor move
// (4 layers, each a loaded log of 5,000 channels), beside copying the same values out of the logs. The logs are
// written into the temporary folder ($TMPDIR) and removed at exit; they load through the toolkit's event loop, so
// the program needs a display (xvfb-run).
#include "bench/support/BenchToolkit.h"
#include "core/text/CodePage.h"
#include "logdata/channels/LogChannelInfo.h"
#include "logdata/channels/Var.h"
#include "logdata/source/CursorData.h"
#include "logdata/source/LogFile.h"
#include "units/palette/Palette.h"
#include "views/layers/ChannelsModel.h"
#include "views/layers/Layer.h"
#include "views/layers/LogContext.h"
#include "views/layers/Ranges.h"
// The logs are made with the tests' writer.
#include "logdata/tests/support/QloTestWriter.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace {

constexpr int kLogCount = 8;

// kLogCount logs that each record the same names, with identities of their own and a data range.
std::vector<std::vector<zel::ChannelsModel::ChannelEntry>> makeLogs(int channelCount)
{
    std::vector<std::vector<zel::ChannelsModel::ChannelEntry>> logs(kLogCount);
    for (int log = 0; log < kLogCount; ++log) {
        logs[size_t(log)].reserve(size_t(channelCount));
        for (int c = 0; c < channelCount; ++c) {
            zel::LogChannelInfoPtr info = zel::LogChannelInfo::create();
            info->setName(quor::String::Format(L"Group %d/Channel %05d", c % 37, c));
            info->setFlag(zel::ChannelsModel::kFlagListed, true);
            info->setDataRange({double(-c % 17), double(c % 1000) + 0.5 * log});
            logs[size_t(log)].push_back({info, nullptr});
        }
    }
    return logs;
}

void BM_ChannelsModelRebuild(benchmark::State& state)
{
    const int channelCount = int(state.range(0));
    const auto logs = makeLogs(channelCount);
    zel::ChannelsModel model(nullptr);
    model.rebuildFrom(logs); // the records exist from here on, as after the first load
    for (auto _ : state) {
        model.rebuildFrom(logs);
        benchmark::DoNotOptimize(model.rowCount(quor::ModelIndex::root()));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kLogCount * channelCount);
    state.counters["ns_per_channel"] = benchmark::Counter(
        double(kLogCount * channelCount), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

struct NameHash {
    size_t operator()(const quor::String& name) const noexcept
    {
        return std::hash<std::wstring_view>()(std::wstring_view(name.wc_str(), name.length()));
    }
};

void BM_ChannelNameSetBaseline(benchmark::State& state)
{
    const int channelCount = int(state.range(0));
    const auto logs = makeLogs(channelCount);
    for (auto _ : state) {
        std::unordered_set<quor::String, NameHash> names;
        names.reserve(size_t(channelCount));
        for (const auto& log : logs)
            for (const auto& entry : log)
                names.insert(entry.info->name());
        benchmark::DoNotOptimize(names.size());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kLogCount * channelCount);
    state.counters["ns_per_channel"] = benchmark::Counter(
        double(kLogCount * channelCount), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// ---- values at the cursor -----------------------------------------------------------------------------------------

constexpr int kCursorLayers = 4;
constexpr int kCursorChannels = 5000;

// A project's context over kCursorLayers loaded logs of kCursorChannels float channels, one layer each, with the
// channels model bound to it and the cursor at 0.5 s; made once for the program, its files removed at exit.
class CursorContext : public zel::LogContext {
public:
    CursorContext();
    ~CursorContext() override;
    void addEventHandler(quor::GuardedObject* handler) override { m_model->addEventHandler(handler); }
    void removeEventHandler(quor::GuardedObject* handler) override { m_model->removeEventHandler(handler); }
    zel::Ranges* ranges() override { return m_ranges.get(); }
    zel::LogFileModel* logFileModel() override { return m_model.get(); }
    zel::ChannelsModel* channelsModel() override { return m_channels.get(); }
    zel::Palette* palette() override { return &m_palette; }
    zel::SnapSettings* snapSettings() override { return nullptr; }
    void editPalette() override {}
    void setModified() override {}

    // Whether every log has its values at the cursor for all its channels.
    bool ready();

    quor::RCPtr<zel::LogFileModel> m_model{new zel::LogFileModel};
    std::unique_ptr<zel::Ranges> m_ranges;
    zel::Palette m_palette;
    std::unique_ptr<zel::ChannelsModel> m_channels;
    std::vector<zel::LogFilePtr> m_logs;
    std::vector<std::filesystem::path> m_files;
};

CursorContext::CursorContext() : m_ranges(std::make_unique<zel::Ranges>(m_model.get()))
{
    wxEventLoopBase& loop = quor::bench::startToolkit("bench_Channels");
    zel::test::QloTestFile file;
    for (int c = 0; c < kCursorChannels; ++c) {
        zel::test::QloTestChannel channel;
        channel.stem = "c" + std::to_string(c);
        channel.valueType = quorcom::Var::Float;
        channel.offsetWidth = 0;
        channel.tickDenominator = 100;
        const std::string name = "Group " + std::to_string(c % 37) + "/Channel " + std::to_string(c);
        channel.description =
            zel::test::qloChannelXml(u"SRC", {{std::u16string(name.begin(), name.end()), u"m", -1, u""}});
        zel::test::QloTestBlock block;
        for (uint64_t i = 0; i < 100; ++i) {
            const float value = float(c) + float(i) / 100;
            uint32_t bits = 0;
            std::memcpy(&bits, &value, sizeof bits);
            block.records.push_back({i, bits});
        }
        channel.blocks.push_back(block);
        file.addChannel(channel);
    }
    for (int l = 0; l < kCursorLayers; ++l) {
        m_files.push_back(std::filesystem::temp_directory_path() /
                          ("channels_bench_" + std::to_string(::getpid()) + "_" + std::to_string(l) + ".qlo"));
        file.write(m_files.back());
        zel::LogFilePtr log = m_model->openLogFile(quor::String::fromMultiByte(quor::CP_UTF8, m_files.back().string()));
        log->open();
        m_logs.push_back(log);
    }
    for (int round = 0;
         round < 30000 && !std::all_of(m_logs.begin(), m_logs.end(), [](const auto& log) { return log->isLoaded(); });
         ++round)
        quor::bench::pumpEvents(loop, 1);
    layers().setMainLayer(m_logs[0].get(), -1);
    for (int l = 1; l < kCursorLayers; ++l)
        layers().appendLayer(m_logs[size_t(l)].get(), -1);
    m_channels = std::make_unique<zel::ChannelsModel>(this);
    setCursor(zel::LogCursor{true, zel::kTimeValid, 500'000'000, 0});
    for (int round = 0; round < 30000 && !ready(); ++round)
        quor::bench::pumpEvents(loop, 1);
}

CursorContext::~CursorContext()
{
    m_channels.reset();
    m_logs.clear();
    m_model.reset();
    for (const auto& path : m_files)
        std::filesystem::remove(path);
}

bool CursorContext::ready()
{
    for (const zel::LogFilePtr& log : m_logs) {
        zel::CursorData data;
        log->cursorData(data);
        if (data.records.empty() || data.records.front().values.size() < size_t(kCursorChannels))
            return false;
    }
    return true;
}

CursorContext& cursorContext()
{
    static CursorContext context;
    return context;
}

void BM_CursorValuesRefresh(benchmark::State& state)
{
    CursorContext& context = cursorContext();
    if (!context.ready()) {
        state.SkipWithError("the logs gave no values at the cursor");
        return;
    }
    zel::ChannelsModel& channels = *context.m_channels;
    channels.refreshCursorValues(); // the entries exist from here on, as after the first cursor move
    for (auto _ : state) {
        channels.refreshCursorValues();
        benchmark::DoNotOptimize(channels.layerValues().data());
    }
    size_t values = 0;
    for (const auto& layer : channels.layerValues())
        values += layer.size();
    if (values < size_t(kCursorLayers * kCursorChannels))
        state.SkipWithError("not every value arrived");
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(values));
}

// The peer: the values copied out of every layer's log, as the refresh takes them.
void BM_CursorDataCopy(benchmark::State& state)
{
    CursorContext& context = cursorContext();
    if (!context.ready()) {
        state.SkipWithError("the logs gave no values at the cursor");
        return;
    }
    size_t values = 0;
    for (auto _ : state) {
        values = 0;
        for (const zel::LogFilePtr& log : context.m_logs) {
            zel::CursorData data;
            log->cursorData(data);
            values += data.records.front().values.size();
            benchmark::DoNotOptimize(data.records.data());
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(values));
}

} // namespace

BENCHMARK(BM_CursorValuesRefresh)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CursorDataCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChannelsModelRebuild)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChannelNameSetBaseline)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);
