#pragma once

#include <algorithm>
#include <array>
#include <cmath>

namespace lorvel
{
/** One value per spectrum bin. */
template <typename Value, int NumBins>
using BinArray = std::array<Value, (size_t) NumBins>;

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
        return between (std::max ((int) std::floor (k - halfWidth), 0),
                        std::min ((int) std::ceil (k + halfWidth), lastBin));
    }
};

/** Running sum of a spectrum in double precision, so that a mean over any run of bins costs two
    look-ups whatever its width. */
template <int NumBins>
class PrefixSum
{
public:
    void build (const float* values) noexcept
    {
        double total = 0.0;
        sums[0] = 0.0;
        for (int k = 0; k < NumBins; ++k)
        {
            total += values[k];
            sums[(size_t) k + 1] = total;
        }
    }

    double mean (const BinWindow& window) const noexcept
    {
        return (sums[(size_t) window.last + 1] - sums[(size_t) window.first]) * window.scale;
    }

private:
    std::array<double, (size_t) NumBins + 1> sums {};
};
} // namespace lorvel
