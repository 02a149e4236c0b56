#!/usr/bin/env bash
# The Debian package made from a finished build: the files where a system install puts them, the
# libraries it needs declared, no lintian error or warning, and its renderer rendering the demo from the
# unpacked package.
root=$1
build=$2
. "$(dirname "$0")/check_harness.sh" "$3"

deb=$(OV_BUILD_DIR="$build" OV_PACKAGE_COMPRESSION=gzip "$root/scripts/package" --no-build "$scratch") || fail "scripts/package failed"
[ -f "$deb" ] || { fail "no package"; finish; }
case "$(basename "$deb")" in ov-eq_*_amd64.deb) ;; *) fail "package named $(basename "$deb")" ;; esac

dpkg-deb --contents "$deb" | awk '{ $1 = $2 = $3 = $4 = $5 = ""; sub(/^ +/, ""); print }' > contents.txt
for path in "./usr/lib/vst3/OV EQ.vst3/Contents/x86_64-linux/OV EQ.so" "./usr/lib/lv2/OV EQ.lv2/manifest.ttl" \
            "./usr/lib/lv2/OV EQ.lv2/dsp.ttl" ./usr/bin/ov-eq ./usr/bin/ov-eq-render ./usr/share/doc/ov-eq/manual.md \
            ./usr/share/doc/ov-eq/copyright ./usr/share/doc/ov-eq/changelog.gz ./usr/share/doc/ov-eq/pictures/window-light.png \
            ./usr/share/man/man1/ov-eq.1.gz ./usr/share/man/man1/ov-eq-render.1.gz; do
    grep -qxF "$path" contents.txt || fail "the package lacks $path"
done
depends=$(dpkg-deb --field "$deb" Depends)
for library in libfftw3-single3 libflac12 libfreetype6 libx11-6 fontconfig-config fonts-dejavu-core; do
    grep -q "$library" <<< "$depends" || fail "Depends lacks $library: $depends"
done

lintian --tag-display-limit 0 "$deb" > lintian.txt 2>&1
grep -E '^(E|W):' lintian.txt && fail "lintian reports errors or warnings"

dpkg-deb -x "$deb" unpacked
mkdir render && (cd render && ../unpacked/usr/bin/ov-eq-render --quiet) || fail "the packaged renderer failed"
[ -s render/ov-eq-demo.wav ] || fail "the packaged renderer wrote no demo"
[ "$(unpacked/usr/bin/ov-eq-render --list | wc -l)" -eq 95 ] || fail "the packaged renderer lists other than 95 parameters"

finish
