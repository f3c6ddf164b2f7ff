#!/usr/bin/env python3
"""The order in which the program names its libraries (its NEEDED entries,
read with readelf), which is the order the loader looks every symbol up in.

- toolkit-first (a build without a sanitizer): Qt Core, Gui and Widgets and
  the C, C++ and maths libraries come before the D-Bus and xcb libraries,
  where hardly any lookup ends (each lookup that passed them cost the start
  about 1.3 M instructions in all).
- sanitizer-first: the sanitizer's run-time is named first, as it must be
  to start, and Qt is not moved before it.

Usage: linkorder_test.py PROGRAM toolkit-first|sanitizer-first
"""
import re
import subprocess
import sys

FIRST = ("libQt6Core.so.6", "libQt6Gui.so.6", "libQt6Widgets.so.6", "libc.so.6", "libstdc++.so.6", "libm.so.6")
AFTER = ("libQt6DBus.so.6", "libxcb.so.1")
SANITIZER = re.compile(r"lib(asan|ubsan|tsan|lsan)\.so")


def needed(program):
    out = subprocess.run(["readelf", "-d", program], capture_output=True, text=True, check=True).stdout
    return re.findall(r"\(NEEDED\)\s+Shared library: \[([^]]+)\]", out)


def problems(names, mode):
    """What is wrong with the order of names for the mode; empty when
    nothing."""
    if mode == "sanitizer-first":
        return [] if names and SANITIZER.match(names[0]) else ["the sanitizer's run-time is not named first"]
    missing = [f"{name} is not named" for name in FIRST + AFTER if name not in names]
    if missing:
        return missing
    return [f"{name} is named before {', '.join(n for n in FIRST if names.index(n) > names.index(name))}"
            for name in AFTER if names.index(name) < max(names.index(n) for n in FIRST)]

def main(argv):
    if len(argv) != 2 or argv[1] not in ("toolkit-first", "sanitizer-first"):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    names = needed(argv[0])
    print("NEEDED:", " ".join(names))
    found = problems(names, argv[1])
    for problem in found:
        print("FAIL:", problem)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
