#pragma once

#include "dsp/Sensitivity.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <set>

class LorvelProcessor;

/** The strip in the suppressor panel where the ten sensitivity points are drawn on the graph's
    frequency axis: drag or paint them (up is less sensitive, the top is off), double-click to reset,
    control-click to audition a point's region. Message thread only.

    Geometry: the axis runs 20 Hz to 20 kHz from x = 34 over plotWidth(); -24 dB sits at y = 12 and
    +12 dB at y = 12 + innerHeight(). */
class LorvelSculpt : public juce::Component,
                     public juce::SettableTooltipClient
{
public:
    explicit LorvelSculpt (LorvelProcessor& processor);

    /** Closes the gestures of a drag cut short and ends its audition, so neither outlives the window. */
    ~LorvelSculpt() override;

    void paint (juce::Graphics& g) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;

    float plotWidth() const noexcept;
    float innerHeight() const noexcept;
    float frequencyAt (float x) const noexcept;
    float pointX (int k) const noexcept;
    float yFor (float db) const noexcept;

    /** Per editor tick: repaints the strip when its points moved since the last tick (automation, a
        loaded state, an undo, or its own mouse), and nothing else. Allocates nothing. */
    void refresh();

    /** Where the legend's words are drawn, top to bottom: off, less ... more sensitive. */
    static constexpr std::array<const char*, 4> legendWords { "off", "less", "more", "sensitive" };
    std::array<juce::Rectangle<float>, 4> legendAreas() const noexcept;

    /** The point horizontally closest to p (lower index on a tie) when it is less than 34 px away, else -1. */
    int nearest (juce::Point<float> p) const noexcept;

    LorvelProcessor& processor;
    bool soloing = false;     // an audition runs
    int hover = -1;           // the point under the mouse
    int pressed = -1;         // the point under the mouse-down
    int lastPainted = -1;     // -1 until the gesture's first paint
    std::set<int> touched;    // points whose change gesture is open

private:
    static constexpr float plotLeft = 34.0f, plotRightMargin = 12.0f; // the graph's axis above has the same margins
    static constexpr float topMargin = 12.0f, bottomMargin = 12.0f;
    static constexpr float lowestDb = -24.0f, highestDb = 12.0f;

    /** The ten point values in dB, in point order. */
    lorvel::SensitivityPoints read() const noexcept;
    juce::RangedAudioParameter& parameter (int k) const;

    void paintAt (juce::Point<float> p);
    void resetPoint (int k);
    void endGestures();
    void startAudition (int k);
    void endAudition();

    void paintStrip (juce::Graphics& g, float plotW);
    void paintCurve (juce::Graphics& g, float plotW, const lorvel::SensitivityPoints& values);
    void paintPoints (juce::Graphics& g, const lorvel::SensitivityPoints& values);

    std::array<const std::atomic<float>*, lorvel::numSensitivityPoints> rawPoints {};
    lorvel::SensitivityPoints shownPoints {}; // the points as the last tick saw them (a paint may be clipped short of some)

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LorvelSculpt)
};
