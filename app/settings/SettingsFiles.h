// What the settings do with a file they cannot read: it is renamed beside itself to a name no other file has, so
// that the next save starts a fresh file and never overwrites it, and the user is told in plain words.
#pragma once

#include "core/text/String.h"

namespace quor {

// Renames the file to "<stem> (damaged N)<extension>" with the first free N; the new path, or the empty text when
// the file could not be renamed.
String setAsideDamagedFile(const String& path);

// The text for the user: which file could not be read, that defaults are used, where the file was kept, and the
// reader's own message.
String damagedSettingsFileMessage(const String& path, const String& asidePath, const String& error);

} // namespace quor
