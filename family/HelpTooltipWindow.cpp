/*
 * Filters the editor's tooltips at the moment the base class asks for the text, so a change of the
 * help setting applies without touching any control. Separately, a one-shot timer prints the
 * help-text audit when the environment asks for it.
 */
#include "family/HelpTooltipWindow.h"

#include "family/AlwaysShowsTip.h"
#include "family/SettingsFiles.h"
#include "family/TooltipAudit.h"

#include <cstdio>
#include <cstdlib>

namespace family
{
namespace
{
constexpr int tipDelayMilliseconds = 700;
constexpr int auditDelayMilliseconds = 120; // long enough for the editor's first layout
} // namespace

HelpTooltipWindow::HelpTooltipWindow (juce::Component& editor)
    : juce::TooltipWindow (&editor, tipDelayMilliseconds)
    , auditor (editor)
{
}

bool HelpTooltipWindow::showsTipFor (juce::Component& component)
{
    return helpOn() || dynamic_cast<AlwaysShowsTip*> (&component) != nullptr;
}

juce::String HelpTooltipWindow::getTipFor (juce::Component& component)
{
    // An empty text makes the base class show no tip.
    return showsTipFor (component) ? juce::TooltipWindow::getTipFor (component) : juce::String();
}

HelpTooltipWindow::Auditor::Auditor (juce::Component& editorToAudit)
    : editor (&editorToAudit)
{
    if (std::getenv ("OV_TIPS") != nullptr)
        startTimer (auditDelayMilliseconds);
}

void HelpTooltipWindow::Auditor::timerCallback()
{
    // Stopped first, so the audit runs once even when the editor has gone. The safe pointer turns
    // null if the editor is deleted during the wait.
    stopTimer();
    if (editor == nullptr)
        return;

    std::printf ("--- help text audit of %s (%dx%d)\n", runtimeTypeName (*editor).c_str(), editor->getWidth(), editor->getHeight());
    auditTooltips (*editor, 0);
    std::fflush (stdout);
}
} // namespace family
