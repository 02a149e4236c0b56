/*
 * Builds small component trees on the stack, passes the root to family::tooltipAudit and compares
 * the returned text. Bounds, button text and tooltip go in; a line per printed control comes out,
 * indented by the starting depth plus the nesting. The expected strings fix the column layout to
 * the character, so a change of format has to be carried into them.
 */
#include "family/TooltipAudit.h"

#include <gtest/gtest.h>

namespace
{
struct Panel : juce::Component
{
};

// Is a tooltip client without being a button or slider, and is never given a tip, so that
// interface alone must earn it a line. The line holds the qualified type name: renaming or moving
// this struct changes the expected text.
struct TippedReadout : juce::Component, juce::SettableTooltipClient
{
};

TEST (TooltipAudit, PrintsControlsWithTheirTextsAndNestsByDepth)
{
    juce::Component root;
    root.setSize (400, 300);

    juce::TextButton go ("Go");
    go.setTooltip ("Go: starts it.");
    go.setBounds (10, 20, 80, 24);
    root.addAndMakeVisible (go);

    juce::Slider untipped (juce::Slider::LinearHorizontal, juce::Slider::TextBoxBelow); // its text box is a child
    untipped.setBounds (5, 60, 120, 60);
    root.addAndMakeVisible (untipped);

    Panel panel; // not a control: no line of its own, but its children are one level deeper
    panel.setBounds (200, 0, 200, 200);
    root.addAndMakeVisible (panel);
    TippedReadout readout;
    readout.setBounds (7, 34, 90, 22);
    panel.addAndMakeVisible (readout);
    juce::ToggleButton tiny ("x"); // 3 × 3 px: decoration, skipped
    tiny.setTooltip ("never printed");
    tiny.setBounds (0, 0, 3, 3);
    panel.addAndMakeVisible (tiny);

    // Large enough to be printed; addChildComponent leaves it invisible, and that alone keeps it
    // out.
    juce::TextButton hidden ("Hidden");
    hidden.setBounds (0, 0, 50, 50);
    root.addChildComponent (hidden);

    const std::string expected =
        "juce::TextButton               10,  20  80x24  [Go]  Go: starts it.\n"
        "juce::Slider                    5,  60  120x60  []  NO HELP TEXT\n"
        "  (anonymous namespace)::TippedReadout    7,  34  90x22  []  NO HELP TEXT\n";
    EXPECT_EQ (family::tooltipAudit (root, 0), expected);
}

TEST (TooltipAudit, ThreePixelControlsAreNotPrinted)
{
    // A single side of 3 px is enough to drop a control, however long the other side is.
    for (const auto& size : {juce::Point<int> (3, 3), juce::Point<int> (40, 3), juce::Point<int> (3, 40)})
    {
        juce::Component root;
        root.setSize (100, 100);
        juce::TextButton button ("b");
        button.setSize (size.x, size.y);
        root.addAndMakeVisible (button);
        EXPECT_EQ (family::tooltipAudit (root, 0), "") << size.toString();

        button.setSize (4, 4);
        EXPECT_NE (family::tooltipAudit (root, 0), "") << "4 x 4 is printed";
    }
}

TEST (TooltipAudit, TippedSliderPartsAreListedUnderTheSlider)
{
    juce::Component root;
    root.setSize (200, 200);
    juce::Slider knob (juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxBelow);
    knob.setTooltip ("Knob: turns.");
    knob.setBounds (0, 0, 100, 100);
    root.addAndMakeVisible (knob);

    const std::string sliderLine = "    juce::Slider                    0,   0  100x100  []  Knob: turns.\n";
    // Starting at depth 2 gives four leading spaces, two per level.
    EXPECT_EQ (family::tooltipAudit (root, 2), sliderLine);

    // A look-and-feel change hands the slider's tip to its own text box, which is then a tipped control one level down.
    knob.sendLookAndFeelChange();
    const auto audit = family::tooltipAudit (root, 2);
    // rfind with position 0 matches only at the very start, so this is a "starts with" check.
    EXPECT_EQ (audit.rfind (sliderLine, 0), 0u) << audit;
    const auto textBoxLine = audit.substr (sliderLine.size());
    EXPECT_EQ (textBoxLine.rfind ("      ", 0), 0u) << audit;
    EXPECT_EQ (textBoxLine.find ("\n"), textBoxLine.size() - 1) << "one line: " << audit;
    EXPECT_NE (textBoxLine.find ("80x20  []  Knob: turns.\n"), std::string::npos) << audit;
    EXPECT_EQ (audit.find ("NO HELP TEXT"), std::string::npos) << audit;
}
} // namespace
