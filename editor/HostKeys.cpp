#include "editor/HostKeys.h"

namespace hostkeys
{
namespace
{
// How JUCE codes keys on Linux: the low byte of the key symbol, with this flag for the 0xff00 page.
constexpr int extendedKey = 0x10000000;
constexpr unsigned long functionPage = 0xff00;

/** Focuses the top-level window above `window` and sends it the key; false when `window` is
    itself top-level (not embedded) or there is no display. */
bool sendToTopLevel (unsigned long window, unsigned long symbol, bool shift, bool control, bool alt);
} // namespace

unsigned long keySymbolFor (int keyCode)
{
    const auto low = (unsigned long) (keyCode & 0xff);
    if ((keyCode & extendedKey) != 0 || keyCode < 0x20 || keyCode == 0x7f)
        return functionPage | low;
    if (keyCode < 0x7f)
        return (unsigned long) juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) keyCode);
    return 0;
}

bool passToHost (juce::Component& window, const juce::KeyPress& key)
{
    auto* peer = window.getPeer();
    const auto symbol = keySymbolFor (key.getKeyCode());
    if (peer == nullptr || symbol == 0)
        return false;
    const auto mods = key.getModifiers();
    return sendToTopLevel ((unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle(), symbol,
                           mods.isShiftDown(), mods.isCtrlDown(), mods.isAltDown());
}
} // namespace hostkeys

// Xlib's macros (KeyPress, Bool, None...) clash with JUCE's names, so it comes after all JUCE code.
#if JUCE_LINUX || JUCE_BSD
 #include <X11/Xlib.h>

namespace hostkeys
{
namespace
{
/** The window just below the root above `window`. */
::Window topLevelAbove (::Display* display, ::Window window)
{
    for (;;)
    {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
            return 0;
        if (children != nullptr)
            XFree (children);
        if (parent == 0 || parent == root)
            return window;
        window = parent;
    }
}

bool sendToTopLevel (unsigned long window, unsigned long symbol, bool shift, bool control, bool alt)
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return false;

    const auto host = topLevelAbove (display, window);
    const auto embedded = host != 0 && host != window;
    if (embedded)
    {
        XSetInputFocus (display, host, RevertToParent, CurrentTime);
        XEvent event {};
        auto& k = event.xkey;
        k.display = display;
        k.window = host;
        k.root = DefaultRootWindow (display);
        k.time = CurrentTime;
        k.same_screen = True;
        k.state = (shift ? ShiftMask : 0u) | (control ? ControlMask : 0u) | (alt ? Mod1Mask : 0u);
        k.keycode = XKeysymToKeycode (display, symbol);
        for (const auto type : { KeyPress, KeyRelease })
        {
            k.type = type;
            XSendEvent (display, host, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event);
        }
    }
    XCloseDisplay (display);
    return embedded;
}
} // namespace
} // namespace hostkeys
#else
namespace hostkeys
{
namespace
{
bool sendToTopLevel (unsigned long, unsigned long, bool, bool, bool)
{
    return false;
}
} // namespace
} // namespace hostkeys
#endif
