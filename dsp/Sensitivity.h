#pragma once

namespace lorvel
{
inline constexpr int numSensitivityPoints = 10;

/** Parameter ID of sensitivity point k (0 = lowest frequency). The IDs are rotated against the point
    order ("supS8" is point 0) and saved projects depend on that, so every reader goes through here. */
const char* sensitivityParamId (int k);
} // namespace lorvel
