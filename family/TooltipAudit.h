#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

namespace family
{
/** Prints every visible control under `parent` with its help text, marking the ones that have none
    with "NO HELP TEXT", so missing texts can be found. Developer aid, run by the OV_TIPS switch. */
void auditTooltips (juce::Component& parent, int depth);

/** The text auditTooltips prints. */
std::string tooltipAudit (juce::Component& parent, int depth);

/** A readable, stable name of the component's dynamic type. */
std::string runtimeTypeName (const juce::Component& component);
} // namespace family
