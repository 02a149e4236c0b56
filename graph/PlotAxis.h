#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cmath>

/** The graph's plane: a log-frequency axis from 20 Hz to 20 kHz and a linear dB axis from -range to
    +range, inside fixed margins of the component (room for the dB labels on the left and the
    frequency labels below). Pure maths, shared by everything that draws on the same axes. */
struct PlotAxis
{
    static constexpr float left = 34.0f;
    static constexpr float top = 10.0f;
    static constexpr float marginRight = 12.0f;
    static constexpr float marginBottom = 22.0f;
    static constexpr double lowestHz = 20.0;
    static constexpr double decades = 1000.0; // 20 Hz to 20 kHz

    float width = 0.0f;  // pw
    float height = 0.0f; // ph
    float range = 12.0f; // dB at the top edge (and minus it at the bottom)

    static PlotAxis forSize (int componentWidth, int componentHeight, float rangeDb) noexcept
    {
        const auto w = (float) juce::jmax (0, juce::jmax (0, componentWidth - (int) left) - (int) marginRight);
        const auto h = (float) juce::jmax (0, juce::jmax (0, componentHeight - (int) marginBottom) - (int) top);
        return { w, h, rangeDb };
    }

    float right() const noexcept { return left + width; }
    float bottom() const noexcept { return top + height; }
    float centreY() const noexcept { return top + height / 2.0f; }
    juce::Rectangle<float> bounds() const noexcept { return { left, top, width, height }; }

    float xOf (double hz) const noexcept
    {
        return left + (float) (width * std::log (hz / lowestHz) / std::log (decades));
    }

    /** An empty plot maps every x to 20 Hz instead of dividing by zero. */
    double freqAt (double x) const noexcept
    {
        const auto fraction = width > 0.0f ? (x - left) / width : 0.0;
        return lowestHz * std::pow (decades, fraction);
    }

    float yOf (float db) const noexcept { return centreY() - (height / 2.0f) * db / range; }

    /** An empty plot reads 0 dB everywhere. */
    float gainAt (float y) const noexcept
    {
        return height > 0.0f ? (centreY() - y) / (height / 2.0f) * range : 0.0f;
    }
};
