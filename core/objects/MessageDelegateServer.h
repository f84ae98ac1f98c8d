// The GUI-thread delegate server: any thread hands message delegates to it, and it runs them on the GUI thread in
// the order they were queued, through the toolkit's thread-safe pending-event queue.
#pragma once

#include "core/diag/Exception.h"
#include "core/objects/Signal.h"

#include <chrono>
#include <memory>

#include <wx/event.h>

namespace quor {

class MessageDelegate;
class MsgDelegateEvent;

// Registering a delegate that is already queued: "Message delegate server has been corrupted".
class MessageDelegateServerCorruptedException : public Exception {
public:
    MessageDelegateServerCorruptedException();
};

// Thrown by callers that cannot go on when send did not complete: "SendDelegateFailure: " + the failing type.
class SendDelegateFailure : public Exception {
public:
    explicit SendDelegateFailure(const String& typeName);
};

// True on the toolkit's recorded main (GUI) thread, or while the toolkit has recorded none yet.
bool isMainThread();

// The one process-wide server (created on first use, destroyed at process exit). post queues and returns at once;
// send queues and waits until the GUI thread has run the delegate, and runs it at once when called on the GUI
// thread. A delegate left queued when the server is destroyed is deleted without being run.
class MessageDelegateServer : public wxEvtHandler {
public:
    static constexpr std::chrono::seconds sendLimit{30};

    static MessageDelegateServer& instance();

    MessageDelegateServer();
    MessageDelegateServer(const MessageDelegateServer&) = delete;
    MessageDelegateServer& operator=(const MessageDelegateServer&) = delete;
    ~MessageDelegateServer() override;

    // Any thread. Takes ownership of the heap delegate and queues it; returns true. Throws
    // MessageDelegateServerCorruptedException (nothing queued) when the delegate is already queued.
    bool post(MessageDelegate* delegate);
    // Any thread. True when the delegate has run; false when the limit passed first, or when the delegate threw on
    // the GUI thread. After a timeout the delegate stays queued and still runs later.
    bool send(MessageDelegate* delegate, std::chrono::milliseconds limit = sendLimit);
    // Any thread. Has the parameterless signal emitted on the GUI thread if it still exists then; returns true.
    bool postSignal(Signal<>& signal);

    // Runs delegate events; every other event goes to the toolkit's default processing.
    bool ProcessEvent(wxEvent& event) override;

    // The route of postSignal: the application installs its own queue of posted signals at start-up. Without one,
    // the signal goes through this server.
    using PostSignalFunction = bool (*)(Signal<>& signal);
    static void setPostSignalFunction(PostSignalFunction function) noexcept;

private:
    struct State;

    void registerDelegate(MessageDelegate* delegate);
    void runDelegateEvent(const MsgDelegateEvent& event);

    std::unique_ptr<State> m_state;
};

} // namespace quor
