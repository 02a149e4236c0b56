#!/usr/bin/env bash
# End-to-end checks of ov-eq-render: formats and depths, values as a host types them, batches with a
# bad file, the level and loudness report, and every kind of bad or hostile input (pipes, devices,
# damaged files, other names for the same file, failing writes) answered with one line naming the
# file and the reason, exit code 2, no output file left behind and no input changed.
render=$1
# The interpreter itself, not a version manager's wrapper that would cost most of a second per call.
signals_script="$(cd "$(dirname "$0")" && pwd)/audio_signals.py"
signals="$(python3 -c 'import sys; print(sys.executable)') $signals_script"
. "$(dirname "$0")/check_harness.sh" "$2"

no_stray_files() { ls -A | grep -q '_temp' && fail "$1: left a temporary file: $(ls -A | grep '_temp')"; }

# Checksums of the files the refused cases read (or must not write); every case compares them.
checksums=$PWD/inputs.md5
inputs_unchanged() {
    [ -s "$checksums" ] || return 0
    md5sum --quiet -c "$checksums" > /dev/null 2>&1 || fail "$1: changed an input: $(md5sum --quiet -c "$checksums" 2>&1 | head -n 3 | tr '\n' ' ')"
}

# expect_bad_input WHAT MESSAGE ARGS...: exit code 2 and one line on standard error that says MESSAGE
# in the user's terms, within a time limit (a file that blocks must be refused, not waited for),
# no output file and no input changed.
expect_bad_input() {
    local what=$1 message=$2; shift 2
    rm -f out.wav out.flac out.aiff out.mp3
    local err
    err=$(timeout -k 5 60 "$render" "$@" 2>&1 >/dev/null)
    local rc=$?
    [ $rc -eq 2 ] || fail "$what: exit code $rc, expected 2"
    [ "$(printf '%s\n' "$err" | wc -l)" -eq 1 ] || fail "$what: expected a one-line message, got: $err"
    [[ $err == *"$message"* ]] || fail "$what: message does not say \"$message\": $err"
    [[ $err == *std::* || $err == *bad_alloc* ]] && fail "$what: a programmer's message reached the user: $err"
    ls out.wav out.flac out.aiff out.mp3 > /dev/null 2>&1 && fail "$what: left an output file"
    no_stray_files "$what"
    inputs_unchanged "$what"
    echo "ok: $what -> $err"
}

# The report's figure for `field` (in or out) and `what` (peak, true peak, LUFS) from one report line.
report_value() {
    local line=$1 field=$2 what=$3
    printf '%s\n' "$line" | tr '|' '\n' | grep "^ $field:" | tr ',' '\n' \
        | case $what in
              peak) grep ' peak .* dBFS' | grep -v true ;;
              truepeak) grep 'true peak' ;;
              lufs) grep 'LUFS' ;;
          esac | grep -oE -- '-?[0-9.]+|-inf' | head -n 1
}

# Largest and RMS difference of two files in LSBs; huge when they cannot be compared (lengths differ).
difference() {
    local result
    result=$($signals diff "$@" 2>&1)
    [[ $result =~ ^[0-9.]+\ [0-9.]+$ ]] && echo "$result" || { echo "1e9 1e9"; echo "cannot compare $1 and $2: $result" >&2; }
}

within() { awk -v a="$1" -v b="$2" -v t="$3" 'BEGIN { d = a - b; exit !(d <= t && -d <= t) }'; }

saved_value() {
    grep -ao "<PARAM id=\"$2\" value=\"[^\"]*\"" "$1" | cut -d'"' -f4
}

# --- The demo, the parameter list and a saved state ------------------------------------------------
"$render" --set b3on=1 --set b3gain=6 --save-state demo.state > demo.log || fail "demo render failed"
[ -s ov-eq-demo.wav ] || fail "demo output missing"
grep -q '^demo signal -> .*ov-eq-demo.wav | in: peak .* dBFS, true peak .* dBTP, .* LUFS | out: .* | latency 0 samples$' demo.log \
    || fail "demo report line: $(cat demo.log)"

[ "$("$render" --list | wc -l)" -eq 95 ] || fail "--list does not print 95 parameters"
"$render" --list | grep -q $'^b1freq\tBand 1 Frequency\t20 to 20000\tdefault 100 Hz$' || fail "--list line for b1freq"

"$render" --quiet --state demo.state ov-eq-demo.wav again.wav > again.log || fail "render with a saved state failed"
[ -s again.wav ] || fail "render with a saved state wrote nothing"
[ -s again.log ] && fail "--quiet still printed: $(cat again.log)"

# --- Formats and depths: a 1 kHz tone at -6 dBFS there and back comes within the dither's noise -----
# Triangular dither of +-1 LSB after rounding leaves an error of RMS 1/2 LSB, never 3/2 LSB or more;
# without dither the RMS would be 0.29 LSB, with the rounding biased it would exceed 0.6.
$signals tone tone.wav 32f stereo 1 -6 1000
$signals tone tone-mono.wav 32f mono 1 -6 1000
# input  output   --bits  bits read back  largest error (LSB)  RMS error (LSB, range)
while read -r input output bits expected maxerr rmslow rmshigh; do
    what="$input -> $output --bits $bits"
    rm -f "$output" back.wav
    args=(); [ "$bits" != - ] && args=(--bits "$bits")
    "$render" --quiet "${args[@]}" "$input" "$output" || { fail "$what: render failed"; continue; }
    "$render" --quiet --bits 32f "$output" back.wav || { fail "$what: reading it back failed"; continue; }
    lsbbits=$expected; [ "$expected" = 32f ] && lsbbits=24
    read -r largest rms <<< "$(difference "$input" back.wav "$lsbbits")"
    awk -v m="$largest" -v r="$rms" -v mx="$maxerr" -v lo="$rmslow" -v hi="$rmshigh" 'BEGIN { exit !(m < mx && r >= lo && r <= hi) }' \
        || fail "$what: error $largest LSB at most, $rms LSB RMS; expected under $maxerr and $rmslow to $rmshigh"
    case $output in *.wav) format=$($signals format "$output" | cut -d' ' -f2)
                           [ "$format" = "${expected%f}" ] || fail "$what: wrote $format bits, expected $expected" ;; esac
    no_stray_files "$what"
done <<'CASES'
tone.wav      out16.wav   16   16   1.5  0.45  0.55
tone.wav      out24.wav   24   24   1.5  0.45  0.55
tone.wav      out32.wav   32f  32f  0.01 0     0.001
tone.wav      out16.aiff  16   16   1.5  0.45  0.55
tone.wav      out24.aiff  24   24   1.5  0.45  0.55
tone.wav      out16.flac  16   16   1.5  0.45  0.55
tone.wav      out24.flac  24   24   1.5  0.45  0.55
tone.wav      outdef.flac -    24   1.5  0.45  0.55
tone-mono.wav mono16.flac 16   16   1.5  0.45  0.55
tone-mono.wav mono24.aiff 24   24   1.5  0.45  0.55
CASES

# The default depth is the input's: each WAV depth read, and written back as the nearest WAV holds.
# input kind   bits written
while read -r kind expected; do
    $signals tone "in-$kind.wav" "$kind" stereo 0.5 -6 1000
    rm -f "out-$kind.wav"
    "$render" --quiet "in-$kind.wav" "out-$kind.wav" || { fail "$kind input: render failed"; continue; }
    [ "$($signals format "out-$kind.wav" | cut -d' ' -f2)" = "$expected" ] || fail "$kind input: not written at $expected bits"
    lsbbits=$expected; [ "$expected" = 32 ] && lsbbits=24
    read -r largest rms <<< "$(difference "in-$kind.wav" "out-$kind.wav" "$lsbbits")"
    awk -v m="$largest" 'BEGIN { exit !(m < 1.5) }' || fail "$kind input: came back $largest LSB off"
done <<'CASES'
8    16
16   16
24   24
32   32
32f  32
64f  32
12in16 16
20in24 24
CASES

# --- Latency: the suppressor delays its output by 4096 samples, which the render takes back out ------
# With the suppressor's mix at 0 the output is the input, delayed; files shorter than the delay and
# longer than one piece of the render both come out whole and in line.
# seconds  options            shift expected
while read -r seconds option shift; do
    what="$seconds s $option"
    $signals tone latency.wav 32f stereo "$seconds" -6 1000
    opts=(); [ "$option" != - ] && opts=("$option")
    "$render" --quiet --set supOn=on --set supMix=0 "${opts[@]}" latency.wav latency-out.wav || { fail "$what: render failed"; continue; }
    read -r largest rms <<< "$(difference latency.wav latency-out.wav 24 "$shift")"
    awk -v m="$largest" 'BEGIN { exit !(m < 0.01) }' || fail "latency, $what: output differs from the input shifted by $shift ($largest LSB)"
done <<'CASES'
0.05 -              0
3    -              0
3    --keep-latency 4096
CASES

# --- Values as a host shows them -------------------------------------------------------------------
# ID  text  value saved
while IFS='|' read -r id text expected; do
    "$render" --quiet --set "$id=$text" --save-state value.state || { fail "--set $id=$text refused"; continue; }
    saved=$(saved_value value.state "$id")
    within "$saved" "$expected" 0.001 || fail "--set $id=$text saved $saved, expected $expected"
done <<'CASES'
b1type|Bell|0
b1type|High shelf|2
b1type|notch|3
b1type|1|1
b1on|on|1
b1on|off|0
b1on|1|1
hpSlope|48 dB/oct|5
b2freq|2.5k|2500
b2freq|2500 Hz|2500
b2freq|2.5 kHz|2500
b2freq|20000|20000
b1gain|-3dB|-3
b1gain|+6|6
b1q|0.1|0.1
CASES

# --- Bad input: one line, exit code 2, nothing written -----------------------------------------------
printf 'RIFF\0\0\0\0WAVEjunk' > broken.wav
printf 'not a state' > broken.state
head -c 20000 ov-eq-demo.wav > truncated.wav
"$render" --quiet --set supOn=0 --sidechain ov-eq-demo.wav ov-eq-demo.wav sc48k.wav || fail "render with a sidechain failed"
# A sidechain at another sample rate: rewrite the rate field of the fmt chunk (to 44.1 kHz) in a copy.
cp ov-eq-demo.wav sc44k.wav
fmt=$(grep -obUa 'fmt ' sc44k.wav | head -n 1 | cut -d: -f1)
printf '\x44\xac\x00\x00' | dd of=sc44k.wav bs=1 seek=$((fmt + 12)) conv=notrunc status=none
md5sum -- ov-eq-demo.wav broken.wav broken.state truncated.wav demo.log demo.state sc44k.wav > "$checksums"

while IFS='|' read -r what message args; do
    eval "set -- $args"
    expect_bad_input "$what" "$message" "$@"
done <<'CASES'
missing input|does not exist|missing.wav out.wav
not an audio file|is not a WAV, AIFF or FLAC file|broken.wav out.wav
text file as input|is not a WAV, AIFF or FLAC file|demo.log out.wav
unknown parameter|unknown parameter ID "nosuch"|--set nosuch=1 ov-eq-demo.wav out.wav
value out of range|b1gain: 99 dB is outside the range -24 to 24 dB|--set b1gain=99 ov-eq-demo.wav out.wav
frequency out of range|b2freq: 25000 Hz is outside the range 20 to 20000 Hz|--set b2freq=25k ov-eq-demo.wav out.wav
Q below its range|b1q: 0.09 is outside the range 0.1 to 18|--set b1q=0.09 ov-eq-demo.wav out.wav
value not a number|b1gain: "loud" is not a number of dB|--set b1gain=loud ov-eq-demo.wav out.wav
non-finite value|b1gain: "nan" is not a number|--set b1gain=nan ov-eq-demo.wav out.wav
unknown choice|is not one of Bell, Low shelf, High shelf, Notch (or their index, 0 to 3)|--set b1type=Shelf ov-eq-demo.wav out.wav
choice index out of range|is not one of Bell|--set b1type=4 ov-eq-demo.wav out.wav
slope not a choice|is not one of 6 dB/oct, 12 dB/oct|--set "hpSlope=50 dB/oct" ov-eq-demo.wav out.wav
switch not on or off|b1on: "maybe" is not on or off (or 1 or 0)|--set b1on=maybe ov-eq-demo.wav out.wav
switch given 2|b1on: "2" is not on or off|--set b1on=2 ov-eq-demo.wav out.wav
bad state file|is not a saved OV EQ state|--state broken.state ov-eq-demo.wav out.wav
missing state file|nothing.state does not exist|--state nothing.state ov-eq-demo.wav out.wav
missing sidechain|does not exist|--sidechain nothing.wav ov-eq-demo.wav out.wav
sidechain of another rate|sidechain sample rate 44100 Hz differs from the input's 48000 Hz|--sidechain sc44k.wav ov-eq-demo.wav out.wav
bad block size|--block expects a whole number|--block 0 ov-eq-demo.wav out.wav
bad depth|--bits expects 16, 24 or 32f|--bits 20 ov-eq-demo.wav out.wav
float in FLAC|FLAC file cannot hold --bits 32f|--bits 32f ov-eq-demo.wav out.flac
float in AIFF|AIFF file cannot hold --bits 32f|--bits 32f ov-eq-demo.wav out.aiff
unknown output type|name it .wav, .aiff or .flac|ov-eq-demo.wav out.mp3
output in a missing folder|cannot write|ov-eq-demo.wav nowhere/out.wav
truncated input|is truncated|truncated.wav out.wav
only one file|expected INPUT OUTPUT|ov-eq-demo.wav
output replaces the input|would replace the input file|ov-eq-demo.wav --out-dir .
CASES

# --- Hostile files: refused with the file and the reason before anything is written -------------------
mkfifo pipe.wav pipe.state
mkdir folder.wav
truncate -s 2M big.state
python3 "$(dirname "$signals_script")/saved_parameters.py" --rewrite-blob demo.state loud.state b1gain 99
$signals tone side.wav 32f stereo 0.5 -20 1000
"$render" --quiet side.wav side.aiff || fail "AIFF for the hostile cases not written"
# An AIFF whose frame count has its top bit set (the count follows COMM's size and channel count).
cp side.aiff huge-frames.aiff
comm=$(grep -obUa 'COMM' huge-frames.aiff | head -n 1 | cut -d: -f1)
printf '\x80\x00\x00\x01' | dd of=huge-frames.aiff bs=1 seek=$((comm + 10)) conv=notrunc status=none
# A WAV claiming 65535 channels (the count follows the fmt chunk's header and format tag).
cp side.wav many-channels.wav
fmt=$(grep -obUa 'fmt ' many-channels.wav | head -n 1 | cut -d: -f1)
printf '\xff\xff' | dd of=many-channels.wav bs=1 seek=$((fmt + 10)) conv=notrunc status=none
# FLAC cut in half, and FLAC with zeros over a stretch of frame data.
"$render" --quiet --bits 16 ov-eq-demo.wav demo.flac || fail "FLAC for the hostile cases not written"
flacsize=$(stat -c %s demo.flac)
head -c $((flacsize / 2)) demo.flac > cut.flac
cp demo.flac damaged.flac
head -c 64 /dev/zero | dd of=damaged.flac bs=1 seek=$((flacsize / 2)) conv=notrunc status=none
# Other names for the files: a link to an input, a hard link, a linked folder, a state named .wav.
ln -s ov-eq-demo.wav link.wav
ln side.wav side-hard.wav
ln -s . here
cp demo.state demo-state.wav
md5sum -- side.wav side.aiff huge-frames.aiff many-channels.wav demo.flac cut.flac damaged.flac loud.state demo-state.wav >> "$checksums"

while IFS='|' read -r what message args; do
    eval "set -- $args"
    eval "message=\"$message\"" # the folder's name in it
    expect_bad_input "$what" "$message" "$@"
done <<'CASES'
state is a device|state file /dev/zero is not a regular file|--state /dev/zero ov-eq-demo.wav out.wav
state is a pipe|pipe.state is not a regular file|--state pipe.state ov-eq-demo.wav out.wav
state is a folder|folder.wav is a folder, not a file|--state folder.wav ov-eq-demo.wav out.wav
state larger than a state can be|big.state is larger than 1 MB|--state big.state ov-eq-demo.wav out.wav
state value out of range|loud.state: b1gain: 99 dB is outside the range -24 to 24 dB|--state loud.state ov-eq-demo.wav out.wav
input is a pipe|input file $PWD/pipe.wav is not a regular file|pipe.wav out.wav
sidechain is a pipe|sidechain file $PWD/pipe.wav is not a regular file|--sidechain pipe.wav ov-eq-demo.wav out.wav
input is a folder|input file $PWD/folder.wav is a folder, not a file|folder.wav out.wav
sidechain claims 2^31 frames|huge-frames.aiff claims more samples than it holds|--sidechain huge-frames.aiff side.wav out.wav
input claims 65535 channels|many-channels.wav has 65535 channels; only mono and stereo are supported|many-channels.wav out.wav
FLAC cut off|cut.flac is truncated or damaged|cut.flac out.wav
FLAC with damaged frames|damaged.flac is truncated or damaged|damaged.flac out.wav
output is an input's link target|output $PWD/ov-eq-demo.wav would replace the input file $PWD/link.wav|link.wav ov-eq-demo.wav
output is an input through a linked folder|would replace the input file $PWD/ov-eq-demo.wav|ov-eq-demo.wav here/ov-eq-demo.wav
output is a hard link of the input|would replace the input file $PWD/side.wav|side.wav side-hard.wav
output names the sidechain|output $PWD/side.wav would replace the sidechain file|--sidechain side.wav ov-eq-demo.wav side.wav
output names the state file|output $PWD/demo-state.wav would replace the state file|--state demo-state.wav ov-eq-demo.wav demo-state.wav
saved state names the input|saved state $PWD/ov-eq-demo.wav would replace the input file|--save-state ov-eq-demo.wav ov-eq-demo.wav out.wav
saved state names the sidechain|saved state $PWD/side.wav would replace the sidechain file|--save-state side.wav --sidechain side.wav ov-eq-demo.wav out.wav
saved state names the output|saved state $PWD/out.wav would replace the output|--save-state out.wav ov-eq-demo.wav out.wav
CASES
rm -f pipe.wav pipe.state

# Saving over the state file read updates it in place.
cp demo.state update.state
"$render" --quiet --state update.state --set b1gain=3 --save-state update.state side.wav update-out.wav || fail "saving over the state file read was refused"
within "$(saved_value update.state b1gain)" 3 0.001 || fail "state updated in place holds b1gain $(saved_value update.state b1gain)"

# --- Writes that fail (here: past the file size limit, as on a full disk) change nothing --------------
# limit (KB)|what|message|file that must stay as it was|args
while IFS='|' read -r limit what message kept args; do
    cp -f ov-eq-demo.wav kept.wav
    cp -f demo.state kept.state
    before=$(md5sum < "$kept")
    eval "set -- $args"
    eval "message=\"$message\""
    err=$(ulimit -f "$limit"; timeout -k 5 60 "$render" "$@" 2>&1 >/dev/null)
    rc=$?
    [ $rc -eq 2 ] || fail "$what: exit code $rc, expected 2"
    [[ $err == *"$message"* ]] || fail "$what: message does not say \"$message\": $err"
    [ "$(md5sum < "$kept")" = "$before" ] || fail "$what: $kept changed"
    [ -e out.wav ] && fail "$what: wrote out.wav"
    no_stray_files "$what"
done <<'CASES'
1|saved state past the limit|saved state $PWD/kept.state cannot be written: File too large|kept.state|--quiet --save-state kept.state ov-eq-demo.wav out.wav
64|output past the limit|cannot write $PWD/kept.wav: File too large|kept.wav|--quiet ov-eq-demo.wav kept.wav
CASES

# --- Files laid out or named unusually read as what they hold -----------------------------------------
# Chunks in another legal order, a RIFF size too small, thousands of other chunks.
$signals tone shape.wav 32f stereo 0.3 -6 1000
while read -r layout; do
    $signals rearrange shape.wav "shape-$layout.wav" "$layout"
    "$render" --quiet --bits 32f "shape-$layout.wav" "shape-$layout-out.wav" || { fail "$layout: render failed"; continue; }
    read -r largest rms <<< "$(difference shape.wav "shape-$layout-out.wav" 24)"
    awk -v m="$largest" 'BEGIN { exit !(m < 0.01) }' || fail "$layout: came back $largest LSB off"
done <<'CASES'
data-first
small-riff
many-chunks
CASES

# The content decides the format, not the name: AIFF-C as .aifc, a WAV named .aif.
$signals aifc tone.aifc 0.5 -6
cp tone-mono.wav wav-named.aif
# file  samples expected
while read -r file length; do
    rm -f named-out.wav
    "$render" --quiet "$file" named-out.wav || { fail "$file: render failed"; continue; }
    [ "$($signals format named-out.wav | cut -d' ' -f4)" = "$length" ] || fail "$file: output is not $length samples long"
done <<'CASES'
tone.aifc     24000
wav-named.aif 48000
CASES

# --- Samples that are not numbers, or clipped on the way out, are reported -----------------------------
$signals spikes tone.wav spikes.wav
line=$("$render" spikes.wav spikes-out.wav 2> spikes.err) || fail "input with a NaN: render failed"
[ "$(wc -l < spikes.err)" -eq 1 ] && grep -q "warning: input file $PWD/spikes.wav: 3 samples were not numbers or lay beyond +60 dBFS" spikes.err \
    || fail "input with a NaN, an infinity and 1e30: expected one warning with the count, got: $(cat spikes.err)"
[ "$(report_value "$line" in lufs)" = "-inf" ] && fail "input with a NaN reads -inf LUFS"
within "$(report_value "$line" out peak)" -6.02 0.05 || fail "input with 1e30: output peak $(report_value "$line" out peak) dBFS, expected -6.02"

$signals tone hot.wav 32f stereo 0.5 6 1000
# bits  samples clipped  largest peak reported
while read -r bits clipped peak; do
    line=$("$render" --bits "$bits" hot.wav "hot-$bits.wav" 2> hot.err) || { fail "hot $bits: render failed"; continue; }
    [ "$clipped" = computed ] && clipped=$($signals beyond hot.wav "$bits")
    if [ "$clipped" = 0 ]; then
        [ -s hot.err ] && fail "hot $bits: warned without clipping: $(cat hot.err)"
    else
        grep -q "warning: $PWD/hot-$bits.wav: $clipped samples lay beyond full scale and were clipped at $bits bits" hot.err \
            || fail "hot $bits: expected a warning of $clipped clipped samples, got: $(cat hot.err)"
    fi
    within "$(report_value "$line" out peak)" "$peak" 0.01 || fail "hot $bits: output peak $(report_value "$line" out peak) dBFS, the file holds $peak"
done <<'CASES'
16  computed 0.00
24  computed 0.00
32f 0        6.00
CASES

# --- Several files: the same settings, a bad file reported by name, the others still rendered ---------
dynamic=(--set b2on=on --set b2dynOn=on --set b2gain=6 --set b2dynRange=-12 --set hpOn=on --set hpSlope="96 dB/oct")
for name in a b c d; do cp ov-eq-demo.wav "$name.wav"; done
"$render" --quiet "${dynamic[@]}" a.wav single.wav || fail "single render for the batch comparison failed"
rm -rf batch
"$render" "${dynamic[@]}" a.wav b.wav broken.wav c.wav d.wav --out-dir batch > batch.log 2> batch.err
rc=$?
[ $rc -eq 2 ] || fail "batch with a bad file: exit code $rc, expected 2"
grep -q "broken.wav is not a WAV, AIFF or FLAC file" batch.err || fail "batch did not name the bad file: $(cat batch.err)"
[ "$(wc -l < batch.err)" -eq 1 ] || fail "batch reported more than the bad file: $(cat batch.err)"
[ "$(grep -c ' -> ' batch.log)" -eq 4 ] || fail "batch did not report four renders: $(cat batch.log)"
[ -e batch/broken.wav ] && fail "batch left an output for the bad file"
# Every worker renders as the first did: no state is carried from one file into the next.
for name in a b c d; do
    cmp -s single.wav "batch/$name.wav" || fail "batch output $name.wav differs from a render on its own"
done
(cd batch && no_stray_files "batch")
"$render" --quiet a.wav b.wav --out-dir batch2 || fail "batch of good files: nonzero exit code"
[ -s batch2/a.wav ] && [ -s batch2/b.wav ] || fail "batch of good files: outputs missing"
expect_bad_input "two inputs of the same name" "two inputs would both be written to" a.wav batch/a.wav --out-dir same-names
expect_bad_input "batch with a bad value" "outside the range" --set b1gain=99 a.wav b.wav --out-dir bad-value
[ -e bad-value ] && fail "a batch refused before rendering made its folder"

# --- The report: loudness against reference signals -------------------------------------------------
# A 1 kHz sine at -20 dBFS: -20.0 LUFS in both channels; in one channel, or mono, 3 dB less, since the
# measure sums the channels' powers.
# layout  expected LUFS
while read -r layout expected; do
    $signals tone "sine-$layout.wav" 32f "$layout" 5 -20 1000
    line=$("$render" "sine-$layout.wav" "sine-$layout-out.wav")
    for field in in out; do
        lufs=$(report_value "$line" "$field" lufs)
        within "$lufs" "$expected" 0.1 || fail "sine ($layout) $field: $lufs LUFS, expected $expected"
        peak=$(report_value "$line" "$field" peak)
        within "$peak" -20 0.01 || fail "sine ($layout) $field: sample peak $peak, expected -20 dBFS"
        truepeak=$(report_value "$line" "$field" truepeak)
        within "$truepeak" -20 0.05 || fail "sine ($layout) $field: true peak $truepeak, expected -20 dBTP"
    done
done <<'CASES'
stereo -20.0
left   -23.01
mono   -23.01
CASES

# Pink noise against the value computed here, independently of the renderer.
$signals pink pink.wav 32f stereo 4 -18
line=$("$render" --set out=-6 pink.wav pink-out.wav)
expected=$($signals lufs pink.wav)
within "$(report_value "$line" in lufs)" "$expected" 0.1 || fail "pink noise in: $(report_value "$line" in lufs) LUFS, computed $expected"
expected=$($signals lufs pink-out.wav)
within "$(report_value "$line" out lufs)" "$expected" 0.1 || fail "pink noise out: $(report_value "$line" out lufs) LUFS, computed $expected"

# Silence has no loudness; a quarter second is too short for a 400 ms block.
$signals tone short.wav 16 stereo 0.25 -20 1000
[ "$(report_value "$("$render" short.wav short-out.wav)" in lufs)" = "-inf" ] || fail "a quarter second should read -inf LUFS"

# --- Progress: nothing when standard error is not a terminal; percent and speed when it is ----------
# Ten minutes of audio take more than a second here.
$signals tone long10.wav 24 stereo 10 -12 1000
$signals repeat long10.wav longer.wav 60
"$render" --quiet "${dynamic[@]}" longer.wav longer-out.wav 2> progress.err
[ -s progress.err ] && fail "progress written to a file: $(cat progress.err)"
script -qfec "'$render' --quiet ${dynamic[*]@Q} longer.wav longer-out.wav" /dev/null > tty.log
grep -aqE 'rendering +[0-9]+ %  [0-9]+x real time' tty.log || echo "note: the render took under a second, no progress line to check"

# --- A long sidechain is read in pieces: a short input with it takes no more memory than with a short one
peak_megabytes() {
    python3 -c 'import resource, subprocess, sys
subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL)
print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss // 1024)' "$@"
}
small=$(peak_megabytes "$render" --quiet --sidechain short.wav short.wav side-short.wav)
large=$(peak_megabytes "$render" --quiet --sidechain longer.wav short.wav side-long.wav)
[ $((large - small)) -lt 64 ] || fail "a 10-minute sidechain took $((large - small)) MB more than a short one"
[ "$($signals format side-long.wav | cut -d' ' -f4)" = 12000 ] || fail "render with a long sidechain: output not as long as the input"

# --- Interrupted: Ctrl-C or TERM while the output is being written leaves no file behind -------------
for signal in INT TERM; do
    rm -f longer-out.wav
    "$render" --quiet "${dynamic[@]}" longer.wav longer-out.wav &
    pid=$!
    for _ in $(seq 500); do ls | grep -q 'longer-out_temp' && break; sleep 0.01; done
    if ls | grep -q 'longer-out_temp'; then
        kill -$signal $pid
        wait $pid
        rc=$?
        [ $rc -eq 130 ] || fail "render stopped by $signal: exit code $rc, expected 130"
        [ -e longer-out.wav ] && fail "render stopped by $signal left its output"
        no_stray_files "render stopped by $signal"
    else
        wait $pid
        echo "note: the render ended before $signal could stop it"
    fi
done
inputs_unchanged "the whole check"

finish
