#include "tests/support/ProcessorRig.h"

namespace
{
using rig::Channels;

constexpr int largestBlock = 8193;
constexpr int referenceBlock = 512;
constexpr int latency = LorvelProcessor::Suppressor::latencySamples;

std::unique_ptr<LorvelProcessor> preparedWithEveryFeature (double rate, int maxBlock, bool gainMatch)
{
    auto processor = rig::makeProcessor (2, 0);
    rig::setEveryFeature (*processor);
    rig::set (*processor, "gainMatch", gainMatch ? 1.0f : 0.0f);
    processor->prepareToPlay (rate, maxBlock);
    processor->ioStage().truePeak.store (true);
    return processor;
}

std::function<int()> varyingBlocks (juce::int64 seed)
{
    return [random = juce::Random (seed)]() mutable
    {
        // Mostly ordinary sizes, now and then a very short or the longest block.
        const auto pick = random.nextInt (10);
        return pick == 0 ? 1 + random.nextInt (3) : pick == 1 ? largestBlock : 1 + random.nextInt (1500);
    };
}

struct Difference
{
    long firstIndex = -1;
    double worstDb = -400.0; // the largest difference, relative to the reference's peak
};

Difference compare (const Channels& out, const Channels& reference)
{
    Difference result;
    auto peak = 0.0, worst = 0.0;
    for (size_t ch = 0; ch < out.size(); ++ch)
        for (size_t i = 0; i < out[ch].size(); ++i)
        {
            peak = std::max (peak, (double) std::abs (reference[ch][i]));
            const auto difference = std::abs ((double) out[ch][i] - reference[ch][i]);
            if (difference > 0.0 && result.firstIndex < 0)
                result.firstIndex = (long) i;
            worst = std::max (worst, difference);
        }
    if (worst > 0.0)
        result.worstDb = 20.0 * std::log10 (worst / peak);
    return result;
}
} // namespace

// The EQ and gain match run on their own 32-sample grid and the suppressor on its own frame count,
// so the sound does not depend on how the host cuts the stream: bit for bit, gain match included.
TEST (HostConditions, OutputDoesNotDependOnTheBlockSize)
{
    constexpr double rate = 48000.0;
    constexpr int length = 3 * largestBlock + 1000;
    const auto input = rig::programme (2, length, rate, 21);

    auto referenceProcessor = preparedWithEveryFeature (rate, referenceBlock, true);
    const auto reference = rig::render (*referenceProcessor, input, {}, rig::fixedBlocks (referenceBlock));
    ASSERT_EQ (rig::firstAbnormal (reference[0]), -1);

    struct Case
    {
        const char* name;
        int promised;
        std::function<int()> blocks;
    };
    const Case cases[] {
        { "1", 1, rig::fixedBlocks (1) },
        { "7", 7, rig::fixedBlocks (7) },
        { "32", 32, rig::fixedBlocks (32) },
        { "64", 64, rig::fixedBlocks (64) },
        { "511", 511, rig::fixedBlocks (511) },
        { "4096", 4096, rig::fixedBlocks (4096) },
        { "8193", largestBlock, rig::fixedBlocks (largestBlock) },
        { "varying", largestBlock, varyingBlocks (5) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("blocks of ") + c.name);
        auto processor = preparedWithEveryFeature (rate, c.promised, true);
        const auto out = rig::render (*processor, input, {}, c.blocks);
        const auto difference = compare (out, reference);
        EXPECT_EQ (difference.firstIndex, -1) << "largest difference " << difference.worstDb << " dB";
    }
}

// At every rate: finite output with everything on, the latency of 4096 samples, and a processed path
// delayed by exactly that much: with the suppressor at depth 0 and the EQ neutral, delta listening
// (the latency-aligned input minus the output) is silent once the first frame is through.
TEST (HostConditions, EveryRateGivesFiniteOutputAndKeepsTheLatencyRule)
{
    constexpr int length = 4 * latency;
    for (const auto rate : { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0, 384000.0 })
    {
        SCOPED_TRACE (juce::String (rate) + " Hz");
        const auto input = rig::programme (2, length, rate, 23);

        auto everything = preparedWithEveryFeature (rate, referenceBlock, true);
        EXPECT_EQ (everything->getLatencySamples(), latency);
        const auto out = rig::render (*everything, input, {}, rig::fixedBlocks (referenceBlock));
        for (size_t ch = 0; ch < 2; ++ch)
            EXPECT_EQ (rig::firstAbnormal (out[ch]), -1) << "channel " << ch;

        auto aligned = rig::makeProcessor (2, 0);
        rig::set (*aligned, "supOn", 1.0f);
        rig::set (*aligned, "supDepth", 0.0f);
        rig::set (*aligned, "delta", 1.0f);
        aligned->handleUpdateNowIfNeeded();
        aligned->prepareToPlay (rate, referenceBlock);
        EXPECT_EQ (aligned->getLatencySamples(), latency);
        const auto removed = rig::render (*aligned, input, {}, rig::fixedBlocks (referenceBlock));
        auto worst = 0.0f;
        for (const auto& channel : removed)
            for (auto i = (size_t) (2 * latency); i < channel.size(); ++i)
                worst = std::max (worst, std::abs (channel[i]));
        EXPECT_LT (worst, 1.0e-5f) << "delta listening is not silent: the paths are out of step";
    }
}

// Mono runs the same chain as stereo with two equal channels: the same samples come out.
TEST (HostConditions, MonoSoundsLikeStereoWithEqualChannels)
{
    constexpr double rate = 44100.0;
    const auto mono = rig::programme (1, 5 * latency, rate, 25);

    auto monoProcessor = rig::makeProcessor (1, 0);
    rig::setEveryFeature (*monoProcessor);
    monoProcessor->prepareToPlay (rate, referenceBlock);
    const auto monoOut = rig::render (*monoProcessor, mono, {}, rig::fixedBlocks (referenceBlock));

    auto stereoProcessor = preparedWithEveryFeature (rate, referenceBlock, true);
    const auto stereoOut = rig::render (*stereoProcessor, { mono[0], mono[0] }, {}, rig::fixedBlocks (referenceBlock));

    EXPECT_EQ (rig::firstAbnormal (monoOut[0]), -1);
    const auto difference = compare (monoOut, { stereoOut[0] });
    EXPECT_LT (difference.worstDb, -120.0) << "first difference at " << difference.firstIndex;
}

// A mono key on a stereo track, then the host takes the sidechain bus away between two blocks: the
// suppressor keeps running on a silent key, just as if the key had gone quiet.
TEST (HostConditions, ASidechainThatDisappearsActsAsASilentKey)
{
    constexpr double rate = 48000.0;
    constexpr size_t switchAt = 3 * latency;
    const auto all = rig::programme (3, 6 * latency, rate, 27);
    const Channels main { all[0], all[1] };

    const auto withKey = [&]
    {
        auto processor = rig::makeProcessor (2, 1);
        rig::setEveryFeature (*processor);
        rig::set (*processor, "supKey", 1.0f);
        processor->prepareToPlay (rate, referenceBlock);
        return processor;
    };
    const auto split = [&] (const Channels& channels, size_t from, size_t to)
    {
        Channels part;
        for (const auto& channel : channels)
            part.emplace_back (channel.begin() + (long) from, channel.begin() + (long) to);
        return part;
    };

    auto vanishing = withKey();
    auto out = rig::render (*vanishing, split (main, 0, switchAt), split ({ all[2] }, 0, switchAt), rig::fixedBlocks (referenceBlock));
    EXPECT_TRUE (vanishing->hasSidechain.load());
    ASSERT_TRUE (vanishing->setBusesLayout (rig::makeProcessor (2, 0)->getBusesLayout()));
    const auto rest = rig::render (*vanishing, split (main, switchAt, main[0].size()), {}, rig::fixedBlocks (referenceBlock));
    EXPECT_FALSE (vanishing->hasSidechain.load());
    for (size_t ch = 0; ch < 2; ++ch)
        out[ch].insert (out[ch].end(), rest[ch].begin(), rest[ch].end());

    auto key = all[2];
    std::fill (key.begin() + (long) switchAt, key.end(), 0.0f);
    auto quietKey = withKey();
    const auto expected = rig::render (*quietKey, main, { key }, rig::fixedBlocks (referenceBlock));

    for (size_t ch = 0; ch < 2; ++ch)
        EXPECT_EQ (rig::firstAbnormal (out[ch]), -1) << "channel " << ch;
    const auto difference = compare (out, expected);
    EXPECT_EQ (difference.firstIndex, -1) << "largest difference " << difference.worstDb << " dB";
}
