#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** Counts a component's repaint requests: a component with a cached image hands every repaint to it,
    its children's included, and goes no further. Give it to the component with
    setCachedComponentImage, which then owns it. */
struct RepaintCounter : juce::CachedComponentImage
{
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        ++count;
        ++wholeCount;
        return false;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        ++count;
        areas.push_back (area);
        return false;
    }
    void releaseResources() override {}

    void clear()
    {
        count = wholeCount = 0;
        areas.clear();
    }

    int count = 0;
    int wholeCount = 0;                        // of those, repaints of the whole component
    std::vector<juce::Rectangle<int>> areas;   // the others' areas, in the component's coordinates
};
