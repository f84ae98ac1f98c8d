// Plain numeric kernels of the maths functions that decode bus signals, measure GPS steps and remove clicks. The
// machine's handlers apply them per sample; they never read outside the arrays they are given.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zel::signal {

// Four 16-bit payload words as a little-endian 64-bit payload (byte 2k is word k's low byte), each word
// byte-swapped first when wordsBigEndian.
uint64_t canPayload(const uint64_t words[4], bool wordsBigEndian);
// Bits offset .. offset + nbits - 1 of the payload read as a little-endian integer (Intel order).
uint64_t canDecodeIntel(uint64_t payload, int64_t offset, int64_t nbits);
// Motorola order with DBC numbering: offset is the most significant bit; after each bit the position moves down
// within its byte and from bit 0 of a byte to bit 7 of the next. nbits 0 gives 0, above 64 counts as 64, bits
// outside the payload read 0.
uint64_t canDecodeMotorola(uint64_t payload, int64_t offset, int64_t nbits);

// value sign-extended from bit nbits - 1; nbits of 64 or more keeps the bit pattern, nbits of 0 or less gives 0.
int64_t complement(uint64_t value, int64_t nbits);
// The IEEE single whose bits are the low 32 bits of bits, widened; the IEEE double whose bits are bits.
double reinterpretFloat32(uint64_t bits);
double reinterpretFloat64(uint64_t bits);

// Metres between two positions given in radians on a sphere of 6,371,000 m (haversine formula).
double haversineMetres(double lon1, double lat1, double lon2, double lat2);

// Replaces the clicks of x[0..n) in out[0..n): a run of at most maxWidth samples whose every sample differs from the
// sample just before the run by more than threshold, followed by a sample within threshold of that same sample.
// Each click sample becomes the linear interpolation between the samples around its run; the shortest run covering
// a sample wins. replaced[i] tells which samples changed. Only runs lying wholly inside [0, n) with a sample
// before and after them are seen.
void declick(const double* x, size_t n, double threshold, size_t maxWidth, double* out, bool* replaced);

} // namespace zel::signal
