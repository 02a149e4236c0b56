#!/usr/bin/env bash
# End-to-end checks of ov-eq-render: a demo render, parameter listing, state round trip, and every
# kind of bad input answered with one line, exit code 2 and no output file.
render=$1
. "$(dirname "$0")/check_harness.sh" "$2"

expect_bad_input() {
    local what=$1; shift
    rm -f out.wav
    local err
    err=$("$render" "$@" 2>&1 >/dev/null)
    local rc=$?
    [ $rc -eq 2 ] || fail "$what: exit code $rc, expected 2"
    [ "$(printf '%s\n' "$err" | wc -l)" -eq 1 ] || fail "$what: expected a one-line message, got: $err"
    [ -e out.wav ] && fail "$what: left an output file"
    ls | grep -q 'out.*\.wav' && fail "$what: left a temporary file"
    echo "ok: $what -> $err"
}

"$render" --set b3on=1 --set b3gain=6 --save-state demo.state > demo.log || fail "demo render failed"
[ -s ov-eq-demo.wav ] || fail "demo output missing"
grep -q '^latency: 0 samples' demo.log || fail "demo did not print the latency: $(cat demo.log)"
grep -q '^sample peak: .* dBFS' demo.log || fail "demo did not print the peak: $(cat demo.log)"

[ "$("$render" --list | wc -l)" -eq 95 ] || fail "--list does not print 95 parameters"
"$render" --list | grep -q $'^b1freq\tBand 1 Frequency\t20 to 20000\tdefault 100 Hz$' || fail "--list line for b1freq"

"$render" --state demo.state ov-eq-demo.wav again.wav > again.log || fail "render with a saved state failed"
[ -s again.wav ] || fail "render with a saved state wrote nothing"

printf 'RIFF\0\0\0\0WAVEjunk' > broken.wav
printf 'not a state' > broken.state
head -c 20000 ov-eq-demo.wav > truncated.wav
"$render" --set supOn=0 --sidechain ov-eq-demo.wav ov-eq-demo.wav sc48k.wav > /dev/null || fail "render with a sidechain failed"

expect_bad_input "missing input" missing.wav out.wav
expect_bad_input "not a WAV" broken.wav out.wav
expect_bad_input "text file as input" demo.log out.wav
expect_bad_input "unknown parameter" --set nosuch=1 ov-eq-demo.wav out.wav
expect_bad_input "value not a number" --set b1gain=loud ov-eq-demo.wav out.wav
expect_bad_input "non-finite value" --set b1gain=nan ov-eq-demo.wav out.wav
expect_bad_input "bad state file" --state broken.state ov-eq-demo.wav out.wav
expect_bad_input "missing state file" --state nothing.state ov-eq-demo.wav out.wav
expect_bad_input "missing sidechain" --sidechain nothing.wav ov-eq-demo.wav out.wav
expect_bad_input "bad block size" --block 0 ov-eq-demo.wav out.wav
expect_bad_input "only one file" ov-eq-demo.wav

# A sidechain at another sample rate: rewrite the rate field of the fmt chunk (to 44.1 kHz) in a copy.
cp ov-eq-demo.wav sc44k.wav
fmt=$(grep -obUa 'fmt ' sc44k.wav | head -n 1 | cut -d: -f1)
printf '\x44\xac\x00\x00' | dd of=sc44k.wav bs=1 seek=$((fmt + 12)) conv=notrunc status=none
expect_bad_input "sidechain of another rate" --sidechain sc44k.wav ov-eq-demo.wav out.wav

finish
