#pragma once

#include "dsp/Coeffs.h"
#include "dsp/StereoPiece.h"

namespace lorvel
{
/** One section of a cascade run: the coefficients to use and the state they update. A measuring
    section passes its input on unchanged and adds the squares of its own output, per channel,
    to `squares` (a detector listening at that point of the cascade). */
struct CascadeStage
{
    const Coeffs* coeffs;
    BiquadState* state;
    double* squares = nullptr; // two doubles, 16-byte aligned, or null for a filtering section
};

/** The most sections a cascade runs: every section of the layout and a measuring one per band. */
inline constexpr int maxCascadeStages = numLayoutSections + numBands;

/** Runs `piece` through `numStages` sections in order (at most `maxCascadeStages`), in transposed direct
    form II, rounding to float between sections. The result is bit-identical to filtering each
    channel through one section after the other; the sections are run as staggered waves (section
    k works on sample t - k while section 0 works on sample t) so their recursions overlap: on
    512-bit vectors where the processor has them, else in waves of at most `longestPairWave`. */
void runCascade (const CascadeStage* stages, int numStages, StereoPiece& piece) noexcept;

/** The longest wave on (left, right) pairs: longer ones would keep less of their state in registers. */
inline constexpr int longestPairWave = 11;
} // namespace lorvel
