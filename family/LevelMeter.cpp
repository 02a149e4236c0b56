/*
 * Shows one tap of the host's I/O stage as bars, hold lines and a number. Each timer tick takes
 * what the tap gathered, feeds it to the ballistics, then compares the resulting picture, rounded
 * to drawn units, with the last one and repaints only on a difference. Painting reads the
 * ballistics and the stage's true-peak flag and changes neither. Because the comparison decides
 * whether paint runs, whatever the paint methods draw from changing state has to appear in it too,
 * under the same thresholds.
 */
#include "family/LevelMeter.h"

#include "family/FamilyFont.h"
#include "family/IoStage.h"
#include "family/SettingsFiles.h"

#include <cstdlib>
#include <limits>
#include <tuple>

namespace family
{
namespace
{
// The ballistics count their hold and fall times in ticks, so changing this interval changes those
// durations as well.
constexpr int refreshMilliseconds = 33;
constexpr int preferenceEveryTicks = 20; // another instance's switch shows within about 0.7 s

// Vertical layout, from the header top t.
constexpr int modeWordTop = 13, numberTop = 27, numberBottom = 46, scaleTop = 48;
constexpr float scaleRangeDb = 60.0f;
constexpr float barWidth = 8.0f, barPitch = 11.0f;
constexpr int scaleMarksDb[] = {0, -6, -12, -24, -36, -48, -60};
// Linear gain: 1.0e-5 is -100 dB.
constexpr float quietestNumber = 1.0e-5f; // at or below, the number reads "-inf"
constexpr float minimumBarHeight = 0.5f;  // px; a lower bar is not drawn

const juce::String outputHelp = "Output level: the sound this plug-in sends out (after Out and Gain Match).";
const juce::String inputHelp = "Input level: the sound this plug-in hears (after the In slider).";
const juce::String commonHelp =
    " The bar is the peak level, the line the loudest peak of the last two seconds. The number is the loudest peak so far: "
    "click it to start again. The red mark above the bars lights for three seconds when a sample goes over 0 dB or sits flat "
    "at full scale. The small word under the title says whether it shows the highest sample (peak) or the true peak (true pk) "
    "(what the sound reaches between the samples once it is played, as streaming services measure it): click it to change.";
} // namespace

LevelMeter::LevelMeter (IoHost& ioHost, bool output, int top, int bottom)
    : host (ioHost)
    , isOutput (output)
    , headerTop (top)
    , bottomMargin (bottom)
{
    setTooltip ((isOutput ? outputHelp : inputHelp) + commonHelp);
    setOpaque (true); // the gradient covers it all, so its 33 ms repaints leave the editor behind alone
    // Set before the look is attached, so the first paint already has the host's theme.
    look.setDark (host.ioDark());
    setLookAndFeel (&look);
    startTimer (refreshMilliseconds);
}

LevelMeter::~LevelMeter()
{
    // The look is a member and is destroyed before the Component base, so it must be detached
    // while both still exist.
    setLookAndFeel (nullptr);
}

bool LevelMeter::pictureMode()
{
    // Only the variable's presence counts; its value is ignored.
    static const bool picture = std::getenv ("OV_PICTURE") != nullptr;
    return picture;
}

void LevelMeter::timerCallback()
{
    // The theme is not part of Shown, so a change of colours has to ask for its own repaint.
    if (host.ioDark() != look.dark)
    {
        look.setDark (host.ioDark());
        repaint();
    }

    auto& stage = host.ioStage();
    // The post-increment makes the very first tick read the preference, then ticks 20, 40 and so
    // on.
    if (ticks++ % preferenceEveryTicks == 0)
        stage.truePeak.store (truePeakPreferred());

    // Taking a reading empties the tap, so a second reader of the same tap would steal peaks from
    // this meter.
    ballistics.tick ((isOutput ? stage.outputTap : stage.inputTap).take(), pictureMode());
    // Bars falling below the scale, or a level that holds, draw the same picture again.
    const auto now = shownNow();
    if (! (now == shown))
    {
        shown = now;
        repaint();
    }
}

bool LevelMeter::Shown::operator== (const Shown& other) const
{
    // A field added to Shown must be added here as well, or its changes will not cause a repaint.
    return std::tie (channels, barTop, holdY, over, truePeak, numberTenths)
        == std::tie (other.channels, other.barTop, other.holdY, other.over, other.truePeak, other.numberTenths);
}

LevelMeter::Shown LevelMeter::shownNow() const
{
    constexpr float subPixels = 256.0f; // the renderer's resolution for edges
    const auto bottom = (float) (getHeight() - bottomMargin);
    Shown s;
    s.channels = ballistics.shownChannels;
    // Channels that are hidden and parts that are not drawn keep -1, so movement below the scale
    // compares as equal.
    s.barTop.fill (-1);
    s.holdY.fill (-1);
    for (size_t i = 0; i < (size_t) ballistics.shownChannels; ++i)
    {
        const auto& channel = ballistics.channels[i];
        const auto barTop = yFor (channel.barDb);
        // The same test as in paintBars. On a scale 240 px tall, -59.9 dB gives a 0.4 px bar,
        // which is left out.
        if (bottom - barTop >= minimumBarHeight)
            s.barTop[i] = juce::roundToInt (barTop * subPixels);
        if (channel.holdDb > -scaleRangeDb)
            s.holdY[i] = juce::roundToInt (yFor (channel.holdDb) * subPixels);
    }
    s.over = ballistics.overLit();
    s.truePeak = host.ioStage().truePeak.load();
    // Matches the one decimal that is printed: a peak of 0.5 is -6.02 dB, giving -60 here and
    // "-6.0" on screen. The smallest int stands for "-inf" because no real level reaches it.
    s.numberTenths = ballistics.loudestPeak <= quietestNumber
                         ? std::numeric_limits<int>::min()
                         : juce::roundToInt (10.0f * juce::Decibels::gainToDecibels (ballistics.loudestPeak, -1000.0f));
    return s;
}

// Measured from the header top, y 13 to 26 is the mode word and 27 to 45 the number; clicks
// elsewhere do nothing. A click on the mode word also restarts the number, since the old maximum
// was gathered with the other kind of peak.
void LevelMeter::mouseDown (const juce::MouseEvent& e)
{
    const auto y = e.y - headerTop;
    if (y >= modeWordTop && y < numberTop)
    {
        auto& flag = host.ioStage().truePeak;
        const auto truePeak = !flag.load();
        flag.store (truePeak);
        // The timer regularly copies the saved preference back into the flag, so a switch that was
        // not saved would soon be undone.
        saveSetting (meterSettingsOptions(), "truePeak", truePeak);
    }
    else if (y < modeWordTop || y >= numberBottom)
    {
        return;
    }

    ballistics.restartNumber();
    repaint();
}

// Maps 0 dB to the top of the scale and -60 dB to the bottom, clamping levels outside. With top 58
// and bottom 298, -12 dB is 0.8 of the way up: 298 - 192 = 106.
float LevelMeter::yFor (float levelDb) const
{
    const auto top = (float) (headerTop + scaleTop), bottom = (float) (getHeight() - bottomMargin);
    return bottom - juce::jlimit (0.0f, 1.0f, (levelDb + scaleRangeDb) / scaleRangeDb) * (bottom - top);
}

void LevelMeter::paint (juce::Graphics& g)
{
    const auto& p = familyPalette (*this);
    g.setGradientFill ({p.background, 0.0f, 0.0f, p.backgroundLow, 0.0f, (float) getHeight(), false});
    g.fillAll();

    // Left edge of the first bar. Two bars of 8 px at a pitch of 11 px span 19 px, and the header
    // texts are centred on x0 + 9.5, the middle of that pair.
    const auto x0 = isOutput ? 26.0f : 17.0f;
    paintHeader (g, p, x0);
    paintScale (g, p, x0);
    paintBars (g, p, x0);
}

void LevelMeter::paintHeader (juce::Graphics& g, const FamilyPalette& p, float x0)
{
    const auto t = (float) headerTop;

    g.setColour (p.textDim);
    g.setFont (familyFont (10.5f, false).withExtraKerningFactor (0.14f));
    g.drawText (isOutput ? "OUT" : "IN", juce::Rectangle<float> (x0 - 2.0f, t, 23.0f, 14.0f), juce::Justification::centred, false);

    const auto truePeak = host.ioStage().truePeak.load();
    g.setColour (truePeak ? p.accent : p.textDim);
    g.setFont (familyFont (9.5f, false).withExtraKerningFactor (0.08f));
    g.drawText (truePeak ? "true pk" : "peak", juce::Rectangle<float> (x0 - 12.0f, t + 14.0f, 43.0f, 12.0f), juce::Justification::centred, false);

    // Uses the same limit as shownNow, which also keeps a peak of zero away from the decibel
    // conversion.
    const auto number = ballistics.loudestPeak <= quietestNumber
                            ? juce::String ("-inf")
                            : juce::String (juce::Decibels::gainToDecibels (ballistics.loudestPeak, -1000.0f), 1);
    g.setColour (ballistics.overLit() ? p.alert : p.text.withAlpha ((juce::uint8) 0xd9));
    g.setFont (familyBoldFont (11.5f));
    g.drawText (number, juce::Rectangle<float> (x0 - 4.0f, t + 28.0f, 27.0f, 16.0f), juce::Justification::centred, false);
}

void LevelMeter::paintScale (juce::Graphics& g, const FamilyPalette& p, float x0)
{
    // Ticks and numbers sit on the side facing the graph.
    const auto tick = isOutput ? juce::Range<float> (x0 - 4.0f, x0) : juce::Range<float> (x0 + 19.0f, x0 + 22.0f);
    // Output labels end at x 19, left of ticks starting at 22; input labels start at 45, right of
    // ticks ending at 39.
    const auto labelX = isOutput ? 0.0f : 45.0f;
    const auto labelJustification = isOutput ? juce::Justification::centredRight : juce::Justification::centredLeft;

    g.setFont (familyFont (9.5f, false));
    for (const auto markDb : scaleMarksDb)
    {
        const auto y = yFor ((float) markDb);
        g.setColour (p.textDim.withAlpha ((juce::uint8) 0x59));
        g.fillRect (juce::Rectangle<float> (tick.getStart(), y, tick.getLength(), 1.0f));
        g.setColour (p.textDim);
        g.drawText (juce::String (markDb), juce::Rectangle<float> (labelX, y - 6.0f, 19.0f, 12.0f), labelJustification, false);
    }
}

void LevelMeter::paintBars (juce::Graphics& g, const FamilyPalette& p, float x0)
{
    const auto top = (float) (headerTop + scaleTop), bottom = (float) (getHeight() - bottomMargin);
    for (int i = 0; i < ballistics.shownChannels; ++i)
    {
        const auto& channel = ballistics.channels[(size_t) i];
        const auto x = x0 + barPitch * (float) i;

        g.setColour (p.line);
        // The empty track goes first, because the bar and the hold line are painted over it.
        g.fillRoundedRectangle (x, top, barWidth, bottom - top, 2.5f);

        const auto barTop = yFor (channel.barDb);
        if (bottom - barTop >= minimumBarHeight)
        {
            g.setColour (p.accent);
            g.fillRect (juce::Rectangle<float> (x, barTop, barWidth, bottom - barTop));
        }

        if (channel.holdDb > -scaleRangeDb)
        {
            g.setColour (p.text.withAlpha ((juce::uint8) 0xe6));
            // Two pixels high and centred on the level, reaching 1 px past the bar on both sides
            // so it stands out even at the bar's top.
            g.fillRect (juce::Rectangle<float> (x - 1.0f, yFor (channel.holdDb) - 1.0f, barWidth + 2.0f, 2.0f));
        }

        // The over state is shared by the channels, so both marks light together whichever one
        // went over.
        g.setColour (ballistics.overLit() ? p.alert : p.textDim.withAlpha ((juce::uint8) 0x40));
        g.fillRoundedRectangle (x, top - 6.0f, barWidth, 3.0f, 1.5f);
    }
}
} // namespace family
