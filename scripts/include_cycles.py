#!/usr/bin/env python3
"""Fails when a source includes a header that leads back to the source's own
header: an include that runs back up the layers (A.cpp including B.h while
B.h, through any of its includes, includes A.h), or two headers that include
each other. Every #include "..." of the tracked C++ files counts."""

import re
import subprocess
import sys
from functools import lru_cache
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
INCLUDE = re.compile(r'#include "([^"]+)"')


def tracked_sources():
    listed = subprocess.run(["git", "ls-files", "*.cpp", "*.h"], cwd=ROOT, check=True,
                            capture_output=True, text=True).stdout.split()
    return [name for name in listed if (ROOT / name).is_file()]


@lru_cache(maxsize=None)
def includes(name):
    path = ROOT / name
    if not path.is_file():
        return ()
    return tuple(INCLUDE.findall(path.read_text(encoding="utf-8")))


def reaches(start, target):
    seen, todo = set(), [start]
    while todo:
        name = todo.pop()
        if name == target:
            return True
        if name not in seen:
            seen.add(name)
            todo.extend(includes(name))
    return False


def main():
    found = []
    for source in tracked_sources():
        own = source[:-len(".cpp")] + ".h" if source.endswith(".cpp") else source
        for header in includes(source):
            if header != own and reaches(header, own):
                found.append(f"{source}: includes {header}, which leads back to {own}")
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
