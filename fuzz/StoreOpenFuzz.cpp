// Fuzz target of the data-store reader: every input must keep the reader's properties (StoreOpenChecks); a broken
// one aborts, so the fuzzer reports it like a crash.
#include "platform/store/tests/support/StoreOpenChecks.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string violation = ox5test::checkStoreInput(data, size);
    if (!violation.empty()) {
        std::fprintf(stderr, "fuzz_store_open: %s\n", violation.c_str());
        std::abort();
    }
    return 0;
}
