#pragma once

#include <cstdint>

#include "core/props/EnumTextTable.h"

// The choice enumerations of the user settings whose texts live with the property framework, and their tables.

// What happens to a logger's logs after a download.
enum class EraseLogMode : int32_t {
    AlwaysAsk = 0,
    AlwaysErase = 1,
    AlwaysKeep = 2,
};

// How a trace or gauge is coloured.
enum class ColourMode : int32_t {
    Default = 0,
    None = 1,
    Gradient = 2,
};

// Which Ethernet devices the arrival notification reports.
enum class EthernetToasterMode : int32_t {
    LinkLocalOnly = 0,
    AllIpAddresses = 1,
};

// How the value range of a trace or gauge is chosen.
enum class RangeMode : int32_t {
    Default = 0,
    Preferred = 1,
    None = 2,
    Auto = 3,
    Fixed = 4,
    User = 5,
};

void fillEnumTextTable(quor::EnumTextTable<EraseLogMode>& table);
void fillEnumTextTable(quor::EnumTextTable<ColourMode>& table);
void fillEnumTextTable(quor::EnumTextTable<EthernetToasterMode>& table);
void fillEnumTextTable(quor::EnumTextTable<RangeMode>& table);

namespace quor {

// A yes/no choice that can also defer to a default.
enum class YesNoDefault : int32_t {
    No = 0,
    Yes = 1,
    Default = 2,
};

void fillEnumTextTable(EnumTextTable<YesNoDefault>& table);

} // namespace quor
