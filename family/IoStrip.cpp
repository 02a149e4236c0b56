/*
 * Lays out and runs the strip with the In and Out knobs, the bypass button and, where the host
 * offers it, gain match with its read-out. Attachments carry values between controls and
 * parameters in both directions, so the code here handles only looks, layout and unfinished drags.
 * The match level arrives differently: the audio side publishes it and a timer polls it, along
 * with the dark setting, repainting only on a visible change.
 */
#include "family/IoStrip.h"

#include "family/FamilyFont.h"
#include "family/IoStage.h"

namespace family
{
namespace
{
using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

constexpr int refreshMilliseconds = 125;
constexpr int knobInset = 4, knobTop = 6, knobWidth = 56, knobHeightLoss = 18;
constexpr int buttonHeight = 28, matchWidth = 80, readoutWidth = 66, bypassWidth = 84;
constexpr int readoutOffset = 88, bypassOffset = 174; // from the match button's left edge
constexpr int matchGroupWidth = bypassOffset + bypassWidth;

const char* const inHelp = "Input gain: turns the sound up or down before this plug-in hears it. Double-click to go back to where it starts.";
const char* const outHelp = "Output gain: turns what comes out of this plug-in up or down. Double-click for 0 dB.";
const char* const matchHelp = "Gain match: keeps the output as loud as the sound that came in, so that when you change settings you hear "
                              "what they do to the sound and not just a change in loudness. It makes up for In and for whatever the "
                              "plug-in does. Out is yours to trim on top.";
const char* const bypassHelp = "Bypass: plays the sound as it came in, without this plug-in (it stays in time with the other tracks). "
                               "Your music software's own bypass button for this plug-in does the same.";

/** The attachment opens and closes the drag's gesture; `gesture` only learns of it, so the strip
    can close it if it goes before the release. */
void followDrags (juce::Slider& knob, HeldGesture& gesture, juce::RangedAudioParameter* parameter)
{
    // The parameter is captured by value, but the gesture by reference, so the `HeldGesture` must
    // outlive the knob's callbacks.
    knob.onDragStart = [&gesture, parameter] { gesture.hold (parameter); };
    knob.onDragEnd = [&gesture] { gesture.release(); };
}

void setUpKnob (juce::Slider& knob, double resetValue, const char* help)
{
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, knobWidth, 16);
    knob.setTextValueSuffix (" dB");
    knob.setNumDecimalPlacesToDisplay (1);
    // Alt-click resets the knob as well as a double-click.
    knob.setDoubleClickReturnValue (true, resetValue, juce::ModifierKeys::altModifier);
    knob.setTooltip (help);
}

double defaultOf (juce::AudioProcessorValueTreeState& state, const juce::String& id)
{
    auto* parameter = state.getParameter (id);
    // The stored default is normalised from 0 to 1, while the knob works in dB, so it is
    // converted. A missing parameter gives 0 dB.
    return parameter != nullptr ? (double) parameter->convertFrom0to1 (parameter->getDefaultValue()) : 0.0;
}
} // namespace

IoStrip::IoStrip (IoHost& ioHost)
    : host (ioHost)
{
    setOpaque (true); // it fills itself, so refreshing the read-out leaves the editor behind alone
    setLookAndFeel (&look);
    look.setDark (host.ioDark());

    auto& state = host.ioState();
    // The attachments come before `setUpKnob` because attaching sets the knob's range and its own
    // double-click value. In the other order, Out would return to its parameter's default instead
    // of 0 dB.
    inAttachment = std::make_unique<SliderAttachment> (state, "inGain", in);
    outAttachment = std::make_unique<SliderAttachment> (state, host.ioOutputId(), out);
    setUpKnob (in, defaultOf (state, "inGain"), inHelp);
    setUpKnob (out, 0.0, outHelp);
    followDrags (in, inGesture, state.getParameter ("inGain"));
    followDrags (out, outGesture, state.getParameter (host.ioOutputId()));
    addAndMakeVisible (in);
    addAndMakeVisible (out);

    if (host.ioHasMatch())
    {
        // The attachment sends the button's toggle state when clicked, so the click has to flip
        // that state itself.
        match.setClickingTogglesState (true);
        match.setTooltip (matchHelp);
        addAndMakeVisible (match);
        matchAttachment = std::make_unique<ButtonAttachment> (state, "gainMatch", match);
    }

    bypass.setClickingTogglesState (true);
    bypass.setTooltip (bypassHelp);
    addAndMakeVisible (bypass);
    bypassAttachment = std::make_unique<ButtonAttachment> (state, "bypass", bypass);

    sendLookAndFeelChange(); // the knobs built their text boxes before they had the strip's look
    startTimer (refreshMilliseconds);
}

IoStrip::~IoStrip()
{
    // The attachments go before the knobs and never end a gesture themselves: a drag the closing
    // window cuts short ends here.
    for (auto* gesture : { &inGesture, &outGesture })
        if (auto* parameter = gesture->release())
            parameter->endChangeGesture();
    // The look is destroyed before the Component base, which must not be left pointing to it.
    setLookAndFeel (nullptr);
}

juce::String IoStrip::matchText (float correctionDb)
{
    // The sign is chosen apart from the digits, which come from the absolute value. A correction
    // of 1.52 reads "+1.5 dB", and -0.04 still carries the minus before "0.0 dB".
    const auto sign = correctionDb >= 0.0f ? juce::String ("+") : juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x92"));
    return sign + juce::String (std::abs (correctionDb), 1) + " dB";
}

bool IoStrip::showsMatchLevel()
{
    // Without gain match in the host the button is never attached or shown, so its toggle state
    // counts for nothing.
    return host.ioHasMatch() && match.getToggleState();
}

void IoStrip::resized()
{
    const auto w = getWidth(), h = getHeight();
    // The 18 pixels taken off the height are 6 above the knob and 12 below it.
    in.setBounds (knobInset, knobTop, knobWidth, h - knobHeightLoss);
    out.setBounds (w - knobWidth - knobInset, knobTop, knobWidth, h - knobHeightLoss);

    const auto y = (h - buttonHeight) / 2;
    if (host.ioHasMatch())
    {
        // The match button, read-out and bypass are centred as one group 258 wide (174 + 84). In a
        // strip 500 wide, x is 121: match spans 121 to 201, the read-out 209 to 275 and bypass 295
        // to 379.
        const auto x = (w - matchGroupWidth) / 2;
        match.setBounds (x, y, matchWidth, buttonHeight);
        readout = {x + readoutOffset, y, readoutWidth, buttonHeight};
        bypass.setBounds (x + bypassOffset, y, bypassWidth, buttonHeight);
    }
    else
    {
        bypass.setBounds ((w - bypassWidth) / 2, y, bypassWidth, buttonHeight);
    }
}

void IoStrip::paint (juce::Graphics& g)
{
    const auto& p = familyPalette (*this);
    g.fillAll (p.backgroundLow);
    g.setColour (p.textDim.withAlpha ((juce::uint8) 0x29));
    // A faint line one pixel high along the top edge sets the strip off from what is above it.
    g.fillRect (0, 0, getWidth(), 1);

    if (showsMatchLevel())
    {
        g.setColour (p.text.withAlpha ((juce::uint8) 0xcc));
        g.setFont (familyBoldFont (12.0f));
        g.drawText (matchText (host.ioStage().publishedMatchDb()), readout, juce::Justification::centredLeft, true);
    }
}

void IoStrip::timerCallback()
{
    // The dark setting is polled, so a change shows within about an eighth of a second. The look
    // is updated first, because the children pick up its colours when told of the change.
    if (host.ioDark() != look.dark)
    {
        look.setDark (host.ioDark());
        sendLookAndFeelChange();
        repaint();
    }
    // The read-out repaints when its text would change, or it appears or goes.
    const auto level = host.ioStage().publishedMatchDb();
    // The key is the level in tenths of a dB plus its sign, the same two things `matchText` shows.
    // Levels 1.52 and 1.54 both give 15 and true, so nothing is redrawn. The sign is kept
    // separately because 0.04 and -0.04 both round to 0 but read differently. No value means the
    // read-out is hidden.
    const auto shown = showsMatchLevel() ? std::optional<std::pair<int, bool>> ({ juce::roundToInt (std::abs (level) * 10.0f), level >= 0.0f })
                                         : std::nullopt;
    if (shown != shownMatch)
    {
        shownMatch = shown;
        repaint (readout);
    }
}
} // namespace family
