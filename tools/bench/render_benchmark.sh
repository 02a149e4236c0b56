#!/usr/bin/env bash
# Times ov-eq-render end to end (reading, rendering, the report, writing) on ten minutes of stereo
# 48 kHz 24-bit noise with 22 filter sections in use (both pass filters at 96 dB/oct and six bells),
# then four such files at once. Prints the fastest of three runs of each.
# Usage: tools/bench/render_benchmark.sh build/tools/ov-eq-render [scratch folder]
set -euo pipefail
render=$(realpath "$1")
scratch=${2:-$(mktemp -d)}
signals="$(python3 -c 'import sys; print(sys.executable)') $(cd "$(dirname "$0")/../.." && pwd)/tests/tools/audio_signals.py"
mkdir -p "$scratch" && cd "$scratch"

seconds=600
if [ ! -s long.wav ]; then
    $signals pink ten.wav 24 stereo 10 -18
    $signals repeat ten.wav long.wav $((seconds / 10))
fi
for name in a b c d; do [ -e "$name.wav" ] || ln -s long.wav "$name.wav"; done

settings=(--set hpOn=on --set hpFreq=40 --set "hpSlope=96 dB/oct" --set lpOn=on --set lpFreq=16k --set "lpSlope=96 dB/oct")
for band in 1 2 3 4 5 6; do
    settings+=(--set "b${band}on=on" --set "b${band}gain=$(( band % 2 ? 4 : -5 ))dB" --set "b${band}q=1.5")
done

# Prints the wall-clock and CPU seconds (user + system) of the fastest of three runs. On a shared
# machine the CPU time shows what the render costs when others hold cores.
fastest() {
    local best="" cpu=""
    for _ in 1 2 3; do
        local times
        times=$( { /usr/bin/time -f "%e %U %S" "$@" > /dev/null; } 2>&1 | tail -n 1)
        read -r wall user system <<< "$times"
        if [ -z "$best" ] || awk -v a="$wall" -v b="$best" 'BEGIN { exit !(a < b) }'; then
            best=$wall
            cpu=$(awk -v u="$user" -v s="$system" 'BEGIN { print u + s }')
        fi
    done
    echo "$best $cpu"
}

read -r one one_cpu <<< "$(fastest "$render" "${settings[@]}" long.wav out.wav)"
read -r four four_cpu <<< "$(fastest "$render" "${settings[@]}" a.wav b.wav c.wav d.wav --out-dir four)"
awk -v one="$one" -v four="$four" -v oc="$one_cpu" -v fc="$four_cpu" -v s="$seconds" 'BEGIN {
    printf "one file:   %.2f s for %d s of audio, %.0fx real time (CPU %.2f s)\n", one, s, s / one, oc
    printf "four files: %.2f s, %.2f times one file, %.0fx real time overall (CPU %.2f s)\n", four, four / one, 4 * s / four, fc
}'
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
