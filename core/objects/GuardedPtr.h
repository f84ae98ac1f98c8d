// Non-owning pointer to a guarded object that reads as null once the object has been destroyed; it never dangles.
#pragma once

#include "core/objects/GuardedObject.h"

#include <cstddef>
#include <type_traits>
#include <utility>

namespace quor {

// A guarded pointer is null, unguarded (the sentinel guard: always alive, used for slots without a receiver) or
// guarded (it holds one count on the object's guard word). Two machine words, no lock; any thread may create, copy
// and destroy one. `get` on another thread only tells that the object was alive at the moment of the test.
template <class T> class GuardedPtr {
public:
    GuardedPtr() noexcept = default;
    GuardedPtr(std::nullptr_t) noexcept {}
    GuardedPtr(T* object) : m_guard(object ? guardOf(object) : nullptr), m_object(object) {}

    GuardedPtr(const GuardedPtr& other) : m_guard(other.m_guard), m_object(other.m_object) { retain(m_guard); }
    GuardedPtr(GuardedPtr&& other) noexcept
        : m_guard(std::exchange(other.m_guard, nullptr)), m_object(std::exchange(other.m_object, nullptr))
    {
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    GuardedPtr(const GuardedPtr<U>& other) : m_guard(other.m_guard), m_object(other.m_object)
    {
        retain(m_guard);
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    GuardedPtr(GuardedPtr<U>&& other) noexcept
        : m_guard(std::exchange(other.m_guard, nullptr)), m_object(std::exchange(other.m_object, nullptr))
    {
    }

    ~GuardedPtr() { detail::releaseGuard(m_guard); }

    // Assignments build the new pointer first, then release the old guard, so self-assignment is safe.
    GuardedPtr& operator=(const GuardedPtr& other)
    {
        GuardedPtr(other).swap(*this);
        return *this;
    }
    GuardedPtr& operator=(GuardedPtr&& other) noexcept
    {
        GuardedPtr(std::move(other)).swap(*this);
        return *this;
    }
    GuardedPtr& operator=(T* object)
    {
        GuardedPtr(object).swap(*this);
        return *this;
    }

    // Points at `object`; nothing happens when it is the object already held and that object is alive. The same
    // address after the old object died gets a fresh guard (it is a different object).
    void reset(T* object)
    {
        if (object != m_object || !isAlive())
            *this = object;
    }
    void reset() noexcept { GuardedPtr().swap(*this); }

    // A pointer that always counts as alive and takes no guard: for targets that need no lifetime check.
    static GuardedPtr unguarded(T* object) noexcept
    {
        GuardedPtr p;
        p.m_guard = detail::unguardedSentinel();
        p.m_object = object;
        return p;
    }

    bool isAlive() const noexcept { return detail::isGuardAlive(m_guard); }
    T* get() const noexcept { return isAlive() ? m_object : nullptr; }
    T* operator->() const noexcept { return get(); }
    T& operator*() const noexcept { return *get(); }
    explicit operator bool() const noexcept { return get() != nullptr; }

    // The shared guard word (null, the sentinel or a real word); for diagnostics and tests.
    detail::GuardWord* guardWord() const noexcept { return m_guard; }

    void swap(GuardedPtr& other) noexcept
    {
        std::swap(m_guard, other.m_guard);
        std::swap(m_object, other.m_object);
    }

    // A dead pointer equals null.
    friend bool operator==(const GuardedPtr& p, const T* object) noexcept { return p.get() == object; }
    friend bool operator==(const GuardedPtr& a, const GuardedPtr& b) noexcept { return a.get() == b.get(); }

private:
    template <class U> friend class GuardedPtr;

    static detail::GuardWord* guardOf(T* object) { return static_cast<const GuardedObject*>(object)->acquireGuard(); }
    static void retain(detail::GuardWord* word)
    {
        if (word && word != detail::unguardedSentinel())
            detail::retainGuard(word);
    }

    detail::GuardWord* m_guard = nullptr;
    T* m_object = nullptr;
};

} // namespace quor
