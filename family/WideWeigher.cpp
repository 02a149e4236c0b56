#include "family/WideWeigher.h"

#if defined(__x86_64__)
#include <immintrin.h>

#include <algorithm>
#include <utility>

#define OV_WIDE_WEIGHER [[gnu::target ("avx512f,avx512dq,avx512vl"), gnu::always_inline]] inline

namespace family::weighing
{
namespace
{
// The second stage works three samples behind the first: its input, the first stage's output, then
// has two steps' time to move across the vector, and the loop waits only for the recursions.
constexpr int skew = 3;
constexpr int chunk = 8; // samples read, widened and transposed together
constexpr __mmask8 firstStage = 0x0f;
constexpr __mmask8 secondStage = 0xf0;

OV_WIDE_WEIGHER __m512d bothStages (double first, double second) noexcept
{
    // Built from whole vectors and masks: g++ 12 warns about the intrinsics that leave lanes undefined.
    return _mm512_mask_blend_pd (secondStage, _mm512_set1_pd (first), _mm512_set1_pd (second));
}

OV_WIDE_WEIGHER __m512d bothStates (const double* first, const double* second) noexcept
{
    return _mm512_mask_broadcast_f64x4 (_mm512_maskz_broadcast_f64x4 (firstStage, _mm256_loadu_pd (first)), secondStage,
                                        _mm256_loadu_pd (second));
}

struct WaveCoeffs
{
    __m512d b0, c1, c2, a1, a2;
};

/** What the wave carries from step to step; plain members (no arrays), so that it all stays in
    registers. */
struct WaveState
{
    __m512d s1, s2;
    __m512d sum; // the second stage's lanes: the sum of squares of the running run
    __m512d passed1, passed2, passed3; // the vector's output one, two and three steps ago
};

/** A chunk's samples of every lane as four vectors of two samples each, each half the four lanes in
    order: samples (0 | 2), (1 | 3), (4 | 6) and (5 | 7). */
struct ChunkSamples
{
    __m512d pair02, pair13, pair46, pair57;
};

OV_WIDE_WEIGHER __m512d widened (const float* samples, __mmask8 present) noexcept
{
    return _mm512_cvtps_pd (_mm256_maskz_loadu_ps (present, samples));
}

/** Samples [start, start + chunk) of every lane, zero from `numSamples` on. */
OV_WIDE_WEIGHER ChunkSamples readChunk (const float* const* lanes, int start, int numSamples) noexcept
{
    const auto available = std::clamp (numSamples - start, 0, chunk);
    const auto present = (__mmask8) ((1u << available) - 1u);
    // Past the block's end nothing is read; the pointer stays within (or just past) the lanes' samples.
    const auto from = std::min (start, numSamples);
    const auto lane0 = widened (lanes[0] + from, present), lane1 = widened (lanes[1] + from, present);
    const auto lane2 = widened (lanes[2] + from, present), lane3 = widened (lanes[3] + from, present);

    const auto evenLanes = _mm512_set_epi64 (11, 10, 3, 2, 9, 8, 1, 0);
    const auto oddLanes = _mm512_set_epi64 (15, 14, 7, 6, 13, 12, 5, 4);
    const auto evenSamples01 = _mm512_unpacklo_pd (lane0, lane1);
    const auto oddSamples01 = _mm512_unpackhi_pd (lane0, lane1);
    const auto evenSamples23 = _mm512_unpacklo_pd (lane2, lane3);
    const auto oddSamples23 = _mm512_unpackhi_pd (lane2, lane3);
    return { _mm512_permutex2var_pd (evenSamples01, evenLanes, evenSamples23), _mm512_permutex2var_pd (oddSamples01, evenLanes, oddSamples23),
             _mm512_permutex2var_pd (evenSamples01, oddLanes, evenSamples23), _mm512_permutex2var_pd (oddSamples01, oddLanes, oddSamples23) };
}

/** The vector holding sample T of the chunk. */
template <int T>
OV_WIDE_WEIGHER __m512d pairHolding (const ChunkSamples& samples) noexcept
{
    if constexpr (T == 0 || T == 2)
        return samples.pair02;
    else if constexpr (T == 1 || T == 3)
        return samples.pair13;
    else if constexpr (T == 4 || T == 6)
        return samples.pair46;
    else
        return samples.pair57;
}

/** Step T of a chunk: the first stage on sample T of the chunk, the second on the sample skew
    before it, whose square joins the sum; only the `working` lanes move. `AllWork`: every lane does,
    without merge masking, which would lengthen each recursion by a cycle. */
template <bool AllWork, int T>
OV_WIDE_WEIGHER void step (const WaveCoeffs& k, const ChunkSamples& samples, WaveState& w, __mmask8 working) noexcept
{
    // The low half of x takes the new sample of each lane, the high half what the first stage gave
    // skew steps ago.
    static_assert (skew == 3);
    constexpr int fromLowHalf = 0x44, fromHighHalf = 0x4e;
    const auto x = _mm512_shuffle_f64x2 (pairHolding<T> (samples), w.passed3, T % 4 < 2 ? fromLowHalf : fromHighHalf);

    const auto y = _mm512_add_pd (_mm512_mul_pd (k.b0, x), w.s1);
    const auto nextS1 = _mm512_sub_pd (_mm512_add_pd (_mm512_mul_pd (k.c1, x), w.s2), _mm512_mul_pd (k.a1, w.s1));
    const auto nextS2 = _mm512_sub_pd (_mm512_mul_pd (k.c2, x), _mm512_mul_pd (k.a2, w.s1));
    const auto square = _mm512_mul_pd (y, y);
    if constexpr (AllWork)
    {
        w.s1 = nextS1;
        w.s2 = nextS2;
        w.sum = _mm512_add_pd (w.sum, square);
    }
    else
    {
        w.s1 = _mm512_mask_mov_pd (w.s1, working, nextS1);
        w.s2 = _mm512_mask_mov_pd (w.s2, working, nextS2);
        w.sum = _mm512_mask_add_pd (w.sum, working & secondStage, w.sum, square);
    }

    w.passed3 = w.passed2;
    w.passed2 = w.passed1;
    w.passed1 = y;
}

/** Where the sums of squares go, run by run. */
struct Runs
{
    double* sums;
    int usedLanes;
    int runLength;
    int runEnd;

    /** Stores the second stage's sums of the run that ends here for the used lanes, moves on to the
        next run's, and starts the sums again from zero. */
    OV_WIDE_WEIGHER void end (__m512d& sum) noexcept
    {
        alignas (64) double both[2 * numLanes];
        _mm512_store_pd (both, sum);
        std::copy (both + numLanes, both + numLanes + usedLanes, sums);
        sums += numLanes;
        sum = _mm512_setzero_pd();
    }
};

/** Step T of the chunk that starts at `start`, near the block's ends or a run's end. */
template <int T>
OV_WIDE_WEIGHER void edgeStep (const WaveCoeffs& k, const ChunkSamples& samples, WaveState& w, Runs& runs, int start, int numSamples) noexcept
{
    const auto index = start + T;
    const auto lagging = index - skew;
    const auto laggingWorks = lagging >= 0 && lagging < numSamples;
    if (laggingWorks && lagging == runs.runEnd)
    {
        runs.end (w.sum);
        runs.runEnd = std::min (runs.runEnd + runs.runLength, numSamples);
    }
    step<false, T> (k, samples, w, (__mmask8) ((index < numSamples ? firstStage : 0) | (laggingWorks ? secondStage : 0)));
}

template <size_t... T>
OV_WIDE_WEIGHER void innerChunk (const WaveCoeffs& k, const ChunkSamples& samples, WaveState& w, std::index_sequence<T...>) noexcept
{
    (step<true, (int) T> (k, samples, w, 0xff), ...);
}

template <size_t... T>
OV_WIDE_WEIGHER void edgeChunk (const WaveCoeffs& k, const ChunkSamples& samples, WaveState& w, Runs& runs, int start, int numSamples,
                                std::index_sequence<T...>) noexcept
{
    (edgeStep<(int) T> (k, samples, w, runs, start, numSamples), ...);
}
} // namespace

[[gnu::target ("avx512f,avx512dq,avx512vl")]] void weighOnWideWave (const Stage& shelf, const Stage& highPass, const float* const* lanes,
                                                                    int usedLanes, int numSamples, int firstRunLength, int runLength,
                                                                    double* sums) noexcept
{
    const WaveCoeffs k { bothStages (shelf.b0, highPass.b0), bothStages (shelf.c1, highPass.c1), bothStages (shelf.c2, highPass.c2),
                         bothStages (shelf.a1, highPass.a1), bothStages (shelf.a2, highPass.a2) };
    const auto zero = _mm512_setzero_pd();
    WaveState w { bothStates (shelf.s1, highPass.s1), bothStates (shelf.s2, highPass.s2), zero, zero, zero, zero };
    Runs runs { sums, usedLanes, runLength, std::min (firstRunLength, numSamples) };

    const auto numSteps = numSamples > 0 ? numSamples + skew : 0;
    constexpr auto eachStep = std::make_index_sequence<chunk>();
    for (int start = 0; start < numSteps; start += chunk)
    {
        const auto samples = readChunk (lanes, start, numSamples);
        // Most chunks lie inside the block with no run ending in them: every lane works at every step.
        const auto firstLagging = start - skew;
        const auto inside = firstLagging >= 0 && start + chunk <= numSamples;
        if (inside && (runs.runEnd < firstLagging || runs.runEnd >= firstLagging + chunk))
            innerChunk (k, samples, w, eachStep);
        else
            edgeChunk (k, samples, w, runs, start, numSamples, eachStep);
    }

    alignas (64) double s1[2 * numLanes], s2[2 * numLanes];
    _mm512_store_pd (s1, w.s1);
    _mm512_store_pd (s2, w.s2);
    for (int l = 0; l < usedLanes; ++l)
    {
        shelf.s1[l] = s1[l];
        highPass.s1[l] = s1[numLanes + l];
        shelf.s2[l] = s2[l];
        highPass.s2[l] = s2[numLanes + l];
    }
    runs.end (w.sum);
}
} // namespace family::weighing

#undef OV_WIDE_WEIGHER
#endif
