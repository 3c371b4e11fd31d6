#!/usr/bin/env bash
# Builds the Windows download from the windows build folder (after its tests have run) and
# checks it as a user meets it: one zip holding Deterrence.exe and deterrence-batch.exe, the
# very executables the tests under Wine ran, and a readme and the licence that Notepad shows
# with their line breaks, nothing else.
set -euo pipefail
cd "$(dirname "$0")/../.."

rm -f build-windows/Deterrence-*-windows-x64.zip
(cd build-windows && cpack -G ZIP >/dev/null)
zip=$(echo build-windows/Deterrence-*-windows-x64.zip)
[ -f "$zip" ] || { echo "check_windows_zip: cpack made no zip" >&2; exit 1; }
echo "== $zip"
python3 - "$zip" build-windows/app/Deterrence.exe build-windows/batch/deterrence-batch.exe \
  LICENSE <<'PY'
import sys
import zipfile

zip_path, tested_exe, tested_batch, licence = sys.argv[1:5]
with zipfile.ZipFile(zip_path) as z:
    names = sorted(z.namelist())
    print("\n".join(f"{i.filename} {i.file_size}" for i in z.infolist()))
    if names != ["Deterrence.exe", "LICENSE.txt", "README.txt", "deterrence-batch.exe"]:
        sys.exit(f"check_windows_zip: the zip holds {names}")
    for name, tested in (("Deterrence.exe", tested_exe), ("deterrence-batch.exe", tested_batch)):
        with open(tested, "rb") as f:
            if z.read(name) != f.read():
                sys.exit(f"check_windows_zip: {name} differs from the one the tests ran")
    readme = z.read("README.txt").decode("utf-8")
    if not readme.startswith("Deterrence ") or "\n" in readme.replace("\r\n", ""):
        sys.exit("check_windows_zip: README.txt has no title or lines not ended by CR LF")
    # The whole Apache License, line for line, with CR LF line ends.
    with open(licence, encoding="utf-8") as f:
        if z.read("LICENSE.txt").decode("utf-8") != f.read().replace("\n", "\r\n"):
            sys.exit("check_windows_zip: LICENSE.txt is not the licence's text with CR LF")
PY
