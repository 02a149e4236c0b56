#include "render/AudioFiles.h"

#include "render/Float64Wav.h"

#include <array>

namespace render
{
namespace
{
constexpr juce::int64 maxSamples = (juce::int64) 1 << 31;
constexpr int maxChannels = 2;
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

/** The file mapped into memory where the format allows (WAV and AIFF), which spares a copy
    through a stream's buffer; otherwise `reader`. */
std::unique_ptr<juce::AudioFormatReader> mappedIfPossible (const juce::File& file, std::unique_ptr<juce::AudioFormatReader> reader)
{
    for (auto* format : formats())
    {
        if (format->getFormatName() != reader->getFormatName())
            continue;
        std::unique_ptr<juce::MemoryMappedAudioFormatReader> mapped (format->createMemoryMappedReader (file));
        if (mapped != nullptr && mapped->mapEntireFile())
            return mapped;
    }
    return reader;
}
} // namespace

AudioReader::AudioReader (const juce::File& file, const char* role)
    : name (std::string (role) + " file " + file.getFullPathName().toStdString())
{
    if (! file.existsAsFile())
        throw UsageError (name + " does not exist");

    reader.reset (formats().createReaderFor (file));
    if (reader == nullptr)
    {
        if (auto audio = readFloat64Wav (file, name))
        {
            memory = std::move (*audio);
            return;
        }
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

    reader = mappedIfPossible (file, std::move (reader));
}

AudioReader::AudioReader (Audio inMemory)
    : name ("audio in memory")
    , memory (std::move (inMemory))
{
}

int AudioReader::numChannels() const
{
    return reader != nullptr ? (int) reader->numChannels : memory.samples.getNumChannels();
}

double AudioReader::sampleRate() const
{
    return reader != nullptr ? reader->sampleRate : memory.sampleRate;
}

int AudioReader::length() const
{
    return reader != nullptr ? (int) reader->lengthInSamples : memory.samples.getNumSamples();
}

BitDepth AudioReader::depth() const
{
    return reader != nullptr ? depthOf (*reader) : memory.depth;
}

void AudioReader::read (juce::AudioBuffer<float>& dest, int numSamples)
{
    const auto n = juce::jmin (numSamples, length() - position);
    dest.setSize (numChannels(), n, false, false, true);
    if (reader == nullptr)
    {
        for (int ch = 0; ch < numChannels(); ++ch)
            dest.copyFrom (ch, 0, memory.samples, ch, position, n);
    }
    else if (! reader->read (&dest, 0, n, position, true, true))
    {
        throw UsageError (name + " is truncated or unreadable");
    }
    position += n;
}

Audio readAudio (const juce::File& file, const char* role)
{
    AudioReader reader (file, role);
    Audio audio;
    audio.sampleRate = reader.sampleRate();
    audio.depth = reader.depth();
    reader.read (audio.samples, reader.length());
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

AudioWriter::AudioWriter (const juce::File& file, double sampleRate, int numChannels, BitDepth depth)
    : target (file)
    , temp (file)
{
    auto& format = formatFor (file);
    auto stream = temp.getFile().createOutputStream();
    if (stream == nullptr)
        fail();

    writer.reset (format.createWriterFor (stream.get(), sampleRate, (unsigned int) numChannels, bitsOf (depth), {}, 0));
    if (writer == nullptr)
        fail();
    stream.release(); // the writer owns it now

    if (depth != BitDepth::float32)
        dither = std::make_unique<Dither> (bitsOf (depth), ditherSeed);
}

void AudioWriter::fail() const
{
    throw UsageError ("cannot write " + target.getFullPathName().toStdString());
}

void AudioWriter::write (const juce::AudioBuffer<float>& block)
{
    const auto n = block.getNumSamples();
    if (dither == nullptr)
    {
        if (! writer->writeFromAudioSampleBuffer (block, 0, n))
            fail();
        return;
    }

    // One dither sequence through the channels in turn, piece by piece: the same for the same pieces.
    const auto numChannels = block.getNumChannels();
    quantised.resize ((size_t) (numChannels * n));
    std::array<const int*, maxChannels + 1> channels {}; // the writers stop at a null channel
    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto* dest = quantised.data() + ch * n;
        dither->quantise (block.getReadPointer (ch), dest, n);
        channels[(size_t) ch] = dest;
    }
    if (! writer->write (channels.data(), n))
        fail();
}

void AudioWriter::commit()
{
    writer.reset(); // completes the header
    if (! temp.overwriteTargetFileWithTemporary())
        fail();
}
} // namespace render
