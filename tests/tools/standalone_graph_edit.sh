#!/usr/bin/env bash
# Edits a band on the standalone application's graph with real X input, as a person would (run it
# through on_virtual_desktop.sh): a click-drag on empty space adds a band, a drag moves it, the
# wheel narrows it and the right-click menu makes it a notch. Closing the window saves the state;
# the check decodes the saved parameters. The screenshots stay in the scratch folder: menu.png with
# the menu open, edited.png and window.png at the end.
standalone=$1
tools=$(cd "$(dirname "$0")" && pwd)
. "$tools/check_harness.sh" "$2"

editor_w=1000 editor_h=578

HOME="$scratch" "$standalone" > app.log 2>&1 &
app=$!
trap 'kill $app 2>/dev/null; wait $app 2>/dev/null' EXIT

window=$(timeout 30 xdotool search --sync --onlyvisible --name "^OV EQ$" | head -1)
[ -n "$window" ] || { fail "no window named OV EQ appeared"; finish; }
sleep 2
eval "$(xdotool getwindowgeometry --shell "$window")" # WIDTH, HEIGHT
# Its inside's top-left corner on the screen (the position reported above is off by the frame the
# window manager adds): where the pointer lands when sent to the window's origin.
xdotool mousemove --window "$window" 0 0 sleep 0.1
eval "$(xdotool getmouselocation --shell)" # X, Y
border=$(((WIDTH - editor_w) / 2))
top=$((HEIGHT - border - editor_h))

# The graph sits at (98, 68) in the editor, 804 x 410 at the default size; its plot starts 34 px in
# and 10 px down and spans 758 x 378: 20 Hz to 20 kHz on a log scale, +12 to -12 dB.
at() { # at HZ DB: the screen position of that point of the plot
    python3 -c "import math; print(round($X + $border + 98 + 34 + 758 * math.log($1 / 20) / math.log(1000)), \
                                      round($Y + $top + 68 + 10 + 189 - 189 * $2 / 12))"
}
drag() { # drag FROM_HZ FROM_DB TO_HZ TO_DB, in small steps as a hand moves
    local from to steps=()
    read -r -a from <<< "$(at "$1" "$2")"
    read -r -a to <<< "$(at "$3" "$4")"
    for i in 1 2 3 4 5 6 7 8; do
        steps+=(mousemove $((from[0] + (to[0] - from[0]) * i / 8)) $((from[1] + (to[1] - from[1]) * i / 8)) sleep 0.05)
    done
    xdotool mousemove "${from[@]}" sleep 0.2 mousedown 1 sleep 0.1 "${steps[@]}" mouseup 1 sleep 0.3
}
shot() { xwd -root -silent | convert xwd:- "$1" || fail "screenshot $1 failed"; }

# Away from the switched-off bands, which wait on the 0 dB line: a new band at 1.5 kHz, dragged on.
drag 1500 6 3000 8
# Then moved again, by its node.
drag 3000 8 600 5
# Two wheel notches up over it: narrower.
read -r -a node <<< "$(at 600 5)"
xdotool mousemove "${node[@]}" sleep 0.2 click 4 sleep 0.2 click 4 sleep 0.3
# Its menu, and "Notch", the fourth item.
xdotool click 3 sleep 1.5
shot menu.png
xdotool key Down key Down key Down key Down sleep 0.2 key Return sleep 0.5
xdotool mousemove 1919 1199 sleep 0.5
shot edited.png
convert edited.png -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage window.png

# Closing the window is what saves the plug-in's state.
xdotool mousemove $((X + WIDTH - border - 18)) $((Y + border + 12)) click 1
for _ in $(seq 50); do kill -0 $app 2>/dev/null || break; sleep 0.2; done
kill -0 $app 2>/dev/null && fail "the application did not quit on its close button"

settings=$(find "$scratch/.config" -name "*.settings" 2>/dev/null | head -1)
[ -n "$settings" ] || { fail "no settings file saved"; finish; }
python3 "$tools/saved_parameters.py" "$settings" b1on b1type b1freq b1gain b1q b2on > params.txt \
    || { fail "could not read the saved state"; finish; }
cat params.txt
read -r on type freq gain q second < <(cut -d= -f2 params.txt | tr '\n' ' ')
within() { python3 -c "import sys; sys.exit(0 if $2 <= $1 <= $3 else 1)"; }
within "$on" 0.5 1 || fail "band 1 is not on ($on)"
within "$type" 3 3 || fail "band 1 type is $type, not Notch (3)"
within "$freq" 580 620 || fail "band 1 frequency $freq, expected about 600 Hz"
within "$gain" 4.8 5.2 || fail "band 1 gain $gain, expected about +5 dB"
# Each notch up multiplies Q by exp(1.5 x 50/256), JUCE's wheel step for an X button press.
within "$q" 1.7 1.9 || fail "band 1 Q $q, expected about 1.8 after two notches up from 1"
within "$second" 0 0 || fail "band 2 is on: the second drag added a band instead of moving the first"

finish
