#!/usr/bin/env python3
"""A whole session of the real Veltrano under valgrind's memcheck: started on a
virtual X server, driven through every state with the keyboard, closed with
alt+F4. Passes when memcheck reports no error and no definitely lost block
that the program's own code allocated.

Whose a lost block is, is read off the stack where it was allocated (memcheck's
XML report), not off a list of Qt's paths: walking out from the
allocator, past the allocation helpers of the C and C++ run-times, the first
frame decides. In the program (the Veltrano binary, or a source file under
src/) the block is the program's; in any other library (Qt, GLib, libdbus,
fontconfig, ...) it is Qt's, which keeps some memory until exit and
loses some in threads it never joins (its D-Bus thread). A block whose stack
has no such frame (only run-time helpers) is not the program's either.

Usage: leak_test.py PATH_TO_VELTRANO
"""
import os
import sys
import tempfile
import xml.etree.ElementTree as ET

from harness import run_test
from program import Program
from sample_states import STATES
from xdisplay import X_PIECES, VirtualDisplay

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCES = os.path.join(os.path.dirname(os.path.dirname(HERE)), "src") + os.sep

# Objects whose frames stand between an allocation and the code that asked
# for it: valgrind's replacements of malloc and new, and the C and C++
# run-times (strdup, std::string, the dynamic loader).
HELPERS = ("vgpreload_", "libc.so", "libstdc++.so", "libgcc_s.so", "ld-linux")


def frames(error):
    stack = error.find("stack")
    return [] if stack is None else stack.findall("frame")


def describe(frame):
    fn = frame.findtext("fn") or frame.findtext("ip")
    where = frame.findtext("file")
    if where:
        where = f"{frame.findtext('dir', '')}/{where}:{frame.findtext('line', '?')}"
    else:
        where = frame.findtext("obj", "?")
    return f"{fn} ({where})"


def owner(error, binary):
    """'program' when the allocation was the program's own, else the name of
    the library whose code made it."""
    for frame in frames(error):
        obj = frame.findtext("obj", "")
        directory = frame.findtext("dir", "")
        if os.path.realpath(obj) == binary or (directory + os.sep).startswith(SOURCES):
            return "program"
        if not any(h in os.path.basename(obj) for h in HELPERS):
            return os.path.basename(obj) or "?"
    return "run-time"


def lost_bytes(error):
    return int(error.findtext("xwhat/leakedbytes", "0"))


def main(check, argv):
    binary = os.path.realpath(argv[0])
    with tempfile.TemporaryDirectory(prefix="veltrano-leak-") as logs:
        wrapper = ["valgrind", "--leak-check=full", "--show-leak-kinds=definite",
                   "--errors-for-leak-kinds=definite", "--num-callers=40",
                   f"--suppressions={HERE}/valgrind-toolkit.supp",
                   # A child that Qt forks (libdbus looks for a
                   # session bus) would write into the same XML report.
                   "--child-silent-after-fork=yes",
                   "--xml=yes", f"--xml-file={logs}/memcheck.xml"]
        with VirtualDisplay() as display, Program(display, binary, wrapper=wrapper) as program:
            clicks = 0
            for k, (row, at, name, pay) in enumerate(STATES):
                if k > 0:
                    program.key("Tab")
                shown = program.wait_for_copy(pay, seconds=60)
                check(shown == pay, f"{row} ({at} clicks): Edit1 shows {pay!r} ({shown!r})")
                program.key("Tab")
                shown = program.wait_for_copy(name, seconds=60)
                check(shown == name, f"{row} ({at} clicks): Edit2 shows {name!r} ({shown!r})")
                program.key("Tab")
                until = STATES[k + 1][1] if k + 1 < len(STATES) else at + 1  # one past the last
                program.key(*["space"] * (until - clicks))
                clicks = until
            check(program.close(seconds=120) == 0, "closed with exit code 0")

        errors = ET.parse(f"{logs}/memcheck.xml").getroot().findall("error")
    leaks = [e for e in errors if e.findtext("kind") == "Leak_DefinitelyLost"]
    others = [e for e in errors if e.findtext("kind") != "Leak_DefinitelyLost"]
    mine = [e for e in leaks if owner(e, binary) == "program"]
    theirs = {}
    for e in leaks:
        who = owner(e, binary)
        if who != "program":
            theirs[who] = theirs.get(who, 0) + lost_bytes(e)
    print(f"memcheck: definitely lost by the program: {sum(map(lost_bytes, mine))} bytes "
          f"in {len(mine)} records | by Qt: "
          + (", ".join(f"{b} bytes from {w}" for w, b in sorted(theirs.items())) or "none")
          + f" | other errors: {len(others)}")
    check(not mine, "no block lost that the program allocated")
    check(not others, "no memory error")
    for e in mine + others:
        print(f"  {e.findtext('kind')}: {e.findtext('xwhat/text') or e.findtext('what')}")
        for frame in frames(e)[:12]:
            print(f"    {describe(frame)}")


if __name__ == "__main__":
    sys.exit(run_test(main, X_PIECES, {"valgrind": ("memcheck", "valgrind")}))
