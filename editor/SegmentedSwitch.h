#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** A row of mutually exclusive text segments. It never touches parameters: the owner sets `selected`
    on every sync and writes the parameter from `onPick`. */
class SegmentedSwitch : public juce::Component,
                        public juce::SettableTooltipClient
{
public:
    explicit SegmentedSwitch (juce::StringArray itemTexts);

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

    /** Selects the segment (limited to the items), repaints and tells `onPick`. */
    virtual void userPicked (int index);

    std::function<void (int)> onPick;
    juce::StringArray items;
    int selected = 0;
    int hovered = -1;

private:
    /** The segment under a local x, or -1 when there are no items. */
    int segmentAt (int x) const;
};
