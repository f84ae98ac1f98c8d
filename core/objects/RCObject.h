// Intrusively reference-counted objects without a guard: shared objects kept alive by RCPtr.
#pragma once

#include "core/threads/Atomic.h"

namespace quor {

// Base of a counted object; Count is the counter type (quor::thread::Atomic<int> for objects shared between
// threads). The count starts at 0; the release that takes it from 1 to 0 calls onLastRelease and then deletes the
// object. A copy starts with its own count of 0.
template <class Count> class RCObjectBase {
public:
    RCObjectBase() noexcept = default;
    RCObjectBase(const RCObjectBase&) noexcept {}
    RCObjectBase& operator=(const RCObjectBase&) noexcept { return *this; }
    virtual ~RCObjectBase() = default;

    // Called once when the last reference goes, just before the object is deleted.
    virtual void onLastRelease() {}

    void addRef() const noexcept { ++m_refCount; }
    void releaseRef() const
    {
        if (m_refCount-- == 1) {
            auto* self = const_cast<RCObjectBase*>(this);
            self->onLastRelease();
            delete self;
        }
    }
    int refCount() const noexcept { return m_refCount; }

private:
    mutable Count m_refCount{0};
};

// The usual counted base: an atomic 32-bit count, safe to share between threads.
class RCObject : public RCObjectBase<thread::Atomic<int>> {};

} // namespace quor
