#include "render/AudioFiles.h"

#include "render/Dither.h"
#include "render/Float64Wav.h"

#include <array>

namespace render
{
namespace
{
constexpr juce::int64 maxSamples = (juce::int64) 1 << 31;
constexpr int maxChannels = 2;
constexpr int framesPerWrite = 8192;
constexpr int floatBits = 32;
constexpr std::uint32_t ditherSeed = 0x2545f491; // fixed: the same render gives the same file

juce::AudioFormatManager& formats()
{
    static auto* manager = []
    {
        auto* m = new juce::AudioFormatManager(); // never destroyed: worker threads may still use it at exit
        m->registerBasicFormats();
        return m;
    }();
    return *manager;
}

int bitsOf (BitDepth depth)
{
    return depth == BitDepth::int16 ? 16 : depth == BitDepth::int24 ? 24 : floatBits;
}

const char* nameOf (BitDepth depth)
{
    return depth == BitDepth::int16 ? "16" : depth == BitDepth::int24 ? "24" : "32f";
}

BitDepth depthOf (const juce::AudioFormatReader& reader)
{
    if (reader.usesFloatingPointData || reader.bitsPerSample > 24)
        return BitDepth::float32;
    return reader.bitsPerSample > 16 ? BitDepth::int24 : BitDepth::int16;
}

/** JUCE's WAV writer stores 32 bits as float; the other formats have no 32-bit depth. */
bool holds (juce::AudioFormat& format, BitDepth depth)
{
    return format.getPossibleBitDepths().contains (bitsOf (depth));
}

/** Reads every sample, from the file mapped into memory where the format allows (WAV and AIFF),
    which spares a copy through the stream's buffer. */
bool readSamples (const juce::File& file, juce::AudioFormatReader& reader, juce::AudioBuffer<float>& samples)
{
    const auto length = (int) reader.lengthInSamples;
    for (auto* format : formats())
    {
        if (format->getFormatName() != reader.getFormatName())
            continue;
        std::unique_ptr<juce::MemoryMappedAudioFormatReader> mapped (format->createMemoryMappedReader (file));
        if (mapped != nullptr && mapped->mapEntireFile())
            return mapped->read (&samples, 0, length, 0, true, true);
    }
    return reader.read (&samples, 0, length, 0, true, true);
}

void writeSamples (juce::AudioFormatWriter& writer, const Audio& audio, BitDepth depth, const juce::File& file)
{
    const auto fail = [&] { throw UsageError ("cannot write " + file.getFullPathName().toStdString()); };
    const auto numChannels = audio.samples.getNumChannels();
    const auto length = audio.samples.getNumSamples();

    if (depth == BitDepth::float32)
    {
        if (! writer.writeFromAudioSampleBuffer (audio.samples, 0, length))
            fail();
        return;
    }

    Dither dither (bitsOf (depth), ditherSeed);
    std::vector<int> quantised ((size_t) (numChannels * framesPerWrite));
    std::array<const int*, maxChannels + 1> channels {}; // the writers stop at a null channel

    for (int start = 0; start < length; start += framesPerWrite)
    {
        const auto n = juce::jmin (framesPerWrite, length - start);
        // One dither sequence across the channels in turn, block by block: deterministic for any length.
        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto* dest = quantised.data() + ch * framesPerWrite;
            dither.quantise (audio.samples.getReadPointer (ch, start), dest, n);
            channels[(size_t) ch] = dest;
        }
        if (! writer.write (channels.data(), n))
            fail();
    }
}
} // namespace

Audio readAudio (const juce::File& file, const char* role)
{
    const auto name = std::string (role) + " file " + file.getFullPathName().toStdString();
    if (! file.existsAsFile())
        throw UsageError (name + " does not exist");

    std::unique_ptr<juce::AudioFormatReader> reader (formats().createReaderFor (file));
    if (reader == nullptr)
    {
        if (auto audio = readFloat64Wav (file, name))
            return std::move (*audio);
        throw UsageError (name + " is not a WAV, AIFF or FLAC file");
    }
    if (reader->numChannels < 1 || reader->numChannels > maxChannels)
        throw UsageError (name + " has " + std::to_string (reader->numChannels) + " channels; only mono and stereo are supported");
    if (reader->lengthInSamples >= maxSamples || reader->sampleRate <= 0.0)
        throw UsageError (name + " has an unusable length or sample rate");

    // JUCE's readers fill what a cut-off file lacks with silence; an uncompressed file is at least
    // as long as the samples its header promises.
    const auto isCompressed = reader->getFormatName() == juce::FlacAudioFormat().getFormatName();
    const auto bytesPromised = reader->lengthInSamples * reader->numChannels * reader->bitsPerSample / 8;
    if (! isCompressed && bytesPromised > file.getSize())
        throw UsageError (name + " is truncated or unreadable");

    Audio audio;
    audio.sampleRate = reader->sampleRate;
    audio.depth = depthOf (*reader);
    audio.samples.setSize ((int) reader->numChannels, (int) reader->lengthInSamples);
    if (! readSamples (file, *reader, audio.samples))
        throw UsageError (name + " is truncated or unreadable");
    return audio;
}

double secondsIn (const juce::File& file)
{
    std::unique_ptr<juce::AudioFormatReader> reader (formats().createReaderFor (file));
    return reader != nullptr && reader->sampleRate > 0.0 ? (double) reader->lengthInSamples / reader->sampleRate : 0.0;
}

juce::AudioFormat& formatFor (const juce::File& file)
{
    auto* format = formats().findFormatForFileExtension (file.getFileExtension());
    if (format == nullptr)
        throw UsageError ("cannot write " + file.getFullPathName().toStdString() + ": name it .wav, .aiff or .flac");
    return *format;
}

BitDepth depthToWrite (juce::AudioFormat& format, BitDepth requested, BitDepth inputDepth)
{
    if (requested != BitDepth::sameAsInput)
    {
        if (! holds (format, requested))
            throw UsageError (format.getFormatName().toStdString() + " cannot hold --bits " + nameOf (requested) + "; use 16 or 24");
        return requested;
    }
    if (holds (format, inputDepth))
        return inputDepth;
    return holds (format, BitDepth::int24) ? BitDepth::int24 : BitDepth::int16;
}

void writeAudio (const juce::File& file, const Audio& audio, BitDepth depth)
{
    const auto fail = [&] { throw UsageError ("cannot write " + file.getFullPathName().toStdString()); };
    auto& format = formatFor (file);

    juce::TemporaryFile temp (file);
    {
        auto stream = temp.getFile().createOutputStream();
        if (stream == nullptr)
            fail();

        std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream.get(), audio.sampleRate,
                                                                                 (unsigned int) audio.samples.getNumChannels(),
                                                                                 bitsOf (depth), {}, 0));
        if (writer == nullptr)
            fail();
        stream.release(); // the writer owns it now

        writeSamples (*writer, audio, depth, file);
    }

    if (! temp.overwriteTargetFileWithTemporary())
        fail();
}
} // namespace render
