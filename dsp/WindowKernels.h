#pragma once

#include <cstdint>

namespace lorvel::kernels
{
/** sums[k] = values[0] + ... + values[k - 1] for k = 0 .. count, in double precision. The values are
    summed in eight runs side by side, each run in order, and the runs then joined: eight short
    dependency chains instead of one long one. */
void runningSums (const float* values, int count, double* sums) noexcept;

/** Bins per chunk of an index column (see IndexChunk). */
constexpr int chunkBins = 8;

/** Where eight neighbouring bins read a running sum, so that the widest vectors fetch all eight with
    two loads and a permute instead of eight loads: every index lies in [base, base + 16), and
    lanes[j] is bin j's index less base. A negative base: the indices lie too far apart for that. */
struct IndexChunk
{
    int base = -1;
    std::uint8_t lanes[chunkBins] {};
};

/** Chunks bins [8c, 8c + 8) of `indices` for every whole chunk c of the `count` bins; the indices
    point into a running sum of `numSums` values, and no chunk reads past its end. */
void chunkIndices (const int* indices, int count, int numSums, IndexChunk* chunks) noexcept;

/** Means over windows of bins from a running sum: prefix[b] is the sum of the values of bins 0 .. b - 1,
    so bin k's window mean is (prefix[end[k]] - prefix[first[k]]) · scale[k]. The chunked copies of
    first and end (see IndexChunk) may be null; the results are the same bit for bit either way. */
struct WindowRefs
{
    const int* first;
    const int* end;
    const double* scale;
    const IndexChunk* firstChunks = nullptr;
    const IndexChunk* endChunks = nullptr;
};

/** out[k] = the mean of window k, rounded to float, for k in [from, to). */
void windowMeans (const double* prefix, const WindowRefs& windows, int from, int to, float* out) noexcept;

/** What own-signal detection reads per bin: the bump's window, its surroundings as a whole window with
    the two sides of the core inside it, and the threshold and shape of the bin. Over bins
    [fixedSidesFrom, fixedSidesTo) the sides' inner ends lie a fixed number of bins from the bin,
    k + lowerEndOffset and k + upperFirstOffset, as their columns also say; there the kernel reads
    their running sums in order instead of looking them up. */
struct OwnSignalRefs
{
    WindowRefs bump;
    WindowRefs whole;
    const int* lowerEnd;
    const int* upperFirst;
    const double* lowerScale;
    const double* upperScale;
    const float* thresholdDb;
    const float* shape;
    int fixedSidesFrom = 0;
    int fixedSidesTo = 0;
    int lowerEndOffset = 0;
    int upperFirstOffset = 0;
};

/** The own-signal target of bins [from, to): how far the bump's mean level stands out of the loudest
    of its surroundings' three means beyond the threshold, times `cutPerExcessDb`, at most `maxCutDb`,
    as a cut (negative) scaled by the bin's shape. `prefix` runs over the level in dB. */
void ownSignalTargets (const double* prefix, const OwnSignalRefs& bins, float cutPerExcessDb, float maxCutDb,
                       int from, int to, float* targets) noexcept;
} // namespace lorvel::kernels
