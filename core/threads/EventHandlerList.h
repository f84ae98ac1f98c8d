// Subscribers of typed events: observed through guarded pointers, without duplicates, and safe against
// subscribers that unsubscribe or die while an event is being delivered.
//
// A subscriber derives from quor::GuardedObject and from the EventHandler<E> of every event type it wants. The list
// has no lock: it belongs to the GUI thread, like the events it carries.
#pragma once

#include "core/objects/GuardedPtr.h"

#include <memory>

namespace quor {

// The interface a subscriber implements for one event type.
template <class E> class EventHandler {
public:
    virtual void handle(const E& event) = 0;

protected:
    ~EventHandler() = default;
};

class EventHandlerList {
public:
    EventHandlerList() = default;
    EventHandlerList(const EventHandlerList&) = delete;
    EventHandlerList& operator=(const EventHandlerList&) = delete;
    ~EventHandlerList();

    // Appends the subscriber unless it is in the list already.
    void add(GuardedObject* subscriber);
    // Removes the subscriber. During a delivery its entries are only cleared (and freed when the outermost delivery
    // ends); a null subscriber stands for every dead or cleared entry.
    void remove(GuardedObject* subscriber);
    // Drops dead and cleared entries, unless a delivery runs.
    void purge();

    // Delivers an event to every subscriber that implements EventHandler<E>, in subscription order. A handler may
    // add, remove or destroy subscribers and raise further events on this list; entries are unlinked only when the
    // outermost delivery ends.
    template <class E> void deliver(const E& event);

    bool isDispatching() const noexcept { return m_dispatching; }
    // Number of entries, cleared ones included (for diagnostics and tests).
    size_t size() const noexcept;

private:
    struct Node {
        std::unique_ptr<Node> next;
        GuardedPtr<GuardedObject> subscriber;
    };

    // Restores the dispatching flag and purges when a delivery ends, also when a handler throws.
    class DeliveryScope {
    public:
        explicit DeliveryScope(EventHandlerList& list) : m_list(list), m_previous(list.m_dispatching)
        {
            m_list.m_dispatching = true;
        }
        ~DeliveryScope()
        {
            m_list.m_dispatching = m_previous;
            m_list.purge();
        }
        DeliveryScope(const DeliveryScope&) = delete;
        DeliveryScope& operator=(const DeliveryScope&) = delete;

    private:
        EventHandlerList& m_list;
        bool m_previous;
    };

    bool m_dispatching = false;
    std::unique_ptr<Node> m_head;
};

template <class E> void EventHandlerList::deliver(const E& event)
{
    DeliveryScope scope(*this);
    // Nodes are not unlinked while dispatching, and nodes added meanwhile are linked at the end, so the walk stays
    // valid and reaches them.
    for (Node* node = m_head.get(); node; node = node->next.get()) {
        if (auto* handler = dynamic_cast<EventHandler<E>*>(node->subscriber.get()))
            handler->handle(event);
    }
}

} // namespace quor
