#pragma once

#include "core/objects/RCObject.h"
#include "core/threads/Atomic.h"

namespace quor {

// A counted object for copy-on-write handles: besides the count it carries a flag that says whether handles may
// share it. Data handed out for writing is marked unshareable, so copying a handle to it copies the data instead.
class RCObjectShareable : public RCObjectBase<thread::Atomic<int>> {
public:
    RCObjectShareable() noexcept = default;
    // A copy starts with its own count and is shareable again.
    RCObjectShareable(const RCObjectShareable& other) noexcept : RCObjectBase(other) {}
    RCObjectShareable& operator=(const RCObjectShareable&) noexcept { return *this; }

    bool isShareable() const noexcept { return m_shareable; }
    void markUnshareable() noexcept { m_shareable = false; }
    bool isShared() const noexcept { return refCount() > 1; }

private:
    bool m_shareable = true;
};

} // namespace quor
