#pragma once

#include "dsp/Settings.h"
#include "family/CachedDropShadow.h"
#include "graph/DisplayLines.h"
#include "graph/PlotAxis.h"
#include "processor/EditHistory.h"
#include "processor/SettingsReader.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class LorvelProcessor;
struct FamilyPalette;

/** The interactive EQ display: a log-frequency, linear-dB plane with the six bands and the two pass
    filters as draggable nodes, the combined response, the live spectra and the suppressor's
    reduction. Message thread only; it owns no audio state and has no timer of its own (the
    editor's timer calls `refresh`).

    Node indices: 0 to 5 are bands 1 to 6, 6 the high-pass, 7 the low-pass, -1 none. */
class LorvelGraph : public juce::Component,
                    public juce::SettableTooltipClient
{
public:
    explicit LorvelGraph (LorvelProcessor& processor);
    ~LorvelGraph() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

    /** With a node selected: arrows nudge frequency and gain (or slope), Tab and Shift+Tab move the
        selection, Delete and Backspace remove, Escape deselects. Any other key is not the graph's. */
    bool keyPressed (const juce::KeyPress& key) override;
    /** Ends the gestures a run of nudges holds open; called at the next press, by undo and at a pause. */
    void endKeyRun();
    /** Per editor tick: a run of nudges ends once the keys pause this long. */
    void endKeyRunAfterPause();
    static constexpr double keyRunPauseMs = 500.0;
    /** The node `direction` (+1 or -1) steps from `from` among the nodes that are on: bands in
        frequency order, then the pass filters; the first when `from` is none of them; -1 if all are off. */
    int nextOnNode (int from, int direction) const;

    /** One entry of a node's tool strip. */
    struct ToolItem
    {
        juce::Rectangle<float> bounds;
        juce::String label;
        bool active = false;
        int action = 0; // see the action codes below
    };

    // Tool-strip action codes: remove, toggle dynamic, band type + t, slope index + s.
    static constexpr int removeAction = 1;
    static constexpr int dynamicAction = 2;
    static constexpr int typeActionBase = 100;
    static constexpr int slopeActionBase = 200;
    // Clipboard action codes: a band's (on a band's menu) and every setting's (on empty space).
    static constexpr int copyBandAction = 3;
    static constexpr int pasteBandAction = 4;
    static constexpr int copyAllAction = 5;
    static constexpr int pasteAllAction = 6;

    static juce::String freqText (double hz);

    void setPlain (const juce::String& id, float plainValue);
    void beginGesture (const juce::String& id);
    void endGesture (const juce::String& id);

    /** The node's parameter IDs: on switch first, frequency second, then gain, Q and type of a band
        or the slope of a pass filter. */
    juce::StringArray idsOf (int node) const;
    bool isOn (int node) const;
    void setOn (int node, bool on);

    juce::Point<float> nodePosition (int node) const;
    /** The node whose position is strictly within 12 px of p (pass filters first, then the higher
        band number), or -1. */
    int nodeAt (juce::Point<float> p) const;

    /** The settings as drawn: the parameters, with the live gain of each dynamic band. */
    lorvel::Settings effectiveSettings() const;
    static std::uint64_t keyOf (const lorvel::Settings& s, int rangeChoice, int selectedNode);
    void updateCurves (const lorvel::Settings& s);

    std::vector<ToolItem> toolItems (int node) const;
    void select (int node);

    /** Starts a drag of the node: opens the gestures of everything a drag moves (a band's on switch,
        frequency, gain and Q; a pass filter's frequency), held until `endInteraction`. */
    void beginDragging (int node);
    /** Switches on the lowest free band at p (type from its frequency, gain from its height or 0 dB
        when dynamic, its dynamic switch as asked) and selects it; -1 with nothing changed when all
        six bands are on. */
    int addBandAt (juce::Point<float> p, bool dynamic);
    /** Applies a tool-strip or menu action code; 0 (a dismissed menu) changes nothing. */
    void applyAction (int node, int action);
    void toggleDynamic (int node);
    /** Copies the band or every setting to the clipboard, or pastes them as one undo step; a paste
        that cannot be read changes nothing and says why in the read-out (`currentNotice`). */
    void clipboardAction (int node, int action);
    /** Why the last paste was refused, for a few seconds after it; else empty. */
    juce::String currentNotice() const;
    /** Writes the audition request for `soloNode`: frequency, then Q, then mode. */
    void updateSolo();
    /** The right-click menu, shown asynchronously; the picked item's ID goes to `applyAction`. */
    void showMenu (int node);
    /** How that menu is shown: at the mouse, with the graph as its target component. */
    juce::PopupMenu::Options menuOptions();
    /** The items of that menu: IDs are action codes, the node's current type or slope ticked. */
    juce::PopupMenu menuFor (int node) const;
    /** Closes whatever a press left open: the drag's change gestures (also a dynamic range in
        progress) and the audition. Mouse-up ends here, and so does destruction, so a window closed
        mid-drag leaves no host with a half-open gesture or a band soloed for ever. */
    void endInteraction();

    /** Per editor tick: spectrum and reduction lines, then a repaint when what would be drawn differs
        from what the last tick asked for (or nothing has been painted yet). */
    void refresh();
    void refreshSpectrum();

    /** A key of what the moving layers would draw now, at the renderer's sub-pixel resolution: the
        curves, the dynamic markers, the spectra and the reduction curtain with its label. A spectrum
        of silence, a curtain that has let go and a dynamic band at rest keep it still. */
    std::uint64_t shownKey();

    /** How many times paint has redrawn the cached grid. */
    int gridRebuilds() const noexcept { return gridRebuildCount; }

    /** How many times the node tool strip's shadow has been blurred. */
    int toolShadowBlurs() const noexcept { return toolShadow.blurs(); }

    // Members in their fixed order; the editor and the tests read them directly.
    std::function<void()> onSelectionChange;
    juce::ToggleButton hpButton { "HP" };
    juce::ToggleButton lpButton { "LP" };
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> hpAttachment, lpAttachment;
    int toolNode = -1;
    int hoverTool = -1;
    bool pendingAdd = false;
    juce::Point<float> pressPos;
    juce::Image gridImage;
    float gridScale = 0.0f;
    float gridRange = -1.0f;
    juce::Rectangle<int> gridBounds;
    bool gridDark = false;
    std::vector<float> cosW, sinW, cos2W, sin2W;
    std::vector<float> totalCurve;
    std::vector<float> bandCurve;
    std::uint64_t curveKey = 0;
    int gridCount = 0;
    double gridSampleRate = 0.0;
    float gridPlotSize[2] = { 0.0f, 0.0f };
    bool firstPaint = true;
    LorvelProcessor& processor;
    int selected = -1;
    int hoverNode = -1;
    int dragNode = -1;
    int focusKind = 0; // 0 none, 1 Frequency, 2 Gain, 3 Q, 4 a dynamic knob, 5 suppressor From/To, 6 another suppressor knob
    juce::String focusText;
    float focusFrom = 0.0f, focusTo = 0.0f;
    int soloNode = -1;
    bool rangeMode = false;
    bool newBand = false;
    float rangeStartY = 0.0f;
    float rangeStartValue = 0.0f;
    int altPressNode = -1;
    juce::Point<float> altPressPos;
    float slopeWheel = 0.0f;
    std::vector<float> inputRaw, outputRaw;
    std::vector<float> reductionRaw;
    std::vector<float> reduction;
    bool showReduction = false;
    std::vector<float> inputLine, outputLine;
    int lineCount = 0;
    displaylines::Targets lineTargets;
    std::optional<EditHistory::ScopedAction> pressAction; // a press to its release is one undo step
    int keyRunNode = -1;                                  // the node a run of nudges works on
    juce::StringArray keyRunIds;                          // parameters whose gestures the run holds open
    double keyRunTime = 0.0;                              // ms of the run's last key
    juce::String notice;                                  // why a paste was refused
    double noticeUntil = 0.0;                             // ms until which the read-out shows it
    // The clipboard, which tests replace.
    std::function<void (const juce::String&)> copyText = [] (const juce::String& text) { juce::SystemClipboard::copyTextToClipboard (text); };
    std::function<juce::String()> pastedText = [] { return juce::SystemClipboard::getTextFromClipboard(); };

private:
    static constexpr int highPassNode = 6;
    static constexpr int lowPassNode = 7;

    static bool isBand (int node) noexcept { return node >= 0 && node < lorvel::numBands; }
    /** The box drawn around a strip's items, which also takes the clicks meant for the strip. */
    static juce::Rectangle<float> stripBox (const std::vector<ToolItem>& items);
    /** Index of the strip item at p (with a little slack around each), or -1. */
    static int stripItemAt (const std::vector<ToolItem>& items, juce::Point<float> p);
    /** The strip of `toolNode` while that node is on, else nothing (no strip is showing). */
    std::vector<ToolItem> shownStrip() const;

    float rawValue (const juce::String& id) const;
    /** One change that brackets its own gesture. */
    void setWithGesture (const juce::String& id, float plainValue);
    /** The IDs `beginDragging` holds open for the node. */
    juce::StringArray dragIds (int node) const;
    void setFrequencyFromX (int node, float x);
    void setRangeMode (int band, bool on, float y);
    /** Changes the selected node's parameter `idIndex` (of `idsOf`) within its range, inside the key run's gesture. */
    void nudge (int idIndex, const std::function<float (float)>& change);
    int rangeChoice() const;
    PlotAxis axis() const;

    void paintGrid (juce::Graphics& g, const PlotAxis& plot, const FamilyPalette& palette);
    void drawGrid (juce::Graphics& g, const PlotAxis& plot, const FamilyPalette& palette) const;
    void paintSpectrum (juce::Graphics& g, const PlotAxis& plot, const std::vector<float>& line,
                        juce::Colour fill, juce::Colour stroke) const;
    void paintReduction (juce::Graphics& g, const PlotAxis& plot, const FamilyPalette& palette) const;
    void paintCurves (juce::Graphics& g, const PlotAxis& plot, const FamilyPalette& palette);
    void paintDynamicMarkers (juce::Graphics& g, const PlotAxis& plot, const FamilyPalette& palette) const;
    void paintNodes (juce::Graphics& g, const FamilyPalette& palette) const;
    void paintFocus (juce::Graphics& g, const PlotAxis& plot, const FamilyPalette& palette) const;
    void paintReadout (juce::Graphics& g, const PlotAxis& plot, const FamilyPalette& palette) const;
    void paintToolStrip (juce::Graphics& g, const FamilyPalette& palette);
    void paintHint (juce::Graphics& g, const PlotAxis& plot, const FamilyPalette& palette) const;

    int gridRebuildCount = 0;
    lorvelparams::SettingsReader settingsReader;
    lorvelparams::RawValue spectrumMode, rangeIndex, suppressorOn, liveOn;
    std::uint64_t drawnKey = 0; // the shown key as last painted, or as a tick last asked to paint
    CachedDropShadow toolShadow { 8, { 0, 2 } };

    /** Where a spectrum line's levels came from, so an unchanged source and a line at rest cost nothing. */
    struct LineSource
    {
        std::uint32_t version = 0; // of the processor's levels held in the raw vector
        bool settled = false;      // the line has reached the targets of those levels
    };
    LineSource inputSpectrum, outputSpectrum;
    bool reductionSettled = false; // the curtain has reached the targets of the gains in reductionRaw
    float linesWidth = -1.0f;      // the plot width and analyser bin width the lines' spans were made for
    double linesBinHz = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LorvelGraph)
};
