#include "logdata/source/MathInfo.h"

#include <algorithm>
#include <atomic>
#include <type_traits>

#include "logdata/channels/LogChannelInfo.h"

namespace zel {

namespace {

template <class Container, class Id> auto findById(Container& items, const Id& id)
{
    return std::find_if(items.begin(), items.end(), [&id](const auto& item) {
        if constexpr (std::is_same_v<std::decay_t<decltype(item)>, MathFunction>)
            return item.id == id;
        else
            return item->identifier() == id;
    });
}

std::atomic<MathChannelFactory*> s_factory{nullptr};

} // namespace

MathLibrary::MathLibrary() : m_id(true)
{
}

const MathFunction* MathLibrary::findFunction(const quor::Uuid& id) const
{
    const auto found = findById(m_functions, id);
    return found == m_functions.end() ? nullptr : &*found;
}

bool MathLibrary::addChannel(const LogChannelInfoPtr& channel)
{
    if (!channel || findById(m_channels, channel->identifier()) != m_channels.end())
        return false;
    m_channels.push_back(channel);
    return true;
}

bool MathLibrary::updateChannel(const LogChannelInfoPtr& channel)
{
    if (!channel)
        return false;
    const auto found = findById(m_channels, channel->identifier());
    if (found == m_channels.end())
        return false;
    *found = channel;
    return true;
}

bool MathLibrary::removeChannel(const quor::Uuid& id)
{
    const auto found = findById(m_channels, id);
    if (found == m_channels.end())
        return false;
    m_channels.erase(found);
    return true;
}

bool MathLibrary::addFunction(const MathFunction& function)
{
    if (findById(m_functions, function.id) != m_functions.end())
        return false;
    m_functions.push_back(function);
    return true;
}

bool MathLibrary::updateFunction(const MathFunction& function, MathFunction* previous)
{
    const auto found = findById(m_functions, function.id);
    if (found == m_functions.end())
        return false;
    if (previous)
        *previous = *found;
    *found = function;
    return true;
}

bool MathLibrary::removeFunction(const quor::Uuid& id, MathFunction* removed)
{
    const auto found = findById(m_functions, id);
    if (found == m_functions.end())
        return false;
    if (removed)
        *removed = std::move(*found);
    m_functions.erase(found);
    return true;
}

MathLibrary MathLibrary::cloneDeep() const
{
    MathLibrary copy;
    copy.m_id = m_id;
    copy.m_name = m_name;
    copy.m_functions = m_functions;
    cloneChannels(copy.m_channels);
    return copy;
}

void MathLibrary::cloneChannels(std::vector<LogChannelInfoPtr>& out) const
{
    out.reserve(out.size() + m_channels.size());
    for (const LogChannelInfoPtr& channel : m_channels)
        out.push_back(channel ? channel->clone() : LogChannelInfoPtr());
}

MathChannelFactory* MathChannelFactory::installed()
{
    return s_factory.load(std::memory_order_acquire);
}

MathChannelFactory* MathChannelFactory::install(MathChannelFactory* factory)
{
    return s_factory.exchange(factory, std::memory_order_acq_rel);
}

} // namespace zel
