#pragma once

#include <juce_graphics/juce_graphics.h>

#include <utility>
#include <vector>

namespace snapshot
{
/** What one picture of the window shows: the window's size and theme, the parameters as a host shows
    them, whether the demo signal has run through it, the selected graph node, the suppressor's card,
    and the part of the window kept. Read from a text file of lines such as

        size 1000 578          the window, in component pixels
        theme dark             light (the default) or dark
        audio none             demo (the default): a few seconds of the demo signal run first
        set hpOn=on            a parameter as a host shows it (repeatable); applied before the audio
        then supKey=on         the same, applied after the audio
        select 6               graph node: 0 to 5 bands 1 to 6, 6 high-pass, 7 low-pass (default: none)
        hover 3                the pointer rests on that node: its tool strip is open
        suppressor shown       the suppressor's card and sensitivity strip are open
        crop 0 0 1000 60       x y width height of the part kept (default: the whole window)
        scales 1 2             one picture per pixel scale (default: 1)
        include demo.scene     the lines of another scene file in the same folder

    A '#' starts a comment. */
struct Scene
{
    juce::Point<int> size { 1000, 578 };
    bool dark = false;
    bool demoAudio = true;
    std::vector<std::pair<juce::String, juce::String>> values; // ID and value text, in file order
    std::vector<std::pair<juce::String, juce::String>> valuesAfterAudio;
    int selectedNode = -1;
    int hoveredNode = -1;
    bool suppressorShown = false;
    juce::Rectangle<int> crop; // empty: the whole window
    std::vector<float> scales { 1.0f };
};

/** The scene in `file`; throws std::runtime_error naming the file and line that is not understood. */
Scene readScene (const juce::File& file);
} // namespace snapshot
