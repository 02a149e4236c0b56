#pragma once

#include "dsp/BinMeans.h"
#include "dsp/WindowKernels.h"
#include "family/WideVectors.h"

#include <array>
#include <tuple>
#include <utility>

namespace lorvel
{
/** One window of bins per bin, held column by column (starts, ends, scales), so that a loop over the
    bins reads each column in order and can take four bins at a time. Bin k's window covers bins
    first[k] .. end[k] - 1 and scale[k] is the reciprocal of its length. */
template <int NumBins>
struct WindowColumns
{
    alignas (32) std::array<int, (size_t) NumBins> first {};
    alignas (32) std::array<int, (size_t) NumBins> end {};
    alignas (64) std::array<double, (size_t) NumBins> scale {}; // a chunk's eight on one cache line

    void set (int k, const BinWindow& window) noexcept
    {
        first[(size_t) k] = window.first;
        end[(size_t) k] = window.last + 1;
        scale[(size_t) k] = window.scale;
        chunked = false;
    }

    /** Chunks first and end for the kernels on 512-bit vectors (see kernels::IndexChunk), where they
        run: elsewhere nothing reads the chunks. After the columns are filled; until then, and after
        any later `set`, the kernels read them bin by bin. */
    void chunk() noexcept
    {
        chunked = family::wide::widest() == family::wide::Width::avx512;
        if (! chunked)
            return;
        kernels::chunkIndices (first.data(), NumBins, NumBins + 1, firstChunks.data());
        kernels::chunkIndices (end.data(), NumBins, NumBins + 1, endChunks.data());
    }

    /** The columns as the window kernels read them. */
    kernels::WindowRefs refs() const noexcept
    {
        return { first.data(), end.data(), scale.data(), chunked ? firstChunks.data() : nullptr, chunked ? endChunks.data() : nullptr };
    }

private:
    std::array<kernels::IndexChunk, (size_t) NumBins / kernels::chunkBins> firstChunks {};
    std::array<kernels::IndexChunk, (size_t) NumBins / kernels::chunkBins> endChunks {};
    bool chunked = false;
};

/** A bin's wide surroundings as a window, and inside it the two sides of its core alone: bins
    first .. lowerEnd - 1 and upperFirst .. end - 1. Where the sides do not fit inside the surroundings,
    both stand for the whole run, so that taking the largest of the three means is a no-op. The sides
    share their outer ends with the whole run, so the three means need four running sums. */
template <int NumBins>
struct SurroundingsColumns
{
    WindowColumns<NumBins> whole;
    alignas (32) std::array<int, (size_t) NumBins> lowerEnd {};
    alignas (32) std::array<int, (size_t) NumBins> upperFirst {};
    alignas (64) std::array<double, (size_t) NumBins> lowerScale {};
    alignas (64) std::array<double, (size_t) NumBins> upperScale {};

    // The longest run of bins [fixedSidesFrom, fixedSidesTo) over which lowerEnd[k] - k and
    // upperFirst[k] - k stay the same: lowerEndOffset and upperFirstOffset.
    int fixedSidesFrom = 0;
    int fixedSidesTo = 0;
    int lowerEndOffset = 0;
    int upperFirstOffset = 0;

    /** What the own-signal kernel reads: these surroundings with the bump's windows and each bin's
        threshold and shape. */
    kernels::OwnSignalRefs ownSignalRefs (const WindowColumns<NumBins>& bump, const float* thresholdDb, const float* shape) const noexcept
    {
        return { bump.refs(), whole.refs(), lowerEnd.data(), upperFirst.data(), lowerScale.data(), upperScale.data(),
                 thresholdDb, shape, fixedSidesFrom, fixedSidesTo, lowerEndOffset, upperFirstOffset };
    }

    /** Finds the run of fixed sides; after the columns are filled. */
    void findFixedSides() noexcept
    {
        fixedSidesFrom = fixedSidesTo = 0;
        for (int start = 0; start < NumBins;)
        {
            auto end = start + 1;
            while (end < NumBins && offsetsAt (end) == offsetsAt (start))
                ++end;
            if (end - start > fixedSidesTo - fixedSidesFrom)
            {
                fixedSidesFrom = start;
                fixedSidesTo = end;
                std::tie (lowerEndOffset, upperFirstOffset) = offsetsAt (start);
            }
            start = end;
        }
    }

private:
    std::pair<int, int> offsetsAt (int k) const noexcept
    {
        return { lowerEnd[(size_t) k] - k, upperFirst[(size_t) k] - k };
    }
};
} // namespace lorvel
