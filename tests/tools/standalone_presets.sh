#!/usr/bin/env bash
# Picks a factory preset from the header's preset menu of the standalone application with real X
# input (run it through on_virtual_desktop.sh), saves the settings as a user preset, changes a
# setting and loads the user preset back. Closing the window saves the state; the check decodes it.
# Screenshots stay in the scratch folder: menu.png (the menu open), factory.png (the preset's name in
# the header and its curve), saved.png, changed.png (the name marked) and reloaded.png.
standalone=$1
tools=$(cd "$(dirname "$0")" && pwd)
. "$tools/check_harness.sh" "$2"
. "$tools/standalone_session.sh"
unset XDG_DATA_HOME # the presets folder is then under the scratch home
presets_folder="$scratch/.local/share/Orvane Audio/OV EQ/Presets"

start_standalone "$standalone"

# The preset line sits above the header row, from the title's left edge (122, 1), 16 px high.
open_menu() { xdotool mousemove $(on_screen 160 8) sleep 0.2 click 1 sleep 1; }

# The factory presets come first, by name: "Rumble Cut 48" is the ninth.
open_menu
shot menu.png
xdotool key --delay 80 Down Down Down Down Down Down Down Down Down Return sleep 1
shot_window factory

# Save...: the second item from the bottom while no user preset is active (keys skip the greyed
# Rename... and Delete).
open_menu
xdotool key --delay 80 Up Up sleep 0.3 key Return sleep 1
shot dialog.png
# The name field, 103 px below the dialog's top, across its middle: a click gives it the X focus.
dialog=$(timeout 10 xdotool search --sync --onlyvisible --name "^Save preset$" | head -1)
[ -n "$dialog" ] || fail "no Save preset dialog appeared"
eval "$(xdotool getwindowgeometry --shell "$dialog" | sed 's/^/DIALOG_/')"
xdotool mousemove $((DIALOG_X + DIALOG_WIDTH / 2)) $((DIALOG_Y + 103)) sleep 0.2 click 1 sleep 0.3
xdotool type --delay 50 "My Rumble"; sleep 0.3
xdotool key Return sleep 1
shot_window saved
[ -f "$presets_folder/My Rumble.xml" ] || fail "no preset file saved: $(ls -R "$scratch/.local/share" 2>&1)"

# A new band by dragging on the graph: the header marks the preset as changed.
drag 1500 6 3000 8
shot_window changed

# The user presets follow the factory ones: "My Rumble" is the first after them.
open_menu
count=$(ls "$(dirname "$0")/../../presets" | wc -l)
keys=(); for _ in $(seq $((count + 1))); do keys+=(Down); done
xdotool key --delay 80 "${keys[@]}" Return sleep 1
shot_window reloaded

close_and_read hpOn hpFreq hpSlope b1on
within "$(saved hpOn)" 1 1 || fail "the high-pass of the preset is not on"
within "$(saved hpSlope)" 5 5 || fail "the high-pass slope is not the preset's 48 dB/oct"
within "$(saved hpFreq)" 39.99 40.01 || fail "the high-pass is not at the preset's 40 Hz"
within "$(saved b1on)" 0 0 || fail "the band added after saving is still on: the user preset did not load back"

finish
