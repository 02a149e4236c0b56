#!/usr/bin/env bash
# Carries every setting from one standalone application to a second one through the X clipboard,
# with real X input (run it through on_virtual_desktop.sh): the first gets a factory preset and a
# dragged band, "Copy all settings" from its graph's menu; the second, with a band of its own,
# "Paste all settings". Each runs with its own home, so each saves its own state on closing; the
# check decodes both and wants every parameter equal. The screenshots stay in the scratch folder:
# copy-menu.png and paste-menu.png (the menus with the item picked under the pointer) and pasted.png
# (both windows after the paste).
standalone=$1
tools=$(cd "$(dirname "$0")" && pwd)
. "$tools/check_harness.sh" "$2"
. "$tools/standalone_session.sh"
unset XDG_CONFIG_HOME XDG_DATA_HOME # so each application's settings and presets stay under its own home

# Two windows on one screen, in opposite corners: they overlap only at their edges.
start_standalone "$standalone" "$scratch/first"
first=("$app" "$window" "$home")
xdotool windowmove "$window" 0 0
start_standalone "$standalone" "$scratch/second"
second=("$app" "$window" "$home")
xdotool windowmove "$window" $((1920 - WIDTH)) $((1200 - HEIGHT))

act_on() { # act_on APP WINDOW HOME: raises that application's window; the session's helpers then work on it
    app=$1 window=$2 home=$3
    xdotool windowactivate --sync "$window" sleep 0.3
    measure_window
}

# graph_menu_pick N SHOT: right-click on empty graph space, above the switched-off bands' 0 dB line
# and the band card below it, and click the menu's Nth item; SHOT is the menu with that item under
# the pointer. The menu is a window of its own, named "menu", whose corner JUCE puts at the pointer
# on the side towards the middle of the screen; its items are 22 px high.
graph_menu_pick() {
    xdotool mousemove $(at 40 9) sleep 0.2 click 3
    local menu
    menu=$(timeout 5 xdotool search --sync --onlyvisible --all --pid "$app" --name "^menu$" | head -1)
    [ -n "$menu" ] || { fail "no menu opened on the graph"; return; }
    eval "$(xdotool getwindowgeometry --shell "$menu" | sed 's/^/MENU_/')"
    xdotool mousemove $((MENU_X + 40)) $((MENU_Y + 22 * $1 - 9)) sleep 0.5
    shot "$2"
    xdotool click 1 sleep 0.5
}

act_on "${first[@]}"
# The header's preset menu (its line at (160, 8)); "Synth Harsh Suppressor", the tenth factory
# preset, sets the suppressor and its sensitivity strip away from their defaults.
xdotool mousemove $(on_screen 160 8) sleep 0.2 click 1 sleep 1
xdotool key --delay 80 Down Down Down Down Down Down Down Down Down Down Return sleep 1
drag 1500 6 3000 8
graph_menu_pick 1 copy-menu.png # Copy all settings

act_on "${second[@]}"
drag 200 -6 400 -4 # a band the paste has to replace
graph_menu_pick 2 paste-menu.png # Paste all settings
xdotool mousemove 1919 1199 sleep 0.5
shot pasted.png

close_and_read
mv params.txt second.txt
act_on "${first[@]}"
close_and_read
mv params.txt first.txt

# The first's own settings, or the check would pass with two untouched applications.
grep -qx "supOn=1.0" first.txt || fail "the preset did not switch the first's suppressor on"
grep -qx "b1on=1.0" first.txt || fail "the drag added no band in the first"
diff first.txt second.txt > differences.txt \
    || fail "the second's parameters differ from the first's (< first, > second): $(cat differences.txt)"

finish
