#include "logdata/source/LogDataFuture.h"

#include <utility>

namespace zel {

LogDataFuture::~LogDataFuture()
{
    m_ownerGuard.reset();
    m_owner = nullptr;
    m_completion = nullptr;
}

uint32_t LogDataFuture::reset(LogDataBlock* block, LogDataFutureOwner* owner,
                              quor::GuardedPtr<quor::GuardedObject> ownerGuard, Completion completion)
{
    if (m_owner != owner || m_ownerGuard.guardWord() != ownerGuard.guardWord()) {
        m_ownerGuard = std::move(ownerGuard);
        m_owner = owner;
    }
    m_block = block;
    m_completion = std::move(completion);
    m_ready.exchange(0, std::memory_order_acq_rel);
    const uint32_t previous = m_abandoned.exchange(0, std::memory_order_acq_rel);
    m_word = 0;
    return previous;
}

void LogDataFuture::notifyCompleted()
{
    if (!m_completion || isAbandoned())
        return;
    m_completion(this);
}

bool LogDataFuture::result(LogDataRange& first, LogDataRange& second) const
{
    LogDataFutureOwner* owner = this->owner();
    if (!owner)
        return false;
    return owner->futureResult(*this, first, second);
}

void LogDataFuture::release()
{
    // A release without a user (an unbalanced call) must not wrap the count round and hand the future back twice.
    uint32_t users = m_users.load(std::memory_order_acquire);
    do {
        if (users == 0)
            return;
    } while (!m_users.compare_exchange_weak(users, users - 1, std::memory_order_acq_rel, std::memory_order_acquire));
    if (users != 1)
        return;
    if (LogDataFutureOwner* owner = this->owner())
        owner->returnFuture(*this);
}

// ---- LogDataFuturePtr ----

LogDataFuturePtr LogDataFuturePtr::adding(LogDataFuture* future)
{
    if (future)
        future->addUser();
    return LogDataFuturePtr(future);
}

LogDataFuturePtr::LogDataFuturePtr(const LogDataFuturePtr& other) : m_future(other.m_future)
{
    if (LogDataFuture* future = m_future.get())
        future->addUser();
}

LogDataFuturePtr& LogDataFuturePtr::operator=(const LogDataFuturePtr& other)
{
    LogDataFuturePtr(other).m_future.swap(m_future);
    return *this;
}

LogDataFuturePtr& LogDataFuturePtr::operator=(LogDataFuturePtr&& other) noexcept
{
    LogDataFuturePtr(std::move(other)).m_future.swap(m_future);
    return *this;
}

LogDataFuturePtr::~LogDataFuturePtr()
{
    reset();
}

void LogDataFuturePtr::reset()
{
    if (LogDataFuture* future = m_future.get())
        future->release();
    m_future.reset();
}

} // namespace zel
