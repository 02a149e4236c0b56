/*
 * Drives the graph with tables of mouse steps and compares the resulting parameter changes, change
 * gestures, selection and audition. A row gives a preset, the node selected beforehand, the steps,
 * the expected final values, the gestures held across steps and the selection afterwards, with an
 * optional audition last. run() applies the preset to a new GraphRig, turns the places into pixels
 * and then attaches the recorder, so the preset does not count as a change. Values are matched
 * both ways: a listed change that is missing fails, and so does an unlisted one.
 */
#include "tests/graph/MouseCase.h"

#include <gtest/gtest.h>

using namespace mousecase;

// A press on a node opens the gestures for its whole drag and the release closes them, even for a
// parameter that stays put: the notch's gain is not written, yet dragOf() still expects its
// gesture. On empty space they open with the drag that adds the band, at step 1 instead of 0.
TEST (LorvelGraphMouse, DragsChangeTheirParametersInsideOneGesturePerParameter)
{
    using namespace mouse;
    // Nodes count from 0, so node 2 is b3, while 6 and 7 are the high-pass and low-pass. Places
    // become pixels before the first step, so onNode (2) in a later step still means where the
    // node was at the start. The third argument of at() shifts x in pixels: 3.9 is still a click,
    // 4 adds a band. Shift rounds the gain to half dB steps, so 2.3 gives 2.5 and -2.8 gives -3.
    // In doubleClickAt() the two presses hold steps 0 to 1 and 2 to 3, which leaves step 4 for the
    // double click itself.
    const Case cases[] {
        { "drag a band to a new frequency and gain", { { "b3on", 1 } }, -1, { { Act::down, onNode (2), left }, { Act::drag, at (2000, 6), left }, { Act::drag, at (3000, -4), left }, { Act::up, at (3000, -4) } }, { { "b3freq", 3000 }, { "b3gain", -4 } }, dragOf (2, 0, 3), 2 },
        { "shift snaps the gain up to the next half dB", { { "b3on", 1 } }, -1, { { Act::down, onNode (2), left }, { Act::drag, at (2000, 2.3f), leftShift }, { Act::up, at (2000, 2.3f) } }, { { "b3freq", 2000 }, { "b3gain", 2.5f } }, dragOf (2, 0, 2), 2 },
        { "shift snaps the gain down to a whole dB", { { "b3on", 1 } }, -1, { { Act::down, onNode (2), left }, { Act::drag, at (2000, -2.8f), leftShift }, { Act::up, at (2000, -2.8f) } }, { { "b3freq", 2000 }, { "b3gain", -3 } }, dragOf (2, 0, 2), 2 },
        { "a drag above the plot stops the gain at the range", { { "b3on", 1 } }, -1, { { Act::down, onNode (2), left }, { Act::drag, at (800, 20), left }, { Act::up, at (800, 20) } }, { { "b3freq", 800 }, { "b3gain", 12 } }, dragOf (2, 0, 2), 2 },
        { "a notch keeps its gain", { { "b3on", 1 }, { "b3type", 3 }, { "b3gain", 5 } }, -1, { { Act::down, onNode (2), left }, { Act::drag, at (2000, -6), left }, { Act::up, at (2000, -6) } }, { { "b3freq", 2000 } }, dragOf (2, 0, 2), 2 },
        { "drag the high-pass: frequency only", { { "hpOn", 1 } }, -1, { { Act::down, onNode (6), left }, { Act::drag, at (300, 6), left }, { Act::up, at (300, 6) } }, { { "hpFreq", 300 } }, dragOf (6, 0, 2), 6 },
        { "the high-pass stops at the top of its range", { { "hpOn", 1 } }, -1, { { Act::down, onNode (6), left }, { Act::drag, at (5000, 0), left }, { Act::up, at (5000, 0) } }, { { "hpFreq", 1000 } }, dragOf (6, 0, 2), 6 },
        { "the low-pass stops at the bottom of its range", { { "lpOn", 1 } }, -1, { { Act::down, onNode (7), left }, { Act::drag, at (300, 0), left }, { Act::up, at (300, 0) } }, { { "lpFreq", 1000 } }, dragOf (7, 0, 2), 7 },
        { "pressing an off band switches it on where it was", {}, -1, { { Act::down, onNode (2), left }, { Act::up, onNode (2) } }, { { "b3on", 1 } }, dragOf (2, 0, 1), 2 },
        { "a click on empty space deselects and adds nothing", { { "b3on", 1 } }, 2, { { Act::down, at (1000, 6), left }, { Act::drag, at (1000, 6, 3.9f), left }, { Act::up, at (1000, 6, 3.9f) } }, {}, {}, -1 },
        { "a drag on empty space adds a bell at the press and moves it", {}, -1, { { Act::down, at (1000, 6), left }, { Act::drag, at (1000, 6, 4), left }, { Act::drag, at (1500, 3), left }, { Act::up, at (1500, 3) } }, { { "b1type", 0 }, { "b1freq", 1500 }, { "b1gain", 3 }, { "b1q", 1 }, { "b1on", 1 } }, dragOf (0, 1, 3), 0 },
        { "a drag low down the frequencies adds a low shelf in the first free slot", { { "b1on", 1 } }, -1, { { Act::down, at (60, 3), left }, { Act::drag, at (60, 0), left }, { Act::up, at (60, 0) } }, { { "b2type", 1 }, { "b2freq", 60 }, { "b2gain", 0 }, { "b2q", 1 }, { "b2on", 1 } }, dragOf (1, 1, 2), 1 },
        { "a double click on empty space adds a high shelf at once", {}, -1, doubleClickAt (at (12000, 4)), { { "b1type", 2 }, { "b1freq", 12000 }, { "b1gain", 4 }, { "b1q", 1 }, { "b1on", 1 } }, {}, 0 },
        { "with all six bands on nothing can be added",
          { { "b1on", 1 }, { "b2on", 1 }, { "b3on", 1 }, { "b4on", 1 }, { "b5on", 1 }, { "b6on", 1 } },
          -1,
          std::vector<Step> { { Act::down, at (1500, 6), left }, { Act::drag, at (2000, 3), left }, { Act::up, at (2000, 3) } } + doubleClickAt (at (1500, 6)) + std::vector<Step> { { Act::down, at (1500, 6), leftOption }, { Act::drag, at (2000, 3), leftOption }, { Act::up, at (2000, 3) } },
          {},
          {},
          -1 },
        { "a double click on a band switches it off and deselects", { { "b3on", 1 } }, -1, doubleClickAt (onNode (2)), { { "b3on", 0 } }, dragOf (2, 0, 1) + dragOf (2, 2, 3), -1 },
        { "a double click on the high-pass switches it off", { { "hpOn", 1 } }, -1, doubleClickAt (onNode (6)), { { "hpOn", 0 } }, dragOf (6, 0, 1) + dragOf (6, 2, 3), 6 },
    };
    // A failing row does not stop the ones after it, since run() uses no ASSERT. A value may be
    // off by 0.011 plus 0.2 percent: 3000 Hz passes within about 6 Hz, a gain of 2.5 dB within
    // 0.016.
    for (const auto& c : cases)
        run (c);
}

// On a band, option turns the height of a drag from gain into dynamic range, and a press that
// hardly moves toggles the dynamic switch: 4 pixels still count as a click, 6 as a drag. On empty
// space the option press adds the band at once, so its gestures start at step 0 without waiting
// for a drag.
TEST (LorvelGraphMouse, OptionPressesAndDragsMakeBandsDynamic)
{
    using namespace mouse;
    // The range has a gesture of its own beside the four from dragOf(), opened by the drag that
    // passes the click distance, which is step 1 in the rows that move 6 pixels. When option is
    // let go mid-drag, it closes at step 3, where the height sets the gain to 9, and opens again
    // at step 4. That step goes down to 3 dB yet the range stays 0, because a reopened range
    // starts from the value and height it finds instead of jumping.
    const Case cases[] {
        { "option-click on a band switches it dynamic on release", { { "b3on", 1 } }, -1, { { Act::down, onNode (2), leftOption }, { Act::drag, onNode (2, 4, 0), leftOption }, { Act::up, onNode (2, 4, 0) } }, { { "b3dynOn", 1 } }, dragOf (2, 0, 2), 2 },
        { "option-click on a dynamic band switches it static", { { "b3on", 1 }, { "b3dynOn", 1 } }, -1, { { Act::down, onNode (2), leftOption }, { Act::up, onNode (2) } }, { { "b3dynOn", 0 } }, dragOf (2, 0, 1), 2 },
        { "option-drag sets the range from the height, the frequency from the width, not the gain",
          { { "b3on", 1 }, { "b3gain", 3 } },
          -1,
          { { Act::down, onNode (2), leftOption }, { Act::drag, onNode (2, 6, 0), leftOption }, { Act::drag, at (1500, 12), leftOption }, { Act::up, at (1500, 12) } },
          { { "b3dynOn", 1 }, { "b3dynRange", 3 }, { "b3freq", 1500 } },
          dragOf (2, 0, 3) + std::vector<Held> { { "b3dynRange", 1, 3 } },
          2 },
        { "the range stops at +24 dB", { { "b3on", 1 }, { "b3dynOn", 1 }, { "b3dynRange", 20 } }, -1, { { Act::down, onNode (2), leftOption }, { Act::drag, onNode (2, 6, 0), leftOption }, { Act::drag, at (800, 12), leftOption }, { Act::up, at (800, 12) } }, { { "b3dynRange", 24 }, { "b3freq", 800 } }, dragOf (2, 0, 3) + std::vector<Held> { { "b3dynRange", 1, 3 } }, 2 },
        { "letting go of option mid-drag closes the range and drags the gain again", { { "b3on", 1 } }, -1, { { Act::down, onNode (2), leftOption }, { Act::drag, onNode (2, 6, 0), leftOption }, { Act::drag, at (1500, 6), leftOption }, { Act::drag, at (1500, 9), left }, { Act::drag, at (1500, 3), leftOption }, { Act::up, at (1500, 3) } }, { { "b3dynOn", 1 }, { "b3dynRange", 0 }, { "b3freq", 1500 }, { "b3gain", 9 } }, dragOf (2, 0, 5) + std::vector<Held> { { "b3dynRange", 1, 3 }, { "b3dynRange", 4, 5 } }, 2 },
        { "option-drag on empty space adds a dynamic band at 0 dB and places it", {}, -1, { { Act::down, at (1000, 6), leftOption }, { Act::drag, at (2000, 4), leftOption }, { Act::up, at (2000, 4) } }, { { "b1type", 0 }, { "b1freq", 2000 }, { "b1gain", 4 }, { "b1q", 1 }, { "b1on", 1 }, { "b1dynOn", 1 } }, dragOf (0, 0, 2), 0 },
        { "option-press on a pass filter does nothing", { { "hpOn", 1 } }, -1, { { Act::down, onNode (6), leftOption }, { Act::drag, at (300, 0), leftOption }, { Act::up, at (300, 0) } }, {}, {}, -1 },
    };
    // The switch of b3dynOn needs no entry among the held gestures, as run() passes over one that
    // begins and ends in a single step with one value. Entries are used up as they match, so a
    // range opened twice must be listed twice.
    for (const auto& c : cases)
        run (c);
}

// No row here lists a held gesture, so one left open past its step, or one that carries two
// values, is reported as unexpected. This matters most for the wheel, which has no release that
// could close a gesture later.
TEST (LorvelGraphMouse, WheelStripAndMenuMakeSingleChangesThatBracketThemselves)
{
    using namespace mouse;
    // A wheel movement of 0.2 multiplies Q by about 1.35, and the reversed one divides by it: 1 /
    // 1.35 is 0.74. Slope movement adds up over events, so two of 0.1 make one step. At the end of
    // the range the clamped slope is still written, hence lpSlope 7 as a change from a preset of
    // 7. Strip and menu share action IDs: 1 removes, 2 toggles the dynamic switch, 101 and 103
    // give types 1 and 3, 205 and 206 give slopes 5 and 6. Strip rows first move onto the node to
    // bring up the strip.
    const Case cases[] {
        { "the wheel on a band scales its Q", { { "b3on", 1 } }, -1, { { Act::wheel, onNode (2), {}, 0.2f } }, { { "b3q", 1.35f } }, {}, -1 },
        { "a reversed wheel turns the other way", { { "b3on", 1 } }, -1, { { Act::reversedWheel, onNode (2), {}, 0.2f } }, { { "b3q", 0.74f } }, {}, -1 },
        { "Q stops at 18", { { "b3on", 1 }, { "b3q", 17 } }, -1, { { Act::wheel, onNode (2), {}, 1.0f } }, { { "b3q", 18 } }, {}, -1 },
        { "Q stops at 0.1", { { "b3on", 1 }, { "b3q", 0.12f } }, -1, { { Act::wheel, onNode (2), {}, -1.0f } }, { { "b3q", 0.1f } }, {}, -1 },
        { "over empty space the wheel works on the selected band", { { "b3on", 1 } }, 2, { { Act::wheel, at (12000, 8), {}, 0.2f } }, { { "b3q", 1.35f } }, {}, 2 },
        { "the wheel on an off band does nothing", {}, -1, { { Act::wheel, onNode (2), {}, 0.2f } }, {}, {}, -1 },
        { "option-wheel switches a band dynamic and moves its range", { { "b3on", 1 } }, -1, { { Act::wheel, onNode (2), option, 0.5f } }, { { "b3dynOn", 1 }, { "b3dynRange", 0 } }, {}, -1 },
        { "option-wheel stops the range at -24 dB", { { "b3on", 1 }, { "b3dynOn", 1 }, { "b3dynRange", -20 } }, -1, { { Act::wheel, onNode (2), option, -1.0f } }, { { "b3dynRange", -24 } }, {}, -1 },
        { "one small wheel step moves no slope, two move it one", { { "hpOn", 1 } }, -1, { { Act::wheel, onNode (6), {}, 0.1f }, { Act::wheel, onNode (6), {}, 0.1f } }, { { "hpSlope", 2 } }, {}, -1 },
        { "the slope stops at 96 dB/oct", { { "lpOn", 1 }, { "lpSlope", 7 } }, -1, { { Act::wheel, onNode (7), {}, 0.2f } }, { { "lpSlope", 7 } }, {}, -1 },
        { "the slope stops at 6 dB/oct", { { "lpOn", 1 }, { "lpSlope", 0 } }, -1, { { Act::wheel, onNode (7), {}, -0.2f } }, { { "lpSlope", 0 } }, {}, -1 },

        { "strip: a band's type", { { "b3on", 1 } }, -1, { { Act::move, onNode (2) }, { Act::down, strip (2, 103), left }, { Act::up, strip (2, 103) } }, { { "b3type", 3 } }, {}, 2 },
        { "strip: a band's dynamic switch", { { "b3on", 1 } }, -1, { { Act::move, onNode (2) }, { Act::down, strip (2, 2), left }, { Act::up, strip (2, 2) } }, { { "b3dynOn", 1 } }, {}, 2 },
        { "strip: removing a band deselects it", { { "b3on", 1 } }, -1, { { Act::move, onNode (2) }, { Act::down, strip (2, 1), left }, { Act::up, strip (2, 1) } }, { { "b3on", 0 } }, {}, -1 },
        { "strip: a pass filter's slope", { { "lpOn", 1 } }, -1, { { Act::move, onNode (7) }, { Act::down, strip (7, 205), left }, { Act::up, strip (7, 205) } }, { { "lpSlope", 5 } }, {}, 7 },
        { "an off band shows no strip to click", {}, -1, { { Act::move, onNode (2) }, { Act::down, strip (2, 103), left }, { Act::up, strip (2, 103) } }, {}, {}, -1 },

        { "menu: a band's type", { { "b3on", 1 } }, -1, { { Act::pick, onNode (2), {}, 101 } }, { { "b3type", 1 } }, {}, -1 },
        { "menu: a band's dynamic switch", { { "b3on", 1 }, { "b3dynOn", 1 } }, -1, { { Act::pick, onNode (2), {}, 2 } }, { { "b3dynOn", 0 } }, {}, -1 },
        { "menu: removing a band deselects it", { { "b3on", 1 } }, 2, { { Act::pick, onNode (2), {}, 1 } }, { { "b3on", 0 } }, {}, -1 },
        { "menu: a pass filter's slope", { { "hpOn", 1 } }, 6, { { Act::pick, onNode (6), {}, 206 } }, { { "hpSlope", 6 } }, {}, 6 },
        { "menu: removing a pass filter leaves the selection to the editor", { { "hpOn", 1 } }, 6, { { Act::pick, onNode (6), {}, 1 } }, { { "hpOn", 0 } }, {}, 6 },
        { "menu: dismissed", { { "b3on", 1 } }, 2, { { Act::pick, onNode (2), {}, 0 } }, {}, {}, 2 },
    };
    // For a pick, play() checks that menuFor() offers the ID before it calls applyAction(); ID 0,
    // a dismissed menu, skips that check. A pick does not select its node, so the type row stays
    // at -1, while the same choice on the strip ends with node 2 selected.
    for (const auto& c : cases)
        run (c);
}

// The graph has to set the processor's solo values on the press, update them during a drag and
// reset them on release. The press also starts an ordinary drag, so the held gestures are the same
// as without control.
TEST (LorvelGraphMouse, ControlPressAuditionsWhatTheNodeWorksOnUntilRelease)
{
    using namespace mouse;
    // The last field holds the step to check after, the mode, the frequency and the Q. Mode 1 is a
    // band-pass, 2 a low-pass and 3 a high-pass. Bands are heard with their own Q, such as 4 for
    // the bell, and pass filters with 0.707. The bell is checked after step 1, once the drag has
    // reached 2000 Hz, the other auditions right after the press.
    const Case cases[] {
        { "a low shelf is heard through a low-pass at its frequency", { { "b1on", 1 } }, -1, { { Act::down, onNode (0), leftControl }, { Act::up, onNode (0) } }, {}, dragOf (0, 0, 1), 0, { 0, 2, 100, 1 } },
        { "a high shelf through a high-pass", { { "b6on", 1 }, { "b6q", 2 } }, -1, { { Act::down, onNode (5), leftControl }, { Act::up, onNode (5) } }, {}, dragOf (5, 0, 1), 5, { 0, 3, 10000, 2 } },
        { "a bell through a band-pass that follows the drag", { { "b3on", 1 }, { "b3q", 4 } }, -1, { { Act::down, onNode (2), leftControl }, { Act::drag, at (2000, 3), leftControl }, { Act::up, at (2000, 3) } }, { { "b3freq", 2000 }, { "b3gain", 3 } }, dragOf (2, 0, 2), 2, { 1, 1, 2000, 4 } },
        { "an off band is switched on to be heard", { { "b3type", 3 } }, -1, { { Act::down, onNode (2), leftControl }, { Act::up, onNode (2) } }, { { "b3on", 1 } }, dragOf (2, 0, 1), 2, { 0, 1, 800, 1 } },
        { "the high-pass is heard by the lows it removes", { { "hpOn", 1 }, { "hpFreq", 120 } }, -1, { { Act::down, onNode (6), leftControl }, { Act::up, onNode (6) } }, {}, dragOf (6, 0, 1), 6, { 0, 2, 120, 0.707f } },
        { "the low-pass by the highs it removes", { { "lpOn", 1 } }, -1, { { Act::down, onNode (7), leftControl }, { Act::up, onNode (7) } }, {}, dragOf (7, 0, 1), 7, { 0, 3, 12000, 0.707f } },
        { "control on empty space does nothing", {}, -1, { { Act::down, at (1000, 6), leftControl }, { Act::drag, at (2000, 6), leftControl }, { Act::up, at (2000, 6) } }, {}, {}, -1 },
    };
    // After the last step the mode must be 0 and the frequency and Q back at 1000 and 1, the
    // defaults of Solo. A row without an audition needs mode 0 after every step, which holds for
    // the tables above as well.
    for (const auto& c : cases)
        run (c);
}
