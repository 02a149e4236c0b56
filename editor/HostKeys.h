#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Keys the plug-in's window does not use belong to the host (its space bar for transport, its
    own shortcuts). On Linux a click moves the X keyboard focus into the plug-in's window, so the
    host would hear no key until the user clicked its own part of the window: `passToHost` gives
    the focus back to the host's top-level window and sends it the key that was pressed. Elsewhere
    the host already receives what the window declines. */
namespace hostkeys
{
/** True when the key went to the host. `window` is a component of the embedded plug-in window. */
bool passToHost (juce::Component& window, const juce::KeyPress& key);

/** The X key symbol for one of JUCE's key codes on Linux, or 0 for none. */
unsigned long keySymbolFor (int keyCode);
} // namespace hostkeys
