#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace lorvelparams
{
/** A value typed the way a host shows it: a number, optionally followed by the parameter's `unit`
    ("2500 Hz", "-6dB"); for Hz also with a k for thousands ("2.5k", "2.5 kHz"). Nothing when the
    text is not such a number. Any thread; allocates. */
std::optional<double> valueFromText (const juce::String& text, const juce::String& unit);
} // namespace lorvelparams
