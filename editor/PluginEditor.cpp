/*
 * Builds the plug-in's window, chooses its first size, routes its keys and grows or shrinks it
 * with the suppressor's card. The header switches write to the parameters as complete gestures,
 * while a tick, paced from the display's frames, carries state the other way. The constructor
 * works in a fixed order: controls are added and configured, then the theme is applied, and only
 * then is the window sized, because sizing lays the controls out.
 */
#include "editor/EditorLayout.h"
#include "editor/HostKeys.h"
#include "editor/LorvelEditor.h"

#include "processor/PluginProcessor.h"

namespace
{
constexpr int tickMilliseconds = 33;
constexpr int meterHeaderTop = 58, meterBottomMargin = 14;

// The window takes at most this share of the display's user area, and never more than its default size.
constexpr double widthShare = 0.92, heightShare = 0.84;
constexpr int defaultWidth = 1000, defaultHeight = 578;

// With the suppressor's card open the window grows to this height (less where the card is wider),
// but to no more than this share of the display's height.
constexpr int grownHeightNarrow = 760, grownHeightWide = 668;
constexpr double grownShare = 0.88;

const char* const liveHelp = "The resonance suppressor is switched off (it is what delays the sound); the EQ itself has no delay either way.";

// No display is not an error: initialSize then keeps the default size, and showSuppressor grows
// without a cap.
std::optional<juce::Rectangle<int>> primaryUserArea()
{
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        return display->userArea;
    return std::nullopt;
}

void makeKnob (juce::Slider& knob)
{
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 80, 20);
}
} // namespace

// Members are built in the header's order, whatever the order written here. `pacer` is declared
// before `frames`, so it exists before the frame callback that asks it and is destroyed after it.
LorvelEditor::LorvelEditor (LorvelProcessor& p)
    : juce::AudioProcessorEditor (p)
    , processor (p)
    , deltaControl (p.state)
    , liveControl (p.state, liveHelp)
    , ioStrip (p)
    , inputMeter (p, false, meterHeaderTop, meterBottomMargin)
    , outputMeter (p, true, meterHeaderTop, meterBottomMargin)
    , helpWindow (*this)
    , graph (p)
    , sculpt (p)
    , typeSwitch ({ "Bell", "Low shelf", "High shelf", "Notch" })
    , slopeSwitch ({ "6", "12", "18", "24", "36", "48", "72", "96" })
    , rangeSwitch ({ "6", "12", "18", "30" })
    , spectrumSwitch ({ "Off", "Out", "In + out" })
    , presetButton (p)
    , editBar (p.history, p.abSlots)
    , historyLink (p.history)
    , pacer (tickMilliseconds)
    , frames (this, [this] { if (pacer.due (juce::Time::getMillisecondCounterHiRes())) tick(); })
{
    for (auto* knob : { &freqKnob, &gainKnob, &qKnob })
        makeKnob (*knob);
    for (auto& k : supKnobs)
        makeKnob (k.slider);
    for (auto& k : dynKnobs)
        makeKnob (k.slider);

    setLookAndFeel (&look);

    addAndMakeVisible (graph);
    sculpt.setTooltip ("Sculpt where the suppressor is touchy: drag a point DOWN so that part of the spectrum is treated more readily (more sensitive), UP so it is left alone more. At the very top the suppressor does not touch that part at all. The points reach from the sub-bass (30 Hz) to the air (12 kHz). Dragging across the strip paints. Double-click a point to reset it.");
    // addChildComponent, unlike addAndMakeVisible, leaves the strip and both cards hidden until
    // something shows them.
    addChildComponent (sculpt);
    addChildComponent (bandPanel);
    addChildComponent (supPanel);
    graph.onSelectionChange = [this] { selectionChanged(); };

    configureBandCard();
    configureHeaderSwitches();
    configureSuppressorPanel();
    configureDynamicRow();
    // Needs the knobs' IDs, so it follows the configure calls.
    lookUpNodeValues();

    suppressToggle.setTooltip ("Show or hide the suppressor controls (the On switch inside turns it on): it finds the harsh, ringing resonances and takes them out, wherever they are.");
    suppressToggle.setClickingTogglesState (true);
    suppressToggle.onClick = [this] { showSuppressor (suppressToggle.getToggleState()); };
    addAndMakeVisible (suppressToggle);

    themeButton.setTooltip ("Switch light / dark");
    // The window follows at the next tick, as it does for a theme restored with a project.
    themeButton.onClick = [this] { processor.themeState().toggle(); };
    helpButton.setTooltip ("Pop-up help: on or off");
    for (auto* c : std::initializer_list<juce::Component*> { &inputMeter, &outputMeter, &themeButton, &helpButton, &deltaControl, &liveControl, &ioStrip })
        addAndMakeVisible (c);
    // Clicks anywhere in the window give it the keys, for undo and redo.
    setWantsKeyboardFocus (true);
    addAndMakeVisible (presetButton);
    addAndMakeVisible (editBar);
    for (auto* meter : { &inputMeter, &outputMeter })
        meter->followOwnersClock(); // the editor's tick drives them
    ioStrip.followOwnersClock();

    // The theme is set before the change is announced, and both wait until the children are added,
    // since sendLookAndFeelChange reaches only components already in the window.
    look.setDark (processor.themeState().isDark());
    sendLookAndFeelChange();

    setResizable (true, true);
    setResizeLimits (minWidth, minHeight, maxWidth, maxHeight);
    family::noKeysOnButtons (*this);

    const auto size = initialSize (primaryUserArea());
    // A change of size calls resized() at once, so the controls and the resize limits have to be
    // ready by now.
    setBounds (getX(), getY(), size.x, size.y);

    selectionChanged();
    // `true` passes on the mouse events of nested children as well, so the tracker also hears
    // presses on knobs inside the cards.
    addMouseListener (&holdTracker, true);
}

LorvelEditor::~LorvelEditor()
{
    // `look` is a member and dies before the component base, which must not be left pointing at
    // it.
    setLookAndFeel (nullptr);
    removeMouseListener (&holdTracker); // the tracker, the last member, goes before the component base
}

juce::Point<int> LorvelEditor::initialSize (std::optional<juce::Rectangle<int>> userArea)
{
    auto width = defaultWidth, height = defaultHeight;
    if (userArea.has_value())
    {
        width = juce::jmin ((int) (widthShare * (double) userArea->getWidth()), defaultWidth);
        height = juce::jmin ((int) (heightShare * (double) userArea->getHeight()), defaultHeight);
    }
    // The minimum wins over the display's share: a user area of 1024 by 600 gives 942 by 504, and
    // the height is raised to 520.
    return { juce::jmax (width, minWidth), juce::jmax (height, minHeight) };
}

bool LorvelEditor::keyPressed (const juce::KeyPress& key)
{
    graph.endKeyRun(); // an undo takes the run of nudges as it stands
    // The order matters: undo and redo get the key first, and only a key they decline goes to the
    // host, which takes the keyboard focus along. False means that neither used it.
    return EditBar::handleKey (key, processor.history) || hostkeys::passToHost (*this, key);
}

void LorvelEditor::configureHeaderSwitches()
{
    rangeSwitch.setTooltip ("How many dB the graph shows above and below the middle.");
    // The parameter holds the segment's index, not the number on it: picking "18" writes 2.
    rangeSwitch.onPick = [this] (int index) { writeAsGesture ("range", (float) index); };
    spectrumSwitch.setTooltip ("The live spectrum behind the curve: off, the output, or the input and the output.");
    spectrumSwitch.onPick = [this] (int index) { writeAsGesture ("spectrum", (float) index); };
    addAndMakeVisible (rangeSwitch);
    addAndMakeVisible (spectrumSwitch);
}

void LorvelEditor::writeAsGesture (const juce::String& id, float value)
{
    if (auto* parameter = processor.state.getParameter (id))
    {
        parameter->beginChangeGesture();
        // setValueNotifyingHost expects 0 to 1, so the value is converted from the parameter's own
        // units first.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        parameter->endChangeGesture();
    }
}

void LorvelEditor::showSuppressor (bool shouldShow)
{
    supShown = shouldShow;
    if (supShown)
    {
        const auto target = getWidth() < wideCardFrom ? grownHeightNarrow : grownHeightWide;
        const auto area = primaryUserArea();
        // With no display, 100000 lies above both target heights, so the target alone decides.
        const auto cap = area.has_value() ? (int) (grownShare * (double) area->getHeight()) : 100000;
        // For a target of 668, a window 578 high grows by 90; on a user area 720 high the cap is
        // 633 and it grows by 55. A window already tall enough gives 0 or less and keeps its
        // height.
        const auto grow = juce::jmin (cap, target) - getHeight();
        grownBy = juce::jmax (grow, 0);
        // Taken before setBounds, while getHeight() still gives the old height.
        heightBeforeGrowing = getHeight();
        if (grow > 0)
            setBounds (getX(), getY(), getWidth(), getHeight() + grownBy);
    }
    else if (grownBy > 0)
    {
        // What it grew comes off again, but a window the host shrank meanwhile goes back to where it
        // was before growing, never below it.
        const auto height = juce::jlimit (minHeight, maxHeight, juce::jmax (getHeight() - grownBy, heightBeforeGrowing));
        // After growing from 578 to 668, a window since enlarged to 800 goes to 710, while one
        // shrunk to 600 returns to 578 and not to 510.
        setBounds (getX(), getY(), getWidth(), height);
        // Cleared so that hiding the card again takes nothing more off.
        grownBy = 0;
    }
    // setBounds lays out only when the size changes, so a card shown without any growth needs this
    // call.
    resized();
    repaint();
}
