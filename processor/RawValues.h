#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace lorvelparams
{
using RawValue = const std::atomic<float>*;

/** The tree's atomic raw value of a parameter; looked up once, off the audio thread. */
inline RawValue lookUpRawValue (const juce::AudioProcessorValueTreeState& state, const juce::String& id)
{
    auto* value = state.getRawParameterValue (id);
    jassert (value != nullptr);
    return value;
}

/** Each raw value is read once per block on its own; no ordering with other values is needed. */
inline float load (RawValue value) noexcept
{
    return value->load (std::memory_order_relaxed);
}
} // namespace lorvelparams
