#!/usr/bin/env bash
# Edits a band on the standalone application's graph with real X input, as a person would (run it
# through on_virtual_desktop.sh): a click-drag on empty space adds a band, a drag moves it, the
# wheel narrows it and the right-click menu makes it a notch. Closing the window saves the state;
# the check decodes the saved parameters. The screenshots stay in the scratch folder: menu.png with
# the menu open, edited.png (the screen) and window.png at the end.
standalone=$1
tools=$(cd "$(dirname "$0")" && pwd)
. "$tools/check_harness.sh" "$2"
. "$tools/standalone_session.sh"

start_standalone "$standalone"

# Away from the switched-off bands, which wait on the 0 dB line: a new band at 1.5 kHz, dragged on.
drag 1500 6 3000 8
# Then moved again, by its node.
drag 3000 8 600 5
# Two wheel notches up over it: narrower.
xdotool mousemove $(at 600 5) sleep 0.2 click 4 sleep 0.2 click 4 sleep 0.3
# Its menu, and "Notch", the fourth item.
xdotool click 3 sleep 1.5
shot menu.png
xdotool key Down key Down key Down key Down sleep 0.2 key Return sleep 0.5
shot_window window
mv window-screen.png edited.png

close_and_read b1on b1type b1freq b1gain b1q b2on
within "$(saved b1on)" 0.5 1 || fail "band 1 is not on"
within "$(saved b1type)" 3 3 || fail "band 1 type is not Notch (3)"
within "$(saved b1freq)" 580 620 || fail "band 1 frequency is not about 600 Hz"
within "$(saved b1gain)" 4.8 5.2 || fail "band 1 gain is not about +5 dB"
# Each notch up multiplies Q by exp(1.5 x 50/256), JUCE's wheel step for an X button press.
within "$(saved b1q)" 1.7 1.9 || fail "band 1 Q is not about 1.8 after two notches up from 1"
within "$(saved b2on)" 0 0 || fail "band 2 is on: the second drag added a band instead of moving the first"

finish
