#include "dsp/Cascade.h"

#include <algorithm>
#include <emmintrin.h>
#include <utility>

namespace lorvel
{
namespace
{
/** One section's coefficients broadcast to both lanes, with its state held in registers. */
template <bool Measures>
struct Lanes
{
    Lanes() = default;

    explicit Lanes (const CascadeStage& stage) noexcept
        : b0 (_mm_set1_pd (stage.coeffs->b0)),
          b1 (_mm_set1_pd (stage.coeffs->b1)),
          b2 (_mm_set1_pd (stage.coeffs->b2)),
          a1 (_mm_set1_pd (stage.coeffs->a1)),
          a2 (_mm_set1_pd (stage.coeffs->a2)),
          s1 (_mm_load_pd (stage.state->s1)),
          s2 (_mm_load_pd (stage.state->s2)),
          squares (Measures && stage.squares != nullptr ? _mm_load_pd (stage.squares) : _mm_setzero_pd()),
          measures (Measures && stage.squares != nullptr)
    {
    }

    void store (const CascadeStage& stage) const noexcept
    {
        _mm_store_pd (stage.state->s1, s1);
        _mm_store_pd (stage.state->s2, s2);
        if (Measures && measures)
            _mm_store_pd (stage.squares, squares);
    }

    /** y = b0 x + s1; s1 = b1 x - a1 y + s2; s2 = b2 x - a2 y, in exactly the scalar order,
        then y as a float would hold it. */
    __m128d tick (__m128d x) noexcept
    {
        const auto y = _mm_add_pd (_mm_mul_pd (b0, x), s1);
        s1 = _mm_add_pd (_mm_sub_pd (_mm_mul_pd (b1, x), _mm_mul_pd (a1, y)), s2);
        s2 = _mm_sub_pd (_mm_mul_pd (b2, x), _mm_mul_pd (a2, y));
        if (Measures && measures)
        {
            squares = _mm_add_pd (squares, _mm_mul_pd (y, y));
            return x;
        }
        return _mm_cvtps_pd (_mm_cvtpd_ps (y));
    }

    __m128d b0, b1, b2, a1, a2, s1, s2, squares;
    bool measures;
};

template <int NumStages, bool Measures>
void runWave (const CascadeStage* stages, StereoPiece& piece) noexcept
{
    Lanes<Measures> lanes[(size_t) NumStages];
    for (int k = 0; k < NumStages; ++k)
        lanes[k] = Lanes<Measures> (stages[k]);

    // waiting[k] is the sample section k takes next, made by section k - 1 in the previous step.
    __m128d waiting[(size_t) NumStages];
    double* const pairs = piece.pairs;
    const auto length = piece.length;

    // Section k works on sample t - k; going from the last section down lets each one take its
    // input before the section before it replaces it.
    const auto step = [&] (int t, int first, int last)
    {
        for (int k = last; k >= first; --k)
        {
            const auto x = k == 0 ? _mm_load_pd (pairs + 2 * t) : waiting[k];
            const auto y = lanes[k].tick (x);
            if (k == NumStages - 1)
                _mm_store_pd (pairs + 2 * (t - k), y);
            else
                waiting[k + 1] = y;
        }
    };

    const auto lastStep = length + NumStages - 1;
    for (int t = 0; t < lastStep; ++t)
    {
        const auto first = t - length + 1 > 0 ? t - length + 1 : 0;
        const auto last = t < NumStages - 1 ? t : NumStages - 1;
        if (first == 0 && last == NumStages - 1) // constant bounds, so the full steps unroll
            step (t, 0, NumStages - 1);
        else
            step (t, first, last);
    }

    for (int k = 0; k < NumStages; ++k)
        lanes[k].store (stages[k]);
}

template <bool Measures, int... Counts>
void dispatch (const CascadeStage* stages, int numStages, StereoPiece& piece, std::integer_sequence<int, Counts...>) noexcept
{
    ((numStages == Counts + 1 ? runWave<Counts + 1, Measures> (stages, piece) : void()), ...);
}
} // namespace

void runCascade (const CascadeStage* stages, int numStages, StereoPiece& piece) noexcept
{
    constexpr auto counts = std::make_integer_sequence<int, maxCascadeStages> {};
    const auto measures = std::any_of (stages, stages + numStages, [] (const CascadeStage& s) { return s.squares != nullptr; });
    if (measures)
        dispatch<true> (stages, numStages, piece, counts);
    else
        dispatch<false> (stages, numStages, piece, counts);
}
} // namespace lorvel
