// Reader of the XML channel description that compound log files store with each channel: the recorded source
// (name, ECU address and com codes, signedness, units, raw type) and one output description per "output" element.
#pragma once

#include <cstdint>

#include "core/text/String.h"
#include "logdata/channels/LogChannelInfo.h"

namespace zel {

// What the description says of where the ECU keeps the value; the channel description has no fields for it.
struct ChannelDescriptionSource {
    uint64_t address = 0;
    uint64_t size = 0;
    uint32_t comCode = 0;
    uint32_t comCode32 = 0;
};

// Reads text, the XML archive of one channel (root element "channel"), into info: "src_name" (the name),
// "address", "size", "comcode", "comcode32", "signed", "units" (text form of the units), "raw_type" (a value that
// is present and not 0 replaces the raw type and so the raw size), and one description derived from info per
// "output" element, read as a channel record. Before reading, the derived descriptions are removed and the rate is
// set to variable (1/1). A field that is missing or does not read as its type keeps info's value.
// Answers false, with info reset as above and nothing else changed, when the text is not an XML document whose root
// element is "channel"; a document that breaks off part-way is not read at all, so no half-read output appears.
bool readChannelDescriptionXml(const quor::String& text, const LogChannelInfoPtr& info,
                               ChannelDescriptionSource* source = nullptr);

} // namespace zel
