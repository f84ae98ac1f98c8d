// Owning pointer of the intrusive reference-counting families (RCObject and RefCountedGuardedObject).
#pragma once

#include "core/objects/RCObject.h"
#include "core/objects/RefCountedGuardedObject.h"

#include <cstddef>
#include <type_traits>
#include <utility>

namespace quor {

// Holds one strong reference to a counted object: T derives from RCObjectBase (onLastRelease, then delete) or from
// RefCountedGuardedObject (delete). An object held through RCPtr is never deleted by other means.
template <class T> class RCPtr {
public:
    RCPtr() noexcept = default;
    RCPtr(std::nullptr_t) noexcept {}
    RCPtr(T* object) noexcept : m_object(object) { addRef(m_object); }
    RCPtr(const RCPtr& other) noexcept : m_object(other.m_object) { addRef(m_object); }
    RCPtr(RCPtr&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    RCPtr(const RCPtr<U>& other) noexcept : m_object(other.get())
    {
        addRef(m_object);
    }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    RCPtr(RCPtr<U>&& other) noexcept : m_object(other.detach())
    {
    }
    ~RCPtr() { release(m_object); }

    // The new object is counted before the old one is released, so assigning the held object keeps it alive.
    RCPtr& operator=(T* object)
    {
        addRef(object);
        release(std::exchange(m_object, object));
        return *this;
    }
    RCPtr& operator=(const RCPtr& other) { return *this = other.m_object; }
    RCPtr& operator=(RCPtr&& other) noexcept
    {
        if (this != &other)
            release(std::exchange(m_object, std::exchange(other.m_object, nullptr)));
        return *this;
    }

    void reset() { release(std::exchange(m_object, nullptr)); }
    // Gives up the reference without releasing it; the caller takes it over.
    T* detach() noexcept { return std::exchange(m_object, nullptr); }
    // Takes over a reference that somebody detached, without counting it again.
    static RCPtr adopt(T* object) noexcept
    {
        RCPtr result;
        result.m_object = object;
        return result;
    }

    T* get() const noexcept { return m_object; }
    T* operator->() const noexcept { return m_object; }
    T& operator*() const noexcept { return *m_object; }
    explicit operator bool() const noexcept { return m_object != nullptr; }

    void swap(RCPtr& other) noexcept { std::swap(m_object, other.m_object); }

    friend bool operator==(const RCPtr& p, const T* object) noexcept { return p.m_object == object; }
    friend bool operator==(const RCPtr& a, const RCPtr& b) noexcept { return a.m_object == b.m_object; }

private:
    static void addRef(T* object) noexcept
    {
        if (object)
            object->addRef();
    }
    static void release(T* object)
    {
        if (object)
            object->releaseRef();
    }

    T* m_object = nullptr;
};

} // namespace quor
