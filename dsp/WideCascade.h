#pragma once

#include "dsp/Cascade.h"

namespace lorvel
{
#if defined(__x86_64__)
/** `runCascade` on 512-bit vectors, for processors with AVX-512 (F and DQ) only: the whole wave
    steps at once, four sections to a vector, so all of a long cascade's states stay in the 32
    registers and a section's input is mostly at its own lanes of the vector before. Every
    section's arithmetic and rounding are the pair path's, bit for bit. */
void runWideCascade (const CascadeStage* stages, int numStages, StereoPiece& piece) noexcept;
#endif
} // namespace lorvel
