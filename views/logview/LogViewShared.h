// Helpers the log view engine's source files share: failure logging, the snap settings reader and the ruler's
// marker list.
#pragma once

#include <cstdint>
#include <exception>

#include "views/logview/Ruler.h"

namespace zel {

class LogContext;
class LogViewImpl;

// Logs a failure caught at a callback boundary of the view.
void logViewFailure(const char* where, const std::exception& error);
// The project's snap settings through the installed reader; false when snapping is off or unknown.
bool readSnapSettings(LogContext* context, int32_t& mode, uint32_t& divisor);
// The ruler's marker list of the view: the markers inside the view range with their colours; empty with markers
// hidden.
void fillRulerMarkerList(LogViewImpl& view, RulerBase::MarkerList& list);

} // namespace zel
