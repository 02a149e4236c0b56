#pragma once

#include "family/FamilyLookAndFeel.h"
#include "family/IoHost.h"
#include "family/MeterBallistics.h"

namespace family
{
/** A peak or true-peak level meter at one edge of the window, fed by one of the I/O stage's taps.
    Clicking the mode word switches peak and true peak for every plug-in of the family; clicking
    the number starts it again. */
class LevelMeter : public juce::Component,
                   public juce::SettableTooltipClient,
                   private juce::Timer
{
public:
    LevelMeter (IoHost& host, bool isOutput, int headerTop, int bottomMargin);
    ~LevelMeter() override;

    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;

    /** One 33 ms tick: theme, true-peak preference, tap reading, ballistics, and a repaint when what
        is drawn changed. */
    void timerCallback() override;

    /** For an owner whose own 33 ms timer calls `timerCallback`: the meter's clock stops, so an open
        window wakes once per frame rather than once per component. */
    void followOwnersClock() { stopTimer(); }

    const MeterBallistics& display() const noexcept { return ballistics; }

    /** Whether OV_PICTURE asks for tame levels for screenshots; read once per process. */
    static bool pictureMode();

private:
    /** What the meter draws, in drawn units: a tick that changes none of it repaints nothing. */
    struct Shown
    {
        int channels = 0;
        std::array<int, MeterTap::maxChannels> barTop {}, holdY {}; // in 1/256 px; -1 where not drawn
        bool over = false, truePeak = false;
        int numberTenths = 0; // the number in tenths of a dB; a value of its own for "-inf"

        bool operator== (const Shown& other) const;
    };

    Shown shownNow() const;
    void paintHeader (juce::Graphics& g, const FamilyPalette& p, float x0);
    void paintScale (juce::Graphics& g, const FamilyPalette& p, float x0);
    void paintBars (juce::Graphics& g, const FamilyPalette& p, float x0);
    float yFor (float levelDb) const;

    IoHost& host;
    const bool isOutput;
    const int headerTop, bottomMargin;
    FamilyLookAndFeel look;
    MeterBallistics ballistics;
    int ticks = 0;
    Shown shown;
};
} // namespace family
