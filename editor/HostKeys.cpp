#include "editor/HostKeys.h"

namespace hostkeys
{
namespace
{
// How JUCE codes keys on Linux: the low byte of the key symbol, with this flag for the 0xff00 page.
constexpr int extendedKey = 0x10000000;
constexpr unsigned long functionPage = 0xff00;
// The X side, below, after all JUCE code.
/** The host's top-level window above `window`: the one a window manager marks as a client's, or
    else the one just below the root; 0 for none. */
unsigned long topLevelAbove (unsigned long window);
/** Moves the keyboard focus to `target`, where its toolkit wants it. */
bool giveFocus (unsigned long target);
/** Sends `target` a press and a release of the key. */
bool sendKey (unsigned long target, unsigned long symbol, bool shift, bool control, bool alt);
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
    const auto own = (unsigned long) (juce::pointer_sized_uint) peer->getNativeHandle();
    const auto host = topLevelAbove (own);
    if (host == 0 || host == own)
        return false;
    const auto mods = key.getModifiers();
    return giveFocus (host) && sendKey (host, symbol, mods.isShiftDown(), mods.isCtrlDown(), mods.isAltDown());
}
} // namespace hostkeys

// Xlib's macros (KeyPress, Bool, None...) clash with JUCE's names, so it comes after all JUCE code.
#if JUCE_LINUX || JUCE_BSD
 #include <X11/Xlib.h>

 #include <algorithm>

namespace hostkeys
{
namespace
{
/** One connection for all of this library's windows, opened at first use. */
::Display* display()
{
    static ::Display* const connection = XOpenDisplay (nullptr);
    return connection;
}

bool hasProperty (::Display* d, ::Window w, ::Atom property)
{
    ::Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const auto status = XGetWindowProperty (d, w, property, 0, 0, False, AnyPropertyType, &type, &format, &count, &after, &data);
    if (data != nullptr)
        XFree (data);
    return status == Success && type != 0;
}

unsigned long topLevelAbove (unsigned long window)
{
    auto* d = display();
    if (d == nullptr)
        return 0;
    const auto clientMark = XInternAtom (d, "WM_STATE", True);
    for (auto w = (::Window) window;;)
    {
        if (clientMark != 0 && hasProperty (d, w, clientMark))
            return w;
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (XQueryTree (d, w, &root, &parent, &children, &count) == 0)
            return 0;
        if (children != nullptr)
            XFree (children);
        if (parent == 0 || parent == root)
            return w;
        w = parent;
    }
}

/** True when `w` asks for WM_TAKE_FOCUS in its WM_PROTOCOLS. */
bool takesFocus (::Display* d, ::Window w, ::Atom takeFocus)
{
    ::Atom* protocols = nullptr;
    int count = 0;
    if (takeFocus == 0 || XGetWMProtocols (d, w, &protocols, &count) == 0)
        return false;
    const auto asked = std::find (protocols, protocols + count, takeFocus) != protocols + count;
    XFree (protocols);
    return asked;
}

// GTK and JUCE hosts keep their keyboard focus on a small window of their own beside the content
// and put it there when asked through WM_TAKE_FOCUS. The focus set on the top-level itself would
// not do: X gives keys to the window under the pointer when that lies inside the focus window, so
// every key after the first would come back to the plug-in's window.
bool giveFocus (unsigned long target)
{
    auto* d = display();
    if (d == nullptr)
        return false;
    const auto takeFocus = XInternAtom (d, "WM_TAKE_FOCUS", True);
    if (! takesFocus (d, target, takeFocus))
    {
        XSetInputFocus (d, target, RevertToParent, CurrentTime);
        return true;
    }
    XEvent event {};
    auto& message = event.xclient;
    message.type = ClientMessage;
    message.display = d;
    message.window = target;
    message.message_type = XInternAtom (d, "WM_PROTOCOLS", False);
    message.format = 32;
    message.data.l[0] = (long) takeFocus;
    message.data.l[1] = CurrentTime;
    XSendEvent (d, target, False, NoEventMask, &event);
    return true;
}

bool sendKey (unsigned long target, unsigned long symbol, bool shift, bool control, bool alt)
{
    auto* d = display();
    if (d == nullptr)
        return false;
    XEvent event {};
    auto& k = event.xkey;
    k.display = d;
    k.window = target;
    k.root = DefaultRootWindow (d);
    k.time = CurrentTime;
    k.same_screen = True;
    k.state = (shift ? ShiftMask : 0u) | (control ? ControlMask : 0u) | (alt ? Mod1Mask : 0u);
    k.keycode = XKeysymToKeycode (d, symbol);
    for (const auto type : { KeyPress, KeyRelease })
    {
        k.type = type;
        XSendEvent (d, target, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event);
    }
    XFlush (d);
    return true;
}
} // namespace
} // namespace hostkeys
#else
namespace hostkeys
{
namespace
{
unsigned long topLevelAbove (unsigned long) { return 0; }
bool giveFocus (unsigned long) { return false; }
bool sendKey (unsigned long, unsigned long, bool, bool, bool) { return false; }
} // namespace
} // namespace hostkeys
#endif
