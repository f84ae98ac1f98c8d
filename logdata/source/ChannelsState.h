// The channels of a data source in one immutable snapshot: published under the source's write lock, never changed
// afterwards (copy, change, publish).
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "core/objects/RCObject.h"
#include "core/objects/RCPtr.h"
#include "core/text/String.h"
#include "core/value/Uuid.h"
#include "logdata/channels/LogChannel.h"
#include "logdata/source/LayerAlignment.h"

namespace zel {

// The channel lists, the name and identifier indexes, the special channels and the layers of one data source.
class ChannelsStateImpl : public quor::RCObject {
public:
    ChannelsStateImpl() = default;
    ChannelsStateImpl(const ChannelsStateImpl& other) = default;

    std::vector<quor::String> names; // names of byName, sorted without regard to case
    std::map<quor::String, LogChannelPtr> byName;
    std::map<quor::Uuid, LogChannelPtr> byId;
    std::vector<LogChannelPtr> allChannels;
    std::vector<LogChannelPtr> internalChannels;
    std::vector<LogChannelPtr> recordedChannels;
    std::vector<LogChannelPtr> derivedChannels;
    std::vector<LogChannelPtr> storedMathsChannels;
    std::vector<LogChannelPtr> mathsGroupA;
    std::vector<LogChannelPtr> mathsGroupB;
    std::vector<LogChannelPtr> mathsGroupC;
    std::vector<LogChannelPtr> proxyChannels;
    std::vector<LogChannelPtr> attachedChannels;
    LogChannelPtr distanceChannel;
    LogChannelPtr calculatedDistance;
    LogChannelPtr timeBaseChannel;
    int64_t timeResolution = 1000000;
    std::vector<LayerReference> layers;
    int32_t layersGeneration = 0;
};
using ChannelsState = quor::RCPtr<ChannelsStateImpl>;

} // namespace zel
