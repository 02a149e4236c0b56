/*
 * Runs prepared processors through blocks of changing size and counts the heap and lock calls made
 * inside processBlock alone. Each entry of the feature table gives a setup, applied before
 * prepareToPlay, and an optional automation, applied between blocks. The block loop makes its
 * signal and buffers first and opens the watch only around the call, so the harness's own
 * allocations stay out of the counts. The first test shows that the watch does count, without
 * which the zeros the other tests demand would prove nothing.
 */
#include "tests/realtime/AudioThreadWatch.h"
#include "tests/support/ProcessorRig.h"

namespace
{
using Setup = std::function<void (LorvelProcessor&)>;
// Called before each block with the block's index, outside the watched call, as automation would.
using Automation = std::function<void (LorvelProcessor&, int)>;

constexpr double rate = 48000.0;
constexpr int numBlocks = 40;

// One configuration to watch. An empty `automation` is allowed and means that nothing changes
// between blocks.
struct Feature
{
    const char* name;
    int numSidechain;
    Setup setup;
    Automation automation;
};

void dynamicBands (LorvelProcessor& processor)
{
    for (int band = 0; band < lorvel::numBands; ++band)
    {
        rig::set (processor, lorvelparams::bandId (band, "on"), 1.0f);
        // Types wrap round over the bands: band 0 gets type 0, and the band whose index equals
        // numBandTypes gets type 0 again.
        rig::set (processor, lorvelparams::bandId (band, "type"), (float) (band % lorvelparams::numBandTypes));
        rig::set (processor, lorvelparams::bandId (band, "dynOn"), 1.0f);
        rig::set (processor, lorvelparams::bandId (band, "dynThresh"), -50.0f);
    }
}

void suppressor (LorvelProcessor& processor, bool key)
{
    rig::set (processor, "supOn", 1.0f);
    rig::set (processor, "supKey", key ? 1.0f : 0.0f);
}

// Steps through `values`, one every `blocks` blocks, and starts over at the end. With 3 and { 0, 1
// }, block 0 sets 0, block 3 sets 1 and block 6 sets 0 again. `values` must not be empty, as its
// size is the divisor.
Automation every (int blocks, const char* id, std::vector<float> values)
{
    // Captured by value, since the returned function outlives these arguments. `id` is copied as a
    // pointer only, so it must point to something lasting, such as a literal.
    return [=] (LorvelProcessor& processor, int block)
    {
        if (block % blocks == 0)
            rig::set (processor, id, values[(size_t) (block / blocks) % values.size()]);
    };
}

const std::vector<Feature>& features()
{
    // Built once, on first use, and kept for the whole run. The entry with everything on must stay
    // last, because the test of long blocks takes it with back(). The audition entry holds each
    // mode for four blocks: blocks 0 to 3 use mode 0, 4 to 7 mode 1, and block 16 returns to mode
    // 0.
    static const std::vector<Feature> list {
        { "all bands dynamic", 0, dynamicBands, {} },
        { "pass filters at 96 dB/oct", 0, [] (LorvelProcessor& p) { rig::setEveryEqFeature (p); }, {} },
        { "suppressor on its own signal", 0, [] (LorvelProcessor& p) { suppressor (p, false); }, {} },
        { "suppressor keyed by a sidechain", 2, [] (LorvelProcessor& p) { suppressor (p, true); }, {} },
        { "suppressor keyed, no sidechain", 0, [] (LorvelProcessor& p) { suppressor (p, true); }, {} },
        { "suppressor listening to what it removes", 0, [] (LorvelProcessor& p) { suppressor (p, false); rig::set (p, "supDelta", 1.0f); }, {} },
        { "suppressor switched on and off", 1, [] (LorvelProcessor& p) { suppressor (p, true); }, every (3, "supOn", { 0.0f, 1.0f }) },
        { "live", 0, [] (LorvelProcessor& p) { suppressor (p, false); rig::set (p, "live", 1.0f); }, {} },
        { "delta", 0, [] (LorvelProcessor& p) { rig::setEveryFeature (p); rig::set (p, "delta", 1.0f); }, {} },
        { "bypass fading in and out", 0, [] (LorvelProcessor& p) { rig::setEveryFeature (p); }, every (7, "bypass", { 0.0f, 1.0f }) },
        { "gain match", 0, [] (LorvelProcessor& p) { rig::set (p, "gainMatch", 1.0f); rig::set (p, "inGain", 6.0f); }, {} },
        { "true peak", 0, [] (LorvelProcessor& p) { p.ioStage().truePeak.store (true); }, {} },
        { "every spectrum mode", 0, [] (LorvelProcessor&) {}, every (2, "spectrum", { 0.0f, 1.0f, 2.0f }) },
        { "every audition mode", 0, [] (LorvelProcessor&) {}, [] (LorvelProcessor& p, int block) { p.soloMode.store (block / 4 % 4); } },
        { "everything at once", 2, [] (LorvelProcessor& p)
          {
              // Comes first, so that the settings after it have the last word.
              rig::setEveryFeature (p);
              rig::set (p, "supKey", 1.0f);
              rig::set (p, "delta", 1.0f);
              p.ioStage().truePeak.store (true);
              p.soloMode.store (lorvel::SoloFilter::bandPass);
          }, every (9, "bypass", { 0.0f, 1.0f }) },
    };
    return list;
}

/** Processes blocks of `blockSize(index)` samples of programme material, watching only the
    processBlock calls; returns the calls counted in each block. */
std::vector<audiothreadwatch::Counts> watchBlocks (LorvelProcessor& processor, const Automation& automation,
                                                  int numBlocksToRun, const std::function<int (int)>& blockSize)
{
    // processBlock works in place, so one buffer must hold the inputs, sidechain included, as well
    // as the outputs.
    const auto numChannels = std::max (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
    // The sizes are walked once beforehand, so that signal and buffer fit the largest block.
    auto largest = 0;
    for (int block = 0; block < numBlocksToRun; ++block)
        largest = std::max (largest, blockSize (block));
    const auto signal = rig::programme (numChannels, largest, rate, 31);

    juce::AudioBuffer<float> buffer (numChannels, largest);
    juce::MidiBuffer midi;
    std::vector<audiothreadwatch::Counts> counts;
    for (int block = 0; block < numBlocksToRun; ++block)
    {
        // Calling an empty std::function would throw.
        if (automation)
            automation (processor, block);
        const auto n = blockSize (block);
        // The last argument keeps the existing memory when the block shrinks. Each block then
        // plays the signal again from its first sample, which is why the signal need only be as
        // long as the largest block.
        buffer.setSize (numChannels, n, false, false, true);
        for (int ch = 0; ch < numChannels; ++ch)
            buffer.copyFrom (ch, 0, signal[(size_t) ch].data(), n);

        audiothreadwatch::start();
        processor.processBlock (buffer, midi);
        // stop() runs before push_back, so growth of the vector is not counted.
        counts.push_back (audiothreadwatch::stop());
    }
    return counts;
}
} // namespace

TEST (AudioThread, TheWatchSeesAllocationsAndLocks)
{
    audiothreadwatch::start();
    // The vector object and its 100 floats are separate allocations, so this pair normally makes
    // two allocations and two frees. The bound of 2 still holds if the compiler leaves out one new
    // and delete pair, as the language permits.
    auto* allocated = new std::vector<float> (100);
    delete allocated;
    juce::CriticalSection mutex;
    {
        const juce::ScopedLock lock (mutex);
    }
    const auto counts = audiothreadwatch::stop();
    EXPECT_GE (counts.heapCalls, 2);
    // In sanitizer builds the mutex functions are not replaced, so the lock count stays 0 there.
    if (audiothreadwatch::watchesTheCLibrary())
    {
        EXPECT_GE (counts.lockCalls, 1);
    }
}

// Once prepared, no block up to the promised size allocates, frees or locks, whatever is switched on.
TEST (AudioThread, ProcessBlockNeitherAllocatesNorLocksOncePrepared)
{
    // 16384: past the delta stage's own minimum, so its buffers must come from the promise.
    for (const auto promised : { 1, 32, 441, 512, 4096, 16384 })
    {
        for (const auto& feature : features())
        {
            SCOPED_TRACE (juce::String (feature.name) + ", blocks up to " + juce::String (promised));
            // A new processor each time, so that memory grown for one feature cannot hide an
            // allocation in the next.
            auto processor = rig::makeProcessor (2, feature.numSidechain);
            feature.setup (*processor);
            processor->prepareToPlay (rate, promised);

            // Full blocks, with now and then a shorter one, as hosts do around loop points.
            const auto sizes = [promised] (int block) { return block % 5 == 4 ? 1 + (promised * 3 / 7) : promised; };
            // For a promise of 512 every fifth block has 1 + 1536 / 7 = 220 samples; for a promise
            // of 1 it stays at 1. Blocks of one sample get 160 rounds instead of 40, as each moves
            // the signal on so little.
            const auto counts = watchBlocks (*processor, feature.automation, promised == 1 ? 4 * numBlocks : numBlocks, sizes);
            for (size_t block = 0; block < counts.size(); ++block)
            {
                ASSERT_EQ (counts[block].heapCalls, 0) << "block " << block;
                ASSERT_EQ (counts[block].lockCalls, 0) << "block " << block;
            }
        }
    }
}

// A block longer than promised allocates nothing either: the block frame cuts it into parts the
// buffers sized at construction already hold.
TEST (AudioThread, ABlockLongerThanPromisedAllocatesNothing)
{
    for (const auto longBlock : { 2048, 16384, 100000 })
    {
        SCOPED_TRACE (juce::String ("blocks of ") + juce::String (longBlock) + " after a promise of 512");
        const auto& everything = features().back();
        auto processor = rig::makeProcessor (2, everything.numSidechain);
        everything.setup (*processor);
        processor->prepareToPlay (rate, 512);

        // Long blocks alternate with promised ones, so the return to the normal size is watched as
        // well as the jump.
        const auto sizes = [longBlock] (int block) { return block % 2 == 0 ? longBlock : 512; };
        // The automation is left empty on purpose: the entry's setup applies, but its bypass
        // switching does not.
        const auto counts = watchBlocks (*processor, {}, 6, sizes);
        for (size_t block = 0; block < counts.size(); ++block)
        {
            EXPECT_EQ (counts[block].heapCalls, 0) << "block " << block;
            EXPECT_EQ (counts[block].lockCalls, 0) << "block " << block;
        }
    }
}
