#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace family
{
/** A small pill at the top of the window that flips one bool parameter per click ("DELTA", "LIVE").
    A missing parameter leaves it drawn off and inert. */
class HeaderSwitch : public juce::Component,
                     public juce::SettableTooltipClient
{
public:
    HeaderSwitch (juce::AudioProcessorValueTreeState& state, const juce::String& parameterId, const juce::String& text, float pillWidth);

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;

    bool isOn() const;

private:
    juce::RangedAudioParameter* parameter;
    std::unique_ptr<juce::ParameterAttachment> attachment;
    const juce::String text;
    const float pillWidth;
};

/** Hear only what the plug-in removes. */
class DeltaControl : public HeaderSwitch
{
public:
    explicit DeltaControl (juce::AudioProcessorValueTreeState& state);
};

/** No latency, for playing through the plug-in; `extraHelp` says what this plug-in gives up for it. */
class LiveControl : public HeaderSwitch
{
public:
    LiveControl (juce::AudioProcessorValueTreeState& state, const juce::String& extraHelp);
};
} // namespace family
