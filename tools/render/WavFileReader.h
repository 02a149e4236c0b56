#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <memory>
#include <string>
#include <vector>

namespace render
{
/** A WAV (or RF64) file's samples: integer PCM of 8, 16, 24 or 32 bits, where fewer valid bits in a
    container (12 in 16, 20 in 24) read as the container, or 32- and 64-bit float, which read as
    float. "fmt " and "data" are found wherever they lie among other chunks, whatever the RIFF size
    says, as common readers do; the length is what both the data chunk and the file hold. */
class WavFileReader : public juce::AudioFormatReader
{
public:
    /** Null when the file does not start as a WAV; throws UsageError, starting with `name`, when it
        does but its samples cannot be found or are in a format this does not read. */
    static std::unique_ptr<WavFileReader> open (const juce::File& file, const std::string& name);

    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer, juce::int64 startSampleInFile,
                      int numSamples) override;

    struct Layout
    {
        int formatTag = 0;
        int numChannels = 0;
        double sampleRate = 0.0;
        int bytesPerSample = 0; // the container's
        juce::int64 dataStart = 0, dataBytes = 0;
    };

private:
    WavFileReader (std::unique_ptr<juce::FileInputStream> stream, const Layout& layout);

    void decode (const char* frames, int* const* destChannels, int numDestChannels, int offset, int numFrames) const;

    Layout layout;
    int frameBytes;
    std::vector<char> frames;
};
} // namespace render
