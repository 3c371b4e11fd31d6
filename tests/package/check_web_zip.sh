#!/usr/bin/env bash
# Builds the web download from the web build folder (after its tests have run) and checks
# it: one zip holding the page's folder exactly as the browser tests served it, files at the
# top, ready to unpack where a static web server publishes; the single file beside them; the
# program's licence, and the font's notice and licence beside the font.
set -euo pipefail
cd "$(dirname "$0")/../.."

rm -f build-web/Deterrence-*-web.zip
(cd build-web && cpack >/dev/null)
zip=$(echo build-web/Deterrence-*-web.zip)
[ -f "$zip" ] || { echo "check_web_zip: cpack made no zip" >&2; exit 1; }
echo "== $zip"
python3 - "$zip" build-web/web LICENSE /usr/share/common-licenses/LGPL-2.1 <<'PY'
import os
import sys
import zipfile

zip_path, folder, licence, lgpl = sys.argv[1:5]
expected = sorted(["index.html", "page-start.js", "Deterrence.js", "Deterrence.wasm", "tahoma.ttf",
                   "deterrence.svg", "icon-192.png", "icon-512.png", "manifest.webmanifest",
                   "service-worker.js", "Deterrence.html", "LICENSE.txt", "tahoma-NOTICE.txt",
                   "LGPL-2.1.txt", "classroom.js", "classroom.css", "experiments.js", "experiments.html",
                   "hub-client.js", "hub-client.css",
                   "deterrence-batch.js", "deterrence-batch.wasm", "deterrence-batch-threads.js",
                   "deterrence-batch-threads.wasm", "deterrence-batch-threads.worker.js"])
with zipfile.ZipFile(zip_path) as z:
    names = sorted(n for n in z.namelist() if not n.endswith("/"))
    print("\n".join(f"{i.filename} {i.file_size}" for i in z.infolist()))
    if names != expected:
        sys.exit(f"check_web_zip: the zip holds {names}")
    for name in names:
        with open(os.path.join(folder, name), "rb") as f:
            if z.read(name) != f.read():
                sys.exit(f"check_web_zip: {name} differs from the one the tests served")
    # The licences: the program's whole text, the font's notice naming its licence, and
    # that licence's whole text.
    for name, source in (("LICENSE.txt", licence), ("LGPL-2.1.txt", lgpl)):
        with open(source, "rb") as f:
            if z.read(name) != f.read():
                sys.exit(f"check_web_zip: {name} is not the text of {source}")
    notice = z.read("tahoma-NOTICE.txt").decode("utf-8")
    for words in ("tahoma.ttf", "Lesser General Public License", "version 2.1",
                  "License: LGPL-2.1+", "Wine project authors", "LGPL-2.1.txt"):
        if words not in notice:
            sys.exit(f"check_web_zip: tahoma-NOTICE.txt does not say {words!r}")
PY
