#include "dsp/WindowKernels.h"

#include "family/WideVectors.h"

#include <algorithm>

namespace lorvel::kernels
{
// Plain loops over columns, which the compiler vectorises from scalar loads of the running sums
// (vector gathers measured slower here).

void windowMeans (const double* prefix, const WindowRefs& windows, int from, int to, float* out) noexcept
{
    family::wide::run ([&]
    {
        for (auto k = (size_t) from; k < (size_t) to; ++k)
            out[k] = (float) ((prefix[windows.end[k]] - prefix[windows.first[k]]) * windows.scale[k]);
    });
}

void ownSignalTargets (const double* prefix, const OwnSignalRefs& bins, float cutPerExcessDb, float maxCutDb,
                       int from, int to, float* targets) noexcept
{
    family::wide::run ([&]
    {
        for (auto k = (size_t) from; k < (size_t) to; ++k)
        {
            const auto bumpDb = (prefix[bins.bump.end[k]] - prefix[bins.bump.first[k]]) * bins.bump.scale[k];
        const auto first = prefix[bins.whole.first[k]];
        const auto end = prefix[bins.whole.end[k]];
        const auto surroundingsDb = std::max ({ (end - first) * bins.whole.scale[k],
                                                (prefix[bins.lowerEnd[k]] - first) * bins.lowerScale[k],
                                                (end - prefix[bins.upperFirst[k]]) * bins.upperScale[k] });
        const auto excessDb = (float) (bumpDb - surroundingsDb) - bins.thresholdDb[k];
        targets[k] = -std::min (cutPerExcessDb * std::max (excessDb, 0.0f), maxCutDb) * bins.shape[k];
        }
    });
}
} // namespace lorvel::kernels
