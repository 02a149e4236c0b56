#include "editor/LorvelEditor.h"
#include "processor/Parameters.h"
#include "processor/PluginProcessor.h"
#include "tests/support/PixelTools.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

namespace
{
/** An editor at its default size with one point selected, as a click on the graph leaves it. */
struct CardRig
{
    explicit CardRig (int node)
    {
        editor->setSize (1000, 578);
        select (node);
    }

    void select (int node)
    {
        editor->graph.selected = node;
        editor->graph.onSelectionChange();
    }

    float raw (const char* id) const { return processor.state.getRawParameterValue (id)->load(); }

    TempHome home;
    LorvelProcessor processor;
    std::unique_ptr<LorvelEditor> editor { static_cast<LorvelEditor*> (processor.createEditorIfNeeded()) };
};

std::string describe (juce::Rectangle<int> r)
{
    return r.toString().toStdString();
}
} // namespace

TEST (BandCard, ComposesIdsFromTheSelection)
{
    struct Case
    {
        int sel;
        const char *band, *pass, *expected, *dyn;
    };
    const Case cases[] = {
        { -1, "freq", "Freq", "", "" },
        { 0, "freq", "Freq", "b1freq", "b1dynOn" },
        { 5, "gain", "", "b6gain", "b6dynOn" },
        { 6, "freq", "Freq", "hpFreq", "" },
        { 7, "", "Slope", "lpSlope", "" },
        { 6, "gain", "", "hp", "" }, // names no parameter: writes do nothing
    };
    CardRig rig (-1);
    for (const auto& c : cases)
    {
        EXPECT_EQ (rig.editor->idFor (c.sel, c.band, c.pass), juce::String (c.expected)) << c.sel << " " << c.band;
        EXPECT_EQ (rig.editor->dynId (c.sel, "dynOn"), juce::String (c.dyn)) << c.sel;
    }
}

TEST (BandCard, FormFollowsTheSelection)
{
    struct Case
    {
        int node;
        bool dynamic;
        juce::Rectangle<int> card;
        bool gain, type, slope, dynamicToggle, dynKnobs;
    };
    // The graph is (98, 68, 804, 410); the card is centred on it, its body 14 px above the graph's bottom.
    const Case cases[] = {
        { 2, false, { 243, 342, 514, 122 }, true, true, false, true, false },
        { 2, true, { 232, 296, 536, 168 }, true, true, false, true, true },
        { 6, false, { 259, 380, 482, 84 }, false, false, true, false, false },
        { 7, false, { 259, 380, 482, 84 }, false, false, true, false, false },
    };
    for (const auto& c : cases)
    {
        CardRig rig (-1);
        if (c.dynamic)
            lorvelparams::setInUnits (rig.processor.state, "b3dynOn", 1.0f);
        rig.select (c.node);
        auto& e = *rig.editor;
        const auto where = "node " + std::to_string (c.node) + (c.dynamic ? " dynamic" : "");
        EXPECT_TRUE (e.bandPanel.isVisible()) << where;
        EXPECT_EQ (describe (e.bandPanel.getBounds()), describe (c.card)) << where;
        EXPECT_TRUE (e.freqKnob.isVisible()) << where;
        EXPECT_TRUE (e.bandOnToggle.isVisible()) << where;
        EXPECT_EQ (e.gainKnob.isVisible(), c.gain) << where;
        EXPECT_EQ (e.qKnob.isVisible(), c.gain) << where;
        EXPECT_EQ (e.typeSwitch.isVisible(), c.type) << where;
        EXPECT_EQ (e.slopeSwitch.isVisible(), c.slope) << where;
        EXPECT_EQ (e.dynamicToggle.isVisible(), c.dynamicToggle) << where;
        for (auto& k : e.dynKnobs)
            EXPECT_EQ (k.slider.isVisible(), c.dynKnobs) << where << " " << k.label;
    }

    CardRig none (-1);
    EXPECT_FALSE (none.editor->bandPanel.isVisible());
}

TEST (BandCard, DynamicRowSitsBelowTheKnobRow)
{
    CardRig rig (-1);
    lorvelparams::setInUnits (rig.processor.state, "b2dynOn", 1.0f);
    rig.select (1);
    auto& e = *rig.editor;
    EXPECT_EQ (describe (e.qKnob.getBounds()), describe ({ 266, 60, 122, 40 }));
    const int xs[] { 22, 144, 266, 388 };
    for (size_t k = 0; k < 4; ++k)
        EXPECT_EQ (describe (e.dynKnobs[k].slider.getBounds()), describe ({ xs[k], 106, 122, 40 })) << k;
}

TEST (BandCard, KnobsEditTheSelectedPointsParameters)
{
    CardRig rig (2);
    auto& e = *rig.editor;
    e.freqKnob.setValue (1500.0, juce::sendNotificationSync); // as a drag does
    e.gainKnob.setValue (-4.5, juce::sendNotificationSync);
    e.qKnob.setValue (2.5, juce::sendNotificationSync);
    EXPECT_NEAR (rig.raw ("b3freq"), 1500.0f, 0.5f);
    EXPECT_NEAR (rig.raw ("b3gain"), -4.5f, 0.01f);
    EXPECT_NEAR (rig.raw ("b3q"), 2.5f, 0.01f);
    EXPECT_NEAR (rig.raw ("b2freq"), 250.0f, 0.01f) << "only band 3 moves";

    rig.select (6);
    EXPECT_DOUBLE_EQ (e.freqKnob.getMinimum(), 20.0);
    EXPECT_DOUBLE_EQ (e.freqKnob.getMaximum(), 1000.0);
    e.bandOnToggle.setToggleState (true, juce::dontSendNotification);
    e.bandOnToggle.onClick();
    EXPECT_GT (rig.raw ("hpOn"), 0.5f);
    e.slopeSwitch.userPicked (4);
    EXPECT_EQ (juce::roundToInt (rig.raw ("hpSlope")), 4);
}

TEST (BandCard, SyncFollowsParametersWithoutWritingBack)
{
    CardRig rig (0);
    auto& e = *rig.editor;
    lorvelparams::setInUnits (rig.processor.state, "b1freq", 3000.0f);
    lorvelparams::setInUnits (rig.processor.state, "b1type", 3.0f);
    e.timerCallback();
    EXPECT_NEAR (e.freqKnob.getValue(), 3000.0, 0.5);
    EXPECT_EQ (e.typeSwitch.selected, 3);
    EXPECT_FALSE (e.gainKnob.isEnabled()) << "a notch has no gain";
    EXPECT_FLOAT_EQ (e.gainKnob.getAlpha(), 0.4f);

    lorvelparams::setInUnits (rig.processor.state, "b1type", 0.0f);
    e.timerCallback();
    EXPECT_TRUE (e.gainKnob.isEnabled());
    EXPECT_FLOAT_EQ (e.gainKnob.getAlpha(), 1.0f);
}

TEST (BandCard, TurningDynamicOnGrowsTheCardWithinOneTick)
{
    CardRig rig (2);
    auto& e = *rig.editor;
    EXPECT_EQ (e.bandPanel.getWidth(), 514);
    EXPECT_EQ (e.bandPanel.getHeight(), 122);
    e.dynamicToggle.setToggleState (true, juce::dontSendNotification);
    e.dynamicToggle.onClick();
    EXPECT_GT (rig.raw ("b3dynOn"), 0.5f);
    e.timerCallback();
    EXPECT_TRUE (e.dynShown);
    EXPECT_EQ (e.bandPanel.getWidth(), 536);
    EXPECT_EQ (e.bandPanel.getHeight(), 168);
    EXPECT_TRUE (e.dynKnobs[0].slider.isVisible());
}

TEST (BandCard, SwitchingTheSelectedPassOffClearsTheSelection)
{
    CardRig rig (-1);
    lorvelparams::setInUnits (rig.processor.state, "hpOn", 1.0f);
    rig.select (6);
    EXPECT_TRUE (rig.editor->bandPanel.isVisible());
    lorvelparams::setInUnits (rig.processor.state, "hpOn", 0.0f);
    rig.editor->timerCallback();
    EXPECT_EQ (rig.editor->graph.selected, -1);
    EXPECT_FALSE (rig.editor->bandPanel.isVisible());
}

TEST (BandCard, TextsAndDoubleClickValues)
{
    CardRig rig (1);
    auto& e = *rig.editor;
    EXPECT_EQ (e.qKnob.getValueFromText ("-3"), 3.0) << "the minus sign is dropped";
    EXPECT_EQ (e.qKnob.getTextFromValue (1.5), "Q 1.50");
    EXPECT_EQ (e.gainKnob.getTextFromValue (3.0), "+3.0 dB");
    EXPECT_EQ (e.dynKnobs[0].slider.getTextFromValue (-6.0), "Range -6.0 dB");
    EXPECT_EQ (e.dynKnobs[0].slider.getTextFromValue (2.0), "Range +2.0 dB");
    EXPECT_EQ (e.dynKnobs[1].slider.getTextFromValue (-30.0), "Threshold -30.0 dB");
    EXPECT_EQ (e.dynKnobs[2].slider.getTextFromValue (8.0), "Attack 8.0 ms");
    EXPECT_EQ (e.dynKnobs[3].slider.getTextFromValue (119.6), "Release 120 ms");
    EXPECT_EQ (e.dynKnobs[1].slider.getValueFromText ("-24 dB"), -24.0);

    EXPECT_TRUE (e.qKnob.isDoubleClickReturnEnabled());
    EXPECT_EQ (e.qKnob.getDoubleClickReturnValue(), 1.0);
    EXPECT_EQ (e.gainKnob.getDoubleClickReturnValue(), 0.0);
    EXPECT_FALSE (e.freqKnob.isDoubleClickReturnEnabled());
    const double dynDefaults[] { -6.0, -30.0, 8.0, 120.0 };
    for (size_t k = 0; k < 4; ++k)
        EXPECT_EQ (e.dynKnobs[k].slider.getDoubleClickReturnValue(), dynDefaults[k]) << e.dynKnobs[k].label;
}

TEST (BandCard, HeldKnobIsShownInTheGraphsReadout)
{
    CardRig rig (1);
    auto& e = *rig.editor;
    lorvelparams::setInUnits (rig.processor.state, "b2gain", 3.0f);
    e.timerCallback();
    e.holdTracker.mouseDown (pixeltest::mouseAt (e.gainKnob, { 10.0f, 10.0f }));
    e.timerCallback();
    EXPECT_EQ (e.graph.focusKind, 2);
    EXPECT_EQ (e.graph.focusText, "GAIN  +3.0 dB");
    e.holdTracker.mouseUp (pixeltest::mouseAt (e.gainKnob, { 10.0f, 10.0f }));
    e.timerCallback();
    EXPECT_EQ (e.graph.focusKind, 0);
    EXPECT_TRUE (e.graph.focusText.isEmpty());
}

TEST (BandCard, CaptionNamesTheSelection)
{
    // The caption sits in the card's top-left cell; light text on the light card changes its pixels.
    const auto captionInk = [] (int node)
    {
        CardRig rig (node);
        auto image = pixeltest::paint (rig.editor->bandPanel);
        return pixeltest::countNear (image, { 22, 22, 36, 30 }, familyPalette (rig.editor->bandPanel).textDim, 60);
    };
    EXPECT_GT (captionInk (2), 0);
    EXPECT_NE (captionInk (6), captionInk (2)) << "HP and 3 are different captions";
}
