/*
 * Loads a whole WAV file into memory and writes one back as 32-bit float, using JUCE's own WAV
 * format. Both functions report failure by throwing UsageError. Writing goes through a temporary
 * file that replaces the target only once it is complete, so a failed write leaves an existing
 * file as it was.
 */
#include "render/WavFiles.h"

#include "render/RenderOptions.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace render
{
namespace
{
constexpr int floatBits = 32;
// The first length that no longer fits an int; readWav refuses it, which makes its casts of
// lengthInSamples exact.
constexpr juce::int64 maxSamples = (juce::int64) 1 << 31;
} // namespace

Audio readWav (const juce::File& file, const char* role)
{
    const auto name = std::string (role) + " file " + file.getFullPathName().toStdString();
    if (! file.existsAsFile())
        throw UsageError (name + " does not exist");

    auto stream = file.createInputStream();
    if (stream == nullptr)
        throw UsageError (name + " cannot be read");

    juce::WavAudioFormat wav;
    // The true has JUCE delete the stream if no reader can be made, so releasing it here does not
    // leak.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (stream.release(), true));
    if (reader == nullptr)
        throw UsageError (name + " is not a WAV file");
    if (reader->numChannels < 1 || reader->numChannels > 2)
        throw UsageError (name + " has " + std::to_string (reader->numChannels) + " channels; only mono and stereo are supported");
    if (reader->lengthInSamples >= maxSamples || reader->sampleRate <= 0.0)
        throw UsageError (name + " has an unusable length or sample rate");

    Audio audio;
    audio.sampleRate = reader->sampleRate;
    audio.samples.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    if (! reader->read (&audio.samples, 0, (int) reader->lengthInSamples, 0, true, true))
        throw UsageError (name + " is truncated or unreadable");
    return audio;
}

void writeWav (const juce::File& file, const Audio& audio)
{
    const auto fail = [&] { throw UsageError ("cannot write " + file.getFullPathName().toStdString()); };

    // Lives outside the inner block, because the writer must be destroyed, and the file thereby
    // finished and closed, before the target is replaced.
    juce::TemporaryFile temp (file);
    {
        auto stream = temp.getFile().createOutputStream();
        if (stream == nullptr)
            fail();

        juce::WavAudioFormat wav;
        // The stream is lent with get(): if no writer is made, the unique_ptr still owns it and
        // frees it when fail throws.
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), audio.sampleRate,
                                                                              (unsigned int) audio.samples.getNumChannels(),
                                                                              floatBits, {}, 0));
        if (writer == nullptr)
            fail();
        stream.release(); // the writer owns it now

        if (! writer->writeFromAudioSampleBuffer (audio.samples, 0, audio.samples.getNumSamples()))
            fail();
    }

    if (! temp.overwriteTargetFileWithTemporary())
        fail();
}
} // namespace render
