#pragma once

#include "family/BypassToggle.h"
#include "family/FamilyLookAndFeel.h"
#include "family/HeldGesture.h"
#include "family/IoHost.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <optional>
#include <utility>

namespace family
{
/** The strip's own look, switched by the strip itself as the host's theme changes. */
using StripLook = FamilyLookAndFeel;

/** The input/output strip along the bottom of the window: In and Out knobs, gain match with its
    read-out (when the host offers it) and bypass. Reaches the processor only through IoHost. */
class IoStrip : public juce::Component,
                private juce::Timer
{
public:
    using MatchButton = juce::ToggleButton;

    explicit IoStrip (IoHost& host);
    ~IoStrip() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Every 125 ms: follows the host's theme and refreshes the match read-out when its text changes. */
    void timerCallback() override;

    /** For an owner whose own tick calls `timerCallback`: the strip's clock stops, so an open window
        wakes once per frame rather than once per component. */
    void followOwnersClock() { stopTimer(); }

    /** The read-out of a gain-match correction: sign (Unicode minus below 0), one decimal, " dB". */
    static juce::String matchText (float correctionDb);

    juce::Slider& inKnob() noexcept { return in; }
    juce::Slider& outKnob() noexcept { return out; }
    juce::Button& matchButton() noexcept { return match; }
    juce::Button& bypassButton() noexcept { return bypass; }
    juce::Rectangle<int> readoutBounds() const noexcept { return readout; }

private:
    bool showsMatchLevel();

    IoHost& host;
    StripLook look;
    // Before the knobs: a knob going mid-drag still reports the drag's end to them.
    HeldGesture inGesture, outGesture;
    juce::Slider in, out;
    MatchButton match{"Match"};
    BypassToggle bypass;
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> inAttachment, outAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> matchAttachment, bypassAttachment;
    juce::Rectangle<int> readout;
    std::optional<std::pair<int, bool>> shownMatch; // the read-out as last drawn: tenths of a dB and sign, or none
};
} // namespace family
