#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <utility>

namespace family
{
/** The change gesture a control's drag holds open, on the parameter taken when the drag started.
    Whoever opened it closes it on release through `release`; a window closed mid-drag never sees
    the release, so going away closes a gesture still held, and no host is left with one half open.
    Message thread only. */
class HeldGesture
{
public:
    HeldGesture() = default;
    ~HeldGesture()
    {
        if (auto* parameter = release())
            parameter->endChangeGesture();
    }

    void hold (juce::RangedAudioParameter* parameter) noexcept { held = parameter; }

    /** The parameter held, now no longer held (null when none was). */
    juce::RangedAudioParameter* release() noexcept { return std::exchange (held, nullptr); }

    juce::RangedAudioParameter* parameter() const noexcept { return held; }

private:
    juce::RangedAudioParameter* held = nullptr; // owned by the processor, which outlives every window

    JUCE_DECLARE_NON_COPYABLE (HeldGesture)
};
} // namespace family
