// The JSON text that the settings store keeps its key/value map in: keys in ascending order, non-ASCII characters
// as "\x" and four hexadecimal digits, and a reader that keeps the members completed before any damage.
#pragma once

#include <memory>
#include <string>

#include "app/settings/SettingsValues.h"
#include "core/text/String.h"
#include "core/value/Variant.h"

namespace quor {

// The JSON object of the map, members in key order. Entries whose value has no text form (references, icons,
// bitmaps, fonts, reals that are not finite, also inside a list or map) are left out; skipped, when given, counts
// them.
String settingsMapToJson(const SettingsValues& values, size_t* skipped = nullptr);
// The same text as bytes: it is ASCII, every other character escaped.
std::string settingsMapToJsonAscii(const SettingsValues& values, size_t* skipped = nullptr);
// The same bytes into text (replaced; made with new[]); answers their count.
size_t settingsMapToJsonAscii(const SettingsValues& values, std::unique_ptr<char[]>& text, size_t* skipped = nullptr);

// The JSON text of one value; false (and out unchanged in meaning) when it has no text form.
bool settingsValueToJson(const Variant& value, String& out);

// Adds the members of the JSON object in text to values, leaving keys already present alone; members whose value
// is null are not added. A text that does not begin with an object adds nothing; a text damaged inside the object
// adds the members completed before the damage. Answers whether the whole object was read without damage.
bool addSettingsFromJson(const String& text, SettingsValues& values);
// The same over the UTF-8 bytes of the text. The values stay as their text until first asked for (the text is
// checked here, so that the members kept are the same).
bool addSettingsFromJsonUtf8(const char* text, size_t length, SettingsValues& values);
// One member's value text as that reader reads it; false when it is damaged.
bool decodeSettingsJsonValue(const char* text, size_t length, Variant& out);

} // namespace quor
