#include "core/threads/EventHandlerList.h"

#include <cassert>

namespace quor {

EventHandlerList::~EventHandlerList()
{
    // Unlink iteratively so that a long list does not recurse through the nodes' destructors.
    while (m_head)
        m_head = std::move(m_head->next);
}

void EventHandlerList::add(GuardedObject* subscriber)
{
    assert(subscriber);
    std::unique_ptr<Node>* link = &m_head;
    while (*link) {
        if ((*link)->subscriber.get() == subscriber)
            return;
        link = &(*link)->next;
    }
    auto node = std::make_unique<Node>();
    node->subscriber = subscriber;
    *link = std::move(node);
}

void EventHandlerList::remove(GuardedObject* subscriber)
{
    if (m_dispatching) {
        for (Node* node = m_head.get(); node; node = node->next.get()) {
            GuardedObject* live = node->subscriber.get();
            if (live == subscriber)
                node->subscriber.reset();
        }
        return;
    }
    std::unique_ptr<Node>* link = &m_head;
    while (*link) {
        if ((*link)->subscriber.get() == subscriber)
            *link = std::move((*link)->next);
        else
            link = &(*link)->next;
    }
}

void EventHandlerList::purge()
{
    if (!m_dispatching)
        remove(nullptr);
}

size_t EventHandlerList::size() const noexcept
{
    size_t count = 0;
    for (const Node* node = m_head.get(); node; node = node->next.get())
        ++count;
    return count;
}

} // namespace quor
