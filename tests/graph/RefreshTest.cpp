/*
 * Checks what a graph's refresh() leaves in its line buffers for a given processor state. Audio is
 * rendered first, then a parameter is set, and refresh() has to run before the buffers are read.
 * Spectrum lines that the mode leaves out hold -200 throughout, and a reduction curve with nothing
 * to show holds 0.
 */
#include "tests/graph/GraphRig.h"
#include "tests/support/ProcessorRig.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
// True for an empty vector too, so a size check has to go with it.
bool allEqual (const std::vector<float>& v, float value)
{
    return std::all_of (v.begin(), v.end(), [value] (float x)
                        { return x == value; });
}

/** A prepared processor that has run a second of programme, so both analyser taps hold sound. */
struct RunningGraph : GraphRig
{
    RunningGraph()
    {
        set ("spectrum", 2.0f);
        processor.prepareToPlay (48000.0, 512);
        run();
    }

    void run() { rig::render (processor, rig::programme (2, 48000, 48000.0, 7), {}, rig::fixedBlocks (512)); }
};
} // namespace

TEST (LorvelGraph, RefreshShowsTheSpectraTheModeAsksFor)
{
    struct Case
    {
        float mode;
        bool output, input;
    };
    for (const auto& c : { Case{ 2.0f, true, true }, Case{ 1.0f, true, false }, Case{ 0.0f, false, false } })
    {
        // A new rig for each mode, so no line is left over from the case before.
        RunningGraph r;
        r.set ("spectrum", c.mode);
        r.graph.refresh();
        ASSERT_EQ (r.graph.lineCount, 385);
        ASSERT_EQ (r.graph.outputLine.size(), 385u);
        ASSERT_EQ (r.graph.inputLine.size(), 385u);
        EXPECT_EQ (allEqual (r.graph.outputLine, -200.0f), !c.output) << "mode " << c.mode;
        EXPECT_EQ (allEqual (r.graph.inputLine, -200.0f), !c.input) << "mode " << c.mode;

        // A new width starts the lines over from the no-data marker, taken as it comes.
        r.graph.setSize (1000, 434);
        r.graph.refresh();
        EXPECT_EQ (r.graph.lineCount, 477);
        EXPECT_EQ (allEqual (r.graph.outputLine, -200.0f), !c.output);
    }
}

TEST (LorvelGraph, ReductionIsShownWhileTheSuppressorRunsAndZeroUntilItHasAFrame)
{
    RunningGraph r;
    // Switched on after the rig's first run, so the suppressor has processed nothing yet.
    r.set ("supOn", 1.0f);
    r.graph.refresh();
    EXPECT_TRUE (r.graph.showReduction);
    EXPECT_TRUE (allEqual (r.graph.reduction, 0.0f)) << "no frame yet";

    r.run();
    ASSERT_TRUE (r.processor.supActive.load());
    r.graph.refresh();
    ASSERT_EQ (r.graph.reductionRaw.size(), 2049u);
    // A stride of 97 samples 22 of the 2049 bins, from 0 to 2037.
    for (int k = 0; k < 2049; k += 97)
        EXPECT_EQ (r.graph.reductionRaw[(size_t) k], r.processor.getSuppressor().reductionDbAt (k)) << k;
    EXPECT_EQ (r.graph.reduction.size(), 385u);
    EXPECT_TRUE (std::all_of (r.graph.reduction.begin(), r.graph.reduction.end(), [] (float v)
                              { return v <= 0.0f; }));

    // supOn stays at 1 here, so live alone must hide the curve and clear the values of the last
    // refresh.
    r.set ("live", 1.0f);
    r.graph.refresh();
    EXPECT_FALSE (r.graph.showReduction) << "the suppressor does not run live";
    EXPECT_TRUE (allEqual (r.graph.reduction, 0.0f));
}
