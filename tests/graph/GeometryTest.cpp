/*
 * Checks the graph's geometry: `PlotAxis` maps frequency and gain to pixels and back, and the
 * graph builds node positions, hit tests and the tool strip on that mapping. Parameters are set
 * through `GraphRig` and the graph is then queried directly, without painting or mouse events.
 * Expected pixels are worked out for an 816 x 434 graph, so they depend on that size and on the
 * margins. Nodes are numbered with the bands first, from 0, and the two pass filters after them.
 */
#include "tests/graph/GraphRig.h"

#include <gtest/gtest.h>

namespace
{
using lorvelparams::bandId;

constexpr int highPass = 6;
constexpr int lowPass = 7;
} // namespace

TEST (PlotAxis, MapsTheDecadesAndTheRangeOntoThePlot)
{
    // 816 x 434: a 770 x 402 plot from (34, 10), centre line at 211.
    const auto plot = PlotAxis::forSize (816, 434, 12.0f);
    // The margins are 34 px left, 10 top, 12 right and 22 bottom, 46 and 32 px in total.
    EXPECT_EQ (plot.bounds(), juce::Rectangle<float> (34.0f, 10.0f, 770.0f, 402.0f));

    struct Case
    {
        double hz;
        float x;
    };
    // The axis spans three decades, so 200 Hz sits a third of the way along, and 632.455532 Hz,
    // which is 20 * sqrt (1000), in the middle.
    for (const auto& c : { Case{ 20.0, 34.0f }, Case{ 632.455532, 419.0f }, Case{ 20000.0, 804.0f }, Case{ 200.0, 34.0f + 770.0f / 3.0f } })
    {
        EXPECT_NEAR (plot.xOf (c.hz), c.x, 1.0e-3) << c.hz << " Hz";
        // The tolerance grows with the frequency, because on a logarithmic axis an error in x
        // becomes a relative error in Hz.
        EXPECT_NEAR (plot.freqAt (c.x), c.hz, c.hz * 1.0e-5) << c.x;
    }

    struct Level
    {
        float db, y;
    };
    // 12 dB take 201 px, so 6 dB lie 100.5 px above the centre at 211. The 24 dB row ends up
    // outside the plot: the axis itself does not clamp, in either direction.
    for (const auto& c : { Level{ 12.0f, 10.0f }, Level{ 0.0f, 211.0f }, Level{ -12.0f, 412.0f }, Level{ 6.0f, 110.5f }, Level{ 24.0f, -191.0f } })
    {
        EXPECT_FLOAT_EQ (plot.yOf (c.db), c.y) << c.db << " dB";
        EXPECT_FLOAT_EQ (plot.gainAt (c.y), c.db) << c.y;
    }
}

TEST (PlotAxis, MarginsLeaveAnEmptyPlotThatNeverDividesByZero)
{
    struct Case
    {
        int w, h;
        float pw, ph;
    };
    // 46 x 32 is exactly the margins and 47 x 33 the smallest plot with an area. The last row
    // shows that width and height stop at zero independently of each other.
    for (const auto& c : { Case{ 0, 0, 0, 0 }, Case{ 46, 32, 0, 0 }, Case{ 47, 33, 1, 1 }, Case{ 20, 500, 0, 468 } })
    {
        const auto plot = PlotAxis::forSize (c.w, c.h, 6.0f);
        EXPECT_EQ (plot.width, c.pw) << c.w << " x " << c.h;
        EXPECT_EQ (plot.height, c.ph) << c.w << " x " << c.h;
    }

    const auto empty = PlotAxis::forSize (0, 0, 6.0f);
    // With no width or height to divide by, the answers fall back to the lowest frequency and to 0
    // dB.
    EXPECT_EQ (empty.freqAt (100.0), 20.0);
    EXPECT_EQ (empty.gainAt (5.0f), 0.0f);
}

TEST (LorvelGraph, FreqTextSwitchesToKilohertzWithTheDecimalsOfEachDecade)
{
    // Unit and decimals are chosen from the unrounded value, hence the rows next to the limits:
    // 999.6 is still in Hz and reads "1000 Hz", 9999 still has two decimals and reads "10.00 kHz".
    const std::pair<double, const char*> cases[]{
        { 20.0, "20 Hz" },
        { 440.0, "440 Hz" },
        { 999.4, "999 Hz" },
        { 999.6, "1000 Hz" },
        { 1000.0, "1.00 kHz" },
        { 1500.0, "1.50 kHz" },
        { 9999.0, "10.00 kHz" },
        { 10000.0, "10.0 kHz" },
        { 12000.0, "12.0 kHz" },
        { 20000.0, "20.0 kHz" },
    };
    for (const auto& [hz, text] : cases)
        EXPECT_EQ (LorvelGraph::freqText (hz), juce::String (text)) << hz;
}

TEST (LorvelGraph, NodesSitAtTheirFrequencyAndClampedGain)
{
    GraphRig r;
    r.set (bandId (0, "freq"), 1000.0f);
    r.set (bandId (0, "gain"), 20.0f);
    r.set (bandId (1, "gain"), -20.0f);
    r.set (bandId (2, "type"), (float) lorvel::notch);
    r.set (bandId (2, "gain"), 9.0f);
    r.set (bandId (3, "gain"), 4.5f);
    r.set ("hpFreq", 80.0f);

    const auto plot = r.plot();
    EXPECT_EQ (r.graph.nodePosition (0), juce::Point<float> (plot.xOf (1000.0), plot.top)) << "+20 dB at 12 dB range: top edge";
    EXPECT_FLOAT_EQ (r.graph.nodePosition (1).y, plot.bottom()) << "-20 dB at 12 dB range: bottom edge";
    EXPECT_FLOAT_EQ (r.graph.nodePosition (2).y, plot.centreY()) << "a notch sits on 0 dB whatever its gain";
    EXPECT_FLOAT_EQ (r.graph.nodePosition (3).y, plot.yOf (4.5f));
    EXPECT_EQ (r.graph.nodePosition (highPass), juce::Point<float> (plot.xOf (80.0), plot.centreY()));
    EXPECT_FALSE (r.graph.isOn (0)) << "the position does not depend on the switch";

    r.set ("range", 3.0f);
    // `plot` was taken at the 12 dB range and is out of date after the change, so the expected
    // position needs an axis of its own with 30 dB.
    EXPECT_FLOAT_EQ (r.graph.nodePosition (0).y, PlotAxis::forSize (816, 434, 30.0f).yOf (20.0f)) << "30 dB range moves it inside";
    // Only the drawn position is clamped. Writing the clamped gain back would lose the user's
    // value as soon as a smaller range is chosen.
    EXPECT_EQ (r.processor.state.getRawParameterValue (bandId (0, "gain"))->load(), 20.0f) << "without changing the gain";
}

TEST (LorvelGraph, NodeAtPrefersLowPassThenHighPassThenTheHigherBand)
{
    struct Case
    {
        bool lpOn, hpOn;
        int expected;
    };
    for (const auto& c : { Case{ true, true, lowPass }, Case{ false, true, highPass }, Case{ true, false, lowPass }, Case{ false, false, 5 } })
    {
        GraphRig r;
        // With the gains left at 0 dB, this puts the band nodes and both pass filters on one spot,
        // so only the order of preference can decide.
        for (int band = 0; band < lorvel::numBands; ++band)
            r.set (bandId (band, "freq"), 1000.0f);
        r.set ("hpFreq", 1000.0f);
        r.set ("lpFreq", 1000.0f);
        r.set ("hpOn", c.hpOn ? 1.0f : 0.0f);
        r.set ("lpOn", c.lpOn ? 1.0f : 0.0f);

        // The pass filters' ranges end at exactly 1000 Hz; a band's lands within a rounding error of it.
        const auto p = r.graph.nodePosition (highPass);
        EXPECT_EQ (r.graph.nodeAt (p), c.expected) << "lp " << c.lpOn << " hp " << c.hpOn;
        EXPECT_EQ (r.graph.nodeAt (p.translated (0.0f, 11.99f)), c.expected);
        // The hit radius is exclusive: 11.99 px still hits, exactly 12 px does not.
        EXPECT_EQ (r.graph.nodeAt (p.translated (0.0f, 12.0f)), -1) << "12 px is outside";
    }
}

TEST (LorvelGraph, NodeAtTheNearerBandWinsAndOffBandsStillAnswer)
{
    GraphRig r;
    // Band defaults on the 0 dB line: 100, 250, 800, 2500, 5000 and 10000 Hz, all off.
    const auto plot = r.plot();
    EXPECT_EQ (r.graph.nodeAt ({ plot.xOf (800.0), plot.centreY() }), 2) << "an off band hits";
    EXPECT_EQ (r.graph.nodeAt ({ plot.xOf (800.0) + 5.0f, plot.centreY() }), 2);
    EXPECT_EQ (r.graph.nodeAt ({ plot.xOf (800.0), plot.centreY() - 30.0f }), -1);

    const juce::Point<float> highPassAt{ plot.xOf (80.0), plot.centreY() };
    // The nearest band node, at 100 Hz, is about 25 px away, outside the hit radius, so it cannot
    // answer in the filter's place.
    EXPECT_EQ (r.graph.nodeAt (highPassAt), -1) << "an off pass filter hits nothing";
    r.set ("hpOn", 1.0f);
    EXPECT_EQ (r.graph.nodeAt (highPassAt), highPass);
    EXPECT_EQ (r.graph.nodeAt ({ plot.xOf (12000.0), plot.centreY() }), -1);
}

TEST (LorvelGraph, ToolStripOffersTheNodesChoicesWithTheirActions)
{
    GraphRig r;
    r.set (bandId (1, "type"), 2.0f);
    r.set (bandId (1, "dynOn"), 1.0f);
    r.set ("hpSlope", 5.0f);

    // Flattens a strip into one line of label:action pairs, with a star on active items, so that
    // order, actions and state are compared at once.
    const auto summary = [&r] (int node)
    {
        juce::StringArray parts;
        for (const auto& item : r.graph.toolItems (node))
            parts.add (item.label + ":" + juce::String (item.action) + (item.active ? "*" : ""));
        return parts.joinIntoString (" ");
    };
    EXPECT_EQ (summary (1), juce::String::fromUTF8 ("Bell:100 Low shelf:101 High shelf:102* Notch:103 Dynamic:2* \xc3\x97:1"));
    // Actions are 200 plus the slope's index, so leaving out 204 and 206 on the strip does not
    // renumber the others. The cross is outside ASCII, which is why the expected text goes through
    // `fromUTF8`.
    EXPECT_EQ (summary (highPass), juce::String::fromUTF8 ("6:200 12:201 18:202 24:203 48:205* 96:207 \xc3\x97:1"));
    EXPECT_TRUE (r.graph.toolItems (-1).empty());
}

TEST (LorvelGraph, ToolStripStaysOnThePlot)
{
    struct Case
    {
        const char* where;
        float freq, gain;
    };
    const Case cases[]{ { "left edge", 20.0f, 0.0f }, { "right edge", 20000.0f, 0.0f }, { "middle", 1000.0f, 0.0f }, { "bottom", 1000.0f, -12.0f } };
    for (const auto& c : cases)
    {
        GraphRig r;
        r.set (bandId (2, "freq"), c.freq);
        r.set (bandId (2, "gain"), c.gain);
        const auto plot = r.plot();
        const auto node = r.graph.nodePosition (2);
        const auto items = r.graph.toolItems (2);
        // An assertion, since the code below takes the first item and would be undefined on an
        // empty strip.
        ASSERT_EQ (items.size(), 6u);

        auto box = items.front().bounds;
        for (size_t i = 0; i < items.size(); ++i)
        {
            box = box.getUnion (items[i].bounds);
            EXPECT_EQ (items[i].bounds.getHeight(), 20.0f);
            if (i > 0)
            {
                EXPECT_FLOAT_EQ (items[i].bounds.getX(), items[i - 1].bounds.getRight() + 2.0f) << c.where;
            }
        }
        // The strip's box is the union of its items plus 4 px at the sides and 3 px above and
        // below, which makes it 26 px high.
        box = box.expanded (4.0f, 3.0f);
        EXPECT_GE (box.getWidth(), 100.0f);

        const auto width = box.getWidth();
        // A strip is centred on its node unless that would push it over a side of the plot; there
        // it lines up with that side. At the left its first item then starts at 34 + 4 = 38.
        const auto expectedLeft = c.freq < 100.0f ? plot.left : c.freq > 10000.0f ? plot.right() - width
                                                                                  : node.x - width / 2.0f;
        EXPECT_NEAR (box.getX(), expectedLeft, 1.0e-3) << c.where;
        if (c.freq < 100.0f)
        {
            EXPECT_EQ (items.front().bounds.getX(), 38.0f);
        }

        // The gap to the node is 10 px either way. Above, the box's own 26 px are added, which
        // makes 36. At -12 dB the node is on the bottom edge at 412, so a strip below it would
        // leave the plot.
        const auto expectedTop = c.gain < 0.0f ? node.y - 36.0f : node.y + 10.0f;
        EXPECT_FLOAT_EQ (box.getY(), expectedTop) << c.where << (c.gain < 0.0f ? ": opens above" : ": opens below");
    }
}
