// The log context's accessors that read the channels model.
#include <algorithm>

#include "views/layers/ChannelsModel.h"
#include "views/layers/LogContext.h"

namespace zel {

quor::String LogContext::channelDisplayName(const quor::String& name)
{
    ChannelsModel* channels = channelsModel();
    return channels ? channels->nameWithUnits(name) : name;
}

std::pair<double, double> LogContext::channelValueRange(const quor::String& name)
{
    ChannelsModel* channels = channelsModel();
    if (!channels)
        return {0, 0};
    double low = 0;
    double high = 0;
    channels->viewRange(name, &low, &high);
    return {std::min(low, high), std::max(low, high)};
}

void LogContext::setChannelBaseUnits(LogChannel* channel, const quor::units::UnitID& unit)
{
    if (ChannelsModel* channels = channelsModel())
        channels->setUserBaseUnits(channel, unit);
}

} // namespace zel
