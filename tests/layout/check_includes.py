#!/usr/bin/env python3
"""Checks the source tree's include graph: no two units (a .h/.cpp pair) include each other,
directly or through others, the class library's core includes no widgetset, and no widgetset
includes another. An include is looked for beside the file, then from the root, and in the
tests also from tests/ (their include root). Prints each fault and exits 1 when there is one.
Usage: check_includes.py SOURCE_ROOT"""
import re
import sys
from pathlib import Path

FOLDERS = ["model", "vcl", "ui", "app", "batch", "hub", "bench", "tests", "fuzz"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def unit(path: Path, root: Path) -> str:
    return path.relative_to(root).with_suffix("").as_posix()


def widgetset(u: str) -> str | None:
    """The widgetset folder a unit of vcl/ lies in (vcl/<ws>/...), or None for the core."""
    parts = u.split("/")
    return parts[1] if parts[0] == "vcl" and len(parts) > 2 else None


def main() -> int:
    root = Path(sys.argv[1]).resolve()
    files = [p for f in FOLDERS for p in (root / f).rglob("*") if p.suffix in (".h", ".cpp")]
    edges: dict[str, set[str]] = {}
    faults = []
    for path in files:
        here = unit(path, root)
        edges.setdefault(here, set())
        for name in INCLUDE.findall(path.read_text(encoding="utf-8")):
            candidates = [path.parent / name, root / name]
            if here.startswith("tests/"):
                candidates.append(root / "tests" / name)
            target = next((c for c in candidates if c.exists()), None)
            if target is None:
                continue  # a generated or system header
            there = unit(target.resolve(), root)
            if there != here:
                edges[here].add(there)
            core = here.startswith("vcl/") and here.count("/") == 1
            if core and widgetset(there):
                faults.append(f"{path.relative_to(root)}: the core includes a widgetset: {name}")
            elif widgetset(here) and widgetset(there) and widgetset(here) != widgetset(there):
                faults.append(f"{path.relative_to(root)}: a widgetset includes another: {name}")

    # Depth-first search for a cycle through each unit.
    state: dict[str, int] = {}  # 1: on the current path, 2: done
    path: list[str] = []

    def visit(u: str) -> None:
        state[u] = 1
        path.append(u)
        for v in sorted(edges.get(u, ())):
            if state.get(v) == 1:
                cycle = path[path.index(v):] + [v]
                faults.append("include cycle: " + " -> ".join(cycle))
            elif v not in state:
                visit(v)
        path.pop()
        state[u] = 2

    for u in sorted(edges):
        if u not in state:
            visit(u)
    for fault in faults:
        print(fault)
    print(f"{len(edges)} units checked, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
