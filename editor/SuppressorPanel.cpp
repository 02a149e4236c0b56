/*
 * Sets up, places, draws and updates the resonance suppressor's eight knobs and three toggles.
 * configureSuppressorPanel ties each control to its parameter and installs the paint callback;
 * layoutSuppressorPanel sets the bounds from which paintSuppressorPanel derives headings, labels
 * and dividers. syncSuppressorPanel and refreshSupStatus carry the current state back to the
 * controls and the status line. Knobs are stored in the order of supRows but shown in that of
 * supOrder, so the two kinds of index must not be mixed.
 */
#include "editor/EditorLayout.h"
#include "editor/EditorText.h"
#include "editor/LorvelEditor.h"
#include "family/FamilyFont.h"
#include "processor/PluginProcessor.h"

#include <cstring>

namespace
{
constexpr int toggleX = 22, toggleY = 40, toggleStep = 28, toggleWidth = 104, toggleHeight = 24;
constexpr int knobsX = 144, knobsY = 40, rowStep = 92, knobHeight = 70, maxKnobWidth = 104;
constexpr int groupGap = 20; // between two labelled pairs of knobs
constexpr int statusY = 12, statusHeight = 16, statusGap = 8;

struct SupRow
{
    const char* id;
    const char* label;
    double step;
    double doubleClick;
    std::function<juce::String (double)> valueText;
    const char* help;
};

juce::String percentText (double v)
{
    return juce::String (juce::roundToInt (v)) + " %";
}

const std::array<SupRow, 8>& supRows()
{
    // A row's position is also its index in supKnobs, and both supOrder and thresholdKnob refer to
    // it, so moving a row means changing those too. Being a local static, the table is built on
    // the first call and references into it stay valid.
    static const std::array<SupRow, 8> rows { {
        { "supDepth", "Depth", 1.0, 30.0, percentText, "How much of each resonance is taken out." },
        { "supThresh", "Threshold", 0.1, 6.0, [] (double v) { return juce::String (v, 1) + " dB"; },
          "How far a bump must stick out of its surroundings before it is touched. Lower finds more." },
        { "supWidth", "Width", 0.01, 0.3, [] (double v) { return juce::String (v, 2) + " oct"; },
          "How wide a bump may be. Small is surgical; large is broad." },
        { "supAttack", "Attack", 0.1, 8.0, [] (double v) { return juce::String (v, 1) + " ms"; }, "How fast the reduction comes in." },
        { "supRelease", "Release", 1.0, 120.0, [] (double v) { return juce::String (juce::roundToInt (v)) + " ms"; },
          "How fast it lets go once the resonance has passed." },
        { "supLow", "From", 1.0, 20.0, [] (double v) { return LorvelGraph::freqText (v); },
          "The lowest frequency the suppressor works on: it leaves everything below this alone." },
        { "supHigh", "To", 1.0, 20000.0, [] (double v) { return LorvelGraph::freqText (v); },
          "The highest frequency the suppressor works on: it leaves everything above this alone." },
        { "supMix", "Mix", 1.0, 100.0, percentText, "How much of the processed sound is mixed with the original." },
    } };
    return rows;
}

constexpr size_t thresholdKnob = 1;
const char* const sidechainThresholdHelp = "How far below the sidechain's loudest frequency a frequency still counts as 'in the way'. Higher reaches more of the sidechain's spectrum.";
} // namespace

// Place s on screen shows knob supOrder[s]. Read in pairs it gives Threshold and Width, Depth and
// Mix, Attack and Release, From and To, which match the four group names in order.
const std::array<int, 8> LorvelEditor::supOrder { 1, 2, 0, 7, 3, 4, 5, 6 };
const std::array<const char*, 4> LorvelEditor::groupNames { "DETECT", "REDUCE", "TIMING", "RANGE" };

void LorvelEditor::configureSuppressorPanel()
{
    for (size_t i = 0; i < supKnobs.size(); ++i)
    {
        auto& k = supKnobs[i];
        const auto& row = supRows()[i];
        k.id = row.id;
        k.label = row.label;
        if (const auto* parameter = processor.state.getParameter (k.id))
            useRangeOf (k.slider, *parameter, row.step);
        k.slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 74, 18);
        k.slider.setDoubleClickReturnValue (true, row.doubleClick);
        k.slider.textFromValueFunction = row.valueText;
        k.slider.updateText();
        k.slider.setTooltip (row.help);
        attachKnob (k.slider, [id = k.id] { return id; });
        supPanel.addAndMakeVisible (k.slider);
    }

    // The longer texts they were made with stay the components' names; the buttons show short ones.
    listenToggle.setButtonText ("Listen");
    sidechainToggle.setButtonText ("Sidechain");

    const std::pair<juce::ToggleButton*, const char*> toggles[] {
        { &supOnToggle, "supOn" }, { &listenToggle, "supDelta" }, { &sidechainToggle, "supKey" },
    };
    for (const auto& [toggle, id] : toggles)
    {
        // The button has already flipped when onClick runs, so its state is the new value to
        // write. The id is copied because the lambda outlives this loop.
        toggle->onClick = [this, toggle = toggle, id = juce::String (id)] { writeAsGesture (id, toggle->getToggleState() ? 1.0f : 0.0f); };
        supPanel.addAndMakeVisible (*toggle);
    }
    supOnToggle.setTooltip ("Switch the resonance suppressor on or off. On, it adds about 85 ms of delay (the plug-in tells your host, so your host keeps everything lined up); off, there is no delay.");
    listenToggle.setTooltip ("Listen to what is removed: hear only what the suppressor is taking out, to check it is taking out the right thing.");
    sidechainToggle.setTooltip ("Make room for the sidechain: turn this sound down where the track routed to this plug-in's sidechain has energy, so it makes room for it (music under dialogue). Pick the track in the plug-in's Side Chain menu in your host.");

    supPanel.paintContent = [this] (juce::Graphics& g) { paintSuppressorPanel (g); };
}

void LorvelEditor::layoutSuppressorPanel()
{
    // A hidden panel keeps its old bounds, so the layout has to run again once supShown is set.
    if (! supShown)
        return;

    auto y = toggleY;
    for (auto* toggle : { &supOnToggle, &listenToggle, &sidechainToggle })
    {
        toggle->setBounds (toggleX, y, toggleWidth, toggleHeight);
        y += toggleStep;
    }

    const auto narrow = getWidth() < wideCardFrom;
    const auto perRow = narrow ? 4 : 8;
    const auto cardWidth = supPanel.getWidth();
    // The editor's width picks the form, the card's width the size. A wide card of 1000 gives
    // (1000 - 226) / 8 = 96 per knob; a narrow one of 700 gives 128, which is limited to 104.
    const auto k = juce::jmin (narrow ? (cardWidth - 40 - 146) / 4 : (cardWidth - 80 - 146) / 8, maxKnobWidth);
    for (int s = 0; s < (int) supOrder.size(); ++s)
    {
        const auto c = s % perRow, r = s / perRow;
        // c / 2 is whole-number division, so the gap is added once per pair: columns 0 to 3 are
        // moved by 0, 0, 20 and 20. In the narrow form s = 5 lands in column 1 of the second row.
        supKnobs[(size_t) supOrder[(size_t) s]].slider.setBounds (knobsX + c * k + (c / 2) * groupGap, knobsY + r * rowStep, k, knobHeight);
    }
}

// The first reason that applies wins: nothing is shown while the sidechain switch is off, and Live
// comes before the suppressor's own switch because Live locks that switch. The result is always a
// string literal, never null, so callers may read and keep the pointer.
const char* LorvelEditor::supStatusText() const
{
    if (rawValue ("supKey", 0.0f) <= 0.5f)
        return "";
    if (rawValue ("live", 0.0f) > 0.5f)
        return "off while Live is on";
    if (rawValue ("supOn", 0.0f) <= 0.5f)
        return "turn Suppress on";
    return processor.hasSidechain.load (std::memory_order_relaxed) ? "listening to sidechain" : "no sidechain";
}

void LorvelEditor::paintSuppressorPanel (juce::Graphics& g)
{
    const auto& p = look.palette;
    // The place that starts the second row, or -1 when there is one row. Together with s > 0 it
    // keeps a divider from being drawn left of a row's first pair.
    const auto secondRow = getWidth() < wideCardFrom ? 4 : -1;

    for (int s = 0; s < (int) supOrder.size(); ++s)
    {
        const auto& knob = supKnobs[(size_t) supOrder[(size_t) s]];
        const auto b = knob.slider.getBounds();

        g.setColour (p.textDim);
        g.setFont (familyFont (10.0f, false).withExtraKerningFactor (0.1f));
        g.drawText (juce::String (knob.label).toUpperCase(), juce::Rectangle<int> (b.getX(), b.getY() - 16, b.getWidth(), 14),
                    juce::Justification::centred, false);

        if (s % 2 != 0)
            continue;
        g.setColour (p.textDim.withAlpha ((juce::uint8) 0x8C));
        g.setFont (familyFont (9.0f, false).withExtraKerningFactor (0.14f));
        g.drawText (groupNames[(size_t) s / 2], juce::Rectangle<int> (b.getX(), b.getY() - 30, 2 * b.getWidth(), 12),
                    juce::Justification::centredLeft, false);

        const auto top = b.getY() - 28, bottom = b.getBottom();
        if (s > 0 && s != secondRow && bottom > top)
        {
            g.setColour (p.textDim.withAlpha ((juce::uint8) 0x2E));
            // 10 px is half of groupGap, so the line stands midway between two pairs.
            g.fillRect (b.getX() - 10, top, 1, bottom - top);
        }
    }

    const auto* status = supStatusText();
    if (*status != 0)
    {
        g.setColour (p.textDim);
        g.setFont (familyFont (11.5f, true));
        g.drawText (status, supStatusArea(), juce::Justification::centredLeft, false);
    }
}

// Used for both drawing and repainting, so the two cover the same area. It spans x 22 to 136,
// which leaves 8 before the knobs at 144.
juce::Rectangle<int> LorvelEditor::supStatusArea() const
{
    // Over the toggles it speaks of, where no heading or label of the knobs reaches in either form.
    return { toggleX, statusY, knobsX - toggleX - statusGap, statusHeight };
}

void LorvelEditor::refreshSupStatus()
{
    const auto* status = supStatusText();
    // The characters are compared, not the pointers. A repaint happens only on a change, and only
    // for the status area.
    if (std::strcmp (status, shownSupStatus) != 0)
    {
        shownSupStatus = status;
        supPanel.repaint (supStatusArea());
    }
}

void LorvelEditor::syncSuppressorPanel()
{
    for (auto& k : supKnobs)
        syncKnob (k.slider, processor.state.getRawParameterValue (k.id));

    const auto live = rawValue ("live", 0.0f) > 0.5f;
    const auto key = rawValue ("supKey", 0.0f) > 0.5f;
    // With Live on the switch shows off, but the parameter is not written, and the switch follows
    // it again when Live goes off. Silent updates keep onClick from writing the shown state back
    // to the parameter.
    supOnToggle.setToggleState (rawValue ("supOn", 0.0f) > 0.5f && ! live, juce::dontSendNotification);
    listenToggle.setToggleState (rawValue ("supDelta", 0.0f) > 0.5f, juce::dontSendNotification);
    sidechainToggle.setToggleState (key, juce::dontSendNotification);

    // Live runs without the suppressor, so its controls are locked until Live is off.
    const auto lock = [live] (juce::Component& c)
    {
        c.setEnabled (! live);
        c.setAlpha (live ? dimmedAlpha : 1.0f);
    };
    for (auto* toggle : { &supOnToggle, &listenToggle, &sidechainToggle })
        lock (*toggle);
    for (auto& k : supKnobs)
        lock (k.slider);

    auto& threshold = supKnobs[thresholdKnob].slider;
    // With the sidechain on, the same knob is explained in terms of the sidechain's spectrum, so
    // its help text follows the switch.
    const auto* help = key ? sidechainThresholdHelp : supRows()[thresholdKnob].help;
    if (threshold.getTooltip() != help) // every tick: no new string unless it changes
        threshold.setTooltip (help);
}
