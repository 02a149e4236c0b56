#include "dsp/WindowKernels.h"

#include "family/WideVectors.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#if defined(__x86_64__) || defined(__i386__)
 #include <immintrin.h>
 #define OV_X86_VECTORS 1
 #define OV_ON_512_BITS [[gnu::target ("avx2,avx512f,avx512vl,avx512bw,avx512dq")]]
#endif

namespace lorvel::kernels
{
namespace
{
constexpr int numRuns = 8;

/** Sums steps [from, to) of every run in order, carrying `totals`. */
void sumRunsOneByOne (const float* values, int runLength, int from, int to, double* totals, double* sums) noexcept
{
    for (auto i = from; i < to; ++i)
        for (int run = 0; run < numRuns; ++run)
        {
            const auto k = run * runLength + i;
            totals[run] += values[k];
            sums[k + 1] = totals[run];
        }
}

/** The steps [from, to) of every run that the 512-bit path sums in blocks of eight steps (see
    sumRunsInBlocks); none on narrower vectors or where the runs are too short for a block. */
struct Blocks
{
    int from = 0;
    int to = 0;

    bool any() const noexcept { return from < to; }
};

#if OV_X86_VECTORS
constexpr int blockSteps = 8;

/** The blocks start at the first step whose sum of run 0 starts a cache line, since stores that
    straddle lines made the whole a fifth slower; the other runs' sums start lines too when the run
    length is a multiple of eight, as it is for the suppressor's spectra. */
Blocks blocksFor (const double* sums, int runLength) noexcept
{
    if (family::wide::widest() != family::wide::Width::avx512)
        return {};
    const auto from = (int) ((-reinterpret_cast<std::uintptr_t> (sums + 1)) % 64 / sizeof (double));
    const auto numBlocks = (runLength - from) / blockSteps;
    return numBlocks > 0 ? Blocks { from, from + numBlocks * blockSteps } : Blocks {};
}

/** steps[j] = step j of each of the eight runs, which start at `first` and lie `runLength` apart.
    Broadcast loads and blends pair the runs' halves in the 128-bit lanes, so that the transpose
    needs shuffles within lanes only. */
OV_ON_512_BITS inline void loadSteps (const float* first, int runLength, __m256 steps[blockSteps]) noexcept
{
    constexpr int upperHalf = 0xf0;
    __m256 halves[blockSteps]; // [steps 0 .. 3 of run k | of run k + 4], then steps 4 .. 7 from halves[4]
    for (int k = 0; k < 4; ++k)
    {
        const auto* low = first + k * runLength;
        const auto* high = low + 4 * runLength;
        halves[k] = _mm256_blend_ps (_mm256_loadu_ps (low), _mm256_broadcast_ps (reinterpret_cast<const __m128*> (high)), upperHalf);
        halves[k + 4] = _mm256_blend_ps (_mm256_broadcast_ps (reinterpret_cast<const __m128*> (low + 4)), _mm256_loadu_ps (high), upperHalf);
    }
    for (int k = 0; k < blockSteps; k += 4)
    {
        const auto* h = halves + k;
        const auto low01 = _mm256_unpacklo_ps (h[0], h[1]), high01 = _mm256_unpackhi_ps (h[0], h[1]);
        const auto low23 = _mm256_unpacklo_ps (h[2], h[3]), high23 = _mm256_unpackhi_ps (h[2], h[3]);
        steps[k] = _mm256_shuffle_ps (low01, low23, 0x44);
        steps[k + 1] = _mm256_shuffle_ps (low01, low23, 0xee);
        steps[k + 2] = _mm256_shuffle_ps (high01, high23, 0x44);
        steps[k + 3] = _mm256_shuffle_ps (high01, high23, 0xee);
    }
}

/** The 512-bit path: steps [0, blocks.from) one by one, then the blocks, all eight runs' totals in
    one vector, so that one addition takes a step of every run. Each block's sums stay step by step
    where its rows go, step j in the place of run j's row, until transposeBlocks puts them in order
    as it adds the offsets: each sum is shuffled once, and stored twice as before. Returns blocks.to. */
OV_ON_512_BITS int sumRunsInBlocks (const float* values, int runLength, Blocks blocks, double* totals, double* sums) noexcept
{
    sumRunsOneByOne (values, runLength, 0, blocks.from, totals, sums);
    auto running = _mm512_loadu_pd (totals);
    for (auto i = blocks.from; i < blocks.to; i += blockSteps)
    {
        __m256 steps[blockSteps];
        loadSteps (values + i, runLength, steps);
        auto* rows = sums + i + 1;
        for (int j = 0; j < blockSteps; ++j)
        {
            // Every lane taken: the same instruction as the unmasked form, whose unset pass-through
            // operand would warn as uninitialised.
            running = _mm512_add_pd (running, _mm512_maskz_cvtps_pd (0xff, steps[j]));
            _mm512_storeu_pd (rows + j * runLength, running);
        }
    }
    _mm512_storeu_pd (totals, running);
    return blocks.to;
}

/** Transposes eight rows of eight doubles (lane c of row r goes to lane r of row c): pairs within
    128-bit lanes, then lanes gathered twice. */
OV_ON_512_BITS inline void transposeEightByEight (__m512d rows[blockSteps]) noexcept
{
    __m512d pairs[blockSteps], quarters[blockSteps];
    for (int k = 0; k < blockSteps; k += 2)
    {
        pairs[k] = __builtin_shufflevector (rows[k], rows[k + 1], 0, 8, 2, 10, 4, 12, 6, 14);
        pairs[k + 1] = __builtin_shufflevector (rows[k], rows[k + 1], 1, 9, 3, 11, 5, 13, 7, 15);
    }
    for (int k = 0; k < blockSteps; k += 4)
        for (int m = 0; m < 2; ++m)
        {
            quarters[k + m] = __builtin_shufflevector (pairs[k + m], pairs[k + m + 2], 0, 1, 4, 5, 8, 9, 12, 13);
            quarters[k + m + 2] = __builtin_shufflevector (pairs[k + m], pairs[k + m + 2], 2, 3, 6, 7, 10, 11, 14, 15);
        }
    for (int m = 0; m < 4; ++m)
    {
        rows[m] = __builtin_shufflevector (quarters[m], quarters[m + 4], 0, 1, 4, 5, 8, 9, 12, 13);
        rows[m + 4] = __builtin_shufflevector (quarters[m], quarters[m + 4], 2, 3, 6, 7, 10, 11, 14, 15);
    }
}

/** Puts each block's sums of sumRunsInBlocks in order, run by run, adding each run's offset. */
OV_ON_512_BITS void transposeBlocks (int runLength, Blocks blocks, const double* offsets, double* sums) noexcept
{
    for (auto i = blocks.from; i < blocks.to; i += blockSteps)
    {
        auto* block = sums + i + 1;
        __m512d rows[blockSteps];
        for (int j = 0; j < blockSteps; ++j)
            rows[j] = _mm512_loadu_pd (block + j * runLength);
        transposeEightByEight (rows);
        for (int run = 1; run < numRuns; ++run)
            rows[run] = _mm512_add_pd (rows[run], _mm512_set1_pd (offsets[run]));
        for (int run = 0; run < numRuns; ++run)
            _mm512_storeu_pd (block + run * runLength, rows[run]);
    }
}

/** The same sums four steps at a time for four runs at once: each run's values are turned into
    columns, added in the same order, and turned back. Bit for bit the plain loop's result. */
[[gnu::target ("avx2")]] int sumRunsFourByFour (const float* values, int runLength, double* totals, double* sums) noexcept
{
    __m256d running[2] { _mm256_loadu_pd (totals), _mm256_loadu_pd (totals + 4) };
    auto i = 0;
    for (; i + 4 <= runLength; i += 4)
        for (int group = 0; group < 2; ++group)
        {
            const auto* first = values + 4 * group * runLength + i;
            auto v0 = _mm_loadu_ps (first), v1 = _mm_loadu_ps (first + runLength);
            auto v2 = _mm_loadu_ps (first + 2 * runLength), v3 = _mm_loadu_ps (first + 3 * runLength);
            _MM_TRANSPOSE4_PS (v0, v1, v2, v3); // v_j: step i + j of the group's four runs

            auto& total = running[group];
            const auto t0 = total = _mm256_add_pd (total, _mm256_cvtps_pd (v0));
            const auto t1 = total = _mm256_add_pd (total, _mm256_cvtps_pd (v1));
            const auto t2 = total = _mm256_add_pd (total, _mm256_cvtps_pd (v2));
            const auto t3 = total = _mm256_add_pd (total, _mm256_cvtps_pd (v3));

            // Back to one row of four steps per run.
            const auto lo01 = _mm256_unpacklo_pd (t0, t1), hi01 = _mm256_unpackhi_pd (t0, t1);
            const auto lo23 = _mm256_unpacklo_pd (t2, t3), hi23 = _mm256_unpackhi_pd (t2, t3);
            auto* out = sums + 4 * group * runLength + i + 1;
            _mm256_storeu_pd (out, _mm256_permute2f128_pd (lo01, lo23, 0x20));
            _mm256_storeu_pd (out + runLength, _mm256_permute2f128_pd (hi01, hi23, 0x20));
            _mm256_storeu_pd (out + 2 * runLength, _mm256_permute2f128_pd (lo01, lo23, 0x31));
            _mm256_storeu_pd (out + 3 * runLength, _mm256_permute2f128_pd (hi01, hi23, 0x31));
        }
    _mm256_storeu_pd (totals, running[0]);
    _mm256_storeu_pd (totals + 4, running[1]);
    return i;
}
#else
Blocks blocksFor (const double*, int) noexcept
{
    return {};
}
#endif
} // namespace

void runningSums (const float* values, int count, double* sums) noexcept
{
    // The last run also takes the values left over.
    const auto runLength = count / numRuns;
    double totals[numRuns] {};
    const auto blocks = blocksFor (sums, runLength);
    auto done = 0;
#if OV_X86_VECTORS
    if (blocks.any())
        done = sumRunsInBlocks (values, runLength, blocks, totals, sums);
    else if (family::wide::widest() >= family::wide::Width::avx2)
        done = sumRunsFourByFour (values, runLength, totals, sums);
#endif
    sumRunsOneByOne (values, runLength, done, runLength, totals, sums);

    auto& last = totals[numRuns - 1];
    for (auto k = numRuns * runLength; k < count; ++k)
    {
        last += values[k];
        sums[k + 1] = last;
    }

    // Each run's offset: the earlier runs' totals, added in order. The blocks take theirs as they
    // are put in order, the other sums here.
    sums[0] = 0.0;
    double offsets[numRuns] {};
    for (int run = 1; run < numRuns; ++run)
        offsets[run] = offsets[run - 1] + totals[run - 1];
#if OV_X86_VECTORS
    if (blocks.any())
        transposeBlocks (runLength, blocks, offsets, sums);
#endif
    family::wide::run ([&]
    {
        for (int run = 1; run < numRuns; ++run)
        {
            const auto offset = offsets[run];
            auto* runSums = sums + run * runLength + 1;
            const auto length = run == numRuns - 1 ? count - run * runLength : runLength;
            for (auto i = 0; i < blocks.from; ++i)
                runSums[i] += offset;
            for (auto i = blocks.to; i < length; ++i)
                runSums[i] += offset;
        }
    });
}

namespace
{
/** The chunk of the eight indices from `bins` on. */
inline IndexChunk chunkOf (const int* bins, int numSums) noexcept
{
    constexpr int span = 2 * chunkBins; // what two vectors of running sums hold
    auto lowest = bins[0], highest = bins[0];
    for (int j = 1; j < chunkBins; ++j)
    {
        lowest = std::min (lowest, bins[j]);
        highest = std::max (highest, bins[j]);
    }
    // A base at a multiple of eight where the span allows, since loads that do not straddle cache
    // lines cost less; near the end of the running sum the loads start earlier, to stay inside it.
    const auto aligned = lowest / chunkBins * chunkBins;
    const auto base = std::min (highest - aligned < span ? aligned : lowest, numSums - span);
    IndexChunk chunk;
    chunk.base = base >= 0 && highest - base < span ? base : -1;
    for (int j = 0; j < chunkBins; ++j)
        chunk.lanes[j] = (std::uint8_t) (bins[j] - base);
    return chunk;
}
} // namespace

void chunkIndices (const int* indices, int count, int numSums, IndexChunk* chunks) noexcept
{
    // On the widest vectors too: the columns are chunked whenever the windows change, which
    // automation may do every block.
    family::wide::run ([=]
    {
        for (int c = 0; c < count / chunkBins; ++c)
            chunks[c] = chunkOf (indices + c * chunkBins, numSums);
    });
}

// Plain loops over columns, which the compiler vectorises from scalar loads of the running sums
// (vector gathers measured slower here). On 512-bit vectors, a chunk of eight bins whose indices lie
// close together fetches its running sums with two loads and a permute instead, and runs the same
// arithmetic on vectors of eight lanes: the per-bin formulas below are templates over the lane type,
// a plain double and float or a vector of eight of each. Vectors pass them by reference only, since
// the templates are compiled for the baseline instruction set and inlined into the wider code.

namespace
{
/** x rounded to single precision, lane by lane. */
template <typename Doubles, typename Floats>
[[gnu::always_inline]] inline void narrow (const Doubles& x, Floats& out) noexcept
{
    if constexpr (std::is_same_v<Doubles, double>)
        out = (float) x;
    else
        out = __builtin_convertvector (x, Floats);
}

template <typename Doubles, typename Floats>
[[gnu::always_inline]] inline void windowMean (const Doubles& firstSum, const Doubles& endSum, const Doubles& scale, Floats& mean) noexcept
{
    narrow ((endSum - firstSum) * scale, mean);
}

/** What one bin's own-signal target is worked out from. */
template <typename Doubles, typename Floats>
struct OwnSignalInputs
{
    Doubles bumpFirst, bumpEnd, first, end, lowerEnd, upperFirst; // running sums
    Doubles bumpScale, wholeScale, lowerScale, upperScale;
    Floats thresholdDb, shape;
};

/** The comparisons are written out as std::max and std::min make them (the first of equal values),
    which vectors of lanes can run too. */
template <typename Doubles, typename Floats>
[[gnu::always_inline]] inline void ownSignalTarget (const OwnSignalInputs<Doubles, Floats>& in, const Floats& cutPerExcessDb,
                                                    const Floats& maxCutDb, Floats& target) noexcept
{
    const Doubles bumpDb = (in.bumpEnd - in.bumpFirst) * in.bumpScale;
    const Doubles wholeDb = (in.end - in.first) * in.wholeScale;
    const Doubles lowerDb = (in.lowerEnd - in.first) * in.lowerScale;
    const Doubles upperDb = (in.end - in.upperFirst) * in.upperScale;
    const Doubles wholeOrLowerDb = wholeDb < lowerDb ? lowerDb : wholeDb;
    const Doubles surroundingsDb = wholeOrLowerDb < upperDb ? upperDb : wholeOrLowerDb;

    Floats standOutDb;
    narrow (bumpDb - surroundingsDb, standOutDb);
    const Floats excessDb = standOutDb - in.thresholdDb;
    const Floats none {};
    const Floats cutDb = cutPerExcessDb * (excessDb < none ? none : excessDb);
    target = -(maxCutDb < cutDb ? maxCutDb : cutDb) * in.shape;
}

/** Takes [from, to) chunk by chunk: `chunk (k)` takes the whole chunk from bin k, a multiple of
    chunkBins, where `fits (k)`; `oneByOne (a, b)` takes the bins [a, b) that lie in no whole chunk or
    in one that does not fit. Those go after the others, so that the loop over the chunks holds the
    vector path alone. */
template <typename Fits, typename Chunk, typename OneByOne>
inline void byChunks (size_t from, size_t to, Fits fits, Chunk chunk, OneByOne oneByOne) noexcept
{
    const auto first = std::min ((from + chunkBins - 1) / chunkBins * chunkBins, to);
    const auto last = std::max (to / chunkBins * chunkBins, first);
    oneByOne (from, first);
    auto allFit = true;
    for (auto k = first; k < last; k += chunkBins)
    {
        if (fits (k))
            chunk (k);
        else
            allFit = false;
    }
    for (auto k = first; k < last && ! allFit; k += chunkBins)
        if (! fits (k))
            oneByOne (k, k + chunkBins);
    oneByOne (last, to);
}

#if OV_X86_VECTORS
// The lanes of one chunk (plain vector types: the intrinsics' own carry attributes that templates drop).
typedef double ChunkDoubles __attribute__ ((vector_size (64)));
typedef float ChunkFloats __attribute__ ((vector_size (32)));

OV_ON_512_BITS inline ChunkDoubles chunkAt (const double* column, size_t k) noexcept
{
    return _mm512_loadu_pd (column + k);
}

OV_ON_512_BITS inline ChunkFloats chunkAt (const float* column, size_t k) noexcept
{
    return _mm256_loadu_ps (column + k);
}

/** The running sums at one chunk's eight indices. */
OV_ON_512_BITS inline ChunkDoubles sumsAt (const double* prefix, const IndexChunk& chunk) noexcept
{
    // Every lane taken: the same instruction as the unmasked form, whose unset pass-through operand
    // would warn as maybe uninitialised.
    const auto lanes = _mm512_maskz_cvtepu8_epi64 (0xff, _mm_loadl_epi64 (reinterpret_cast<const __m128i*> (chunk.lanes)));
    const auto* run = prefix + chunk.base;
    return _mm512_permutex2var_pd (_mm512_loadu_pd (run), lanes, _mm512_loadu_pd (run + chunkBins));
}

inline bool hasChunks (const WindowRefs& windows) noexcept
{
    return windows.firstChunks != nullptr && windows.endChunks != nullptr;
}

/** Whether both columns of the window can be fetched in chunks for the chunk from bin k. */
inline bool chunkedAt (const WindowRefs& windows, size_t k) noexcept
{
    return windows.firstChunks[k / chunkBins].base >= 0 && windows.endChunks[k / chunkBins].base >= 0;
}
#endif

inline void windowMeansOneByOne (const double* prefix, const WindowRefs& windows, size_t from, size_t to, float* out) noexcept
{
    for (auto k = from; k < to; ++k)
        windowMean (prefix[windows.first[k]], prefix[windows.end[k]], windows.scale[k], out[k]);
}

#if OV_X86_VECTORS
/** windowMeans over the chunk from bin k. */
OV_ON_512_BITS inline void windowMeansOfChunk (const double* prefix, const WindowRefs& windows, size_t k, float* out) noexcept
{
    const auto c = k / chunkBins;
    ChunkFloats means;
    windowMean (sumsAt (prefix, windows.firstChunks[c]), sumsAt (prefix, windows.endChunks[c]), chunkAt (windows.scale, k), means);
    _mm256_storeu_ps (out + k, means);
}

OV_ON_512_BITS [[gnu::flatten]] void windowMeansByChunks (const double* prefix, const WindowRefs& refs, size_t from, size_t to, float* out) noexcept
{
    // A copy, whose columns the stores to `out` cannot move, so they stay in registers.
    const auto windows = refs;
    byChunks (from, to, [&] (size_t k) { return chunkedAt (windows, k); }, [&] (size_t k) { windowMeansOfChunk (prefix, windows, k, out); },
              [&] (size_t a, size_t b) { windowMeansOneByOne (prefix, windows, a, b, out); });
}
#endif
} // namespace

void windowMeans (const double* prefix, const WindowRefs& windows, int from, int to, float* out) noexcept
{
#if OV_X86_VECTORS
    if (hasChunks (windows) && family::wide::widest() == family::wide::Width::avx512)
    {
        windowMeansByChunks (prefix, windows, (size_t) from, (size_t) to, out);
        return;
    }
#endif
    family::wide::run ([&] { windowMeansOneByOne (prefix, windows, (size_t) from, (size_t) to, out); });
}

namespace
{
/** The running sums at the sides' inner ends over the run of fixed sides, read in order from its
    first bin on. */
struct FixedSides
{
    const double* lowerEnds;
    const double* upperFirsts;
    size_t from;
};

/** ownSignalTargets over [from, to), where `sides` reads the running sums at the sides' inner ends in
    order, or looks them up when null. */
inline void ownSignalTargetsOneByOne (const double* prefix, const OwnSignalRefs& bins, const FixedSides* sides, float cutPerExcessDb,
                                      float maxCutDb, size_t from, size_t to, float* targets) noexcept
{
    for (auto k = from; k < to; ++k)
    {
        const OwnSignalInputs<double, float> in {
            prefix[bins.bump.first[k]], prefix[bins.bump.end[k]], prefix[bins.whole.first[k]], prefix[bins.whole.end[k]],
            sides != nullptr ? sides->lowerEnds[k - sides->from] : prefix[bins.lowerEnd[k]],
            sides != nullptr ? sides->upperFirsts[k - sides->from] : prefix[bins.upperFirst[k]],
            bins.bump.scale[k], bins.whole.scale[k], bins.lowerScale[k], bins.upperScale[k], bins.thresholdDb[k], bins.shape[k]
        };
        ownSignalTarget (in, cutPerExcessDb, maxCutDb, targets[k]);
    }
}

/** ownSignalTargets, with `fixedRun (sides, a, b)` taking bins [a, b), the part of [from, to) in the
    run of fixed sides. */
template <typename FixedRun>
inline void ownSignalTargetsAround (const double* prefix, const OwnSignalRefs& bins, float cutPerExcessDb, float maxCutDb,
                                    int from, int to, float* targets, FixedRun fixedRun) noexcept
{
    const auto fixedFrom = std::clamp (bins.fixedSidesFrom, from, to);
    const auto fixedTo = std::clamp (bins.fixedSidesTo, fixedFrom, to);
    ownSignalTargetsOneByOne (prefix, bins, nullptr, cutPerExcessDb, maxCutDb, (size_t) from, (size_t) fixedFrom, targets);
    if (fixedFrom < fixedTo)
        fixedRun (FixedSides { prefix + (fixedFrom + bins.lowerEndOffset), prefix + (fixedFrom + bins.upperFirstOffset), (size_t) fixedFrom },
                  (size_t) fixedFrom, (size_t) fixedTo);
    ownSignalTargetsOneByOne (prefix, bins, nullptr, cutPerExcessDb, maxCutDb, (size_t) fixedTo, (size_t) to, targets);
}

#if OV_X86_VECTORS
/** ownSignalTargets over the chunk from bin k inside the run of fixed sides. */
OV_ON_512_BITS inline void ownSignalTargetsOfChunk (const double* prefix, const OwnSignalRefs& bins, const FixedSides& sides,
                                                    const ChunkFloats& cutPerExcessDb, const ChunkFloats& maxCutDb, size_t k, float* targets) noexcept
{
    const auto c = k / chunkBins;
    const OwnSignalInputs<ChunkDoubles, ChunkFloats> in {
        sumsAt (prefix, bins.bump.firstChunks[c]), sumsAt (prefix, bins.bump.endChunks[c]),
        sumsAt (prefix, bins.whole.firstChunks[c]), sumsAt (prefix, bins.whole.endChunks[c]),
        chunkAt (sides.lowerEnds, k - sides.from), chunkAt (sides.upperFirsts, k - sides.from),
        chunkAt (bins.bump.scale, k), chunkAt (bins.whole.scale, k), chunkAt (bins.lowerScale, k), chunkAt (bins.upperScale, k),
        chunkAt (bins.thresholdDb, k), chunkAt (bins.shape, k)
    };
    ChunkFloats chunkTargets;
    ownSignalTarget (in, cutPerExcessDb, maxCutDb, chunkTargets);
    _mm256_storeu_ps (targets + k, chunkTargets);
}

OV_ON_512_BITS [[gnu::flatten]] void ownSignalTargetsByChunks (const double* prefix, const OwnSignalRefs& refs, float cutPerExcessDb,
                                                               float maxCutDb, int from, int to, float* targets) noexcept
{
    const auto bins = refs; // a copy, as in windowMeansByChunks
    const ChunkFloats cutsPerExcessDb = _mm256_set1_ps (cutPerExcessDb), maxCutsDb = _mm256_set1_ps (maxCutDb);
    ownSignalTargetsAround (prefix, bins, cutPerExcessDb, maxCutDb, from, to, targets, [&] (const FixedSides& sides, size_t a, size_t b)
    {
        byChunks (a, b, [&] (size_t k) { return chunkedAt (bins.bump, k) && chunkedAt (bins.whole, k); },
                  [&] (size_t k) { ownSignalTargetsOfChunk (prefix, bins, sides, cutsPerExcessDb, maxCutsDb, k, targets); },
                  [&] (size_t c, size_t d) { ownSignalTargetsOneByOne (prefix, bins, &sides, cutPerExcessDb, maxCutDb, c, d, targets); });
    });
}
#endif
} // namespace

void ownSignalTargets (const double* prefix, const OwnSignalRefs& bins, float cutPerExcessDb, float maxCutDb,
                       int from, int to, float* targets) noexcept
{
#if OV_X86_VECTORS
    if (hasChunks (bins.bump) && hasChunks (bins.whole) && family::wide::widest() == family::wide::Width::avx512)
    {
        ownSignalTargetsByChunks (prefix, bins, cutPerExcessDb, maxCutDb, from, to, targets);
        return;
    }
#endif
    family::wide::run ([&]
    {
        ownSignalTargetsAround (prefix, bins, cutPerExcessDb, maxCutDb, from, to, targets, [&] (const FixedSides& sides, size_t a, size_t b)
        {
            ownSignalTargetsOneByOne (prefix, bins, &sides, cutPerExcessDb, maxCutDb, a, b, targets);
        });
    });
}
} // namespace lorvel::kernels
