#include "dsp/Cascade.h"

#include "dsp/DoublePair.h"
#include "dsp/WideCascade.h"
#include "family/WideVectors.h"

#include <algorithm>
#include <utility>

namespace lorvel
{
namespace
{
using namespace pair;

/** One section's coefficients broadcast to both lanes, with its state held in registers. */
template <bool Measures>
struct Lanes
{
    Lanes() = default;

    explicit Lanes (const CascadeStage& stage) noexcept
        : b0 (broadcast (stage.coeffs->b0)),
          b1 (broadcast (stage.coeffs->b1)),
          b2 (broadcast (stage.coeffs->b2)),
          a1 (broadcast (stage.coeffs->a1)),
          a2 (broadcast (stage.coeffs->a2)),
          s1 (load (stage.state->s1)),
          s2 (load (stage.state->s2)),
          squares (Measures && stage.squares != nullptr ? load (stage.squares) : zero()),
          measures (Measures && stage.squares != nullptr)
    {
    }

    void store (const CascadeStage& stage) const noexcept
    {
        pair::store (stage.state->s1, s1);
        pair::store (stage.state->s2, s2);
        if (Measures && measures)
            pair::store (stage.squares, squares);
    }

    /** y = b0 x + s1; s1 = b1 x - a1 y + s2; s2 = b2 x - a2 y, in exactly the scalar order,
        then y as a float would hold it. */
    DoublePair tick (DoublePair x) noexcept
    {
        const auto y = add (mul (b0, x), s1);
        s1 = add (sub (mul (b1, x), mul (a1, y)), s2);
        s2 = sub (mul (b2, x), mul (a2, y));
        if (Measures && measures)
        {
            squares = add (squares, mul (y, y));
            return x;
        }
        return roundToFloat (y);
    }

    DoublePair b0, b1, b2, a1, a2, s1, s2, squares;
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
                const auto y = lanes[k].tick (k == 0 ? load (pairs + 2 * t) : waiting[k]);
                if (k == NumStages - 1)
                    store (pairs + 2 * (t - k), y);
                else
                    waiting[k + 1] = y;
            }
        }
    }

private:
    template <int K>
    void tick (int t) noexcept
    {
        const auto y = lanes[K].tick (K == 0 ? load (pairs + 2 * t) : waiting[K]);
        if constexpr (K == NumStages - 1)
            store (pairs + 2 * (t - K), y);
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
    DoublePair waiting[(size_t) NumStages];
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

void runPairWave (const CascadeStage* stages, int numStages, StereoPiece& piece) noexcept
{
    constexpr auto counts = std::make_integer_sequence<int, longestPairWave> {};
    const auto measures = std::any_of (stages, stages + numStages, [] (const CascadeStage& s) { return s.squares != nullptr; });
    if (measures)
        dispatch<true> (stages, numStages, piece, counts);
    else
        dispatch<false> (stages, numStages, piece, counts);
}
} // namespace

void runCascade (const CascadeStage* stages, int numStages, StereoPiece& piece) noexcept
{
#if defined(__x86_64__) && defined(__SSE2__)
    if (family::wide::widest() == family::wide::Width::avx512)
    {
        runWideCascade (stages, numStages, piece);
        return;
    }
#endif

    // Waves of equal length: each one pays for its ramp at the start and end of the piece.
    const auto numWaves = (numStages + longestPairWave - 1) / longestPairWave;
    for (int wave = 0, begin = 0; wave < numWaves; ++wave)
    {
        const auto end = numStages * (wave + 1) / numWaves;
        runPairWave (stages + begin, end - begin, piece);
        begin = end;
    }
}
} // namespace lorvel
