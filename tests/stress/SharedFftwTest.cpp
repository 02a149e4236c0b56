// The host may run other plug-ins that plan with the same shared FFTW library, knowing nothing of
// our code, while it constructs instances of ours on two threads at once. Meant to run under
// ThreadSanitizer as well; without FFTW's planner lock the library's heap is corrupted within a few
// rounds.
#include "processor/PluginProcessor.h"

#include <fftw3.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
constexpr int rounds = 20;

/** Plans, runs and destroys transforms of several sizes, as any FFTW user does, until `stop`.
    Returns how many transforms of an impulse came out wrong (each bin should be 1). */
int planAsAnotherPlugIn (const std::atomic<bool>& stop)
{
    int wrong = 0;
    for (int i = 0; ! stop.load(); ++i)
    {
        const auto size = 64 << (i % 8);
        auto* samples = fftwf_alloc_real ((size_t) size);
        auto* bins = fftwf_alloc_complex ((size_t) (size / 2 + 1));
        auto* forward = fftwf_plan_dft_r2c_1d (size, samples, bins, FFTW_ESTIMATE);
        auto* inverse = fftwf_plan_dft_c2r_1d (size, bins, samples, FFTW_ESTIMATE);

        std::fill (samples, samples + size, 0.0f);
        samples[0] = 1.0f;
        fftwf_execute (forward);
        for (int bin = 0; bin <= size / 2; ++bin)
            if (std::abs (bins[bin][0] - 1.0f) > 1e-5f || std::abs (bins[bin][1]) > 1e-5f)
                ++wrong;

        fftwf_destroy_plan (forward);
        fftwf_destroy_plan (inverse);
        fftwf_free (samples);
        fftwf_free (bins);
    }
    return wrong;
}

/** An instance as a host makes one: constructed, prepared, one block of a tone processed. */
bool constructAndPlay()
{
    LorvelProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (processor.getTotalNumInputChannels(), 256);
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            buffer.setSample (ch, i, 0.5f * std::sin (0.1f * (float) i));
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    return buffer.getMagnitude (0, 0, buffer.getNumSamples()) > 0.1f && ! buffer.hasBeenCleared();
}
} // namespace

TEST (SharedFftw, TwoInstancesConstructedAtOnceWhileAnotherPlugInPlans)
{
    for (int round = 0; round < rounds; ++round)
    {
        std::atomic<bool> stop { false };
        int wrongTransforms = 0;
        std::thread other ([&] { wrongTransforms = planAsAnotherPlugIn (stop); });
        bool secondPlays = false;
        std::thread second ([&secondPlays] { secondPlays = constructAndPlay(); });
        const auto firstPlays = constructAndPlay();
        second.join();
        stop = true;
        other.join();

        EXPECT_TRUE (firstPlays && secondPlays) << "round " << round;
        EXPECT_EQ (wrongTransforms, 0) << "round " << round;
    }
}
