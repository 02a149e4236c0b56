#pragma once

namespace family::weighing
{
constexpr int numLanes = 4;

/** One biquad stage in the weigher's form y = b0·x + s1, s1' = (c1·x + s2) − a1·s1, s2' = c2·x − a2·s1,
    with the states of its four lanes. */
struct Stage
{
    double b0, c1, c2, a1, a2;
    double* s1; // numLanes states, read and written
    double* s2;
};

#if defined(__x86_64__)
/** The weigher's two stages and its sums of squares on 512-bit vectors, for processors with
    AVX-512 (F, DQ and VL) only: both stages step at once in one vector, the first on sample t and
    the second on sample t − 3, so a sample costs one pass of the recursion instead of two. Each
    lane's arithmetic and its order are the four-lane path's, so the sums and states come out bit for
    bit the same. Runs as `Weigher::laneRunSums` takes them; `lanes` holds all numLanes lanes'
    samples, and only the first `usedLanes` lanes' states and sums are stored. */
void weighOnWideWave (const Stage& shelf, const Stage& highPass, const float* const* lanes, int usedLanes, int numSamples,
                      int firstRunLength, int runLength, double* sums) noexcept;
#endif
} // namespace family::weighing
