#include "maths/machine/MathChannelTlsData.h"

namespace zel {

namespace {

// The map exists before any thread can ask for it: made while the program starts, not first by a worker.
[[maybe_unused]] const bool s_tlsDataMade = (MathChannelTlsData::instance(), true);

} // namespace

MathChannelTlsData& MathChannelTlsData::instance()
{
    static MathChannelTlsData s_instance;
    return s_instance;
}

MathThreadData& MathChannelTlsData::current()
{
    quor::CriticalSection::Lock lock(m_lock);
    std::unique_ptr<MathThreadData>& data = m_threads[std::this_thread::get_id()];
    if (!data)
        data = std::make_unique<MathThreadData>();
    return *data;
}

void MathChannelTlsData::releaseThread() noexcept
{
    MathChannelTlsData& self = instance();
    std::unique_ptr<MathThreadData> released;
    {
        quor::CriticalSection::Lock lock(self.m_lock);
        const auto found = self.m_threads.find(std::this_thread::get_id());
        if (found == self.m_threads.end())
            return;
        released = std::move(found->second);
        self.m_threads.erase(found);
    }
    // Freed outside the lock: other threads need not wait for it.
}

bool MathChannelTlsData::hasThread(std::thread::id id) const
{
    quor::CriticalSection::Lock lock(m_lock);
    return m_threads.count(id) != 0;
}

size_t MathChannelTlsData::threadCount() const
{
    quor::CriticalSection::Lock lock(m_lock);
    return m_threads.size();
}

} // namespace zel
