#include "render/Float64Wav.h"

namespace render
{
namespace
{
constexpr int riffHeaderSize = 12; // "RIFF", size, "WAVE"
constexpr int framesPerRead = 4096;

/** Moves `in` to the start of the "data" chunk's contents; false when there is none. */
bool findDataChunk (juce::InputStream& in)
{
    in.setPosition (riffHeaderSize);
    while (! in.isExhausted())
    {
        char id[4];
        if (in.read (id, 4) != 4)
            return false;
        const auto size = (juce::int64) (juce::uint32) in.readInt();
        if (std::memcmp (id, "data", 4) == 0)
            return true;
        in.setPosition (in.getPosition() + size + (size & 1)); // chunks are padded to even sizes
    }
    return false;
}
} // namespace

bool readFloat64Wav (const juce::File& file, juce::AudioBuffer<float>& samples)
{
    juce::FileInputStream in (file);
    if (! in.openedOk() || ! findDataChunk (in))
        return false;

    const auto numChannels = samples.getNumChannels();
    juce::HeapBlock<double> frames ((size_t) (framesPerRead * numChannels));

    for (int start = 0; start < samples.getNumSamples(); start += framesPerRead)
    {
        const auto n = juce::jmin (framesPerRead, samples.getNumSamples() - start);
        const auto bytes = (int) sizeof (double) * n * numChannels;
        if (in.read (frames.get(), bytes) != bytes)
            return false;

        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto* dest = samples.getWritePointer (ch, start);
            for (int i = 0; i < n; ++i)
                dest[i] = (float) juce::ByteOrder::swapIfBigEndian (frames[(size_t) (i * numChannels + ch)]);
        }
    }
    return true;
}
} // namespace render
