#!/usr/bin/env bash
# Builds the Debian package from the release preset and checks it as Debian and a user meet
# it: lintian (any error fails), the desktop and AppStream entries validated, the binary's
# hardening read with readelf, and the program unpacked from the package run under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/../.."

fail() {
  echo "check_package: $*" >&2
  exit 1
}

cmake --preset release >/dev/null
cmake --build --preset release -j 2
# The Windows executable's icon is built from the same PNGs; make sure it still is.
cmake --build build-release --target deterrence_ico
ico_sizes=$(identify -format '%w ' build-release/app/icons/deterrence.ico)
[ "$ico_sizes" = "16 32 48 64 128 256 " ] || fail "deterrence.ico holds sizes: $ico_sizes"

rm -f build-release/deterrence_*.deb
(cd build-release && cpack -G DEB >/dev/null)
deb=$(echo build-release/deterrence_*_*.deb)
[ -f "$deb" ] || fail "cpack made no package"
echo "== $deb"
dpkg-deb --field "$deb" Package Version Section Depends Recommends

# Dependencies come from the libraries the binary links; Tahoma is recommended.
dpkg-deb --field "$deb" Depends | grep -q 'libqt6widgets6 (>= ' ||
  fail "Depends does not name the Qt Widgets library"
dpkg-deb --field "$deb" Recommends | grep -qw fonts-wine || fail "fonts-wine is not recommended"

echo "== lintian"
lintian --fail-on error --display-info "$deb" 2> >(grep -v 'root privileges' >&2) ||
  fail "lintian reports an error"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
dpkg-deb -x "$deb" "$scratch"
binary=$scratch/usr/bin/Deterrence

echo "== licence"
# The program's licence, by its SPDX name, in Debian's copyright file and the AppStream entry.
copyright=$scratch/usr/share/doc/deterrence/copyright
grep -qx 'License: Apache-2.0' "$copyright" || fail "the copyright file names no Apache-2.0 licence"
grep -q '/usr/share/common-licenses/Apache-2.0' "$copyright" ||
  fail "the copyright file does not point at the licence's text"
grep -q '<project_license>Apache-2.0</project_license>' "$scratch"/usr/share/metainfo/*.metainfo.xml ||
  fail "the AppStream entry's project_license is not Apache-2.0"

echo "== desktop-file-validate, appstreamcli"
desktop=$(desktop-file-validate "$scratch"/usr/share/applications/*.desktop 2>&1)
[ -z "$desktop" ] || fail "desktop-file-validate: $desktop"
appstreamcli validate --no-net "$scratch"/usr/share/metainfo/*.metainfo.xml
# The tree as a software centre reads it: the entry, its launchable and its icon together.
appstreamcli validate-tree --no-net "$scratch"

echo "== hardening (readelf)"
# Read whole before searching: grep -q would stop reading early and fail the pipe.
header=$(readelf -h "$binary")
dynamic=$(readelf -d "$binary")
segments=$(readelf -lW "$binary")
symbols=$(readelf --dyn-syms -W "$binary")
grep -q 'Type:.*DYN' <<<"$header" || fail "not a position-independent executable"
grep -q 'FLAGS_1.*PIE' <<<"$dynamic" || fail "no PIE flag"
grep -q 'BIND_NOW' <<<"$dynamic" || fail "not linked with -z now"
grep -q 'GNU_RELRO' <<<"$segments" || fail "not linked with -z relro"
grep -q '__stack_chk_fail' <<<"$symbols" || fail "no stack protector"
# The fortified libc calls appear only where a buffer's size is known when compiling (our
# code copies through the C++ library, which calls the compiler's built-ins): check that
# every compilation ran with the flag and with optimisation instead.
python3 - build-release/compile_commands.json <<'EOF'
import json, sys
commands = [entry["command"] for entry in json.load(open(sys.argv[1]))]
unfortified = [c for c in commands
               if "-D_FORTIFY_SOURCE=2" not in c or not any(f in c for f in ("-O2", "-O3", "-Os"))]
assert commands and not unfortified, "compiled without -D_FORTIFY_SOURCE=2 -O: %s" % unfortified[:1]
print("%d compilations with -D_FORTIFY_SOURCE=2 and optimisation" % len(commands))
EOF
echo "BIND_NOW, GNU_RELRO, PIE and __stack_chk_fail present"

echo "== deterrence-batch from the package"
[ -f "$scratch/usr/share/man/man1/deterrence-batch.1.gz" ] || fail "no manual page of deterrence-batch"
"$scratch/usr/bin/deterrence-batch" --version | grep -q '^deterrence-batch ' ||
  fail "deterrence-batch --version"
rows=$("$scratch/usr/bin/deterrence-batch" --periods 3 --officers 5,20 | wc -l)
[ "$rows" = 7 ] || fail "deterrence-batch wrote $rows lines, expected 7"
batch_dynamic=$(readelf -d "$scratch/usr/bin/deterrence-batch")
grep -q 'BIND_NOW' <<<"$batch_dynamic" || fail "deterrence-batch is not linked with -z now"
if grep -qi 'libQt' <<<"$batch_dynamic"; then fail "deterrence-batch links Qt"; fi

echo "== deterrence-hub from the package"
[ -f "$scratch/usr/share/man/man1/deterrence-hub.1.gz" ] || fail "no manual page of deterrence-hub"
"$scratch/usr/bin/deterrence-hub" --version | grep -q '^deterrence-hub ' ||
  fail "deterrence-hub --version"
hub_dynamic=$(readelf -d "$scratch/usr/bin/deterrence-hub")
grep -q 'BIND_NOW' <<<"$hub_dynamic" || fail "deterrence-hub is not linked with -z now"
if grep -qi 'libQt' <<<"$hub_dynamic"; then fail "deterrence-hub links Qt"; fi

echo "== the unpacked program under Xvfb"
python3 tests/package/run_unpacked.py "$scratch"
