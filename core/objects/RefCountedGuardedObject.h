// Reference-counted guarded objects: shared objects kept alive by counting pointers and observable by guarded ones.
#pragma once

#include "core/objects/GuardedPtr.h"

#include <atomic>
#include <cstdint>
#include <utility>

namespace quor {

// A guarded object with an intrusive strong count. The count starts at 0; the release that takes it from 1 to 0
// deletes the object. Held through RefCountedGuardedPtr or RCPtr.
class RefCountedGuardedObject : public GuardedObject {
public:
    RefCountedGuardedObject() noexcept = default;
    RefCountedGuardedObject(const RefCountedGuardedObject& other) noexcept : GuardedObject(other) {}
    RefCountedGuardedObject& operator=(const RefCountedGuardedObject&) noexcept { return *this; }

    void addRef() const noexcept { m_refCount.fetch_add(1, std::memory_order_relaxed); }
    // Drops one strong reference and deletes the object when it was the last.
    void releaseRef() const noexcept
    {
        if (m_refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }
    std::int32_t refCount() const noexcept { return m_refCount.load(std::memory_order_relaxed); }

private:
    mutable std::atomic<std::int32_t> m_refCount{0};
};

// A guarded pointer that, while its object is alive, also owns one strong reference to it. An object destroyed by
// other means (a window closed by the toolkit) leaves the pointer dead, and releasing it then never touches the
// dead object's count.
template <class T> class RefCountedGuardedPtr {
public:
    RefCountedGuardedPtr() noexcept = default;
    RefCountedGuardedPtr(std::nullptr_t) noexcept {}
    RefCountedGuardedPtr(T* object) : m_ptr(object) { addRefIfAlive(); }
    RefCountedGuardedPtr(const GuardedPtr<T>& ptr) : m_ptr(ptr) { addRefIfAlive(); }
    RefCountedGuardedPtr(const RefCountedGuardedPtr& other) : m_ptr(other.m_ptr) { addRefIfAlive(); }
    RefCountedGuardedPtr(RefCountedGuardedPtr&& other) noexcept : m_ptr(std::move(other.m_ptr)) {}
    ~RefCountedGuardedPtr() { releaseRefIfAlive(); }

    RefCountedGuardedPtr& operator=(const RefCountedGuardedPtr& other)
    {
        RefCountedGuardedPtr(other).swap(*this);
        return *this;
    }
    RefCountedGuardedPtr& operator=(RefCountedGuardedPtr&& other) noexcept
    {
        if (this != &other) {
            reset();
            m_ptr.swap(other.m_ptr);
        }
        return *this;
    }

    // Releases the strong reference (if the object is alive) and the guard; the pointer becomes null.
    void reset() noexcept
    {
        releaseRefIfAlive();
        m_ptr.reset();
    }

    bool isAlive() const noexcept { return m_ptr.isAlive(); }
    T* get() const noexcept { return m_ptr.get(); }
    T* operator->() const noexcept { return get(); }
    T& operator*() const noexcept { return *get(); }
    explicit operator bool() const noexcept { return get() != nullptr; }
    const GuardedPtr<T>& guarded() const noexcept { return m_ptr; }

    void swap(RefCountedGuardedPtr& other) noexcept { m_ptr.swap(other.m_ptr); }

    friend bool operator==(const RefCountedGuardedPtr& p, const T* object) noexcept { return p.get() == object; }

private:
    void addRefIfAlive() const noexcept
    {
        if (T* object = m_ptr.get())
            static_cast<const RefCountedGuardedObject*>(object)->addRef();
    }
    void releaseRefIfAlive() const noexcept
    {
        if (T* object = m_ptr.get())
            static_cast<const RefCountedGuardedObject*>(object)->releaseRef();
    }

    GuardedPtr<T> m_ptr;
};

} // namespace quor
