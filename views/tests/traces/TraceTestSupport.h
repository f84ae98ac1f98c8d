// Test support of the trace and lane tests: a loader answered by hand, a loader over the plotting pool, and a host
// of a trace panel over a context of generated logs.
#pragma once

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include <wx/frame.h>

#include "gui/wx/App.h"
#include "units/palette/Palette.h"
#include "views/layers/ChannelsModel.h"
#include "views/layers/LogContext.h"
#include "views/layers/Ranges.h"
#include "views/logview/TraceLayerData.h"
#include "views/tests/layers/LayersTestLogs.h"
#include "views/traces/TracePanelHost.h"
#include "views/traces/TracePlotPool.h"

namespace zel::test::traces {

// A loader whose requests the test answers: publish partial points, finish with final points.
class ManualTraceLoader : public ITraceLoader {
public:
    struct Entry {
        LogTraceRequest request;
        LogTraceFuturePtr future;
        LogTraceData partial;
        LogTraceData result;
        bool delivered = false;
    };

    LogTraceFuturePtr requestTrace(const LogTraceRequest& request) override
    {
        LogTraceFuturePtr future(new LogTraceFuture);
        entries.push_back(Entry{request, future, {}, {}, false});
        return future;
    }
    void partialResults(const LogTraceFuturePtr& future, LogTraceData& out) override
    {
        if (Entry* e = find(future))
            out = e->partial;
    }
    bool takeResults(const LogTraceFuturePtr& future, LogTraceData& out) override
    {
        Entry* e = find(future);
        if (!e || !e->delivered)
            return false;
        std::swap(out, e->result);
        ++taken;
        return true;
    }

    void publish(size_t index, std::vector<TracePoint> points) { entries.at(index).partial.points = std::move(points); }
    void finish(size_t index, std::vector<TracePoint> points, uint64_t samples = 0)
    {
        Entry& e = entries.at(index);
        e.result.points = std::move(points);
        e.result.sampleCount = samples;
        e.future->markDone();
        e.delivered = true;
    }

    std::vector<Entry> entries;
    int taken = 0;

private:
    Entry* find(const LogTraceFuturePtr& future)
    {
        for (Entry& e : entries) {
            if (e.future.get() == future.get())
                return &e;
        }
        return nullptr;
    }
};

// A loader over the plotting pool for time ranges: it fills the boundary times of the view range, keeps partial and
// final points until taken, and posts `arrived` to the GUI thread whenever points come. The requester's ticket is
// marked done only once its final points are stored.
class PoolTraceLoader : public ITraceLoader {
public:
    PoolTraceLoader()
        : m_pool([this](const LogTraceFuturePtr& f, const LogTraceData& d, bool final) { deliver(f, d, final); })
    {
    }
    ~PoolTraceLoader() override { m_pool.shutdown(); }

    LogTraceFuturePtr requestTrace(const LogTraceRequest& request) override
    {
        LogTraceRequest copy = request;
        copy.boundaryTimes = timeBoundaries(request.range.timeStart, request.range.timeEnd, request.pointCount,
                                            request.lapStart + request.alignment.timeOffset);
        LogTraceFuturePtr mine(new LogTraceFuture);
        // Held across the pool request, so that a worker's delivery waits until the link exists.
        std::lock_guard<std::mutex> lock(m_mutex);
        // Tickets the requesters gave up cancel their pool requests.
        for (auto it = m_links.begin(); it != m_links.end();) {
            if (it->second.mine->isCancelled()) {
                it->second.pool->cancel();
                it = m_links.erase(it);
            } else {
                ++it;
            }
        }
        ++requests;
        LogTraceFuturePtr pool = m_pool.request(std::move(copy));
        Link& link = m_links[pool.get()];
        link.mine = mine;
        link.pool = pool;
        return mine;
    }
    void partialResults(const LogTraceFuturePtr& future, LogTraceData& out) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto& [key, link] : m_links) {
            if (link.mine.get() == future.get() && !link.partial.points.empty())
                out = link.partial;
        }
    }
    bool takeResults(const LogTraceFuturePtr& future, LogTraceData& out) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto it = m_links.begin(); it != m_links.end(); ++it) {
            if (it->second.mine.get() == future.get() && it->second.finished) {
                std::swap(out, it->second.result);
                m_links.erase(it);
                return true;
            }
        }
        return false;
    }
    void shutdown() { m_pool.shutdown(); }

    quor::Signal<> arrived;
    int requests = 0;

private:
    struct Link {
        LogTraceFuturePtr mine;
        LogTraceFuturePtr pool;
        LogTraceData partial;
        LogTraceData result;
        bool finished = false;
    };

    void deliver(const LogTraceFuturePtr& future, const LogTraceData& data, bool final)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            auto it = m_links.find(future.get());
            if (it == m_links.end())
                return;
            if (final) {
                it->second.result = data;
                it->second.finished = true;
                it->second.mine->markDone();
            } else {
                it->second.partial = data;
            }
        }
        if (quor::gui::wx::App* app = quor::gui::wx::App::instance())
            app->postDelegate(arrived);
    }

    std::mutex m_mutex;
    std::map<LogTraceFuture*, Link> m_links;
    TracePlotPool m_pool;
};

// The log's background work (limits, peak data) changes a channel's part of a plot's key for a while after the
// load: waits until a plot state of the channel stops asking again. False after a deadline.
inline bool waitForSteadyKey(Layer* layer, const quor::String& channel)
{
    ManualTraceLoader scratch;
    TraceLayerData probe(&scratch, layer);
    int stable = 0;
    return quor::test::pumpUntil(
        [&] {
            const size_t before = scratch.entries.size();
            probe.request(channel, 1, TimeRange{0, 1});
            stable = scratch.entries.size() == before ? stable + 1 : 0;
            quor::test::pumpFor(std::chrono::milliseconds(50));
            return stable >= 6;
        },
        std::chrono::milliseconds(8000));
}

// A project's context over loaded logs with a palette and a channels model made on demand.
class TraceContext : public LogContext {
public:
    TraceContext() : m_ranges(m_logs.model.get()) { m_palette.setChannelCount(8); }
    ~TraceContext() override { m_channels.reset(); }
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

// The host of a trace panel: a frame as host window, a context, a loader, the view range, the options and a cursor
// column the test sets.
class TestPanelHost : public TracePanelHost {
public:
    TestPanelHost(LogContext* context, ITraceLoader* loader) : m_context(context), m_loader(loader)
    {
        frame = new wxFrame(nullptr, wxID_ANY, L"traces", wxPoint(20, 20), wxSize(700, 420));
    }
    // The frame goes at once: its panel must never paint for a dead host.
    ~TestPanelHost() override { delete frame; }

    wxWindow* hostWindow() override { return frame; }
    LogContext* logContext() override { return m_context; }
    ITraceLoader* traceLoader() override { return m_loader; }
    const TraceViewOptions& traceViewOptions() const override { return options; }
    RangeVariant viewRange() override { return range; }
    int cursorColumn(int width) override { return cursor < 0 ? TracePanelHost::cursorColumn(width) : cursor; }
    void viewChanged() override { ++changes; }

    wxFrame* frame = nullptr;
    TraceViewOptions options;
    RangeVariant range = TimeRange{0, 10'000'000'000};
    int cursor = -1;
    int changes = 0;

private:
    LogContext* m_context;
    ITraceLoader* m_loader;
};

} // namespace zel::test::traces
