#pragma once

#include "dsp/WindowKernels.h"

#include <algorithm>
#include <array>

namespace lorvel
{
/** One value per spectrum bin. */
template <typename Value, int NumBins>
using BinArray = std::array<Value, (size_t) NumBins>;

/** floor and ceil to int for values well inside the int range, without a library call. */
inline int floorToInt (double x) noexcept
{
    const auto truncated = (int) x;
    return truncated - (x < (double) truncated ? 1 : 0);
}

inline int ceilToInt (double x) noexcept
{
    const auto truncated = (int) x;
    return truncated + (x > (double) truncated ? 1 : 0);
}

/** A run of bins [first, last] with the reciprocal of its length, ready for an O(1) mean. */
struct BinWindow
{
    int first = 0;
    int last = 0;
    double scale = 1.0;

    static BinWindow between (int first, int last) noexcept
    {
        return { first, last, 1.0 / (double) (last - first + 1) };
    }

    /** Bins floor (k - halfWidth) .. ceil (k + halfWidth), clamped to 0..lastBin. */
    static BinWindow around (int k, double halfWidth, int lastBin) noexcept
    {
        return between (std::max (floorToInt (k - halfWidth), 0), std::min (ceilToInt (k + halfWidth), lastBin));
    }
};

/** Running sum of a spectrum in double precision, so that a mean over any run of bins costs two
    look-ups whatever its width: the mean over bins a..b is (data()[b + 1] - data()[a]) / (b - a + 1). */
template <int NumBins>
class PrefixSum
{
public:
    void build (const float* values) noexcept { kernels::runningSums (values, NumBins, sums.data()); }

    /** data()[k] = values[0] + ... + values[k - 1], for k = 0 .. NumBins. */
    const double* data() const noexcept { return sums.data(); }

private:
    // sums[k + 1] = values[0] + ... + values[k]; on cache lines of their own, for the window kernels' loads.
    alignas (64) std::array<double, (size_t) NumBins + 1> sums {};
};
} // namespace lorvel
