/*
 * Wires, sizes and paints the card that edits whichever point of the graph is selected. One set of
 * controls serves the bands and both passes: their callbacks build the parameter id from
 * graph.selected when they fire, so a new selection needs no rewiring. After a change of selection
 * updateVisibility goes first, because it sets dynShown, which layoutBandCard, paintBandCard and
 * followGainMoved read. The gain readout is placed from the Q knob's bounds, so it depends on the
 * layout too.
 */
#include "editor/EditorText.h"
#include "editor/LorvelEditor.h"
#include "family/FamilyFont.h"
#include "processor/PluginProcessor.h"

namespace
{
// layoutBandCard and paintBandCard write the same numbering as 5, 6 and 7, so they have to change
// together with this.
constexpr int firstPass = lorvel::numBands; // selection 6 is the high-pass, 7 the low-pass
constexpr float captionKerning = 0.1f;

// One dynamics knob: its id suffix, caption, double-click value and number format. The suffix
// "dynRange" becomes "b1dynRange" for selection 0.
struct DynRow
{
    const char* id;
    const char* label;
    double doubleClick;
    std::function<juce::String (double)> valueText;
};

// Row k goes with dynKnobs[k] and dynHelp[k], so all three keep the same order.
const std::array<DynRow, 4>& dynRows()
{
    // Range gets its plus sign only above 0.04, so a value that rounds to zero stays unsigned:
    // 0.03 reads "0.0 dB", 2 reads "+2.0 dB".
    static const std::array<DynRow, 4> rows { {
        { "dynRange", "Range", -6.0, [] (double v) { return (v > 0.04 ? "+" : "") + juce::String (v, 1) + " dB"; } },
        { "dynThresh", "Threshold", -30.0, [] (double v) { return juce::String (v, 1) + " dB"; } },
        { "dynAttack", "Attack", 8.0, [] (double v) { return juce::String (v, 1) + " ms"; } },
        { "dynRelease", "Release", 120.0, [] (double v) { return juce::String (juce::roundToInt (v)) + " ms"; } },
    } };
    return rows;
}

const char* const dynHelp[] {
    "How far the band's gain moves when the sound around it is loud. Negative cuts when loud (like a de-esser), positive boosts when loud.",
    "How loud the sound around the band must be before the band starts to move.",
    "How fast the band reacts when the sound gets loud.",
    "How fast the band lets go afterwards.",
};
} // namespace

// With the suffixes "freq" and "Freq", selection 2 gives "b3freq", 6 gives "hpFreq" and 7
// "lpFreq". A negative selection gives an empty id.
juce::String LorvelEditor::idFor (int sel, const char* bandSuffix, const char* passSuffix) const
{
    if (sel < 0)
        return {};
    if (isBand (sel))
        return "b" + juce::String (sel + 1) + bandSuffix;
    return (sel == firstPass ? "hp" : "lp") + juce::String (passSuffix);
}

// Only bands have dynamics, so any other selection gives an empty id.
juce::String LorvelEditor::dynId (int sel, const char* suffix) const
{
    return isBand (sel) ? "b" + juce::String (sel + 1) + suffix : juce::String();
}

// Takes the id as a function because the knob's parameter changes with the selection; it is looked
// up again at each use.
void LorvelEditor::attachKnob (juce::Slider& knob, std::function<juce::String()> id, const juce::String& shownPrefix)
{
    // The callbacks keep a reference to this entry, so knobGestures must not move its entries as
    // it grows.
    auto& gesture = knobGestures.emplace_back();
    const auto target = [this, id] { return processor.state.getParameter (id()); };

    // Typed text is read the way the parameter reads it (units, a k for thousands); text that is no
    // number gives the knob's own value back, so it changes nothing.
    knob.valueFromTextFunction = [&knob, target, shownPrefix] (const juce::String& text)
    {
        const auto* parameter = target();
        return parameter != nullptr ? typedValue (text, shownPrefix, *parameter, knob.getValue()) : knob.getValue();
    };
    // A drag writes and closes the parameter it opened, whatever the selection turns into meanwhile.
    knob.onValueChange = [this, &knob, &gesture, target]
    {
        // With syncing set, a change of the knob's value is not written back to the parameter.
        if (syncing)
            return;
        auto* held = gesture.parameter();
        // The knob holds real units while the host takes 0 to 1, hence the conversion by the
        // parameter's own range.
        if (auto* parameter = held != nullptr ? held : target())
            parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) knob.getValue()));
    };
    knob.onDragStart = [&gesture, target]
    {
        if (auto* parameter = target())
        {
            parameter->beginChangeGesture();
            gesture.hold (parameter);
        }
    };
    knob.onDragEnd = [&gesture]
    {
        // Ends the gesture on the parameter that began it, not on target(), so the host sees a
        // matching begin and end even if the selection moved.
        if (auto* parameter = gesture.release())
            parameter->endChangeGesture();
    };
}

void LorvelEditor::configureBandCard()
{
    // Reads the selection at each call; the callbacks below hold copies of this function, not of
    // the number.
    const auto s = [this] { return graph.selected; };
    for (auto* knob : { &freqKnob, &gainKnob, &qKnob })
        knob->setTextBoxStyle (juce::Slider::TextBoxRight, false, 78, 20);

    freqKnob.textFromValueFunction = [] (double v) { return LorvelGraph::freqText (v); };
    freqKnob.setTooltip ("The frequency of the selected point.");
    attachKnob (freqKnob, [this, s] { return idFor (s(), "freq", "Freq"); });

    gainKnob.setNormalisableRange ({ -24.0, 24.0, 0.1 });
    gainKnob.textFromValueFunction = [] (double v) { return gainText (v); };
    gainKnob.setDoubleClickReturnValue (true, 0.0);
    gainKnob.setTooltip ("How much the selected band boosts or cuts.");
    attachKnob (gainKnob, [this, s] { return idFor (s(), "gain", ""); });

    qKnob.textFromValueFunction = [] (double v) { return "Q " + juce::String (v, 2); };
    qKnob.setDoubleClickReturnValue (true, 1.0);
    qKnob.setTooltip ("How narrow the selected band is. Higher is narrower.");
    // The box shows text such as "Q 1.00", so typedValue is told of the leading "Q".
    attachKnob (qKnob, [this, s] { return idFor (s(), "q", ""); }, "Q");

    bandOnToggle.setTooltip ("Switch the selected band or pass on and off.");
    bandOnToggle.onClick = [this, s] { writeAsGesture (idFor (s(), "on", "On"), bandOnToggle.getToggleState() ? 1.0f : 0.0f); };
    typeSwitch.setTooltip ("The shape of the selected band.");
    typeSwitch.onPick = [this, s] (int index) { writeAsGesture (idFor (s(), "type", ""), (float) index); };
    slopeSwitch.setTooltip ("How steeply the selected pass cuts, in dB per octave.");
    slopeSwitch.onPick = [this, s] (int index) { writeAsGesture (idFor (s(), "", "Slope"), (float) index); };
    dynamicToggle.setTooltip ("Make the selected band dynamic: its gain moves with the loudness of the sound around it.");
    dynamicToggle.onClick = [this, s] { writeAsGesture (dynId (s(), "dynOn"), dynamicToggle.getToggleState() ? 1.0f : 0.0f); };

    // addChildComponent adds them hidden; updateVisibility decides which ones appear.
    for (auto* c : std::initializer_list<juce::Component*> { &freqKnob, &gainKnob, &qKnob, &bandOnToggle, &typeSwitch, &slopeSwitch })
        bandPanel.addChildComponent (c);
    for (auto& k : dynKnobs)
        bandPanel.addChildComponent (k.slider);
    bandPanel.addChildComponent (dynamicToggle);
    bandPanel.paintContent = [this] (juce::Graphics& g) { paintBandCard (g); };
}

void LorvelEditor::configureDynamicRow()
{
    for (size_t k = 0; k < dynKnobs.size(); ++k)
    {
        auto& knob = dynKnobs[k];
        // Indexed by dynKnobs' size, so a fifth knob needs a fifth row and help text first.
        const auto& row = dynRows()[k];
        knob.id = row.id;
        knob.label = row.label;
        knob.slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, 86, 20);
        knob.slider.textFromValueFunction = [label = juce::String (row.label), text = row.valueText] (double v) { return label + " " + text (v); };
        knob.slider.setDoubleClickReturnValue (true, row.doubleClick);
        knob.slider.setTooltip (dynHelp[k]);
        // The callback refers to the knob's entry and reads its id later, so dynKnobs must stay in
        // place.
        attachKnob (knob.slider, [this, &knob] { return dynId (graph.selected, knob.id); }, row.label);
    }
}

void LorvelEditor::updateVisibility()
{
    const auto s = graph.selected;
    // The switch is stored as a number, on above 0.5. A pass always ends up with dynShown false,
    // which hides the dynamics knobs below.
    dynShown = isBand (s) && rawValue (dynId (s, "dynOn"), 0.0f) > 0.5f;

    bandPanel.setVisible (s >= 0);
    freqKnob.setVisible (s >= 0);
    bandOnToggle.setVisible (s >= 0);
    for (auto* c : std::initializer_list<juce::Component*> { &gainKnob, &qKnob, &typeSwitch, &dynamicToggle })
        c->setVisible (isBand (s));
    slopeSwitch.setVisible (s >= firstPass);
    for (auto& k : dynKnobs)
        k.slider.setVisible (s >= 0 && dynShown);
}

void LorvelEditor::layoutBandCard()
{
    const auto s = graph.selected;
    const auto g = graph.getBounds();

    // The card body's width and height, without the 22 px the card keeps around it.
    auto width = 470, rows = 78;
    // A pass has one 40 px row. A band has 38 px of switches and 40 px of knobs, 78 in all;
    // dynamics add a 6 px gap and 40 px more, making 124. The panel is then 168 px high and,
    // unless constrained, ends 14 px above the graph's bottom.
    if (s > 5)
        width = 438, rows = 40;
    else if (dynShown)
        width = 492, rows = 124;

    // Over the bottom of the graph; where the graph is too short for it (the suppressor shown in a
    // small window) it moves down over the strip below rather than up into the header.
    if (s >= 0)
        bandPanel.setBounds (juce::Rectangle<int> (g.getX() + g.getWidth() / 2 - (width + 44) / 2, g.getBottom() - rows - 58, width + 44, rows + 44)
                                 .constrainedWithin (graphFrame));

    // From here rows counts the height still unused and rowY becomes the top of the dynamics row.
    int rowY;
    if (s > 5)
    {
        freqKnob.setBounds (66, 22, 122, 40);
        slopeSwitch.setBounds (freqKnob.getRight() + 12, 27, 200, 30);
        bandOnToggle.setBounds (slopeSwitch.getRight() + 8, 27, 52, 30);
        // Leaves 0, so the dynamics knobs below also get no height.
        rows -= 40;
        gainKnob.setBounds (22, 62, 122, 0);
        qKnob.setBounds (144, 62, 122, 0);
        rowY = 62;
    }
    else
    {
        typeSwitch.setBounds (66, 22, 270, 30);
        bandOnToggle.setBounds (typeSwitch.getRight() + 8, 22, 52, 30);
        dynamicToggle.setBounds (bandOnToggle.getRight() + 8, 22, 92, 30);
        // The 30 px switches and 8 px below them, which puts the knobs at y = 60.
        rows -= 38;
        const auto h = juce::jmin (rows, 40);
        rows -= h;
        freqKnob.setBounds (22, 60, 122, h);
        gainKnob.setBounds (144, 60, 122, h);
        qKnob.setBounds (266, 60, 122, h);
        rowY = 60 + h;
    }

    // With dynamics 124 - 38 - 40 leaves 46: a gap of 6, then knobs 40 px high from y = 106 to
    // 146. Without them nothing is left, and gap and height are both 0.
    const auto gap = juce::jmin (rows, 6);
    rowY += gap;
    rows -= gap;
    const auto h = juce::jmin (rows, 40);
    // The fourth knob starts 366 px into the body and is cut at its right edge: a width of 492
    // leaves 126, so it keeps 122, while 470 leaves 104.
    for (size_t k = 0; k < dynKnobs.size(); ++k)
        dynKnobs[k].slider.setBounds (22 + 122 * (int) k, rowY, k == 3 ? juce::jmin (width - 366, 122) : 122, h);
}

void LorvelEditor::paintBandCard (juce::Graphics& g)
{
    const auto s = graph.selected;
    const auto& p = look.palette;

    g.setColour (p.textDim);
    g.setFont (familyFont (11.0f, false).withExtraKerningFactor (captionKerning));
    // Bands are counted from 1 on screen, so selection 0 reads "1".
    const auto caption = s == 7 ? juce::String ("LP") : s == 6 ? juce::String ("HP") : juce::String (s + 1);
    g.drawText (caption, juce::Rectangle<int> (22, 22, 36, 30), juce::Justification::centredLeft, false);

    if (isBand (s) && dynShown)
    {
        g.setFont (familyFont (11.5f, true));
        // followGainMoved repaints only this area, so the text has to stay inside it.
        g.drawText ("gain moved " + juce::String (processor.dynGainDb (s), 1) + " dB", gainMovedArea(), juce::Justification::centredLeft, false);
    }
}

// Follows the Q knob, so it is valid only once layoutBandCard has placed it: a knob at x = 266,
// 122 px wide, puts the text at 398.
juce::Rectangle<int> LorvelEditor::gainMovedArea() const
{
    return { qKnob.getRight() + 10, qKnob.getY(), 130, qKnob.getHeight() };
}

// Repaints the readout only when its text would differ, so it can be called often at little cost.
void LorvelEditor::followGainMoved()
{
    const auto s = graph.selected;
    if (! isBand (s) || ! dynShown)
        return;
    // The line shows one decimal, and "-0.0" apart from "0.0".
    const auto gain = processor.dynGainDb (s);
    // Tenths of a dB as shown: -3.21 and -3.24 both give -32 and cause no repaint, while -3.26
    // gives -33 and does.
    const std::pair<int, bool> shown { juce::roundToInt (gain * 10.0f), gain < 0.0f };
    if (shown != gainMovedShown)
    {
        gainMovedShown = shown;
        bandPanel.repaint (gainMovedArea());
    }
}
