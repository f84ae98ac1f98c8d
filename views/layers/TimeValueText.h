// The text form of a log time (signed nanoseconds) in project files: whole microseconds as a plain number, other
// values with the suffix "ns"; reading also takes "us", "ms", "ps", "fs" and hexadecimal numbers ("0x").
#pragma once

#include <cstdint>

#include "core/text/String.h"

namespace quor {
class Archive;
}

namespace zel {

quor::String timeValueText(int64_t nanoseconds);
// The time of a text; an empty text gives previous. An unknown suffix throws quor::Exception
// "Timestamp: unknown suffix '%0'".
int64_t parseTimeValueText(const quor::String& text, int64_t previous);
// Reads or writes the time at the archive's open value position (an attribute or element). Only text archives:
// others throw quor::Exception "Timestamp: binary serialization not implemented".
void serializeTimeValue(quor::Archive& archive, int64_t& nanoseconds);

} // namespace zel
