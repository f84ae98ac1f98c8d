#include "core/objects/GuardedObject.h"

namespace quor {

const char* EBadGuardedPtr::what() const noexcept
{
    return "EBadGuardedPtr";
}

namespace detail {

void retainGuard(GuardWord* word)
{
    // A compare-and-swap loop rather than test-then-add: two threads copying at the saturation limit must not both
    // pass the test and carry the count into the alive bit.
    std::uint32_t value = word->load(std::memory_order_relaxed);
    do {
        if ((value & guardCountMask) == guardCountMask)
            throw EBadGuardedPtr();
    } while (!word->compare_exchange_weak(value, value + 1, std::memory_order_relaxed, std::memory_order_relaxed));
}

void releaseGuard(GuardWord* word) noexcept
{
    if (!word || word == unguardedSentinel())
        return;
    // The value before was 1: the object is gone (alive bit clear) and this was the last holder.
    if (word->fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete word;
}

} // namespace detail

GuardedObject::~GuardedObject()
{
    detail::GuardWord* word = m_guard.load(std::memory_order_acquire);
    if (!word)
        return;
    std::uint32_t value = word->load(std::memory_order_relaxed);
    while (!word->compare_exchange_weak(value, value & ~detail::guardAliveBit, std::memory_order_acq_rel,
                                        std::memory_order_relaxed)) {
    }
    // No pointer holds the word: nobody else will ever see it again. Otherwise the last pointer frees it.
    if ((value & detail::guardCountMask) == 0)
        delete word;
}

detail::GuardWord* GuardedObject::acquireGuard() const
{
    detail::GuardWord* word = m_guard.load(std::memory_order_acquire);
    if (!word) {
        auto* fresh = new detail::GuardWord(detail::guardAliveBit);
        if (m_guard.compare_exchange_strong(word, fresh, std::memory_order_acq_rel, std::memory_order_acquire))
            word = fresh;
        else
            delete fresh; // another thread published its word first; `word` now holds that one
    }
    detail::retainGuard(word);
    return word;
}

} // namespace quor
