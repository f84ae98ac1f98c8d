#include "logdata/formats/compound/QloVectorRuns.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "logdata/channels/LogChannel.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define ZEL_QLO_VECTOR_RUNS 1
#endif

namespace zel {

#ifdef ZEL_QLO_VECTOR_RUNS

namespace {

// The typed samples, 9 bytes each, are built 32 bytes at a time by byte shuffles of the records: each shuffle reads
// one 16-byte window of records (in both halves of the register) and places each value's bytes after its sample's
// type byte, zeros above the value. A window holds the G whole records that fit in it; the stores of a window's
// samples and times reach a little past its own outputs, into those of the next window, which overwrite them, so
// the loop stops while enough records remain for the last window's stores, and the rest take the plain loop.
constexpr unsigned kWindow = 16;
constexpr unsigned kVector = 32;
constexpr unsigned kSampleSize = 9;
constexpr uint8_t kZero = 0x80; // a shuffle index that writes 0

static_assert(sizeof(TypedSample) == kSampleSize, "typed samples are a type byte and 8 value bytes");

template <unsigned O, unsigned S> struct RunShape {
    static constexpr unsigned R = O + S;                                                 // record size
    static constexpr unsigned G = kWindow / R;                                           // records per window
    static constexpr unsigned SampleVectors = (kSampleSize * G + kVector - 1) / kVector; // stores of samples
    static constexpr unsigned TimeVectors = (G + 3) / 4;                                 // stores of 4 times each
    // Records from a window's first on that its loads and stores stay within.
    static constexpr unsigned Need =
        std::max({(kVector * SampleVectors + kSampleSize - 1) / kSampleSize, 4 * TimeVectors, (kWindow + R - 1) / R});
};

// Shuffle of a window into the bytes of its samples: value bytes after each type byte, zeros elsewhere.
template <unsigned O, unsigned S> constexpr auto sampleShuffle()
{
    using Shape = RunShape<O, S>;
    std::array<uint8_t, kVector * Shape::SampleVectors> mask{};
    for (unsigned b = 0; b < mask.size(); ++b) {
        const unsigned sample = b / kSampleSize, at = b % kSampleSize;
        mask[b] =
            sample < Shape::G && at >= 1 && at <= S ? static_cast<uint8_t>(sample * Shape::R + O + at - 1) : kZero;
    }
    return mask;
}

// 0xFF on the type byte of each sample of a window.
template <unsigned O, unsigned S> constexpr auto typePositions()
{
    using Shape = RunShape<O, S>;
    std::array<uint8_t, kVector * Shape::SampleVectors> mask{};
    for (unsigned b = 0; b < mask.size(); ++b)
        mask[b] = b / kSampleSize < Shape::G && b % kSampleSize == 0 ? 0xFF : 0;
    return mask;
}

// Shuffle of a window into the tick offsets of its records, zero-extended to 64 bits, four to a vector.
template <unsigned O, unsigned S> constexpr auto offsetShuffle()
{
    using Shape = RunShape<O, S>;
    std::array<uint8_t, kVector * Shape::TimeVectors> mask{};
    for (unsigned b = 0; b < mask.size(); ++b) {
        const unsigned record = b / 8, at = b % 8;
        mask[b] = record < Shape::G && at < O ? static_cast<uint8_t>(record * Shape::R + at) : kZero;
    }
    return mask;
}

// The 16 bytes of records from record k on, in both halves of a register.
template <unsigned R>
[[gnu::always_inline, gnu::target("avx2")]] inline __m256i loadWindow(const uint8_t* records, uint32_t k)
{
    return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(records + size_t{k} * R)));
}

// The samples of a window, from at on.
template <unsigned Vectors>
[[gnu::always_inline, gnu::target("avx2")]] inline void storeSamples(uint8_t* at, __m256i window,
                                                                     const __m256i* shuffles, const __m256i* types)
{
    for (unsigned v = 0; v < Vectors; ++v)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(at + kVector * v),
                            _mm256_or_si256(_mm256_shuffle_epi8(window, shuffles[v]), types[v]));
}

template <unsigned O, unsigned S>
__attribute__((target("avx2"))) void typedRunAvx2(const uint8_t* records, uint32_t n, uint8_t type, uint64_t baseTime,
                                                  uint64_t perTick, TypedSample* out, int64_t* times)
{
    using Shape = RunShape<O, S>;
    constexpr unsigned R = Shape::R, G = Shape::G;
    alignas(32) static constexpr auto kSampleShuffle = sampleShuffle<O, S>();
    alignas(32) static constexpr auto kTypePositions = typePositions<O, S>();
    alignas(32) static constexpr auto kOffsetShuffle = offsetShuffle<O, S>();

    __m256i shuffles[Shape::SampleVectors], types[Shape::SampleVectors];
    const __m256i typeBytes = _mm256_set1_epi8(static_cast<char>(type));
    for (unsigned v = 0; v < Shape::SampleVectors; ++v) {
        shuffles[v] = _mm256_load_si256(reinterpret_cast<const __m256i*>(kSampleShuffle.data() + kVector * v));
        types[v] = _mm256_and_si256(
            _mm256_load_si256(reinterpret_cast<const __m256i*>(kTypePositions.data() + kVector * v)), typeBytes);
    }
    auto* samples = reinterpret_cast<uint8_t*>(out);

    uint32_t k = 0;
    if constexpr (O == 0) {
        // Fixed rate: the times step by perTick.
        __m256i time = _mm256_setr_epi64x(static_cast<int64_t>(baseTime), static_cast<int64_t>(baseTime + perTick),
                                          static_cast<int64_t>(baseTime + 2 * perTick),
                                          static_cast<int64_t>(baseTime + 3 * perTick));
        const __m256i step4 = _mm256_set1_epi64x(static_cast<int64_t>(4 * perTick));
        const __m256i stepWindow = _mm256_set1_epi64x(static_cast<int64_t>(G * perTick));
        for (; k + Shape::Need <= n; k += G) {
            const __m256i window = loadWindow<R>(records, k);
            storeSamples<Shape::SampleVectors>(samples + size_t{kSampleSize} * k, window, shuffles, types);
            __m256i t = time;
            for (unsigned v = 0; v < Shape::TimeVectors; ++v, t = _mm256_add_epi64(t, step4))
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(times + k + 4 * v), t);
            time = _mm256_add_epi64(time, stepWindow);
        }
    } else {
        // Offsets of at most 32 bits times a perTick below 2^32: one 32 x 32 -> 64-bit product each.
        __m256i offsets[Shape::TimeVectors];
        for (unsigned v = 0; v < Shape::TimeVectors; ++v)
            offsets[v] = _mm256_load_si256(reinterpret_cast<const __m256i*>(kOffsetShuffle.data() + kVector * v));
        const __m256i base = _mm256_set1_epi64x(static_cast<int64_t>(baseTime));
        const __m256i scale = _mm256_set1_epi64x(static_cast<int64_t>(perTick));
        for (; k + Shape::Need <= n; k += G) {
            const __m256i window = loadWindow<R>(records, k);
            storeSamples<Shape::SampleVectors>(samples + size_t{kSampleSize} * k, window, shuffles, types);
            for (unsigned v = 0; v < Shape::TimeVectors; ++v) {
                const __m256i offset = _mm256_shuffle_epi8(window, offsets[v]);
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(times + k + 4 * v),
                                    _mm256_add_epi64(base, _mm256_mul_epu32(offset, scale)));
            }
        }
    }
    // The last records, one at a time.
    for (; k < n; ++k) {
        const uint8_t* record = records + size_t{k} * R;
        uint64_t value = 0;
        std::memcpy(&value, record + O, S);
        out[k].type = type;
        std::memcpy(out[k].bytes, &value, sizeof value);
        uint64_t tick = k;
        if constexpr (O != 0) {
            tick = 0;
            std::memcpy(&tick, record, O);
        }
        times[k] = static_cast<int64_t>(baseTime + tick * perTick);
    }
}

template <unsigned O>
constexpr QloTypedRunLoop kAvx2Runs[5] = {&typedRunAvx2<O, 1>, &typedRunAvx2<O, 2>, &typedRunAvx2<O, 3>,
                                          &typedRunAvx2<O, 4>, &typedRunAvx2<O, 8>};

} // namespace

QloTypedRunLoop qloVectorTypedRun(unsigned offsetWidth, unsigned valueSize)
{
    static const bool s_avx2 = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    if (!s_avx2 || offsetWidth > 4 || valueSize < 1 || valueSize > 8 || (valueSize > 4 && valueSize != 8))
        return nullptr;
    const unsigned size = valueSize <= 4 ? valueSize - 1 : 4;
    switch (offsetWidth) {
    case 0:
        return kAvx2Runs<0>[size];
    case 1:
        return kAvx2Runs<1>[size];
    case 2:
        return kAvx2Runs<2>[size];
    case 3:
        return kAvx2Runs<3>[size];
    default:
        return kAvx2Runs<4>[size];
    }
}

#else

QloTypedRunLoop qloVectorTypedRun(unsigned, unsigned)
{
    return nullptr;
}

#endif

} // namespace zel
