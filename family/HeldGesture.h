#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <utility>

namespace family
{
/** The change gesture a control's drag holds open, on the parameter taken when the drag started,
    so the drag writes and closes that parameter whatever the window selects meanwhile. A knob
    destroyed mid-drag reports the drag's end as it goes, so whoever keeps one of these keeps it
    until its knob is gone. Message thread only. */
class HeldGesture
{
public:
    HeldGesture() = default;

    void hold (juce::RangedAudioParameter* parameter) noexcept { held = parameter; }

    /** The parameter held, now no longer held (null when none was). */
    juce::RangedAudioParameter* release() noexcept { return std::exchange (held, nullptr); }

    juce::RangedAudioParameter* parameter() const noexcept { return held; }

private:
    juce::RangedAudioParameter* held = nullptr; // owned by the processor, which outlives every window

    JUCE_DECLARE_NON_COPYABLE (HeldGesture)
};
} // namespace family
