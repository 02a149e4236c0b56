/*
 * Checks what the graph's curves are built from and when it asks to be redrawn. `keyOf` reduces
 * settings, range and selection to a comparable key, `effectiveSettings` merges the processor's
 * live dynamic gain into the stored settings, and `updateCurves` turns the result into the total
 * and band curves. The last test drives the whole cycle: a parameter or some audio changes,
 * `refresh` decides whether to ask for a repaint, and a paint settles what was shown. Ticks are
 * judged against what came before them, so the order of set, render, paint and tick matters there.
 */
#include "tests/dsp/SignalHelpers.h"
#include "tests/graph/GraphRig.h"
#include "tests/support/ProcessorRig.h"
#include "tests/support/RepaintCounter.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using lorvelparams::bandId;

/** A graph that records its repaints; `paintOnce` paints it as the window would. */
struct WatchedGraph : GraphRig
{
    WatchedGraph()
    {
        // JUCE drops the repaint requests of an invisible component, so without this no request
        // would reach the counter.
        graph.setVisible (true);
        graph.setCachedComponentImage (counter);
    }

    // Resetting the image deletes the counter, so `counter` dangles from here on. This body runs
    // before the base class destroys the graph, which is why the call is still valid.
    ~WatchedGraph() { graph.setCachedComponentImage (nullptr); }

    void paintOnce()
    {
        juce::Image image (juce::Image::ARGB, graph.getWidth(), graph.getHeight(), true);
        juce::Graphics g (image);
        graph.paint (g);
    }

    /** Whether one editor tick asked for a repaint. */
    bool tickRepaints()
    {
        // Comparing counts instead of expecting exactly one more lets a tick issue several
        // requests and still count as one answer.
        const auto before = counter->count;
        graph.refresh();
        return counter->count > before;
    }

    RepaintCounter* counter = new RepaintCounter; // owned by the graph
};
} // namespace

TEST (LorvelGraph, CurveKeyFollowsEverythingThatShapesTheCurveAndNothingElse)
{
    struct Case
    {
        const char* what;
        std::function<void (lorvel::Settings&, int& range, int& selected)> change;
        bool changesKey;
    };
    // A row expecting a new key must move its field off the default, or the key would stay equal
    // and the row would fail. The rows expecting the same key cover the dynamics parameters and
    // the output gain, which leave the static curve as it is.
    const Case cases[] {
        { "band on", [] (auto& s, auto&, auto&)
          { s.bands[2].on = true; },
          true },
        { "band type", [] (auto& s, auto&, auto&)
          { s.bands[2].type = lorvel::highShelf; },
          true },
        { "band freq", [] (auto& s, auto&, auto&)
          { s.bands[5].freq += 0.01f; },
          true },
        { "band gain", [] (auto& s, auto&, auto&)
          { s.bands[0].gain = 0.1f; },
          true },
        { "band q", [] (auto& s, auto&, auto&)
          { s.bands[3].q = 2.0f; },
          true },
        { "hp on", [] (auto& s, auto&, auto&)
          { s.hpOn = true; },
          true },
        { "hp freq", [] (auto& s, auto&, auto&)
          { s.hpFreq = 81.0f; },
          true },
        { "hp slope", [] (auto& s, auto&, auto&)
          { s.hpSlope = 7; },
          true },
        { "lp on", [] (auto& s, auto&, auto&)
          { s.lpOn = true; },
          true },
        { "lp freq", [] (auto& s, auto&, auto&)
          { s.lpFreq = 9000.0f; },
          true },
        { "lp slope", [] (auto& s, auto&, auto&)
          { s.lpSlope = 0; },
          true },
        { "range", [] (auto&, auto& range, auto&)
          { range = 3; },
          true },
        { "selection", [] (auto&, auto&, auto& selected)
          { selected = 6; },
          true },
        { "dyn threshold", [] (auto& s, auto&, auto&)
          { s.bands[1].dynThresh = -10.0f; },
          false },
        { "dyn attack", [] (auto& s, auto&, auto&)
          { s.bands[1].dynAttack = 50.0f; },
          false },
        { "dyn release", [] (auto& s, auto&, auto&)
          { s.bands[1].dynRelease = 500.0f; },
          false },
        { "dyn range", [] (auto& s, auto&, auto&)
          { s.bands[1].dynRange = 12.0f; },
          false },
        { "dyn on", [] (auto& s, auto&, auto&)
          { s.bands[1].dynOn = true; },
          false },
        { "output gain", [] (auto& s, auto&, auto&)
          { s.outGain = -3.0f; },
          false },
    };

    const lorvel::Settings base;
    const auto baseKey = LorvelGraph::keyOf (base, 1, -1);
    for (const auto& c : cases)
    {
        // A new copy per row keeps changes from adding up, so a differing key can only come from
        // this row's own field.
        auto s = base;
        int range = 1, selected = -1;
        c.change (s, range, selected);
        // The inequality is compared with the flag, so a field wrongly left out of the key and one
        // wrongly included both fail.
        EXPECT_EQ (LorvelGraph::keyOf (s, range, selected) != baseKey, c.changesKey) << c.what;
    }
}

TEST (LorvelGraph, EffectiveSettingsCarryTheLiveGainOfDynamicBandsButNotOfANotch)
{
    GraphRig r;
    r.set (bandId (3, "on"), 1.0f);
    r.set (bandId (3, "freq"), 1000.0f);
    r.set (bandId (3, "dynOn"), 1.0f);
    r.set (bandId (3, "dynThresh"), -40.0f);
    r.set (bandId (3, "dynRange"), -9.0f);
    r.processor.prepareToPlay (48000.0, 512);

    // A loud tone at the band's frequency drives its detector over the threshold.
    const rig::Channels tone (2, testsupport::sine (1000.0, 0.5, 48000.0, 24000));
    // The negative dynamic range makes the band cut once the tone passes the -40 dB threshold. The
    // offset read afterwards has to be well away from zero, or the comparisons below could not
    // tell live gain from static gain.
    rig::render (r.processor, tone, {}, rig::fixedBlocks (512));
    const auto live = r.processor.dynGainDb (3);
    ASSERT_LT (live, -1.0f) << "the band moved";

    // The last offset stays published until the next block, also after the band becomes a notch.
    for (const auto type : { lorvel::bell, lorvel::notch })
    {
        // Only the type changes and no audio is rendered in between, so `live` is still the offset
        // that the graph reads in both rounds.
        r.set (bandId (3, "type"), (float) type);
        const auto statics = lorvelparams::readSettings (r.processor.state);
        const auto effective = r.graph.effectiveSettings();
        const auto expectedGain = type == lorvel::notch ? statics.bands[3].gain : statics.bands[3].gain + live;
        EXPECT_EQ (effective.bands[3].gain, expectedGain) << "type " << type;
        // The key takes its gain from the settings handed to it, so a moving bell gets a new key
        // while a notch keeps the static one and needs no new curve.
        EXPECT_EQ (LorvelGraph::keyOf (effective, 1, -1) != LorvelGraph::keyOf (statics, 1, -1), type != lorvel::notch) << "type " << type;
    }
}

TEST (LorvelGraph, CurvesAreFlatWithNothingOnAndTheBandCurveOnlyForASelectedBandThatIsOn)
{
    GraphRig r;
    r.graph.updateCurves (r.graph.effectiveSettings());
    // One point per 1.5 px of the 770 px plot: 770 / 1.5 is 513.3, cut to 513, plus one makes 514.
    ASSERT_EQ (r.graph.totalCurve.size(), (size_t) (770 / 1.5) + 1);
    for (const auto y : r.graph.totalCurve)
        ASSERT_FLOAT_EQ (y, r.plot().centreY());
    EXPECT_TRUE (r.graph.bandCurve.empty());

    r.set (bandId (1, "on"), 1.0f);
    r.set (bandId (1, "gain"), 6.0f);
    r.set (bandId (2, "gain"), 6.0f);
    struct Case
    {
        int selected;
        bool bandCurve;
    };
    // Band 2 has gain but is off, 6 is a pass filter and -1 is no selection, so these must clear
    // the curve left by the first row. The final row selects band 1 again, which shows that the
    // curve comes back and leaves it filled for the check after the loop.
    for (const auto& c : { Case { 1, true }, Case { 2, false }, Case { 6, false }, Case { -1, false }, Case { 1, true } })
    {
        r.graph.selected = c.selected;
        r.graph.updateCurves (r.graph.effectiveSettings());
        EXPECT_EQ (! r.graph.bandCurve.empty(), c.bandCurve) << "selected " << c.selected;
    }
    // Pixel y grows downwards, so a boost has its peak at the smallest y. 6 dB in a 12 dB range is
    // about 100 px above the centre line, far beyond the 10 px asked for.
    EXPECT_LT (*std::min_element (r.graph.bandCurve.begin(), r.graph.bandCurve.end()), r.plot().centreY() - 10.0f);
}

TEST (LorvelGraph, AnIdleGraphIsLeftAloneUntilSomethingItShowsChanges)
{
    WatchedGraph w;
    // With the spectrum off, nothing moves by itself, so a repaint in the first part can only come
    // from the first paint being due or from a parameter.
    w.set ("spectrum", 0.0f);
    EXPECT_TRUE (w.tickRepaints()) << "before the first paint";
    w.paintOnce();
    EXPECT_FALSE (w.tickRepaints()) << "idle";
    EXPECT_FALSE (w.tickRepaints()) << "still idle";

    w.set (bandId (1, "dynThresh"), -12.0f);
    EXPECT_FALSE (w.tickRepaints()) << "a threshold does not change the curve";

    // Band 1 is still off here. Its gain is part of the key regardless of the switch, so the tick
    // reports the change.
    w.set (bandId (1, "gain"), 3.0f); // as host automation would
    EXPECT_TRUE (w.tickRepaints()) << "automation reaches an idle graph at the next tick";
    w.paintOnce();
    EXPECT_FALSE (w.tickRepaints());

    // The spectrum and the reduction move while sound arrives; switched off, they go from the
    // picture once.
    w.processor.prepareToPlay (48000.0, 512);
    const auto sound = [&w] { rig::render (w.processor, rig::programme (2, 4800, 48000.0, 7), {}, rig::fixedBlocks (512)); };
    struct Case
    {
        const char* id;
        float value;
    };
    for (const auto& c : { Case { "spectrum", 1.0f }, Case { "supOn", 1.0f } })
    {
        w.set (c.id, c.value);
        // Painting first uses up the repaint that the switch itself may cause, so the next tick
        // can only answer to the sound.
        w.paintOnce();
        sound();
        EXPECT_TRUE (w.tickRepaints()) << c.id;
        sound();
        EXPECT_TRUE (w.tickRepaints()) << c.id << " keeps moving";
        // No paint follows the switch-off, yet the second tick stays quiet: the request is made
        // once, not repeated until painted.
        w.set (c.id, 0.0f);
        EXPECT_TRUE (w.tickRepaints()) << c.id << " off: it leaves the picture";
        EXPECT_FALSE (w.tickRepaints()) << c.id << " off";
    }

    // Both switches change without a paint, so the quiet tick shows that turning on the reduction
    // in live mode changes nothing in the picture.
    w.set ("supOn", 1.0f);
    w.set ("live", 1.0f);
    EXPECT_FALSE (w.tickRepaints()) << "no reduction in live mode";
    w.set ("supOn", 0.0f);

    w.set (bandId (4, "on"), 1.0f);
    w.set (bandId (4, "freq"), 1000.0f);
    w.set (bandId (4, "dynThresh"), -40.0f);
    w.set (bandId (4, "dynRange"), -9.0f);
    w.set (bandId (4, "dynOn"), 1.0f);
    EXPECT_TRUE (w.tickRepaints()) << "the dynamic marker appears";
    w.paintOnce();
    EXPECT_FALSE (w.tickRepaints()) << "a dynamic band at rest";
    // The tone sits on the band's frequency and above its threshold, so its gain moves and the
    // marker has to follow.
    rig::render (w.processor, rig::Channels (2, testsupport::sine (1000.0, 0.5, 48000.0, 4800)), {}, rig::fixedBlocks (512));
    EXPECT_TRUE (w.tickRepaints()) << "its gain moves with the sound";
    w.set (bandId (4, "dynOn"), 0.0f);
    // The paint comes before the tick on purpose: painting must itself record what it drew, or the
    // tick would ask for the same picture again.
    w.paintOnce();
    EXPECT_FALSE (w.tickRepaints()) << "a repaint for another reason already drew it";
}
