#pragma once

namespace lorvel
{
/** 0 at 0 and 1 at 1, flat at both ends: the easing of every soft transition in the DSP. */
inline constexpr double smoothstep (double x) noexcept
{
    return x * x * (3.0 - 2.0 * x);
}
} // namespace lorvel
