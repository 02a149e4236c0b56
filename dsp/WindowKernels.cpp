#include "dsp/WindowKernels.h"

#include "family/WideVectors.h"

#include <algorithm>
#include <cstddef>

#if defined(__x86_64__) || defined(__i386__)
 #include <immintrin.h>
 #define OV_RUNNING_SUMS_AVX2 1
#endif

namespace lorvel::kernels
{
namespace
{
constexpr int numRuns = 8;

/** Sums steps [from, runLength) of every run in order, carrying `totals`. */
void sumRunsOneByOne (const float* values, int runLength, int from, double* totals, double* sums) noexcept
{
    for (auto i = from; i < runLength; ++i)
        for (int run = 0; run < numRuns; ++run)
        {
            const auto k = run * runLength + i;
            totals[run] += values[k];
            sums[k + 1] = totals[run];
        }
}

#if OV_RUNNING_SUMS_AVX2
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
#endif
} // namespace

void runningSums (const float* values, int count, double* sums) noexcept
{
    // The last run also takes the values left over.
    const auto runLength = count / numRuns;
    double totals[numRuns] {};
    auto done = 0;
#if OV_RUNNING_SUMS_AVX2
    if (family::wide::widest() >= family::wide::Width::avx2)
        done = sumRunsFourByFour (values, runLength, totals, sums);
#endif
    sumRunsOneByOne (values, runLength, done, totals, sums);

    auto& last = totals[numRuns - 1];
    for (auto k = numRuns * runLength; k < count; ++k)
    {
        last += values[k];
        sums[k + 1] = last;
    }

    sums[0] = 0.0;
    family::wide::run ([&]
    {
        auto offset = 0.0;
        for (int run = 1; run < numRuns; ++run)
        {
            offset += totals[run - 1];
            const auto end = run == numRuns - 1 ? count : (run + 1) * runLength;
            for (auto k = run * runLength; k < end; ++k)
                sums[k + 1] += offset;
        }
    });
}

// Plain loops over columns, which the compiler vectorises from scalar loads of the running sums
// (vector gathers measured slower here).

void windowMeans (const double* prefix, const WindowRefs& windows, int from, int to, float* out) noexcept
{
    family::wide::run ([&]
    {
        for (auto k = (size_t) from; k < (size_t) to; ++k)
            out[k] = (float) ((prefix[windows.end[k]] - prefix[windows.first[k]]) * windows.scale[k]);
    });
}

namespace
{
/** ownSignalTargets over [from, to), with the running sums at the sides' inner ends from
    `lowerEndSum (k)` and `upperFirstSum (k)`. */
template <typename LowerEndSum, typename UpperFirstSum>
inline void ownSignalTargetsOver (const double* prefix, const OwnSignalRefs& bins, float cutPerExcessDb, float maxCutDb,
                                  size_t from, size_t to, float* targets, LowerEndSum lowerEndSum, UpperFirstSum upperFirstSum) noexcept
{
    for (auto k = from; k < to; ++k)
    {
        const auto bumpDb = (prefix[bins.bump.end[k]] - prefix[bins.bump.first[k]]) * bins.bump.scale[k];
        const auto first = prefix[bins.whole.first[k]];
        const auto end = prefix[bins.whole.end[k]];
        const auto surroundingsDb = std::max ({ (end - first) * bins.whole.scale[k],
                                                (lowerEndSum (k) - first) * bins.lowerScale[k],
                                                (end - upperFirstSum (k)) * bins.upperScale[k] });
        const auto excessDb = (float) (bumpDb - surroundingsDb) - bins.thresholdDb[k];
        targets[k] = -std::min (cutPerExcessDb * std::max (excessDb, 0.0f), maxCutDb) * bins.shape[k];
    }
}
} // namespace

void ownSignalTargets (const double* prefix, const OwnSignalRefs& bins, float cutPerExcessDb, float maxCutDb,
                       int from, int to, float* targets) noexcept
{
    family::wide::run ([&]
    {
        const auto lowerEndLookedUp = [&] (size_t k) { return prefix[bins.lowerEnd[k]]; };
        const auto upperFirstLookedUp = [&] (size_t k) { return prefix[bins.upperFirst[k]]; };

        const auto fixedFrom = (size_t) std::clamp (bins.fixedSidesFrom, from, to);
        const auto fixedTo = (size_t) std::clamp (bins.fixedSidesTo, (int) fixedFrom, to);
        // Running sums in order from the first fixed bin's inner ends on (none when the run is empty).
        const auto anyFixed = fixedFrom < fixedTo;
        const auto* lowerEnds = anyFixed ? prefix + ((std::ptrdiff_t) fixedFrom + bins.lowerEndOffset) : prefix;
        const auto* upperFirsts = anyFixed ? prefix + ((std::ptrdiff_t) fixedFrom + bins.upperFirstOffset) : prefix;
        const auto lowerEndInOrder = [&] (size_t k) { return lowerEnds[k - fixedFrom]; };
        const auto upperFirstInOrder = [&] (size_t k) { return upperFirsts[k - fixedFrom]; };

        ownSignalTargetsOver (prefix, bins, cutPerExcessDb, maxCutDb, (size_t) from, fixedFrom, targets,
                              lowerEndLookedUp, upperFirstLookedUp);
        ownSignalTargetsOver (prefix, bins, cutPerExcessDb, maxCutDb, fixedFrom, fixedTo, targets,
                              lowerEndInOrder, upperFirstInOrder);
        ownSignalTargetsOver (prefix, bins, cutPerExcessDb, maxCutDb, fixedTo, (size_t) to, targets,
                              lowerEndLookedUp, upperFirstLookedUp);
    });
}
} // namespace lorvel::kernels
