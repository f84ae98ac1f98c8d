#include "gui/wx/DragEventHandler.h"

#include "core/threads/TickSource.h"
#include "gui/tests/support/GuiTestWindows.h"
#include "gui/wx/DragDropEvent.h"
#include "gui/wx/FeedbackWindow.h"
#include "gui/wx/NameListClipboardData.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/settings.h>

namespace dragmachine_test {

using namespace std::chrono_literals;
using quor::gui::wx::DragDropEvent;
using quor::gui::wx::DragEventHandler;
using quor::gui::wx::DragInfo;
using Log = std::vector<std::string>;

class ManualTicks : public quor::TickSource {
public:
    uint32_t tick = 1000;
    uint32_t tickMs() override { return tick; }
    uint32_t timeOfDayMs() override { return 0; }
};

// Records the machine's calls.
class Handler : public quor::gui::wx::IDragHandler {
public:
    explicit Handler(Log& log, bool immediate = false, bool drops = true) : log(log), immediate(immediate), drops(drops)
    {
    }
    void onDragStart(const DragInfo&) override { log.push_back("start"); }
    void onDragMove(const DragInfo&) override { log.push_back("move"); }
    bool onDrop(bool cancelled, const DragInfo&) override
    {
        log.push_back(cancelled ? "drop cancelled" : "drop");
        return drops && !cancelled;
    }
    void onDragEnd(bool notDropped, const DragInfo&) override
    {
        log.push_back(notDropped ? "end not dropped" : "end dropped");
    }
    bool startsImmediately(const DragInfo&) override { return immediate; }
    void onClick(const DragInfo&) override { log.push_back("click"); }

    Log& log;
    bool immediate;
    bool drops;
};

class Source : public quor::gui::wx::IDragSource {
public:
    explicit Source(Log& log) : log(log) {}
    void dragFinished(bool notDropped) override { log.push_back(notDropped ? "finished not dropped" : "finished"); }
    wxDataObject* dataObject() override { return data.get(); }
    Log& log;
    std::unique_ptr<wxDataObject> data;
};

// A window that records the drag events it receives and answers drag-over and drop with its result.
class Target : public wxPanel {
public:
    Target(wxWindow* parent, const char* name, Log& log, const wxPoint& at) : wxPanel(parent, wxID_ANY, at, {100, 100})
    {
        auto record = [this, name, &log](const char* what) {
            return [name, what, &log, this](DragDropEvent& event) {
                log.push_back(std::string(what) + " " + name);
                event.setResult(result);
            };
        };
        Bind(quor::gui::wx::EVT_DRAG_ENTER, record("enter"));
        Bind(quor::gui::wx::EVT_DRAG_LEAVE, record("leave"));
        Bind(quor::gui::wx::EVT_DRAG_OVER, record("over"));
        Bind(quor::gui::wx::EVT_DRAG_DROP, record("dropped on"));
    }
    wxDragResult result = wxDragNone;
};

class DragEventHandlerFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!quor::test::haveGui())
            GTEST_SKIP() << "the drag machine captures the mouse of a shown window";
        frame = new wxFrame(nullptr, wxID_ANY, "drag", wxDefaultPosition, wxSize(400, 200));
        a = new Target(frame, "A", events, {0, 0});
        b = new Target(frame, "B", events, {100, 0});
        c = new Target(frame, "C", events, {200, 0});
        ASSERT_TRUE(quor::test::showWithPointer(*frame));
        machine().setTickSource(ticks);
    }
    void TearDown() override
    {
        machine().end(true);
        machine().setTickSource(quor::TickSource::system());
        if (frame)
            frame->Destroy();
        quor::test::pumpFor(10ms);
    }

    static DragEventHandler& machine() { return DragEventHandler::instance(); }
    // A point in the middle of a window, in screen coordinates.
    static wxPoint centre(wxWindow* window) { return window->GetScreenRect().GetPosition() + wxPoint(50, 50); }

    // Mouse events reach the machine through the window it listens on.
    void send(wxEventType type, const wxPoint& screen)
    {
        wxMouseEvent event(type);
        event.SetEventObject(frame);
        event.SetPosition(frame->ScreenToClient(screen));
        frame->GetEventHandler()->ProcessEvent(event);
    }
    void sendKey(wxWindow* window, wxEventType type, int code)
    {
        wxKeyEvent event(type);
        event.m_keyCode = code;
        event.SetEventObject(window);
        window->GetEventHandler()->ProcessEvent(event);
    }
    bool idle() const
    {
        return !machine().isActive() && frame->GetEventHandler() == frame && !frame->HasCapture() &&
               !machine().isTimerRunning();
    }

    ManualTicks ticks;
    wxFrame* frame = nullptr;
    Target* a = nullptr;
    Target* b = nullptr;
    Target* c = nullptr;
    Log events; // drag events received by the targets
    Log calls;  // the handler's and source's calls
};

TEST_F(DragEventHandlerFixture, APressReleasedBeforeItBecomesADragIsAClick)
{
    Handler handler(calls);
    Source source(calls);
    machine().begin(&handler, wxMOUSE_BTN_LEFT, centre(a), &source);
    EXPECT_TRUE(machine().isDragging(&handler));
    EXPECT_EQ(machine().window(), frame);
    EXPECT_TRUE(frame->HasCapture());
    EXPECT_TRUE(machine().isTimerRunning());

    // Another press while one runs is ignored.
    Log other;
    Handler second(other);
    machine().begin(&second, wxMOUSE_BTN_LEFT, centre(b), nullptr);
    EXPECT_TRUE(machine().isDragging(&handler));
    EXPECT_FALSE(machine().isDragging(&second));

    // A release of another button does not end it.
    send(wxEVT_RIGHT_UP, centre(a));
    EXPECT_TRUE(machine().isActive());
    send(wxEVT_LEFT_UP, centre(a));
    EXPECT_EQ(calls, (Log{"click", "finished not dropped", "end not dropped"}));
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(idle());
    EXPECT_TRUE(other.empty());
}

TEST_F(DragEventHandlerFixture, APressBecomesADragAfterTheDelayAndTheSystemDistance)
{
    const int threshold = std::max(std::abs(wxSystemSettings::GetMetric(wxSYS_DRAG_X)), 4);
    const struct {
        uint32_t elapsed;
        int dx, dy;
        bool immediate;
        bool drag;
    } cases[] = {
        {0, 30, 0, false, false}, // far, but too soon
        {199, 30, 0, false, false},
        {200, threshold - 1, threshold - 1, false, false},
        {200, threshold, 0, false, true},
        {200, 0, -threshold, false, true},
        {900, 3, 3, false, false},
        {0, 1, 0, true, true}, // a handler that starts at once: the first move is the drag
    };
    for (const auto& c : cases) {
        Log log;
        Handler handler(log, c.immediate);
        const wxPoint start = centre(b);
        machine().begin(&handler, wxMOUSE_BTN_LEFT, start, nullptr);
        EXPECT_EQ(machine().isTimerRunning(), !c.immediate);
        ticks.tick += c.elapsed;
        send(wxEVT_MOTION, start + wxPoint(c.dx, c.dy));
        EXPECT_EQ(machine().hasStarted(), c.drag) << c.elapsed << " " << c.dx << "," << c.dy;
        EXPECT_EQ(!log.empty() && log.front() == "start", c.drag);
        machine().end(true);
        EXPECT_TRUE(idle());
    }
}

TEST_F(DragEventHandlerFixture, TheTimerDecidesOnAPressHeldStillAfterTheDelay)
{
    // Moved far within the delay, then held: the timer's check after 200 ms starts the drag where the mouse is.
    Handler handler(calls);
    const wxPoint start = centre(a);
    const wxPoint held = start + wxPoint(80, 0); // over B
    machine().begin(&handler, wxMOUSE_BTN_LEFT, start, nullptr);
    send(wxEVT_MOTION, held); // too soon
    EXPECT_FALSE(machine().hasStarted());
    ticks.tick += 150;
    machine().timerTick(held);
    EXPECT_TRUE(machine().isTimerRunning());
    EXPECT_FALSE(machine().hasStarted());
    ticks.tick += 100;
    machine().timerTick(held);
    EXPECT_FALSE(machine().isTimerRunning());
    EXPECT_TRUE(machine().hasStarted());
    EXPECT_EQ(machine().info().position, held);
    EXPECT_EQ(machine().hoverWindow(), b);
    machine().end(false);
    EXPECT_EQ(calls, (Log{"start", "drop", "end dropped"}));
    EXPECT_EQ(events, (Log{"enter B", "leave B"}));

    // Held still at the press point: the timer stops, and no drag starts.
    Log still;
    Handler stillHandler(still);
    machine().begin(&stillHandler, wxMOUSE_BTN_LEFT, start, nullptr);
    ticks.tick += 300;
    machine().timerTick(start);
    EXPECT_FALSE(machine().isTimerRunning());
    EXPECT_FALSE(machine().hasStarted());
    EXPECT_TRUE(still.empty());
}

TEST_F(DragEventHandlerFixture, EnterAndLeaveFollowThePointerInOrder)
{
    Handler handler(calls, true);
    Source source(calls);
    machine().begin(&handler, wxMOUSE_BTN_LEFT, centre(a), &source);
    for (Target* window : {a, b, c})
        send(wxEVT_MOTION, centre(window));
    send(wxEVT_MOTION, centre(c) + wxPoint(5, 5)); // within C: no new events
    send(wxEVT_LEFT_UP, centre(c) + wxPoint(5, 5));
    EXPECT_EQ(events, (Log{"enter A", "leave A", "enter B", "leave B", "enter C", "leave C"}));
    EXPECT_EQ(calls, (Log{"start", "move", "move", "move", "drop", "finished", "end dropped"}));
    EXPECT_TRUE(idle());
}

// A release away from the last motion moves the drag there first: the handler hears the whole way, and the drop
// lands on the window under the button.
TEST_F(DragEventHandlerFixture, AReleaseAwayFromTheLastMotionMovesThereBeforeTheDrop)
{
    class Recorder : public Handler {
    public:
        using Handler::Handler;
        void onDragMove(const DragInfo& info) override
        {
            Handler::onDragMove(info);
            moves.push_back(info.position);
        }
        bool onDrop(bool cancelled, const DragInfo& info) override
        {
            dropped = info.position;
            return Handler::onDrop(cancelled, info);
        }
        std::vector<wxPoint> moves;
        wxPoint dropped;
    };
    Recorder handler(calls, true);
    machine().begin(&handler, wxMOUSE_BTN_LEFT, centre(a), nullptr);
    send(wxEVT_MOTION, centre(b)); // starts the drag
    send(wxEVT_LEFT_UP, centre(c));
    EXPECT_EQ(handler.moves, (std::vector<wxPoint>{centre(c)}));
    EXPECT_EQ(handler.dropped, centre(c));
    EXPECT_EQ(events, (Log{"enter B", "leave B", "enter C", "leave C"}));
    EXPECT_EQ(calls, (Log{"start", "move", "drop", "end dropped"}));
    EXPECT_TRUE(idle());

    // A press released before it became a drag stays a click where it was pressed.
    Log clicks;
    Handler clicker(clicks);
    machine().begin(&clicker, wxMOUSE_BTN_LEFT, centre(a), nullptr);
    send(wxEVT_LEFT_UP, centre(b));
    EXPECT_EQ(clicks, (Log{"click", "end not dropped"}));
    EXPECT_EQ(machine().info().position, centre(a));
}

TEST_F(DragEventHandlerFixture, AHoverWindowDestroyedDuringTheDragIsForgottenWithoutLeave)
{
    Handler handler(calls, true);
    machine().begin(&handler, wxMOUSE_BTN_LEFT, centre(a), nullptr);
    send(wxEVT_MOTION, centre(b));
    ASSERT_EQ(machine().hoverWindow(), b);
    delete b;
    b = nullptr;
    EXPECT_EQ(machine().hoverWindow(), nullptr);
    send(wxEVT_MOTION, centre(c));
    send(wxEVT_LEFT_UP, centre(c));
    EXPECT_EQ(events, (Log{"enter B", "enter C", "leave C"}));
}

TEST_F(DragEventHandlerFixture, EscapeAndALostCaptureCancel)
{
    for (bool escape : {true, false}) {
        Log log;
        Handler handler(log, true);
        machine().begin(&handler, wxMOUSE_BTN_LEFT, centre(a), nullptr);
        send(wxEVT_MOTION, centre(a) + wxPoint(2, 0));
        ASSERT_TRUE(machine().hasStarted());
        if (escape) {
            // Keys go to the focused window: the machine catches Escape wherever it goes, and swallows its press.
            Log keys;
            c->Bind(wxEVT_KEY_DOWN, [&keys](wxKeyEvent&) { keys.push_back("down"); });
            sendKey(c, wxEVT_KEY_DOWN, 'X');
            sendKey(c, wxEVT_KEY_DOWN, WXK_ESCAPE);
            EXPECT_EQ(keys, Log{"down"});
            EXPECT_TRUE(machine().isActive());
            sendKey(c, wxEVT_KEY_UP, WXK_ESCAPE);
        } else {
            wxMouseCaptureLostEvent lost(frame->GetId());
            lost.SetEventObject(frame);
            frame->GetEventHandler()->ProcessEvent(lost);
        }
        EXPECT_EQ(log, (Log{"start", "drop cancelled", "end not dropped"})) << escape;
        EXPECT_TRUE(idle());
    }
    // A press cancelled before it became a drag is no click.
    Log log;
    Handler handler(log);
    machine().begin(&handler, wxMOUSE_BTN_LEFT, centre(a), nullptr);
    sendKey(a, wxEVT_KEY_UP, WXK_ESCAPE);
    EXPECT_EQ(log, Log{"end not dropped"});
}

TEST_F(DragEventHandlerFixture, AHandlerOrSourceDestroyedDuringTheDragEndsItQuietly)
{
    auto handler = std::make_unique<Handler>(calls, true);
    Log sourceLog;
    auto source = std::make_unique<Source>(sourceLog);
    machine().begin(handler.get(), wxMOUSE_BTN_LEFT, centre(a), source.get());
    send(wxEVT_MOTION, centre(b));
    source.reset(); // forgotten: nothing is called on it later
    handler.reset();
    EXPECT_TRUE(idle());
    EXPECT_EQ(events, (Log{"enter B", "leave B"}));
    EXPECT_TRUE(sourceLog.empty());
    EXPECT_EQ(calls, Log{"start"});

    // The machine takes the next press.
    Log next;
    Handler nextHandler(next);
    machine().begin(&nextHandler, wxMOUSE_BTN_LEFT, centre(a), nullptr);
    send(wxEVT_LEFT_UP, centre(a));
    EXPECT_EQ(next, (Log{"click", "end not dropped"}));
}

TEST_F(DragEventHandlerFixture, TheWindowListenedOnDestroyedDuringTheDragCancelsIt)
{
    for (bool deferred : {false, true}) {
        auto* other = new wxFrame(nullptr, wxID_ANY, "other", wxPoint(40, 300), wxSize(200, 100));
        auto* inside = new wxPanel(other);
        other->Show();
        ASSERT_TRUE(quor::test::pumpUntil([&] { return other->IsShownOnScreen(); }));
        Log log;
        Handler handler(log, true);
        machine().begin(&handler, wxMOUSE_BTN_LEFT, inside->GetScreenRect().GetPosition() + wxPoint(5, 5), nullptr);
        ASSERT_EQ(machine().window(), other);
        wxMouseEvent motion(wxEVT_MOTION);
        motion.SetEventObject(other);
        motion.SetPosition(wxPoint(20, 5));
        other->GetEventHandler()->ProcessEvent(motion);
        ASSERT_TRUE(machine().hasStarted());
        // The machine leaves the window and releases the capture before the toolkit tears the window down.
        if (deferred) {
            other->Destroy();
            ASSERT_TRUE(quor::test::pumpUntil([&] { return !machine().isActive(); }));
        } else {
            delete other;
        }
        EXPECT_EQ(log, (Log{"start", "drop cancelled", "end not dropped"})) << deferred;
        EXPECT_FALSE(machine().isActive());
        quor::test::pumpFor(20ms);
    }

    Log next;
    Handler nextHandler(next);
    machine().begin(&nextHandler, wxMOUSE_BTN_LEFT, centre(a), nullptr);
    EXPECT_EQ(machine().window(), frame);
    send(wxEVT_LEFT_UP, centre(a));
    EXPECT_EQ(next, (Log{"click", "end not dropped"}));
}

TEST_F(DragEventHandlerFixture, DragOverAndDropAskTheWindowAtThePointAndNameListsTravel)
{
    b->result = wxDragCopy;
    Source source(calls);
    source.data = std::make_unique<quor::gui::wx::NameListClipboardData>(std::vector<quor::String>{L"Rpm", L"Gear"});
    DragInfo info{centre(b), centre(a), wxMOUSE_BTN_LEFT, &source};

    EXPECT_EQ(quor::gui::wx::dragOverAt(info, wxPoint(1590, 990)), wxDragNone); // empty desktop
    EXPECT_FALSE(quor::gui::wx::canDropAt(info, centre(a)));
    EXPECT_TRUE(quor::gui::wx::canDropAt(info, centre(b)));
    EXPECT_EQ(quor::gui::wx::dropAt(info, centre(b)), wxDragCopy);
    EXPECT_EQ(events, (Log{"over A", "over B", "dropped on B"}));

    EXPECT_TRUE(quor::gui::wx::hasNameListData(&source));
    DragDropEvent event(quor::gui::wx::EVT_DRAG_DROP, &info);
    EXPECT_TRUE(event.hasNameList());
    quor::gui::wx::NameListClipboardData received;
    ASSERT_TRUE(quor::gui::wx::readNameListData(event.dataObject(), &received));
    EXPECT_EQ(received.names(), (std::vector<quor::String>{L"Rpm", L"Gear"}));

    // Plain text offered by another kind of data object arrives as names too; no data, no names.
    source.data = std::make_unique<wxTextDataObject>("Speed, Throttle");
    EXPECT_FALSE(quor::gui::wx::hasNameListData(&source));
    ASSERT_TRUE(quor::gui::wx::readNameListData(source.dataObject(), &received));
    EXPECT_EQ(received.names(), (std::vector<quor::String>{L"Speed", L"Throttle"}));
    EXPECT_FALSE(quor::gui::wx::readNameListData(nullptr, &received));
    source.data.reset();
    EXPECT_FALSE(quor::gui::wx::hasNameListData(&source));
    EXPECT_FALSE(quor::gui::wx::hasNameListData(nullptr));
}

TEST_F(DragEventHandlerFixture, FeedbackWindowsShowWithoutFocusAndAreLookedThrough)
{
    auto* hint = new quor::gui::wx::FeedbackWindow(frame, wxColour(0, 120, 215));
    EXPECT_FALSE(hint->IsShown());
    a->SetFocus();
    quor::test::pumpFor(20ms);
    wxWindow* focused = wxWindow::FindFocus();
    hint->showAt(wxRect(a->GetScreenRect().GetPosition() + wxPoint(10, 10), wxSize(120, 60)));
    ASSERT_TRUE(quor::test::pumpUntil([&] { return hint->IsShownOnScreen(); }));
    quor::test::pumpFor(30ms);
    EXPECT_EQ(wxWindow::FindFocus(), focused);
    EXPECT_EQ(hint->isTranslucent(), hint->CanSetTransparent());
    // The hint lies over A and B: the look-up finds them, not the hint.
    EXPECT_EQ(quor::gui::wx::findWindowAtScreenPoint(centre(a)), a);
    EXPECT_EQ(quor::gui::wx::findWindowAtScreenPoint(a->GetScreenRect().GetPosition() + wxPoint(11, 11)), a);
    EXPECT_EQ(quor::gui::wx::findWindowAtScreenPoint(centre(b)), b);
    EXPECT_EQ(quor::gui::wx::findWindowAtScreenPoint(wxPoint(1590, 990)), nullptr);

    // What the screen shows: the frame with the hint over it (an outline where nothing composites).
    const wxRect area = frame->GetScreenRect().Inflate(10);
    wxBitmap shot(area.GetSize(), 24);
    {
        wxScreenDC screen;
        wxMemoryDC memory(shot);
        memory.Blit(0, 0, area.width, area.height, &screen, area.x, area.y);
    }
    shot.ConvertToImage().SaveFile("/work/shots/g4-feedback-window.png", wxBITMAP_TYPE_PNG);
    hint->Destroy();
}

TEST(DragEventHandler, MouseButtonOfTheStateIsTheFirstOneDown)
{
    const struct {
        bool left, middle, right;
        int button;
    } cases[] = {
        {false, false, false, 0},
        {true, true, true, wxMOUSE_BTN_LEFT},
        {false, true, true, wxMOUSE_BTN_MIDDLE},
        {false, false, true, wxMOUSE_BTN_RIGHT},
    };
    for (const auto& c : cases) {
        wxMouseState state;
        state.SetLeftDown(c.left);
        state.SetMiddleDown(c.middle);
        state.SetRightDown(c.right);
        EXPECT_EQ(quor::gui::wx::mouseButtonOf(state), c.button);
    }
}

} // namespace dragmachine_test
