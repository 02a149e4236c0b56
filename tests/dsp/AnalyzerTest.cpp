/*
 * Checks the spectrum display's two halves: the analyser that turns 8192 samples into 4096 decibel
 * values, and the tap that mixes audio blocks to mono and hands back the latest half of its ring.
 * The analyser is fed sines and silence with known results. The tap is fed streams whose samples
 * can be computed from their position, so a lost, repeated or shifted sample shows up.
 */
#include "SignalHelpers.h"

#include "dsp/AnalyzerFft.h"
#include "dsp/AnalyzerTap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace testsupport;

TEST (SpectrumAnalyzer, FullScaleSineAtABinCentreReadsZeroDecibels)
{
    SpectrumAnalyzer analyzer;
    std::vector<float> result;
    for (const auto bin : { 40, 371, 2048, 4000 })
    {
        // The bins lie 48000 / 8192 = 5.86 Hz apart, so bin 2048 is 12000 Hz. A frame then holds a
        // whole number of cycles, and only the window spreads the tone.
        const auto frame = sine (bin * 48000.0 / 8192.0, 1.0, 48000.0, 8192);
        analyzer.analyse (frame.data(), result);
        ASSERT_EQ (result.size(), 4096u);
        EXPECT_NEAR (result[(size_t) bin], 0.0f, 0.1f) << "bin " << bin;
        // A Hann window gives the bins beside a centred tone half its amplitude, and 20 * log10
        // (0.5) is -6.02 dB. Three bins away its ideal response is zero.
        EXPECT_NEAR (result[(size_t) bin + 1], -6.02f, 0.1f) << "Hann neighbour of bin " << bin;
        EXPECT_LT (result[(size_t) bin + 3], -60.0f) << "bin " << bin;
    }
}

TEST (SpectrumAnalyzer, SilenceReadsTheFloorAndTheResultIsResized)
{
    SpectrumAnalyzer analyzer;
    const std::vector<float> silence (8192, 0.0f);
    // Starts too long and filled with 5, so values left over from before would fail the checks.
    std::vector<float> result (10000, 5.0f);
    analyzer.analyse (silence.data(), result);
    ASSERT_EQ (result.size(), 4096u);
    EXPECT_TRUE (std::all_of (result.begin(), result.end(), [] (float db) { return db == -120.0f; }));
}

TEST (SpectrumTap, KeepsTheLatestHalfRingOfTheMonoMixOldestFirst)
{
    auto tap = std::make_unique<SpectrumTap>();
    const int total = 20000;
    std::vector<float> left (total), right (total);
    for (int i = 0; i < total; ++i)
    {
        left[(size_t) i] = (float) i;
        right[(size_t) i] = (float) (i % 7);
    }

    // Twenty blocks of 999 and a last one of 20, so the writes do not line up with the ring's end.
    for (int start = 0; start < total; start += 999)
    {
        const float* channels[] { left.data() + start, right.data() + start };
        tap->push (channels, 2, std::min (999, total - start));
    }

    std::vector<float> frame (8192);
    tap->copyLatestHalf (frame.data());
    for (int i = 0; i < 8192; i += 97)
    {
        // The first frame sample is stream sample 20000 - 8192 = 11808. The sums are small whole
        // numbers and their halves are exact in a float, so equality can be asked for.
        const auto n = total - 8192 + i;
        EXPECT_EQ (frame[(size_t) i], ((float) n + (float) (n % 7)) / 2.0f) << i;
    }

    const float* mono[] { right.data() };
    // 8192 samples replace the whole half ring, so nothing of the stereo stream may remain.
    tap->push (mono, 1, 8192);
    tap->copyLatestHalf (frame.data());
    EXPECT_TRUE (std::equal (frame.begin(), frame.end(), right.begin()));

    // With no channels the tap must write silence without touching the null pointer.
    tap->push (nullptr, 0, 8192);
    tap->copyLatestHalf (frame.data());
    EXPECT_TRUE (std::all_of (frame.begin(), frame.end(), [] (float x) { return x == 0.0f; }));
}

namespace
{
struct TapCase
{
    int numChannels;
    std::vector<int> blockSizes; // repeated until the stream ends
};

} // namespace

// After every block, whatever its size and wherever it leaves the ring's end, the editor's frame is
// the mono mix of the latest half ring, sample for sample.
TEST (SpectrumTap, FrameIsTheLatestMonoMixAfterEveryBlock)
{
    // The sizes cover blocks below, at and above the ring's 16384 samples, mono, and no channels
    // at all.
    const std::vector<TapCase> cases {
        { 2, { 999 } },
        { 2, { 1, 255, 256, 257, 4096 } },
        { 2, { 16384, 20000, 3 } },
        { 1, { 300, 7000 } },
        { 0, { 5000 } },
    };
    constexpr int total = 60000;
    constexpr int half = SpectrumTap::ringSize / 2;

    for (const auto& c : cases)
    {
        std::vector<float> left (total), right (total);
        for (int i = 0; i < total; ++i)
        {
            left[(size_t) i] = (float) (i % 1009) - 500.0f;
            right[(size_t) i] = (float) (i % 7) * 0.25f;
        }
        const auto mono = [&] (int n)
        {
            // Before the half ring has filled, its older part is still zero: after 999 samples,
            // frame sample 0 stands for stream sample -7193.
            if (n < 0 || c.numChannels == 0)
                return 0.0f;
            return c.numChannels == 1 ? left[(size_t) n] : (left[(size_t) n] + right[(size_t) n]) / 2.0f;
        };

        auto tap = std::make_unique<SpectrumTap>();
        std::vector<float> frame (half);
        int written = 0;

        for (size_t block = 0; written < total; ++block)
        {
            const auto n = std::min (c.blockSizes[block % c.blockSizes.size()], total - written);
            const float* channels[] { left.data() + written, right.data() + written };
            tap->push (channels, c.numChannels, n);
            written += n;

            tap->copyLatestHalf (frame.data());
            for (int i = 0; i < half; ++i)
                ASSERT_EQ (frame[(size_t) i], mono (written - half + i))
                    << c.numChannels << " channels, " << written << " samples written, frame sample " << i;
        }
    }
}
