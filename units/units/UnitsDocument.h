// The units document: the XML text into which a units model is written and from which it is read back (root
// element "units", elements "quantity" and "unit"). ECU definition files carry their units this way.
#pragma once

#include "core/text/String.h"

namespace quor::units {

class UnitsModel;

// Writes the model under the root element "units" and stores the XML text in out.
void unitsToXml(const UnitsModel& model, String& out);
// Reads the element "units" of the XML text into the model, appending to what it holds; a document without that
// element reads nothing. Malformed XML raises quor::ArchiveCorruptedException and leaves the model unchanged; a
// structural error in a unit raises quor::Exception and keeps what was read before it.
void unitsFromXml(UnitsModel& model, const String& text);

} // namespace quor::units
