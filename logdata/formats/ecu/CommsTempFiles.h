// The temporary folder of the comms code and unique temporary file names inside it.
#pragma once

#include "core/text/String.h"

namespace quorcom {

// The name of the comms code's sub-folder of the user's temporary folder.
quor::String commsTempSubFolder();
// The user's temporary folder joined with commsTempSubFolder(), created when missing; empty when the user has no
// temporary folder.
quor::String commsTempFolder();
// A new unique file in the comms temporary folder whose name begins with (up to three characters of) prefix.
// Throws quor::Exception "Failed to generate temporary file name" when there is no temporary folder.
quor::String makeCommsTempFileName(const quor::String& prefix);

} // namespace quorcom
