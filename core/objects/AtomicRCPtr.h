// A counted pointer that many threads read while one writer at a time replaces it: readers take a counted snapshot,
// writers publish a new object by exchange. Used for immutable published state (copy, change, publish).
#pragma once

#include "core/objects/RCPtr.h"

#include <atomic>
#include <utility>

namespace quor {

template <class T> class AtomicRCPtr {
public:
    AtomicRCPtr() noexcept = default;
    explicit AtomicRCPtr(RCPtr<T> initial) noexcept : m_object(initial.detach()) {}
    AtomicRCPtr(const AtomicRCPtr&) = delete;
    AtomicRCPtr& operator=(const AtomicRCPtr&) = delete;
    ~AtomicRCPtr() { RCPtr<T>::adopt(m_object); }

    // A counted reference to the current object (null when none). The short spin covers only the pointer copy and
    // the count increment, so a reader never sees an object whose last reference a writer is dropping.
    RCPtr<T> load() const noexcept
    {
        SpinGuard guard(m_busy);
        return RCPtr<T>(m_object);
    }

    // Installs the new object and answers the previous one (released by the caller's copy going out of scope,
    // outside the spin).
    RCPtr<T> exchange(RCPtr<T> next) noexcept
    {
        T* incoming = next.detach();
        T* previous;
        {
            SpinGuard guard(m_busy);
            previous = std::exchange(m_object, incoming);
        }
        return RCPtr<T>::adopt(previous);
    }

    void store(RCPtr<T> next) noexcept { exchange(std::move(next)); }

private:
    struct SpinGuard {
        explicit SpinGuard(std::atomic_flag& flag) noexcept : m_flag(flag)
        {
            while (m_flag.test_and_set(std::memory_order_acquire))
                m_flag.wait(true, std::memory_order_relaxed);
        }
        ~SpinGuard()
        {
            m_flag.clear(std::memory_order_release);
            m_flag.notify_one();
        }
        std::atomic_flag& m_flag;
    };

    mutable std::atomic_flag m_busy = ATOMIC_FLAG_INIT;
    T* m_object = nullptr;
};

} // namespace quor
