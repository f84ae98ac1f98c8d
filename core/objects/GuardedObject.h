// Guarded objects: objects that non-owning observers can point at and later ask, from any thread, whether the
// object still exists. The shared guard word and its lock-free protocol live here; GuardedPtr.h is the pointer.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>

namespace quor {

// Raised when one object's guarded-pointer count would run into its alive flag (2^31 - 1 pointers).
class EBadGuardedPtr : public std::exception {
public:
    const char* what() const noexcept override;
};

namespace detail {

// The word shared by a guarded object and every guarded pointer to it: bit 31 is set while the object exists,
// bits 0-30 count the guarded pointers that hold the word. Whoever brings it to exactly 0 frees it.
using GuardWord = std::atomic<std::uint32_t>;

inline constexpr std::uint32_t guardAliveBit = 0x80000000u;
inline constexpr std::uint32_t guardCountMask = 0x7FFFFFFFu;

// Marks a pointer that has no guard word and always counts as alive.
inline GuardWord* unguardedSentinel() noexcept
{
    return reinterpret_cast<GuardWord*>(~std::uintptr_t(0));
}

// Adds one holder to a real word; throws EBadGuardedPtr (word unchanged) when the count is saturated.
void retainGuard(GuardWord* word);
// Drops one holder of a word (null and the sentinel are ignored); frees the word when it reaches 0.
void releaseGuard(GuardWord* word) noexcept;

inline bool isGuardAlive(const GuardWord* word) noexcept
{
    return word == unguardedSentinel() || (word && (word->load(std::memory_order_acquire) & guardAliveBit) != 0);
}

} // namespace detail

// Base of every object that guarded pointers may observe; may be a second or later base of a class. The guard word
// is allocated only when the first guarded pointer is made, and a copy of an object starts without one.
class GuardedObject {
public:
    GuardedObject() noexcept = default;
    GuardedObject(const GuardedObject&) noexcept {}
    GuardedObject& operator=(const GuardedObject&) noexcept { return *this; }
    virtual ~GuardedObject();

    // The object's guard word with one holder added for the caller, created on first use.
    detail::GuardWord* acquireGuard() const;

    // The guard word as it stands (null while no guarded pointer was ever made); for diagnostics and tests.
    detail::GuardWord* guardWord() const noexcept { return m_guard.load(std::memory_order_acquire); }

private:
    mutable std::atomic<detail::GuardWord*> m_guard{nullptr};
};

} // namespace quor
