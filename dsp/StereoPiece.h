#pragma once

namespace lorvel
{
/** A stretch of up to 256 samples of two channels, interleaved as (left, right) pairs of doubles
    so that both channels go through each section together. Values are always float-representable:
    every section rounds its output as it would when writing a float buffer. */
struct StereoPiece
{
    static constexpr int capacity = 256;

    alignas (16) double pairs[2 * capacity];
    int length = 0;
};

/** The recursion state of one biquad for both channels. */
struct BiquadState
{
    alignas (16) double s1[2] {};
    alignas (16) double s2[2] {};
};
} // namespace lorvel
