#include "family/DryLine.h"

#include "family/RingCopy.h"

namespace family
{
DryLine::DryLine()
{
    for (auto& line : lines)
        line.assign ((size_t) length, 0.0f);
    for (size_t ch = 0; ch < readOut.size(); ++ch)
    {
        readOut[ch].assign ((size_t) maxBlockLength, 0.0f);
        readPointers[ch] = readOut[ch].data();
    }
}

void DryLine::clear() noexcept
{
    for (auto& line : lines)
        std::fill (line.begin(), line.end(), 0.0f);
    writePosition = blockStart = lastLength = 0;
}

void DryLine::write (const juce::AudioBuffer<float>& block) noexcept
{
    // The caller cuts longer host blocks; past this length the delayed read would be overwritten.
    jassert (block.getNumSamples() <= maxBlockLength);
    lastLength = std::min (block.getNumSamples(), maxBlockLength);
    lastChannels = std::min (block.getNumChannels(), numChannels);
    blockStart = writePosition;

    for (int ch = 0; ch < lastChannels; ++ch)
        ring::write (lines[(size_t) ch].data(), length, blockStart, block.getReadPointer (ch), lastLength);

    writePosition = (blockStart + lastLength) & mask;
}

const float* const* DryLine::delayed (int delay) noexcept
{
    const auto start = (blockStart - juce::jlimit (0, maxDelay, delay)) & mask;
    // Most blocks lie in one piece of the line and are read where they are; only one that wraps
    // is copied out.
    const auto contiguous = start + lastLength <= length;

    for (size_t ch = 0; ch < (size_t) lastChannels; ++ch)
    {
        if (contiguous)
        {
            readPointers[ch] = lines[ch].data() + start;
        }
        else
        {
            ring::read (readOut[ch].data(), lines[ch].data(), length, start, lastLength);
            readPointers[ch] = readOut[ch].data();
        }
    }

    return readPointers.data();
}
} // namespace family
