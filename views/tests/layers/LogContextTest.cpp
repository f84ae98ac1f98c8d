// The log context's shared contract: the time text of stored times, dispatch of log context events while
// subscribers come and go, and the one-line accessors of a context over a log file model and its ranges.
#include <gtest/gtest.h>

#include <functional>

#include "core/archive/ArchiveXml.h"
#include "core/diag/Exception.h"
#include "views/layers/ChannelsModel.h"
#include "views/layers/LogContext.h"
#include "views/layers/TimeValueText.h"
#include "views/tests/layers/LayersTestLogs.h"

using namespace zel;

namespace {

TEST(TimeValueText, WritingAndReading)
{
    const std::pair<int64_t, const wchar_t*> written[] = {
        {0, L"0"}, {1000, L"1"}, {1, L"1ns"}, {-1500, L"-1500ns"}, {-2000, L"-2"}, {1500000, L"1500"},
    };
    for (const auto& [value, text] : written)
        EXPECT_EQ(timeValueText(value), text) << value;

    const std::pair<const wchar_t*, int64_t> read[] = {
        {L"2", 2000},     {L"2ms", 2000000}, {L"2500ps", 2}, {L"-2500ps", -2}, {L"1999999fs", 1},
        {L"0x10", 16000}, {L"0x10ns", 16},   {L"ns", 0},     {L"7us", 7000},   {L"-2", -2000},
    };
    for (const auto& [text, value] : read)
        EXPECT_EQ(parseTimeValueText(text, 99), value) << quor::String(text);
    EXPECT_EQ(parseTimeValueText(L"", 99), 99) << "an empty text leaves the value";

    const std::pair<const wchar_t*, const wchar_t*> unknown[] = {
        {L"0X10", L"X10"}, {L"12 ns", L" ns"}, {L"2NS", L"NS"}, {L"5parsecs", L"parsecs"}};
    for (const auto& [text, suffix] : unknown) {
        try {
            parseTimeValueText(text, 0);
            ADD_FAILURE() << quor::String(text);
        } catch (const quor::Exception& e) {
            EXPECT_EQ(quor::String(e.what()), quor::String(L"Timestamp: unknown suffix '%0'").arg(suffix).str());
        }
    }

    // Through an archive attribute, both ways.
    quor::ArchiveXml out(quor::Archive::Saving);
    out.beginElement(L"o");
    int64_t value = 1501;
    {
        quor::ArchiveAttributeScope t(out, L"t");
        serializeTimeValue(out, value);
    }
    out.endElement();
    quor::String text;
    out.toString(text);
    EXPECT_NE(text.find(L"t=\"1501ns\""), quor::String::npos) << text;
    quor::ArchiveXml in(quor::Archive::Loading);
    in.fromString(text);
    ASSERT_TRUE(in.beginElement(L"o"));
    int64_t back = 0;
    {
        quor::ArchiveAttributeScope t(in, L"t");
        serializeTimeValue(in, back);
    }
    in.endElement();
    EXPECT_EQ(back, 1501);
}

// A subscriber whose reaction to the cursor event is set per case.
class ContextSubscriber : public quor::GuardedObject,
                          public quor::EventHandler<events::CursorChanged>,
                          public quor::EventHandler<events::ViewTime> {
public:
    ContextSubscriber(std::string name, std::vector<std::string>& log) : m_name(std::move(name)), m_log(log) {}
    void handle(const events::CursorChanged&) override
    {
        m_log.push_back(m_name);
        if (onCursor)
            onCursor();
    }
    void handle(const events::ViewTime&) override { m_log.push_back(m_name + ":view"); }
    std::function<void()> onCursor;

private:
    std::string m_name;
    std::vector<std::string>& m_log;
};

class ViewOnly : public quor::GuardedObject, public quor::EventHandler<events::ViewTime> {
public:
    void handle(const events::ViewTime&) override { ++count; }
    int count = 0;
};

TEST(LogContextEvents, DispatchWhileSubscribersComeAndGo)
{
    std::vector<std::string> log;
    quor::EventHandlerList list;
    const LogCursor cursor;
    const events::CursorChanged event{&cursor, true};

    // Empty: nothing, and not dispatching afterwards.
    list.deliver(event);
    EXPECT_FALSE(list.isDispatching());

    ContextSubscriber a("a", log), b("b", log), c("c", log);
    ViewOnly viewOnly;
    list.add(&a);
    list.add(&viewOnly);
    list.add(&b);
    list.add(&b);
    EXPECT_EQ(list.size(), 3u) << "no duplicates";

    struct Case {
        const char* what;
        std::function<void()> aDoes;
        std::vector<std::string> first;
        std::vector<std::string> second;
    };
    const Case cases[] = {
        {"a removes itself", [&] { list.remove(&a); }, {"a", "b"}, {"b"}},
        {"a removes b, who comes later", [&] { list.remove(&b); }, {"a"}, {"a"}},
        {"a adds c, who hears the current event once", [&] { list.add(&c); }, {"a", "b", "c"}, {"a", "b", "c"}},
        {"a raises a nested event",
         [&] {
             if (log.size() == 1)
                 list.deliver(event);
         },
         {"a", "a", "b", "b"},
         {"a", "b"}},
    };
    for (const Case& k : cases) {
        list.remove(&a);
        list.remove(&b);
        list.remove(&c);
        list.add(&a);
        list.add(&b);
        a.onCursor = k.aDoes;
        log.clear();
        list.deliver(event);
        EXPECT_EQ(log, k.first) << k.what;
        a.onCursor = nullptr;
        log.clear();
        list.deliver(event);
        EXPECT_EQ(log, k.second) << k.what;
    }

    // A nested dispatch leaves cleared entries to the outermost one.
    list.remove(&c);
    const size_t before = list.size();
    a.onCursor = [&] {
        list.remove(&b);
        list.deliver(events::ViewTime{});
        EXPECT_EQ(list.size(), before) << "not purged inside";
    };
    list.deliver(event);
    EXPECT_EQ(list.size(), before - 1);
    EXPECT_EQ(viewOnly.count, 1) << "skipped by every cursor event, reached by its own type";
}

// A context over a model and its ranges, as the project provides it.
class TestContext : public LogContext {
public:
    TestContext() : m_ranges(m_logs.model.get()) {}
    void addEventHandler(quor::GuardedObject* handler) override { m_logs.model->addEventHandler(handler); }
    void removeEventHandler(quor::GuardedObject* handler) override { m_logs.model->removeEventHandler(handler); }
    Ranges* ranges() override { return &m_ranges; }
    LogFileModel* logFileModel() override { return m_logs.model.get(); }
    ChannelsModel* channelsModel() override { return m_channels.get(); }
    Palette* palette() override { return nullptr; }
    SnapSettings* snapSettings() override { return nullptr; }
    void editPalette() override {}
    void setModified() override {}

    zel::test::layers::LoadedLogs m_logs;
    Ranges m_ranges;
    std::unique_ptr<ChannelsModel> m_channels;
};

TEST(LogContextAccess, AccessorsOverTheModel)
{
    if (!quor::test::haveGui())
        GTEST_SKIP() << "log files publish through the GUI thread's event loop";
    TestContext context;
    // Without a layer: zeros.
    EXPECT_EQ(context.mainLayerAlignment(), LayerAlignment());
    EXPECT_EQ(context.mainLayerLapRange(), (TimeRange{0, 0}));
    EXPECT_EQ(context.mainLogTimeRange(), (TimeRange{0, 0}));
    EXPECT_FALSE(context.mainLogFile());
    EXPECT_EQ(context.layerRange(4), (TimeRange{0, 0}));
    EXPECT_FALSE(context.canEditChannel(L"Speed"));
    EXPECT_EQ(context.channelDisplayName(L"Speed"), L"Speed") << "without a channels model";
    EXPECT_EQ(context.channelValueRange(L"Speed"), (std::pair<double, double>{0, 0}));
    EXPECT_TRUE(context.unitSystem());

    const LogFilePtr log = context.m_logs.open(true);
    context.layers().setMainLayer(log.get(), 1);
    EXPECT_EQ(context.mainLogFile(), log.get());
    EXPECT_EQ(context.mainLogTimeRange(), (TimeRange{0, 10'000'000'000}));
    EXPECT_EQ(context.mainLayerLapRange(), (TimeRange{2'000'000'000, 4'500'000'000}));
    EXPECT_EQ(context.mainLayerAlignment().start, 2'000'000'000);
    EXPECT_EQ(context.logFileCount(), 1u);
    EXPECT_EQ(context.logFileAt(0), log);
    EXPECT_FALSE(context.logFileAt(1));
    EXPECT_EQ(context.lookupLogFile(log->filePath()), log);
    EXPECT_EQ(context.logFileDisplayName(L"/elsewhere/x.qlo"), L"/elsewhere/x.qlo");
    EXPECT_TRUE(context.findChannel(L"Distance"));
    ASSERT_TRUE(quor::test::pumpUntil([&] { return context.mainDistanceRange().end > 0; }));
    EXPECT_NEAR(context.timeToDistance(3'000'000'000), 50, 0.5);
    EXPECT_NEAR(context.distanceAtTime(3'000'000'000), 150, 0.5);
    EXPECT_NEAR(static_cast<double>(context.distanceToTime(50)), 3e9, 1e7);

    context.setSelectionTime(TimeRange{3'000'000'000, 4'000'000'000});
    ASSERT_TRUE(quor::test::pumpUntil([&] { return !context.ranges()->isConverting(); }));
    EXPECT_NEAR(context.selectionCorrelatedDistance().end, 100, 0.5);
    EXPECT_EQ(context.layerRange(0), (TimeRange{3'000'000'000, 4'000'000'000}));
    EXPECT_EQ(context.selectionRange(kPlotTime), RangeVariant(TimeRange{3'000'000'000, 4'000'000'000}));

    // The channels model's view range comes back ordered even when stored the other way round.
    context.m_channels = std::make_unique<ChannelsModel>(&context);
    ChannelProperties& speed = context.m_channels->channelProperties(L"Speed");
    speed.viewRange.min.value = 10;
    speed.viewRange.max.value = 2;
    EXPECT_EQ(context.channelValueRange(L"Speed"), (std::pair<double, double>{2, 10}));
    EXPECT_EQ(context.channelDisplayName(L"Speed"), context.m_channels->nameWithUnits(L"Speed"));

    context.setOffsetLayer(context.layers().mainLayer());
    EXPECT_EQ(context.offsetLayer(), context.layers().mainLayer());
    context.setOffsetLayer(nullptr);
    EXPECT_FALSE(context.offsetLayer());
}

} // namespace
