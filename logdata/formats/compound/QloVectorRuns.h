#pragma once

#include <cstdint>

namespace zel {

struct TypedSample;

// Loop that decodes a run of n records of one offset width and value size into typed samples tagged with type (the
// value's bytes, zero above the value size) and their times: baseTime + k x perTick for the k-th record of a fixed
// rate, baseTime + offset x perTick for records with a tick offset (64-bit wrapping arithmetic, as the plain loops).
using QloTypedRunLoop = void (*)(const uint8_t* records, uint32_t n, uint8_t type, uint64_t baseTime, uint64_t perTick,
                                 TypedSample* out, int64_t* times);

// The instruction sets of the vectorised loops: the widest the processor has, or one of them by name (for tests and
// benchmarks that compare them).
enum class QloVectorSet { Best, Avx2, Avx512 };

// The vectorised loop for an offset width (0, 1, 2, 3 or 4) and a value size (1, 2, 3, 4 or 8) on this processor,
// or null where there is none (other widths, or a processor without the vector instructions it needs). Records with
// an offset need perTick below 2^32.
QloTypedRunLoop qloVectorTypedRun(unsigned offsetWidth, unsigned valueSize, QloVectorSet set = QloVectorSet::Best);

} // namespace zel
