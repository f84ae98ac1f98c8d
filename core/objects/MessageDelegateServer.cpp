#include "core/objects/MessageDelegateServer.h"

#include "core/objects/MessageDelegate.h"
#include "core/objects/ScopeGuard.h"

#include <atomic>
#include <cassert>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <mutex>
#include <set>
#include <utility>

#include <wx/thread.h>

namespace quor {

namespace {

// The server's own event type, taken from the toolkit's event-type counter at start-up.
const wxEventType kDelegateEventType = wxNewEventType();

std::atomic<MessageDelegateServer::PostSignalFunction> s_postSignalFunction{nullptr};

} // namespace

// Where one send from a worker thread waits. Records are pooled, so a record may serve several sends in turn; the
// ticket tells the wake-up of the send now waiting apart from the late wake-up of an earlier send that timed out.
struct DelegateCompletion {
    enum class Phase { Idle, Waiting, Done, Failed };

    std::condition_variable wake;
    std::uint64_t ticket = 0;
    Phase phase = Phase::Idle;
};

// The event queued for one delegate: the delegate (the key into the registered set) and, for send, the record to
// complete. The toolkit may clone it; the clone carries the same pointers.
class MsgDelegateEvent : public wxEvent {
public:
    MsgDelegateEvent(MessageDelegate* delegate, DelegateCompletion* completion, std::uint64_t ticket)
        : wxEvent(0, kDelegateEventType), m_delegate(delegate), m_completion(completion), m_ticket(ticket)
    {
    }
    wxEvent* Clone() const override { return new MsgDelegateEvent(*this); }

    MessageDelegate* m_delegate;
    DelegateCompletion* m_completion;
    std::uint64_t m_ticket;
};

struct MessageDelegateServer::State {
    // Guards every field below; never held while a delegate runs or while an exception is created.
    std::mutex mutex;
    // Delegates queued and not yet run; a delegate event runs its delegate only if it is still here.
    std::set<MessageDelegate*> registered;
    std::list<DelegateCompletion> idleCompletions;
    std::list<DelegateCompletion> busyCompletions;
    std::uint64_t lastTicket = 0;

    // Wakes the send waiting on the record, if it is still the one the event was queued for.
    void complete(DelegateCompletion* completion, std::uint64_t ticket, bool ran)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (completion->ticket == ticket && completion->phase == DelegateCompletion::Phase::Waiting) {
            completion->phase = ran ? DelegateCompletion::Phase::Done : DelegateCompletion::Phase::Failed;
            completion->wake.notify_all();
        }
    }
};

MessageDelegateServerCorruptedException::MessageDelegateServerCorruptedException()
    : Exception(String(L"Message delegate server has been corrupted"))
{
}

SendDelegateFailure::SendDelegateFailure(const String& typeName)
    : Exception(String(L"SendDelegateFailure: ") + typeName)
{
}

bool isMainThread()
{
    return wxThread::IsMain();
}

MessageDelegateServer& MessageDelegateServer::instance()
{
    static MessageDelegateServer server;
    return server;
}

MessageDelegateServer::MessageDelegateServer() : m_state(std::make_unique<State>())
{
}

MessageDelegateServer::~MessageDelegateServer()
{
    std::set<MessageDelegate*> left;
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        left.swap(m_state->registered);
    }
    // Deleted without being run, outside the lock: a closure's destructor may post again.
    for (MessageDelegate* delegate : left)
        delete delegate;
}

void MessageDelegateServer::setPostSignalFunction(PostSignalFunction function) noexcept
{
    s_postSignalFunction.store(function, std::memory_order_release);
}

void MessageDelegateServer::registerDelegate(MessageDelegate* delegate)
{
    bool inserted;
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        inserted = m_state->registered.insert(delegate).second;
    }
    if (!inserted)
        throw MessageDelegateServerCorruptedException();
}

bool MessageDelegateServer::post(MessageDelegate* delegate)
{
    assert(delegate);
    registerDelegate(delegate);
    QueueEvent(new MsgDelegateEvent(delegate, nullptr, 0));
    return true;
}

bool MessageDelegateServer::send(MessageDelegate* delegate, std::chrono::milliseconds limit)
{
    assert(delegate);
    if (isMainThread()) {
        // Waiting here would block the very thread that has to run the delegate: run it now, ahead of the queue.
        registerDelegate(delegate);
        MsgDelegateEvent event(delegate, nullptr, 0);
        ProcessEvent(event);
        return true;
    }

    const auto deadline = std::chrono::steady_clock::now() + limit;
    State& state = *m_state;
    std::unique_lock<std::mutex> lock(state.mutex);
    if (!state.registered.insert(delegate).second) {
        lock.unlock();
        throw MessageDelegateServerCorruptedException();
    }
    if (state.idleCompletions.empty())
        state.idleCompletions.emplace_back();
    const auto record = state.idleCompletions.begin();
    state.busyCompletions.splice(state.busyCompletions.begin(), state.idleCompletions, record);
    record->ticket = ++state.lastTicket;
    record->phase = DelegateCompletion::Phase::Waiting;
    const std::uint64_t ticket = record->ticket;
    lock.unlock();

    QueueEvent(new MsgDelegateEvent(delegate, &*record, ticket));

    lock.lock();
    record->wake.wait_until(lock, deadline, [&] { return record->phase != DelegateCompletion::Phase::Waiting; });
    const bool ran = record->phase == DelegateCompletion::Phase::Done;
    record->phase = DelegateCompletion::Phase::Idle;
    state.idleCompletions.splice(state.idleCompletions.begin(), state.busyCompletions, record);
    return ran;
}

bool MessageDelegateServer::postSignal(Signal<>& signal)
{
    if (PostSignalFunction function = s_postSignalFunction.load(std::memory_order_acquire)) {
        function(signal);
        return true;
    }
    return post(new MessageDelegate0<SignalProxy<Signal<>>>(SignalProxy<Signal<>>(signal)));
}

bool MessageDelegateServer::ProcessEvent(wxEvent& event)
{
    if (event.GetEventType() != kDelegateEventType)
        return wxEvtHandler::ProcessEvent(event);
    runDelegateEvent(static_cast<const MsgDelegateEvent&>(event));
    return true;
}

void MessageDelegateServer::runDelegateEvent(const MsgDelegateEvent& event)
{
    bool found;
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        found = m_state->registered.erase(event.m_delegate) > 0;
    }
    // A delegate that is no longer registered already ran (the same event delivered twice): skip it.
    if (found) {
        std::unique_ptr<MessageDelegate> delegate(event.m_delegate);
        // An exception goes on into the toolkit's event processing; the waiting sender learns at once that the
        // delegate did not complete instead of sitting out its time limit.
        const auto reportFailure = onScopeFailure([&] {
            delegate.reset();
            if (event.m_completion)
                m_state->complete(event.m_completion, event.m_ticket, false);
        });
        delegate->invoke();
    }
    if (event.m_completion)
        m_state->complete(event.m_completion, event.m_ticket, true);
}

} // namespace quor
