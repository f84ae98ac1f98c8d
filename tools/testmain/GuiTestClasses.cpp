// The widget library's test executables register no classes beyond the library's own.
#include "tools/testmain/TestMainHooks.h"

namespace quor::test {

void registerTestClasses()
{
}

} // namespace quor::test
