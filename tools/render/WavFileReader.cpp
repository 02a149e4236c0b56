/*
 * Finds the sample data of a WAV or RF64 file and delivers it in the form JUCE's reader interface
 * expects. open walks the chunks through readLayout, which has readFmt check the format, and
 * builds a reader only from a layout that passed. After that, readSamples seeks to the wanted
 * frame, reads blocks of raw frames into a shared buffer and has decode spread them over the
 * channels. Because that buffer and the stream position belong to the reader, one reader cannot
 * serve two threads at once.
 */
#include "render/WavFileReader.h"

#include "render/AudioFiles.h"

#include <cstring>

namespace render
{
namespace
{
constexpr int pcmTag = 1;
constexpr int floatTag = 3;
constexpr int extensibleTag = 0xfffe;
constexpr int extensibleSubFormatOffset = 24; // in the fmt chunk, where the sub-format's tag starts
constexpr int plainFmtBytes = 16;
constexpr int framesPerRead = 8192;
constexpr juce::uint32 sizeInDs64 = 0xffffffff; // an RF64 chunk size kept in the "ds64" chunk

bool isId (const char* id, const char* expected)
{
    return std::memcmp (id, expected, 4) == 0;
}

/** Reads the fields of a "fmt " chunk of `size` bytes; throws when it is too short. */
void readFmt (juce::InputStream& in, juce::int64 size, WavFileReader::Layout& layout, const std::string& name)
{
    juce::MemoryBlock fmt;
    // At most 64 bytes are read, enough for every field used here, however large the chunk claims
    // to be.
    if (size < plainFmtBytes || in.readIntoMemoryBlock (fmt, (ssize_t) juce::jmin (size, (juce::int64) 64)) < (size_t) plainFmtBytes)
        throw UsageError (name + " has a damaged format chunk");
    const auto* bytes = static_cast<const char*> (fmt.getData());
    auto tag = (int) juce::ByteOrder::littleEndianShort (bytes);
    // The extensible tag only says that the real one is further on, in bytes 24 and 25. If the
    // chunk ends before them, the tag stays extensible and is refused below.
    if (tag == extensibleTag && fmt.getSize() >= (size_t) extensibleSubFormatOffset + 2)
        tag = (int) juce::ByteOrder::littleEndianShort (bytes + extensibleSubFormatOffset);
    layout.formatTag = tag;
    layout.numChannels = (int) juce::ByteOrder::littleEndianShort (bytes + 2);
    layout.sampleRate = (double) juce::ByteOrder::littleEndianInt (bytes + 4);
    const auto blockAlign = (int) juce::ByteOrder::littleEndianShort (bytes + 12);
    const auto bits = (int) juce::ByteOrder::littleEndianShort (bytes + 14);
    // Has to come before the division by numChannels that follows.
    checkChannelCount ((unsigned int) layout.numChannels, name);

    // The container is what the frames hold; the bits named are those of it that carry the signal.
    const auto containerBytes = blockAlign / layout.numChannels;
    // Float must fill its container exactly, 32 bits in 4 bytes or 64 in 8.
    const auto isFloat = tag == floatTag && (containerBytes == 4 || containerBytes == 8) && bits == containerBytes * 8;
    // The bits, rounded up to bytes, must equal the container: 12 bits give (12 + 7) / 8 = 2 and
    // pass in 2 bytes, while 24 bits in 4 bytes give 3 and are refused.
    const auto isPcm = tag == pcmTag && containerBytes >= 1 && containerBytes <= 4 && bits >= 1 && (bits + 7) / 8 == containerBytes;
    if (tag != pcmTag && tag != floatTag)
        throw UsageError (name + " holds samples that are neither integer PCM nor float (format tag " + std::to_string (tag) + ")");
    // The second test catches frames that do not divide evenly: 5 bytes for two channels give a
    // container of 2, and 2 * 2 is not 5.
    if (! (isFloat || isPcm) || blockAlign != containerBytes * layout.numChannels)
        throw UsageError (name + " has " + std::to_string (bits) + "-bit " + (tag == floatTag ? "float" : "integer") + " samples in "
                          + std::to_string (blockAlign) + "-byte frames of " + std::to_string (layout.numChannels)
                          + " channels, which is not a supported sample format");
    layout.bytesPerSample = containerBytes;
}

WavFileReader::Layout readLayout (juce::FileInputStream& in, const std::string& name)
{
    char head[12];
    // An empty layout, with format tag 0, tells open that this is no WAV at all. From here on
    // problems throw instead.
    if (in.read (head, 12) != 12 || ! (isId (head, "RIFF") || isId (head, "RF64")) || ! isId (head + 8, "WAVE"))
        return {};

    WavFileReader::Layout layout;
    // -1 means no ds64 chunk has been seen; 0 would be a valid size.
    juce::int64 ds64DataBytes = -1;
    bool hasData = false;
    const auto fileSize = in.getTotalLength();
    // Every chunk moves on by at least its 8-byte header, so this ends within the file.
    while (in.getPosition() + 8 <= fileSize && ! (layout.formatTag != 0 && hasData))
    {
        char id[4];
        in.read (id, 4);
        // Read as unsigned, so a chunk of 2 GiB or more does not turn negative.
        const auto rawSize = (juce::uint32) in.readInt();
        const auto start = in.getPosition();
        auto size = (juce::int64) rawSize;
        if (isId (id, "ds64") && size >= 16)
        {
            in.readInt64(); // the RIFF size, which nothing here needs
            ds64DataBytes = in.readInt64();
        }
        else if (isId (id, "fmt "))
        {
            readFmt (in, size, layout, name);
        }
        else if (isId (id, "data"))
        {
            // The ds64 size is used only if that chunk came first. Otherwise the marker counts as
            // a real size and has to pass the length check at the end.
            if (rawSize == sizeInDs64 && ds64DataBytes >= 0)
                size = ds64DataBytes;
            layout.dataStart = start;
            layout.dataBytes = size;
            // A flag of its own, since a data chunk of 0 bytes is still a data chunk.
            hasData = true;
        }
        // Seeks from the chunk's start, so it does not matter how much a branch above has read. A
        // size of 5 moves on by 6.
        in.setPosition (start + size + (size & 1)); // chunks are padded to even sizes
    }
    if (layout.formatTag == 0 || ! hasData)
        throw UsageError (name + " is not a WAV, AIFF or FLAC file: it starts as a WAV but has no " + (hasData ? "format" : "data")
                          + " chunk");
    if (layout.dataStart + layout.dataBytes > fileSize)
        throw UsageError (name + " is truncated: its data chunk promises " + std::to_string (layout.dataBytes)
                          + " bytes, the file holds " + std::to_string (fileSize - layout.dataStart));
    return layout;
}
} // namespace

std::unique_ptr<WavFileReader> WavFileReader::open (const juce::File& file, const std::string& name)
{
    auto stream = std::make_unique<juce::FileInputStream> (file);
    if (! stream->openedOk())
        throw UsageError (name + " cannot be read: " + stream->getStatus().getErrorMessage().toStdString());
    const auto layout = readLayout (*stream, name);
    // readFmt accepts only the PCM and float tags, so 0 can only come from the early return for a
    // file that is not a WAV.
    if (layout.formatTag == 0)
        return nullptr;
    return std::unique_ptr<WavFileReader> (new WavFileReader (std::move (stream), layout));
}

// The base class takes over the stream and deletes it. frameBytes must stay declared before
// frames, whose size is computed from it.
WavFileReader::WavFileReader (std::unique_ptr<juce::FileInputStream> stream, const Layout& l)
    : juce::AudioFormatReader (stream.release(), "WAV file")
    , layout (l)
    , frameBytes (l.bytesPerSample * l.numChannels)
    , frames ((size_t) (framesPerRead * frameBytes))
{
    sampleRate = layout.sampleRate;
    numChannels = (unsigned int) layout.numChannels;
    // Whole frames only: 10 bytes of 4-byte frames count as 2, and the last 2 bytes are ignored.
    lengthInSamples = layout.dataBytes / frameBytes;
    usesFloatingPointData = layout.formatTag == floatTag;
    bitsPerSample = usesFloatingPointData ? 32 : (unsigned int) layout.bytesPerSample * 8; // 64-bit float reads as 32
}

bool WavFileReader::readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer, juce::int64 startSampleInFile,
                                 int numSamples)
{
    // Also lowers numSamples to what the file still holds and clears the destination: 20 samples
    // asked for at 90 of 100 leave 10 to read. Past the end, the loop below does not run.
    clearSamplesBeyondAvailableLength (destChannels, numDestChannels, startOffsetInDestBuffer, startSampleInFile, numSamples,
                                       lengthInSamples);
    if (! input->setPosition (layout.dataStart + startSampleInFile * frameBytes))
        return false;

    for (int done = 0; done < numSamples;)
    {
        const auto n = juce::jmin (framesPerRead, numSamples - done);
        if (input->read (frames.data(), n * frameBytes) != n * frameBytes)
            return false; // shorter than when it was opened
        decode (frames.data(), destChannels, numDestChannels, startOffsetInDestBuffer + done, n);
        done += n;
    }
    return true;
}

void WavFileReader::decode (const char* source, int* const* destChannels, int numDestChannels, int offset, int numFrames) const
{
    const auto width = layout.bytesPerSample;
    for (int ch = 0; ch < numDestChannels; ++ch)
    {
        auto* dest = destChannels[ch];
        // A null destination is a channel the caller does not want.
        if (dest == nullptr)
            continue;
        dest += offset;
        const auto* sample = reinterpret_cast<const juce::uint8*> (source) + ch * width;
        for (int i = 0; i < numFrames; ++i, sample += frameBytes)
        {
            if (usesFloatingPointData && width == 8)
            {
                // 64-bit floats are narrowed and their bits copied into the int buffer, which
                // holds float bits when usesFloatingPointData is set.
                const auto bits = juce::ByteOrder::littleEndianInt64 (sample);
                double value;
                std::memcpy (&value, &bits, sizeof value);
                const auto narrowed = (float) value;
                std::memcpy (dest + i, &narrowed, sizeof narrowed);
                continue;
            }
            // Integers left-justified in 32 bits, as JUCE's readers give them; a float's bits as they are.
            juce::uint32 word = 0;
            // The lowest byte comes first and the highest always lands in the top 8 bits: the
            // 16-bit bytes 34 12 (hex) are shifted by 16 and 24 and give 12340000. Four-byte
            // samples, float included, pass through with their bits unchanged.
            for (int b = 0; b < width; ++b)
                word |= (juce::uint32) sample[b] << (8 * (4 - width + b));
            // Flipping the top bit moves the unsigned midpoint 0x80 to 0.
            if (width == 1)
                word ^= 0x80000000u; // 8-bit WAV is unsigned
            dest[i] = (int) word;
        }
    }
}
} // namespace render
