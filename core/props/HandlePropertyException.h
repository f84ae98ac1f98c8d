#pragma once

#include <exception>

#include "core/text/String.h"

namespace quor {

// Shows the message of an exception that a property's owner raised while a value was being set. Answers whether
// it was shown (or kept for later while message boxes are suppressed); false sends the message to the log.
using PropertyExceptionReporter = bool (*)(const String& message);

// Installs the application's reporter (null removes it). Set once at start-up on the GUI thread.
void setPropertyExceptionReporter(PropertyExceptionReporter reporter);

// Reports an exception raised while a property was set and raises nothing: the installed reporter shows the
// message to the user; when there is none, or it could not show it, the log gets the Error line
// "HandlePropertyException:" followed by the message.
void HandlePropertyException(const std::exception& exception) noexcept;

} // namespace quor
