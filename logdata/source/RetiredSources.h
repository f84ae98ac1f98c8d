// Where a log file's data sources go when it lets them go: released once no limits job reads through their
// channels, or parked while their channels are still held elsewhere (channels point at their source without
// holding it).
#pragma once

#include <cstddef>

#include "core/objects/RCPtr.h"

namespace zel {

class LogDataSource;

// Releases a source that is closed or was never attached, once no limits job reads through its channels; a source
// whose channels are still held outside it is detached from its host and parked until they are let go. Clears the
// pointer. A null source only sweeps the parked ones.
void retireSource(quor::RCPtr<LogDataSource>& source);

// Closed data sources kept because their channels are still held elsewhere (for diagnostics and tests).
size_t parkedSourceCount();

} // namespace zel
