#include "maths/machine/MathMachine.h"

namespace zel {

void registerMathMachine()
{
    // Operators are dispatched by opcode and need no binding; the built-in functions are bound into their table
    // entries. Binding again writes the same handlers.
    registerMathFunctionHandlers();
}

} // namespace zel
