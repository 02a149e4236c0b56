/*
 * Reads a 64-bit float WAV whole into a float buffer. readLayout() walks the RIFF chunks and stops
 * with the stream at the first data byte, so readFloat64Wav() can go straight on to read
 * interleaved frames from the same stream in pieces. Anything not recognised as this format gives
 * an empty result, while a recognised file that has too many channels or ends early throws.
 */
#include "render/Float64Wav.h"

#include <cstring>
#include <limits>

namespace render
{
namespace
{
constexpr int framesPerRead = 4096;
constexpr int floatTag = 3;
constexpr int extensibleTag = 0xfffe;
constexpr int extensibleSubFormatOffset = 24; // in the fmt chunk, where the sub-format's tag starts
constexpr int sampleBits = 64;

struct Layout
{
    int numChannels = 0;
    double sampleRate = 0.0;
    // Counts bytes as the chunk header states them; whether the file really holds that many shows
    // only when the data is read.
    juce::int64 dataBytes = 0; // the stream is at the data's start once this is set
};

bool isId (const char* id, const char* expected)
{
    return std::memcmp (id, expected, 4) == 0;
}

/** Reads the header up to the start of the data; nothing unless it is a 64-bit float WAV. */
std::optional<Layout> readLayout (juce::InputStream& in)
{
    char riff[12];
    if (in.read (riff, 12) != 12 || ! isId (riff, "RIFF") || ! isId (riff + 8, "WAVE"))
        return std::nullopt;

    Layout layout;
    bool isFloat64 = false;
    while (! in.isExhausted())
    {
        char id[4];
        if (in.read (id, 4) != 4)
            return std::nullopt;
        // The size is an unsigned 32-bit field, so going through uint32 keeps chunks of 2 GB and
        // more from turning negative.
        const auto size = (juce::int64) (juce::uint32) in.readInt();
        // Taken before the chunk's body is read, so the skip at the loop's end lands right whether
        // or not the body was consumed. A 5-byte chunk moves on by 6.
        const auto next = in.getPosition() + size + (size & 1); // chunks are padded to even sizes

        if (isId (id, "fmt "))
        {
            juce::MemoryBlock fmt;
            // The fields used below reach up to byte 15, the end of the bit depth, hence the
            // minimum of 16.
            if (in.readIntoMemoryBlock (fmt, size) != (size_t) size || size < 16)
                return std::nullopt;
            auto tag = (int) juce::ByteOrder::littleEndianShort (fmt.begin());
            // An extensible header keeps the actual format tag in the first two bytes of its
            // sub-format, so the chunk must reach at least 26 bytes.
            if (tag == extensibleTag && size >= extensibleSubFormatOffset + 2)
                tag = (int) juce::ByteOrder::littleEndianShort (fmt.begin() + extensibleSubFormatOffset);
            layout.numChannels = (int) juce::ByteOrder::littleEndianShort (fmt.begin() + 2);
            layout.sampleRate = (double) juce::ByteOrder::littleEndianInt (fmt.begin() + 4);
            isFloat64 = tag == floatTag && (int) juce::ByteOrder::littleEndianShort (fmt.begin() + 14) == sampleBits;
        }
        else if (isId (id, "data"))
        {
            // Also refuses a data chunk that comes before any fmt chunk, since isFloat64 is still
            // false then.
            if (! isFloat64 || layout.numChannels < 1 || layout.sampleRate <= 0.0)
                return std::nullopt;
            layout.dataBytes = size;
            return layout;
        }
        in.setPosition (next);
    }
    return std::nullopt;
}
} // namespace

std::optional<Audio> readFloat64Wav (const juce::File& file, const std::string& name)
{
    juce::FileInputStream in (file);
    if (! in.openedOk())
        return std::nullopt;
    const auto layout = readLayout (in);
    if (! layout)
        return std::nullopt;

    const auto numChannels = layout->numChannels;
    const auto bytesPerFrame = (juce::int64) sizeof (double) * numChannels;
    // Whole frames only: stereo takes 16 bytes a frame, so 1610 data bytes give 100 frames and the
    // last 10 bytes are ignored.
    const auto length = layout->dataBytes / bytesPerFrame;
    if (numChannels > 2 || length >= std::numeric_limits<int>::max())
        throw UsageError (name + " has " + std::to_string (numChannels) + " channels or more samples than can be rendered");

    Audio audio;
    audio.sampleRate = layout->sampleRate;
    audio.depth = BitDepth::float32;
    audio.samples.setSize (numChannels, (int) length);

    juce::HeapBlock<double> frames ((size_t) (framesPerRead * numChannels));
    for (int start = 0; start < (int) length; start += framesPerRead)
    {
        // The last piece may be shorter: 10000 frames are read as 4096, 4096 and 1808.
        const auto n = juce::jmin (framesPerRead, (int) length - start);
        const auto bytes = (int) bytesPerFrame * n;
        if (in.read (frames.get(), bytes) != bytes)
            throw UsageError (name + " is truncated or unreadable");

        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto* dest = audio.samples.getWritePointer (ch, start);
            for (int i = 0; i < n; ++i)
                dest[i] = (float) juce::ByteOrder::swapIfBigEndian (frames[(size_t) (i * numChannels + ch)]);
        }
    }
    return audio;
}
} // namespace render
