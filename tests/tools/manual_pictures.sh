#!/usr/bin/env bash
# The manual's pictures are what their scenes paint today: each committed picture is painted again
# from its scene and compared, so a picture cannot silently keep showing an older window or an older
# scene. Every picture the manual shows exists, and each is under 200 KB.
root=$1
snapshot=$(realpath "$2")
. "$(dirname "$0")/check_harness.sh" "$3"
committed=$root/docs/pictures

OV_SNAPSHOT=$snapshot OV_PICTURES_DIR="$scratch/painted" "$root/scripts/manual-pictures" > painted.txt \
    || fail "scripts/manual-pictures failed: $(cat painted.txt)"

for painted in painted/*.png; do
    name=$(basename "$painted")
    [ -f "$committed/$name" ] || { fail "$name is painted from its scene but not committed (run scripts/manual-pictures)"; continue; }
    [ "$(stat -c %s "$committed/$name")" -le $((200 * 1024)) ] || fail "$name is over 200 KB"
    # A few pixels may differ where a palette reduced the committed picture; a changed window differs in thousands.
    differing=$(compare -metric AE -fuzz 3% "$committed/$name" "$painted" null: 2>&1)
    [ "$differing" -le 200 ] 2> /dev/null \
        || fail "$name differs from what its scene paints now ($differing pixels; run scripts/manual-pictures)"
done
for picture in "$committed"/*.png; do
    [ -f "painted/$(basename "$picture")" ] || fail "$(basename "$picture") has no scene"
done
grep -o '(pictures/[^)]*)' "$root/docs/manual.md" | tr -d '()' | while read -r shown; do
    [ -f "$root/docs/$shown" ] || echo "$shown"
done > missing.txt
[ -s missing.txt ] && fail "the manual shows pictures that do not exist: $(cat missing.txt)"

finish
