# Sourced by the checks that drive the standalone application with real X input (after
# check_harness.sh): starts the application, finds its window and the editor inside it, moves the
# pointer in the editor's coordinates, takes screenshots and reads the state saved on closing.
editor_w=1000 editor_h=578 # the default size on a 1920x1200 display

started=() # every application started, stopped when the check ends

# start_standalone APP [HOME]: runs it with HOME (the scratch folder by default) as its home, where
# it saves its settings, and waits for its window.
start_standalone() {
    home=${2:-$scratch}
    mkdir -p "$home"
    HOME="$home" "$1" > "$home/app.log" 2>&1 &
    app=$!
    started+=("$app")
    trap 'for a in "${started[@]}"; do kill $a 2>/dev/null; wait $a 2>/dev/null; done' EXIT
    window=$(timeout 30 xdotool search --sync --onlyvisible --all --pid "$app" --name "^OV EQ$" | head -1)
    [ -n "$window" ] || { fail "no window named OV EQ appeared"; finish; }
    sleep 2
    measure_window
}

# Sets WIDTH and HEIGHT, X and Y (the window's inside's top-left corner on the screen: the position
# the window manager reports is off by its frame, so it is where the pointer lands when sent to the
# window's origin), the border around the editor, the bars above it (top) and the editor's height.
measure_window() {
    eval "$(xdotool getwindowgeometry --shell "$window")"
    xdotool mousemove --window "$window" 0 0 sleep 0.1
    eval "$(xdotool getmouselocation --shell)"
    border=$(((WIDTH - editor_w) / 2))
    top=${top:-$((HEIGHT - border - editor_h))} # the wrapper's bars keep their height when the editor grows
    editor_h=$((HEIGHT - border - top))
}

on_screen() { echo $((X + border + $1)) $((Y + top + $2)); } # on_screen EX EY: an editor point on the screen

# The graph sits at (98, 68) in the editor, 804 wide at the default width; its plot (and the sculpt
# strip's, with the same margins) starts 34 px in and spans 758 px: 20 Hz to 20 kHz on a log scale.
plot_x() { python3 -c "import math; print(98 + 34 + round(758 * math.log($1 / 20) / math.log(1000)))"; }

# at HZ DB: the screen position of that point of the graph's plot at the default size, which starts
# 10 px below the graph and spans 378 px from +12 to -12 dB.
at() { on_screen "$(plot_x "$1")" "$(python3 -c "print(68 + 10 + 189 - round(189 * $2 / 12))")"; }

sweep() { # sweep X1 Y1 X2 Y2: press at one screen point, move to the other in small steps as a hand does, release
    local steps=()
    for i in $(seq 12); do
        steps+=(mousemove $(($1 + ($3 - $1) * i / 12)) $(($2 + ($4 - $2) * i / 12)) sleep 0.05)
    done
    xdotool mousemove "$1" "$2" sleep 0.2 mousedown 1 sleep 0.1 "${steps[@]}" mouseup 1 sleep 0.3
}

drag() { sweep $(at "$1" "$2") $(at "$3" "$4"); } # drag FROM_HZ FROM_DB TO_HZ TO_DB on the graph

shot() { xwd -root -silent | convert xwd:- "$1" || fail "screenshot $1 failed"; }

shot_window() { # shot_window NAME: a screenshot of the whole screen as NAME-screen.png and of the window as NAME.png
    xdotool mousemove 1919 1199 sleep 0.5 # off the window, so no pop-up help covers it
    shot "$1-screen.png"
    convert "$1-screen.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$1.png"
}

# close_and_read [ID...]: closes the window with its title bar's close button, which saves the
# plug-in's state, and writes the saved values of those parameters (or of all) to params.txt as ID=value lines.
close_and_read() {
    xdotool mousemove $((X + WIDTH - border - 18)) $((Y + border + 12)) click 1
    for _ in $(seq 50); do kill -0 $app 2>/dev/null || break; sleep 0.2; done
    kill -0 $app 2>/dev/null && fail "the application did not quit on its close button"
    local settings
    settings=$(find "$home/.config" -name "*.settings" 2>/dev/null | head -1)
    [ -n "$settings" ] || { fail "no settings file saved"; finish; }
    python3 "$tools/saved_parameters.py" "$settings" "$@" > params.txt || { fail "could not read the saved state"; finish; }
    cat params.txt
}

saved() { sed -n "s/^$1=//p" params.txt; } # saved ID: its value in params.txt

within() { python3 -c "import sys; sys.exit(0 if $2 <= $1 <= $3 else 1)"; } # within VALUE LOW HIGH
