#include "dsp/WideCascade.h"

#if defined(__x86_64__)
#include <immintrin.h>

#include <algorithm>
#include <cstddef>
#include <utility>

namespace lorvel
{
namespace
{
// A vector holds four sections' (left, right) pairs. With G vectors, section k sits in vector k % G
// at pair k / G, so each section finds its input at its own lanes in the vector before, and only the
// first vector's input moves up a pair. Unused lanes keep the identity section and are never stored.
constexpr int pairsPerVector = 4;
constexpr int lanes = 2 * pairsPerVector;

/** One vector's five coefficients, gathered section by section. Every lane is written when a wave
    starts, so nothing is cleared beforehand. */
struct alignas (64) VectorCoeffs
{
    double b0[lanes];
    double b1[lanes];
    double b2[lanes];
    double a1[lanes];
    double a2[lanes];
};

struct alignas (64) VectorValues
{
    double s1[lanes];
    double s2[lanes];
    double squares[lanes];
};

/** Both lanes of a section's (left, right) pair at once. */
void setPair (double* pair, double value) noexcept
{
    _mm_store_pd (pair, _mm_set1_pd (value));
}

void copyPair (double* to, const double* from) noexcept
{
    _mm_store_pd (to, _mm_load_pd (from));
}

template <int NumStages, bool Measures>
class WideWave
{
public:
    WideWave (const CascadeStage* stagesIn, StereoPiece& piece) noexcept
        : stages (stagesIn), pairs (piece.pairs), length (piece.length)
    {
        for (size_t g = 0; g < numVectors; ++g)
        {
            auto& c = coeffs[g];
            auto& v = values[g];
            for (int pair = 0; pair < pairsPerVector; ++pair)
            {
                const auto k = sectionAt ((int) g, pair);
                const auto lane = 2 * pair;
                const auto* stage = k < NumStages ? stages + k : nullptr;
                // Lanes beyond the last section hold the identity section.
                setPair (c.b0 + lane, stage != nullptr ? stage->coeffs->b0 : 1.0);
                setPair (c.b1 + lane, stage != nullptr ? stage->coeffs->b1 : 0.0);
                setPair (c.b2 + lane, stage != nullptr ? stage->coeffs->b2 : 0.0);
                setPair (c.a1 + lane, stage != nullptr ? stage->coeffs->a1 : 0.0);
                setPair (c.a2 + lane, stage != nullptr ? stage->coeffs->a2 : 0.0);
                if (stage != nullptr)
                {
                    copyPair (v.s1 + lane, stage->state->s1);
                    copyPair (v.s2 + lane, stage->state->s2);
                }
                else
                {
                    setPair (v.s1 + lane, 0.0);
                    setPair (v.s2 + lane, 0.0);
                }

                if (stage != nullptr && stage->squares != nullptr)
                {
                    copyPair (v.squares + lane, stage->squares);
                    measures[g] = (__mmask8) (measures[g] | (3u << lane));
                }
                else
                {
                    setPair (v.squares + lane, 0.0);
                }
            }
        }
    }

    ~WideWave()
    {
        for (int k = 0; k < NumStages; ++k)
        {
            const auto& stage = stages[k];
            const auto& v = values[vectorOf (k)];
            const auto lane = firstLaneOf (k);
            copyPair (stage.state->s1, v.s1 + lane);
            copyPair (stage.state->s2, v.s2 + lane);
            if (stage.squares != nullptr)
                copyPair (stage.squares, v.squares + lane);
        }
    }

    [[gnu::target ("avx512f,avx512dq")]] void run() noexcept
    {
        __m512d s1[numVectors], s2[numVectors], squares[numVectors], passed[numVectors];
        for (size_t g = 0; g < numVectors; ++g)
        {
            s1[g] = _mm512_load_pd (values[g].s1);
            s2[g] = _mm512_load_pd (values[g].s2);
            squares[g] = _mm512_load_pd (values[g].squares);
            passed[g] = _mm512_setzero_pd();
        }

        double* const out = pairs;
        const auto numSamples = length;
        for (int t = 0; t < numSamples + last; ++t)
        {
            // Section k works on sample t - k: all of them between the ramps, else only those that
            // have reached the piece and not yet left it.
            __mmask8 works[numVectors];
            const auto ramping = t < last || t >= numSamples;
            for (size_t g = 0; g < numVectors; ++g)
                works[g] = ramping ? lanesWorking ((int) g, std::max (0, t - numSamples + 1), std::min (t, last)) : lanesWorking ((int) g, 0, last);

            // Each section takes what the one before it passed on in the previous step; the first
            // vector's sections move up a pair, the first of all taking the new sample (the top pair
            // of the broadcast input).
            const auto input = _mm512_broadcast_f64x2 (_mm_load_pd (out + 2 * std::min (t, numSamples - 1)));
            __m512d x[numVectors];
            x[0] = _mm512_castsi512_pd (_mm512_alignr_epi64 (_mm512_castpd_si512 (passed[numVectors - 1]), _mm512_castpd_si512 (input), 6));
            for (size_t g = 1; g < numVectors; ++g)
                x[g] = passed[g - 1];

            for (size_t g = 0; g < numVectors; ++g)
            {
                const auto& c = coeffs[g];
                // y = b0 x + s1; s1 = b1 x - a1 y + s2; s2 = b2 x - a2 y, in the scalar order.
                const auto y = _mm512_add_pd (_mm512_mul_pd (_mm512_load_pd (c.b0), x[g]), s1[g]);
                const auto next1 = _mm512_sub_pd (_mm512_mul_pd (_mm512_load_pd (c.b1), x[g]), _mm512_mul_pd (_mm512_load_pd (c.a1), y));
                s1[g] = _mm512_mask_add_pd (s1[g], works[g], next1, s2[g]);
                s2[g] = _mm512_mask_sub_pd (s2[g], works[g], _mm512_mul_pd (_mm512_load_pd (c.b2), x[g]), _mm512_mul_pd (_mm512_load_pd (c.a2), y));
                const auto rounded = _mm512_cvtps_pd (_mm512_cvtpd_ps (y));
                if constexpr (Measures)
                {
                    squares[g] = _mm512_mask_add_pd (squares[g], works[g] & measures[g], squares[g], _mm512_mul_pd (y, y));
                    passed[g] = _mm512_mask_blend_pd (measures[g], rounded, x[g]);
                }
                else
                {
                    passed[g] = rounded;
                }
            }

            if (t >= last)
                _mm_store_pd (out + 2 * (t - last), _mm512_extractf64x2_pd (passed[vectorOf (last)], pairOf (last)));
        }

        for (size_t g = 0; g < numVectors; ++g)
        {
            _mm512_store_pd (values[g].s1, s1[g]);
            _mm512_store_pd (values[g].s2, s2[g]);
            _mm512_store_pd (values[g].squares, squares[g]);
        }
    }

private:
    static constexpr size_t numVectors = (NumStages + pairsPerVector - 1) / pairsPerVector;
    static constexpr int last = NumStages - 1;

    static constexpr size_t vectorOf (int k) noexcept { return (size_t) k % numVectors; }
    static constexpr int pairOf (int k) noexcept { return k / (int) numVectors; }
    static constexpr int firstLaneOf (int k) noexcept { return 2 * pairOf (k); }
    static constexpr int sectionAt (int g, int pair) noexcept { return g + pair * (int) numVectors; }

    /** The lanes of vector g whose sections are `first` to `last` or between them. */
    static constexpr __mmask8 lanesWorking (int g, int first, int lastWorking) noexcept
    {
        unsigned bits = 0;
        for (int pair = 0, k = g; pair < pairsPerVector; ++pair, k += (int) numVectors)
            if (k >= first && k <= lastWorking)
                bits |= 3u << (2 * pair);
        return (__mmask8) bits;
    }

    const CascadeStage* stages;
    double* const pairs;
    const int length;
    VectorCoeffs coeffs[numVectors];
    VectorValues values[numVectors];
    __mmask8 measures[numVectors] {};
};

template <int NumStages, bool Measures>
void runWave (const CascadeStage* stages, StereoPiece& piece) noexcept
{
    WideWave<NumStages, Measures> wave (stages, piece);
    wave.run();
}

template <bool Measures, int... Counts>
void dispatch (const CascadeStage* stages, int numStages, StereoPiece& piece, std::integer_sequence<int, Counts...>) noexcept
{
    ((numStages == Counts + 1 ? runWave<Counts + 1, Measures> (stages, piece) : void()), ...);
}
} // namespace

void runWideCascade (const CascadeStage* stages, int numStages, StereoPiece& piece) noexcept
{
    if (numStages <= 0 || piece.length <= 0)
        return;
    constexpr auto counts = std::make_integer_sequence<int, maxCascadeStages> {};
    const auto measures = std::any_of (stages, stages + numStages, [] (const CascadeStage& s) { return s.squares != nullptr; });
    if (measures)
        dispatch<true> (stages, numStages, piece, counts);
    else
        dispatch<false> (stages, numStages, piece, counts);
}
} // namespace lorvel
#endif
