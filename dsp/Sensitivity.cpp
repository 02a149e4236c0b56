#include "dsp/Sensitivity.h"

#include <array>
#include <cstddef>

namespace lorvel
{
const char* sensitivityParamId (int k)
{
    static constexpr std::array<const char*, numSensitivityPoints> ids {
        "supS8", "supS9", "supS0", "supS1", "supS2", "supS3", "supS4", "supS5", "supS6", "supS7"
    };
    return ids[(std::size_t) k];
}
} // namespace lorvel
