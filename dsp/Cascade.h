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

/** Runs `piece` through `numStages` sections in order (at most `maxCascadeStages`), in transposed direct
    form II, rounding to float between sections. The result is bit-identical to filtering each
    channel through one section after the other; the sections are run as a staggered wave (section
    k works on sample t - k while section 0 works on sample t) so their recursions overlap. */
void runCascade (const CascadeStage* stages, int numStages, StereoPiece& piece) noexcept;

inline constexpr int maxCascadeStages = 11;
} // namespace lorvel
