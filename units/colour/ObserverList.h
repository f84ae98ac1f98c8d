#pragma once

#include <cstddef>

#include "core/objects/ScopeGuard.h"

namespace quor::gui::wx::detail {

// The observer list of colour and gradient sources: a singly linked list of observer pointers (not owned), newest
// first, duplicates allowed. Observers may register or unregister themselves (or others) while a notification
// walks the list, and the list's owner may even be destroyed from inside a notification: removals during a walk
// only blank the entry (the outermost walk unlinks blanks when it ends), entries added during a walk are not
// visited by it, and a walk stops at once when the list dies under it.
template <class Observer> class ObserverList {
public:
    ObserverList() = default;
    ObserverList(const ObserverList&) = delete;
    ObserverList& operator=(const ObserverList&) = delete;
    ~ObserverList()
    {
        for (Walk* walk = m_walk; walk; walk = walk->outer)
            walk->listDied = true;
        Node* node = m_head;
        while (node) {
            Node* next = node->next;
            delete node;
            node = next;
        }
    }

    void add(Observer* observer) { m_head = new Node{observer, m_head}; }

    // Removes every entry equal to observer; the number of entries removed.
    int remove(const Observer* observer)
    {
        int removed = 0;
        Node** link = &m_head;
        while (Node* node = *link) {
            if (node->observer == observer) {
                ++removed;
                if (m_walk) {
                    node->observer = nullptr;
                    m_hasBlanks = true;
                } else {
                    *link = node->next;
                    delete node;
                    continue;
                }
            }
            link = &node->next;
        }
        return removed;
    }

    // The number of live entries.
    int count() const
    {
        int n = 0;
        for (const Node* node = m_head; node; node = node->next)
            n += node->observer != nullptr;
        return n;
    }

    bool contains(const Observer* observer) const
    {
        for (const Node* node = m_head; node; node = node->next)
            if (node->observer == observer)
                return true;
        return false;
    }

    // Calls call(observer) for every entry from the front. Returns false when the list was destroyed during the
    // walk: the caller (usually the list's owner) must then touch nothing of itself.
    template <class Call> bool forEach(Call&& call)
    {
        Walk walk{m_walk, false};
        m_walk = &walk;
        // However the walk ends (completed, or left by an exception), a list that is still alive forgets it.
        const auto end = onScopeExit([&] {
            if (!walk.listDied)
                endWalk(walk);
        });
        Node* node = m_head;
        while (node) {
            Node* next = node->next;
            if (Observer* observer = node->observer) {
                call(observer);
                if (walk.listDied)
                    return false;
            }
            node = next;
        }
        return true;
    }

private:
    struct Node {
        Observer* observer;
        Node* next;
    };
    struct Walk {
        Walk* outer;
        bool listDied;
    };

    void endWalk(Walk& walk)
    {
        m_walk = walk.outer;
        if (m_walk || !m_hasBlanks)
            return;
        m_hasBlanks = false;
        Node** link = &m_head;
        while (Node* node = *link) {
            if (!node->observer) {
                *link = node->next;
                delete node;
            } else {
                link = &node->next;
            }
        }
    }

    Node* m_head = nullptr;
    Walk* m_walk = nullptr;
    bool m_hasBlanks = false;
};

} // namespace quor::gui::wx::detail
