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

/** Section k works on sample t - k while section 0 takes sample t: the sections' recursions are
    independent within a step, so they overlap. `waiting[k]` is the sample section k takes next,
    made by section k - 1 in the previous step. */
template <int NumStages, bool Measures>
class Wave
{
public:
    Wave (const CascadeStage* stagesIn, StereoPiece& piece) noexcept
        : stages (stagesIn), pairs (piece.pairs), length (piece.length)
    {
        for (int k = 0; k < NumStages; ++k)
            lanes[k] = Lanes<Measures> (stages[k]);
    }

    ~Wave()
    {
        for (int k = 0; k < NumStages; ++k)
            lanes[k].store (stages[k]);
    }

    /** Every step's shape known at compile time, so the sections stay out of memory: needs a
        piece at least as long as the ramp in and out. */
    void runUnrolled() noexcept
    {
        rampIn (std::make_integer_sequence<int, NumStages - 1> {});
        for (int t = NumStages - 1; t < length; ++t)
            step<0, NumStages - 1> (t);
        rampOut (std::make_integer_sequence<int, NumStages - 1> {});
    }

    static constexpr int shortestUnrolled = NumStages - 1;

    void runAnyLength() noexcept
    {
        for (int t = 0; t < length + NumStages - 1; ++t)
        {
            // Going from the last section down lets each one take its input before the one
            // before it replaces it.
            for (int k = std::min (t, NumStages - 1); k >= std::max (0, t - length + 1); --k)
            {
                const auto y = lanes[k].tick (k == 0 ? _mm_load_pd (pairs + 2 * t) : waiting[k]);
                if (k == NumStages - 1)
                    _mm_store_pd (pairs + 2 * (t - k), y);
                else
                    waiting[k + 1] = y;
            }
        }
    }

private:
    template <int K>
    void tick (int t) noexcept
    {
        const auto y = lanes[K].tick (K == 0 ? _mm_load_pd (pairs + 2 * t) : waiting[K]);
        if constexpr (K == NumStages - 1)
            _mm_store_pd (pairs + 2 * (t - K), y);
        else
            waiting[K + 1] = y;
    }

    template <int Last, int... Offsets>
    void stepDown (int t, std::integer_sequence<int, Offsets...>) noexcept
    {
        (tick<Last - Offsets> (t), ...);
    }

    template <int First, int Last>
    void step (int t) noexcept
    {
        stepDown<Last> (t, std::make_integer_sequence<int, Last - First + 1> {});
    }

    template <int... Ts>
    void rampIn (std::integer_sequence<int, Ts...>) noexcept
    {
        (step<0, Ts> (Ts), ...);
    }

    template <int... Es>
    void rampOut (std::integer_sequence<int, Es...>) noexcept
    {
        (step<Es + 1, NumStages - 1> (length + Es), ...);
    }

    const CascadeStage* stages;
    double* const pairs;
    const int length;
    Lanes<Measures> lanes[(size_t) NumStages];
    __m128d waiting[(size_t) NumStages];
};

template <int NumStages, bool Measures>
void runWave (const CascadeStage* stages, StereoPiece& piece) noexcept
{
    Wave<NumStages, Measures> wave (stages, piece);
    if (piece.length >= Wave<NumStages, Measures>::shortestUnrolled)
        wave.runUnrolled();
    else
        wave.runAnyLength();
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
