// Window geometry persistence: a window's position, size, display, state and DPI as one line of text
// ("%0,%1,%2,%3,%4,%5,%6,%7,%8"), kept in the settings under the window's key followed by "/geometry" or in an
// archive, and applied back with the window moved onto a display that exists and rescaled to its DPI.
#pragma once

#include "core/text/String.h"

#include <memory>

class wxWindow;

namespace quor {
class Archive;
class SettingsPropertyLambda;
} // namespace quor

namespace quor::gui::wx {

// The geometry text of the window: x, y, width, height (the restored rectangle of a maximised or iconised window),
// display index, iconised, maximised, display index of the parent, DPI percent. The empty text for null.
String SaveGeometry(const wxWindow* window);
// Applies a geometry text; false only for the empty text. Missing fields keep their defaults, unreadable and
// out-of-range fields are replaced (one log line names the text), a display that no longer exists gives way to the
// window's own, and a rectangle that does not fit the target display moves to its top-left corner.
bool RestoreGeometry(wxWindow* window, const String& text);
// The settings property that saves and restores the window's geometry under the key. The owner keeps it only
// while the window exists.
std::shared_ptr<SettingsPropertyLambda> GeometrySetting(const String& key, wxWindow* window);
// Writes the geometry text into the archive, or reads it and applies a non-empty text.
void serializeGeometry(wxWindow* window, Archive& archive);

} // namespace quor::gui::wx
