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
    /** Opens `file`, which must be a regular file, as what its content is; throws UsageError naming
        the `role` ("input"), the file and the problem. */
    AudioReader (const juce::File& file, const char* role);
    explicit AudioReader (Audio inMemory);

    int numChannels() const;
    double sampleRate() const;
    int length() const;
    BitDepth depth() const;

    /** Sets `dest` to the next `numSamples` samples (fewer at the end); throws UsageError when the
        file cannot be read or turns out damaged. Float samples that are not finite or lie beyond
        +60 dBFS read as silence and are counted. */
    void read (juce::AudioBuffer<float>& dest, int numSamples);

    /** What the user should hear about samples read as silence so far; empty when there were none. */
    std::string unusableSamplesWarning() const;

private:
    std::string name;
    std::unique_ptr<juce::AudioFormatReader> reader; // null: the samples are in `memory`
    Audio memory;
    int position = 0;
    juce::int64 unusable = 0;
};

/** Throws UsageError, starting with `name`, unless the file's channel count is mono or stereo. */
void checkChannelCount (unsigned int numChannels, const std::string& name);

/** The file's duration in seconds; 0 when it cannot be read. */
double secondsIn (const juce::File& file);

/** The format `file`'s extension names (.wav, .aif, .aiff, .flac); throws UsageError for others. */
juce::AudioFormat& formatFor (const juce::File& file);

/** The depth to write: `requested`, which the format must hold, or for `sameAsInput` the input's
    depth, or the format's deepest when it cannot hold that (FLAC and AIFF have no float). */
BitDepth depthToWrite (juce::AudioFormat& format, BitDepth requested, BitDepth inputDepth);

/** Writes a file in the format its extension names, piece by piece, into a temporary file beside
    it that replaces it only on commit(), when every write, the flush and the sync succeeded: a
    failed render leaves the target as it was. Integer depths are dithered. */
class AudioWriter
{
public:
    /** Throws UsageError when the file cannot be started. */
    AudioWriter (const juce::File& file, double sampleRate, int numChannels, BitDepth depth);

    /** Writes `block` and replaces its samples with what the file holds (rounded and clipped for
        integer depths); throws UsageError when the write fails. */
    void write (juce::AudioBuffer<float>& block);

    /** Throws UsageError, leaving the target untouched, when anything written did not reach the disk. */
    void commit();

    /** What the user should hear about samples clipped so far; empty when there were none. */
    std::string clippingWarning() const;

private:
    [[noreturn]] void fail (const std::string& reason) const;
    [[noreturn]] void failWriting() const;

    juce::File target;
    juce::TemporaryFile temp;
    int bits;
    juce::Result streamStatus = juce::Result::ok(); // outlives the writer, which owns the stream
    std::unique_ptr<juce::AudioFormatWriter> writer;
    std::unique_ptr<Dither> dither; // null for float
    std::vector<int> quantised;     // integers left-justified in 32 bits, channel after channel
    juce::int64 clipped = 0;
};
} // namespace render
