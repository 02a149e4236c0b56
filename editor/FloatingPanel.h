#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** A rounded card with a soft shadow, floating over the graph. The body sits 10 px inside the bounds
    to leave room for the shadow; owners lay out their children with that margin. */
class FloatingPanel : public juce::Component
{
public:
    void paint (juce::Graphics& g) override;

    /** Drawn on the card before its children. */
    std::function<void (juce::Graphics&)> paintContent;

private:
    /** What the blurred shadow depends on; it is rendered again only when one of these changes. */
    struct ShadowKey
    {
        int width = 0, height = 0;
        juce::Colour colour;
        float scale = 0.0f; // physical pixels per logical pixel

        bool operator== (const ShadowKey& other) const;
    };

    void drawShadow (juce::Graphics& g, const juce::Path& card, juce::Colour colour);

    // The card repaints with every graph frame under it, and blurring costs far more than drawing
    // an image, so the shadow is rendered once at the physical resolution and kept.
    juce::Image shadowImage;
    ShadowKey shadowKey;
};
