#pragma once

#include "render/Dither.h"
#include "render/RenderOptions.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>

namespace render
{
struct Audio
{
    juce::AudioBuffer<float> samples;
    double sampleRate = 48000.0;
    BitDepth depth = BitDepth::float32; // what the file held: 8 and 16 bits read as int16, 32-bit integer and 64-bit float as float32
};

/** A mono or stereo WAV, AIFF or FLAC file read piece by piece, or audio already in memory. */
class AudioReader
{
public:
    /** Opens `file`; throws UsageError naming the `role` ("input"), the file and the problem. */
    AudioReader (const juce::File& file, const char* role);
    explicit AudioReader (Audio inMemory);

    int numChannels() const;
    double sampleRate() const;
    int length() const;
    BitDepth depth() const;

    /** Sets `dest` to the next `numSamples` samples (fewer at the end); throws UsageError when the
        file cannot be read. */
    void read (juce::AudioBuffer<float>& dest, int numSamples);

private:
    std::string name;
    std::unique_ptr<juce::AudioFormatReader> reader; // null: the samples are in `memory`
    Audio memory;
    int position = 0;
};

/** Reads a whole file (see AudioReader). */
Audio readAudio (const juce::File& file, const char* role);

/** The file's duration in seconds as its header gives it; 0 when it cannot be read. */
double secondsIn (const juce::File& file);

/** The format `file`'s extension names (.wav, .aif, .aiff, .flac); throws UsageError for others. */
juce::AudioFormat& formatFor (const juce::File& file);

/** The depth to write: `requested`, which the format must hold, or for `sameAsInput` the input's
    depth, or the format's deepest when it cannot hold that (FLAC and AIFF have no float). */
BitDepth depthToWrite (juce::AudioFormat& format, BitDepth requested, BitDepth inputDepth);

/** Writes a file in the format its extension names, piece by piece, into a temporary file beside
    it that replaces it only on commit(): a failed render leaves nothing behind. Integer depths
    are dithered. */
class AudioWriter
{
public:
    /** Throws UsageError when the file cannot be started. */
    AudioWriter (const juce::File& file, double sampleRate, int numChannels, BitDepth depth);

    void write (const juce::AudioBuffer<float>& block);
    void commit();

private:
    [[noreturn]] void fail() const;

    juce::File target;
    juce::TemporaryFile temp;
    std::unique_ptr<juce::AudioFormatWriter> writer;
    std::unique_ptr<Dither> dither; // null for float
    std::vector<int> quantised;     // integers left-justified in 32 bits, channel after channel
};
} // namespace render
