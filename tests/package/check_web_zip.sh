#!/usr/bin/env bash
# Builds the web download from the web build folder (after its tests have run) and checks
# it: one zip holding the page's folder exactly as the browser tests served it, files at the
# top, ready to unpack where a static web server publishes.
set -euo pipefail
cd "$(dirname "$0")/../.."

rm -f build-web/Deterrence-*-web.zip
(cd build-web && cpack >/dev/null)
zip=$(echo build-web/Deterrence-*-web.zip)
[ -f "$zip" ] || { echo "check_web_zip: cpack made no zip" >&2; exit 1; }
echo "== $zip"
python3 - "$zip" build-web/web <<'PY'
import os
import sys
import zipfile

zip_path, folder = sys.argv[1], sys.argv[2]
expected = sorted(["index.html", "Deterrence.js", "Deterrence.wasm", "tahoma.ttf",
                   "deterrence.svg", "icon-192.png", "icon-512.png", "manifest.webmanifest",
                   "service-worker.js"])
with zipfile.ZipFile(zip_path) as z:
    names = sorted(n for n in z.namelist() if not n.endswith("/"))
    print("\n".join(f"{i.filename} {i.file_size}" for i in z.infolist()))
    if names != expected:
        sys.exit(f"check_web_zip: the zip holds {names}")
    for name in names:
        with open(os.path.join(folder, name), "rb") as f:
            if z.read(name) != f.read():
                sys.exit(f"check_web_zip: {name} differs from the one the tests served")
PY
