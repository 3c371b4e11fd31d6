#!/usr/bin/env python3
"""The include checker (check_includes.py) on small trees made for the purpose: each fault it
must find, and a clean tree it must pass.
Usage: check_includes_test.py"""
import subprocess
import sys
import tempfile
from pathlib import Path

CHECKER = Path(__file__).with_name("check_includes.py")

# Each case: files (path: the includes it has) and the fault the checker must print, or None.
CASES = {
    "clean": ({"vcl/Forms.h": [], "vcl/qt/QtForms.cpp": ["vcl/Forms.h"],
               "tests/vcl/TestForm.h": ["vcl/Forms.h"],
               "tests/vcl/qt/QtTest.cpp": ["vcl/TestForm.h", "vcl/qt/QtForms.h"],
               "vcl/qt/QtForms.h": []}, None),
    "core includes a widgetset": ({"vcl/Forms.cpp": ["qt/QtForms.h"], "vcl/qt/QtForms.h": []},
                                  "the core includes a widgetset"),
    "widgetset includes another": ({"vcl/web/WebForms.cpp": ["vcl/qt/QtForms.h"],
                                    "vcl/qt/QtForms.h": []},
                                   "a widgetset includes another"),
    "cycle through an include rooted at tests/": (
        {"tests/vcl/A.h": ["vcl/B.h"], "tests/vcl/B.h": ["vcl/A.h"]},
        "include cycle: tests/vcl/A -> tests/vcl/B -> tests/vcl/A"),
}


def main() -> int:
    failures = 0
    for name, (files, fault) in CASES.items():
        with tempfile.TemporaryDirectory() as tmp:
            root = Path(tmp)
            for path, includes in files.items():
                (root / path).parent.mkdir(parents=True, exist_ok=True)
                (root / path).write_text("".join(f'#include "{i}"\n' for i in includes))
            run = subprocess.run([sys.executable, str(CHECKER), tmp], capture_output=True,
                                 text=True, check=False)
        found = run.returncode == 1 and fault is not None and fault in run.stdout
        passed = run.returncode == 0 and fault is None
        if not (found or passed):
            failures += 1
            print(f"{name}: status {run.returncode}, wanted "
                  f"{'a fault: ' + fault if fault else 'none'}\n{run.stdout}{run.stderr}")
    print(f"{len(CASES)} cases, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
