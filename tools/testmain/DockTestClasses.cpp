// The test executables of the docking framework and everything above it register the docking classes too.
#include "dock/RegisterDockClasses.h"
#include "tools/testmain/TestMainHooks.h"

namespace quor::test {

void registerTestClasses()
{
    registerDockClasses();
}

} // namespace quor::test
