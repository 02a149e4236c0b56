#!/usr/bin/env bash
# Edits a band through the band card and paints the suppressor's sensitivity strip on the standalone
# application with real X input (run it through on_virtual_desktop.sh): a click-drag on empty graph
# space adds and selects a band, a vertical drag on the card's Gain knob turns it down, the header's
# "Suppress" button opens the suppressor panel (the window grows) and a sweep across the strip paints
# three of its points. Closing the window saves the state; the check decodes the saved parameters.
# Screenshots stay in the scratch folder, of the window (NAME.png) and the screen (NAME-screen.png):
# selected (the card under the new band), knob (after the drag), suppressor (the grown window) and
# sculpt (the painted points).
standalone=$1
tools=$(cd "$(dirname "$0")" && pwd)
. "$tools/check_harness.sh" "$2"
. "$tools/standalone_session.sh"

start_standalone "$standalone"

# A new band at 3 kHz, +8 dB, dragged out from 1.5 kHz; the drag leaves it selected.
drag 1500 6 3000 8
shot_window selected

# The card is centred on the graph (98, 68, 804 x 410), its 514 x 122 body 58 px above the graph's
# bottom: at (243, 342). The Gain knob is its second, at (144, 60), 122 x 40 with the value's text
# box taking the right 78 px: the dial's middle is 22 px in. Down 30 px turns it down by
# 30/250 of its 48 dB range, JUCE's rotary drag.
read -r gain_x gain_y <<< "$(on_screen $((243 + 144 + 22)) $((342 + 60 + 20)))"
sweep "$gain_x" "$gain_y" "$gain_x" $((gain_y + 30))
shot_window knob

# The header's "Suppress" button, right of Live (274, 17, 54 x 28), 96 x 28.
xdotool mousemove $(on_screen $((274 + 54 + 12 + 48)) $((17 + 14))) sleep 0.2 click 1 sleep 1
measure_window
[ "$editor_h" -gt 578 ] || fail "the editor did not grow when the suppressor panel opened ($editor_h px high)"
shot_window suppressor

# Under the graph the 134 px panel (at the default width) and above it the 58 px strip, 4 px apart,
# take their room from the bottom of the graph region, which ends 100 px above the editor's bottom.
# The strip's points lie between 12 px margins: -24 dB at the top to +12 dB at the bottom.
strip_y=$((editor_h - 100 - 134 - 4 - 58))
row=$(python3 -c "print($strip_y + 12 + round(34 * (-12 + 24) / 36))") # -12 dB
sweep $(on_screen "$(plot_x 1000)" "$row") $(on_screen "$(plot_x 4000)" "$row")
shot_window sculpt

# The strip's points from 30 Hz up are supS8, supS9, supS0 ... supS7: the sweep from 1 to 4 kHz
# painted supS3, supS4 and supS5.
painted="supS3 supS4 supS5" untouched="supS8 supS9 supS0 supS1 supS2 supS6 supS7"
close_and_read b1on b1freq b1gain supOn $painted $untouched
within "$(saved b1on)" 0.5 1 || fail "band 1 is not on"
within "$(saved b1freq)" 2900 3100 || fail "band 1 moved: the knob drag reached the graph"
within "$(saved b1gain)" 1 4 || fail "band 1 gain did not come down from +8 dB by about 6 dB"
within "$(saved supOn)" 0 0 || fail "opening the panel switched the suppressor on"
for id in $painted; do
    within "$(saved "$id")" -13.5 -10.5 || fail "$id was not painted to about -12 dB"
done
for id in $untouched; do
    within "$(saved "$id")" 0 0 || fail "$id changed, away from the sweep"
done

finish
