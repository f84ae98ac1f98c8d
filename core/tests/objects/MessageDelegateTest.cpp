#include "core/objects/MessageDelegate.h"
#include "core/objects/DestroyLater.h"
#include "core/objects/MessageDelegateServer.h"
#include "core/objects/SettingsChangedEvent.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace quor {
namespace {

using namespace std::chrono_literals;

// What the recording delegates saw: the order they ran in, the thread they ran on, how many were deleted.
struct Journal {
    std::mutex mutex;
    std::vector<int> order;
    bool allOnGuiThread = true;
    std::atomic<int> runs{0};
    std::atomic<int> deleted{0};
};

class Recording : public MessageDelegate {
public:
    Recording(Journal& journal, int id) : m_journal(journal), m_id(id) {}
    ~Recording() override { ++m_journal.deleted; }
    void invoke() override
    {
        {
            std::lock_guard<std::mutex> lock(m_journal.mutex);
            m_journal.order.push_back(m_id);
            m_journal.allOnGuiThread = m_journal.allOnGuiThread && isMainThread();
        }
        ++m_journal.runs;
    }
    MessageDelegate* clone() const override { return new Recording(m_journal, m_id); }

private:
    Journal& m_journal;
    int m_id;
};

class Throwing : public MessageDelegate {
public:
    explicit Throwing(std::atomic<int>& deleted) : m_deleted(deleted) {}
    ~Throwing() override { ++m_deleted; }
    void invoke() override { throw std::runtime_error("delegate failed"); }
    MessageDelegate* clone() const override { return new Throwing(m_deleted); }

private:
    std::atomic<int>& m_deleted;
};

MessageDelegateServer& server()
{
    return MessageDelegateServer::instance();
}

// Waits until every delegate posted so far has been processed: posts a marker and pumps until it has run (the
// queue runs in posting order). False when the marker did not run in time.
bool drainPostedDelegates()
{
    auto ran = std::make_shared<std::atomic<bool>>(false);
    server().post(new MessageDelegate0([ran] { *ran = true; }));
    return test::pumpUntil([&] { return ran->load(); });
}

// Runs the toolkit's pending events directly (no native loop in between), catching what a delegate throws.
int processPendingCatching(const std::function<bool()>& until)
{
    int caught = 0;
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (!until() && std::chrono::steady_clock::now() < deadline) {
        try {
            wxAppConsole::GetInstance()->ProcessPendingEvents();
        } catch (const std::runtime_error&) {
            ++caught;
        }
        std::this_thread::sleep_for(1ms);
    }
    return caught;
}

TEST(MessageDelegateServer, PostedDelegatesRunInQueueOrderOnTheGuiThread)
{
    EXPECT_TRUE(isMainThread());
    Journal journal;
    bool workerIsMain = true;
    std::thread worker([&] {
        workerIsMain = isMainThread();
        for (int i = 0; i < 10; ++i)
            EXPECT_TRUE(server().post(new Recording(journal, i)));
    });
    worker.join();
    EXPECT_FALSE(workerIsMain);
    EXPECT_EQ(journal.runs, 0) << "nothing runs before the GUI thread processes its events";

    ASSERT_TRUE(test::pumpUntil([&] { return journal.runs == 10; }));
    EXPECT_EQ(journal.order, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_TRUE(journal.allOnGuiThread);
    EXPECT_EQ(journal.deleted, 10);
}

TEST(MessageDelegateServer, SendOnTheGuiThreadRunsAtOnceAheadOfTheQueue)
{
    Journal journal;
    server().post(new Recording(journal, 1));
    EXPECT_TRUE(server().send(new Recording(journal, 2)));
    EXPECT_EQ(journal.order, (std::vector<int>{2}));
    EXPECT_EQ(journal.deleted, 1);

    ASSERT_TRUE(test::pumpUntil([&] { return journal.runs == 2; }));
    EXPECT_EQ(journal.order, (std::vector<int>{2, 1}));
}

TEST(MessageDelegateServer, SendFromAWorkerWaitsUntilTheDelegateHasRun)
{
    Journal journal;
    std::atomic<bool> done{false};
    bool result = false;
    int runsAtReturn = -1;
    std::thread worker([&] {
        result = server().send(new Recording(journal, 1));
        runsAtReturn = journal.runs;
        done = true;
    });
    const bool finished = test::pumpUntil([&] { return done.load(); });
    worker.join();
    ASSERT_TRUE(finished);
    EXPECT_TRUE(result);
    EXPECT_EQ(runsAtReturn, 1);
    EXPECT_TRUE(journal.allOnGuiThread);
}

TEST(MessageDelegateServer, SendGivesUpAfterItsLimitAndTheDelegateRunsLater)
{
    Journal journal;
    bool result = true;
    std::thread worker([&] { result = server().send(new Recording(journal, 1), 50ms); });
    worker.join(); // the GUI thread is busy joining: it processes nothing meanwhile
    EXPECT_FALSE(result);
    EXPECT_EQ(journal.runs, 0);
    EXPECT_EQ(journal.deleted, 0) << "a timed-out delegate stays queued";

    ASSERT_TRUE(test::pumpUntil([&] { return journal.deleted == 1; }));
    EXPECT_EQ(journal.runs, 1);
}

TEST(MessageDelegateServer, LateRunOfATimedOutSendDoesNotWakeTheNextSender)
{
    // Both sends use the same pooled completion record. When the first, timed-out delegate finally runs, its
    // wake-up must not release the second sender before the second delegate has run.
    Journal journal;
    std::atomic<bool> firstDone{false}, done{false};
    std::atomic<bool> secondRan{false};
    bool firstResult = true, secondResult = false, secondRanAtReturn = false;
    std::thread worker([&] {
        firstResult = server().send(new Recording(journal, 1), 20ms);
        firstDone = true;
        auto second = [&] {
            std::this_thread::sleep_for(30ms);
            secondRan = true;
        };
        secondResult = server().send(new MessageDelegate0<decltype(second)>(second), 10s);
        secondRanAtReturn = secondRan;
        done = true;
    });
    while (!firstDone)
        std::this_thread::sleep_for(1ms);
    const bool finished = test::pumpUntil([&] { return done.load(); }, 10s);
    worker.join();
    ASSERT_TRUE(finished);
    EXPECT_FALSE(firstResult);
    EXPECT_TRUE(secondResult);
    EXPECT_TRUE(secondRanAtReturn);
    EXPECT_EQ(journal.runs, 1);
}

TEST(MessageDelegateServer, ClosureWithADeadTargetDoesNothing)
{
    struct Target : GuardedObject {
        int hits = 0;
    };
    auto target = std::make_unique<Target>();
    auto live = std::make_unique<Target>();
    std::atomic<int> ran{0};
    auto touch = [&ran](GuardedPtr<Target> p) {
        return [p, &ran] {
            if (Target* t = p.get())
                ++t->hits;
            ++ran;
        };
    };
    server().post(new MessageDelegate0(touch(target.get())));
    server().post(new MessageDelegate0(touch(live.get())));
    target.reset();
    ASSERT_TRUE(test::pumpUntil([&] { return ran == 2; }));
    EXPECT_EQ(live->hits, 1);
}

TEST(MessageDelegateServer, ExceptionsFromDelegatesPropagateAndTheDelegateIsDeleted)
{
    std::atomic<int> deleted{0};

    // On the GUI thread, send runs the delegate inside the call.
    EXPECT_THROW(server().send(new Throwing(deleted)), std::runtime_error);
    EXPECT_EQ(deleted, 1);

    // Posted: the exception goes on into the toolkit's event processing.
    server().post(new Throwing(deleted));
    EXPECT_EQ(processPendingCatching([&] { return deleted == 2; }), 1);
    EXPECT_EQ(deleted, 2);

    // A worker waiting in send learns at once that its delegate failed: false, without sitting out the limit.
    std::atomic<bool> done{false};
    bool result = true;
    std::thread worker([&] {
        result = server().send(new Throwing(deleted), 60s);
        done = true;
    });
    const int caught = processPendingCatching([&] { return done.load(); });
    const bool answeredInTime = done;
    worker.join();
    EXPECT_TRUE(answeredInTime);
    EXPECT_EQ(caught, 1);
    EXPECT_FALSE(result);
    EXPECT_EQ(deleted, 3);
}

TEST(MessageDelegateServer, RegisteringAQueuedDelegateAgainIsRefused)
{
    Journal journal;
    auto* delegate = new Recording(journal, 1);
    server().post(delegate);
    try {
        server().post(delegate);
        ADD_FAILURE() << "a second registration must throw";
    } catch (const MessageDelegateServerCorruptedException& e) {
        EXPECT_EQ(e.message(), String(L"Message delegate server has been corrupted"));
    }
    EXPECT_THROW(server().send(delegate), MessageDelegateServerCorruptedException);
    ASSERT_TRUE(test::pumpUntil([&] { return journal.deleted == 1; }));
    test::pumpFor(20ms);
    EXPECT_EQ(journal.runs, 1);
    EXPECT_EQ(journal.deleted, 1);

    EXPECT_EQ(String(SendDelegateFailure(L"quor::LogFile").message()), String(L"SendDelegateFailure: quor::LogFile"));
}

TEST(MessageDelegateServer, QueuedDelegatesAreDeletedUnrunWhenTheServerGoes)
{
    Journal journal;
    {
        MessageDelegateServer local;
        for (int i = 0; i < 3; ++i)
            local.post(new Recording(journal, i));
    }
    test::pumpFor(20ms);
    EXPECT_EQ(journal.runs, 0);
    EXPECT_EQ(journal.deleted, 3);
}

TEST(MessageDelegateServer, DelegatesCallWithStoredArgumentsAndEmitSignalsLater)
{
    Signal<int> numbers;
    std::vector<int> received;
    numbers.connect([&](int v) { received.push_back(v); });
    using Proxy = SignalProxy<Signal<int>, int>;
    auto* delegate = new MessageDelegate1<Proxy, int>(Proxy(numbers), 42);
    std::unique_ptr<MessageDelegate> copy(delegate->clone());
    server().post(delegate);
    copy->invoke();
    EXPECT_EQ(received, (std::vector<int>{42}));

    std::string joined;
    auto join3 = [&joined](const std::string& a, int b, char c) { joined = a + std::to_string(b) + c; };
    server().post(new MessageDelegate3<decltype(join3), std::string, int, char>(join3, "x", 7, 'y'));
    ASSERT_TRUE(test::pumpUntil([&] { return received.size() == 2 && !joined.empty(); }));
    EXPECT_EQ(received, (std::vector<int>{42, 42}));
    EXPECT_EQ(joined, "x7y");

    // The signal is gone before the delegate runs: the delegate emits nothing (a proxy that kept the signal alive
    // would call the slot) and touches none of the freed signal (the address sanitizer stops the run if it does).
    auto shortLived = std::make_unique<Signal<int>>();
    int lateEmissions = 0;
    shortLived->connect([&lateEmissions](int) { ++lateEmissions; });
    server().post(new MessageDelegate1<Proxy, int>(Proxy(*shortLived), 1));
    shortLived.reset();
    ASSERT_TRUE(drainPostedDelegates());
    EXPECT_EQ(lateEmissions, 0);
}

TEST(MessageDelegateServer, PostSignalEmitsOnTheGuiThreadWhileTheSignalExists)
{
    Signal<> ping;
    std::atomic<int> pings{0};
    bool onGuiThread = true;
    ping.connect([&] {
        onGuiThread = onGuiThread && isMainThread();
        ++pings;
    });
    auto gone = std::make_unique<Signal<>>();
    gone->connect([&] { ADD_FAILURE() << "a destroyed signal is not emitted"; });
    std::thread worker([&] {
        EXPECT_TRUE(server().postSignal(ping));
        EXPECT_TRUE(server().postSignal(*gone));
    });
    worker.join();
    gone.reset();
    ASSERT_TRUE(test::pumpUntil([&] { return pings == 1; }));
    ASSERT_TRUE(drainPostedDelegates()); // the emission of the destroyed signal has had its turn too
    EXPECT_TRUE(onGuiThread);

    // The application's own queue of posted signals takes over once installed.
    static Signal<>* s_handed = nullptr;
    MessageDelegateServer::setPostSignalFunction([](Signal<>& signal) {
        s_handed = &signal;
        return true;
    });
    EXPECT_TRUE(server().postSignal(ping));
    MessageDelegateServer::setPostSignalFunction(nullptr);
    EXPECT_EQ(s_handed, &ping);
    test::pumpFor(20ms);
    EXPECT_EQ(pings, 1);
}

TEST(DestroyLater, DestroysTheWindowOnceOnTheGuiThread)
{
    if (!test::haveGui())
        GTEST_SKIP() << "needs a display";
    auto* frame = new wxFrame(nullptr, wxID_ANY, "destroy later");
    auto* panel = new wxPanel(frame);
    // A native text control takes no child windows: it must be destroyable later all the same.
    auto* edit = new wxTextCtrl(frame, wxID_ANY, "edit");
    wxWeakRef<wxWindow> panelRef(panel);
    wxWeakRef<wxWindow> editRef(edit);
    gui::wx::destroyLater(nullptr);
    gui::wx::destroyLater(panel);
    gui::wx::destroyLater(panel);
    gui::wx::destroyLater(edit);
    EXPECT_TRUE(panelRef) << "nothing is destroyed before the current event is done";
    EXPECT_TRUE(editRef);
    ASSERT_TRUE(test::pumpUntil([&] { return !panelRef && !editRef; }));
    test::pumpFor(20ms); // the second request finds the window gone
    EXPECT_TRUE(frame->GetChildren().empty());
    delete frame;
}

TEST(SettingsChangedEvent, BroadcastReachesEveryWindowChildrenFirst)
{
    if (!test::haveGui())
        GTEST_SKIP() << "needs a display";
    auto* app = dynamic_cast<wxApp*>(wxAppConsole::GetInstance());
    ASSERT_NE(app, nullptr);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "settings");
    auto* outer = new wxPanel(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "outer");
    auto* leafA = new wxPanel(outer, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "leafA");
    auto* leafB = new wxPanel(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "leafB");
    frame->SetName("frame");
    std::vector<std::string> order;
    for (wxWindow* w : {static_cast<wxWindow*>(frame), static_cast<wxWindow*>(outer), static_cast<wxWindow*>(leafA),
                        static_cast<wxWindow*>(leafB)})
        w->Bind(gui::wx::EVT_SETTINGS_CHANGED, [&order, w](gui::wx::SettingsChangedEvent& e) {
            order.push_back(w->GetName().ToStdString());
            e.Skip();
        });
    app->SetTopWindow(frame);

    std::thread worker([] { gui::wx::SettingsChangedEvent::broadcastDeferred(); });
    worker.join();
    EXPECT_TRUE(order.empty());
    ASSERT_TRUE(test::pumpUntil([&] { return order.size() >= 4; }));
    test::pumpFor(20ms);
    EXPECT_EQ(order, (std::vector<std::string>{"leafA", "outer", "leafB", "frame"}));

    app->SetTopWindow(nullptr);
    delete frame;
}

} // namespace
} // namespace quor
