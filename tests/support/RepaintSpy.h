#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** Records a component's repaint requests: a component with a cached image hands every repaint of
    itself, and of any child without one, to that image. Set with `setCachedComponentImage`, which
    takes ownership; returning false stops the request there. */
struct RepaintSpy : juce::CachedComponentImage
{
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        ++count;
        areas.push_back ({});
        return false;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        ++count;
        areas.push_back (area);
        return false;
    }
    void releaseResources() override {}

    int count = 0;
    std::vector<juce::Rectangle<int>> areas; // empty for a repaint of the whole component
};
