/*
 * Decodes FLAC through libFLAC's callbacks and serves the samples as a JUCE reader, front to back.
 * open() runs the decoder through the metadata, so rate, depth, channels and length are known
 * before it returns a reader. readSamples() then pulls one step at a time: writeCallback fills
 * decoded, used marks how much of that frame is handed out, and position counts across frames. The
 * callbacks report trouble by setting damaged, which is tested after the decoder calls.
 */
#include "render/FlacFileReader.h"

#include "render/RenderOptions.h"

#include <cstring>

namespace render
{
std::unique_ptr<FlacFileReader> FlacFileReader::open (const juce::File& file, const std::string& name)
{
    {
        // The enclosing braces close this stream before the decoder opens the file by its path.
        juce::FileInputStream in (file);
        char magic[4];
        if (! in.openedOk() || in.read (magic, 4) != 4 || std::memcmp (magic, "fLaC", 4) != 0)
            return nullptr;
    }

    std::unique_ptr<FlacFileReader> reader (new FlacFileReader());
    auto* decoder = reader->decoder;
    if (decoder == nullptr)
        throw UsageError (name + " cannot be read: out of memory");
    // Has to precede the init call, as libFLAC takes this setting only on an uninitialised
    // decoder; without it, finishing would compare no signature.
    FLAC__stream_decoder_set_md5_checking (decoder, true);
    if (FLAC__stream_decoder_init_file (decoder, file.getFullPathName().toRawUTF8(), writeCallback, metadataCallback, errorCallback,
                                        reader.get())
            != FLAC__STREAM_DECODER_INIT_STATUS_OK
        || ! FLAC__stream_decoder_process_until_end_of_metadata (decoder) || reader->damaged || reader->sampleRate <= 0.0)
        throw UsageError (name + " is a damaged FLAC file");
    // FLAC stores zero for an unknown length, and readSamples() needs the real one to tell a
    // complete file from one cut short.
    if (reader->lengthInSamples == 0)
        throw UsageError (name + " is a FLAC file that does not give its length");
    return reader;
}

FlacFileReader::FlacFileReader()
    : juce::AudioFormatReader (nullptr, "FLAC file")
    , decoder (FLAC__stream_decoder_new())
{
}

FlacFileReader::~FlacFileReader()
{
    if (decoder != nullptr)
        FLAC__stream_decoder_delete (decoder);
}

bool FlacFileReader::readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer, juce::int64 startSampleInFile,
                                  int numSamples)
{
    jassert (startSampleInFile == position); // read front to back only
    juce::ignoreUnused (startSampleInFile);
    // Zeroes the part of the request past the end and shortens numSamples to match: with 100
    // samples left and 256 wanted, 156 are zeroed and 100 decoded.
    clearSamplesBeyondAvailableLength (destChannels, numDestChannels, startOffsetInDestBuffer, position, numSamples, lengthInSamples);

    for (int done = 0; done < numSamples;)
    {
        if (used == decoded[0].size())
        {
            // Emptied first, so that finding it still empty after the step means no audio came
            // out. That alone is no error unless the stream has ended; the loop just tries again.
            decoded[0].clear();
            used = 0;
            const auto decodedOne = FLAC__stream_decoder_process_single (decoder);
            if (! decodedOne || damaged || (decoded[0].empty() && FLAC__stream_decoder_get_state (decoder) == FLAC__STREAM_DECODER_END_OF_STREAM))
                return false; // damaged, or ended before the length the header gives
            continue;
        }
        const auto n = (int) juce::jmin ((size_t) (numSamples - done), decoded[0].size() - used);
        for (int ch = 0; ch < numDestChannels; ++ch)
            if (destChannels[ch] != nullptr)
                std::memcpy (destChannels[ch] + startOffsetInDestBuffer + done, decoded[(size_t) ch].data() + used, (size_t) n * sizeof (int));
        used += (size_t) n;
        done += n;
        position += n;
    }

    // At the end the decoder compares the MD5 signature of everything it decoded with the header's.
    if (position == lengthInSamples && ! FLAC__stream_decoder_finish (decoder))
        return false;
    return true;
}

FLAC__StreamDecoderWriteStatus FlacFileReader::writeCallback (const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                                              const FLAC__int32* const buffer[], void* client)
{
    auto& reader = *static_cast<FlacFileReader*> (client);
    const auto n = (size_t) frame->header.blocksize;
    const auto shift = 32 - (int) reader.bitsPerSample;
    // A frame is decoded only once the last is used up, so position is where this one starts. The
    // channel check also keeps buffer[ch] in range below.
    if (frame->header.channels != reader.numChannels || reader.position + (juce::int64) n > reader.lengthInSamples)
    {
        reader.damaged = true;
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    }
    for (size_t ch = 0; ch < reader.decoded.size(); ++ch)
    {
        auto& dest = reader.decoded[ch];
        dest.resize (n);
        // Shifted as unsigned because the samples may be negative: a 16-bit -1 moves up 16 bits
        // and becomes -65536.
        for (size_t i = 0; i < n; ++i)
            dest[i] = (int) ((juce::uint32) buffer[ch][i] << shift);
    }
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

void FlacFileReader::metadataCallback (const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata, void* client)
{
    if (metadata->type != FLAC__METADATA_TYPE_STREAMINFO)
        return;
    auto& reader = *static_cast<FlacFileReader*> (client);
    const auto& info = metadata->data.stream_info;
    reader.sampleRate = info.sample_rate;
    reader.bitsPerSample = info.bits_per_sample;
    reader.numChannels = info.channels;
    reader.lengthInSamples = (juce::int64) info.total_samples;
    // One empty vector per channel, which readSamples() relies on when it looks at decoded[0].
    reader.decoded.assign (info.channels, {});
}

void FlacFileReader::errorCallback (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* client)
{
    static_cast<FlacFileReader*> (client)->damaged = true;
}
} // namespace render
