#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Keys the plug-in's window does not use belong to the host (its space bar for transport, its
    own shortcuts). On Linux a click moves the X keyboard focus into the plug-in's window, so the
    host would hear no key until the user clicked its own part of the window. A key the window
    declines therefore goes, with the focus, to the host's top-level window. Elsewhere the host
    already receives what the window declines, and this does nothing. Message thread only. */
namespace hostkeys
{
/** Gives the focus and `key` to the host's top-level window above `window`; false when there is
    none (a window of its own, as in the Standalone, or no display). */
bool passToHost (juce::Component& window, const juce::KeyPress& key);

/** The X key symbol for one of JUCE's key codes on Linux, or 0 for none. */
unsigned long keySymbolFor (int keyCode);
} // namespace hostkeys
