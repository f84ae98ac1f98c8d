#include "core/objects/Signal.h"

namespace quor {

// One running emission, on the stack of emitWith. The signal's destructor clears both fields of every running
// frame, so an emission whose signal died neither touches it nor restores its emission chain.
struct BasicSignal::EmissionFrame {
    EmissionFrame* previous;
    BasicSignal* signal;
};

// One connection: the slot with one strong reference (emptied by a disconnect during an emission) and the link.
struct BasicSignal::Node {
    RefCountedGuardedPtr<BasicSlot> slot;
    Node* next = nullptr;
};

namespace {

// A node is live when it holds a slot whose receiver still exists (or that has no receiver).
bool isLiveSlot(const RefCountedGuardedPtr<BasicSlot>& slot) noexcept
{
    const BasicSlot* s = slot.get();
    return s && s->target().isAlive();
}

} // namespace

BasicSignal::~BasicSignal()
{
    for (EmissionFrame* frame = m_emissionTop; frame;) {
        EmissionFrame* previous = frame->previous;
        frame->previous = nullptr;
        frame->signal = nullptr;
        frame = previous;
    }
    m_emissionTop = nullptr;
    Node* node = std::exchange(m_head, nullptr);
    while (node) {
        Node* next = node->next;
        delete node;
        node = next;
    }
}

SignalConnectionTemporary BasicSignal::connectSlot(BasicSlot* slot)
{
    // The strong reference of the result is taken first, so a fresh slot is freed if the node cannot be made.
    RCPtr<BasicSlot> strong(slot);
    auto* node = new Node{RefCountedGuardedPtr<BasicSlot>(slot)};
    Node** link = &m_head;
    while (*link)
        link = &(*link)->next;
    *link = node;
    return SignalConnectionTemporary(this, std::move(strong));
}

void BasicSignal::emitWith(InvokeSlot invoke, void* args)
{
    if (m_blockCount > 0 || !m_head)
        return;

    EmissionFrame frame{m_emissionTop, this};
    m_emissionTop = &frame;
    struct PopFrame {
        EmissionFrame& frame;
        ~PopFrame()
        {
            if (frame.signal)
                frame.signal->m_emissionTop = frame.previous;
        }
    } popFrame{frame};
    // Tells whether a slot destroyed this signal; released before the frame is popped.
    const GuardedPtr<BasicSignal> self(this);

    Node* previous = nullptr; // the last node that stayed in the list
    Node* current = m_head;
    while (self.isAlive() && current) {
        if (isLiveSlot(current->slot)) {
            // The call holds its own strong reference: a slot that disconnects itself, or destroys the signal,
            // must not free the callable it is running in.
            const RCPtr<BasicSlot> running(current->slot.get());
            previous = current;
            current = current->next; // move on before the call; `current` is not touched again if the signal dies
            invoke(*running, args);
            continue;
        }
        if (frame.previous == nullptr && m_emissionTop == &frame) {
            // Only the outermost emission unlinks dead nodes: inner ones would pull nodes from under it.
            Node* dead = current;
            current = dead->next;
            (previous ? previous->next : m_head) = current;
            delete dead;
        } else {
            previous = current;
            current = current->next;
        }
    }
}

template <class Match> void BasicSignal::disconnectWhere(Match match)
{
    if (m_emissionTop) {
        for (Node* node = m_head; node; node = node->next)
            if (match(*node))
                node->slot.reset();
        return;
    }
    // Unlink first and free afterwards: releasing a slot runs its callable's destructor, which must find the list
    // consistent.
    Node* removed = nullptr;
    for (Node** link = &m_head; *link;) {
        Node* node = *link;
        if (match(*node) || !isLiveSlot(node->slot)) {
            *link = node->next;
            node->next = removed;
            removed = node;
        } else {
            link = &node->next;
        }
    }
    while (removed) {
        Node* next = removed->next;
        delete removed;
        removed = next;
    }
}

void BasicSignal::disconnect(const BasicSlot* slot)
{
    disconnectWhere([slot](const Node& node) { return slot && node.slot.get() == slot; });
}

void BasicSignal::disconnect(const GuardedObject* receiver)
{
    disconnectWhere([receiver](const Node& node) {
        const BasicSlot* s = node.slot.get();
        return receiver && s && s->target().get() == receiver;
    });
}

bool BasicSignal::isConnected(const BasicSlot* slot) const noexcept
{
    if (!slot)
        return false;
    for (const Node* node = m_head; node; node = node->next)
        if (node->slot.get() == slot)
            return true;
    return false;
}

void BasicSignal::connectSlotsOf(const BasicSignal& other)
{
    if (&other == this)
        return;
    for (const Node* node = other.m_head; node; node = node->next)
        if (isLiveSlot(node->slot))
            connectSlot(node->slot.get());
}

std::size_t BasicSignal::nodeCount() const noexcept
{
    std::size_t count = 0;
    for (const Node* node = m_head; node; node = node->next)
        ++count;
    return count;
}

SignalConnection::SignalConnection(const SignalConnectionTemporary& connection)
    : m_signal(connection.signal()), m_slot(connection.slot())
{
}

void SignalConnection::disconnect()
{
    BasicSignal* signal = m_signal.get();
    BasicSlot* slot = m_slot.get();
    if (signal && slot)
        signal->disconnect(slot);
}

SignalBlocker::SignalBlocker(const std::shared_ptr<BasicSignal>& signal) : m_signal(signal)
{
    if (signal)
        ++signal->m_blockCount;
}

SignalBlocker::~SignalBlocker()
{
    if (auto signal = m_signal.lock())
        --signal->m_blockCount;
}

} // namespace quor
