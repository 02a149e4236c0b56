#include "dsp/KeyPowerFft.h"
#include "dsp/PairFft.h"
#include "dsp/RealFft.h"
#include "family/WideVectors.h"
#include "tests/dsp/SignalHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
constexpr int order = 12;
constexpr int size = 1 << order;
constexpr int numBins = size / 2 + 1;

struct Frames
{
    const char* name;
    std::vector<float> a, b;
};

std::vector<Frames> frameCases()
{
    // The sine ends up at amplitude 100 beside noise of 0.001, a ratio of 100 dB, so rounding or
    // leakage from the loud frame into the quiet one would show.
    auto loudSine = testsupport::sine (1000.0, 1.0, 48000.0, size);
    for (auto& x : loudSine)
        x *= 100.0f;
    return {
        { "noise and noise", testsupport::noise (1, 0.5, size), testsupport::noise (2, 0.5, size) },
        { "noise and silence", testsupport::noise (3, 0.5, size), std::vector<float> (size, 0.0f) },
        { "a loud sine beside quiet noise", loudSine, testsupport::noise (4, 1.0e-3, size) },
    };
}

/** Gains of 0 dB, of a smooth cut and of random cuts down to -24 dB, per bin 0 .. N / 2. */
std::vector<std::vector<float>> gainCases()
{
    std::vector<float> unity (numBins, 1.0f), smooth (numBins), random (numBins);
    // Values in -12 .. 12 become cuts of -24 .. 0 dB once 12 is subtracted below, so neighbouring
    // bins can differ by almost 24 dB.
    auto cutsDb = testsupport::noise (5, 12.0, numBins);
    for (size_t k = 0; k < (size_t) numBins; ++k)
    {
        smooth[k] = (float) std::pow (10.0, -12.0 * std::sin (0.01 * (double) k) * std::sin (0.01 * (double) k) / 20.0);
        random[k] = (float) std::pow (10.0, (cutsDb[k] - 12.0f) / 20.0);
    }
    return { unity, smooth, random };
}

/** The frame's spectrum from the real transform, interleaved. */
std::vector<float> realSpectrum (lorvel::RealFft& fft, const std::vector<float>& frame)
{
    // The transform works in place: samples fill the first half, then interleaved real and
    // imaginary parts replace them, hence twice the size.
    std::vector<float> data (2 * size, 0.0f);
    std::copy (frame.begin(), frame.end(), data.begin());
    fft.performRealOnlyForwardTransform (data.data());
    return data;
}

float binPower (const float* spectrum, size_t bin) { return spectrum[2 * bin] * spectrum[2 * bin] + spectrum[2 * bin + 1] * spectrum[2 * bin + 1]; }

std::uint32_t bitsOf (float x)
{
    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof bits);
    return bits;
}

// Interleaves a as the real and b as the imaginary parts. It must run before each forward(), since
// inverse results are read from this same buffer.
void loadPair (lorvel::PairFft& pair, const Frames& frames)
{
    auto* packed = pair.frames();
    for (size_t i = 0; i < (size_t) size; ++i)
    {
        packed[2 * i] = frames.a[i];
        packed[2 * i + 1] = frames.b[i];
    }
}
} // namespace

// With Z = A + jB the cross terms cancel between a bin and its mirror, so |Z[k]|^2 + |Z[N - k]|^2
// = 2 (|A[k]|^2 + |B[k]|^2).
TEST (PairFft, PowersOfBothFramesFollowFromThePackedSpectrum)
{
    lorvel::RealFft real (order);
    lorvel::PairFft pair (order);
    for (const auto& frames : frameCases())
    {
        SCOPED_TRACE (frames.name);
        const auto a = realSpectrum (real, frames.a), b = realSpectrum (real, frames.b);
        loadPair (pair, frames);
        pair.forward();
        const auto* z = pair.spectrum();

        auto loudest = 0.0f;
        for (size_t k = 0; k < (size_t) numBins; ++k)
            loudest = std::max (loudest, binPower (a.data(), k) + binPower (b.data(), k));
        for (size_t k = 0; k < (size_t) numBins; ++k)
        {
            const auto expected = binPower (a.data(), k) + binPower (b.data(), k);
            // The modulo makes bin 0 its own mirror: 4096 - 0 wraps to 0 instead of reading past
            // the spectrum. Bin 2048 also pairs with itself.
            const auto packed = 0.5f * (binPower (z, k) + binPower (z, (size_t) (size - (int) k) % size));
            // Rounding in either transform is relative to the loudest bin, not to each bin.
            ASSERT_NEAR (packed, expected, 1.0e-5f * loudest + 1.0e-6f * expected) << "bin " << k;
        }
    }
}

TEST (PairFft, SharedGainsGiveEachFrameItsOwnFilteredResult)
{
    lorvel::RealFft real (order);
    lorvel::PairFft pair (order);
    for (const auto& frames : frameCases())
        for (const auto& gains : gainCases())
        {
            SCOPED_TRACE (testing::Message() << frames.name << ", gain at bin 100: " << gains[100]);
            // Each frame on its own: the real transform, the gains, the scaled inverse.
            std::vector<std::vector<float>> expected;
            for (const auto* frame : { &frames.a, &frames.b })
            {
                auto spectrum = realSpectrum (real, *frame);
                for (size_t k = 0; k < (size_t) numBins; ++k)
                {
                    spectrum[2 * k] *= gains[k];
                    spectrum[2 * k + 1] *= gains[k];
                }
                real.performRealOnlyInverseTransform (spectrum.data());
                expected.emplace_back (spectrum.begin(), spectrum.begin() + size);
            }

            loadPair (pair, frames);
            pair.forward();
            auto* z = pair.spectrum();
            for (size_t j = 0; j < (size_t) size; ++j)
            {
                // Bins j and N - j must get the same real gain, or the two frames would mix: j =
                // 4095 takes gains[1], just as j = 1 does.
                const auto gain = gains[std::min (j, (size_t) size - j)];
                z[2 * j] *= gain;
                z[2 * j + 1] *= gain;
            }
            pair.inverse();

            // The louder frame sets the tolerance for both, as they share one transform: with the
            // sine at 100 it is about 1e-4.
            auto peak = 0.0f;
            for (const auto& frame : { frames.a, frames.b })
                for (const auto x : frame)
                    peak = std::max (peak, std::abs (x));
            // The pair's inverse is unscaled, so its output is divided by N before the comparison.
            const auto* out = pair.frames();
            for (size_t i = 0; i < (size_t) size; ++i)
                for (size_t c = 0; c < 2; ++c)
                    ASSERT_NEAR (out[2 * i + c] / (float) size, expected[c][i], 1.0e-6f * peak) << "frame " << c << ", sample " << i;
        }
}

TEST (KeyPowerFft, PowerSpectrumMatchesTheRealTransform)
{
    lorvel::RealFft real (order);
    lorvel::KeyPowerFft key (order);
    for (const auto& frames : frameCases())
        for (const auto* frame : { &frames.a, &frames.b })
        {
            SCOPED_TRACE (frames.name);
            const auto spectrum = realSpectrum (real, *frame);
            std::copy (frame->begin(), frame->end(), key.input());
            std::vector<float> power (numBins);
            key.forwardPower (power.data());

            // With no partner frame the loudest bin comes from this frame alone, so the quiet
            // noise is held to its own scale here.
            auto loudest = 0.0f;
            for (size_t k = 0; k < (size_t) numBins; ++k)
                loudest = std::max (loudest, binPower (spectrum.data(), k));
            for (size_t k = 0; k < (size_t) numBins; ++k)
                ASSERT_NEAR (power[k], binPower (spectrum.data(), k), 1.0e-5f * loudest + 1.0e-5f * power[k]) << "bin " << k;
        }
}

TEST (KeyPowerFft, EveryVectorWidthGivesTheSamePowersBitForBit)
{
    using family::wide::Width;
    // Frames of 16 samples are too short for 256- and 512-bit vectors and take the bins one by one.
    for (const auto frameOrder : { order, 4 })
    {
        lorvel::KeyPowerFft key (frameOrder);
        const auto frameSize = (size_t) 1 << frameOrder;
        const auto powersAt = [&] (Width width, const std::vector<float>& frame)
        {
            family::wide::limit (width);
            std::copy_n (frame.begin(), frameSize, key.input());
            std::vector<float> power (frameSize / 2 + 1);
            key.forwardPower (power.data());
            family::wide::limit (Width::avx512);
            return power;
        };

        for (const auto& frames : frameCases())
            for (const auto* frame : { &frames.a, &frames.b })
            {
                const auto widest = powersAt (Width::avx512, *frame);
                for (const auto width : { Width::baseline, Width::avx2 })
                {
                    const auto narrower = powersAt (width, *frame);
                    const auto differs = std::mismatch (widest.begin(), widest.end(), narrower.begin(),
                                                        [] (float a, float b) { return bitsOf (a) == bitsOf (b); });
                    EXPECT_TRUE (differs.first == widest.end())
                        << frames.name << ", " << frameSize << " samples, width " << (int) width << ": bin "
                        << differs.first - widest.begin() << " is " << *differs.second << ", the widest path gives " << *differs.first;
                }
            }
    }
}
