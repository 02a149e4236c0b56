#pragma once

#include "dsp/Coeffs.h"

#include <cstddef>

namespace lorvel
{
/** Transposed direct form II over float samples in double precision, `NumChannels` channels
    side by side so their independent recursions overlap. */
template <size_t NumChannels>
inline void filterSection (const Coeffs& c, double* s1, double* s2, float* const* channels, int start, int numSamples) noexcept
{
    double z1[NumChannels], z2[NumChannels];
    for (size_t ch = 0; ch < NumChannels; ++ch)
    {
        z1[ch] = s1[ch];
        z2[ch] = s2[ch];
    }

    for (int i = start; i < start + numSamples; ++i)
    {
        for (size_t ch = 0; ch < NumChannels; ++ch)
        {
            const double x = channels[ch][i];
            const auto y = c.b0 * x + z1[ch];
            z1[ch] = c.b1 * x - c.a1 * y + z2[ch];
            z2[ch] = c.b2 * x - c.a2 * y;
            channels[ch][i] = (float) y;
        }
    }

    for (size_t ch = 0; ch < NumChannels; ++ch)
    {
        s1[ch] = z1[ch];
        s2[ch] = z2[ch];
    }
}
} // namespace lorvel
