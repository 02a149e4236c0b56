#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

/** A ring of the latest mono samples of one point in the chain. The audio thread writes, the
    editor's timer reads; a read that overlaps a write only disturbs one displayed frame. */
class SpectrumTap
{
public:
    static constexpr int ringSize = 16384;

    /** Writes the mono mix of up to two channels: (ch0 + ch1) / 2, ch0 alone, or 0 with none. */
    void push (const float* const* channels, int numChannels, int numSamples) noexcept;

    /** Where the next sample goes: it moves with every block written, and only then. */
    int position() const noexcept { return writeIndex.load (std::memory_order_acquire); }

    /** Copies the latest `ringSize / 2` samples into `frame`, oldest first. */
    void copyLatestHalf (float* frame) const noexcept;

private:
    // Two samples to a word, laid out as floats in memory: half as many atomic stores as one per
    // sample, and every sample is still read whole.
    std::array<std::atomic<std::uint64_t>, ringSize / 2> ring {};
    std::atomic<int> writeIndex { 0 };
};
