#!/usr/bin/env bash
# Opens the standalone application in a virtual 1920x1200 X display, screenshots it and checks that
# the window is the plug-in's own editor at its default size with the graph painted. The screenshot
# stays in the scratch folder (screen.png, window.png) for a look by eye.
standalone=$1
if [ -z "${OV_IN_XVFB:-}" ]; then
    OV_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1920x1200x24" bash "$0" "$@"
fi
. "$(dirname "$0")/check_harness.sh" "$2"

editor_w=1000 editor_h=578 # 0.92 x 1920 and 0.84 x 1200 are more than the default size

HOME="$scratch" "$standalone" > app.log 2>&1 &
app=$!
trap 'kill $app 2>/dev/null; wait $app 2>/dev/null' EXIT

window=$(timeout 30 xdotool search --sync --onlyvisible --name "^OV EQ$" | head -1)
[ -n "$window" ] || { fail "no window named OV EQ appeared"; finish; }
xdotool mousemove 1919 1199 # off the window, so no pop-up help covers it
sleep 3                      # a few editor ticks: spectra, meters

eval "$(xdotool getwindowgeometry --shell "$window")" # X, Y, WIDTH, HEIGHT
xwd -root -silent | convert xwd:- screen.png || fail "screenshot failed"
convert screen.png -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage window.png

# The standalone wrapper frames the editor with a thin border and puts its title bar and a notice
# ("audio input is muted") above it; the editor fills the rest.
border=$(((WIDTH - editor_w) / 2))
top=$((HEIGHT - border - editor_h))
[ $border -ge 0 ] && [ $border -le 8 ] && [ $((WIDTH - 2 * border)) -eq $editor_w ] \
    || fail "window is $WIDTH wide: not the editor's $editor_w in a frame"
[ $((top - border)) -ge 0 ] && [ $((top - border)) -le 80 ] \
    || fail "window is $HEIGHT high: not the editor's $editor_h below the wrapper's bars"

# Red, green and blue of one pixel of the window, in the editor's coordinates.
pixel() {
    local at="p{$(($1 + border)),$(($2 + top))}"
    convert window.png -format "%[fx:int(255*$at.r)] %[fx:int(255*$at.g)] %[fx:int(255*$at.b)]" info:
}
near() { # near R G B  R G B  tolerance
    local d
    for i in 1 2 3; do
        d=$(( ${!i} - ${@:$((i + 3)):1} )); d=${d#-}
        [ "$d" -le "$7" ] || return 1
    done
}

# Header background: the light theme's top colour (F8F4EC), where nothing else is drawn.
read -r r g b <<< "$(pixel 160 8)"
near $r $g $b 248 244 236 6 || fail "header at (160, 8) is $r $g $b, expected the light background"
# The graph frame between its edge and the graph: the card surface over the background.
read -r r g b <<< "$(pixel 93 300)"
near $r $g $b 251 248 241 8 || fail "graph frame at (93, 300) is $r $g $b, expected the frame's fill"
# The graph area is painted: many colours (grid, curve, spectra), not one flat fill.
colours=$(convert window.png -crop "804x410+$((98 + border))+$((68 + top))" +repage -unique-colors -format "%w" info:)
[ "$colours" -ge 20 ] || fail "graph area has only $colours colours"

finish
