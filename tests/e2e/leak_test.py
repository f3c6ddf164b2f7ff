#!/usr/bin/env python3
"""A whole session of the real Veltrano under valgrind's memcheck: started on a
virtual X server, driven through every state with the keyboard, closed with
alt+F4. Passes when memcheck reports no error and no block definitely lost
beyond the toolkit's own (valgrind-toolkit.supp, each entry explained).

Usage: leak_test.py PATH_TO_VELTRANO
"""
import glob
import os
import re
import sys
import tempfile
import time

from e2e_test import STATES
from xdisplay import Checks, Program, VirtualDisplay

HERE = os.path.dirname(os.path.abspath(__file__))


def main():
    binary = os.path.abspath(sys.argv[1])
    check = Checks()
    logs = tempfile.mkdtemp(prefix="veltrano-leak-")
    wrapper = ["valgrind", "--leak-check=full", "--show-leak-kinds=definite",
               "--errors-for-leak-kinds=definite", "--num-callers=40",
               f"--suppressions={HERE}/valgrind-toolkit.supp", f"--log-file={logs}/memcheck.%p.log"]
    with VirtualDisplay() as display:
        program = Program(display, binary, wrapper=wrapper)
        for k, (name, pay) in enumerate(STATES):
            if k > 0:
                program.key("Tab")
            shown = program.wait_for_copy(pay, seconds=60)
            check(shown == pay, f"state {k + 1}: Edit1 shows {pay!r} ({shown!r})")
            program.key("Tab")
            shown = program.wait_for_copy(name, seconds=60)
            check(shown == name, f"state {k + 1}: Edit2 shows {name!r} ({shown!r})")
            program.key("Tab", "space")
        check(program.close(seconds=120) == 0, "closed with exit code 0")

    reports = {}
    for log in glob.glob(f"{logs}/memcheck.*.log"):
        text = open(log).read()
        pid = re.search(r"==(\d+)== Command: ", text)
        parent = re.search(r"Parent PID: (\d+)", text)
        if pid and parent:
            reports[pid.group(1)] = (parent.group(1), log, text)
    # The program's own process; a child it forked is a helper of the toolkit
    # (libdbus forks to look for a session bus) and is not the program.
    own = [r for r in reports.values() if r[0] not in reports]
    check(len(own) == 1, f"one memcheck report for the program ({len(own)})")
    for _, log, text in own:
        summary = re.search(r"ERROR SUMMARY: (\d+) errors", text)
        lost = re.search(r"definitely lost: [\d,]+ bytes in [\d,]+ blocks", text)
        suppressed = re.search(r"suppressed: [\d,]+ bytes in [\d,]+ blocks", text)
        print("memcheck:", lost.group(0) if lost else "definitely lost: 0 bytes",
              "| toolkit's own,", suppressed.group(0) if suppressed else "suppressed: none",
              "|", summary.group(0) if summary else "no summary")
        clean = summary is not None and summary.group(1) == "0"
        check(clean, f"memcheck reports no error and no leak of the program ({log})")
        if not clean:
            print(text[-8000:])
    return check.summary()


if __name__ == "__main__":
    sys.exit(main())
