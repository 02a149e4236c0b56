#pragma once

#include "editor/EditBar.h"
#include "editor/FloatingPanel.h"
#include "editor/HelpButton.h"
#include "editor/PresetButton.h"
#include "editor/LorvelSculpt.h"
#include "editor/SegmentedSwitch.h"
#include "editor/ThemeButton.h"
#include "family/FamilyLookAndFeel.h"
#include "family/FramePacer.h"
#include "family/HeaderSwitch.h"
#include "family/HeldGesture.h"
#include "family/HelpTooltipWindow.h"
#include "family/HoldTracker.h"
#include "family/IoStrip.h"
#include "family/LevelMeter.h"
#include "graph/LorvelGraph.h"
#include "processor/RawValues.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <list>
#include <optional>
#include <utility>

class LorvelProcessor;

/** The plug-in's window: header row, level meters, I/O strip, the EQ graph with the sensitivity strip
    below it, and the band and suppressor cards floating over the graph. It reaches the processor only
    through its parameters, IoHost, the theme state and the values the audio side publishes.
    Message thread only. */
class LorvelEditor : public juce::AudioProcessorEditor
{
public:
    explicit LorvelEditor (LorvelProcessor& p);
    ~LorvelEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;

    /** The window size for a display's user area (none: no display), within the resize limits. */
    static juce::Point<int> initialSize (std::optional<juce::Rectangle<int>> userArea);

    static constexpr int minWidth = 720, minHeight = 520;
    static constexpr int maxWidth = 2400, maxHeight = 1600;

    /** Shows or hides the suppressor's card and sensitivity strip under the graph. */
    void showSuppressor (bool shouldShow);

    /** The parameter ID for a selection (-1 none, 0 to 5 bands, 6 high-pass, 7 low-pass): "b" + band
        number + bandSuffix, "hp" or "lp" + passSuffix, or empty for no selection. */
    juce::String idFor (int sel, const char* bandSuffix, const char* passSuffix) const;
    /** "b" + band number + suffix for a band, else empty. */
    juce::String dynId (int sel, const char* suffix) const;

    void updateVisibility();
    void selectionChanged();
    void syncControls();

    /** One tick, about every 33 ms on the display's frames: theme, controls from their parameters,
        the graph's live lines, the meters. */
    void tick();

    /** The knob index of each slot of the suppressor card: Threshold, Width, Depth, Mix, Attack, Release, From, To. */
    static const std::array<int, 8> supOrder;
    /** The heading over each pair of slots of the suppressor card. */
    static const std::array<const char*, 4> groupNames;

    /** The suppressor card's one-line sidechain status, or empty while the sidechain mode is off:
        one of a few fixed texts, so the tick compares it without building a string. */
    const char* supStatusText() const;
    /** Where that line is drawn on the card. */
    juce::Rectangle<int> supStatusArea() const;

    struct SupKnob
    {
        juce::Slider slider;
        juce::String id;
        const char* label = "";
    };

    struct DynKnob
    {
        juce::Slider slider;
        const char* id = "";
        const char* label = "";
    };

    // Members in their fixed order (construction order); the tests read them directly.
    // The base's own `processor` names the same object, as a plain AudioProcessor.
#if defined(__clang__)
 #pragma clang diagnostic push
 #pragma clang diagnostic ignored "-Wshadow-field"
#endif
    LorvelProcessor& processor;
#if defined(__clang__)
 #pragma clang diagnostic pop
#endif
    family::DeltaControl deltaControl;
    family::LiveControl liveControl;
    family::IoStrip ioStrip;
    family::LevelMeter inputMeter;
    family::LevelMeter outputMeter;
    FamilyLookAndFeel look;
    family::HelpTooltipWindow helpWindow;
    LorvelGraph graph;
    FloatingPanel bandPanel;
    FloatingPanel supPanel;
    juce::ToggleButton suppressToggle { "Suppress" };
    bool supShown = false;
    int grownBy = 0;
    LorvelSculpt sculpt;
    // One per knob, in attachKnob's order. Before the knobs: a knob going mid-drag (the window closed)
    // reports the drag's end as it goes, which closes the gesture held here.
    std::list<family::HeldGesture> knobGestures;
    juce::Slider freqKnob, gainKnob, qKnob;
    juce::ToggleButton bandOnToggle { "On" };
    SegmentedSwitch typeSwitch, slopeSwitch;
    SegmentedSwitch rangeSwitch, spectrumSwitch;
    ThemeButton themeButton;
    HelpButton helpButton;
    std::array<SupKnob, 8> supKnobs;
    juce::ToggleButton supOnToggle { "On" }, listenToggle { "Listen to what is removed" }, sidechainToggle { "Make room for sidechain" };
    bool dynShown = false;
    std::array<DynKnob, 4> dynKnobs;
    juce::ToggleButton dynamicToggle { "Dynamic" };
    PresetButton presetButton;
    juce::Rectangle<int> graphFrame;
    bool syncing = false;
    family::HoldTracker holdTracker;
    EditBar editBar;
    // Last, so the window's gestures are recorded from the first to the last control.
    EditHistory::WindowLink historyLink;
    family::FramePacer pacer;
    juce::VBlankAttachment frames; // goes first, so no tick reaches a window being taken apart

private:
    const char* shownSupStatus = ""; // the status line as the tick last saw it (a paint may be clipped short of it)

    /** Whether a selection is one of the six bands (not none, not a pass filter). */
    static bool isBand (int sel) noexcept { return sel >= 0 && sel < lorvel::numBands; }

    /** Writes one value in the parameter's own units as a complete change gesture; no-op for an unknown ID. */
    void writeAsGesture (const juce::String& id, float value);

    /** Knob writes on every value change (unless syncing), gestures from its drag and typed text read
        by the parameter's own conversion; `id` composes the parameter ID for the selection at the
        time, and a drag keeps the one it started with. `shownPrefix` is the label the knob's text
        shows before its value ("Q"), read past when typed. */
    void attachKnob (juce::Slider& knob, std::function<juce::String()> id, const juce::String& shownPrefix = {});
    /** Sets a knob to its parameter's raw value unless the mouse holds it or it already shows it. */
    static void syncKnob (juce::Slider& knob, lorvelparams::RawValue raw);
    /** The raw value (a literal ID builds no string), or `fallback` for an unknown ID. */
    float rawValue (juce::StringRef id, float fallback) const;
    static float valueOr (lorvelparams::RawValue raw, float fallback) noexcept { return raw != nullptr ? raw->load() : fallback; }
    /** Fills `nodeValues`, once the knobs know their IDs. */
    void lookUpNodeValues();

    void configureBandCard();
    void configureDynamicRow();
    void configureHeaderSwitches();
    void layoutHeader();
    void layoutGraphRegion();
    void layoutBandCard();
    void paintMark (juce::Graphics& g, const FamilyPalette& p);
    void paintBandCard (juce::Graphics& g);
    /** Where the card of a dynamic band says how far its gain moved, in the card's coordinates. */
    juce::Rectangle<int> gainMovedArea() const;
    /** Repaints that line alone, and only when its text changes. */
    void followGainMoved();
    void configureSuppressorPanel();
    void layoutSuppressorPanel();
    void paintSuppressorPanel (juce::Graphics& g);
    void syncSuppressorPanel();
    /** Repaints the status line's area when its text changed since the last tick. */
    void refreshSupStatus();
    void updateFocus();
    /** Whether the selected node is off and no longer a selection: a pass filter that is off, or a band
        an undo or redo switched off (`historyWalked`: one ran since the last tick). */
    bool selectionWentOff (bool historyWalked) const;

    /** The raw values the tick follows for each node (bands 1 to 6, high-pass, low-pass), looked up
        once: building their IDs at every tick would allocate. Null where a node has no such value. */
    struct NodeValues
    {
        lorvelparams::RawValue on {}, freq {}, gain {}, q {}, type {}, slope {}, dynOn {};
        std::array<lorvelparams::RawValue, 4> dyn {}; // in `dynKnobs`' order
    };
    std::array<NodeValues, lorvel::numBands + 2> nodeValues {};
    int historyWalksSeen = 0;            // the history's undo and redo count at the last tick
    std::pair<int, bool> gainMovedShown { 0, false }; // the "gain moved" line as last asked for: tenths of a dB, sign
    bool captionsShown = true;           // the header has room for "RANGE" and "SPECTRUM"
    int heightBeforeGrowing = minHeight; // the window's height when the suppressor's card last grew it

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LorvelEditor)
};
