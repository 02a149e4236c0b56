#include "render/AudioFiles.h"

#include "render/FlacFileReader.h"
#include "render/WavFileReader.h"

#include "family/WholeFiles.h"

#include <array>
#include <cmath>

namespace render
{
namespace
{
constexpr juce::int64 maxSamples = (juce::int64) 1 << 31;
constexpr int maxChannels = 2;
constexpr double minSampleRate = 1000.0, maxSampleRate = 1536000.0;
constexpr float absurdLevel = 1000.0f; // +60 dBFS: no real recording comes near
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

/** A reader for what the file holds, whatever its name: a WAV called .aif or an AIFF-C called .aifc
    read as what they are. */
std::unique_ptr<juce::AudioFormatReader> openByContent (const juce::File& file, const std::string& name)
{
    if (auto wav = WavFileReader::open (file, name))
        return wav;
    if (auto flac = FlacFileReader::open (file, name))
        return flac;
    std::unique_ptr<juce::AudioFormatReader> reader (juce::AiffAudioFormat().createReaderFor (new juce::FileInputStream (file), true));
    if (reader == nullptr)
        throw UsageError (name + " is not a WAV, AIFF or FLAC file");
    return reader;
}

/** Replaces samples that are not finite or lie beyond `absurdLevel` with silence; returns how many. */
int silenceUnusable (juce::AudioBuffer<float>& samples)
{
    int count = 0;
    for (int ch = 0; ch < samples.getNumChannels(); ++ch)
    {
        auto* x = samples.getWritePointer (ch);
        for (int i = 0; i < samples.getNumSamples(); ++i)
            if (! (std::abs (x[i]) <= absurdLevel)) // NaN fails every comparison
            {
                x[i] = 0.0f;
                ++count;
            }
    }
    return count;
}
} // namespace

AudioReader::AudioReader (const juce::File& file, const char* role)
    : name (std::string (role) + " file " + file.getFullPathName().toStdString())
{
    // Checked before opening: a pipe or device would block the open or never end.
    if (const auto kind = family::checkRegularFile (file); kind.failed())
        throw UsageError (name + " " + kind.getErrorMessage().toStdString());

    reader = openByContent (file, name);
    checkChannelCount (reader->numChannels, name);
    if (! (reader->sampleRate >= minSampleRate && reader->sampleRate <= maxSampleRate))
        throw UsageError (name + " has a sample rate of " + juce::String (reader->sampleRate).toStdString() + " Hz, outside "
                          + std::to_string ((int) minSampleRate) + " to " + std::to_string ((int) maxSampleRate) + " Hz");
    if (reader->lengthInSamples < 0 || reader->lengthInSamples >= maxSamples)
        throw UsageError (name + " claims more samples than it holds or than can be rendered (" + std::to_string (maxSamples - 1)
                          + " at most)");

    // An uncompressed file is at least as long as the samples its header promises; JUCE's AIFF reader
    // would fill the rest with silence.
    const auto isCompressed = dynamic_cast<FlacFileReader*> (reader.get()) != nullptr;
    const auto bytesPromised = reader->lengthInSamples * reader->numChannels * reader->bitsPerSample / 8;
    if (! isCompressed && bytesPromised > file.getSize())
        throw UsageError (name + " is truncated: its header promises more samples than the file holds");

    // AIFF mapped into memory, once its length is known to be sound, spares a copy through a buffer.
    if (reader->getFormatName() == juce::AiffAudioFormat().getFormatName())
    {
        std::unique_ptr<juce::MemoryMappedAudioFormatReader> mapped (juce::AiffAudioFormat().createMemoryMappedReader (file));
        if (mapped != nullptr && mapped->mapEntireFile())
            reader = std::move (mapped);
    }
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
        throw UsageError (name + " is truncated or damaged");
    }
    else if (reader->usesFloatingPointData)
    {
        unusable += silenceUnusable (dest);
    }
    position += n;
}

std::string AudioReader::unusableSamplesWarning() const
{
    if (unusable == 0)
        return {};
    return name + ": " + std::to_string (unusable) + " samples were not numbers or lay beyond +60 dBFS and were read as silence";
}

void checkChannelCount (unsigned int numChannels, const std::string& name)
{
    // JUCE's AIFF reader sign-extends the 16-bit count; the file holds what its low 16 bits say.
    const auto channels = numChannels & 0xffffu;
    if (channels < 1 || channels > maxChannels)
        throw UsageError (name + " has " + std::to_string (channels) + " channels; only mono and stereo are supported");
}

double secondsIn (const juce::File& file)
{
    try
    {
        const AudioReader reader (file, "input");
        return reader.length() / reader.sampleRate();
    }
    catch (const UsageError&)
    {
        return 0.0; // reported when the file is rendered
    }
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
    , bits (bitsOf (depth))
{
    auto& format = formatFor (file);
    auto stream = std::make_unique<family::CheckedFileOutput> (temp.getFile(), streamStatus);
    if (streamStatus.failed())
        failWriting();

    writer.reset (format.createWriterFor (stream.get(), sampleRate, (unsigned int) numChannels, bits, {}, 0));
    if (writer == nullptr)
        fail ("the format cannot hold this audio");
    stream.release(); // the writer owns it now

    if (depth != BitDepth::float32)
        dither = std::make_unique<Dither> (bits, ditherSeed);
}

void AudioWriter::fail (const std::string& reason) const
{
    throw UsageError ("cannot write " + target.getFullPathName().toStdString() + ": " + reason);
}

void AudioWriter::failWriting() const
{
    fail (streamStatus.failed() ? streamStatus.getErrorMessage().toStdString() : "the write failed");
}

void AudioWriter::write (juce::AudioBuffer<float>& block)
{
    const auto n = block.getNumSamples();
    if (dither == nullptr)
    {
        if (! writer->writeFromAudioSampleBuffer (block, 0, n))
            failWriting();
        return;
    }

    // One dither sequence through the channels in turn, piece by piece: the same for the same pieces.
    const auto numChannels = block.getNumChannels();
    quantised.resize ((size_t) (numChannels * n));
    std::array<const int*, maxChannels + 1> channels {}; // the writers stop at a null channel
    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto* dest = quantised.data() + ch * n;
        clipped += dither->quantise (block.getReadPointer (ch), dest, n);
        channels[(size_t) ch] = dest;
    }
    if (! writer->write (channels.data(), n))
        failWriting();

    // The block now holds what the file holds, for the report.
    constexpr float fullScale = 2147483648.0f; // the integers are left-justified in 32 bits
    for (int ch = 0; ch < numChannels; ++ch)
        juce::FloatVectorOperations::convertFixedToFloat (block.getWritePointer (ch), channels[(size_t) ch], 1.0f / fullScale, n);
}

std::string AudioWriter::clippingWarning() const
{
    if (clipped == 0)
        return {};
    return target.getFullPathName().toStdString() + ": " + std::to_string (clipped) + " samples lay beyond full scale and were clipped at "
           + std::to_string (bits) + " bits";
}

void AudioWriter::commit()
{
    writer.reset(); // completes the header, flushes and syncs
    if (streamStatus.failed())
        failWriting();
    if (! temp.overwriteTargetFileWithTemporary())
        fail ("the finished file could not be renamed into place");
}
} // namespace render
