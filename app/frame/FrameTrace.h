// The lines through which the main window's handlers record the user's commands in the log of the run.
#pragma once

#include "core/text/String.h"

// Info line: the handler's name.
void traceFrame(const char* name);
// Info line: the handler's name, ": " and its argument.
void traceFrame(const char* name, const quor::String& value);
