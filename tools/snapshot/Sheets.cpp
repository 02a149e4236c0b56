/*
 * Supplies the list of pictures that the program paints in both themes. Each entry holds a
 * function that builds a component on a processor given by the caller. The strip, meter and widget
 * sheets set parameters, prepare the processor and then lay out real components on a shared
 * backdrop; the first two also run noise through it so that there are levels to show. The
 * remaining entries leave the whole window to editorSheet. Building happens in the constructors,
 * so a sheet is ready to paint once made.
 */
#include "Sheets.h"

#include "editor/FloatingPanel.h"
#include "editor/HelpButton.h"
#include "editor/SegmentedSwitch.h"
#include "editor/ThemeButton.h"
#include "family/HeaderSwitch.h"
#include "family/IoStrip.h"
#include "family/LevelMeter.h"
#include "processor/Parameters.h"

namespace snapshot
{
namespace
{
constexpr double sampleRate = 48000.0;
// Three blocks make 1584 samples, which is 33 ms at 48 kHz.
constexpr int blockSize = 528;
constexpr int blocksPerMeterTick = 3; // 33 ms

// Has to run before the first runNoise, since a processor must be prepared before it processes a
// block.
void prepare (LorvelProcessor& processor)
{
    processor.prepareToPlay (sampleRate, blockSize);
}

/** One block of noise at the given peak amplitude through the processor. */
void runNoise (LorvelProcessor& processor, juce::Random& random, float amplitude)
{
    // processBlock works in place, so the buffer needs room for whichever side has more channels.
    // Only the main input gets noise; further input channels, such as a sidechain, stay silent.
    juce::AudioBuffer<float> buffer (juce::jmax (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels()), blockSize);
    buffer.clear();
    for (int ch = 0; ch < processor.getMainBusNumInputChannels(); ++ch)
        for (int n = 0; n < blockSize; ++n)
            buffer.setSample (ch, n, amplitude * (random.nextFloat() * 2.0f - 1.0f));
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
}

/** Paints the family background behind its children, as the editor does. */
struct Backdrop : juce::Component
{
    explicit Backdrop (bool dark)
    {
        look.setDark (dark);
        setLookAndFeel (&look);
    }
    // The look is a member of this component and is destroyed right after this body, so it must be
    // detached here. Members of the derived sheets are already gone by then.
    ~Backdrop() override { setLookAndFeel (nullptr); }

    void paint (juce::Graphics& g) override
    {
        // The palette is looked up through this component, which is why the constructor sets the
        // look first.
        const auto& p = familyPalette (*this);
        g.setGradientFill ({p.background, 0.0f, 0.0f, p.backgroundLow, 0.0f, (float) getHeight(), false});
        g.fillAll();
    }

    FamilyLookAndFeel look;
};

// The I/O strip after 300 blocks of noise, 158400 samples or 3.3 seconds, with the input gain and
// gain match set beforehand.
struct StripSheet : Backdrop
{
    StripSheet (LorvelProcessor& processor, bool dark)
        : Backdrop (dark)
        , strip (processor)
    {
        lorvelparams::setInUnits (processor.state, "inGain", -3.5f);
        lorvelparams::setInUnits (processor.state, "gainMatch", 1.0f);
        prepare (processor);
        // A fixed seed repeats the same noise on every run, so pictures can be compared.
        juce::Random random (1);
        for (int i = 0; i < 300; ++i)
            runNoise (processor, random, 0.3f);

        addAndMakeVisible (strip);
        setSize (800, 78);
        strip.setBounds (getLocalBounds());
    }

    family::IoStrip strip;
};

// Both level meters, caught after a loud passage has given way to a quiet one. About one second at
// 0.5 is followed by 0.4 seconds at 0.05, which is 20 dB lower.
struct MeterSheet : Backdrop
{
    MeterSheet (LorvelProcessor& processor, bool dark)
        : Backdrop (dark)
        , input (processor, false, 58, 14)
        , output (processor, true, 58, 14)
    {
        lorvelparams::setInUnits (processor.state, "out", 9.0f); // loud enough to light the output's over mark
        prepare (processor);
        juce::Random random (2);
        // Stands in for the meters' timers, which cannot fire while this constructor holds the
        // message thread. Audio comes first, so each callback finds the levels of the blocks just
        // run.
        const auto tick = [&] (float amplitude)
        {
            for (int b = 0; b < blocksPerMeterTick; ++b)
                runNoise (processor, random, amplitude);
            input.timerCallback();
            output.timerCallback();
        };
        for (int i = 0; i < 30; ++i)
            tick (0.5f);
        for (int i = 0; i < 12; ++i)
            tick (0.05f); // bars fall below the hold lines

        addAndMakeVisible (input);
        addAndMakeVisible (output);
        setSize (200, 360);
        input.setBounds (0, 0, 64, getHeight());
        output.setBounds (getWidth() - 64, 0, 64, getHeight());
    }

    family::LevelMeter input, output;
};

// The small controls side by side, put into chosen states by hand, as no pointer or user acts on
// them. No audio is run here.
struct WidgetSheet : Backdrop
{
    WidgetSheet (LorvelProcessor& processor, bool dark)
        : Backdrop (dark)
        , delta (processor.state)
        , live (processor.state, {})
    {
        lorvelparams::setInUnits (processor.state, "delta", 1.0f);
        prepare (processor);
        setSize (420, 330);

        // Indexes into the names given to the switch: "Low shelf" is shown as selected and "High
        // shelf" as under the pointer.
        types.selected = 1;
        types.hovered = 2;
        dynamic.setToggleState (true, juce::dontSendNotification);
        bypassOn.setToggleState (true, juce::dontSendNotification);
        // The range has to come before the value, because a slider limits a value to its current
        // range: the mix of 40 would be cut to 10 by the default 0 to 10.
        gain.setRange (-24.0, 24.0);
        gain.setValue (6.0);
        mix.setRange (0.0, 100.0);
        mix.setValue (40.0);
        for (auto* knob : {&gain, &mix})
        {
            knob->setTextBoxStyle (juce::Slider::TextBoxBelow, false, 56, 16);
            knob->setNumDecimalPlacesToDisplay (1);
        }
        gainLabel.setJustificationType (juce::Justification::centred);
        mixLabel.setJustificationType (juce::Justification::centred);

        place (types, 20, 16, 260, 26);
        place (dynamic, 20, 58, 90, 28);
        place (solo, 118, 58, 70, 28);
        place (bypassOn, 196, 58, 84, 28);
        place (bypassOff, 288, 58, 84, 28);
        place (delta, 20, 100, 62, 24);
        place (live, 90, 100, 54, 24);
        place (theme, 300, 100, 28, 28);
        place (help, 336, 100, 28, 28);
        place (card, 10, 140, 330, 180);
        // The knobs and labels are children of the card, so their bounds count from its corner:
        // the gain knob at (22, 38) appears at (32, 178) on the sheet.
        card.addAndMakeVisible (gain);
        card.addAndMakeVisible (mix);
        card.addAndMakeVisible (gainLabel);
        card.addAndMakeVisible (mixLabel);
        gainLabel.setBounds (22, 20, 90, 16);
        gain.setBounds (22, 38, 90, 110);
        mixLabel.setBounds (130, 20, 90, 16);
        mix.setBounds (130, 38, 90, 110);
        sendLookAndFeelChange(); // text boxes built before the look was inherited
    }

    // Adds the control to the sheet itself, so the position counts from the sheet's corner.
    void place (juce::Component& c, int x, int y, int w, int h)
    {
        addAndMakeVisible (c);
        c.setBounds (x, y, w, h);
    }

    SegmentedSwitch types{juce::StringArray{"Bell", "Low shelf", "High shelf", "Notch"}};
    juce::ToggleButton dynamic{"Dynamic"}, solo{"Solo"};
    family::BypassToggle bypassOn, bypassOff;
    family::DeltaControl delta;
    family::LiveControl live;
    ThemeButton theme;
    HelpButton help;
    FloatingPanel card;
    juce::Slider gain{juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxBelow};
    juce::Slider mix{juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxBelow};
    juce::Label gainLabel{{}, "Gain"}, mixLabel{{}, "Mix"};
};

// Gives each sheet type's constructor the signature that Sheet::make expects.
template <typename SheetType>
std::unique_ptr<juce::Component> make (LorvelProcessor& processor, bool dark)
{
    return std::make_unique<SheetType> (processor, dark);
}
} // namespace

// The table is built on the first call and shared afterwards; a component comes into being only
// when an entry's make is called, and the caller owns it.
const std::vector<Sheet>& sheets()
{
    // The first three entries keep the default scale of 2, so the 800 x 78 strip becomes 1600 x
    // 156 pixels, while the windows are painted at 1. The number after a window's size is the
    // selected graph node, -1 for none. The window entries ignore the dark flag, because their
    // theme comes from the processor.
    static const std::vector<Sheet> all{
        {"strip", make<StripSheet>},
        {"meters", make<MeterSheet>},
        {"widgets", make<WidgetSheet>},
        {"editor", [] (LorvelProcessor& p, bool) { return editorSheet (p, {1000, 578}, -1); }, 1.0f},
        {"editor-large", [] (LorvelProcessor& p, bool) { return editorSheet (p, {1600, 1000}, 3); }, 1.0f},
        {"card-band", [] (LorvelProcessor& p, bool) { return editorSheet (p, {1000, 578}, 2); }, 1.0f},
        {"card-dynamic", [] (LorvelProcessor& p, bool) { return editorSheet (p, {1000, 578}, 3); }, 1.0f},
        {"card-highpass", [] (LorvelProcessor& p, bool) { return editorSheet (p, {1000, 578}, 6); }, 1.0f},
        {"suppressor-narrow", [] (LorvelProcessor& p, bool) { return editorSheet (p, {900, 700}, -1, true); }, 1.0f},
        {"suppressor-wide", [] (LorvelProcessor& p, bool) { return editorSheet (p, {1200, 760}, -1, true); }, 1.0f},
    };
    return all;
}
} // namespace snapshot
