#!/usr/bin/env bash
# End-to-end check of ov-eq-snapshot: every sheet in both themes becomes a PNG (the widgets at twice
# their size, the whole window at its own), and a bad argument is answered with the usage and exit code 2.
snapshot=$1
. "$(dirname "$0")/check_harness.sh" "$2"

# Width and height from a PNG's header chunk (big-endian at bytes 16 and 20).
png_size() {
    [ "$(od -An -tx1 -N4 "$1" | tr -d ' \n')" = "89504e47" ] || { echo "not a PNG"; return; }
    echo "$(od -An -tu4 --endian=big -j16 -N4 "$1" | tr -d ' ')x$(od -An -tu4 --endian=big -j20 -N4 "$1" | tr -d ' ')"
}

HOME="$scratch" "$snapshot" pictures > written.txt || fail "snapshot failed"
sheets="strip:1600x156 meters:400x720 widgets:840x660 editor:1000x578 editor-large:1600x1000 card-band:1000x578
        card-dynamic:1000x578 card-highpass:1000x578 suppressor-narrow:900x700 suppressor-wide:1200x760"
expected=$(( $(echo $sheets | wc -w) * 2 ))
[ "$(wc -l < written.txt)" -eq $expected ] || fail "expected $expected files, got: $(cat written.txt)"

for sheet in $sheets; do
    for theme in light dark; do
        file="pictures/${sheet%%:*}-$theme.png"
        size=$(png_size "$file" 2>/dev/null)
        [ "$size" = "${sheet##*:}" ] || fail "$file: $size, expected ${sheet##*:}"
    done
done
cmp -s pictures/strip-light.png pictures/strip-dark.png && fail "light and dark strips are the same picture"
cmp -s pictures/editor-light.png pictures/editor-dark.png && fail "light and dark windows are the same picture"
cmp -s pictures/card-band-light.png pictures/card-highpass-light.png && fail "the band and high-pass cards are the same picture"

"$snapshot" --bogus > usage.txt 2>&1
rc=$?
[ $rc -eq 2 ] || fail "bad argument: exit code $rc, expected 2"
grep -q '^Usage: ov-eq-snapshot' usage.txt || fail "bad argument: no usage text"

finish
