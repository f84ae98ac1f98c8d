// A pool of reusable working objects (readers, cursors, buffers, pending requests) that frequent small steps on
// several threads borrow and give back instead of building them every time. The pool owns no lock: the owner passes
// the critical section that guards it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <list>
#include <utility>

#include "core/threads/CriticalSection.h"

namespace quor {

// Objects are free (in the free list) or in use (in the used list). New objects are made growBy at a time outside
// the lock; refill keeps `keep` free ones. Only list moves happen inside the critical section, so an object's
// address stays valid for as long as the pool lives. Every object must be back before the pool is destroyed.
template <class T> class ObjectPool {
public:
    // Appends one newly built object to the given list; the default builds T ().
    using Maker = std::function<void(std::list<T>&)>;

    // What a user holds while using an object: the pool, the object and the critical section it was taken under
    // (null for pools whose owner locks around every call). Gives the object back when destroyed.
    class Handle {
    public:
        Handle() = default;
        Handle(ObjectPool* pool, T* object, CriticalSection* lock) : m_pool(pool), m_object(object), m_lock(lock) {}
        Handle(Handle&& other) noexcept
            : m_pool(std::exchange(other.m_pool, nullptr)), m_object(std::exchange(other.m_object, nullptr)),
              m_lock(std::exchange(other.m_lock, nullptr))
        {
        }
        Handle& operator=(Handle&& other) noexcept
        {
            if (this != &other) {
                release();
                m_pool = std::exchange(other.m_pool, nullptr);
                m_object = std::exchange(other.m_object, nullptr);
                m_lock = std::exchange(other.m_lock, nullptr);
            }
            return *this;
        }
        Handle(const Handle&) = delete;
        Handle& operator=(const Handle&) = delete;
        ~Handle() { release(); }

        T* get() const { return m_object; }
        T* operator->() const { return m_object; }
        T& operator*() const { return *m_object; }
        explicit operator bool() const { return m_object != nullptr; }

        // Gives the object back now (nothing when the handle holds none).
        void release()
        {
            if (m_pool && m_object)
                m_pool->release(*this);
            m_pool = nullptr;
            m_object = nullptr;
            m_lock = nullptr;
        }

    private:
        friend class ObjectPool;
        ObjectPool* m_pool = nullptr;
        T* m_object = nullptr;
        CriticalSection* m_lock = nullptr;
    };

    // maximum 0 sets no limit on the objects in use.
    ObjectPool(size_t growBy, size_t keep, size_t maximum = 0, Maker maker = {})
        : m_growBy(growBy == 0 ? 1 : growBy), m_keep(keep), m_maximum(maximum), m_maker(std::move(maker))
    {
        if (!m_maker)
            m_maker = [](std::list<T>& list) { list.emplace_back(); };
    }
    ObjectPool(const ObjectPool&) = delete;
    ObjectPool& operator=(const ObjectPool&) = delete;
    ~ObjectPool() { clear(); }

    // A free object moved to the used list, new ones built when none is free; null only when a maximum is set and
    // reached. A failure while building an object passes out and leaves the pool as it was.
    T* acquire(CriticalSection& lock)
    {
        if (m_freeCount.load(std::memory_order_acquire) != 0) {
            CriticalSection::Lock guard(lock);
            if (m_free.empty()) {
                // Taken by another thread meanwhile.
                if (maximumReached())
                    return nullptr;
                refillFreeList();
            }
            return takeFirstFree();
        }
        if (maximumReached())
            return nullptr;
        std::list<T> made = grow(m_growBy);
        CriticalSection::Lock guard(lock);
        m_freeCount.fetch_add(made.size(), std::memory_order_acq_rel);
        m_free.splice(m_free.end(), made);
        return takeFirstFree();
    }

    // For owners that call the pool inside their own lock: builds new objects under that lock when none is free.
    T* acquireLocked()
    {
        if (m_free.empty()) {
            if (maximumReached())
                return nullptr;
            std::list<T> made = grow(m_growBy);
            m_freeCount.fetch_add(made.size(), std::memory_order_acq_rel);
            m_free.splice(m_free.end(), made);
        }
        return takeFirstFree();
    }

    // acquire wrapped in a handle that gives the object back; an empty handle when acquire answers null.
    Handle acquireHandle(CriticalSection& lock)
    {
        T* object = acquire(lock);
        return object ? Handle(this, object, &lock) : Handle();
    }

    // Moves object from the used list to the end of the free list; nothing when it is not in use here.
    void release(T* object, CriticalSection& lock)
    {
        if (!object)
            return;
        CriticalSection::Lock guard(lock);
        releaseLocked(object);
    }
    void release(Handle& handle)
    {
        if (!handle.m_pool || !handle.m_object)
            return;
        if (handle.m_lock)
            release(handle.m_object, *handle.m_lock);
        else
            releaseLocked(handle.m_object);
        handle.m_pool = nullptr;
        handle.m_object = nullptr;
        handle.m_lock = nullptr;
    }
    // The caller holds the pool's lock.
    void releaseLocked(T* object)
    {
        for (auto it = m_used.begin(); it != m_used.end(); ++it) {
            if (&*it == object) {
                m_free.splice(m_free.end(), m_used, it);
                m_usedCount.fetch_sub(1, std::memory_order_acq_rel);
                m_freeCount.fetch_add(1, std::memory_order_acq_rel);
                return;
            }
        }
    }

    // Makes the free list exactly `keep` objects long (caller holds the lock, or nobody else uses the pool yet).
    void refill()
    {
        const size_t count = m_free.size();
        if (count <= m_keep) {
            std::list<T> made = grow(m_keep - count);
            m_freeCount.fetch_add(made.size(), std::memory_order_acq_rel);
            m_free.splice(m_free.end(), made);
            return;
        }
        // Destroy the free objects after the first `keep`, finding the cut from the nearer end.
        auto cut = m_keep <= count / 2 ? std::next(m_free.begin(), std::ptrdiff_t(m_keep))
                                       : std::prev(m_free.end(), std::ptrdiff_t(count - m_keep));
        m_free.erase(cut, m_free.end());
        m_freeCount.store(m_free.size(), std::memory_order_release);
    }

    // n newly built objects in a list of their own.
    std::list<T> grow(size_t n)
    {
        std::list<T> made;
        for (size_t i = 0; i < n; ++i)
            m_maker(made);
        return made;
    }

    // Destroys every object, free and in use (the owner's destructor; no handle may be outstanding).
    void clear()
    {
        m_free.clear();
        m_used.clear();
        m_freeCount.store(0, std::memory_order_release);
        m_usedCount.store(0, std::memory_order_release);
    }

    size_t freeCount() const { return m_freeCount.load(std::memory_order_acquire); }
    size_t usedCount() const { return m_usedCount.load(std::memory_order_acquire); }
    size_t keepCount() const { return m_keep; }
    size_t growStep() const { return m_growBy; }

private:
    bool maximumReached() const { return m_maximum != 0 && usedCount() >= m_maximum; }

    void refillFreeList()
    {
        refill();
        if (m_free.empty()) {
            std::list<T> made = grow(m_growBy);
            m_freeCount.fetch_add(made.size(), std::memory_order_acq_rel);
            m_free.splice(m_free.end(), made);
        }
    }

    T* takeFirstFree()
    {
        m_used.splice(m_used.end(), m_free, m_free.begin());
        m_freeCount.fetch_sub(1, std::memory_order_acq_rel);
        m_usedCount.fetch_add(1, std::memory_order_acq_rel);
        return &m_used.back();
    }

    // Read without the lock to decide whether objects must be built first.
    std::atomic<size_t> m_freeCount{0};
    std::list<T> m_free;
    std::atomic<size_t> m_usedCount{0};
    std::list<T> m_used;
    size_t m_growBy;
    size_t m_keep;
    size_t m_maximum;
    Maker m_maker;
};

} // namespace quor
