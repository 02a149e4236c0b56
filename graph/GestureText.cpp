/*
 * Builds each text once, on the first call, from fixed English and the key name chosen for the
 * platform at compile time; later calls return the same string. The pieces are namespace-scope
 * strings, so no function here may be called from another file's static initialiser.
 */
#include "graph/GestureText.h"

namespace gesturetext
{
namespace
{
#if JUCE_MAC
// On a Mac the name is lower case inside a sentence and capitalised at its start, hence two
// spellings.
const juce::String optionKey { "option" }, optionKeyCapital { "Option" };
#else
const juce::String optionKey { "Alt" }, optionKeyCapital { "Alt" };
#endif
// The middle dot is two UTF-8 bytes, and a juce::String made from a plain literal expects ASCII.
const juce::String dot { juce::CharPointer_UTF8 ("  \xc2\xb7  ") };
} // namespace

const juce::String& graphHelp()
{
    static const juce::String text = "Drag a point to change its frequency and gain; rest on it for its options (type, dynamic, "
                                     "remove). Scroll over it for Q (or slope). Click and drag on empty space to add a band; hold "
                                     + optionKey + " while you do it to make it dynamic. Double-click a band to delete it. "
                                     + optionKeyCapital + "-click a band to make it dynamic; hold " + optionKey
                                     + " while dragging to set how much. The middle button does what " + optionKey
                                     + " does: click or drag with it. Hold Control on a band to hear only what it works on. "
                                       "Right-click for more.";
    return text;
}

const juce::String& hint()
{
    static const juce::String text = "Click and drag on empty space to add a band" + dot + "scroll on a band for its width (Q)" + dot
                                     + optionKey + " and scroll (or middle-drag) for its dynamic amount" + dot + "double-click a band to delete it";
    return text;
}

const juce::String& dynamicMenuItem()
{
    static const juce::String text = "Dynamic (or " + optionKey + "-drag)";
    return text;
}
} // namespace gesturetext
