#!/usr/bin/env bash
# Runs a command on a virtual 1920x1200 X display with a window manager, as on a desktop: JUCE's
# pop-up menus and embedded plug-in windows set properties that only a window manager defines.
if [ -z "${OV_IN_XVFB:-}" ]; then
    OV_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 1920x1200x24" bash "$0" "$@"
fi
openbox --sm-disable > /dev/null 2>&1 &
wm=$!
sleep 0.5 # until it has taken over the display
"$@"
status=$?
kill $wm
wait $wm 2>/dev/null
exit $status
