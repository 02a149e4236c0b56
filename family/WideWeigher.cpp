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

// (Built from whole vectors and masks: g++ 12 warns about the intrinsics that leave lanes undefined.)
OV_WIDE_WEIGHER __m512d bothStages (double first, double second) noexcept
{
    return _mm512_mask_blend_pd (secondStage, _mm512_set1_pd (first), _mm512_set1_pd (second));
}

OV_WIDE_WEIGHER __m512d bothStates (const double* first, const double* second) noexcept
{
    return _mm512_mask_broadcast_f64x4 (_mm512_maskz_broadcast_f64x4 (firstStage, _mm256_loadu_pd (first)), secondStage,
                                        _mm256_loadu_pd (second));
}

class Wave
{
public:
    OV_WIDE_WEIGHER Wave (const Stage& shelf, const Stage& highPass, int numSamplesIn, int firstRunLength, int runLengthIn,
                          int usedLanesIn, double* sumsIn) noexcept
        : b0 (bothStages (shelf.b0, highPass.b0)),
          c1 (bothStages (shelf.c1, highPass.c1)),
          c2 (bothStages (shelf.c2, highPass.c2)),
          a1 (bothStages (shelf.a1, highPass.a1)),
          a2 (bothStages (shelf.a2, highPass.a2)),
          s1 (bothStates (shelf.s1, highPass.s1)),
          s2 (bothStates (shelf.s2, highPass.s2)),
          numSamples (numSamplesIn),
          runLength (runLengthIn),
          runEnd (std::min (firstRunLength, numSamplesIn)),
          usedLanes (usedLanesIn),
          sums (sumsIn)
    {
    }

    /** Steps start .. start + chunk − 1 of the wave, on samples [start, start + chunk) of every lane. */
    OV_WIDE_WEIGHER void runChunk (const float* const* lanes, int start) noexcept
    {
        read (lanes, start);
        // Most chunks lie inside the block with no run ending in them: every lane works at every step.
        const auto firstLagging = start - skew;
        const auto inside = firstLagging >= 0 && start + chunk <= numSamples;
        if (inside && (runEnd < firstLagging || runEnd >= firstLagging + chunk))
            chunkSteps<true> (start, std::make_index_sequence<chunk>());
        else
            chunkSteps<false> (start, std::make_index_sequence<chunk>());
    }

    /** The last run's sums, and every used lane's states. */
    OV_WIDE_WEIGHER void finish (const Stage& shelf, const Stage& highPass) noexcept
    {
        alignas (64) double first[2 * numLanes], second[2 * numLanes];
        _mm512_store_pd (first, s1);
        _mm512_store_pd (second, s2);
        for (int l = 0; l < usedLanes; ++l)
        {
            shelf.s1[l] = first[l];
            highPass.s1[l] = first[numLanes + l];
            shelf.s2[l] = second[l];
            highPass.s2[l] = second[numLanes + l];
        }
        endRun();
    }

private:
    /** Samples [start, start + chunk) of every lane, zero from `numSamples` on, as four vectors of two
        samples each: (0 | 2), (1 | 3), (4 | 6), (5 | 7), each half the four lanes in order. */
    OV_WIDE_WEIGHER void read (const float* const* lanes, int start) noexcept
    {
        const auto available = std::clamp (numSamples - start, 0, chunk);
        const auto present = (__mmask8) ((1u << available) - 1u);
        __m512d lane[numLanes];
        for (int l = 0; l < numLanes; ++l)
            lane[l] = _mm512_cvtps_pd (_mm256_maskz_loadu_ps (present, lanes[l] + start));

        const auto evenLanes = _mm512_set_epi64 (11, 10, 3, 2, 9, 8, 1, 0);
        const auto oddLanes = _mm512_set_epi64 (15, 14, 7, 6, 13, 12, 5, 4);
        const auto evenSamples01 = _mm512_unpacklo_pd (lane[0], lane[1]);
        const auto oddSamples01 = _mm512_unpackhi_pd (lane[0], lane[1]);
        const auto evenSamples23 = _mm512_unpacklo_pd (lane[2], lane[3]);
        const auto oddSamples23 = _mm512_unpackhi_pd (lane[2], lane[3]);
        samples[0] = _mm512_permutex2var_pd (evenSamples01, evenLanes, evenSamples23);
        samples[1] = _mm512_permutex2var_pd (oddSamples01, evenLanes, oddSamples23);
        samples[2] = _mm512_permutex2var_pd (evenSamples01, oddLanes, evenSamples23);
        samples[3] = _mm512_permutex2var_pd (oddSamples01, oddLanes, oddSamples23);
    }

    template <bool Inside, size_t... T>
    OV_WIDE_WEIGHER void chunkSteps (int start, std::index_sequence<T...>) noexcept
    {
        (stepOfChunk<Inside, (int) T> (start), ...);
    }

    /** Step `start + T`: the first stage on that sample (when it is one of the block's), the second on
        the sample skew before it (likewise), whose square joins the running sum. */
    template <bool Inside, int T>
    OV_WIDE_WEIGHER void stepOfChunk (int start) noexcept
    {
        auto working = (__mmask8) (firstStage | secondStage);
        if constexpr (! Inside)
        {
            const auto index = start + T;
            const auto lagging = index - skew;
            const auto laggingWorks = lagging >= 0 && lagging < numSamples;
            if (laggingWorks && lagging == runEnd)
            {
                endRun();
                runEnd = std::min (runEnd + runLength, numSamples);
            }
            working = (__mmask8) ((index < numSamples ? firstStage : 0) | (laggingWorks ? secondStage : 0));
        }

        // Sample order in the chunk: 0 and 2 share a vector, 1 and 3 the next, and so on. The low half
        // of x takes the new sample of each lane, the high half what the first stage gave skew steps ago.
        constexpr int fromLowHalf = 0x44, fromHighHalf = 0x4e;
        const auto x = _mm512_shuffle_f64x2 (samples[(T / 4) * 2 + T % 2], passedBack[skew - 1], T % 4 < 2 ? fromLowHalf : fromHighHalf);

        const auto y = _mm512_add_pd (_mm512_mul_pd (b0, x), s1);
        const auto nextS1 = _mm512_sub_pd (_mm512_add_pd (_mm512_mul_pd (c1, x), s2), _mm512_mul_pd (a1, s1));
        const auto nextS2 = _mm512_sub_pd (_mm512_mul_pd (c2, x), _mm512_mul_pd (a2, s1));
        const auto square = _mm512_mul_pd (y, y);
        if constexpr (Inside)
        {
            // Merge masking would lengthen each recursion by a cycle.
            s1 = nextS1;
            s2 = nextS2;
            sum = _mm512_add_pd (sum, square);
        }
        else
        {
            s1 = _mm512_mask_mov_pd (s1, working, nextS1);
            s2 = _mm512_mask_mov_pd (s2, working, nextS2);
            sum = _mm512_mask_add_pd (sum, working & secondStage, sum, square);
        }

        for (int k = skew - 1; k > 0; --k)
            passedBack[k] = passedBack[k - 1];
        passedBack[0] = y;
    }

    /** Stores the second stage's sums of the run that ends here for the used lanes, moves on to the
        next run's, and starts the sums again from zero. */
    OV_WIDE_WEIGHER void endRun() noexcept
    {
        alignas (64) double both[2 * numLanes];
        _mm512_store_pd (both, sum);
        std::copy (both + numLanes, both + numLanes + usedLanes, sums);
        sums += numLanes;
        sum = _mm512_setzero_pd();
    }

    const __m512d b0, c1, c2, a1, a2;
    __m512d s1, s2;
    __m512d sum = _mm512_setzero_pd();
    __m512d passedBack[skew] { _mm512_setzero_pd(), _mm512_setzero_pd(), _mm512_setzero_pd() };
    __m512d samples[4];

    const int numSamples;
    const int runLength;
    int runEnd;
    const int usedLanes;
    double* sums;
};
} // namespace

[[gnu::target ("avx512f,avx512dq,avx512vl")]] void weighOnWideWave (const Stage& shelf, const Stage& highPass, const float* const* lanes,
                                                                    int usedLanes, int numSamples, int firstRunLength, int runLength,
                                                                    double* sums) noexcept
{
    // Lanes beyond `usedLanes` stand in with lane 0's samples and are never stored.
    const float* source[numLanes];
    for (int l = 0; l < numLanes; ++l)
        source[l] = lanes[l < usedLanes ? l : 0];

    Wave wave (shelf, highPass, numSamples, firstRunLength, runLength, usedLanes, sums);
    const auto numSteps = numSamples > 0 ? numSamples + skew : 0;
    for (int start = 0; start < numSteps; start += chunk)
        wave.runChunk (source, start);
    wave.finish (shelf, highPass);
}
} // namespace family::weighing

#undef OV_WIDE_WEIGHER
#endif
