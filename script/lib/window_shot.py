#!/usr/bin/env python3
"""Starts a program on its own virtual X server with a window manager
(xdisplay.VirtualDisplay), waits for its window, lets the first frame paint
and saves the window with its frame as a PNG; then ends the program. The
program keeps the caller's locale. Exits 1 with a message when the program
ends before its window shows or no window shows within the time.

Usage: window_shot.py PROGRAM SHOT.png SECONDS
"""
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "e2e"))
from processes import spawn, stop  # noqa: E402
from xdisplay import VirtualDisplay, find_window  # noqa: E402


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    program, shot, seconds = argv[0], argv[1], int(argv[2])
    with VirtualDisplay() as display:
        proc = spawn([program], env=dict(display.env, QT_QPA_PLATFORM="xcb"))
        try:
            window = find_window(display.env, proc, seconds)
            time.sleep(0.5)
            for target in (["-window", window, "-frame"], ["-window", "root"]):
                if subprocess.run(["import", *target, shot], env=display.env, stderr=subprocess.DEVNULL,
                                  timeout=30).returncode == 0:
                    return 0
            print(f"run: import could not save a screenshot to {shot}", file=sys.stderr)
            return 1
        except RuntimeError as e:
            after = "its messages are above" if proc.poll() is not None else "giving up"
            print(f"run: {e} on the virtual display; {after}.", file=sys.stderr)
            return 1
        finally:
            stop(proc)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
