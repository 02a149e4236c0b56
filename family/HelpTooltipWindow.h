#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace family
{
/** The editor's tooltip window: shows help texts only while pop-up help is on, except on controls
    marked `AlwaysShowsTip` (the help button, whose own tip says how to switch help back on). */
class HelpTooltipWindow : public juce::TooltipWindow
{
public:
    explicit HelpTooltipWindow (juce::Component& editor);

    juce::String getTipFor (juce::Component& component) override;

    /** Whether the component's tip may pop up now. */
    static bool showsTipFor (juce::Component& component);

    /** Prints the help-text audit of the editor once, shortly after it has been laid out, when the
        environment variable OV_TIPS is set (any value). */
    class Auditor : public juce::Timer
    {
    public:
        explicit Auditor (juce::Component& editor);

        void timerCallback() override;

    private:
        juce::Component::SafePointer<juce::Component> editor;
    };

private:
    Auditor auditor;
};
} // namespace family
