#pragma once

#include <cstddef>
#include <memory>
#include <unordered_map>

#include "core/objects/ScopeGuard.h"

namespace quor::gui::wx::detail {

// The observer list of colour and gradient sources: a singly linked list of observer pointers (not owned), newest
// first, duplicates allowed. Observers may register or unregister themselves (or others) while a notification
// walks the list, and the list's owner may even be destroyed from inside a notification: removals during a walk
// only blank the entry (the outermost walk unlinks blanks when it ends), entries added during a walk are not
// visited by it, and a walk stops at once when the list dies under it.
// A list that grows long (a palette colour followed by thousands of channel records) also keeps an index of its
// entries by observer, so that removing an observer does not walk the whole list: closing a project of many channels
// would otherwise take time growing with the square of their number.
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

    void add(Observer* observer)
    {
        Node* node = new Node{observer, m_head, nullptr};
        if (m_head)
            m_head->prev = node;
        m_head = node;
        if (m_index) {
            m_index->emplace(observer, node);
        } else if (++m_added > kIndexFrom) {
            m_index = std::make_unique<Index>();
            for (Node* n = m_head; n; n = n->next)
                if (n->observer)
                    m_index->emplace(n->observer, n);
        }
    }

    // Removes every entry equal to observer; the number of entries removed.
    int remove(const Observer* observer)
    {
        int removed = 0;
        if (m_index) {
            const auto [first, last] = m_index->equal_range(observer);
            for (auto it = first; it != last; ++it) {
                dropEntry(it->second);
                ++removed;
            }
            m_index->erase(first, last);
            return removed;
        }
        Node* node = m_head;
        while (node) {
            Node* next = node->next;
            if (node->observer == observer) {
                dropEntry(node);
                ++removed;
            }
            node = next;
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
        if (m_index)
            return m_index->find(observer) != m_index->end();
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
        Node* prev;
    };
    using Index = std::unordered_multimap<const Observer*, Node*>;
    // Entries added before the list keeps its index.
    static constexpr int kIndexFrom = 32;

    // Blanks the entry during a walk (the walk unlinks it when it ends), unlinks it otherwise.
    void dropEntry(Node* node)
    {
        if (m_walk) {
            node->observer = nullptr;
            m_hasBlanks = true;
        } else {
            unlink(node);
        }
    }

    void unlink(Node* node)
    {
        if (node->prev)
            node->prev->next = node->next;
        else
            m_head = node->next;
        if (node->next)
            node->next->prev = node->prev;
        delete node;
    }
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
        Node* node = m_head;
        while (node) {
            Node* next = node->next;
            if (!node->observer)
                unlink(node);
            node = next;
        }
    }

    Node* m_head = nullptr;
    std::unique_ptr<Index> m_index;
    int m_added = 0;
    Walk* m_walk = nullptr;
    bool m_hasBlanks = false;
};

} // namespace quor::gui::wx::detail
