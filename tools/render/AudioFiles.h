#pragma once

#include "render/RenderOptions.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>

namespace render
{
struct Audio
{
    juce::AudioBuffer<float> samples;
    double sampleRate = 48000.0;
    BitDepth depth = BitDepth::float32; // what the file held: 8 and 16 bits read as int16, 32-bit integer and 64-bit float as float32
};

/** Reads a mono or stereo WAV, AIFF or FLAC file; throws UsageError naming the problem. */
Audio readAudio (const juce::File& file, const char* role);

/** The file's duration in seconds as its header gives it; 0 when it cannot be read. */
double secondsIn (const juce::File& file);

/** The format `file`'s extension names (.wav, .aif, .aiff, .flac); throws UsageError for others. */
juce::AudioFormat& formatFor (const juce::File& file);

/** The depth to write: `requested`, which the format must hold, or for `sameAsInput` the input's
    depth, or the format's deepest when it cannot hold that (FLAC and AIFF have no float). */
BitDepth depthToWrite (juce::AudioFormat& format, BitDepth requested, BitDepth inputDepth);

/** Writes `audio` in the format the extension names, through a temporary file beside it that
    replaces `file` only once complete. Integer depths are dithered. */
void writeAudio (const juce::File& file, const Audio& audio, BitDepth depth);
} // namespace render
