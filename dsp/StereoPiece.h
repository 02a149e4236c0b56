#pragma once

namespace lorvel
{
/** Up to 32 samples of two channels, interleaved as (left, right) pairs of doubles so that both
    channels go through each section together. Values are always float-representable: every
    section rounds its output as it would when writing a float buffer. */
struct StereoPiece
{
    static constexpr int maxLength = 32;

    alignas (16) double pairs[2 * maxLength];
    int length = 0;
};

/** The recursion state of one biquad for both channels. */
struct BiquadState
{
    alignas (16) double s1[2] {};
    alignas (16) double s2[2] {};
};
} // namespace lorvel
