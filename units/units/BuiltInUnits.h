// The process-wide table of built-in engineering quantities and units.
#pragma once

namespace quor::units {

class UnitsModel;

// Clears the model and fills it with the built-in quantities and units, names translated.
void fillBuiltInUnits(UnitsModel& model);
// The built-in units, built on first use under a thread-safe one-time initialisation and never changed after.
const UnitsModel& builtInUnits();

} // namespace quor::units
