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

// GCC 12 takes the intrinsics' undefined vectors for uninitialised values.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

// ---- AVX-512 -----------------------------------------------------------------------------------------------------
//
// The typed samples repeat their layout every 64 samples: 576 bytes, nine cache lines. From the first sample whose
// address is a multiple of 64 on, each line of a period is built whole by one byte permutation of the record bytes
// from the first record it holds (which also places the type bytes), and stored aligned: no store splits a line and
// every line is written once. The times go the same way, eight to a line from the first aligned one.
constexpr unsigned kLine = 64;
constexpr unsigned kPeriod = 64;     // samples of a period
constexpr unsigned kPeriodLines = 9; // lines of a period's samples
constexpr unsigned kTimesPerLine = 8;
constexpr uint64_t kInverseSampleSize = 57; // 9 x 57 = 1 modulo 64
// Runs from this length on take the AVX-512 loop. Its two unaligned end periods cost little there; on shorter runs
// (the views' blocks of 256) they made it measure slower than the AVX2 loop once the outputs leave the cache.
constexpr uint32_t kWideRun = 1024;

// Where each byte of a line comes from, for one offset width and value size.
struct WideShape {
    // Per line of a period: the permutation of the 128 bytes loaded from loadAt (bytes from the period's first
    // record) into the line, and the line's bytes that take a value byte (the others are type bytes or zero).
    uint8_t index[kPeriodLines][kLine] = {};
    uint64_t valueBytes[kPeriodLines] = {};
    uint32_t loadAt[kPeriodLines] = {};
    // The permutation of the 128 bytes from a line's first record into its eight tick offsets, and their bytes.
    uint8_t offsetIndex[kLine] = {};
    uint64_t offsetBytes = 0;
    // Where each line's bytes lie within 64 record bytes from loadAt, when they all do (oneLoad): value bytes below
    // 64, type bytes 64 and zero bytes 96, for a permutation of the record bytes and a vector of type bytes then
    // zeros. The same for the offsets, zeros from 64.
    bool oneLoad = true;
    bool oneOffsetLoad = true;
    uint8_t lineIndex[kPeriodLines][kLine] = {};
    uint8_t offsetLineIndex[kLine] = {};
};

constexpr WideShape wideShape(unsigned offsetWidth, unsigned valueSize)
{
    const unsigned recordSize = offsetWidth + valueSize;
    WideShape shape;
    for (unsigned line = 0; line < kPeriodLines; ++line) {
        const unsigned first = kLine * line / kSampleSize;
        shape.loadAt[line] = first * recordSize + offsetWidth;
        for (unsigned b = 0; b < kLine; ++b) {
            const unsigned sample = (kLine * line + b) / kSampleSize, at = (kLine * line + b) % kSampleSize;
            if (at >= 1 && at <= valueSize) {
                const unsigned from = (sample - first) * recordSize + at - 1;
                shape.index[line][b] = static_cast<uint8_t>(from);
                shape.valueBytes[line] |= uint64_t{1} << b;
                shape.lineIndex[line][b] = static_cast<uint8_t>(from);
                shape.oneLoad = shape.oneLoad && from < kLine;
            } else {
                shape.lineIndex[line][b] = at == 0 ? kLine : kLine + kLine / 2;
            }
        }
    }
    for (unsigned b = 0; b < kLine; ++b) {
        const unsigned lane = b / 8, at = b % 8;
        shape.offsetLineIndex[b] = kLine;
        if (at < offsetWidth) {
            const unsigned from = lane * recordSize + at;
            shape.offsetIndex[b] = static_cast<uint8_t>(from);
            shape.offsetBytes |= uint64_t{1} << b;
            shape.offsetLineIndex[b] = static_cast<uint8_t>(from);
            shape.oneOffsetLoad = shape.oneOffsetLoad && from < kLine;
        }
    }
    return shape;
}

constexpr unsigned kValueSizes[5] = {1, 2, 3, 4, 8};

template <unsigned O> constexpr std::array<WideShape, 5> wideShapes()
{
    std::array<WideShape, 5> shapes{};
    for (unsigned s = 0; s < 5; ++s)
        shapes[s] = wideShape(O, kValueSizes[s]);
    return shapes;
}

alignas(kLine) constexpr std::array<WideShape, 5> kWideShapes[5] = {wideShapes<0>(), wideShapes<1>(), wideShapes<2>(),
                                                                    wideShapes<3>(), wideShapes<4>()};

// The type bytes of each line of a period.
constexpr std::array<uint64_t, kPeriodLines> typeBytes()
{
    std::array<uint64_t, kPeriodLines> masks{};
    for (unsigned line = 0; line < kPeriodLines; ++line)
        for (unsigned b = 0; b < kLine; ++b)
            if ((kLine * line + b) % kSampleSize == 0)
                masks[line] |= uint64_t{1} << b;
    return masks;
}
constexpr std::array<uint64_t, kPeriodLines> kTypeBytes = typeBytes();

// The bits of the 64 bytes from start (not negative) that fall before end.
inline uint64_t bytesBefore(int64_t start, int64_t end)
{
    const int64_t count = std::min<int64_t>(end - start, kLine);
    if (count <= 0)
        return 0;
    return count == kLine ? ~uint64_t{0} : (uint64_t{1} << count) - 1;
}

#define ZEL_QLO_AVX512 gnu::target("avx512f,avx512bw,avx512vl,avx512vbmi")

[[gnu::always_inline, ZEL_QLO_AVX512]] inline __m512i permute(const uint8_t* at, __m512i index)
{
    return _mm512_permutex2var_epi8(_mm512_loadu_si512(at), index, _mm512_loadu_si512(at + kLine));
}

// 64 record bytes from byte at, those from size on as zero, unread.
[[gnu::always_inline, ZEL_QLO_AVX512]] inline __m512i loadMasked(const uint8_t* records, int64_t at, int64_t size)
{
    return _mm512_maskz_loadu_epi8(bytesBefore(at, size), records + at);
}

// The times of eight records from record k on: baseTime + offset x perTick, or for a fixed rate (offsetWidth 0)
// baseTime + k x perTick.
struct WideTimes {
    const WideShape& shape;
    unsigned offsetWidth;
    int64_t* times;
    const uint8_t* records;
    int64_t size;
    unsigned recordSize;
    uint64_t baseTime;
    uint64_t perTick;
    bool oneOffsetLoad;
    __m512i offsetIndex, base, scale, perTicks, step;

    [[gnu::always_inline, ZEL_QLO_AVX512]] inline __m512i fixed(int64_t k) const
    {
        return _mm512_add_epi64(_mm512_set1_epi64(static_cast<int64_t>(baseTime + static_cast<uint64_t>(k) * perTick)),
                                perTicks);
    }
    [[gnu::always_inline, ZEL_QLO_AVX512]] inline __m512i offsets(int64_t k) const
    {
        const int64_t at = k * recordSize;
        __m512i offsets;
        if (oneOffsetLoad) {
            offsets = _mm512_permutex2var_epi8(at + kLine <= size ? _mm512_loadu_si512(records + at)
                                                                  : loadMasked(records, at, size),
                                               offsetIndex, _mm512_setzero_si512());
        } else {
            offsets = at + 2 * kLine <= size ? permute(records + at, offsetIndex)
                                             : _mm512_permutex2var_epi8(loadMasked(records, at, size), offsetIndex,
                                                                        loadMasked(records, at + kLine, size));
            offsets = _mm512_maskz_mov_epi8(shape.offsetBytes, offsets);
        }
        return _mm512_add_epi64(base, _mm512_mul_epu32(offsets, scale));
    }
    [[gnu::always_inline, ZEL_QLO_AVX512]] inline __m512i at(int64_t k) const
    {
        return offsetWidth == 0 ? fixed(k) : offsets(k);
    }
    // The aligned lines from time k while they end by stop; time is the line at k of a fixed rate.
    [[gnu::always_inline, ZEL_QLO_AVX512]] inline void storeLines(int64_t& k, __m512i& time, int64_t stop) const
    {
        if (offsetWidth == 0) {
            for (; k + kTimesPerLine <= stop; k += kTimesPerLine, time = _mm512_add_epi64(time, step))
                _mm512_store_si512(times + k, time);
        } else {
            for (; k + kTimesPerLine <= stop; k += kTimesPerLine)
                _mm512_store_si512(times + k, offsets(k));
        }
    }
};

// The 64 samples of records from s on, nine lines from the sample's address (a multiple of 64 when Aligned). With
// OneLoad, each line comes from one load of 64 record bytes and one permutation that also places the type bytes and
// zeros; otherwise from 128 bytes, the type bytes merged in after. Loads that would reach past the records are
// masked.
template <bool OneLoad, bool Aligned>
[[gnu::always_inline, ZEL_QLO_AVX512]] inline void
widePeriod(const WideShape& shape, const __m512i* index, const __m512i* types, __m512i typeThenZero,
           const uint8_t* records, int64_t size, unsigned recordSize, int64_t s, uint8_t* samples)
{
    const int64_t in = s * recordSize;
    uint8_t* out = samples + s * static_cast<int64_t>(kSampleSize);
#pragma GCC unroll 9
    for (unsigned line = 0; line < kPeriodLines; ++line) {
        const int64_t at = in + shape.loadAt[line];
        __m512i bytes;
        if constexpr (OneLoad) {
            const __m512i from = at + kLine <= size ? _mm512_loadu_si512(records + at) : loadMasked(records, at, size);
            bytes = _mm512_permutex2var_epi8(from, index[line], typeThenZero);
        } else {
            bytes = at + 2 * kLine <= size ? permute(records + at, index[line])
                                           : _mm512_permutex2var_epi8(loadMasked(records, at, size), index[line],
                                                                      loadMasked(records, at + kLine, size));
            bytes = _mm512_or_si512(_mm512_maskz_mov_epi8(shape.valueBytes[line], bytes), types[line]);
        }
        if constexpr (Aligned)
            _mm512_store_si512(out + kLine * line, bytes);
        else
            _mm512_storeu_si512(out + kLine * line, bytes);
    }
}

// The samples and times of a run of at least 64 records. The samples are stored a period at a time from the first
// sample whose address is a multiple of 64, the times eight to a line from the first time whose address is one; the
// two output streams advance together, which measured much faster than writing one after the other once the outputs
// no longer sit in the cache. The samples before the first aligned period and after the last one are stored as one
// unaligned period at either end of the run, overlapping the aligned ones, the times the same way; nothing is
// stored outside the run (a masked store to a line that is not in the cache measured several times slower than the
// whole line).
template <bool OneLoad>
[[ZEL_QLO_AVX512]] void wideRun(const WideShape& shape, unsigned offsetWidth, unsigned recordSize,
                                const uint8_t* records, uint32_t n, uint8_t type, uint64_t baseTime, uint64_t perTick,
                                uint8_t* samples, int64_t* times)
{
    __m512i index[kPeriodLines], types[kPeriodLines];
    for (unsigned line = 0; line < kPeriodLines; ++line) {
        index[line] = _mm512_loadu_si512(OneLoad ? shape.lineIndex[line] : shape.index[line]);
        types[line] = _mm512_maskz_set1_epi8(kTypeBytes[line], static_cast<char>(type));
    }
    // Type bytes, then zeros.
    const __m512i typeThenZero = _mm512_maskz_set1_epi8(0xFFFFFFFFu, static_cast<char>(type));
    const auto end = static_cast<int64_t>(n);
    const auto size = static_cast<int64_t>(size_t{n} * recordSize);

    // Times: baseTime + k x perTick for a fixed rate, else baseTime + offset x perTick with offsets of at most 32 bits
    // times a perTick below 2^32 (one 32 x 32 -> 64-bit product each); wrapping.
    const __m512i perTicks = _mm512_setr_epi64(0, static_cast<int64_t>(perTick), static_cast<int64_t>(2 * perTick),
                                               static_cast<int64_t>(3 * perTick), static_cast<int64_t>(4 * perTick),
                                               static_cast<int64_t>(5 * perTick), static_cast<int64_t>(6 * perTick),
                                               static_cast<int64_t>(7 * perTick));
    const bool oneOffsetLoad = shape.oneOffsetLoad;
    const WideTimes wide{shape,
                         offsetWidth,
                         times,
                         records,
                         size,
                         recordSize,
                         baseTime,
                         perTick,
                         oneOffsetLoad,
                         _mm512_loadu_si512(oneOffsetLoad ? shape.offsetLineIndex : shape.offsetIndex),
                         _mm512_set1_epi64(static_cast<int64_t>(baseTime)),
                         _mm512_set1_epi64(static_cast<int64_t>(perTick)),
                         perTicks,
                         _mm512_set1_epi64(static_cast<int64_t>(kTimesPerLine * perTick))};

    const uint64_t misaligned = reinterpret_cast<uintptr_t>(samples) % kLine;
    const auto lead = static_cast<int64_t>((kLine - misaligned) * kInverseSampleSize % kPeriod);
    const int64_t alignedTimes = (kLine - reinterpret_cast<uintptr_t>(times) % kLine) % kLine / sizeof(int64_t);
    if (lead != 0)
        widePeriod<OneLoad, false>(shape, index, types, typeThenZero, records, size, recordSize, 0, samples);
    if (alignedTimes != 0)
        _mm512_storeu_si512(times, wide.at(0));
    int64_t k = alignedTimes;
    __m512i time = wide.fixed(k);
    int64_t period = lead;
    for (; period + kPeriod <= end; period += kPeriod) {
        widePeriod<OneLoad, true>(shape, index, types, typeThenZero, records, size, recordSize, period, samples);
        const int64_t stop = std::min(period + kPeriod, end);
        wide.storeLines(k, time, stop);
    }
    if (period < end)
        widePeriod<OneLoad, false>(shape, index, types, typeThenZero, records, size, recordSize, end - kPeriod,
                                   samples);
    wide.storeLines(k, time, end);
    if (k < end)
        _mm512_storeu_si512(times + end - kTimesPerLine, wide.at(end - kTimesPerLine));
}

#undef ZEL_QLO_AVX512

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// Runs of at least kWideRun records take the AVX-512 loop, shorter ones the AVX2 loop.
template <unsigned O, unsigned S>
void typedRunAvx512(const uint8_t* records, uint32_t n, uint8_t type, uint64_t baseTime, uint64_t perTick,
                    TypedSample* out, int64_t* times)
{
    if (n < kWideRun || reinterpret_cast<uintptr_t>(times) % sizeof(int64_t) != 0) {
        typedRunAvx2<O, S>(records, n, type, baseTime, perTick, out, times);
        return;
    }
    const WideShape& shape = kWideShapes[O][S <= 4 ? S - 1 : 4];
    (shape.oneLoad ? &wideRun<true> : &wideRun<false>)(shape, O, O + S, records, n, type, baseTime, perTick,
                                                       reinterpret_cast<uint8_t*>(out), times);
}

template <unsigned O>
constexpr QloTypedRunLoop kAvx512Runs[5] = {&typedRunAvx512<O, 1>, &typedRunAvx512<O, 2>, &typedRunAvx512<O, 3>,
                                            &typedRunAvx512<O, 4>, &typedRunAvx512<O, 8>};

template <template <unsigned> class Table> QloTypedRunLoop pick(unsigned offsetWidth, unsigned size)
{
    switch (offsetWidth) {
    case 0:
        return Table<0>::runs[size];
    case 1:
        return Table<1>::runs[size];
    case 2:
        return Table<2>::runs[size];
    case 3:
        return Table<3>::runs[size];
    default:
        return Table<4>::runs[size];
    }
}

template <unsigned O> struct Avx2Table {
    static constexpr const QloTypedRunLoop* runs = kAvx2Runs<O>;
};
template <unsigned O> struct Avx512Table {
    static constexpr const QloTypedRunLoop* runs = kAvx512Runs<O>;
};

} // namespace

QloTypedRunLoop qloVectorTypedRun(unsigned offsetWidth, unsigned valueSize, QloVectorSet set)
{
    static const bool s_avx2 = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    static const bool s_avx512 = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
               __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi");
    }();
    if (offsetWidth > 4 || valueSize < 1 || valueSize > 8 || (valueSize > 4 && valueSize != 8))
        return nullptr;
    const unsigned size = valueSize <= 4 ? valueSize - 1 : 4;
    if (s_avx512 && (set == QloVectorSet::Best || set == QloVectorSet::Avx512))
        return pick<Avx512Table>(offsetWidth, size);
    if (s_avx2 && (set == QloVectorSet::Best || set == QloVectorSet::Avx2))
        return pick<Avx2Table>(offsetWidth, size);
    return nullptr;
}

#else

QloTypedRunLoop qloVectorTypedRun(unsigned, unsigned, QloVectorSet)
{
    return nullptr;
}

#endif

} // namespace zel
