#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <FLAC/stream_decoder.h>

#include <memory>
#include <string>
#include <vector>

namespace render
{
/** A FLAC file's samples, front to back, through libFLAC with every check it offers: a damaged
    frame, a file that ends before the length its header gives, or decoded audio whose MD5
    signature differs from the header's make a read fail instead of reading as silence. */
class FlacFileReader : public juce::AudioFormatReader
{
public:
    /** Null when the file does not start as FLAC; throws UsageError, starting with `name`, when it
        does but its header cannot be read. */
    static std::unique_ptr<FlacFileReader> open (const juce::File& file, const std::string& name);
    ~FlacFileReader() override;

    /** Reads on from where the last read ended; false when the file is damaged or cut off. */
    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer, juce::int64 startSampleInFile,
                      int numSamples) override;

private:
    FlacFileReader();

    static FLAC__StreamDecoderWriteStatus writeCallback (const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                                         const FLAC__int32* const buffer[], void* reader);
    static void metadataCallback (const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata, void* reader);
    static void errorCallback (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* reader);

    FLAC__StreamDecoder* decoder;
    std::vector<std::vector<int>> decoded; // one frame, left-justified in 32 bits, per channel
    size_t used = 0;                       // of the decoded frame, already handed out
    juce::int64 position = 0;              // next sample to hand out
    bool damaged = false;
};
} // namespace render
