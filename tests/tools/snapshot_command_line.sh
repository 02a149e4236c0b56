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

# A scene: its crop at each of its scales, and its settings taking effect (a high-pass switched on
# changes the picture).
printf 'audio none\nsize 900 600\nset b2on=on\n' > base.scene
printf 'include base.scene\ncrop 100 50 400 300\nscales 1 2\n' > crop.scene
HOME="$scratch" "$snapshot" --scene crop.scene crop.png > crop.txt || fail "crop scene failed"
[ "$(png_size crop.png)" = "400x300" ] || fail "crop.png: $(png_size crop.png), expected 400x300"
[ "$(png_size crop@2x.png)" = "800x600" ] || fail "crop@2x.png: $(png_size crop@2x.png), expected 800x600"
[ "$(wc -l < crop.txt)" -eq 2 ] || fail "crop scene: expected two files written, got: $(cat crop.txt)"
for state in on off; do
    printf 'include base.scene\nset hpOn=%s\nset hpSlope="48 dB/oct"\nset hpFreq=200\n' $state > hp-$state.scene
    HOME="$scratch" "$snapshot" --scene hp-$state.scene hp-$state.png > /dev/null || fail "high-pass $state scene failed"
done
cmp -s hp-on.png hp-off.png && fail "switching the high-pass on in a scene changed nothing"

# Bad scenes end with the file and the reason, exit code 2 and no picture.
bad_scenes=("size 900" "set nothing=1" "set b1gain=99" "crop 0 0 2000 10" "include ../base.scene" "frobnicate")
for line in "${bad_scenes[@]}"; do
    printf '%s\n' "$line" > bad.scene
    rm -f bad.png
    HOME="$scratch" "$snapshot" --scene bad.scene bad.png > /dev/null 2> bad.txt
    rc=$?
    [ $rc -eq 2 ] || fail "scene \"$line\": exit code $rc, expected 2"
    [ -e bad.png ] && fail "scene \"$line\": a picture was written"
    grep -q '^ov-eq-snapshot: bad.scene: ' bad.txt || fail "scene \"$line\": message $(cat bad.txt)"
done

"$snapshot" --bogus > usage.txt 2>&1
rc=$?
[ $rc -eq 2 ] || fail "bad argument: exit code $rc, expected 2"
grep -q '^Usage: ov-eq-snapshot' usage.txt || fail "bad argument: no usage text"

finish
